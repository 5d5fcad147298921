/*
 * Copies one encoded audio unit into a newly created frame holder, leaving the unit itself
 * unchanged.
 */
#include "encoder/AacPacket.h"

#include <cstring>

ZvFrameHolder MakeAacPacket(const EncodedAudioFrame& unit, int32_t sampleRate)
{
    ZvFrameHolder packet = CreateFrameHolder();
    packet->m_iMediaType = ZV_MEDIA_AUDIO;
    packet->AllocData(unit.length);
    if (unit.length > 0)
        memcpy(packet->m_pData, unit.data, size_t(unit.length));
    // Only the low 32 bits are kept: 4294967296 becomes 0.
    packet->m_uiTimestamp = static_cast<uint32_t>(unit.timestamp);
    packet->m_iAudioChannels = 2;
    packet->m_iSampleRate = sampleRate;
    return packet;
}
