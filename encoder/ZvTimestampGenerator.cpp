#include "encoder/ZvTimestampGenerator.h"

void ZvTimestampGenerator::Init(int64_t base, int64_t divisor)
{
    m_llBase = base;
    m_llDivisor = divisor > 0 ? divisor : 1;  // a zero rate must not divide by zero
    m_llAccumulated = 0;
    m_bValid = true;
}

int64_t ZvTimestampGenerator::Get() const
{
    return m_bValid ? m_llBase + m_llAccumulated / m_llDivisor : -1;
}
