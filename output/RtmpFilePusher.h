#pragma once
// RtmpFilePusher: the publisher of the push-line speed test. The same packets and sequence
// headers as ZvRtmpPusher (ZvRtmpPublisher, see ZvRtmpConnection), with the library's plain set-up: the address is
// used whole (no publish-name split, no user or password), the library's flash version and chunk
// size (128) stay, TCP_NODELAY is on from the connect until the first packet. No metadata.
//
// Threads: one thread at a time (the speed test's thread).
#include "output/ZvRtmpPublisher.h"

#include <QString>

#include <cstdint>
#include <string>

class RtmpFilePusher : public ZvRtmpPublisher {
public:
    RtmpFilePusher() : ZvRtmpPublisher("RtmpFilePusher") {}

    int connect(const std::string& url);
    // Sends nothing: 0.
    int sendMetadate(const QString& strEncoderName);

    int Socket() const { return m_connection.Socket(); }
};
