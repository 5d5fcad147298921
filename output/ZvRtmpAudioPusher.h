#pragma once
// ZvRtmpAudioPusher: the publisher of an audio-only push (a guest link's microphone). The same
// packets as ZvRtmpPusher (ZvRtmpPublisher, see ZvRtmpConnection) with the library's plain set-up (the address
// used whole, its flash version, chunk size 128 and TCP_NODELAY until the first packet), and
// fixed audio-only metadata (48000 Hz, 2 channels, 96 kbit/s).
//
// Threads: one thread at a time (its send thread), except Abort (any thread).
#include "output/ZvRtmpPublisher.h"

#include <QString>

#include <cstdint>
#include <string>

class ZvRtmpAudioPusher : public ZvRtmpPublisher {
public:
    ZvRtmpAudioPusher() : ZvRtmpPublisher("ZvRtmpAudioPusher") {}

    int connect(const std::string& url);
    // The name is only checked for being non-empty.
    int sendMetadate(const QString& strEncoderName);
    int sendSpsAndPps(const char* sps, int spsLength, const char* pps, int ppsLength, uint32_t timeStamp);

    void Abort() { m_connection.Abort(); }
};
