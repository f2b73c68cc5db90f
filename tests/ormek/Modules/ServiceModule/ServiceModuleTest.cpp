/*
 * Runs ServiceModule against real sockets on the loopback interface, with a scripted SocketPeer or
 * a local UdpServer at the other end. Bytes arrive on a socket thread and are queued there, while
 * callbacks run on the main thread as the test ticks the engine, at most one message per frame.
 * The fixture records messages and notices together with the frame and thread they came on. Tests
 * either tick until something has happened or wait in real time without ticking, which lets the
 * queue fill undisturbed. Sockets have to be stopped before the engine goes away.
 */
#include "ormek/Modules/ServiceModule/ServiceModule.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "SocketPeer.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/ModuleRegistry.h"
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"
#include "ormek/Modules/ServiceModule/DefMessage.h"
#include "ormek/Modules/ServiceModule/ServiceModuleMessageComp.h"
#include "ormek/Modules/ServiceModule/ServiceModuleTcpComp.h"
#include "ormek/Modules/ServiceModule/ServiceModuleUdpComp.h"
#include "ormek/Modules/ServiceModule/SocketException.h"
#include "ormek/Modules/ServiceModule/TcpClient.h"
#include "ormek/Modules/ServiceModule/UdpClient.h"
#include "ormek/Modules/TimerModule/TimerModule.h"

namespace ormek {
namespace {

using engine::LogLevel;
using testing::PacketHex;
using testing::SocketPeer;

using testing::kClose;
using testing::kEof;
using testing::Send;
using testing::Steps;
using testing::Wait;

// Sockets answer in real time on their own thread while the frames run on the manual clock:
// the waits below are bounded in real time and assert nothing about it.
bool WaitReal(const std::function<bool()>& pred) {
    // No frame runs in here, so nothing is dealt while the socket thread works. The steady clock
    // keeps the limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct Dealt {
    uint16_t mainId;
    std::string payload;
    int frame;
    bool hadJson;
    nlohmann::json json;
};

// Starts the modules in a fresh engine for each test and routes the three module callbacks into
// counters and the dealt list. The callbacks capture this, so the sockets are stopped in TearDown
// while the fixture is still alive.
class ServiceModuleTest : public ::testing::Test {
protected:
    engine::TestEngine t;
    ServiceModule* net = nullptr;
    int frame = 0;
    std::vector<Dealt> dealt;
    int connects = 0, disconnects = 0;
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;

