/*
 * Resamples decoded audio blocks into the graph's fixed PCM format and wraps the result as a
 * frame. Convert checks the block, has Prepare reuse or rebuild the resampler, then converts into
 * a fresh buffer that MakeFrame hands on to a frame. Each Convert first resets the failure code,
 * so LogLastFailure must be called before the next block.
 */
#include "input/ZvAudioConverter.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "input/ZvFFmpegPtr.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>

namespace {

// The block's own layout when it names one, else the usual layout for its channel count.
AVChannelLayout InputLayout(const AVFrame* block)
{
    // Zeroed first because av_channel_layout_copy uninitialises its destination before writing to
    // it.
    AVChannelLayout layout;
    memset(&layout, 0, sizeof(layout));
    if (block->ch_layout.order == AV_CHANNEL_ORDER_NATIVE && av_channel_layout_check(&block->ch_layout))
        av_channel_layout_copy(&layout, &block->ch_layout);
    else
        av_channel_layout_default(&layout, block->ch_layout.nb_channels);
    return layout;
}

} // namespace

ZvAudioConverter::ZvAudioConverter() = default;

ZvAudioConverter::~ZvAudioConverter()
{
    Reset();
}

ZvFrameHolder ZvAudioConverter::MakeFrame(Block&& pcm, int64_t channel, uint32_t timestamp)
{
    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_AUDIO;
    // Ownership of the bytes passes to the frame here; the block is left without data.
    frame->m_pData = pcm.data.release();
    frame->m_iLength = pcm.bytes;
    frame->m_iAudioChannels = kChannels;
    frame->m_iSampleRate = kSampleRate;
    frame->m_iSampleBits = kSampleBits;
    frame->m_llChannel = channel;
    frame->m_uiTimestamp = timestamp;
    return frame;
}

void ZvAudioConverter::LogLastFailure(int index, const char* maskedPath) const
{
    switch (m_lastFailure) {
    case Failure::None:
        return; // the resampler holds the samples for now
    case Failure::Layout:
        ZVLOG_WARNING_REPEATED("av_get_default_channel_layout error m_uiIndex : %d , m_strPath : %s", index, maskedPath);
        break;
    case Failure::Init:
        ZVLOG_WARNING_REPEATED("swr_init error m_uiIndex : %d , m_strPath : %s", index, maskedPath);
        break;
    case Failure::Convert:
        ZVLOG_WARNING_REPEATED("swr_convert error m_uiIndex : %d , m_strPath : %s", index, maskedPath);
        break;
    }
}

void ZvAudioConverter::Reset()
{
    // swr_free accepts an empty pointer and sets it to null, so Reset may run repeatedly. Samples
    // still held in the resampler are lost.
    swr_free(&m_swr);
    m_inFormat = -1;
    m_inRate = 0;
    m_inMask = 0;
    m_inChannels = 0;
}

bool ZvAudioConverter::Prepare(const AVFrame* block)
{
    AVChannelLayout inLayout = InputLayout(block);
    // The mask tells apart layouts with equal channel counts; a layout without native order
    // compares as 0.
    const uint64_t mask = inLayout.order == AV_CHANNEL_ORDER_NATIVE ? inLayout.u.mask : 0;
    if (m_swr && m_inFormat == block->format && m_inRate == block->sample_rate
        && m_inChannels == inLayout.nb_channels && m_inMask == mask) {
        av_channel_layout_uninit(&inLayout);
        return true;
    }
    Reset();
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
    int ret = swr_alloc_set_opts2(&m_swr, &outLayout, AV_SAMPLE_FMT_S16, kSampleRate, &inLayout,
                                  static_cast<AVSampleFormat>(block->format), block->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (ret < 0 || !m_swr) {
        Reset();
        m_lastFailure = Failure::Layout;
        return false;
    }
    if (swr_init(m_swr) < 0) {
        Reset();
        m_lastFailure = Failure::Init;
        return false;
    }
    m_inFormat = block->format;
    m_inRate = block->sample_rate;
    m_inChannels = block->ch_layout.nb_channels;
    m_inMask = mask;
    return true;
}

ZvAudioConverter::Block ZvAudioConverter::Convert(const AVFrame* block)
{
    Block out;
    m_lastFailure = Failure::None;
    // Also keeps the division by sample_rate below from dividing by zero.
    if (!block || block->nb_samples <= 0 || block->sample_rate <= 0 || block->ch_layout.nb_channels <= 0) {
        m_lastFailure = Failure::Layout;
        return out;
    }
    if (!Prepare(block))
        return out;

    // For 1024 samples at 44100 Hz this gives 1024 * 48000 / 44100 = 1114, so there is room for at
    // least 2228 samples, or 8912 bytes. The product is 64-bit because 32 bits would overflow
    // above 44739 samples.
    const int64_t expected = static_cast<int64_t>(block->nb_samples) * kSampleRate / block->sample_rate;
    // Room for twice the expected count, and for whatever the resampler still holds.
    const int capacity = static_cast<int>(
        std::max<int64_t>(expected * 2, swr_get_out_samples(m_swr, block->nb_samples)));
    if (capacity <= 0)
        return out;
    std::unique_ptr<uint8_t[]> pcm(new uint8_t[static_cast<size_t>(capacity) * kBytesPerSample]());
    uint8_t* dst = pcm.get();
    const int converted = swr_convert(m_swr, &dst, capacity, const_cast<const uint8_t**>(block->extended_data),
                                      block->nb_samples);
    if (converted < 0) {
        // Drops the failed resampler, so the next block's Prepare builds a new one instead of
        // reusing it.
        Reset();
        m_lastFailure = Failure::Convert;
        return out;
    }
    // The failure code stays None here, so LogLastFailure writes nothing while the resampler is
    // only filling.
    if (converted == 0)
        return out;
    out.data = std::move(pcm);
    out.samples = converted;
    out.bytes = converted * kBytesPerSample;
    return out;
}
