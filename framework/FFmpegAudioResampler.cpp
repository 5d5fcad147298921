/*
 * Converts 16-bit PCM block by block through one libswresample context. The context lives from
 * open to close because it carries samples over from one block to the next, so the blocks of a
 * stream must pass through it in order. Each conversion writes into a fresh buffer that becomes
 * the caller's only on success.
 */
#include "framework/FFmpegAudioResampler.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstring>
#include <memory>

FFmpegAudioResampler::~FFmpegAudioResampler()
{
    close();
}

bool FFmpegAudioResampler::open(int32_t inRate, int32_t inChannels, int32_t outRate, int32_t outChannels)
{
    if (m_pContext)
        return true;
    if (inRate <= 0 || outRate <= 0 || inChannels <= 0 || outChannels <= 0) {
        ZVLOG_WARNING_REPEATED("swr_alloc_set_opts failed.");
        return false;
    }

    AVChannelLayout inLayout;
    AVChannelLayout outLayout;
    av_channel_layout_default(&inLayout, inChannels);
    av_channel_layout_default(&outLayout, outChannels);
    SwrContext* context = nullptr;
    const int rc = swr_alloc_set_opts2(&context, &outLayout, AV_SAMPLE_FMT_S16, outRate, &inLayout,
                                       AV_SAMPLE_FMT_S16, inRate, 0, nullptr);
    // The context has its own copies of the layouts, so these are released whether or not it was
    // made.
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || !context) {
        swr_free(&context);
        ZVLOG_WARNING_REPEATED("swr_alloc_set_opts failed.");
        return false;
    }
    if (swr_init(context) < 0) {
        ZVLOG_WARNING_REPEATED("swr_init failed.");
        swr_free(&context);
        return false;
    }
    // Stored only once initialisation has succeeded, so a failed open leaves the resampler closed.
    m_pContext = context;
    m_iInRate = inRate;
    m_iInChannels = inChannels;
    m_iOutRate = outRate;
    m_iOutChannels = outChannels;
    return true;
}

void FFmpegAudioResampler::close()
{
    if (m_pContext)
        swr_free(&m_pContext);
    m_pContext = nullptr;
}

bool FFmpegAudioResampler::resample(const uint8_t* in, int32_t inLength, uint8_t*& out, int32_t& outLength)
{
    if (!m_pContext || !in || inLength <= 0)
        return false;
    // Two bytes per sample: 1764 bytes of stereo are 441 samples per channel. Bytes beyond the
    // last whole sample group are ignored.
    const int32_t inSamples = inLength / (m_iInChannels * 2);
    if (inSamples <= 0)
        return false;
    // Room for the converted input plus what the converter may still hold back.
    const int64_t capacity = int64_t(inSamples) * m_iOutRate / m_iInRate + 256;
    // For those 441 samples from 44100 to 48000 Hz, capacity is 480 + 256 = 736 per channel, or
    // 2944 bytes in stereo.
    const size_t bytes = size_t(capacity) * size_t(m_iOutChannels) * 2;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[bytes]);
    std::memset(buffer.get(), 0, bytes);

    uint8_t* outPlanes[1] = {buffer.get()};
    const uint8_t* inPlanes[1] = {in};
    const int converted = swr_convert(m_pContext, outPlanes, int(capacity), inPlanes, inSamples);
    // On this path the unique_ptr frees the buffer, and out and outLength keep their old values.
    if (converted < 1)
        return false;
    outLength = converted * m_iOutChannels * 2;
    out = buffer.release();
    return true;
}
