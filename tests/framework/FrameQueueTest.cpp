// Frame queue order, byte totals and time spans, alone and under concurrent use.
#include "framework/ZvFrameQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// AllocData sets the length that the queue adds up; the bytes themselves do not matter to these
// tests.
ZvFrameHolder Frame(int length, uint32_t timestamp)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->AllocData(length);
    f->m_uiTimestamp = timestamp;
    return f;
}

TEST(FrameQueue, EmptyQueueAnswersEmpty)
{
    ZvFrameQueue q;
    EXPECT_FALSE(q.PopFront());
    EXPECT_FALSE(q.PopBack());
    EXPECT_FALSE(q.Front());
    // Zero is also a possible stamp, so this answer alone does not show that the queue is empty;
    // IsEmpty does.
    EXPECT_EQ(q.FrontTimestamp(), 0u);
    EXPECT_EQ(q.TotalBytes(), 0u);
    EXPECT_EQ(q.Span(), 0u);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.Count(), 0);
}

TEST(FrameQueue, KeepsOrderAndByteTotalThroughPushesAndPops)
{
    ZvFrameQueue q;
    ZvFrameHolder a = Frame(100, 10), b = Frame(300, 20), c = Frame(50, 5);
    q.PushBack(a);
    q.PushBack(b);
    // The total counts frames from both ends: 100 + 300 + 50 = 450, then 400 once c leaves and 300
    // once a leaves.
    q.PushFront(c); // c, a, b
    EXPECT_EQ(q.Count(), 3);
    EXPECT_EQ(q.TotalBytes(), 450u);
    EXPECT_EQ(q.Front().get(), c.get());
    EXPECT_EQ(q.FrontTimestamp(), 5u);
    EXPECT_EQ(q.Count(), 3); // Front leaves the frame queued

    EXPECT_EQ(q.PopFront().get(), c.get());
    EXPECT_EQ(q.TotalBytes(), 400u);
    EXPECT_EQ(q.PopFront().get(), a.get());
    EXPECT_EQ(q.TotalBytes(), 300u);
    EXPECT_EQ(q.PopBack().get(), b.get());
    EXPECT_EQ(q.TotalBytes(), 0u);
    EXPECT_TRUE(q.IsEmpty());

    q.PushBack(Frame(100, 1));
    q.PushBack(Frame(300, 2));
    // Clear has to reset the byte total along with the frames, or the 400 bytes would be counted
    // for good.
    q.Clear();
    EXPECT_EQ(q.TotalBytes(), 0u);
    EXPECT_EQ(q.Count(), 0);
}

TEST(FrameQueue, SpanIsLastMinusFirstInThirtyTwoBitArithmetic)
{
    struct Case {
        std::vector<uint32_t> stamps;
        uint32_t span;
    };
    // Unsigned subtraction carries the span across the wrap: 0x10 - 0xFFFFFFF0 is 0x20 modulo
    // 2^32. A single frame is both first and last, so its span is 0.
    const Case cases[] = {
        {{}, 0},
        {{1000}, 0},
        {{1000, 1040}, 40},
        {{1000, 5, 1040}, 40},            // only the ends count
        {{0xFFFFFFF0u, 0x10u}, 0x20u},    // across the clock's wrap
    };
    for (const Case& c : cases) {
        ZvFrameQueue q;
        for (uint32_t t : c.stamps)
            q.PushBack(Frame(1, t));
        EXPECT_EQ(q.Span(), c.span) << "frames: " << c.stamps.size();
    }
}

TEST(FrameQueue, TotalStaysExactWhenAQueuedFrameChangesLength)
{
    // A shared frame may be altered by another holder while queued; the total
    // must still return to zero once everything is popped.
    ZvFrameQueue q;
    ZvFrameHolder f = Frame(100, 1);
    q.PushBack(f);
    // The frame was counted as 100 bytes when pushed and is now 40 long. The pop must take off the
    // 100 noted at the push; taking off 40 would leave 60 in an empty queue.
    f->AllocData(40);
    EXPECT_EQ(q.TotalBytes(), 100u);
    q.PopFront();
    EXPECT_EQ(q.TotalBytes(), 0u);
}

TEST(FrameQueue, ConcurrentProducersAndConsumersLoseNothing)
{
    ZvFrameQueue q;
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 5000;
    std::atomic<int> popped{0};
    std::atomic<uint64_t> poppedBytes{0};
    std::atomic<bool> producing{true};

    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p) {
        // p is captured by value because the loop variable changes while the thread runs.
        threads.emplace_back([&q, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                ZvFrameHolder f = Frame(1 + (i % 7), static_cast<uint32_t>(i));
                // Each producer alternates between the two ends, and neighbouring producers start
                // at opposite ends, so both ends are contended.
                if ((i + p) % 2)
                    q.PushBack(f);
                else
                    q.PushFront(f);
            }
        });
    }
    for (int c = 0; c < 2; ++c) {
        threads.emplace_back([&, c] {
            for (;;) {
                // Consumer 0 takes from the front and consumer 1 from the back.
                ZvFrameHolder f = c ? q.PopBack() : q.PopFront();
                if (f) {
                    poppedBytes += f->m_iLength;
                    ++popped;
                } else if (!producing.load()) {
                    return;
                }
                (void)q.Span();
                (void)q.TotalBytes();
            }
        });
    }
    for (int p = 0; p < kProducers; ++p)
        threads[p].join();
    // The flag may fall only after every producer has been joined; earlier, a consumer meeting a
    // briefly empty queue would quit with frames still to come.
    producing = false;
    for (size_t i = kProducers; i < threads.size(); ++i)
        threads[i].join();

    uint64_t expectedBytes = 0;
    // Lengths cycle from 1 to 7, so one producer adds 714 * 28 + 1 + 2 = 19995 bytes and all four
    // add 79980. A frame lost or popped twice would upset the count or this sum.
    for (int i = 0; i < kPerProducer; ++i)
        expectedBytes += 1 + (i % 7);
    EXPECT_EQ(popped.load(), kProducers * kPerProducer);
    EXPECT_EQ(poppedBytes.load(), expectedBytes * kProducers);
    EXPECT_EQ(q.TotalBytes(), 0u);
    EXPECT_TRUE(q.IsEmpty());
}

} // namespace
