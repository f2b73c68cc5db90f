#pragma once
// Both cloud backends for tests: the local store in a scratch folder, or a real tuoluo-cloud
// server started on 127.0.0.1 (port of its own choosing) with its data in a scratch folder.
// Clients are apps of this process that share the stage's backend.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Task.h"
#include "sdk/firebase/FirebaseApp.h"
#include "sdk/firebase/FirebaseException.h"
#include "tools/cloud/testing/ServerProcess.h"

namespace sdktest {

inline const std::string kWebClientId =
    "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com";

class CloudBackendStage {
public:
    // KIND: "local" or "remote"; SERVERENV: more settings of the server.
    explicit CloudBackendStage(
        const std::string& kind,
        const std::vector<std::pair<std::string, std::string>>& serverEnv = {})
        : kind_(kind) {
        if (kind == "remote") {
            cloud::testing::ServerOptions options;
            options.dataDir = (std::filesystem::path(scratch_.path()) / "server").string();
            std::filesystem::create_directories(options.dataDir);
            options.env = {{"TUOLUO_GOOGLE_WEB_CLIENT_ID", kWebClientId},
                           {"TUOLUO_CLOUD_RATE_AUTH_PER_MINUTE", "100000"},
                           {"TUOLUO_CLOUD_RATE_AUTH_BURST", "100000"},
                           {"TUOLUO_CLOUD_RATE_REQUESTS_PER_SECOND", "100000"},
                           {"TUOLUO_CLOUD_RATE_REQUEST_BURST", "100000"}};
            for (const auto& e : serverEnv)
                options.env.push_back(e);
            server_ = std::make_unique<cloud::testing::ServerProcess>(options);
        }
        // The default app (Google sign-in and analytics use it) is the first client.
        firebase::FirebaseApp::Create(Options(), firebase::FirebaseApp::kDefaultAppName);
    }

    bool remote() const { return server_ != nullptr; }
    cloud::testing::ServerProcess* server() { return server_.get(); }
    const std::string& folder() const { return scratch_.path(); }

    firebase::AppOptions Options() const {
        firebase::AppOptions o;
        if (server_) o.CloudUrl = server_->url() + "/";
        o.DataFolder = (std::filesystem::path(scratch_.path()) / "player").string();
        o.WebClientId = kWebClientId;
        return o;
    }
    // Another client of the same backend.
    firebase::FirebaseApp* Client(const std::string& name) {
        return firebase::FirebaseApp::Create(Options(), name);
    }
    firebase::FirebaseApp* Default() { return firebase::FirebaseApp::DefaultInstance(); }

private:
    std::string kind_;
    cloud::testing::TempDir scratch_{"tuoluo-sdk-"};
    std::unique_ptr<cloud::testing::ServerProcess> server_;
};

// Waits (real time, bounded) until TASK has ended; fails the test when it does not.
template <class T> engine::Task<T> Settle(engine::Task<T> task, double seconds = 60) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(task.IsCompleted()) << "the task did not end";
    return task;
}

// The value of a task that must succeed; a fault becomes a test failure naming it.
template <class T> T Value(engine::Task<T> task) {
    Settle(task);
    if (task.IsFaulted()) {
        try {
            std::rethrow_exception(task.Exception());
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("task faulted: ") + e.what());
        }
    }
    if (task.IsCanceled()) throw std::runtime_error("task cancelled");
    if constexpr (!std::is_void_v<T>) return task.Result();
}

// The SDK error code of a faulted task; -1 when it did not fault with one.
template <class T> int ErrorCodeOf(engine::Task<T> task) {
    Settle(task);
    auto errors = firebase::FirebaseExceptionsIn(task.Exception());
    return errors.empty() ? -1 : errors.front().ErrorCode();
}

// Waits (real time, bounded) until PRED holds.
template <class Pred> bool Eventually(Pred pred, double seconds = 30) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace sdktest
