#pragma once
// ZvNetworkStream: one network address opened with FFmpeg for decoding, as the network-stream
// input and the guest-link input open theirs: the demuxer, the first video and the first audio
// stream with their decoders, and what was found about them at open.
//
// Open logs each failing step with the lines those inputs have always written, closes
// everything again and returns -1; Close releases the demuxer and both decoders.
//
// Thread safety: none of its own. The owning input serialises Open, Close and every use of the
// demuxer and the decoders under its read lock. The interrupt callback given to Open is called
// by FFmpeg from inside its blocking calls, on the thread that made them.
#include "input/ZvNetworkStreamOptions.h"
#include "input/ZvStreamDecoder.h"

#include <QString>
#include <QVector>

#include <cstdint>

struct AVFormatContext;

class ZvNetworkStream {
public:
    struct Settings {
        QString url;
        QVector<ZvNetworkStreamOptions::Option> options;
        int64_t channel = 0;                // printed in the log lines
        int64_t maxAnalyzeDurationUs = 0;   // 0: FFmpeg's default
        int (*interrupt)(void*) = nullptr;  // non-zero makes FFmpeg's blocking calls give up
        void* interruptOpaque = nullptr;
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

    // Found at open.
    unsigned StreamCount() const { return m_uiStreamCount; }
    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }
    int FrameRate() const { return m_iFrameRate; }
    int SampleRate() const { return m_iSampleRate; }
    int Channels() const { return m_iChannels; }
    // Seconds; 0 for a live stream (no duration, or one below 1 microsecond).
    double Duration() const { return m_dDuration; }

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
};
