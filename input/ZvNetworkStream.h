#pragma once
// ZvNetworkStream: one network address opened with FFmpeg for decoding, as the network-stream
// input and the guest-link input open theirs: the demuxer, the first video and the first audio
// stream with their decoders, what was found about them at open, and the steps both inputs take
// on what they read: decoding a packet, and converting its pictures to I420 at the size found at
// open and its sound to the graph's PCM.
//
// Open logs each failing step with the lines those inputs have always written, closes
// everything again and returns -1; Close releases the demuxer and both decoders and resets both
// converters. The read steps log with the same lines too.
//
// Thread safety: none of its own. The owning input serialises Open, Close, the read steps and
// every use of the demuxer and the decoders under its read lock. The interrupt callback given to Open is called
// by FFmpeg from inside its blocking calls, on the thread that made them.
#include "input/ZvAudioConverter.h"
#include "input/ZvNetworkStreamOptions.h"
#include "input/ZvPictureConverter.h"
#include "input/ZvStreamDecoder.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

struct AVFormatContext;
struct AVFrame;
struct AVPacket;

class ZvNetworkStream {
public:
    struct Settings {
        QString url;
        QVector<ZvNetworkStreamOptions::Option> options;
        int64_t channel = 0;                // printed in the log lines
        int64_t maxAnalyzeDurationUs = 0;   // 0: FFmpeg's default
        int (*interrupt)(void*) = nullptr;  // non-zero makes FFmpeg's blocking calls give up
        void* interruptOpaque = nullptr;
        bool quiet = false;                 // a retry: the opening writes no log line
    };

    ZvNetworkStream();
    ~ZvNetworkStream();
    ZvNetworkStream(const ZvNetworkStream&) = delete;
    ZvNetworkStream& operator=(const ZvNetworkStream&) = delete;

    // 0 when the address opened with at least one of a video and an audio stream, each with an
    // open decoder, and a picture size of at least 1 x 1; else -1 (logged, everything closed).
    int Open(const Settings& settings);
    void Close();
    bool IsOpen() const { return m_pFormat != nullptr; }

    AVFormatContext* Format() const { return m_pFormat; }
    int VideoStream() const { return m_iVideoStream; }
    int AudioStream() const { return m_iAudioStream; }
    ZvStreamDecoder& VideoDecoder() { return m_videoDecoder; }
    ZvStreamDecoder& AudioDecoder() { return m_audioDecoder; }
    // Milliseconds per tick of the stream's time base (0 for an unknown stream).
    double MsPerTick(int stream) const;
    // Bytes the demuxer has received from the address so far (0 before it has a byte stream).
    // Also called from the interrupt callback, on the thread of the blocking call.
    int64_t BytesReceived() const;

    // Found at open.
    unsigned StreamCount() const { return m_uiStreamCount; }
    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }
    int FrameRate() const { return m_iFrameRate; }
    int SampleRate() const { return m_iSampleRate; }
    int Channels() const { return m_iChannels; }
    // Seconds; 0 for a live stream (no duration, or one below 1 microsecond).
    double Duration() const { return m_dDuration; }

    // Read steps (all logged with the inputs' lines).
    // True when the demuxer now has another number of streams than at open.
    bool StreamCountChanged() const;
    // A failed read (`ret` < 0): true when it is the end of the stream, which is said as a
    // reconnect, or as a close when the input is `aborted`.
    bool ReadFailed(int ret, bool aborted) const;
    // Decodes one packet read from the stream: each picture goes to `onPicture` until that returns
    // false, each audio block to `onAudio`; a decoder error or a packet of neither stream is logged.
    // False when `onPicture` ended the step.
    bool Decode(const AVPacket* packet, const std::function<bool(AVFrame*)>& onPicture,
                const std::function<void(AVFrame*)>& onAudio);
    // A decoded picture as I420 bytes at the size found at open; null when it does not convert,
    // and null with `sizeChanged` when the picture has another size (the stream must be opened
    // again).
    std::unique_ptr<uint8_t[]> ConvertPicture(const AVFrame* picture, bool& sizeChanged);
    // A decoded audio block as the graph's PCM; no samples when the converter holds them back or
    // drops the block (a drop is logged with the channel and the masked address).
    ZvAudioConverter::Block ConvertAudio(const AVFrame* block);

private:
    bool OpenDecoder(int stream, ZvStreamDecoder& decoder);

    AVFormatContext* m_pFormat = nullptr;
    int m_iVideoStream = -1;
    int m_iAudioStream = -1;
    ZvStreamDecoder m_videoDecoder;
    ZvStreamDecoder m_audioDecoder;
    unsigned m_uiStreamCount = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iFrameRate = 0;
    int m_iSampleRate = 0;
    int m_iChannels = 0;
    double m_dDuration = 0.0;
    int64_t m_llChannel = 0;  // of the last Open, for the read steps' lines
    QByteArray m_maskedUrl;   // likewise
    bool m_bQuiet = false;    // the last Open's Settings::quiet, for the lines of opening

    ZvPictureConverter m_pictureConverter{ZvPictureConverter::Target::I420, ZvPictureConverter::Quality::Point};
    ZvAudioConverter m_audioConverter;
};
