#include "mixing/ZvAudioMixFilter.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "framework/FFmpegAudioResampler.h"
#include "framework/ZvAudioDenoiser.h"
#include "framework/ZvFrameQueue.h"
#include "mixing/ZvAudioMinExFilter.h"
#include "mixing/ZvBusLinks.h"
#include "mixing/ZvMixedChannelSound.h"
#include "platform/ZvClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

inline int16_t ReadSample(const uint8_t* p)
{
    return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

inline void WriteSample(uint8_t* p, int32_t v)
{
    const uint16_t u = uint16_t(int16_t(v));
    p[0] = uint8_t(u & 0xff);
    p[1] = uint8_t(u >> 8);
}

} // namespace

ZvAudioMixFilter::ZvAudioMixFilter(int32_t sampleRate, int32_t channels, int32_t bits, int32_t samplesPerBlock,
                                   Clocking clocking)
    : ZvFilter(false),
      m_iSampleRate(sampleRate),
      m_iChannels(channels),
      m_iBits(bits),
      m_iSamplesPerBlock(samplesPerBlock),
      m_clocking(clocking),
      m_pDenoiser(std::make_unique<ZvAudioDenoiser>(channels))
{
}

ZvAudioMixFilter::~ZvAudioMixFilter()
{
    DisconnectBus();
    if (m_pClock) {
        m_pClock->Stop();
        m_pClock.reset();
    }
}

void ZvAudioMixFilter::ConnectBus()
{
    if (m_bConnected)
        return;
    EventManager* bus = EventManager::instance();
    if (!bus)
        return;
    connect(bus, &EventManager::NotifyMixAudioClearData, this, &ZvAudioMixFilter::SlotsNotifyMixAudioClearData);
    connect(bus, &EventManager::inputChangeVolume, this, &ZvAudioMixFilter::SlotsChangeVolume);
    connect(bus, &EventManager::inputSetMixAudio, this, &ZvAudioMixFilter::SlotsSetMixAudio);
    connect(bus, &EventManager::inputAGC, this, &ZvAudioMixFilter::SlotsAGC);
    m_bConnected = true;
}

void ZvAudioMixFilter::DisconnectBus()
{
    if (!m_bConnected)
        return;
    m_bConnected = false;
    EventManager* bus = EventManager::instance();
    if (!bus)
        return;
    disconnect(bus, &EventManager::NotifyMixAudioClearData, this, &ZvAudioMixFilter::SlotsNotifyMixAudioClearData);
    disconnect(bus, &EventManager::inputChangeVolume, this, &ZvAudioMixFilter::SlotsChangeVolume);
    disconnect(bus, &EventManager::inputSetMixAudio, this, &ZvAudioMixFilter::SlotsSetMixAudio);
    disconnect(bus, &EventManager::inputAGC, this, &ZvAudioMixFilter::SlotsAGC);
}

void ZvAudioMixFilter::ShareChannel(int64_t channel, const QString& prefix)
{
    auto share = std::make_unique<ZvMixedChannelSound>();
    share->SetName(prefix, int32_t(channel));
    m_shares[channel] = std::move(share);
}

ZvFilter* ZvAudioMixFilter::SharedChannel(int64_t channel) const
{
    auto it = m_shares.find(channel);
    return it == m_shares.end() ? nullptr : it->second.get();
}

int ZvAudioMixFilter::Start()
{
    ConnectBus();
    for (auto& share : m_shares)
        share.second->Start();
    if (!m_pClock) {
        m_pClock = std::make_unique<ZvAudioMinExFilter>(m_iSampleRate, m_iChannels, m_iBits, m_iSamplesPerBlock, this);
        if (m_clocking == Clocking::OwnThread)
            m_pClock->start();
    }
    return ZvFilter::Start();
}

int ZvAudioMixFilter::Stop()
{
    DisconnectBus();
    if (m_pClock) {
        m_pClock->Stop();
        m_pClock.reset();
    }
    for (auto& share : m_shares)
        share.second->Stop();
    {
        std::lock_guard<std::mutex> lock(m_volumeLock);
        m_volumes.clear();
    }
    // The registry is called without the volume lock: players take that lock
    // inside their deliveries, which run under their next-list locks, which the
    // registry takes after its own.
    return ZvFilter::Stop();
}

int ZvAudioMixFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_AUDIO || !frame->m_pData || frame->m_iLength <= 0)
        return 0;
    // The frame is shared with the other next filters of the player: the volume
    // goes onto the mixer's own copy. A channel outside the mix gets one too: a
    // switch on a programme picture may take its sound from a moment ago.
    ZvFrameHolder own = CopyFrameHolder(frame);
    const SoundConsoleEvents::ChangeVolume volume = GetVolume(frame->m_llChannel);
    ApplyVolume(*own, volume.fVolume, volume.nLeftPercent, volume.nRightPercent);

    std::lock_guard<std::mutex> lock(m_mixLock);
    ShadowSound(own);
    auto r = m_resamplers.find(own->m_llChannel);
    if (r != m_resamplers.end())
        ResampleAudio(own, r->second.get());
    else
        KeepSound(own);
    return 0;
}

void ZvAudioMixFilter::ShadowSound(const ZvFrameHolder& frame)
{
    const int64_t channel = frame->m_llChannel;
    auto share = m_shares.find(channel);
    if (share == m_shares.end() || !share->second->IsListened())
        return;
    Shadow& shadow = m_shadows[channel];
    if (!shadow.queue) {
        shadow.queue = std::make_unique<ZvFrameQueue>();
        shadow.resampler = std::make_unique<FFmpegAudioResampler>();
    }
    // A header of its own, taken before the mix places its copy (which moves the stamp): the mix's
    // queue or the kept sound shares the bytes, and each moves its own read offset.
    ZvFrameHolder own = ShareFrameHolder(frame);
    ZvFrameHolder mixed = ToMixFormat(own, shadow.resampler.get());
    if (!mixed || shadow.queue->Span() > kMaxQueueSpanMs)
        return;
    PlaceOnTimeLine(shadow.line, *mixed);
    shadow.queue->PushBack(mixed);
}

void ZvAudioMixFilter::KeepSound(ZvFrameHolder& frame)
{
    std::deque<ZvFrameHolder>& kept = m_kept[frame->m_llChannel];
    kept.push_back(frame);
    while (kept.size() > 1 && int32_t(frame->m_uiTimestamp - kept.front()->m_uiTimestamp) > kKeptSoundMs)
        kept.pop_front();
}

int ZvAudioMixFilter::ResampleAudio(ZvFrameHolder& frame, FFmpegAudioResampler* resampler)
{
    auto q = m_queues.find(frame->m_llChannel);
    const bool native = frame->m_iAudioChannels == m_iChannels && frame->m_iSampleRate == m_iSampleRate;
    // Sound already in the mix format stops queueing beyond 1000 ms.
    if (native && (q == m_queues.end() || q->second->Span() > kMaxQueueSpanMs))
        return 0;
    ZvFrameHolder mixed = ToMixFormat(frame, resampler);
    if (!mixed)
        return -1;
    if (q != m_queues.end()) {
        PlaceOnTimeLine(m_timeLines[mixed->m_llChannel], *mixed);
        q->second->PushBack(mixed);
    }
    return 0;
}

ZvFrameHolder ZvAudioMixFilter::ToMixFormat(ZvFrameHolder& frame, FFmpegAudioResampler* resampler)
{
    if (frame->m_iAudioChannels == m_iChannels && frame->m_iSampleRate == m_iSampleRate)
        return frame;
    if (resampler->isOpen() &&
        (resampler->inRate() != frame->m_iSampleRate || resampler->inChannels() != frame->m_iAudioChannels ||
         resampler->outRate() != m_iSampleRate || resampler->outChannels() != m_iChannels))
        resampler->close();
    if (!resampler->isOpen() &&
        !resampler->open(frame->m_iSampleRate, frame->m_iAudioChannels, m_iSampleRate, m_iChannels)) {
        ZVLOG_WARNING_REPEATED("FFmpegAudioResampler open failed.");
        return ZvFrameHolder();
    }
    uint8_t* converted = nullptr;
    int32_t convertedLength = 0;
    if (!resampler->resample(frame->m_pData, frame->m_iLength, converted, convertedLength)) {
        ZVLOG_WARNING_REPEATED("resample failed.");
        return ZvFrameHolder();
    }
    ZvFrameHolder mixed = CloneFrameHolder(frame);
    mixed->m_iSampleRate = m_iSampleRate;
    mixed->m_iAudioChannels = m_iChannels;
    mixed->m_pData = converted;
    mixed->m_iLength = convertedLength;
    mixed->m_iReadOffset = 0;
    return mixed;
}

