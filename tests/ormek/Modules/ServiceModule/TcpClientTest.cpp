/*
 * Drives a TcpClient over loopback against a scripted peer process and checks framing,
 * carried-over bytes, closing, notices and reconnecting. An Owner supplies the client's callbacks:
 * it cuts DefMessages out of the bytes it is handed and records payloads, ids and notice counts
 * under one mutex, while the test thread waits on those records. A typical test scripts the peer,
 * connects, waits for a recorded effect, then sends a 9-byte "ab" packet so that the peer's RECV
 * line proves the other direction too. The Owner's waits are bounded, so a lost report fails the
 * test.
 */
#include "ormek/Modules/ServiceModule/TcpClient.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <engine/core/Debug.h>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "SocketPeer.h"
#include "ormek/Modules/ServiceModule/DefMessage.h"
#include "ormek/Modules/ServiceModule/SocketException.h"

namespace ormek {
namespace {

using engine::LogLevel;
using testing::PacketHex;
using testing::SocketPeer;

// The owner side of a TcpClient: frames DefMessages and records what the socket thread reports.
class Owner {
public:
    // The callbacks use the mutex, the lists and the counters, which are declared before client_
    // and so exist before the client can call back. The head size goes in as the last argument;
    // packets in these tests carry 7 bytes before the payload.
    Owner()
        : client_(TcpClient::Handler{
                      [this](std::span<const uint8_t> data) { return Recv(data); },
                      [this] { Note(connects_); }, [this] { Note(disconnects_); },
                      nullptr, // never holds the socket back
                  },
                  DefMessage::headsize) {}

    TcpClient& client() { return client_; }
    // Runs on the socket thread before each read; set before connecting.
    std::function<void()> onRecv;

    // Waits (bounded) until PRED holds; the state is read under the lock. Woken by every
    // report, and every few milliseconds for state the reports do not cover.
    bool WaitUntil(const std::function<bool()>& pred) {
        // The deadline is fixed once, so frequent wake-ups cannot stretch the wait beyond ten
        // seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::unique_lock lock(mutex_);
        // PRED runs with mutex_ held and must read the fields directly. Calling Payloads() or
        // Connects() from it would lock the same non-recursive mutex a second time.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            changed_.wait_for(lock, std::chrono::milliseconds(5));
        }
        return true;
    }
    bool WaitForMessages(size_t n) {
        return WaitUntil([&] { return payloads_.size() >= n; });
    }
    bool WaitForConnects(int n) {
        return WaitUntil([&] { return connects_ >= n; });
    }
    bool WaitForDisconnects(int n) {
        return WaitUntil([&] { return disconnects_ >= n; });
    }

