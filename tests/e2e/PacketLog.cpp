/*
 * Collects video time stamps under one mutex; an empty list means no key packet has come yet, so
 * other video packets are dropped until then.
 */
#include "tests/e2e/PacketLog.h"

namespace zve2e {

void PacketLog::Add(const ZvFrameHolder& packet)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (packet->m_iMediaType != ZV_MEDIA_VIDEO || (m_video.empty() && !packet->m_bKeyFrame))
        return;
    m_video.push_back(packet->m_uiTimestamp);
}

size_t PacketLog::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_video.size();
}

std::vector<uint32_t> PacketLog::Video()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_video;
}

} // namespace zve2e
