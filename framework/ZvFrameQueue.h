#pragma once
// ZvFrameQueue: a thread-safe FIFO of frame handles that keeps the byte total of
// its content and reports the time span between its first and last frame. Sources,
// players, mixers and outputs use it to hand frames from one thread to another and
// for flow control (how much is queued, in bytes and in milliseconds).
//
// Thread safety: every operation takes m_mutex for its whole run and may be
// called from any thread; none blocks beyond that mutex. A pair such as Front
// followed by PopFront is not atomic as a whole: a consumer that peeks and then
// pops while other threads also pop holds its own lock around the pair.
// m_mutex is a leaf lock: nothing else is locked while it is held.
//
// All operations are constant time except Clear and the destructor.
#include "framework/CFrameHolder.h"

#include <cstdint>
#include <deque>
#include <mutex>

class ZvFrameQueue {
public:
    ZvFrameQueue() = default;
    ~ZvFrameQueue(); // drops every frame under the mutex
    ZvFrameQueue(const ZvFrameQueue&) = delete;
    ZvFrameQueue& operator=(const ZvFrameQueue&) = delete;

    // Appends / prepends the frame; the total grows by its length. An empty
    // handle is queued too (and counts 0 bytes).
    void PushBack(ZvFrameHolder frame);
    // Appends the frame counted as `countedBytes` long: a frame queued in a smaller form that
    // stands for the frame it was handed (a picture's I420 form) counts as that frame.
    void PushBack(ZvFrameHolder frame, uint64_t countedBytes);
    void PushFront(ZvFrameHolder frame);
    // Removes and returns the first / last frame; the total shrinks by the length
    // it was counted with. An empty handle when the queue is empty.
    ZvFrameHolder PopFront();
    ZvFrameHolder PopBack();
    // A copy of the first handle; the frame stays queued. Empty when empty.
    ZvFrameHolder Front();
    // Timestamp of the first frame; 0 when empty.
    uint32_t FrontTimestamp();
    // Sum of the lengths of the queued frames, as counted when each was added.
    uint64_t TotalBytes();
    // With two frames or more: last timestamp minus first, in 32-bit arithmetic
    // (so it stays right across the clock's wrap); otherwise 0.
    uint32_t Span();
    bool IsEmpty();
    int32_t Count();
    // Drops every frame; the total becomes 0.
    void Clear();

private:
    struct Entry {
        ZvFrameHolder frame;
        // The length counted into m_ullTotalBytes when the frame was queued. A
        // holder of a shared frame may change its length later; subtracting this
        // value keeps the total exact.
        uint64_t countedBytes;
    };
    static Entry MakeEntry(ZvFrameHolder&& frame);

    std::mutex m_mutex;           // guards both members below
    std::deque<Entry> m_frames;   // arrival order
    uint64_t m_ullTotalBytes = 0;
};
