/*
 * Builds video and audio frame holders in memory, setting the format fields before allocating the
 * data.
 */
#include "tests/support/SyntheticFrames.h"

#include <cmath>

namespace zvtest {

ZvFrameHolder BgraFrame(int width, int height, uint32_t timestamp)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = width;
    f->m_iHeight = height;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->m_uiTimestamp = timestamp;
    f->AllocData(width * height * 4);
    return f;
}

ZvFrameHolder TonePcm(int frequencyHz, int sampleRate, int channels, int64_t first, int samples,
                      uint32_t timestamp, double amplitude)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_AUDIO;
    f->m_iAudioChannels = channels;
    f->m_iSampleRate = sampleRate;
    f->m_iSampleBits = 16;
    f->m_uiTimestamp = timestamp;
    // Two bytes per 16-bit sample, for each channel.
    f->AllocData(samples * channels * 2);
    auto* out = reinterpret_cast<int16_t*>(f->m_pData);
    for (int i = 0; i < samples; ++i) {
        // Time counts from the stream's start, so a call with first = 480 continues the wave of
        // one that made samples 0 to 479.
        const double t = double(first + i) / sampleRate;
        // The amplitude must not exceed 32767 to fit int16_t. At 1000 Hz and 48000 samples per
        // second, sample 12 is a quarter period and equals the amplitude.
        const auto s = int16_t(std::lround(amplitude * std::sin(2 * M_PI * frequencyHz * t)));
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = s;
    }
    return f;
}

} // namespace zvtest