    void SetUp() override {
        auto* root = Manager_ManagerModel::Instance();
        // The timer module comes first because the sockets post their notices to it.
        root->StartModule<TimerModule>();
        root->StartModule<CoroutineModule>();
        net = root->StartModule<ServiceModule>();
        ASSERT_NE(net, nullptr);
        // The module reaches the Start state only after a frame has run.
        Tick();
        ASSERT_EQ(net->State, ModelBaseState::Start);
        net->OnDealMessage = [this](const IMessage& m, const nlohmann::json* json) {
            Record();
            // Payload and JSON are copied here, so the tests can check them long after the
            // callback has returned. A null json pointer means the payload was not parsed.
            dealt.push_back({m.GetMainId(),
                             {m.GetMsg().begin(), m.GetMsg().end()},
                             frame,
                             json != nullptr,
                             json ? *json : nlohmann::json()});
        };
        net->OnSocketConnect = [this] {
            Record();
            ++connects;
        };
        net->OnSocketDisconnect = [this] {
            Record();
            ++disconnects;
        };
    }
    // The sockets stop before the timer module they post to goes with the engine.
    void TearDown() override {
        // net is still null if SetUp failed before the module was started.
        if (net) net->StopSockets();
    }
    // The flag is only ever raised, so one callback on a wrong thread stays visible to the end of
    // the test.
    void Record() { offMainThread |= std::this_thread::get_id() != mainThread; }
    void Tick() {
        ++frame;
        t.Tick();
    }
    // Frames until PRED holds, giving the socket thread a moment between frames.
    bool TickUntil(const std::function<bool()>& pred) {
        // The 3000 rounds sleep 2 ms each, so a condition that does not come true fails after some
        // six seconds instead of hanging. The predicate runs once before each frame, which lets
        // callers take samples in it.
        for (int i = 0; i < 3000; ++i) {
            if (pred()) return true;
            Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    bool ConnectTo(const SocketPeer& peer) {
        // Comparing with the count from before makes a new notice necessary, so an earlier connect
        // cannot satisfy the wait.
        const int before = connects;
        net->Connect("127.0.0.1", peer.Port());
        return TickUntil([&] { return connects > before; });
    }
    size_t Queued() { return net->GetMessageComp()->QueuedCount(); }
};

TEST_F(ServiceModuleTest, MessagesReachDealMessageInArrivalOrderOnePerFrame) {
    // The peer holds its packets back until it has read 9 bytes, the size of the "ab" message.
    // That way nothing arrives before the test stops ticking.
    SocketPeer peer("tcp", Steps({Wait(9), Send(PacketHex(1, 0, "one") + PacketHex(2, 0, "two") +
                                                PacketHex(3, 0, "three"))}));
    ASSERT_TRUE(ConnectTo(peer));
    net->SendMessage(1, 2, "ab"); // lets the peer send
    // All three are queued on the socket thread before the next frame runs.
    ASSERT_TRUE(WaitReal([&] { return Queued() == 3; }));
    EXPECT_TRUE(net->GetMessageComp()->IsDealMesageing());
    ASSERT_TRUE(TickUntil([&] { return dealt.size() == 3; }));
    EXPECT_EQ(dealt[0].payload, "one");
    EXPECT_EQ(dealt[1].payload, "two");
    EXPECT_EQ(dealt[2].payload, "three");
    EXPECT_EQ(dealt[1].frame, dealt[0].frame + 1);
    EXPECT_EQ(dealt[2].frame, dealt[1].frame + 1);
    EXPECT_FALSE(dealt[0].hadJson); // ProtoBuff: bytes only
    Tick();
    EXPECT_FALSE(net->GetMessageComp()->IsDealMesageing());
    EXPECT_FALSE(offMainThread);
}

// A peer sending far faster than one message per frame is drained: the queue stops the
// reading when full, so what is held stays bounded whatever the peer sends, and nothing is
// lost or reordered.
TEST_F(ServiceModuleTest, AFloodingPeerIsHeldBackAndTheQueueStaysBounded) {
    constexpr int kPackets = 400; // 24 MB, three times the queue's bound
    // The repeat step names the packet once and a count, so the script stays small while the peer
    // sends 400 packets of 60007 bytes.
    SocketPeer peer("tcp", "[[\"repeat\",\"" + PacketHex(7, 0, std::string(60000, 'x')) + "\"," +
                               std::to_string(kPackets) + "]]");
    ASSERT_TRUE(ConnectTo(peer));
    size_t peak = 0;
    bool paused = false;
    // The predicate samples the queue before each frame, so peak and paused cover the whole
    // transfer and not just its end.
    ASSERT_TRUE(TickUntil([&] {
        peak = std::max(peak, net->GetMessageComp()->QueuedBytes());
        paused |= net->GetMessageComp()->QueuedBytes() >= ReceivedMessageQueue::kDefaultMaxBytes;
        return dealt.size() == size_t(kPackets);
    }));
    EXPECT_TRUE(paused);
    // The bound, plus at most one receive buffer of packets read before the pause.
    EXPECT_LE(peak, ReceivedMessageQueue::kDefaultMaxBytes + size_t(TcpClient::recvBufferSize) +
                        size_t(TcpClient::maxPackage));
    for (const auto& d : dealt) {
        EXPECT_EQ(d.mainId, 7);
        EXPECT_EQ(d.payload.size(), 60000u);
    }
}

TEST_F(ServiceModuleTest, SendingTextFramesItAndLogsTheLength) {
    // 18 bytes are two packets of 7 + 2, one for each SendMessage below.
    SocketPeer peer("tcp", Steps({Wait(18)}));
    ASSERT_TRUE(ConnectTo(peer));
    net->SendMessage(1, 2, "ab");
    net->SendMessage(1, 2, "a中"); // outside ASCII: one '?' per character
    // The logged length of 9 counts the head as well as the two payload bytes.
    EXPECT_TRUE(t.log().Contains(LogLevel::Log, "发送消息 TCP ComId =1 MsgId = 2 MsgLength9"));
    EXPECT_EQ(peer.Received(), "010002002409006162"
                               "0100020024090061"
                               "3f");
}

TEST_F(ServiceModuleTest, OversizedPayloadsAreRefusedBeforeAnythingIsSent) {
    SocketPeer peer("tcp", Steps({Wait(9)}));
    ASSERT_TRUE(ConnectTo(peer));
    // 65529 + 7 = 65536, one more than the 16-bit length field can hold.
    EXPECT_THROW(net->SendMessage(1, 1, std::vector<uint8_t>(65529, 0)), std::invalid_argument);
    // The peer reads just 9 bytes. If any part of the refused message had gone out, it would come
    // first and the comparison below would fail.
    net->SendMessage(1, 2, "ab");
    EXPECT_EQ(peer.Received(), "010002002409006162");
}

TEST_F(ServiceModuleTest, JsonPayloadsAreParsedAndBadOnesStillDelivered) {
    net->protoType = ProtoType::Json;
    SocketPeer peer("tcp",
                    Steps({Wait(9), Send(PacketHex(1, 0, "{\"hp\":12}") +
                                         PacketHex(2, 0, "not json") + PacketHex(3, 0, "[1,2]"))}));
    ASSERT_TRUE(ConnectTo(peer));
    net->SendMessage(1, 2, "ab");
    ASSERT_TRUE(TickUntil([&] { return dealt.size() == 3; }));
    ASSERT_TRUE(dealt[0].hadJson);
    EXPECT_EQ(dealt[0].json["hp"], 12);
    EXPECT_FALSE(dealt[1].hadJson);
    EXPECT_EQ(dealt[1].payload, "not json");
    // Only "not json" is logged as an exception; it still arrives, with a null JSON pointer and
    // its raw text.
    EXPECT_EQ(t.log().Count(LogLevel::Exception), 1u);
    EXPECT_EQ(dealt[2].json, nlohmann::json::array({1, 2}));
}

TEST_F(ServiceModuleTest, NoticesReachTheMainLoop) {
    // The peer closes only after 9 bytes, so the connection is sure to be up during the second
    // Connect.
    SocketPeer peer("tcp", Steps({Wait(9), kClose}));
    ASSERT_TRUE(ConnectTo(peer));
    EXPECT_TRUE(net->IsConnect());
    // Connecting again while connected only repeats the notice.
    net->Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(TickUntil([&] { return connects == 2; }));
    net->SendMessage(1, 2, "ab");
    ASSERT_TRUE(TickUntil([&] { return disconnects == 1; })); // the peer closed
    EXPECT_FALSE(net->IsConnect());
    // A close by the peer reaches the receiver as an empty read, which it treats as an abnormal
    // packet.
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "接收到异常消息包!"));
    // Sending now only gives the disconnect notice.
    net->SendMessage(1, 2, "ab");
    ASSERT_TRUE(TickUntil([&] { return disconnects == 2; }));
    EXPECT_FALSE(offMainThread);
}

TEST_F(ServiceModuleTest, ABadCheckByteClosesTheConnection) {
    // The last argument replaces the check byte, here by 0x04, while the rest of the packet stays
    // well formed.
    SocketPeer peer("tcp", Steps({Send(PacketHex(1, 2, "x", 0x04)), kEof}));
    ASSERT_TRUE(ConnectTo(peer));
    ASSERT_TRUE(TickUntil([&] { return disconnects == 1; }));
    EXPECT_TRUE(t.log().Contains(LogLevel::Exception, "消息头协议异常 校验字段错误 checkId:4"));
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "连接服务器 Close"));
    // The peer reports EOF once it sees the connection end, so this proves the socket was really
    // closed and not just marked so.
    EXPECT_EQ(peer.WaitFor("EOF"), "EOF");
    EXPECT_TRUE(dealt.empty());
}

