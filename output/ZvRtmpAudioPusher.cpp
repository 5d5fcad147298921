/*
 * Opens an audio-only push and describes it with fixed metadata, leaving the transport to the
 * shared connection. connect comes first, since the metadata needs an open session.
 */
#include "output/ZvRtmpAudioPusher.h"

#include "core/ZvLogging.h"
#include "output/ZvFlvTags.h"

int ZvRtmpAudioPusher::connect(const std::string& url)
{
    // Only the address is filled in; the other Setup fields keep their defaults.
    ZvRtmpConnection::Setup setup;
    setup.url = url;
    return OpenConnection(setup, url);
}

int ZvRtmpAudioPusher::sendMetadate(const QString& strEncoderName)
{
    if (!MetadataNameGiven(strEncoderName))
        return -1;
    // The values are constants, not read from the packets; the decoder's real settings travel in
    // the AAC configuration that SendAacFrame derives.
    ZvFlvTags::MetadataFields fields;
    fields.creationDate = ZvFlvTags::CreationDateNow();
    fields.video = false;
    fields.audioSampleRate = 48000;
    fields.audioChannels = 2;
    fields.audioDataRate = 96;
    return SendMetadataFields(fields);
}

int ZvRtmpAudioPusher::sendSpsAndPps(const char* sps, int spsLength, const char* pps, int ppsLength,
                                     uint32_t timeStamp)
{
    ZVLOG_INFO("spsLen : %d , ppsLen : %d ", spsLength, ppsLength);
    return m_connection.SendSpsAndPps(reinterpret_cast<const uint8_t*>(sps), spsLength,
                                      reinterpret_cast<const uint8_t*>(pps), ppsLength, timeStamp);
}