void ZvAudioMixFilter::PlaceOnTimeLine(TimeLine& line, CFrameHolder& frame)
{
    const int32_t frameBytes = m_iChannels * m_iBits / 8;
    const uint64_t samples = frameBytes > 0 ? uint64_t(std::max(frame.m_iLength, 0) / frameBytes) : 0;
    const uint32_t predicted = line.anchor + uint32_t(line.samples * 1000 / uint64_t(m_iSampleRate));
    const int32_t late = int32_t(frame.m_uiTimestamp - predicted);
    const bool pastGap = late > kStampGapMs;
    // Frames released faster than real time after a late one are its player catching up.
    const bool catchingUp = int32_t(frame.m_uiTimestamp - line.lastStamp) < int32_t(line.lastMs) - kStampToleranceMs;
    const bool gap = pastGap && line.lastPastGap && !catchingUp;
    line.lastPastGap = pastGap;
    line.lastStamp = frame.m_uiTimestamp;
    line.lastMs = uint32_t(samples * 1000 / uint64_t(m_iSampleRate));
    if (!line.valid || late < -kStampToleranceMs || gap) {
        // The first frame, a stamp earlier than its samples allow (the anchor was late), or a gap
        // in the channel's sound (placed by the count, the sound after it would only be dropped as
        // too old, though it goes with the pictures of its own time): the stamps start the count
        // again. A late frame that its successors follow at once is a late release: they catch up
        // with the count, and starting again from each of them would break the sound.
        const uint32_t lastStamp = line.lastStamp;
        const uint32_t lastMs = line.lastMs;
        line = TimeLine();
        line.valid = true;
        line.anchor = frame.m_uiTimestamp;
        line.lastStamp = lastStamp;
        line.lastMs = lastMs;
    } else {
        // A stamp a little late is the player's release running late, not the sound: the sample
        // count places the frame. Stamps that stay late for half a second move the count on.
        frame.m_uiTimestamp = predicted;
        line.minLate = std::min(line.minLate, late);
        line.windowSamples += samples;
        if (line.windowSamples >= uint64_t(m_iSampleRate / 2)) {
            if (line.minLate > kStampToleranceMs)
                line.anchor += uint32_t(line.minLate);
            line.minLate = std::numeric_limits<int32_t>::max();
            line.windowSamples = 0;
        }
    }
    line.samples += samples;
}

void ZvAudioMixFilter::MixAudio(ZvFrameHolder& block)
{
    MixAudioFrameEx(block);
    if (m_bPreprocess.load())
        m_pDenoiser->Process(block->m_pData, block->m_iLength);
    const SoundConsoleEvents::ChangeVolume master = GetVolume(GetIndex());
    ApplyVolume(*block, master.fVolume, master.nLeftPercent, master.nRightPercent);
    block->m_llChannel = GetIndex();
    DeliverToNextLocked(block);
    for (auto& [share, part] : m_shareBlocks)
        share->Deliver(part);
    m_shareBlocks.clear();
}

void ZvAudioMixFilter::MixAudioFrameEx(ZvFrameHolder& block)
{
    std::lock_guard<std::mutex> lock(m_mixLock);
    m_shareBlocks.clear();
    if (m_waiting) {
        const uint32_t now = platform::timeGetTime();
        if (int32_t(now - m_waitingSince) >= kPictureWaitMs)
            SettleWaitingChange(now);  // a channel without pictures: its sound comes all the same
    }
    if (!block->m_pData || block->m_iLength <= 0)
        return;
    if (!m_queues.empty() || !m_leaving.empty()) {
        std::vector<int32_t> sum(size_t(block->m_iLength / 2), 0);
        for (auto& entry : m_queues)
            MixChannel(*entry.second, *block, sum, block->m_iLength);
        MixLeavingChannels(*block, sum);
        LimitInto(sum, *block);
    }
    MakeShares(*block);
}

