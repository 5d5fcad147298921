#pragma once
// How the FFmpeg network inputs open an address: what kind of address it is, and the
// demuxer and protocol options it is opened with.
//
// Addresses come from operators and from the live-platform service, so every one is opened
// with a protocol whitelist: network protocols only, never "file:", "concat:", "subfile:" or
// another protocol that reads local files or runs other URLs.
//
// Debian's FFmpeg speaks RTMP natively: an RTMP address is opened as it is, with the
// "rtmp_live" option, instead of librtmp's " live=1" suffix.
//
// The page address sent as the HTTP referrer and the RTMP page URL is the setting
// "stream_page_url" of group "config" in "config.ini"; without it, the web page of the
// live-platform service ("https://" + "service_host" + "/"); without that, none is sent.
//
// Thread safety: pure functions of their arguments, except PageUrl, which reads "config.ini";
// any thread.
#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

class ZvNetworkStreamOptions {
public:
    // Who opens the address: the network-stream input of a channel, or the guest-link input.
    enum class Reader { Channel, Guest };

    // What the address is, by substring search as the inputs have always done.
    struct Kind {
        bool rtmp = false; // contains "rtmp://"
        bool http = false; // contains "http://"
        bool hls = false;  // contains ".m3u8" (channel reader only)
        bool rtsp = false; // contains "rtsp://" (channel reader only)
    };

    using Option = QPair<QByteArray, QByteArray>;

    static Kind Classify(Reader reader, const QString& url);

    // Options in the order they are set. Channel reader:
    //   RTSP: "timeout" 10 s (socket I/O, microseconds), "rtsp_transport" "tcp";
    //   always: "max_delay" "1000", "user_agent" "ZelvoPlayer";
    //   RTMP: "rtmp_live" "live" and "rtmp_pageurl"; else HTTP: "headers" with the referrer;
    //   HLS: "m3u8_hold_counters", so a live playlist that stops growing ends the stream;
    //   always: "protocol_whitelist".
    // Guest reader: "max_delay" "1000", "fflags" "nobuffer", "user_agent" "ZelvoPlayer";
    //   RTMP: "rtmp_live" and "rtmp_pageurl"; else HTTP: the referrer; always:
    //   "protocol_whitelist" (RTMP and HTTP only).
    // The page options are left out when pageUrl is empty.
    static QVector<Option> Build(Reader reader, const QString& url, const QString& pageUrl);

    // The protocols each reader may open.
    static QByteArray Whitelist(Reader reader);

    // Whether a channel may be given this address at all: its scheme (the text before the first
    // ":", case-insensitive; "a+b" schemes part by part) must be a protocol of the channel
    // reader's whitelist or the private stream's "zvdc". An address without a scheme is a local
    // path, and "file:", "concat:", "subfile:" and the like read local files: all are refused.
    static bool IsNetworkAddress(const QString& url);

    // The page address setting described above.
    static QString PageUrl();

    // Playlist reloads without a new segment before a live HLS stream counts as ended.
    static constexpr int kHlsHoldReloads = 10;
};
