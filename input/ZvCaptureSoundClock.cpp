#include "input/ZvCaptureSoundClock.h"

#include <algorithm>

ZvCaptureSoundClock::ZvCaptureSoundClock(int sampleRate) : m_iSampleRate(sampleRate > 0 ? sampleRate : 48000) {}

uint32_t ZvCaptureSoundClock::Stamp(int samples, uint32_t nowMs)
{
    samples = std::max(samples, 0);
    if (!m_bStarted)
        CountFrom(nowMs, samples);  // the first block is stamped with its arrival
    // The stamp moves on by the sound delivered before the block, whatever the blocks' lengths (a
    // device delivers what it has, a few samples or a block), as a recording's time line and the
    // programme mix count it; the first block's length is added so that it is its arrival. Stamped
    // by the sound up to its end instead, a block shorter than the first came too early for them.
    const uint32_t stamp = m_uiAnchorMs + uint32_t(SamplesToMs(m_llSamples + m_llFirstSamples));
    m_llSamples += samples;
    // The block's end was captured no later than it arrived.
    const int32_t late = int32_t(nowMs - (m_uiAnchorMs + uint32_t(SamplesToMs(m_llSamples))));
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
    m_llFirstSamples = samples;
    m_llSamples = 0;
    m_iLeastLateMs = std::numeric_limits<int32_t>::max();
    m_llWindowSamples = 0;
}
