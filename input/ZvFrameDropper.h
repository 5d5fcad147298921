#pragma once
// ZvFrameDropper: limits the pictures a capture delivers to a target rate.
//
// Every picture a device offers is put to enqueue, which accepts it unless the
// accepted pictures would then exceed `target` per second on average since the
// first picture after the last Init. Everything is accepted during the first
// 100 ms. The average runs over the whole time since Init, not a sliding window.
// The clock is the process's millisecond clock (platform::GetTickCount64), so
// tests pace it with a ManualClock.
//
// Threads: none of its own; one dropper belongs to one capture callback thread.
#include <cstdint>

class ZvFrameDropper {
public:
    ZvFrameDropper(); // target 12, counters 0

    // Counters 0, timer restarted, new target.
    void Init(int32_t target);
    // Whether the picture offered now may be delivered.
    bool enqueue();

    int32_t Target() const { return m_iTarget; }
    uint64_t Offered() const { return m_ullOffered; }
    uint64_t Accepted() const { return m_ullAccepted; }

private:
    uint64_t m_ullOffered = 0;
    uint64_t m_ullAccepted = 0;
    uint64_t m_stStartTimer = 0; // clock reading at the first offered picture
    int32_t m_iTarget = 12;
};