TEST_F(ServiceModuleTest, DisconnectIsQuietAndRaisesWhenNotConnected) {
    SocketPeer peer("tcp", Steps({kEof}));
    ASSERT_TRUE(ConnectTo(peer));
    // A disconnect asked for by the caller gives no notice, unlike one caused by the peer or by a
    // bad packet.
    net->Disconnect();
    EXPECT_FALSE(net->IsConnect());
    EXPECT_EQ(peer.WaitFor("EOF"), "EOF");
    try {
        net->Disconnect();
        // Reached only when the second Disconnect does not throw.
        FAIL() << "no error";
    } catch (const SocketException& e) {
        EXPECT_EQ(e.ErrorCode, 10057);
    }
    // Notices arrive through later frames, so a few have to pass before their absence means
    // anything.
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(disconnects, 0);
}

TEST_F(ServiceModuleTest, UdpTalksToTheServerPortAndASecondInitOnlyWarns) {
    // The packet from the other sender goes out first. If the client accepted it, it would be
    // dealt before "datagram" and the payload check would fail.
    SocketPeer peer("udp", Steps({Wait(1), "[\"send_other\",\"" + PacketHex(9, 9, "other") + "\"]",
                                  Send(PacketHex(4, 4, "datagram"))}));
    net->ip = "127.0.0.1";
    net->InitUdp(1); // a wrong port first
    ASSERT_NE(net->GetUdpComp(), nullptr);
    EXPECT_NE(net->GetUdpComp()->LocalPort(), 0);
    // The second call keeps the existing component and only warns, yet the new port takes effect:
    // the message sent below reaches the peer.
    net->InitUdp(peer.Port());
    EXPECT_TRUE(t.log().Contains(LogLevel::Warning, "ServiceModule UdpComp 已经初始化过了"));
    EXPECT_EQ(net->udpprot, peer.Port());
    net->SendMesageUdp(1, 2, {'a', 'b'});
    ASSERT_TRUE(TickUntil([&] { return !dealt.empty(); }));
    EXPECT_EQ(dealt[0].payload, "datagram");
    EXPECT_EQ(peer.Received(), "010002002409006162");
    for (int i = 0; i < 5; ++i)
        Tick();
    // The extra frames give the foreign packet time to show up had it been queued.
    EXPECT_EQ(dealt.size(), 1u);                // the other sender's datagram was not read
    EXPECT_FALSE(t.log().Contains("发送消息")); // datagrams are not logged
}

