/*
 * Checks the queue that carries received messages from producer threads to a frame-driven routine.
 * Push returns true only when no routine is active, which tells the caller to start one;
 * DealRoutine then hands over one message per MoveNext and ends once the queue is empty. The tests
 * step the routine by hand, so each MoveNext stands for one frame. The last one adds the byte
 * limit that pauses reading and calls back when enough has drained.
 */
#include "ormek/Modules/ServiceModule/ReceivedMessageQueue.h"

#include <engine/core/Debug.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

#include "ormek/Modules/ServiceModule/DefMessage.h"

namespace ormek {
namespace {

std::shared_ptr<IMessage> Message(uint16_t subId) {
    auto m = std::make_shared<DefMessage>();
    m->WriteMessage(1, subId, {});
    return m;
}

TEST(ReceivedMessageQueue, OnlyTheFirstPushAsksForARoutine) {
    auto q = std::make_shared<ReceivedMessageQueue>();
    EXPECT_TRUE(q->Push(Message(1)));
    EXPECT_FALSE(q->Push(Message(2)));
    // The flag is already set although no routine has been created: it is Push that claims the
    // slot, so the caller who got true has to start the routine.
    EXPECT_TRUE(q->IsDealMesageing());
    EXPECT_EQ(q->Count(), 2u);
}

TEST(ReceivedMessageQueue, RoutineHandsOneMessagePerStepInArrivalOrder) {
    auto q = std::make_shared<ReceivedMessageQueue>();
    std::vector<uint16_t> dealt;
    for (uint16_t i = 1; i <= 3; ++i)
        q->Push(Message(i));
    auto routine = ReceivedMessageQueue::DealRoutine(
        q, [&](const std::shared_ptr<IMessage>& m) { dealt.push_back(m->GetSubId()); });

    ASSERT_TRUE(routine.MoveNext()); // looks, waits a frame
    EXPECT_TRUE(dealt.empty());
    for (uint16_t frame = 1; frame <= 2; ++frame) {
        ASSERT_TRUE(routine.MoveNext());
        EXPECT_EQ(dealt.size(), frame);
    }
    // A message that arrives while the routine runs joins the same routine.
    EXPECT_FALSE(q->Push(Message(4)));
    // This step deals message 3. Message 4 is still waiting, so the routine goes on.
    ASSERT_TRUE(routine.MoveNext());
    EXPECT_FALSE(routine.MoveNext()); // the last one, then the queue is empty: the routine ends
    EXPECT_EQ(dealt, (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_FALSE(q->IsDealMesageing());
    EXPECT_TRUE(q->Push(Message(5))); // a new routine is needed now
}

TEST(ReceivedMessageQueue, AThrowingHandlerDoesNotStopTheRest) {
    engine::LogCapture log;
    auto q = std::make_shared<ReceivedMessageQueue>();
    q->Push(Message(1));
    q->Push(Message(2));
    std::vector<uint16_t> dealt;
    auto routine = ReceivedMessageQueue::DealRoutine(q, [&](const std::shared_ptr<IMessage>& m) {
        dealt.push_back(m->GetSubId());
        // The number is recorded before the throw, so dealt shows that message 1 was handed over
        // once and not retried.
        if (m->GetSubId() == 1) throw std::runtime_error("handler failed");
    });
    while (routine.MoveNext()) {
    }
    EXPECT_EQ(dealt, (std::vector<uint16_t>{1, 2}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "handler failed"));
    EXPECT_FALSE(q->IsDealMesageing());
}

TEST(ReceivedMessageQueue, HandlerMayQueueMoreWithoutDeadlock) {
    auto q = std::make_shared<ReceivedMessageQueue>();
    q->Push(Message(1));
    std::vector<uint16_t> dealt;
    auto routine = ReceivedMessageQueue::DealRoutine(q, [&](const std::shared_ptr<IMessage>& m) {
        dealt.push_back(m->GetSubId());
        if (m->GetSubId() < 3) {
            // Push has to work from inside the handler, so the queue cannot hold its lock during
            // the call. It returns false because the running routine will pick the message up: 1
            // queues 2, 2 queues 3, and 3 queues nothing.
            EXPECT_FALSE(q->Push(Message(uint16_t(m->GetSubId() + 1))));
        }
    });
    while (routine.MoveNext()) {
    }
    EXPECT_EQ(dealt, (std::vector<uint16_t>{1, 2, 3}));
}

TEST(ReceivedMessageQueue, ProducersOnOtherThreadsKeepTheirOrder) {
    auto q = std::make_shared<ReceivedMessageQueue>();
    constexpr int perThread = 2000;
    std::atomic<int> scheduled{0};
    std::vector<std::thread> producers;
    for (uint16_t t = 0; t < 2; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                auto m = std::make_shared<DefMessage>();
                // The main id names the producer and the sub id its running number, so order can
                // be checked for each producer separately.
                m->WriteMessage(t, uint16_t(i), {});
                if (q->Push(m)) ++scheduled;
            }
        });
    }
    for (auto& p : producers)
        p.join();
    // No routine runs while the producers push, so just one of the 4000 pushes may ask for one.
    EXPECT_EQ(scheduled, 1);
    std::vector<int> next(2, 0);
    int dealt = 0;
    auto routine = ReceivedMessageQueue::DealRoutine(q, [&](const std::shared_ptr<IMessage>& m) {
        // Messages of the two threads may interleave freely; only the numbers within one thread
        // must rise without a gap.
        EXPECT_EQ(m->GetSubId(), next[m->GetMainId()]++);
        ++dealt;
    });
    while (routine.MoveNext()) {
    }
    EXPECT_EQ(dealt, 2 * perThread);
}

TEST(ReceivedMessageQueue, AFullQueuePausesReadingUntilHalfHasDrained) {
    auto q = std::make_shared<ReceivedMessageQueue>(1000);
    auto big = [](uint16_t subId) {
        auto m = std::make_shared<DefMessage>();
        m->WriteMessage(1, subId, std::vector<uint8_t>(199, 0)); // 200 bytes queued each
        return m;
    };
    int resumed = 0;
    for (uint16_t i = 1; i <= 4; ++i)
        q->Push(big(i));
    // The limit is not reached, so the callback is dropped: resumed ends at 1, not 2.
    EXPECT_FALSE(q->PauseIfFull([&] { ++resumed; })); // 800 of 1000
    q->Push(big(5));
    // Five messages of 200 bytes reach the limit of 1000 exactly, and reaching it already counts
    // as full.
    EXPECT_TRUE(q->PauseIfFull([&] { ++resumed; }));
    EXPECT_TRUE(q->IsPaused());
    EXPECT_EQ(q->Bytes(), 1000u);
    auto routine = ReceivedMessageQueue::DealRoutine(q, [](const std::shared_ptr<IMessage>&) {});
    // The first step only waits a frame, so the queue still holds 1000 bytes after it.
    ASSERT_TRUE(routine.MoveNext());
    ASSERT_TRUE(routine.MoveNext()); // 800 left
    ASSERT_TRUE(routine.MoveNext()); // 600 left
    EXPECT_EQ(resumed, 0);
    // 600 is still above half the limit of 1000 and 400 is below it, so the callback runs in this
    // step.
    ASSERT_TRUE(routine.MoveNext()); // 400 left: reading goes on, once
    EXPECT_EQ(resumed, 1);
    EXPECT_FALSE(q->IsPaused());
    while (routine.MoveNext()) {
    }
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(q->Bytes(), 0u);
}

} // namespace
} // namespace ormek
