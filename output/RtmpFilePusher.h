#pragma once
// RtmpFilePusher: the publisher of the push-line speed test. The same packets and sequence
// headers as ZvRtmpPusher (see ZvRtmpConnection), with the library's plain set-up: the address is
// used whole (no publish-name split, no user or password), the library's flash version and chunk
// size (128) stay, TCP_NODELAY is on from the connect until the first packet. No metadata.
//
// Threads: one thread at a time (the speed test's thread).
#include "output/ZvRtmpConnection.h"

#include <QString>

#include <cstdint>
#include <string>

class RtmpFilePusher {
public:
    RtmpFilePusher() = default;
    ~RtmpFilePusher();  // close
    RtmpFilePusher(const RtmpFilePusher&) = delete;
    RtmpFilePusher& operator=(const RtmpFilePusher&) = delete;

    int connect(const std::string& url);
    void close();
    // Sends nothing: 0.
    int sendMetadate(const QString& strEncoderName);
    int sendH264Frame(const char* data, int length, bool key, uint32_t timeStamp);
    int sendAacFrame(const char* data, int length, uint32_t timeStamp);
    int sendPacket(int type, const char* header, int headerLength, const char* payload,
                   int payloadLength, uint32_t timeStamp);

    int Socket() const { return m_connection.Socket(); }

private:
    ZvRtmpConnection m_connection;
};
