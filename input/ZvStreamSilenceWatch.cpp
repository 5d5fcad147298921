/*
 * Compares the received byte count with the last one seen and latches expiry once it has stood
 * still for the limit.
 */
#include "input/ZvStreamSilenceWatch.h"

#include "platform/ZvClock.h"

void ZvStreamSilenceWatch::Start()
{
    m_bStarted = true;
    m_bExpired = false;
    m_llBytes = 0;
    m_ullSince = platform::GetTickCount64();
}

bool ZvStreamSilenceWatch::Silent(int64_t bytesReceived)
{
    if (!m_bStarted)
        return false;
    if (m_bExpired)
        return true;
    const uint64_t now = platform::GetTickCount64();
    // Any change restarts the wait. With a limit of 10000 ms and the last change at 5000, expiry
    // comes with the first poll at 15000 or later.
    if (bytesReceived != m_llBytes) {
        m_llBytes = bytesReceived;
        m_ullSince = now;
        return false;
    }
    m_bExpired = now - m_ullSince >= m_limitMs;
    return m_bExpired;
}
