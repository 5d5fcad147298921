/*
 * Compares the average accepted rate with the target for each offered picture, counting time from
 * the first offer.
 */
#include "input/ZvFrameDropper.h"

#include "platform/ZvClock.h"

namespace {
constexpr double kFreeStartSeconds = 0.1;
}

ZvFrameDropper::ZvFrameDropper()
{
    Init(12);
}

void ZvFrameDropper::Init(int32_t target)
{
    m_ullOffered = 0;
    m_ullAccepted = 0;
    m_stStartTimer = platform::GetTickCount64();
    m_iTarget = target;
}

bool ZvFrameDropper::enqueue()
{
    if (m_ullOffered == 0)
        m_stStartTimer = platform::GetTickCount64();
    ++m_ullOffered;
    const double elapsed = static_cast<double>(platform::GetTickCount64() - m_stStartTimer) / 1000.0;
    // With target 25 at 1.0 s, 25 accepted pictures let another in; 26 refuse it.
    if (elapsed > kFreeStartSeconds && m_iTarget < static_cast<double>(m_ullAccepted) / elapsed)
        return false;
    ++m_ullAccepted;
    return true;
}
