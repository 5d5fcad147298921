#include "output/ZvRtmpAudioPusher.h"

#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "output/ZvFlvTags.h"

#include <vector>

ZvRtmpAudioPusher::~ZvRtmpAudioPusher()
{
    close();
}

int ZvRtmpAudioPusher::connect(const std::string& url)
{
    ZvRtmpConnection::Setup setup;
    setup.url = url;
    if (m_connection.Open(setup) != 0)
        return -1;
    ZVLOG_WARNING("JRtmpPusher::connect succ,uri=%s", MaskUrl(url).c_str());
    return 0;
}

void ZvRtmpAudioPusher::close()
{
    m_connection.Close();
}

int ZvRtmpAudioPusher::sendMetadate(const QString& strEncoderName)
{
    if (strEncoderName.isEmpty()) {
        ZVLOG_WARNING("sendMetadate error.strEncoderName.length <= 0");
        return -1;
    }
    ZvFlvTags::MetadataFields fields;
    fields.creationDate = ZvFlvTags::CreationDateNow();
    fields.video = false;
    fields.audioSampleRate = 48000;
    fields.audioChannels = 2;
    fields.audioDataRate = 96;

    std::vector<uint8_t> body(ZvFlvTags::kMetadataCapacity);
    const int length = ZvFlvTags::BuildMetadataBody(fields, body.data(), body.size());
    if (length < 0 || m_connection.SendMetadata(body.data(), length) != 0) {
        ZVLOG_WARNING("sendMetadate RTMP_SendPacket failed");
        return -1;
    }
    ZVLOG_WARNING("sendMetadate success.");
    return 0;
}

int ZvRtmpAudioPusher::sendAacFrame(const char* data, int length, uint32_t timeStamp)
{
    return m_connection.SendAacFrame(reinterpret_cast<const uint8_t*>(data), length, timeStamp);
}

int ZvRtmpAudioPusher::sendPacket(int type, const char* header, int headerLength, const char* payload,
                                  int payloadLength, uint32_t timeStamp)
{
    return m_connection.SendPacket(type, reinterpret_cast<const uint8_t*>(header), headerLength,
                                   reinterpret_cast<const uint8_t*>(payload), payloadLength, timeStamp);
}

int ZvRtmpAudioPusher::sendH264Frame(const char* data, int length, bool key, uint32_t timeStamp)
{
    return m_connection.SendH264Frame(reinterpret_cast<const uint8_t*>(data), length, key, timeStamp);
}

int ZvRtmpAudioPusher::sendSpsAndPps(const char* sps, int spsLength, const char* pps, int ppsLength,
                                     uint32_t timeStamp)
{
    ZVLOG_INFO("spsLen : %d , ppsLen : %d ", spsLength, ppsLength);
    return m_connection.SendSpsAndPps(reinterpret_cast<const uint8_t*>(sps), spsLength,
                                      reinterpret_cast<const uint8_t*>(pps), ppsLength, timeStamp);
}
