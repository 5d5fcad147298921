#pragma once
// ZvPushPacketQueue: one packet queue of a push output filter (ZvRtmpOutputFilter,
// ZvRtmpAudioOutputFilter): the packets in arrival order and the mutex that guards them. The
// mutex is open to the owner because the live push changes its video and audio queues together
// (thinning) while holding both mutexes; the send loop only uses the locking operations below.
//
// Threads and locks: `mutex` guards `packets`. Pop, IsEmpty, Size and Clear take it for their
// whole run (any thread); code that touches `packets` directly holds it itself.
#include "framework/CFrameHolder.h"

#include <cstddef>
#include <deque>
#include <mutex>

struct ZvPushPacketQueue {
    // Removes and returns the oldest packet; an empty handle when none waits.
    ZvFrameHolder Pop();
    bool IsEmpty();
    size_t Size();
    void Clear();

    std::mutex mutex;
    std::deque<ZvFrameHolder> packets;  // guarded by mutex
};
