#pragma once
// ZvEncoderInputQueue: the input queue of an encoder that does all its work on one thread (the
// guest link's audio encoder, the AMD member of the encoder family): private copies of the
// frames offered, the event that wakes the encoding thread, and the drain count -- the frames
// queued when SetDrain(true) was called that the thread has not taken yet.
//
// Threads: any thread offers, takes and asks; m_mutex guards the queue's pushes and pops as a
// unit with the drain state, and is held while an Offer's admission rule runs.
#include "framework/CFrameHolder.h"
#include "framework/ZvFrameQueue.h"
#include "platform/ZvEvent.h"

#include <cstdint>
#include <mutex>

class ZvEncoderInputQueue {
public:
    enum class Admission {
        kQueue,   // queue a private copy (the encoder rewrites the bytes) and wake the thread: 0
        kDrop,    // keep nothing, but wake the thread: 0
        kRefuse,  // keep nothing: -1
    };

    // Asks `admit(ZvFrameQueue& queued)` what to do with `frame`, under the lock, so the rule sees
    // the queue as the frame would join it. Returns 0 or -1 as the admission says.
    template <class Admit>
    int Offer(const ZvFrameHolder& frame, Admit&& admit)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        switch (admit(m_queue)) {
        case Admission::kRefuse:
            return -1;
        case Admission::kQueue:
            m_queue.PushBack(CopyFrameHolder(frame));
            break;
        case Admission::kDrop:
            break;
        }
        m_event.Set();
        return 0;
    }

    // The oldest frame (counted against the drain), or null when none waits.
    ZvFrameHolder Take();
    // Waits up to `ms` for a frame to be offered or for Wake.
    void Wait(int ms) { m_event.Wait(ms); }
    void Wake() { m_event.Set(); }
    void Clear();

    void SetDrain(bool drain);
    bool IsDrained();

private:
    std::mutex m_mutex;
    ZvFrameQueue m_queue;
    platform::Event m_event;
    bool m_bDrain = false;
    int32_t m_iDrainCount = 0;
};