    // Returns a copy, so a test can compare the list while the socket thread may still be
    // appending to it.
    std::vector<std::string> Payloads() {
        std::lock_guard lock(mutex_);
        return payloads_;
    }
    std::vector<uint16_t> MainIds() {
        std::lock_guard lock(mutex_);
        return mainIds_;
    }
    int Connects() {
        std::lock_guard lock(mutex_);
        return connects_;
    }
    int Disconnects() {
        std::lock_guard lock(mutex_);
        return disconnects_;
    }
    bool Connect(const SocketPeer& peer) {
        // The count is read before connecting because the notice may arrive before Connect
        // returns. Waiting for one more than before, not for 1, lets the same Owner connect a
        // second time.
        const int before = Connects();
        return client_.Connect("127.0.0.1", peer.Port()) && WaitForConnects(before + 1);
    }
    void Send(uint16_t mainId, uint16_t subId, const std::string& text) {
        DefMessage m;
        m.WriteMessage(mainId, subId, {text.begin(), text.end()});
        const auto bytes = m.ToBytes();
        client_.SocketSend(bytes, 0, int(bytes.size()));
    }

private:
    // Reports back how far the read got: -1 for an empty span, otherwise the length ReadBuffer
    // set, or 0 when it set none. One call records at most one message, so two packets in one
    // segment need two calls.
    int Recv(std::span<const uint8_t> data) {
        if (onRecv) onRecv();
        if (data.empty()) return -1;
        DefMessage m;
        int length = 0;
        if (m.ReadBuffer(data, length)) {
            // The lock covers only the recording. The onRecv hook above runs without it, so a hook
            // that sleeps does not block a test thread reading the records.
            std::lock_guard lock(mutex_);
            payloads_.emplace_back(m.msg.begin(), m.msg.end());
            mainIds_.push_back(m.GetMainId());
            changed_.notify_all();
        }
        return length;
    }
    void Note(int& counter) {
        std::lock_guard lock(mutex_);
        ++counter;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> payloads_;
    std::vector<uint16_t> mainIds_;
    int connects_ = 0;
    int disconnects_ = 0;
    TcpClient client_; // last: its threads call the members above until it is gone
};

using testing::kAccept;
using testing::kClose;
using testing::kEof;
using testing::Send;
using testing::Steps;
using testing::Wait;
// The ids are little-endian 0100 and 0200, then comes the check byte 24, then the total length
// 0900, which is 9 = 7 head bytes + 2 payload bytes, and last 6162 for the text.
const std::string kAb = "010002002409006162"; // "ab" with ids 1 and 2

// Both packets go out in a single send step, 12 + 13 = 25 bytes, so the client has to find the
// boundary from the length in the first head.
TEST(TcpClient, TwoPacketsInOneSegmentArriveInOrder) {
    SocketPeer peer("tcp",
                    Steps({Send(PacketHex(1, 1, "first") + PacketHex(2, 2, "second")), Wait(9)}));
    Owner owner;
    ASSERT_TRUE(owner.Connect(peer));
    ASSERT_TRUE(owner.WaitForMessages(2));
    EXPECT_EQ(owner.Payloads(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(owner.MainIds(), (std::vector<uint16_t>{1, 2}));
    owner.Send(1, 2, "ab");
    EXPECT_EQ(peer.Received(), kAb);
}

TEST(TcpClient, PacketSplitAcrossReceivesIsCarriedOver) {
    const std::string packet = PacketHex(7, 8, "split me"); // 15 bytes
    struct Case {
        const char* name;
        size_t firstBytes;
    };
    // With 3 bytes the 7-byte head is incomplete and the length is still unknown. With 10 the head
    // says 15, but only 3 of the 8 payload bytes are there.
    for (const Case c : {Case{"inside the head", 3}, Case{"inside the body", 10}}) {
        // The peer sends the rest only after the client has written 9 bytes, so the first part
        // is certainly a receive of its own.
        SocketPeer peer("tcp", Steps({Send(packet.substr(0, c.firstBytes * 2)), Wait(9),
                                      Send(packet.substr(c.firstBytes * 2)), Wait(18)}));
        Owner owner;
        ASSERT_TRUE(owner.Connect(peer)) << c.name;
        // Waiting for the carried bytes comes first: the check for no payloads would otherwise
        // also pass when nothing had been received yet.
        ASSERT_TRUE(owner.WaitUntil([&] { return owner.client().BackupSize() == c.firstBytes; }))
            << c.name;
        EXPECT_TRUE(owner.Payloads().empty()) << c.name;
        owner.Send(1, 2, "ab");
        ASSERT_TRUE(owner.WaitForMessages(1)) << c.name;
        EXPECT_EQ(owner.Payloads(), std::vector<std::string>{"split me"}) << c.name;
        // This needs a wait of its own. The payload is recorded inside Recv, before the client
        // gets the returned length and can drop the bytes it carried.
        EXPECT_TRUE(owner.WaitUntil([&] { return owner.client().BackupSize() == 0; })) << c.name;
        owner.Send(1, 2, "ab");
        EXPECT_EQ(peer.Received(), kAb + kAb) << c.name;
    }
}

TEST(TcpClient, ManyPacketsAcrossLargeSegmentsKeepTheirOrder) {
    // 20000 packets of 10 bytes: 200000 bytes, more than one receive buffer, so packets
    // straddle receives.
    std::string all;
    // The index doubles as the main id. It ends at 19999, within 16 bits, so no id repeats and a
    // lost or swapped packet shows at its position.
    for (int i = 0; i < 20000; ++i)
        all += PacketHex(uint16_t(i), 0, "abc");
    SocketPeer peer("tcp", Steps({Send(all), Wait(9)}));
    Owner owner;
    ASSERT_TRUE(owner.Connect(peer));
    ASSERT_TRUE(owner.WaitForMessages(20000));
    const auto ids = owner.MainIds();
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(ids[size_t(i)], uint16_t(i));
    owner.Send(1, 2, "ab");
    EXPECT_EQ(peer.Received(), kAb);
}

TEST(TcpClient, AbnormalPacketsCloseTheConnection) {
    struct Case {
        const char* name;
        std::string bytes;
        LogLevel level;
        std::string line;
    };
    // A length of 0 or 5 cannot be valid because the length includes the 7-byte head. In the last
    // case the good "ok" packet is consumed first, so the dump starts at the bad packet's first
    // byte.
    const std::vector<Case> cases = {
        {"check byte 0x04", PacketHex(1, 2, "x", 0x04), LogLevel::Exception,
         "消息头协议异常 校验字段错误 checkId:4"},
        {"length 0", "01000200240000", LogLevel::Error, "接收到异常消息包!01-00-02-00-24-00-00"},
        {"length 5", PacketHex(1, 1, "ok") + "0100020024050061", LogLevel::Error,
         "接收到异常消息包!01-00-02-00-24-05-00-61"},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        SocketPeer peer("tcp", Steps({Send(c.bytes), kEof}));
        Owner owner;
        ASSERT_TRUE(owner.Connect(peer)) << c.name;
        ASSERT_TRUE(owner.WaitForDisconnects(1)) << c.name;
        EXPECT_FALSE(owner.client().IsConnect()) << c.name;
        EXPECT_EQ(peer.WaitFor("EOF"), "EOF") << c.name; // the client closed its side
        // The log also holds other lines, such as the Close line, so the whole capture is searched
        // for one entry that matches in both level and full text.
        bool exact = false;
        for (const auto& e : log.Entries())
            exact |= e.level == c.level && e.text == c.line;
        EXPECT_TRUE(exact) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "连接服务器 Close")) << c.name;
        // Checked after the peer has seen the end of the connection, to catch a close that
        // notifies twice.
        EXPECT_EQ(owner.Disconnects(), 1) << c.name;
    }
}

// The complete packet must still be delivered although the stream ends two bytes into the next
// head.
TEST(TcpClient, PeerCloseEndsTheConnectionAfterItsPackets) {
    engine::LogCapture log;
    SocketPeer peer("tcp", Steps({Send(PacketHex(1, 1, "bye") + "0100"), kClose}));
    Owner owner;
    ASSERT_TRUE(owner.Connect(peer));
    ASSERT_TRUE(owner.WaitForDisconnects(1));
    EXPECT_EQ(owner.Payloads(), std::vector<std::string>{"bye"});
    // The dump shows the incomplete bytes that were left.
    bool dump = false;
    for (const auto& e : log.Entries())
        dump |= e.text == "接收到异常消息包!01-00";
    EXPECT_TRUE(dump);
    EXPECT_FALSE(owner.client().IsConnect());
}

TEST(TcpClient, ConnectFailureIsLoggedWithADisconnectNotice) {
    // A port that was just free: nothing listens there.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, so bind lets the kernel pick a free one and
    // getsockname reads it back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(probe);

    engine::LogCapture log;
    Owner owner;
    // True only means that the attempt was started. The refusal comes later, as a log entry and a
    // disconnect notice, hence the wait on the next line.
    EXPECT_TRUE(owner.client().Connect("127.0.0.1", ntohs(addr.sin_port)));
    ASSERT_TRUE(owner.WaitForDisconnects(1));
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "refused"));
    EXPECT_FALSE(owner.client().IsConnect());
    EXPECT_EQ(owner.Connects(), 0);
}

