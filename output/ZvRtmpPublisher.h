#pragma once
// ZvRtmpPublisher: the part the three RTMP publishers share -- the live push (ZvRtmpPusher), the
// audio-only push (ZvRtmpAudioPusher) and the push-line speed test (RtmpFilePusher). It owns the
// ZvRtmpConnection and sends the media packets over it; the publishers set the connection up
// their own way and choose their own metadata (SendMetadataFields builds and sends the body). The
// connect and metadata lines are the same for all and are logged here, under the publisher's
// own name (<publisher>::connect, <publisher>::sendMetadate).
//
// Results: 0 success, -1 failure (see ZvRtmpConnection). Threads: one thread at a time, like the
// connection; a publisher that offers Abort lets any thread call it.
#include "output/ZvRtmpConnection.h"

#include <QString>

#include <cstdint>
#include <string>

namespace ZvFlvTags {
struct MetadataFields;
}

class ZvRtmpPublisher {
public:
    ZvRtmpPublisher(const ZvRtmpPublisher&) = delete;
    ZvRtmpPublisher& operator=(const ZvRtmpPublisher&) = delete;

    void close();
    // While quiet the connection and the publisher's own connect and metadata lines log nothing (a
    // paced retry that only the summary reports).
    void SetQuiet(bool quiet) { m_connection.SetQuiet(quiet); }
    bool IsQuiet() const { return m_connection.IsQuiet(); }
    int sendH264Frame(const char* data, int length, bool key, uint32_t timeStamp);
    int sendAacFrame(const char* data, int length, uint32_t timeStamp);
    int sendPacket(int type, const char* header, int headerLength, const char* payload,
                   int payloadLength, uint32_t timeStamp);

protected:
    // `logName`: the publisher's class name for the log lines of its connection (a literal).
    explicit ZvRtmpPublisher(const char* logName) : m_connection(logName) {}
    ~ZvRtmpPublisher();  // close

    // Opens the connection with `setup` and says so (unless quiet) with `url`, the address as the
    // caller gave it, masked: 0, or -1 (the connection has logged why).
    int OpenConnection(const ZvRtmpConnection::Setup& setup, const std::string& url);
    // The metadata step's first check: false (and a line, unless quiet) for an empty name.
    bool MetadataNameGiven(const QString& name) const;
    // Builds the onMetaData body of `fields` and sends it: 0, or -1 when it does not fit or the
    // send fails; the outcome is logged unless quiet.
    int SendMetadataFields(const ZvFlvTags::MetadataFields& fields);

    ZvRtmpConnection m_connection;
};
