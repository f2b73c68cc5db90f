// The house network's pictures drawn for real: a rewarded ad counting down, the same ad once
// it has paid (with its close button), and the banner strip across the top. Each picture goes
// to test-artifacts/ for a person to look at; the test checks what a person would see.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RgbaImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/engine/backend/WindowTestSupport.h"
#include "tests/ormek/Modules/AdmobModule/AdmobTestSupport.h"

namespace fs = std::filesystem;
using namespace admobtest;
using ormek::AdvState;

namespace {

// Runs the ad module against the house network in a window, then checks both the laid-out objects
// and the pixels read back. SetUp gives each test a temporary data directory holding the creatives
// bundle, which has to be there before Start brings the module up. A test steps frames until a
// state holds, takes a Shot, and passes that image to At, which works out an object's place from
// the live scene. Image and scene must belong together, so probe a picture before stepping on.
class HouseAdScreen : public AdmobFixture {
protected:
    fs::path data;
    void SetUp() override {
        AdmobFixture::SetUp();
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string of
        // its own.
        std::string pattern = (fs::temp_directory_path() / "tuoluo-ads-XXXXXX").string();
        data = ::mkdtemp(pattern.data());
        engine::Application::SetPersistentDataPath(data.string());
        // Where the resource module unpacks the creatives bundle.
        fs::create_directories(data / "AppResources/admobmodule");
        // This overload throws when the source is absent, so a bundle that was not built fails the
        // set-up here.
        fs::copy_file(fs::path(TUOLUO_BINARY_DIR) / "resbuild/admobmodule/creative.zyph",
                      data / "AppResources/admobmodule/creative.zyph");
    }
    void TearDown() override {
        // The base settles the event thread first, so what it was still finishing is done before
        // the directory goes.
        AdmobFixture::TearDown();
        engine::Application::SetPersistentDataPath("");
        fs::remove_all(data);
    }
    // The colour at the point FX, FY (0..1 across) of the object at PATH.
    static engine::Color At(const engine::RgbaImage& img, const char* path, float fx, float fy) {
        auto* go = engine::GameObject::Find(path);
        EXPECT_NE(go, nullptr) << path;
        // The missing object is already recorded as a failure; ASSERT cannot be used in a function
        // that returns a value, so a default colour goes back.
        if (!go) return {};
        auto c = static_cast<engine::RectTransform*>(go->transform())->GetWorldCorners();
        glm::vec3 p = c[0] + (c[2] - c[0]) * glm::vec3(fx, fy, 0);
        int x = std::clamp(int(std::lround(p.x)), 0, img.width - 1);
        // World y runs upwards and image rows run downwards. In an image 960 high, y = 0 gives row
        // 959, and y = 960 gives -1, which the clamp turns into row 0.
        int y = std::clamp(img.height - 1 - int(std::lround(p.y)), 0, img.height - 1);
        return img.ColorAt(x, y);
    }
    // The tolerance of 0.04 is about 10 steps of an 8-bit channel. Alpha is not compared.
    static void ExpectNear(engine::Color got, engine::Color want, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(got.r, want.r, 0.04f);
        EXPECT_NEAR(got.g, want.g, 0.04f);
        EXPECT_NEAR(got.b, want.b, 0.04f);
    }
    // Fitting alone is not enough, since a text could fit by being tiny, so the resolved size has
    // a floor too. A missing object ends only this helper, not the calling test.
    static void ExpectTextsFit(const char* path) {
        auto* go = engine::GameObject::Find(path);
        ASSERT_NE(go, nullptr);
        for (auto* text : go->GetComponentsInChildren<engine::Text>()) {
            SCOPED_TRACE(text->gameObject()->name + ": " + text->text());
            EXPECT_FALSE(text->overflowing());
            EXPECT_GE(text->resolvedFontSize(), 28);
        }
    }
    static engine::RgbaImage Shot(const char* name) {
        engine::RgbaImage img = engine::RenderSystem::Find()->ReadPixels();
        fs::create_directories(windowtest::ArtifactPath(""));
        EXPECT_TRUE(engine::SavePng(img, windowtest::ArtifactPath(name)));
        return img;
    }
};

TEST_F(HouseAdScreen, ARewardedAdCountsDownPaysAndClosesOverTheBanner) {
    OPEN_WINDOW_OR_SKIP(backend, 540, 960);
    // The drawable may differ from the window size asked for. Giving the screen the real size
    // keeps world units equal to image pixels, which At relies on because it uses no camera.
    glm::ivec2 size = engine::RenderSystem::Find()->drawableSize();
    engine::Screen::SetResolution(size.x, size.y);
    // Starting from the current settings keeps the fixture's latency of 0.5; only the duration
    // changes, from 2 to 3, and the countdown text below shows it.
    mobileads::HouseAdSettings s = HouseAdTestController::Current();
    s.duration = 3;
    HouseAdTestController::Configure(s);
    Start(AllIds());
    adv->BannerAd_Show();
    ASSERT_TRUE(StepUntil([&] {
        return adv->BannerAd_State() == AdvState::Loaded &&
               adv->Video_RewardedAd_State() == AdvState::Loaded;
    }));

    // The callback holds a pointer to this object, so it has to stay in place for as long as an
    // answer can come.
    Answers a;
    adv->Video_RewardedAd_Show(a.Callback());
    ASSERT_TRUE(StepUntil([&] { return Status().showing; }));
    Step(3);
    engine::RgbaImage counting = Shot("house_ad_rewarded_countdown.png");
    EXPECT_FALSE(Status().closeable);
    EXPECT_FALSE(engine::GameObject::Find("HouseAdOverlay/Close")); // no way out yet
    auto* countdown = engine::GameObject::Find("HouseAdOverlay/Panel/Inner/Countdown");
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->GetComponent<engine::Text>()->text(), "Reward in 3 s");
    ExpectTextsFit("HouseAdOverlay");
    // The card's picture, not a flat panel: each card's main colour at its centre.
    struct Probe {
        const char* creative;
        float fy;
        engine::Color color;
    };
    const Probe probes[] = {{"top", 0.54f, engine::Color(1, 0.714f, 0.153f, 1)},
                            {"arena", 0.47f, engine::Color(0.235f, 0.702f, 0.443f, 1)},
                            {"tip", 0.58f, engine::Color(1, 0.922f, 0.016f, 1)}};
    std::string creative = Status().showingCreative;
    // Without this flag, a creative that is not in the table would match no probe and its colour
    // check would be skipped unnoticed.
    bool probed = false;
    for (auto& p : probes)
        if (creative == p.creative) {
            ExpectNear(At(counting, "HouseAdOverlay/Panel/Inner/Card", 0.5f, p.fy), p.color,
                       p.creative);
            probed = true;
        }
    EXPECT_TRUE(probed) << creative;
    ExpectNear(At(counting, "HouseAdOverlay/Panel/Inner/Badge", 0.1f, 0.5f),
               engine::Color(1, 0.714f, 0.153f, 1), "the Ad badge");

