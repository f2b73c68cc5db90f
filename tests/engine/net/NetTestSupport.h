#pragma once
// Shared pieces of the web request tests: a peer server per test and a bounded poll loop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestPump.h"
#include "tests/engine/net/PeerProcess.h"

namespace engine::testing {

// Polls the pump like a frame loop would until `done` holds or the real-time limit passes.
// The limit only stops a broken test; nothing is asserted about how long it took.
inline bool PumpUntil(const std::function<bool()>& done, double limitSeconds = 20) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int(limitSeconds * 1000));
    for (;;) {
        WebRequestPump::Poll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        WebRequestPump::Wait(5);
    }
}

inline bool PumpUntilDone(const WebRequestPtr& request, double limitSeconds = 20) {
    return PumpUntil([&] { return request->isDone(); }, limitSeconds);
}

// Byte i of the peer's /bytes pattern.
inline uint8_t PatternByte(size_t i) {
    return uint8_t(i % 251);
}

inline bool IsPattern(std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != PatternByte(i)) return false;
    return true;
}

// A fresh scratch folder per test.
inline std::filesystem::path ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::path(TUOLUO_BINARY_DIR) / "test-scratch" / "net" /
               (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A listener on 127.0.0.1 that never accepts, its queue filled, so that new connections hang in
// the handshake (Linux drops the SYNs of a full accept queue).
class StuckListener {
public:
    StuckListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd_, 0);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        for (int i = 0; i < 4; ++i) {
            int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            fillers_.push_back(c);
        }
    }
    ~StuckListener() {
        for (int c : fillers_)
            close(c);
        close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

class WebPeerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartWebPeer(peer, TUOLUO_SOURCE_DIR)); }
    void TearDown() override {
        WebRequestPump::AbortAll();
        peer.Stop();
    }
    std::string Url(const std::string& path) const { return peer.Url(path); }

    PeerProcess peer;
};

} // namespace engine::testing
