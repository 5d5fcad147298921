/*
 * Keeps one switch as two states and a stamp, and answers by stamp.
 */
#include "mixing/ZvBlackSwitch.h"

void ZvBlackSwitch::Set(bool on, uint32_t stamp)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_before = m_on;
    m_on = on;
    m_stamp = stamp;
}

bool ZvBlackSwitch::At(uint32_t stamp) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Signed difference handles the wrap: stamp 5 less 0xFFFFFFFB gives 10, so m_on.
    return int32_t(stamp - m_stamp) >= 0 ? m_on : m_before;
}

bool ZvBlackSwitch::IsOn() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_on;
}