    // Windowed, it waits for the button once it has paid.
    ASSERT_TRUE(StepUntil([&] { return !a.results.empty(); }, 60));
    EXPECT_EQ(a.results, std::vector<bool>{true});
    Step(2);
    EXPECT_TRUE(Status().showing);
    engine::RgbaImage paid = Shot("house_ad_rewarded_paid.png");
    ASSERT_NE(engine::GameObject::Find("HouseAdOverlay/Close"), nullptr);
    ExpectNear(At(paid, "HouseAdOverlay/Close", 0.1f, 0.1f),
               engine::Color(0.894f, 0.341f, 0.18f, 1), "the close button");
    EXPECT_EQ(engine::GameObject::Find("HouseAdOverlay/Panel/Inner/Reward")
                  ->GetComponent<engine::Text>()
                  ->text(),
              "You earned 10 coins!");
    ExpectTextsFit("HouseAdOverlay");

    HouseAdTestController::PressClose();
    Step(3);
    EXPECT_FALSE(Status().showing);
    EXPECT_EQ(engine::GameObject::Find("HouseAdOverlay"), nullptr);
    // Closing must not answer a second time: the list still holds the one true from the payment.
    EXPECT_EQ(a.results, std::vector<bool>{true});
    engine::RgbaImage banner = Shot("house_ad_banner.png");
    ExpectTextsFit("HouseAdBanner");
    ExpectNear(At(banner, "HouseAdBanner/Strip/Inner", 0.5f, 0.05f),
               engine::Color(0.106f, 0.165f, 0.267f, 1), "the banner's panel");
}

} // namespace
