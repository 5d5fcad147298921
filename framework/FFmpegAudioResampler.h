#pragma once
// FFmpegAudioResampler: converts interleaved signed 16-bit PCM from one sample
// rate and channel count to another (libswresample). The audio mixer keeps one
// per mixed channel to bring every channel to 48000 Hz stereo; encoder filters
// keep one to bring programme audio to their encoder's format.
//
// Life: closed after construction and after close(); open() moves it to open.
// To change settings call close() first: open() on an open resampler keeps the
// old settings and returns true.
//
// Thread safety: none. Each resampler belongs to one owner, which serialises its
// calls (the audio mixer under its mix lock).
#include <cstdint>

struct SwrContext;

class FFmpegAudioResampler {
public:
    FFmpegAudioResampler() = default;
    ~FFmpegAudioResampler(); // frees the converter when open
    FFmpegAudioResampler(const FFmpegAudioResampler&) = delete;
    FFmpegAudioResampler& operator=(const FFmpegAudioResampler&) = delete;

    // Creates the converter for the given rates (Hz) and channel counts (default
    // layouts). True when open afterwards; false (and a warning) when the
    // converter cannot be made, the resampler then stays closed.
    bool open(int32_t inRate, int32_t inChannels, int32_t outRate, int32_t outChannels);
    void close();
    bool isOpen() const { return m_pContext != nullptr; }

    // Converts `inLength` bytes of input. On success `out` holds a new[] array of
    // `outLength` bytes that the caller owns (a frame takes it as its data and
    // frees it with delete[]). False when closed, when the input holds no whole
    // sample, or when nothing came out yet (the converter's own delay).
    bool resample(const uint8_t* in, int32_t inLength, uint8_t*& out, int32_t& outLength);

    int32_t inRate() const { return m_iInRate; }
    int32_t inChannels() const { return m_iInChannels; }
    int32_t outRate() const { return m_iOutRate; }
    int32_t outChannels() const { return m_iOutChannels; }

private:
    SwrContext* m_pContext = nullptr; // owned; null while closed
    int32_t m_iInRate = 0;
    int32_t m_iInChannels = 0;
    int32_t m_iOutRate = 0;
    int32_t m_iOutChannels = 0;
};