TEST(TcpClient, ConnectThatCannotStartReturnsFalse) {
    engine::LogCapture log;
    Owner owner;
    // 70000 is above 65535, the highest TCP port, so the call itself fails and logs one exception.
    EXPECT_FALSE(owner.client().Connect("127.0.0.1", 70000));
    EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
}

TEST(TcpClient, ConnectWhileConnectedOnlyRepeatsTheNotice) {
    SocketPeer peer("tcp", Steps({Wait(9)}));
    Owner owner;
    ASSERT_TRUE(owner.Connect(peer));
    // Remembering the state object shows below that the second Connect kept the existing
    // connection instead of building a new one.
    const auto first = owner.client().state();
    EXPECT_TRUE(owner.client().Connect("127.0.0.1", peer.Port()));
    // One notice came from the real connection and one from the repeated call. There is no wait
    // here, so a notice posted to another thread could be missed.
    EXPECT_EQ(owner.Connects(), 2); // called at once, on this thread
    EXPECT_EQ(owner.client().state(), first);
    owner.Send(1, 2, "ab");
    EXPECT_EQ(peer.Received(), kAb);
}

TEST(TcpClient, HostNamesResolve) {
    SocketPeer peer("tcp", Steps({Wait(9)}));
    Owner owner;
    // Calls the client directly because Owner::Connect always uses the numeric address 127.0.0.1.
    ASSERT_TRUE(owner.client().Connect("localhost", peer.Port()));
    ASSERT_TRUE(owner.WaitForConnects(1));
    owner.Send(1, 2, "ab");
    EXPECT_EQ(peer.Received(), kAb);
}