// A server-side UDP socket on 127.0.0.1 that sends datagrams straight to the client's port.
class UdpServer {
public:
    UdpServer() {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        // Port 0 lets the kernel choose a free port, which getsockname then reads back. This keeps
        // parallel runs from colliding.
        sockaddr_in addr = Loopback(0);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~UdpServer() { close(fd_); }
    int Port() const { return port_; }
    bool SendTo(uint16_t port, const std::vector<uint8_t>& bytes) {
        sockaddr_in to = Loopback(port);
        // True only if the kernel took the whole datagram.
        return sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                      sizeof to) == ssize_t(bytes.size());
    }

private:
    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        return addr;
    }
    int fd_ = -1;
    int port_ = 0;
};

// A server flooding datagrams while the main loop handles none: the queue stops at its bound,
// keeps the oldest datagrams in order and drops the newest; once drained, datagrams flow again.
TEST_F(ServiceModuleTest, AFloodOfDatagramsIsDroppedAtTheQueueBoundKeepingTheOldest) {
    constexpr int kDatagrams = 10000; // 10 MB in datagrams that fit the client's buffer
    constexpr size_t kPayload = 1000;
    constexpr int kBurst = 32; // well within the kernel's receive buffer
    static_assert(kPayload + DefMessage::headsize <= UdpClient::bufferSize);
    static_assert(kDatagrams * kPayload > ReceivedMessageQueue::kDefaultMaxBytes);
    UdpServer server;
    net->ip = "127.0.0.1";
    net->InitUdp(server.Port());
    auto udp = net->GetUdpComp();
    ASSERT_NE(udp, nullptr);
    // No frame runs during the sending loop, so the queue does not shrink and this sum equals the
    // number of datagrams the client has decided on.
    auto seen = [&] { return Queued() + udp->DroppedDatagrams(); };
    size_t peak = 0;
    for (int i = 0; i < kDatagrams; ++i) {
        DefMessage m;
        // The main id carries the running number. 10000 fits in 16 bits, so each datagram can be
        // told apart.
        m.WriteMessage(uint16_t(i), 0, std::vector<uint8_t>(kPayload, uint8_t(i)));
        ASSERT_TRUE(server.SendTo(udp->LocalPort(), m.ToBytes()));
        // In bursts, so that the kernel's own buffer never overflows and every datagram
        // reaches the queue's decision.
        if ((i + 1) % kBurst == 0 || i + 1 == kDatagrams) {
            // Waits after 32, 64 and so on. 10000 is not a multiple of 32, so the last 16
            // datagrams need the second condition to be waited for.
            ASSERT_TRUE(WaitReal([&] { return seen() == size_t(i + 1); })) << "datagram " << i;
            peak = std::max(peak, net->GetMessageComp()->QueuedBytes());
        }
    }
    const size_t kept = Queued();
    EXPECT_GT(udp->DroppedDatagrams(), 0u);
    EXPECT_EQ(kept + udp->DroppedDatagrams(), size_t(kDatagrams));
    // A datagram is let in while the queue is below its bound, so the last one accepted may
    // overshoot by its own size, 1000 + 1 bytes.
    EXPECT_LE(peak, ReceivedMessageQueue::kDefaultMaxBytes + kPayload + 1); // one datagram past
    EXPECT_GE(peak, ReceivedMessageQueue::kDefaultMaxBytes);
    const auto entries = t.log().Entries();
    // Thousands of datagrams may be dropped, but the warning is logged once.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const engine::LogEntry& e) {
                                return e.level == LogLevel::Warning &&
                                       e.text.find("UDP datagrams dropped") != std::string::npos;
                            }),
              1);

    // The loop needs one frame per kept datagram, at most 10000, so 20000 leaves ample room and
    // still ends if dealing stalls.
    for (int i = 0; i < 20000 && dealt.size() < kept; ++i)
        Tick(); // one message per frame; the socket thread has nothing more to deliver
    ASSERT_EQ(dealt.size(), kept);
    // Kept ids have to run from 0 without a gap. Dropping an old datagram in favour of a new one
    // would break the sequence.
    for (size_t i = 0; i < dealt.size(); ++i)
        ASSERT_EQ(dealt[i].mainId, uint16_t(i)); // the oldest, in order
    DefMessage after;
    after.WriteMessage(999, 0, {'o', 'k'});
    ASSERT_TRUE(server.SendTo(udp->LocalPort(), after.ToBytes()));
    ASSERT_TRUE(TickUntil([&] { return dealt.size() == kept + 1; }));
    EXPECT_EQ(dealt.back().mainId, 999);
    // An unchanged count shows that the new datagram was queued and not dropped.
    EXPECT_EQ(udp->DroppedDatagrams(), size_t(kDatagrams) - kept);
}

