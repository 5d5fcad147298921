// Picture arrays freed by frames are kept per size and handed to the next frame of that size;
// only arrays the pool gave are ever kept.
#include "framework/CFrameHolder.h"
#include "framework/ZvFrameBufferPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Sizes no other frame in these tests has, so each test sees only its own arrays.
constexpr int32_t kPicture = int32_t(ZvFrameBufferPool::kMinPooledBytes) + 4093;
constexpr int32_t kOtherPicture = kPicture + 8;

TEST(FrameBufferPoolTest, AFreedPictureIsReusedForTheNextOfItsSizeAndClearedWhenAskedFor)
{
    ZvFrameHolder first = CreateFrameHolder();
    first->AllocDataUncleared(kPicture);
    uint8_t* array = first->m_pData;
    std::memset(array, 0x5A, size_t(kPicture));
    const size_t keptBefore = ZvFrameBufferPool::KeptBytes();

    // Freed on another thread than the one that made it, as frames are.
    std::thread([frame = std::move(first)]() mutable { frame.reset(); }).join();
    EXPECT_EQ(ZvFrameBufferPool::KeptBytes(), keptBefore + size_t(kPicture));

    ZvFrameHolder other = CreateFrameHolder();
    other->AllocData(kOtherPicture);
    EXPECT_NE(other->m_pData, array) << "an array of another size is never handed out";

    ZvFrameHolder second = CreateFrameHolder();
    second->AllocData(kPicture);
    ASSERT_EQ(second->m_pData, array);
    EXPECT_EQ(ZvFrameBufferPool::KeptBytes(), keptBefore);
    for (int32_t k = 0; k < kPicture; ++k)
        ASSERT_EQ(second->m_pData[k], 0) << "AllocData clears a reused array, byte " << k;

    // A deep copy takes its array from the pool too, and has the source's bytes.
    second->m_pData[kPicture - 1] = 7;
    ZvFrameHolder source = second;
    second.reset();
    ZvFrameHolder copy = CopyFrameHolder(source);
    ASSERT_NE(copy->m_pData, nullptr);
    EXPECT_EQ(copy->m_iLength, kPicture);
    EXPECT_EQ(copy->m_pData[kPicture - 1], 7);
    source.reset();
    ZvFrameHolder again = CreateFrameHolder();
    again->AllocDataUncleared(kPicture);
    EXPECT_EQ(again->m_pData, array);
}

TEST(FrameBufferPoolTest, ArraysAProducerSetItselfAndSmallArraysAreNeverKept)
{
    constexpr int32_t kOwn = kPicture + 32;
    constexpr int32_t kHeader = kPicture + 40;
    const size_t keptBefore = ZvFrameBufferPool::KeptBytes();
    {
        // A producer that frees what AllocData gave and puts its own new[] array in its place:
        // the pool gets back its own array only.
        ZvFrameHolder frame = CreateFrameHolder();
        frame->AllocData(kOwn);
        frame->ReleaseData();
        EXPECT_EQ(frame->m_pData, nullptr);
        EXPECT_EQ(frame->m_iLength, 0);
        EXPECT_EQ(ZvFrameBufferPool::KeptBytes(), keptBefore + size_t(kOwn));
        frame->m_pData = new uint8_t[size_t(kOwn)];
        frame->m_iLength = kOwn;

        ZvFrameHolder header = CreateFrameHolder();
        header->AllocData(kHeader);
        CopyFrameHeader(header.get(), frame.get()); // frees the destination's array into the pool
        EXPECT_EQ(header->m_pData, nullptr);
        EXPECT_EQ(ZvFrameBufferPool::KeptBytes(), keptBefore + size_t(kOwn) + size_t(kHeader));
    }
    EXPECT_EQ(ZvFrameBufferPool::KeptBytes(), keptBefore + size_t(kOwn) + size_t(kHeader));

    {
        ZvFrameHolder block = CreateFrameHolder();
        block->AllocData(4096);
    }
    EXPECT_EQ(ZvFrameBufferPool::KeptBytes(), keptBefore + size_t(kOwn) + size_t(kHeader));
}

TEST(FrameBufferPoolTest, KeepsNoMoreThanItsBoundOfOneSize)
{
    const size_t keptBefore = ZvFrameBufferPool::KeptBytes();
    constexpr int32_t kThird = kPicture + 16;
    {
        std::vector<ZvFrameHolder> alive;
        for (size_t k = 0; k < ZvFrameBufferPool::kMaxKeptPerSize + 5; ++k) {
            alive.push_back(CreateFrameHolder());
            alive.back()->AllocDataUncleared(kThird);
        }
    }
    EXPECT_EQ(ZvFrameBufferPool::KeptBytes(), keptBefore + ZvFrameBufferPool::kMaxKeptPerSize * size_t(kThird));
}

// A flow that reuses its arrays keeps them; arrays that lay unused through a whole window of
// takes of their size go back to the kernel, and the live count follows what is handed out.
TEST(FrameBufferPoolTest, ArraysUnusedThroughAWindowAreReturnedWhileAFlowKeepsWhatItReuses)
{
    constexpr int32_t kIdle = kPicture + 24;
    constexpr size_t kWindow = ZvFrameBufferPool::kTrimEveryTakes;
    const size_t keptBefore = ZvFrameBufferPool::KeptBytes();
    const size_t liveBefore = ZvFrameBufferPool::LiveBytes();
    {
        // A burst: four pictures alive at once, then all freed.
        std::vector<ZvFrameHolder> burst;
        for (int k = 0; k < 4; ++k) {
            burst.push_back(CreateFrameHolder());
            burst.back()->AllocDataUncleared(kIdle);
        }
        EXPECT_EQ(ZvFrameBufferPool::LiveBytes(), liveBefore + 4 * size_t(kIdle));
        EXPECT_GE(ZvFrameBufferPool::PeakLiveBytes(), liveBefore + 4 * size_t(kIdle));
    }
    EXPECT_EQ(ZvFrameBufferPool::LiveBytes(), liveBefore);
    EXPECT_EQ(ZvFrameBufferPool::KeptBytes(), keptBefore + 4 * size_t(kIdle));

    // Then a steady flow of two pictures alive at a time, for three windows: the two arrays it
    // uses in turn stay, the other two lay unused and go once a whole window has shown it.
    std::vector<uint8_t*> used;
    ZvFrameHolder previous;
    for (size_t k = 0; k < 3 * kWindow; ++k) {
        ZvFrameHolder next = CreateFrameHolder();
        next->AllocDataUncleared(kIdle);
        if (k >= 2 * kWindow && std::find(used.begin(), used.end(), next->m_pData) == used.end())
            used.push_back(next->m_pData);
        previous = std::move(next);  // the older picture goes back as the newer one arrives
    }
    previous.reset();
    EXPECT_EQ(used.size(), 2u) << "the flow reuses two arrays, it maps no new ones";
    EXPECT_EQ(ZvFrameBufferPool::KeptBytes(), keptBefore + 2 * size_t(kIdle));
    EXPECT_EQ(ZvFrameBufferPool::LiveBytes(), liveBefore);
}

} // namespace