void ZvAudioMixFilter::LimitInto(const std::vector<int32_t>& sum, CFrameHolder& block)
{
    // A clipped sample sets the gain to what would just have fitted; the gain recovers by 1/32 of
    // its distance to 1 per sample.
    double gain = 1.0;
    for (size_t i = 0; i < sum.size() && int32_t(2 * i + 1) < block.m_iLength; ++i) {
        const int32_t v = int32_t(double(sum[i]) * gain);
        int32_t out = v;
        if (v > 32767) {
            out = 32767;
            gain = 32767.0 / v;
        } else if (v < -32768) {
            out = -32768;
            gain = -32768.0 / v;
        }
        WriteSample(block.m_pData + 2 * i, out);
        if (gain < 1.0)
            gain += (1.0 - gain) * 0.03125;
    }
}

void ZvAudioMixFilter::MakeShares(const CFrameHolder& block)
{
    for (auto& [channel, share] : m_shares) {
        auto shadow = m_shadows.find(channel);
        if (!share->IsListened()) {
            if (shadow != m_shadows.end())
                m_shadows.erase(shadow);  // nobody listens: the channel's own placement goes
            continue;
        }
        std::vector<int32_t> part(size_t(block.m_iLength / 2), 0);
        if (shadow != m_shadows.end())
            MixChannel(*shadow->second.queue, block, part, block.m_iLength);
        ZvFrameHolder out = CreateFrameHolder();
        out->m_iMediaType = ZV_MEDIA_AUDIO;
        out->m_iAudioChannels = m_iChannels;
        out->m_iSampleRate = m_iSampleRate;
        out->m_iSampleBits = m_iBits;
        out->m_uiTimestamp = block.m_uiTimestamp;
        out->m_llChannel = channel;
        out->AllocData(block.m_iLength);
        LimitInto(part, *out);
        m_shareBlocks.emplace_back(share.get(), out);
    }
}

void ZvAudioMixFilter::MixChannel(ZvFrameQueue& queue, const CFrameHolder& block, std::vector<int32_t>& sum,
                                  int32_t limit)
{
    const int32_t frameBytes = m_iChannels * m_iBits / 8;
    int32_t need = std::min(limit, block.m_iLength);
    int32_t position = 0; // in samples
    bool aligned = false;
    while (!queue.IsEmpty()) {
        ZvFrameHolder head = queue.Front();
        // Older than the block by more than 300 ms (compared across the
        // clock's wrap): too late to be heard with the picture.
        if (int32_t(block.m_uiTimestamp - (head->m_uiTimestamp + kStaleAudioMs)) > 0) {
            ZVLOG_WARNING_REPEATED("delete stTempFrame");
            queue.PopFront();
            continue;
        }
        const int32_t available = head->m_iLength - head->m_iReadOffset;
        if (!head->m_pData || head->m_iReadOffset < 0 || available <= 0) {
            queue.PopFront(); // nothing (left) to read in it
            continue;
        }
        if (!aligned && frameBytes > 0) {
            // The channel's sound enters the block kMixDelayMs after its own time. A channel
            // that ran dry and so fell behind skips what it can no longer play in time;
            // one that is ahead starts later in the block. So a late delivery costs a
            // dropout, never a lasting delay of the sound behind the picture.
            aligned = true;
            const double lagMs = double(int32_t(block.m_uiTimestamp - head->m_uiTimestamp)) -
                                 double(head->m_iReadOffset / frameBytes) * 1000.0 / m_iSampleRate;
            const double offMs = lagMs - kMixDelayMs;
            const int32_t offBytes = int32_t(std::fabs(offMs) * m_iSampleRate / 1000.0) * frameBytes;
            if (offMs > kAlignToleranceMs) {
                DropBytes(queue, offBytes);
                continue;
            }
            if (offMs < -kAlignToleranceMs) {
                if (offBytes >= need)
                    break; // nothing of this channel in this block
                need -= offBytes;
                position += offBytes / 2;
            }
        }
        const uint8_t* from = head->m_pData + head->m_iReadOffset;
        if (need < available) {
            for (int32_t k = 0; k < need / 2; ++k)
                sum[size_t(position + k)] += ReadSample(from + 2 * k);
            head->m_iReadOffset += need;
            break;
        }
        for (int32_t k = 0; k < available / 2; ++k)
            sum[size_t(position + k)] += ReadSample(from + 2 * k);
        queue.PopFront();
        need -= available;
        position += available / 2;
        if (need == 0)
            break;
    }
}

