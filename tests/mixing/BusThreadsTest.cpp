// A bus mixer's clock and send threads: started again after a stop they move snapshots again (the
// first run's stop must not end the second at once), and a stop leaves the unsent snapshots.
#include "mixing/ZvBusThreads.h"

#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(BusThreads, StartedAgainAfterAStopTheyMoveSnapshotsAgain)
{
    ZvBusThreads threads(3);
    std::atomic<int> sent{0};
    std::atomic<bool> feeding{true};
    const ZvBusThreads::ClockTick tick = [&](uint64_t) {
        if (feeding)
            threads.Push(ZvFramePair());
        return 1;
    };
    const ZvBusThreads::SendStep send = [&] {
        ZvFramePair snapshot;
        if (!threads.Pop(snapshot))
            return false;
        ++sent;
        return true;
    };
    for (int run = 0; run < 2; ++run) {
        const int before = sent;
        threads.Start(10, tick, send);
        EXPECT_TRUE(zvtest::WaitFor([&] { return sent >= before + 5; }, 10000)) << "run " << run;
        threads.Stop();
    }

    threads.Clear();
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(threads.Push(ZvFramePair()));
    EXPECT_FALSE(threads.Push(ZvFramePair())) << "three wait at the most";
    feeding = false;
    threads.Start(10, tick, [] { return false; });  // a sender that takes nothing
    threads.Stop();
    EXPECT_EQ(threads.Size(), 3) << "a stop leaves the waiting snapshots";
}
