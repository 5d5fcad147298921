#include "output/ZvSoundTimeLine.h"

#include <algorithm>

namespace {
constexpr int kBytesPerSample = 2;
}

ZvSoundTimeLine::ZvSoundTimeLine(int sampleRate, int channels)
    : m_iSampleRate(sampleRate > 0 ? sampleRate : 48000), m_iChannels(channels > 0 ? channels : 2)
{
}

void ZvSoundTimeLine::Start(uint64_t nowMs)
{
    m_bStarted = true;
    m_ullStartMs = nowMs;
    m_ullLastSoundMs = nowMs;
    m_llSamples = 0;
}

std::vector<ZvFrameHolder> ZvSoundTimeLine::SilenceBefore(uint64_t nowMs, int64_t samples)
{
    if (!m_bStarted)
        Start(nowMs);
    std::vector<ZvFrameHolder> silence;
    if (IsAway(nowMs))
        silence = Silence(OwedSamples(nowMs));
    m_ullLastSoundMs = nowMs;
    m_llSamples += std::max<int64_t>(samples, 0);
    return silence;
}

std::vector<ZvFrameHolder> ZvSoundTimeLine::SilenceWhileAway(uint64_t nowMs)
{
    if (!m_bStarted || !IsAway(nowMs))
        return {};
    return Silence(OwedSamples(nowMs));
}

int64_t ZvSoundTimeLine::OwedSamples(uint64_t nowMs) const
{
    const int64_t elapsedMs = nowMs > m_ullStartMs ? int64_t(nowMs - m_ullStartMs) : 0;
    return elapsedMs * m_iSampleRate / 1000 - m_llSamples;
}

std::vector<ZvFrameHolder> ZvSoundTimeLine::Silence(int64_t samples)
{
    std::vector<ZvFrameHolder> blocks;
    if (samples <= 0)
        return blocks;
    if (!m_silence) {
        m_silence = CreateFrameHolder();
        m_silence->m_iMediaType = ZV_MEDIA_AUDIO;
        m_silence->m_iAudioChannels = m_iChannels;
        m_silence->m_iSampleRate = m_iSampleRate;
        m_silence->m_iSampleBits = 16;
        m_silence->AllocData(m_iSampleRate * m_iChannels * kBytesPerSample);  // zero-filled
    }
    m_llSamples += samples;
    while (samples > 0) {
        const int64_t part = std::min<int64_t>(samples, m_iSampleRate);
        ZvFrameHolder block = ShareFrameHolder(m_silence);
        block->m_iLength = int32_t(part * m_iChannels * kBytesPerSample);
        blocks.push_back(std::move(block));
        samples -= part;
    }
    return blocks;
}
