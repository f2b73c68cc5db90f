#pragma once
// A fresh engine with the house-ad network on known settings, the module started over it, and
// a frame step that lets the SDK's event thread finish what each frame raised.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainThread.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"
#include "sdk/mobileads/BannerView.h"
#include "sdk/mobileads/HouseAdTestController.h"

namespace admobtest {

using mobileads::HouseAdTestController;

inline const std::string kOpenId = "ca-app-pub-4417820593341207/1000000001";
inline const std::string kBannerId = "ca-app-pub-4417820593341207/1000000002";
inline const std::string kInterId = "ca-app-pub-4417820593341207/1000000003";
inline const std::string kVideoId = "ca-app-pub-4417820593341207/1000000004";
inline const std::string kRewardInterId = "ca-app-pub-4417820593341207/1000000005";

// What the entry passes at start-up: the three full-screen kinds the game uses.
inline ormek::AdvUnitIds StartupIds() {
    return {{ormek::AdvType::IntersitialAd, kInterId},
            {ormek::AdvType::Video_RewardedAd, kVideoId},
            {ormek::AdvType::IntersitialAd_RewardedAd, kRewardInterId}};
}
inline ormek::AdvUnitIds AllIds() {
    auto ids = StartupIds();
    ids[ormek::AdvType::AppOpenAd] = kOpenId;
    ids[ormek::AdvType::BannerAd] = kBannerId;
    return ids;
}

// Every answer a rewarded showing gave, and whether each came on the main thread.
struct Answers {
    std::vector<bool> results;
    std::vector<bool> onMain;
    ormek::AdvRewardCall Callback() {
        return [this](bool rewarded) {
            results.push_back(rewarded);
            onMain.push_back(engine::MainThread::IsMainThread());
        };
    }
};

class AdmobFixture : public ::testing::Test {
protected:
    engine::TestEngine t{0.1};
    ormek::AdmobModule* adv = nullptr;

    void SetUp() override {
        HouseAdTestController::Reset();
        mobileads::HouseAdSettings s;
        s.latency = 0.5;
        s.duration = 2;
        HouseAdTestController::Configure(s);
    }
    void TearDown() override { HouseAdTestController::Settle(); }

    // One frame, then the event thread finishes what it raised; its main-loop hand-overs run
    // in the next frame.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            t.Tick();
            HouseAdTestController::Settle();
        }
    }
    // Frames until PRED holds; false after LIMIT frames.
    bool StepUntil(const std::function<bool()>& pred, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
    ormek::AdmobModule* Start(ormek::AdvUnitIds ids = StartupIds()) {
        adv = ormek::Manager_ManagerModel::Instance()->StartModule<ormek::AdmobModule>(
            {}, {std::any(std::move(ids))});
        EXPECT_TRUE(StepUntil([&] { return adv->State == ormek::ModelBaseState::Start; }));
        return adv;
    }
    // The exact line at LEVEL, once or more.
    bool Logged(const std::string& text, engine::LogLevel level = engine::LogLevel::Log) {
        for (auto& e : t.log().Entries())
            if (e.level == level && e.text == text) return true;
        return false;
    }
    int Count(const std::string& text) {
        int n = 0;
        for (auto& e : t.log().Entries())
            if (e.text == text) ++n;
        return n;
    }
    static mobileads::HouseAdStatus Status() { return HouseAdTestController::Status(); }
    engine::TestEngine& engine() { return t; }
};

} // namespace admobtest
