#include "input/ZvCaptureSoundClock.h"

#include <algorithm>

ZvCaptureSoundClock::ZvCaptureSoundClock(int sampleRate) : m_iSampleRate(sampleRate > 0 ? sampleRate : 48000) {}

uint32_t ZvCaptureSoundClock::Stamp(int samples, uint32_t nowMs)
{
    samples = std::max(samples, 0);
    if (!m_bStarted)
        CountFrom(nowMs, samples);  // the first block is stamped with its arrival
    m_llSamples += samples;
    const uint32_t stamp = m_uiAnchorMs + uint32_t(SamplesToMs(m_llSamples));
    const int32_t late = int32_t(nowMs - stamp);
    if (late < -kAheadMs) {
        // Counted far ahead of the clock: the count starts again at this block's arrival.
        CountFrom(nowMs, samples);
        m_llSamples = samples;
        return nowMs;
    }
    m_iLeastLateMs = std::min(m_iLeastLateMs, late);
    m_llWindowSamples += samples;
    if (m_llWindowSamples >= m_iSampleRate) {
        if (m_iLeastLateMs > kBehindMs)
            m_uiAnchorMs += uint32_t(m_iLeastLateMs);  // the next blocks are stamped that much later
        m_iLeastLateMs = std::numeric_limits<int32_t>::max();
        m_llWindowSamples = 0;
    }
    return stamp;
}

void ZvCaptureSoundClock::CountFrom(uint32_t arrivalMs, int samples)
{
    m_bStarted = true;
    m_uiAnchorMs = arrivalMs - uint32_t(SamplesToMs(samples));
    m_llSamples = 0;
    m_iLeastLateMs = std::numeric_limits<int32_t>::max();
    m_llWindowSamples = 0;
}
