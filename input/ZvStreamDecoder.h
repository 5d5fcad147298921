#pragma once
// One FFmpeg decoder for one stream, driven packet by packet with send/receive.
//
// A packet may give any number of pictures or audio blocks (none while the decoder
// fills its pipeline, several after a drain); each is handed to a callback that must
// copy what it needs before returning, because the frame is reused.
//
// Thread safety: none of its own. The owner serialises every call (the file input
// does so with its demux mutex).
#include <functional>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

class ZvStreamDecoder {
public:
    ZvStreamDecoder();
    ~ZvStreamDecoder();
    ZvStreamDecoder(const ZvStreamDecoder&) = delete;
    ZvStreamDecoder& operator=(const ZvStreamDecoder&) = delete;

    // Finds the stream's decoder and opens it. threadCount < 0 keeps FFmpeg's default.
    // Returns false (and stays closed) when there is no decoder or it does not open.
    bool Open(const AVStream* stream, int threadCount = -1);
    void Close();
    bool IsOpen() const { return m_ctx != nullptr; }
    AVCodecContext* Context() const { return m_ctx; }

    // Sends one packet (null: drain what the decoder still holds) and passes every
    // decoded frame to onFrame. Returns the number of frames passed on, or a negative
    // FFmpeg error when the packet was refused and nothing came out.
    int Decode(const AVPacket* packet, const std::function<void(AVFrame*)>& onFrame);

    // Forgets everything buffered (after a seek); a drained decoder accepts packets again.
    void Flush();
    // True after a drain until the next Flush.
    bool IsDrained() const { return m_drained; }

private:
    int ReceiveAll(const std::function<void(AVFrame*)>& onFrame);

    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    bool m_drained = false;
};
