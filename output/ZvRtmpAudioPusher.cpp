#include "output/ZvRtmpAudioPusher.h"

#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "output/ZvFlvTags.h"

int ZvRtmpAudioPusher::connect(const std::string& url)
{
    ZvRtmpConnection::Setup setup;
    setup.url = url;
    if (m_connection.Open(setup) != 0)
        return -1;
    if (!IsQuiet())
        ZVLOG_WARNING("JRtmpPusher::connect succ,uri=%s", MaskUrl(url).c_str());
    return 0;
}

int ZvRtmpAudioPusher::sendMetadate(const QString& strEncoderName)
{
    if (strEncoderName.isEmpty()) {
        if (!IsQuiet())
            ZVLOG_WARNING("sendMetadate error.strEncoderName.length <= 0");
        return -1;
    }
    ZvFlvTags::MetadataFields fields;
    fields.creationDate = ZvFlvTags::CreationDateNow();
    fields.video = false;
    fields.audioSampleRate = 48000;
    fields.audioChannels = 2;
    fields.audioDataRate = 96;

    if (SendMetadataFields(fields) != 0) {
        if (!IsQuiet())
            ZVLOG_WARNING("sendMetadate RTMP_SendPacket failed");
        return -1;
    }
    if (!IsQuiet())
        ZVLOG_WARNING("sendMetadate success.");
    return 0;
}

int ZvRtmpAudioPusher::sendSpsAndPps(const char* sps, int spsLength, const char* pps, int ppsLength,
                                     uint32_t timeStamp)
{
    ZVLOG_INFO("spsLen : %d , ppsLen : %d ", spsLength, ppsLength);
    return m_connection.SendSpsAndPps(reinterpret_cast<const uint8_t*>(sps), spsLength,
                                      reinterpret_cast<const uint8_t*>(pps), ppsLength, timeStamp);
}