TEST(TcpClient, SendingWhileNotConnectedGivesTheDisconnectNotice) {
    Owner owner;
    owner.Send(1, 2, "ab");
    // Read without waiting: the notice has to be given before the send returns.
    EXPECT_EQ(owner.Disconnects(), 1);
}

TEST(TcpClient, DisconnectNoticeOnlyWhenAsked) {
    // A fresh peer and Owner per round keep the counts apart, so the expected number is exactly 0
    // or 1.
    for (bool notice : {false, true}) {
        SocketPeer peer("tcp", Steps({kEof}));
        Owner owner;
        ASSERT_TRUE(owner.Connect(peer));
        owner.client().Disconnect(notice);
        // Disconnect waits until the connection has ended.
        EXPECT_FALSE(owner.client().IsConnect());
        EXPECT_EQ(owner.client().state(), nullptr);
        EXPECT_EQ(owner.Disconnects(), notice ? 1 : 0);
        EXPECT_EQ(peer.WaitFor("EOF"), "EOF");
    }
}

// 10057 is the Winsock code for a socket that is not connected. Callers can see it from ErrorCode,
// and it is raised even when no notice was asked for.
TEST(TcpClient, DisconnectWhileNotConnectedRaises10057) {
    Owner owner;
    try {
        owner.client().Disconnect(false);
        FAIL() << "no error";
    } catch (const SocketException& e) {
        EXPECT_EQ(e.ErrorCode, 10057);
    }
}

TEST(TcpClient, CloseLogsAndNotifies) {
    engine::LogCapture log;
    SocketPeer peer("tcp", Steps({kEof}));
    Owner owner;
    // Unlike Disconnect, Close does not throw without a connection. The log line is checked before
    // connecting, so it can only come from this call.
    owner.client().Close(); // not connected: only the line
    EXPECT_TRUE(log.Contains(LogLevel::Error, "连接服务器 Close"));
    EXPECT_EQ(owner.Disconnects(), 0);
    ASSERT_TRUE(owner.Connect(peer));
    owner.client().Close();
    EXPECT_EQ(owner.Disconnects(), 1);
    EXPECT_EQ(peer.WaitFor("EOF"), "EOF");
}

