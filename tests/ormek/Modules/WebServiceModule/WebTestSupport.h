#pragma once
// Shared pieces of the web service and download queue tests: the local peers, a frame loop
// that gives the network real time between frames, scratch folders and an unused port.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestPump.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"
#include "tests/engine/net/PeerProcess.h"

namespace ormektest {

namespace fs = std::filesystem;

// Frames of the test engine (manual clock) until DONE holds, sleeping on the sockets between
// frames so that the peer gets real time to answer. The real-time bound only stops a broken
// test; nothing is asserted about how long it took.
inline bool TickUntil(engine::TestEngine& t, const std::function<bool()>& done,
                      double limitSeconds = 20) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int(limitSeconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        t.Tick();
        engine::WebRequestPump::Wait(5);
    }
    return true;
}

// A few frames (routines send their requests a frame after they start), then frames until
// no request is in flight any more, then a few more, so that anything a finished request would
// still cause has happened.
inline bool SettleNetwork(engine::TestEngine& t) {
    t.RunFrames(3);
    bool idle = TickUntil(t, [] { return engine::WebRequestPump::InFlight() == 0; });
    t.RunFrames(5);
    return idle;
}

// Starts the routine module and then module M; true once M has started.
template <class M> M* StartWithRoutines(engine::TestEngine& t) {
    auto* root = ormek::Manager_ManagerModel::Instance();
    root->StartModule<ormek::CoroutineModule>();
    M* module = root->StartModule<M>();
    t.RunFrames(2);
    return module && module->State == ormek::ModelBaseState::Start ? module : nullptr;
}

// A fresh scratch folder per test.
inline fs::path ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = fs::path(TUOLUO_BINARY_DIR) / "test-scratch" / "ormek-web" /
               (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Byte i of the peer's pattern bodies (/bytes, /hold, /flaky).
inline std::string Pattern(size_t n) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = char(uint8_t(i % 251));
    return out;
}

// A port on 127.0.0.1 that nothing listens on: bound once by the system's choice, then freed.
inline int UnusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

inline std::string RefusedUrl(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(UnusedPort()) + path;
}

// The peer of this folder (web_service_peer.py), which also serves everything the engine's
// web peer does.
inline bool StartServicePeer(engine::testing::PeerProcess& peer) {
    return peer.Start({"python3", "-u",
                       std::string(TUOLUO_SOURCE_DIR) +
                           "/tests/ormek/Modules/WebServiceModule/web_service_peer.py"},
                      [](const std::string& line) {
                          return line.rfind("PORT ", 0) == 0 ? std::atoi(line.c_str() + 5) : 0;
                      });
}

// A test with the service peer running, aborting whatever is still in flight at the end.
class ServicePeerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartServicePeer(peer)); }
    void TearDown() override {
        engine::WebRequestPump::AbortAll();
        peer.Stop();
    }
    std::string Url(const std::string& path) const { return peer.Url(path); }

    engine::testing::PeerProcess peer;
};

} // namespace ormektest

namespace ormektest {

// Runs REQUEST to the end outside the frame loop (for asking a peer something).
inline std::string FetchText(const std::string& url) {
    auto request = engine::WebRequest::Get(url)->Send();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline) {
        engine::WebRequestPump::Poll();
        engine::WebRequestPump::Wait(5);
    }
    return request->isDone() ? request->text() : std::string();
}

} // namespace ormektest
