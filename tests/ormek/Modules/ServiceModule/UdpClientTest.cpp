/*
 * Checks how a UdpClient filters, bounds and survives datagrams, using a scripted peer process on
 * loopback. Each receiving test sets the server address, opens the socket with NetWork_UDP and
 * sends one "ab" message, because the peer starts replying only after it has heard from the
 * client. The Owner parses accepted datagrams in its callback and stores the payloads under a
 * mutex for the test thread to wait on. Scripts put a valid message last, so its arrival shows
 * that the earlier datagrams have been dealt with.
 */
#include "ormek/Modules/ServiceModule/UdpClient.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

#include "SocketPeer.h"
#include "ormek/Modules/ServiceModule/DefMessage.h"

namespace ormek {
namespace {

using testing::PacketHex;
using testing::SocketPeer;

// Reads DefMessages from the datagrams the client accepts.
class Owner {
public:
    // client_ is declared last, so the mutex and list that Recv uses are built before it and
    // destroyed after it.
    Owner() : client_(UdpClient::Handler{[this](std::span<const uint8_t> d) { return Recv(d); }}) {}

    UdpClient& client() { return client_; }

    // Returns false after ten seconds. The predicate is checked under the lock before sleeping, so
    // messages that came earlier count.
    bool WaitForMessages(size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return payloads_.size() >= n; });
    }
    std::vector<std::string> Payloads() {
        std::lock_guard lock(mutex_);
        return payloads_;
    }
    void Send(uint16_t mainId, uint16_t subId, const std::string& text) {
        DefMessage m;
        m.WriteMessage(mainId, subId, {text.begin(), text.end()});
        client_.Send(m.ToBytes());
    }

private:
    // Records one message if the span holds a complete one and returns the length ReadBuffer set,
    // 0 if it set none, or -1 for an empty span.
    int Recv(std::span<const uint8_t> data) {
        if (data.empty()) return -1;
        DefMessage m;
        int length = 0;
        if (m.ReadBuffer(data, length)) {
            std::lock_guard lock(mutex_);
            payloads_.emplace_back(m.msg.begin(), m.msg.end());
            changed_.notify_all();
        }
        return length;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> payloads_;
    UdpClient client_;
};

std::string Step(const char* op, const std::string& hex) {
    return std::string("[\"") + op + "\",\"" + hex + "\"]";
}

// The client speaks first so that the peer learns its port; then the peer's datagrams follow.
std::string Script(std::initializer_list<std::string> replies) {
    std::string json = "[[\"wait\",1]";
    for (const auto& r : replies)
        json += "," + r;
    return json + "]";
}

TEST(UdpClient, ReadsDatagramsOfTheServerOnly) {
    SocketPeer peer("udp", Script({Step("send", PacketHex(1, 1, "from server")),
                                   Step("send_other", PacketHex(2, 2, "from another")),
                                   Step("send", PacketHex(3, 3, "server again"))}));
    Owner owner;
    owner.client().SetServer("127.0.0.1", peer.Port());
    ASSERT_TRUE(owner.client().NetWork_UDP());
    EXPECT_NE(owner.client().LocalPort(), 0);
    owner.Send(1, 2, "ab");
    // The other sender's datagram lies between the two server ones. If it were accepted, it would
    // be the second payload and the comparison below would fail.
    ASSERT_TRUE(owner.WaitForMessages(2));
    EXPECT_EQ(owner.Payloads(), (std::vector<std::string>{"from server", "server again"}));
    EXPECT_EQ(peer.Received(), "010002002409006162");
}

TEST(UdpClient, AShortDatagramIsNotCompletedFromAnEarlierOne) {
    // The second datagram claims 20 bytes but carries 12: what the first one left in the
    // receive buffer must not fill it up.
    const std::string full = PacketHex(1, 1, "0123456789abc"); // 20 bytes
    // 24 hex digits are 12 bytes: the 7-byte head and "01234". With the old bytes 12 to 19 still
    // counted, the payload would be completed by "56789abc" and "0123456789abc" would appear
    // twice.
    SocketPeer peer("udp", Script({Step("send", full), Step("send", full.substr(0, 24)),
                                   Step("send", PacketHex(3, 3, "last"))}));
    Owner owner;
    owner.client().SetServer("127.0.0.1", peer.Port());
    ASSERT_TRUE(owner.client().NetWork_UDP());
    owner.Send(1, 2, "ab");
    ASSERT_TRUE(owner.WaitForMessages(2));
    EXPECT_EQ(owner.Payloads(), (std::vector<std::string>{"0123456789abc", "last"}));
}

TEST(UdpClient, ReceiveErrorsGoToTheConsoleAndReceivingGoesOn) {
    // 1500 payload bytes and the head make 1507, so this datagram does not fit and must be
    // reported without ending the receive loop.
    const std::string large = PacketHex(1, 1, std::string(1500, 'x')); // over 1024 bytes
    SocketPeer peer("udp", Script({Step("send", large), Step("send", PacketHex(1, 1, "x", 0x04)),
                                   Step("send", PacketHex(2, 2, "still here"))}));
    ::testing::internal::CaptureStdout();
    Owner owner;
    owner.client().SetServer("127.0.0.1", peer.Port());
    ASSERT_TRUE(owner.client().NetWork_UDP());
    owner.Send(1, 2, "ab");
    // The result is kept and asserted only after the capture has ended, so a failure message is
    // not swallowed by the captured output. Both errors are printed by then because their
    // datagrams precede the valid one.
    const bool arrived = owner.WaitForMessages(1);
    const std::string console = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(owner.Payloads(), std::vector<std::string>{"still here"});
    EXPECT_EQ(console, "发生异常！异常信息：\nMessage too long\n"
                       "发生异常！异常信息：\n消息头协议异常 校验字段错误 checkId:4\n");
}

TEST(UdpClient, SendingToAnAddressThatIsNotIPv4Fails) {
    Owner owner;
    // The socket is opened before the bad address is set, so the false below comes from the send
    // and not from a missing socket.
    ASSERT_TRUE(owner.client().NetWork_UDP());
    owner.client().SetServer("not an address", 4000);
    DefMessage m;
    m.WriteMessage(1, 2, {});
    EXPECT_FALSE(owner.client().Send(m.ToBytes()));
}

} // namespace
} // namespace ormek
