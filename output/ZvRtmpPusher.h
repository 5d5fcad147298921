#pragma once
// ZvRtmpPusher: publishes one live push (H.264 + AAC) to an RTMP server. Owned and used by one
// ZvRtmpSendThread. The media sends come from ZvRtmpPublisher; packet formats, chunk streams and
// per-connection sequence headers: see ZvRtmpConnection and ZvFlvTags.
//
// connect(url, stream, user, password):
//  - without user and password a push address "rtmp://host/app/name" is split at its last "/"
//    into the set-up URL "rtmp://host/app" and the publish name "name" (SplitPublishUrl); with
//    them the output filter has already split it and passes the name as `stream`;
//  - user and password go to the server's publisher authentication;
//  - flash version "FMLE/3.0 (compatible; FMSc/1.0)", outgoing chunks of 4096 bytes (announced
//    with a Set Chunk Size message right after the connect command), Nagle's algorithm on.
// Log lines show the address with its key masked (MaskUrl).
//
// sendMetadate(name) sends onMetaData with the video and audio values of the project's push
// configuration whose encoder setting is called `name`.
//
// Results: 0 success, -1 failure (logged once). Threads: one thread at a time (the send thread),
// except Abort (any thread; see ZvRtmpConnection).
#include "output/ZvRtmpPublisher.h"

#include <QString>

#include <cstdint>
#include <string>

class ZvRtmpPusher : public ZvRtmpPublisher {
public:
    static constexpr int kChunkSize = 4096;
    static const char* const kFlashVersion;

    ZvRtmpPusher() : ZvRtmpPublisher("ZvRtmpPusher") {}
    virtual ~ZvRtmpPusher() = default;  // the publisher closes the connection

    int connect(const std::string& url, const std::string& stream, const std::string& user,
                const std::string& password);
    int sendMetadate(const QString& strEncoderName);
    int sendSpsAndPps(const char* sps, int spsLength, const char* pps, int ppsLength, uint32_t timeStamp);

    // Any thread: cuts the connection so that a blocked send returns; later connects fail.
    void Abort() { m_connection.Abort(); }
    int Socket() const { return m_connection.Socket(); }

    // Splits a push address at its last "/": true with the text before it as `base` and the text
    // after it as `name` when that "/" is at position 1 or later; false (outputs untouched)
    // otherwise.
    static bool SplitPublishUrl(const QString& url, QString& base, QString& name);
};
