#pragma once
// Turns decoded FFmpeg audio blocks into the graph's PCM: 48000 Hz, two channels,
// signed 16-bit little-endian, interleaved. Every FFmpeg input converts this way.
//
// The resampler is made on the first block and kept while the blocks keep their
// format, rate and channel layout; a block that changes them gets a new one.
//
// Thread safety: none of its own; one converter belongs to one decoding thread.
#include "framework/CFrameHolder.h"

#include <cstdint>
#include <memory>

struct AVFrame;
struct SwrContext;

class ZvAudioConverter {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kSampleBits = 16;
    static constexpr int kBytesPerSample = kChannels * kSampleBits / 8;

    struct Block {
        std::unique_ptr<uint8_t[]> data; // allocated with new[], so a frame may own it
        int bytes = 0;                   // samples * 4
        int samples = 0;                 // per channel; 0 = the block was dropped
    };

    // Why the last Convert gave nothing (None after a block that converted, or that only
    // filled the resampler).
    enum class Failure { None, Layout, Init, Convert };

    ZvAudioConverter();
    ~ZvAudioConverter();
    ZvAudioConverter(const ZvAudioConverter&) = delete;
    ZvAudioConverter& operator=(const ZvAudioConverter&) = delete;

    // Converts one block. An empty result (samples 0) means the block was dropped: the
    // resampler could not be made, failed (it is then made again for the next block)
    // or has not produced output yet.
    Block Convert(const AVFrame* block);

    void Reset();

    Failure LastFailure() const { return m_lastFailure; }

    // The graph's audio frame for a converted block; the frame takes the block's bytes.
    static ZvFrameHolder MakeFrame(Block&& pcm, int64_t channel, uint32_t timestamp);

    // Logs why the last Convert dropped its block, naming the input by index and (masked)
    // path; nothing when the resampler only held the samples back.
    void LogLastFailure(int index, const char* maskedPath) const;

private:
    bool Prepare(const AVFrame* block);

    SwrContext* m_swr = nullptr;
    int m_inFormat = -1;
    int m_inRate = 0;
    uint64_t m_inMask = 0;
    int m_inChannels = 0;
    Failure m_lastFailure = Failure::None;
};
