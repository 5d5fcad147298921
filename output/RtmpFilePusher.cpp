/*
 * Connects with only the address set, leaving the other setup fields at their defaults.
 */
#include "output/RtmpFilePusher.h"

int RtmpFilePusher::connect(const std::string& url)
{
    ZvRtmpConnection::Setup setup;
    setup.url = url;
    return OpenConnection(setup, url);
}

int RtmpFilePusher::sendMetadate(const QString&)
{
    return 0;
}
