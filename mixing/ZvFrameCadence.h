#pragma once
// ZvFrameCadence: the schedule of a bus clock that must make exactly `frame rate` pictures per
// second on average. Tick k is due at start + k x 1000 / rate ms (computed from the tick count, so
// neither a rate that does not divide 1000 nor the lateness of one tick moves the later ones). A
// tick that comes late is still made, at once, and keeps its own due time as the picture's stamp;
// only ticks more than `maxLateMs` behind are given up, in whole ticks, so that a long stall does
// not turn into a burst of stale pictures.
//
// Thread safety: none; it belongs to the clock thread (or to a test).
#include <cstdint>

class ZvFrameCadence {
public:
    static constexpr uint64_t kDefaultMaxLateMs = 1000;

    ZvFrameCadence(int frameRate, uint64_t startMs, uint64_t maxLateMs = kDefaultMaxLateMs)
        : m_rate(uint64_t(frameRate > 0 ? frameRate : 25)), m_start(startMs), m_maxLate(maxLateMs)
    {
    }

    // When the next tick is due (ms, on the clock the start was read from).
    uint64_t NextDue() const { return m_start + m_tick * 1000 / m_rate; }
    // How late the next tick is at `now` (0 when not yet due).
    uint64_t Lateness(uint64_t now) const { return now > NextDue() ? now - NextDue() : 0; }
    // Gives up the ticks that are more than the allowed lateness behind `now`; the number given up.
    uint64_t SkipStale(uint64_t now)
    {
        const uint64_t late = Lateness(now);
        if (late <= m_maxLate)
            return 0;
        // The first tick due within the window: tick t with start + t*1000/rate >= now - maxLate.
        const uint64_t from = now - m_maxLate - m_start;
        const uint64_t target = (from * m_rate + 999) / 1000;
        const uint64_t skipped = target > m_tick ? target - m_tick : 0;
        m_tick += skipped;
        return skipped;
    }
    // The tick due at NextDue() has been made (or dropped).
    void Advance() { ++m_tick; }
    uint64_t Ticks() const { return m_tick; }

private:
    const uint64_t m_rate;
    const uint64_t m_start;
    const uint64_t m_maxLate;
    uint64_t m_tick = 0;
};