void ZvAudioMixFilter::MixLeavingChannels(const CFrameHolder& block, std::vector<int32_t>& sum)
{
    const int32_t frameBytes = m_iChannels * m_iBits / 8;
    for (auto it = m_leaving.begin(); it != m_leaving.end();) {
        const int32_t msLeft = int32_t(it->endsAt - block.m_uiTimestamp);
        if (msLeft <= 0 || frameBytes <= 0) {
            it = m_leaving.erase(it);
            continue;
        }
        const int64_t framesLeft = (int64_t(msLeft) * m_iSampleRate + 999) / 1000;
        const int32_t limit = int32_t(std::min<int64_t>(framesLeft * frameBytes, block.m_iLength));
        MixChannel(*it->queue, block, sum, limit);
        if (limit < block.m_iLength)
            it = m_leaving.erase(it);
        else
            ++it;
    }
}

void ZvAudioMixFilter::DropBytes(ZvFrameQueue& queue, int32_t bytes)
{
    while (bytes > 0 && !queue.IsEmpty()) {
        ZvFrameHolder head = queue.Front();
        const int32_t available = head->m_iLength - head->m_iReadOffset;
        if (bytes < available) {
            head->m_iReadOffset += bytes;
            return;
        }
        bytes -= std::max(available, 0);
        queue.PopFront();
    }
}

void ZvAudioMixFilter::ApplyVolume(CFrameHolder& frame, float volume, int left, int right)
{
    if (!frame.m_pData)
        return;
    const float leftFactor = float(left) / 100.0f;
    const float rightFactor = float(right) / 100.0f;
    double gain = 1.0;
    const int32_t samples = frame.m_iLength / 2;
    for (int32_t k = 0; k < samples; ++k) {
        uint8_t* p = frame.m_pData + 2 * k;
        const float factor = (k % 2 == 0) ? leftFactor : rightFactor;
        const double y = std::trunc(double(float(ReadSample(p)) * volume) * gain * double(factor));
        int32_t out;
        if (y < -32768.0) {
            out = -32768;
            gain = -32768.0 / y;
        } else if (y > 32767.0) {
            out = 32767;
            gain = 32767.0 / y;
        } else {
            out = int32_t(y);
        }
        WriteSample(p, out);
        if (gain < 1.0)
            gain += (1.0 - gain) * 0.03125;
    }
}

SoundConsoleEvents::ChangeVolume ZvAudioMixFilter::GetVolume(int64_t channel)
{
    std::lock_guard<std::mutex> lock(m_volumeLock);
    auto it = m_volumes.find(channel);
    if (it != m_volumes.end())
        return it->second;
    SoundConsoleEvents::ChangeVolume none;
    none.nChannel = channel;
    none.fVolume = 1.0f;
    none.nLeftPercent = 100;
    none.nRightPercent = 100;
    return none;
}

std::vector<int64_t> ZvAudioMixFilter::MixedChannels()
{
    std::lock_guard<std::mutex> lock(m_mixLock);
    std::vector<int64_t> channels;
    for (const auto& entry : m_queues)
        channels.push_back(entry.first);
    return channels;
}

int ZvAudioMixFilter::QueuedFrames(int64_t channel)
{
    std::lock_guard<std::mutex> lock(m_mixLock);
    auto it = m_queues.find(channel);
    return it == m_queues.end() ? -1 : it->second->Count();
}

bool ZvAudioMixFilter::IsSwitchWaiting()
{
    std::lock_guard<std::mutex> lock(m_mixLock);
    return m_waiting != nullptr;
}

void ZvAudioMixFilter::SlotsChangeVolume(const SoundConsoleEvents::ChangeVolume& volume)
{
    if (!IsMine(volume.nMixIndex))
        return;
    std::lock_guard<std::mutex> lock(m_volumeLock);
    auto it = m_volumes.find(volume.nChannel);
    if (it == m_volumes.end()) {
        m_volumes.emplace(volume.nChannel, volume);
        return;
    }
    if (volume.bVolumeValid)
        it->second.fVolume = volume.fVolume;
    if (volume.nBalanceType == 2)
        it->second.nLeftPercent = volume.nLeftPercent;
    else if (volume.nBalanceType == 1)
        it->second.nRightPercent = volume.nRightPercent;
}

