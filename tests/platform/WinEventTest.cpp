/*
 * Checks three Windows-style primitives: events, a re-entrant lock and an owning handle. Most
 * event checks run on one thread with zero timeouts or events already set, and one lets a second
 * thread wake the waiter. The lock needs other threads too, since its owner can enter again at
 * will. The handle is judged by counting destructor runs.
 */
#include "platform/WinCriticalSection.h"
#include "platform/WinEvent.h"
#include "platform/WinScopedHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

TEST(WinEvent, ResetModesDecideWhetherAWaitConsumesTheSignal)
{
    WinEvent autoReset(false, false);
    EXPECT_FALSE(autoReset.TimedWait(0));
    EXPECT_FALSE(autoReset.IsSignaled());
    autoReset.Signal();
    EXPECT_TRUE(autoReset.TimedWait(0));
    EXPECT_FALSE(autoReset.TimedWait(0)) << "an auto-reset event serves one wait";

    // The first argument chooses manual reset, the second the initial state, so this event starts
    // out signalled.
    WinEvent manual(true, true);
    EXPECT_TRUE(manual.IsSignaled());
    EXPECT_TRUE(manual.TimedWait(0));
    // Returns at once only because the wait before it left the event set; Reset() alone clears it.
    manual.Wait();
    manual.Reset();
    EXPECT_FALSE(manual.IsSignaled());
}

TEST(WinEvent, WaitManyReturnsTheIndexOfTheSignalledEvent)
{
    WinEvent a, b, c(true, false);
    c.Signal();
    EXPECT_EQ(WinEvent::WaitMany({&a, &b, &c}), 2u);
    EXPECT_TRUE(c.IsSignaled()) << "a manual-reset event stays set";

    b.Signal();
    EXPECT_EQ(WinEvent::WaitMany({&a, &b}), 1u);
    EXPECT_FALSE(b.IsSignaled()) << "the auto-reset event was consumed by WaitMany";

    // A list that is empty, holds a null or exceeds 64 events yields 0. That is also the first
    // event's index, so a caller has to check its list beforehand.
    EXPECT_EQ(WinEvent::WaitMany({}), 0u);
    EXPECT_EQ(WinEvent::WaitMany({&a, nullptr}), 0u);
    std::vector<WinEvent*> tooMany(65, &c);
    EXPECT_EQ(WinEvent::WaitMany(tooMany), 0u);
}

TEST(WinEvent, WaitManyWakesWhenAnotherThreadSignals)
{
    WinEvent a, b, c;
    // The signal may come before or after the waiter starts, and both orders must work. Each round
    // consumes b, so the next one begins with nothing set.
    for (int round = 0; round < 50; ++round) {
        std::future<size_t> waiter = std::async(std::launch::async, [&] { return WinEvent::WaitMany({&a, &b, &c}); });
        std::thread signaller([&] { b.Signal(); });
        signaller.join();
        ASSERT_EQ(waiter.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(waiter.get(), 1u);
    }
}

TEST(WinCriticalSection, OwnerMayReenterOthersMayNot)
{
    WinCriticalSection cs;
    cs.Enter();
    // Entering again raises the owner's count to two, which is why two Leave() calls follow before
    // another thread can get in.
    EXPECT_TRUE(cs.TryEnter());
    bool otherGotIt = true;
    std::thread other([&] { otherGotIt = cs.TryEnter(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    cs.Leave();
    cs.Leave();
    std::thread after([&] {
        otherGotIt = cs.TryEnter();
        if (otherGotIt)
            cs.Leave();
    });
    after.join();
    EXPECT_TRUE(otherGotIt);
}

namespace {
// Counts its destructions in the caller's variable, which must outlive the object.
struct CountedObject : WinHandleObject {
    explicit CountedObject(int& closed) : m_closed(closed) {}
    ~CountedObject() override { ++m_closed; }
    int& m_closed;
};
} // namespace

TEST(WinScopedHandle, ClosesWhatItHoldsExactlyOnce)
{
    int closedA = 0, closedB = 0;
    {
        WinScopedHandle h;
        EXPECT_FALSE(h.IsValid());
        auto* a = new CountedObject(closedA);
        h.Set(a);
        EXPECT_TRUE(h.IsValid());
        h.Set(a);  // the same handle again: kept, not closed
        EXPECT_EQ(closedA, 0);
        h.Set(new CountedObject(closedB));  // a different one: the old one is closed
        EXPECT_EQ(closedA, 1);
        h.Set(nullptr);
        EXPECT_EQ(closedB, 1);
        EXPECT_FALSE(h.IsValid());
        h.Set(new WinEvent(false, false));
        EXPECT_TRUE(h.IsValid());
        h.Close();
        EXPECT_FALSE(h.IsValid());
        // Left for the destructor of h to close at the end of the block, which brings closedB to
        // 2.
        h.Set(new CountedObject(closedB));
    }
    EXPECT_EQ(closedA, 1);
    EXPECT_EQ(closedB, 2);
}
