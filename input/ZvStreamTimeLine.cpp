/*
 * Adds a running offset to packet times and adjusts it whenever a packet jumps too far back or
 * forward, so both kinds share one line.
 */
#include "input/ZvStreamTimeLine.h"

#include <algorithm>

int64_t ZvStreamTimeLine::Place(Kind kind, int64_t ms, int64_t& step)
{
    step = 0;
    int64_t placed = ms + m_llOffset;
    if (m_llNewestOfAll != kUnset) {
        const bool back = m_llNewest[kind] != kUnset && placed < m_llNewest[kind] - kBackToleranceMs;
        const bool forward = placed > m_llNewestOfAll + kForwardLimitMs;
        if (back || forward) {
            // A new time line, one millisecond after the newest time so far.
            step = placed - m_llNewestOfAll;
            // Example: newest 60000 and offset 0, then a packet of the same kind at 0. The step is
            // -60000, the offset becomes 60001 and the packet lands on 60001; one at 20 then lands
            // on 60021.
            m_llOffset += m_llNewestOfAll + 1 - placed;
            placed = m_llNewestOfAll + 1;
            ++m_iSteps;
        }
    }
    // The maximum keeps a packet that is slightly early, within the tolerance, from lowering the
    // mark.
    m_llNewest[kind] = m_llNewest[kind] == kUnset ? placed : std::max(m_llNewest[kind], placed);
    m_llNewestOfAll = m_llNewestOfAll == kUnset ? placed : std::max(m_llNewestOfAll, placed);
    return placed;
}

void ZvStreamTimeLine::Reset()
{
    m_llOffset = 0;
    m_llNewest[Sound] = kUnset;
    m_llNewest[Picture] = kUnset;
    m_llNewestOfAll = kUnset;
    m_iSteps = 0;
}