void ZvAudioMixFilter::SlotsSetMixAudio(const SoundConsoleEvents::SetMixAudio& mix)
{
    if (!IsMine(mix.nMixIndex))
        return;
    std::lock_guard<std::mutex> lock(m_mixLock);
    ChangeMix(mix, platform::timeGetTime());
}

void ZvAudioMixFilter::FollowProgramme()
{
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg || !cfg->m_audioFollowVideo.load())
        return;
    // The window's cuts drop a running transition first, which waits for an end under way and for
    // this call in it: their own change of the mix comes after this one, whichever thread is first.
    std::lock_guard<std::mutex> lock(m_mixLock);
    const int64_t programme = cfg->m_iPGMIndex.load();
    // The mix as it stands once a change still waiting for its picture is made.
    auto mixedAfterWaiting = [this](int64_t channel) {
        if (m_waiting && m_waiting->listAdd.contains(channel))
            return true;
        if (m_waiting && m_waiting->listRemove.contains(channel))
            return false;
        return IsMixed(channel);
    };
    SoundConsoleEvents::SetMixAudio mix;
    mix.nMixIndex = int(GetIndex());
    for (int64_t channel = ZvBusLinks::kFirstChannel; channel <= ZvBusLinks::kLastChannel; ++channel)
        if (channel != programme && mixedAfterWaiting(channel))
            mix.listRemove.append(channel);
    if (programme >= ZvBusLinks::kFirstChannel && programme <= ZvBusLinks::kLastChannel && !mixedAfterWaiting(programme))
        mix.listAdd.append(programme);
    // Nothing to change leaves a channel already playing (and a change on its way) as it is.
    if (mix.listAdd.isEmpty() && mix.listRemove.isEmpty())
        return;
    ChangeMix(mix, platform::timeGetTime());
}

void ZvAudioMixFilter::ChangeMix(const SoundConsoleEvents::SetMixAudio& mix, uint32_t now)
{
    SettleWaitingChange(now);  // the operator has moved on
    if (FollowsShownPicture(mix, now)) {
        ApplyChange(mix, m_shown.since);
    } else if (FollowsNextPicture(mix)) {
        m_waiting = std::make_unique<SoundConsoleEvents::SetMixAudio>(mix);
        m_waitingSince = now;
    } else {
        // A channel's sound reaches the blocks kMixDelayMs after it was released, so a channel
        // taken out now still plays what it released until now: it leaves the blocks at now +
        // kMixDelayMs, where a channel added now starts with what it released from now on.
        ApplyChange(mix, now + uint32_t(kMixDelayMs));
    }
}

void ZvAudioMixFilter::ProgrammePictureShown(qint64 channel, quint32 timestamp)
{
    std::lock_guard<std::mutex> lock(m_mixLock);
    m_shown.valid = true;
    m_shown.channel = channel;
    m_shown.since = timestamp;
    if (m_waiting && m_waiting->listAdd.contains(channel)) {
        const std::unique_ptr<SoundConsoleEvents::SetMixAudio> change = std::move(m_waiting);
        ApplyChange(*change, timestamp);
    }
}

bool ZvAudioMixFilter::FollowsNextPicture(const SoundConsoleEvents::SetMixAudio& mix) const
{
    if (!m_shown.valid || !IsMixed(m_shown.channel) || !mix.listRemove.contains(m_shown.channel) ||
        mix.listAdd.contains(m_shown.channel))
        return false;
    for (qint64 channel : mix.listAdd)
        if (!IsMixed(channel))
            return true;
    return false;
}

bool ZvAudioMixFilter::FollowsShownPicture(const SoundConsoleEvents::SetMixAudio& mix, uint32_t now) const
{
    const int32_t age = int32_t(now - m_shown.since);
    return m_shown.valid && !IsMixed(m_shown.channel) && mix.listAdd.contains(m_shown.channel) && age >= 0 &&
           age <= kPictureWaitMs;
}