TEST_F(ServiceModuleTest, ClosingTheModuleEndsTheConnection) {
    SocketPeer peer("tcp", Steps({kEof}));
    ASSERT_TRUE(ConnectTo(peer));
    // Both transports are opened so that closing the module has two components to take down.
    net->InitUdp(4000);
    Manager_ManagerModel::Instance()->CloseModule<ServiceModule>();
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "连接服务器 Close"));
    EXPECT_EQ(peer.WaitFor("EOF"), "EOF");
    EXPECT_EQ(net->GetTcpComp(), nullptr);
    EXPECT_EQ(net->GetUdpComp(), nullptr);
    // Closing the module does raise the disconnect notice, unlike Disconnect, and it arrives in a
    // later frame although the components are already gone.
    ASSERT_TRUE(TickUntil([&] { return disconnects == 1; }));
}

TEST(ServiceModuleRegistry, CanBeStartedByName) {
    // Looks only for the registry entry; no module is started here.
    EXPECT_TRUE(ModuleRegistry::Has("ormek.servicemodule"));
}

// A game may also derive from the module and override the hooks.
class GameNet : public ServiceModule {
public:
    // Once this destructor has finished, got is destroyed and virtual calls no longer reach the
    // override, so the sockets are stopped while the object is still whole.
    ~GameNet() override { StopSockets(); }
    std::vector<std::string> got;
    void DealMessage(const std::shared_ptr<IMessage>& msg) override {
        got.emplace_back(msg->GetMsg().begin(), msg->GetMsg().end());
    }
};

TEST(ServiceModuleSubclass, OverridesReceiveTheMessages) {
    engine::TestEngine t;
    auto* root = Manager_ManagerModel::Instance();
    root->StartModule<TimerModule>();
    root->StartModule<CoroutineModule>();
    auto* net = root->StartModule<GameNet>();
    t.Tick();
    // The subclass also takes the place of the base module, so code that asks for ServiceModule
    // finds it.
    ASSERT_EQ(ServiceModule::InstanceOrNull(), net);
    SocketPeer peer("tcp", Steps({Send(PacketHex(1, 1, "hello")), Wait(9)}));
    net->Connect("127.0.0.1", peer.Port());
    // Bounded like TickUntil, which belongs to the fixture and is not available here.
    for (int i = 0; i < 3000 && net->got.empty(); ++i) {
        t.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(net->got, std::vector<std::string>{"hello"});
    net->SendMessage(1, 2, "ab");
    EXPECT_EQ(peer.Received(), "010002002409006162");
    // There is no TearDown in this test, so the sockets are stopped by hand before t is destroyed.
    net->StopSockets();
}

} // namespace
} // namespace ormek
