/*
 * Paces audio mixing by elapsed time instead of by counting sleeps. The thread loop alternates a
 * tick with a short sleep; each tick compares the samples due since the first tick with those
 * already emitted and passes the missing blocks to the mixer on the same thread. Both the tick and
 * the sleep calculation work from the same start tick and emitted count.
 */
#include "mixing/ZvAudioMinExFilter.h"

#include "core/ZvLogging.h"
#include "framework/CFrameHolder.h"
#include "mixing/ZvAudioMixFilter.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"

#include <algorithm>

ZvAudioMinExFilter::ZvAudioMinExFilter(int32_t sampleRate, int32_t channels, int32_t bits,
                                       int32_t samplesPerBlock, ZvAudioMixFilter* mixer)
    : m_pMixer(mixer),
      m_iSampleRate(sampleRate > 0 ? sampleRate : 48000),
      m_iChannels(channels),
      m_iBits(bits),
      m_iSamplesPerBlock(samplesPerBlock > 0 ? samplesPerBlock : 1024)
{
}

ZvAudioMinExFilter::~ZvAudioMinExFilter()
{
    ZVLOG_WARNING("called");
    // The thread must end before the members that run() uses are destroyed.
    Stop();
}

void ZvAudioMinExFilter::Stop()
{
    // Nothing clears this flag, so a run() begun after Stop returns without a tick.
    m_bStop.store(true);
    quit();
    wait();
}

void ZvAudioMinExFilter::run()
{
    while (!m_bStop.load()) {
        Step();
        platform::Sleep(unsigned(MsUntilNextBlock()));
    }
}

int ZvAudioMinExFilter::MsUntilNextBlock() const
{
    // Rounded up: 1024 samples at 48000 Hz give 22 ms, since at 21 ms only 1008 are due and Step
    // would emit nothing.
    if (!m_bStarted)
        return 1;
    // The next block is due when the elapsed time covers the samples emitted plus one block.
    const uint64_t dueMs = ((m_ullEmitted.load() + uint64_t(m_iSamplesPerBlock)) * 1000 + uint64_t(m_iSampleRate) - 1) /
                           uint64_t(m_iSampleRate);
    const uint64_t elapsed = platform::GetTickCount64() - m_ullStartTick;
    const uint64_t wait = dueMs > elapsed ? dueMs - elapsed : 0;
    return int(std::min<uint64_t>(std::max<uint64_t>(wait, 1), 20));
}

int ZvAudioMinExFilter::Step()
{
    const uint64_t now = platform::GetTickCount64();
    if (!m_bStarted) {
        m_bStarted = true;
        m_ullStartTick = now;
        m_uiStart = uint32_t(now);
        return 0;
    }
    const uint64_t elapsed = now - m_ullStartTick;
    if (elapsed == 0)
        return 0;
    // Computed from the start each time, so rounding never accumulates. After 50 ms at 48000 Hz,
    // 2400 samples are due: two blocks of 1024 go out and 352 wait.
    const uint64_t reached = elapsed * uint64_t(m_iSampleRate) / 1000;
    uint64_t emitted = m_ullEmitted.load();
    uint64_t due = reached > emitted ? reached - emitted : 0;
    int blocks = 0;
    // Bytes per block: 2 channels of 16 bits and 1024 samples give 4096.
    const int32_t length = m_iChannels * m_iBits * m_iSamplesPerBlock / 8;
    while (due >= uint64_t(m_iSamplesPerBlock)) {
        due -= uint64_t(m_iSamplesPerBlock);
        emitted += uint64_t(m_iSamplesPerBlock);
        m_ullEmitted.store(emitted);

        ZvFrameHolder block = CreateFrameHolder();
        block->m_iMediaType = ZV_MEDIA_AUDIO;
        block->m_iAudioChannels = m_iChannels;
        block->m_iSampleRate = m_iSampleRate;
        block->m_iSampleBits = m_iBits;
        // The timestamp counts back a fixed 1024 samples from the samples emitted.
        block->m_uiTimestamp = m_uiStart + uint32_t((int64_t(emitted) - 1024) * 1000 / m_iSampleRate);
        block->AllocData(length);
        block->m_llChannel = 0;
        if (m_pMixer)
            m_pMixer->MixAudio(block);
        ++blocks;
    }
    return blocks;
}