void ZvAudioMixFilter::SettleWaitingChange(uint32_t now)
{
    if (!m_waiting)
        return;
    const std::unique_ptr<SoundConsoleEvents::SetMixAudio> change = std::move(m_waiting);
    ApplyChange(*change, now + uint32_t(kMixDelayMs));
}

void ZvAudioMixFilter::ApplyChange(const SoundConsoleEvents::SetMixAudio& mix, uint32_t switchAt)
{
    // A channel named in both lists starts again empty.
    for (qint64 channel : mix.listRemove) {
        auto q = m_queues.find(channel);
        if (q != m_queues.end()) {
            if (mix.listAdd.contains(channel))
                q->second->Clear();
            else
                m_leaving.push_back(Leaving{channel, std::move(q->second), switchAt});
            m_queues.erase(q);
            m_timeLines.erase(channel);
            ZVLOG_WARNING("delete pstQueue ");
        }
        auto r = m_resamplers.find(channel);
        if (r != m_resamplers.end()) {
            r->second->close();
            m_resamplers.erase(r);
            ZVLOG_WARNING("delete FFmpegAudioResampler ");
        }
    }
    for (qint64 channel : mix.listAdd) {
        if (m_queues.find(channel) == m_queues.end()) {
            m_queues.emplace(channel, std::make_unique<ZvFrameQueue>());
            ZVLOG_WARNING("new pstQueue ");
        }
        if (m_resamplers.find(channel) == m_resamplers.end())
            m_resamplers.emplace(channel, std::make_unique<FFmpegAudioResampler>());
        ReplayKeptSound(channel, switchAt);
        m_kept.erase(channel);
    }
}

void ZvAudioMixFilter::ReplayKeptSound(int64_t channel, uint32_t switchAt)
{
    auto kept = m_kept.find(channel);
    auto q = m_queues.find(channel);
    auto r = m_resamplers.find(channel);
    if (kept == m_kept.end() || q == m_queues.end() || r == m_resamplers.end() || !q->second->IsEmpty())
        return;
    // Sound released at t is heard in the block at t + kMixDelayMs.
    const uint32_t from = switchAt - uint32_t(kMixDelayMs);
    for (ZvFrameHolder& frame : kept->second) {
        const int32_t frameBytes = frame->m_iAudioChannels * frame->m_iSampleBits / 8;
        if (frameBytes <= 0 || frame->m_iSampleRate <= 0)
            continue;
        const int64_t samples = frame->m_iLength / frameBytes;
        const uint32_t ends = frame->m_uiTimestamp + uint32_t(samples * 1000 / frame->m_iSampleRate);
        if (int32_t(ends - from) > 0)
            ResampleAudio(frame, r->second.get());
    }
    // The first frame queued may start before the switch: its part before the switch stays
    // unheard, as the channel leaving plays up to there.
    ZvFrameQueue& queue = *q->second;
    const ZvFrameHolder head = queue.Front();
    const int32_t mixFrameBytes = m_iChannels * m_iBits / 8;
    if (head && mixFrameBytes > 0) {
        const int32_t early = int32_t(from - head->m_uiTimestamp);
        if (early > 0)
            DropBytes(queue, int32_t(int64_t(early) * m_iSampleRate / 1000) * mixFrameBytes);
    }
}

void ZvAudioMixFilter::SlotsAGC(qlonglong mixIndex, bool on)
{
    if (!IsMine(mixIndex))
        return;
    m_bPreprocess.store(on);
}

void ZvAudioMixFilter::SlotsNotifyMixAudioClearData(qlonglong mixIndex, qlonglong channel)
{
    if (!IsMine(mixIndex))
        return;
    std::lock_guard<std::mutex> lock(m_mixLock);
    auto q = m_queues.find(channel);
    if (q != m_queues.end()) {
        // A channel retrying a stream that keeps failing is cleared at every attempt with
        // nothing queued: only a clear that drops sound is logged.
        const bool dropsSound = q->second->Count() > 0;
        q->second->Clear();
        m_timeLines.erase(channel);
        if (dropsSound)
            ZVLOG_WARNING("clear %d  pstQueue ", int(channel));
    }
    m_kept.erase(channel);
    m_shadows.erase(channel);
    for (auto& leaving : m_leaving)
        if (leaving.channel == channel)
            leaving.queue->Clear();
}
