#include "output/RtmpFilePusher.h"

#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"

int RtmpFilePusher::connect(const std::string& url)
{
    ZvRtmpConnection::Setup setup;
    setup.url = url;
    if (m_connection.Open(setup) != 0)
        return -1;
    ZVLOG_WARNING("JRtmpPusher::connect succ,uri=%s", MaskUrl(url).c_str());
    return 0;
}

int RtmpFilePusher::sendMetadate(const QString&)
{
    return 0;
}