TEST(TcpClient, ANewConnectionStartsWithoutOldCarriedBytes) {
    // The first connection ends quietly with half a head carried over; the second stream's
    // first packet must be read from its own first byte.
    SocketPeer peer("tcp",
                    Steps({Send("0100"), kEof, kAccept, Send(PacketHex(5, 5, "fresh")), Wait(9)}));
    Owner owner;
    ASSERT_TRUE(owner.Connect(peer));
    // The two bytes must really be carried before the disconnect, or the test would not exercise
    // the reset. If they survived it, the second stream would be read as 01 00 05 00 and so on,
    // giving main id 1 instead of 5.
    ASSERT_TRUE(owner.WaitUntil([&] { return owner.client().BackupSize() == 2; }));
    owner.client().Disconnect(false);
    ASSERT_TRUE(owner.Connect(peer));
    ASSERT_TRUE(owner.WaitForMessages(1));
    EXPECT_EQ(owner.Payloads(), std::vector<std::string>{"fresh"});
    EXPECT_EQ(owner.MainIds(), std::vector<uint16_t>{5});
    owner.Send(1, 2, "ab");
    EXPECT_EQ(peer.Received(), kAb);
}

TEST(TcpClient, ANewerAttemptReplacesAPendingOne) {
    // Two attempts in a row: the first is abandoned (it may or may not have reached the peer
    // by then), only one connection is made and notified, and it is the one that sends.
    SocketPeer peer("tcp", Steps({"[\"serve\",9]"}));
    Owner owner;
    ASSERT_TRUE(owner.client().Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(owner.client().Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(owner.WaitForConnects(1));
    owner.Send(1, 2, "ab");
    // The CONNECTIONS line is taken before Received(), which reads on to the peer's final RECV
    // line.
    EXPECT_FALSE(peer.WaitFor("CONNECTIONS").empty());
    EXPECT_EQ(peer.Received(), kAb);
    EXPECT_EQ(owner.Connects(), 1);
}

TEST(TcpClient, DestroyingTheClientEndsTheConnectionWithoutNotice) {
    SocketPeer peer("tcp", Steps({kEof}));
    int disconnects = 0;
    {
        // The inner scope destroys the client while it is connected, and the peer must then see
        // the end of the connection without any Disconnect call.
        Owner owner;
        ASSERT_TRUE(owner.Connect(peer));
        disconnects = owner.Disconnects();
    }
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(peer.WaitFor("EOF"), "EOF");
}

TEST(TcpClient, DisconnectWhileTheSocketThreadClosesDoesNotHang) {
    // The socket thread is reading a bad packet (and will close the connection) while this
    // thread disconnects and waits for the socket thread: neither may wait for the other.
    SocketPeer peer("tcp", Steps({Send("01000200240000"), kEof}));
    Owner owner;
    std::promise<void> reading;
    // Only the first read may signal, since setting the promise a second time would throw.
    std::atomic<bool> first{true};
    owner.onRecv = [&] {
        if (!first.exchange(false)) return;
        reading.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the disconnect begins
    };
    ASSERT_TRUE(owner.Connect(peer));
    reading.get_future().wait();
    // The promise is shared with the detached thread, which may still be inside set_value when
    // this thread wakes and leaves the test.
    auto finished = std::make_shared<std::promise<void>>();
    auto done = finished->get_future();
    std::thread([&owner, finished] {
        try {
            // If the socket thread closes first, there may be nothing left to disconnect and a
            // SocketException is a valid outcome. Only returning at all matters here.
            owner.client().Disconnect(false);
        } catch (const SocketException&) {
        }
        finished->set_value();
    }).detach();
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "Disconnect and the socket thread wait for each other";
        // _Exit skips destructors. A normal return would destroy the Owner while its threads are
        // stuck.
        std::_Exit(1); // the stuck threads cannot be joined
    }
    EXPECT_FALSE(owner.client().IsConnect());
    EXPECT_EQ(peer.WaitFor("EOF"), "EOF");
}

} // namespace
} // namespace ormek
