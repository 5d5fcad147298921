#include "output/RtmpFilePusher.h"

#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"

RtmpFilePusher::~RtmpFilePusher()
{
    close();
}

int RtmpFilePusher::connect(const std::string& url)
{
    ZvRtmpConnection::Setup setup;
    setup.url = url;
    if (m_connection.Open(setup) != 0)
        return -1;
    ZVLOG_WARNING("JRtmpPusher::connect succ,uri=%s", MaskUrl(url).c_str());
    return 0;
}

void RtmpFilePusher::close()
{
    m_connection.Close();
}

int RtmpFilePusher::sendMetadate(const QString&)
{
    return 0;
}

int RtmpFilePusher::sendH264Frame(const char* data, int length, bool key, uint32_t timeStamp)
{
    return m_connection.SendH264Frame(reinterpret_cast<const uint8_t*>(data), length, key, timeStamp);
}

int RtmpFilePusher::sendAacFrame(const char* data, int length, uint32_t timeStamp)
{
    return m_connection.SendAacFrame(reinterpret_cast<const uint8_t*>(data), length, timeStamp);
}

int RtmpFilePusher::sendPacket(int type, const char* header, int headerLength, const char* payload,
                               int payloadLength, uint32_t timeStamp)
{
    return m_connection.SendPacket(type, reinterpret_cast<const uint8_t*>(header), headerLength,
                                   reinterpret_cast<const uint8_t*>(payload), payloadLength, timeStamp);
}
