#include "output/ZvReconnectPacer.h"

uint64_t ZvReconnectPacer::DelayAfter(int failures)
{
    if (failures <= 1)
        return 0;  // the first retry goes out at once: most losses are a single dropped line
    uint64_t delay = kFirstDelayMs;
    for (int i = 2; i < failures && delay < kMaxDelayMs; ++i)
        delay *= 2;
    return delay < kMaxDelayMs ? delay : kMaxDelayMs;
}

void ZvReconnectPacer::Failed(uint64_t nowMs, bool streamRefused)
{
    m_bStreamRefused = streamRefused;
    if (m_iFailures == 0) {
        m_ullRunStartMs = nowMs;
        m_ullLastLogMs = nowMs;  // the first attempt was logged in full
    }
    ++m_iFailures;
    m_ullNextAttemptMs = nowMs + DelayAfter(m_iFailures);
}

int ZvReconnectPacer::Succeeded()
{
    const int failures = m_iFailures;
    m_iFailures = 0;
    m_ullRunStartMs = 0;
    m_ullNextAttemptMs = 0;
    m_bStreamRefused = false;
    return failures;
}
