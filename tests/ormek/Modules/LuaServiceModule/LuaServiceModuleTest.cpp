/*
 * Runs the Lua socket module over real TCP against a child-process peer whose JSON step list fixes
 * what it sends and expects. Each test builds the peer first, since connecting needs its port, and
 * then StartModule loads a script that keeps the module in the Lua global Net. Calls go in through
 * h.Run, and results come back through Lua globals, the log or the lines the peer prints. Data
 * arrives alongside the frames, so the tests tick until a condition holds before comparing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ormek/Modules/LuaServiceModule/LuaServiceModule.h"
#include "ormek/Modules/LuaServiceModule/LuaServiceModuleMessageComp.h"
#include "ormek/Modules/ServiceModule/ReceivedMessageQueue.h"
#include "ormek/Modules/ServiceModule/TcpClient.h"
#include "tests/ormek/Modules/LuaManagerModule/LuaHostFixture.h"
#include "tests/ormek/Modules/LuaServiceModule/VornPeer.h"

using engine::LogLevel;
using ormektest::LuaHost;
using ormektest::VornPeer;

namespace {

// The module's table: records notices and messages (payloads in hex) in globals.
const char* kServiceScript = R"(
LuaServiceModule = {}
Got, Connects, Disconnects = {}, 0, 0
local function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end
function LuaServiceModule.New(m) Net = m m.msgType = ormek.MessageType.VornMessage end
function LuaServiceModule.LoadEnd() return true end
function LuaServiceModule.ScoketConnectNote() Connects = Connects + 1 end
function LuaServiceModule.ScoketDisconnectNote() Disconnects = Disconnects + 1 end
function LuaServiceModule.DealMessage(main, sub, payload)
    Got[#Got + 1] = main .. ':' .. sub .. ':' .. (payload == '' and '-' or hex(payload))
end
)";

// The loop variable is unsigned so that bytes above 0x7F index the digits correctly: 0xC3 gives 12
// and 3, hence "c3", where a signed char could give a negative index.
std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class LuaServiceModuleTest : public ::testing::Test {
protected:
    LuaHost h;
    ormek::LuaServiceModule* net = nullptr;

    void StartModule(const std::string& script = kServiceScript) {
        h.Script("LuaServiceModule", "Main", script);
        ASSERT_TRUE(h.Start());
        h.Run("LuaManager:StartCsModule('ormek', 'LuaServiceModule', nil)");
        // The predicate stores the instance in net as soon as it exists, even before it reaches
        // Start, so TearDown can stop its sockets when this wait fails.
        ASSERT_TRUE(h.t.RunUntil(
            [&] {
                net = ormek::LuaServiceModule::InstanceOrNull();
                return net && net->State == ormek::ModelBaseState::Start;
            },
            2));
    }
    // A test's local peer is already destroyed when this runs. The null check covers a test that
    // failed before the module appeared.
    void TearDown() override {
        if (net) net->StopSockets();
    }
    // Frames until PRED holds, giving the socket thread a moment between frames.
    bool TickUntil(const std::function<bool()>& pred) {
        for (int i = 0; i < 3000; ++i) {
            if (pred()) return true;
            h.t.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The last tick may have met the condition, so it is tested once more.
        return pred();
    }
    // Waits for the script's connect notice, not just for the socket. It needs a script that
    // counts Connects, and works once per test because a second notice would make the count 2.
    bool Connect(const VornPeer& peer) {
        h.Run("Net:Connect('127.0.0.1', " + std::to_string(peer.Port()) + ")");
        return TickUntil([&] { return h.Eval("Connects") == "1"; });
    }
    std::string GotAll() { return h.Eval("table.concat(Got, ' ')"); }
};

} // namespace

TEST_F(LuaServiceModuleTest, FramesSentAreByteExactForThePeer) {
    VornPeer peer(R"([["expect", 3]])");
    StartModule();
    ASSERT_TRUE(Connect(peer));
    h.Run("Net:SendMessage(1, 2, '')");
    // 513 is 0x0201, so swapped id bytes would show up as 258.
    h.Run("Net:SendMessage(513, 7, 'héllo')"); // text goes out as its UTF-8 bytes
    h.Run("Net:SendMessage(65535, 65535, string.rep('\\255', 1000))");
    EXPECT_EQ(peer.WaitFor("FRAME"), "FRAME 1 2 - exact");
    EXPECT_EQ(peer.WaitFor("FRAME"), "FRAME 513 7 " + Hex("héllo") + " exact");
    EXPECT_EQ(peer.WaitFor("FRAME"),
              "FRAME 65535 65535 " + Hex(std::string(1000, '\xff')) + " exact");
    // The logged length includes the 8-byte head: "héllo" is 6 bytes in UTF-8, and 6 + 8 = 14.
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Log, "发送消息 TCP ComId =513 MsgId = 7 MsgLength14"));
}

TEST_F(LuaServiceModuleTest, FramesReceivedSplitOrJoinedArriveOnceEach) {
    // Two messages joined in one send, then one split in three pieces across receives.
    VornPeer peer(R"([["send", [[1, 2, ""], [3, 4, "aabb"]]],
                      ["send", [[5, 6, "00112233445566778899"]], [3, 6]],
                      ["eof"]])");
    StartModule();
    ASSERT_TRUE(Connect(peer));
    ASSERT_TRUE(TickUntil([&] { return h.Eval("#Got") == "3"; }));
    EXPECT_EQ(GotAll(), "1:2:- 3:4:aabb 5:6:00112233445566778899");
}

// The bad packet comes first, so receiving 7:8 proves that the reader skipped exactly one packet
// and found the start of the next.
TEST_F(LuaServiceModuleTest, ABadCheckCodeDropsOnePacketAndKeepsTheConnection) {
    VornPeer peer(R"([["send_bad", 9, 9, "dead"], ["send", [[7, 8, "beef"]]], ["expect", 1]])");
    StartModule();
    ASSERT_TRUE(Connect(peer));
    ASSERT_TRUE(TickUntil([&] { return h.Eval("#Got") == "1"; }));
    EXPECT_EQ(GotAll(), "7:8:beef");
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Error, "数据隐射错误"));
    // The connection is tried in the sending direction too, as a half-closed socket could still
    // have delivered the good packet.
    EXPECT_TRUE(net->IsConnect());
    h.Run("Net:SendMessage(2, 3, 'still here')");
    EXPECT_EQ(peer.WaitFor("FRAME"), "FRAME 2 3 " + Hex("still here") + " exact");
    EXPECT_EQ(h.Eval("Disconnects"), "0");
}

TEST_F(LuaServiceModuleTest, ASizeBelowTheHeadIsAnAbnormalPacket) {
    // The size field is bytes 2 and 3, low byte first: 04 00 says 4, less than the 8-byte head. No
    // next packet can be located from such a size, so the test expects a disconnect instead of a
    // skip.
    VornPeer peer(R"([["send_raw", "0800040001000200"], ["eof"]])");
    StartModule();
    ASSERT_TRUE(Connect(peer));
    ASSERT_TRUE(TickUntil([&] { return h.Eval("Disconnects") == "1"; }));
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Error, "接收到异常消息包!"));
    EXPECT_EQ(GotAll(), "");
    EXPECT_EQ(peer.WaitFor("EOF"), "EOF");
}

TEST_F(LuaServiceModuleTest, OversizedPayloadIsALuaErrorAndNothingIsSent) {
    VornPeer peer(R"([["expect", 1]])");
    StartModule();
    ASSERT_TRUE(Connect(peer));
    // 65528 + 8 = 65536, one more than the 16-bit size field can hold. pcall returns false and the
    // message, and select(2, ...) keeps the message.
    EXPECT_NE(h.Eval("select(2, pcall(Net.SendMessage, Net, 1, 1, string.rep('x', 65528)))")
                  .find("does not fit a packet"),
              std::string::npos);
    // The peer's first frame must be this one, which shows that the refused call left no partial
    // bytes in the stream.
    h.Run("Net:SendMessage(4, 4, 'after')");
    EXPECT_EQ(peer.WaitFor("FRAME"), "FRAME 4 4 " + Hex("after") + " exact");
}

TEST_F(LuaServiceModuleTest, JsonPayloadsReachTheScriptAsTextEvenWhenInvalid) {
    VornPeer peer(R"([["send", [[1, 1, "7b2261223a317d"], [1, 2, "6e6f74206a736f6e"]]], ["eof"]])");
    // The appended definition runs later and replaces the hex-recording DealMessage, so Got holds
    // the payloads as plain text.
    StartModule(std::string(kServiceScript) + "\nfunction LuaServiceModule.DealMessage(m, s, p) "
                                              "Got[#Got + 1] = p end\n");
    h.Run("Net.protoType = ormek.ProtoType.Json");
    ASSERT_TRUE(Connect(peer));
    ASSERT_TRUE(TickUntil([&] { return h.Eval("#Got") == "2"; }));
    EXPECT_EQ(GotAll(), "{\"a\":1} not json");
}

// This script defines neither the notices nor DealMessage, so the Connect helper, which reads the
// Connects counter, would never succeed. The test connects directly and waits for a log line
// instead.
TEST_F(LuaServiceModuleTest, MissingNoticeFunctionsAreErrorLines) {
    VornPeer peer(R"([["eof"]])");
    StartModule("LuaServiceModule = {} function LuaServiceModule.New(m) Net = m end "
                "function LuaServiceModule.LoadEnd() return true end");
    h.Run("Net:Connect('127.0.0.1', " + std::to_string(peer.Port()) + ")");
    EXPECT_TRUE(TickUntil([&] { return h.Count("链接成功！ 错误 没有") > 0; }));
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Error,
                                   "Lua function LuaServiceModule.DealMessage not exists"));
}

TEST_F(LuaServiceModuleTest, AFloodingPeerIsHeldBackAndTheQueueStaysBounded) {
    // 24 MB, three times the queue's bound, while the script takes one message per frame.
    constexpr int kPackets = 400;
    VornPeer peer("[[\"repeat\", 7, 8, 60000, " + std::to_string(kPackets) + "], [\"eof\"]]");
    // Only counts and byte totals are kept, so the script does not store the 24 MB itself.
    StartModule(R"(
LuaServiceModule = {}
Connects, Count, Bytes = 0, 0, 0
function LuaServiceModule.New(m) Net = m m.msgType = ormek.MessageType.VornMessage end
function LuaServiceModule.LoadEnd() return true end
function LuaServiceModule.ScoketConnectNote() Connects = Connects + 1 end
function LuaServiceModule.ScoketDisconnectNote() end
function LuaServiceModule.DealMessage(main, sub, payload)
    Count = Count + 1
    Bytes = Bytes + #payload
end
)");
    ASSERT_TRUE(Connect(peer));
    size_t peak = 0;
    bool paused = false;
    // The queue is sampled before each tick. At one message per frame the 400 packets need at
    // least 400 frames, well within TickUntil's 3000.
    ASSERT_TRUE(TickUntil([&] {
        size_t queued = net->GetMessageComp()->QueuedBytes();
        peak = std::max(peak, queued);
        paused |= queued >= ormek::ReceivedMessageQueue::kDefaultMaxBytes;
        return h.Eval("Count") == std::to_string(kPackets);
    }));
    // Without this the peak check would pass trivially whenever the peer was too slow to fill the
    // queue.
    EXPECT_TRUE(paused);
    // The bound, plus at most one receive buffer of packets read before the pause.
    EXPECT_LE(peak, ormek::ReceivedMessageQueue::kDefaultMaxBytes +
                        size_t(ormek::TcpClient::recvBufferSize) +
                        size_t(ormek::TcpClient::maxPackage));
    // 400 * 60000 = 24,000,000 bytes: holding the peer back must delay data, not lose it.
    EXPECT_EQ(h.Eval("Bytes"), std::to_string(kPackets * 60000));
}
