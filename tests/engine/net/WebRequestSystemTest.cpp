/*
 * Checks that the engine's frame loop carries web requests to completion, since neither test calls
 * the pump's Poll itself. Each sends a request to the test peer and then alternates engine frames
 * with short socket waits until it ends. One watches a completion callback, the other a coroutine
 * that yields the request.
 */
#include "engine/net/WebRequestSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"
#include "tests/engine/net/NetTestSupport.h"

namespace engine::testing {
namespace {

struct Host : Behaviour {};

// The address is taken by value so that the coroutine keeps its own copy while suspended. The two
// pointers are written after resumption, so their targets must outlive the routine.
Routine Fetch(std::string url, std::string* text, int* resumedOnFrame) {
    auto request = WebRequest::Get(std::move(url));
    co_yield request->Send();
    *text = request->text();
    *resumedOnFrame = Time::frameCount();
}

// Runs frames of the test engine (manual clock) until DONE, waiting for the socket in between
// so that the peer gets real time to answer; bounded in real time.
bool TickUntil(TestEngine& t, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        t.Tick();
        WebRequestPump::Wait(5);
    }
    return true;
}

class WebRequestSystemTest : public WebPeerTest {};

TEST_F(WebRequestSystemTest, TheFrameLoopPollsOnceARequestIsSent) {
    TestEngine t;
    // This has to be looked at before Send, because sending is what brings the system into the
    // engine.
    EXPECT_EQ(t.engine().GetSystem<WebRequestSystem>(), nullptr);
    auto request = WebRequest::Get(Url("/status/200"))->Send();
    EXPECT_NE(t.engine().GetSystem<WebRequestSystem>(), nullptr);
    int completedOnFrame = -1;
    request->OnCompleted([&](AsyncOperation&) { completedOnFrame = Time::frameCount(); });
    ASSERT_TRUE(TickUntil(t, [&] { return request->isDone(); }));
    EXPECT_EQ(request->text(), "status 200");
    EXPECT_GE(completedOnFrame, 1);
}

TEST_F(WebRequestSystemTest, ABehavioursRoutineResumesAfterTheRequest) {
    TestEngine t;
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    std::string text;
    int resumedOnFrame = -1;
    host->StartCoroutine(Fetch(Url("/status/201"), &text, &resumedOnFrame));
    // Fetch writes the frame number after the text, so once this holds the text is set too.
    ASSERT_TRUE(TickUntil(t, [&] { return resumedOnFrame >= 0; }));
    EXPECT_EQ(text, "status 201");
}

} // namespace
} // namespace engine::testing
