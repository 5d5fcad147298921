#include "output/ZvSoundTimeLine.h"

#include <algorithm>
#include <cstring>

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
    m_count = Count();
}

std::vector<ZvFrameHolder> ZvSoundTimeLine::Place(const ZvFrameHolder& block, uint64_t nowMs)
{
    if (!m_bStarted)
        Start(nowMs);
    std::vector<ZvFrameHolder> out;
    const int64_t samples =
        block && block->m_pData ? std::max(block->m_iLength, 0) / (m_iChannels * kBytesPerSample) : 0;
    if (samples <= 0)
        return out;
    m_ullLastSoundMs = nowMs;
    // The 32-bit stamp on the 64-bit clock: the nearest reading with its low half.
    const int64_t stampMs = int64_t(nowMs) + int32_t(block->m_uiTimestamp - uint32_t(nowMs));
    const int64_t off = PlaceOnCount(stampMs, samples) - m_llSamples;
    const int64_t tolerance = MsToSamples(kAlignToleranceMs);
    int64_t skip = 0;
    if (off > tolerance)
        out = Silence(off);
    else if (off < -tolerance)
        skip = std::min(-off, samples);
    if (skip == samples)
        return out;  // all of it lies where the file has sound already
    out.push_back(skip > 0 ? Tail(block, skip) : block);
    m_llSamples += samples - skip;
    return out;
}

int64_t ZvSoundTimeLine::PlaceOnCount(int64_t stampMs, int64_t samples)
{
    Count& c = m_count;
    const int64_t predicted = c.anchorMs + c.samples * 1000 / m_iSampleRate;
    const int64_t late = stampMs - predicted;
    const bool pastGap = late > kStampGapMs;
    const bool gap = pastGap && c.lastPastGap;
    c.lastPastGap = pastGap;
    int64_t at;
    if (!c.valid || late < -kStampToleranceMs || gap || late > int64_t(kAwayMs)) {
        // The first block, a stamp earlier than its samples allow (the anchor came late), or a gap
        // in the sound: the count starts again from this block's own stamp.
        c = Count();
        c.valid = true;
        c.anchorMs = stampMs;
        at = MsToSamples(stampMs - int64_t(m_ullStartMs));
    } else {
        // A stamp a little late is the release running late, not the sound: the count places the
        // block. Stamps that stay late for half a second of sound move the count on.
        at = MsToSamples(c.anchorMs - int64_t(m_ullStartMs)) + c.samples;
        c.minLate = int32_t(std::min<int64_t>(c.minLate, late));
        c.windowSamples += samples;
        if (c.windowSamples >= m_iSampleRate / 2) {
            if (c.minLate > kStampToleranceMs)
                c.anchorMs += c.minLate;
            c.minLate = std::numeric_limits<int32_t>::max();
            c.windowSamples = 0;
        }
    }
    c.samples += samples;
    return at;
}

std::vector<ZvFrameHolder> ZvSoundTimeLine::SilenceWhileAway(uint64_t nowMs)
{
    if (!m_bStarted || nowMs <= m_ullLastSoundMs + kAwayMs)
        return {};
    // Sound that comes back after the absence starts a count of its own.
    m_count.valid = false;
    return SilenceUpTo(nowMs, 0);
}

std::vector<ZvFrameHolder> ZvSoundTimeLine::SilenceToEnd(uint64_t nowMs)
{
    if (!m_bStarted)
        return {};
    return SilenceUpTo(nowMs, MsToSamples(kAlignToleranceMs));
}

std::vector<ZvFrameHolder> ZvSoundTimeLine::SilenceUpTo(uint64_t nowMs, int64_t slack)
{
    const int64_t elapsedMs = nowMs > m_ullStartMs ? int64_t(nowMs - m_ullStartMs) : 0;
    const int64_t owed = MsToSamples(elapsedMs) - m_llSamples;
    if (owed <= slack)
        return {};
    return Silence(owed);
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

ZvFrameHolder ZvSoundTimeLine::Tail(const ZvFrameHolder& block, int64_t skip) const
{
    const int32_t from = int32_t(skip * m_iChannels * kBytesPerSample);
    ZvFrameHolder tail = CloneFrameHolder(block);
    tail->AllocDataUncleared(block->m_iLength - from);
    std::memcpy(tail->m_pData, block->m_pData + from, size_t(tail->m_iLength));
    tail->m_iReadOffset = 0;
    return tail;
}
