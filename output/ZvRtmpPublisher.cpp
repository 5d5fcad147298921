/*
 * Gives the publishers one connection and the steps they have in common: opening it, sending
 * metadata and forwarding media. A publisher calls OpenConnection first, then sends; each failure
 * comes back as -1. The char pointers of the public methods are only reinterpreted as bytes, and
 * the buffers stay the caller's.
 */
#include "output/ZvRtmpPublisher.h"

#include "core/ZvUrlMask.h"
#include "output/ZvFlvTags.h"

#include <vector>

ZvRtmpPublisher::~ZvRtmpPublisher()
{
    close();
}

void ZvRtmpPublisher::close()
{
    m_connection.Close();
}

int ZvRtmpPublisher::OpenConnection(const ZvRtmpConnection::Setup& setup, const std::string& url)
{
    if (m_connection.Open(setup) != 0)
        return -1;
    // The address comes separately from the setup because a publisher may have split it there; the
    // log shows the whole one, with its key masked.
    m_connection.Log("connect", true, __LINE__, "JRtmpPusher::connect succ,uri=%s", MaskUrl(url).c_str());
    return 0;
}

bool ZvRtmpPublisher::MetadataNameGiven(const QString& name) const
{
    if (!name.isEmpty())
        return true;
    m_connection.Log("sendMetadate", true, __LINE__, "sendMetadate error.strEncoderName.length <= 0");
    return false;
}

int ZvRtmpPublisher::SendMetadataFields(const ZvFlvTags::MetadataFields& fields)
{
    std::vector<uint8_t> body(ZvFlvTags::kMetadataCapacity);
    const int length = ZvFlvTags::BuildMetadataBody(fields, body.data(), body.size());
    // A negative length means the body did not fit its buffer. It is tested first, so such a
    // length never reaches the send, and both failures share one log line.
    if (length < 0 || m_connection.SendMetadata(body.data(), length) != 0) {
        m_connection.Log("sendMetadate", true, __LINE__, "sendMetadate RTMP_SendPacket failed");
        return -1;
    }
    m_connection.Log("sendMetadate", true, __LINE__, "sendMetadate success.");
    return 0;
}

int ZvRtmpPublisher::sendH264Frame(const char* data, int length, bool key, uint32_t timeStamp)
{
    return m_connection.SendH264Frame(reinterpret_cast<const uint8_t*>(data), length, key, timeStamp);
}

int ZvRtmpPublisher::sendAacFrame(const char* data, int length, uint32_t timeStamp)
{
    return m_connection.SendAacFrame(reinterpret_cast<const uint8_t*>(data), length, timeStamp);
}

int ZvRtmpPublisher::sendPacket(int type, const char* header, int headerLength, const char* payload,
                                int payloadLength, uint32_t timeStamp)
{
    return m_connection.SendPacket(type, reinterpret_cast<const uint8_t*>(header), headerLength,
                                   reinterpret_cast<const uint8_t*>(payload), payloadLength, timeStamp);
}
