#include "mixing/ZVDelayFilter.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "framework/ZvPixelFormat.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kBlackLuma = 16;    // video range, as the encoders take YUV420P
constexpr uint8_t kBlackChroma = 128;

int32_t ChromaWidth(int32_t width) { return (width + 1) / 2; }
int32_t ChromaHeight(int32_t height) { return (height + 1) / 2; }

void FillBlack(uint8_t* destination, int32_t width, int32_t height)
{
    const size_t luma = size_t(width) * size_t(height);
    const size_t chroma = size_t(ChromaWidth(width)) * size_t(ChromaHeight(height));
    std::memset(destination, kBlackLuma, luma);
    std::memset(destination + luma, kBlackChroma, 2 * chroma);
}

// A stamp this much earlier than the last of its kind handed on starts a new time line.
constexpr int32_t kNewTimeLineMs = 1000;

// Clock readings and timestamps compared across the 32-bit wrap: a is later than b.
bool IsLater(uint32_t a, uint32_t b)
{
    return int32_t(a - b) > 0;
}

int64_t BytesPerSample(const CFrameHolder& sound)
{
    return std::max(1, sound.m_iAudioChannels) * std::max(1, sound.m_iSampleBits / 8);
}

int64_t SampleRate(const CFrameHolder& sound)
{
    return sound.m_iSampleRate > 0 ? sound.m_iSampleRate : 48000;
}

// How long a block of sound plays, in whole milliseconds.
uint32_t SoundMs(const CFrameHolder& sound)
{
    return uint32_t(int64_t(std::max(sound.m_iLength, 0)) / BytesPerSample(sound) * 1000 / SampleRate(sound));
}

// The programme taken so far (its newest stamp or end; -1: nothing yet) has reached `stamp`.
bool ReachedBy(uint32_t stamp, int64_t programme)
{
    return programme >= 0 && !IsLater(stamp, uint32_t(programme));
}

} // namespace

ZVDelayFilter::ZVDelayFilter(int32_t reserved, int32_t storageMode, int32_t delayMs, const QString& folder,
                             int32_t width, int32_t height, int32_t sampleRate, int32_t channels, Release release,
                             int64_t fileLimit)
    : ZvFilter(false),
      m_iStorageMode(storageMode),
      m_iDelayMs(delayMs),
      m_release(release),
      m_diskVideo(folder, fileLimit),
      m_diskAudio(folder, fileLimit)
{
    Q_UNUSED(reserved);
    Q_UNUSED(width);
    Q_UNUSED(height);
    Q_UNUSED(sampleRate);
    Q_UNUSED(channels);
}

ZVDelayFilter::~ZVDelayFilter()
{
    m_bStop.store(true);
    if (m_releaseThread.joinable())
        m_releaseThread.join();
    ClearQueues();
    FreeConverter();
}

int ZVDelayFilter::Start()
{
    if (m_iStorageMode == kDiskStorage) {
        const int removed = ZvShareDiskRawFrameQueue::RemoveLeftoverFiles(m_diskVideo.Folder());
        if (removed > 0)
            ZVLOG_WARNING("removed %d temporary files left in %s", removed, qPrintable(m_diskVideo.Folder()));
    }
    if (m_release == Release::OwnThread && !m_releaseThread.joinable()) {
        m_bStop.store(false);
        m_releaseThread = std::thread([this] { ReleaseLoop(); });
    }
    return ZvFilter::Start();
}

int ZVDelayFilter::Stop()
{
    m_bStop.store(true);
    if (m_releaseThread.joinable())
        m_releaseThread.join();
    ClearQueues();
    return ZvFilter::Stop();
}

void ZVDelayFilter::ClearQueues()
{
    m_diskVideo.Clear();
    m_diskAudio.Clear();
    m_memVideo.Clear();
    m_memAudio.Clear();
    {
        std::lock_guard<std::mutex> lock(m_audioLock);
        m_currentAudio.reset();
    }
    {
        std::lock_guard<std::mutex> lock(m_videoLock);
        m_currentVideo.reset();
    }
    std::lock_guard<std::mutex> lock(m_fillLock);
    m_heldPicture.reset();
}

void ZVDelayFilter::SetSource(int32_t channel)
{
    m_iSource.store(channel);
}

// ------------------------------------------------------------------------------------------
// Input
// ------------------------------------------------------------------------------------------

int ZVDelayFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame)
        return 0;
    if (frame->m_llChannel == 0) {
        std::lock_guard<std::mutex> catchUp(m_catchUpLock);
        if (!m_bUndelayed.load()) {
            ZvFrameHolder kept = frame;
            if (frame->m_iMediaType == ZV_MEDIA_VIDEO)
                kept = MakeYUVPicture(*frame);
            else if (frame->m_iMediaType != ZV_MEDIA_AUDIO)
                kept.reset();
            if (!kept)
                return 0;
            (kept->m_iMediaType == ZV_MEDIA_AUDIO ? m_llNewestAudioIn : m_llNewestVideoIn).store(kept->m_uiTimestamp);
            if (kept->m_iMediaType == ZV_MEDIA_AUDIO)
                m_llNewestAudioEnd.store(uint32_t(kept->m_uiTimestamp + SoundMs(*kept)));
            if (Queue(kept)) {
                StandIn(kept);
                return 0;
            }
            StopDelayingAfterDiskFailure();
        }
        // Undelayed: the programme goes on at once (this frame too, which the disk did not take).
        if (m_iSource.load() == 0)
            PassThrough(frame);
        return 0;
    }
    const int32_t source = m_iSource.load();
    if (source > 0 && frame->m_llChannel == source)
        PassThrough(frame);
    return 0;
}

bool ZVDelayFilter::Queue(const ZvFrameHolder& kept)
{
    const bool video = kept->m_iMediaType == ZV_MEDIA_VIDEO;
    if (m_iStorageMode == kDiskStorage)
        return (video ? m_diskVideo : m_diskAudio).Enqueue(kept);
    (video ? m_memVideo : m_memAudio).PushBack(kept);
    return true;
}

void ZVDelayFilter::StandIn(const ZvFrameHolder& kept)
{
    if (m_bDelayReached.load())
        return;
    std::lock_guard<std::mutex> lock(m_fillLock);
    const uint32_t ts = kept->m_uiTimestamp;
    ZvFrameHolder standIn;
    if (kept->m_iMediaType == ZV_MEDIA_VIDEO) {
        if (m_llPictureFillEnd < 0) {
            m_llPictureFillEnd = uint32_t(ts + uint32_t(m_iDelayMs));
            m_heldPicture = kept;
        }
        if (IsLater(uint32_t(m_llPictureFillEnd), ts)) {
            standIn = ShareFrameHolder(m_heldPicture);
            standIn->m_uiTimestamp = ts;
        } else {
            m_bPicturesFilled = true;
        }
    } else {
        const int64_t rate = kept->m_iSampleRate > 0 ? kept->m_iSampleRate : 48000;
        if (m_llSilenceOwed < 0)
            m_llSilenceOwed = int64_t(m_iDelayMs) * rate / 1000;
        const int64_t bytesPerSample = std::max(1, kept->m_iAudioChannels) * std::max(1, kept->m_iSampleBits / 8);
        const int64_t samples = std::min<int64_t>(kept->m_iLength / bytesPerSample, m_llSilenceOwed);
        if (samples > 0) {
            m_llSilenceOwed -= samples;
            standIn = Silence(*kept, samples);
        }
    }
    if (standIn && m_iSource.load() == 0)
        DeliverInOrder(standIn);
    // A kind not seen yet does not hold the delay back; one seen must have been stood in for.
    const bool picturesDone = m_llPictureFillEnd < 0 || m_bPicturesFilled;
    const bool soundDone = m_llSilenceOwed <= 0;
    if (!picturesDone || !soundDone || m_bDelayReached.exchange(true))
        return;
    if (m_iStorageMode != kDiskStorage) {
        if (kept->m_iMediaType == ZV_MEDIA_VIDEO)
            ZVLOG_WARNING("Dealy video size    is:%d", m_memVideo.Count());
        else
            ZVLOG_WARNING("Dealy audio size    is:%d", m_memAudio.Count());
    }
}

ZvFrameHolder ZVDelayFilter::Silence(const CFrameHolder& sound, int64_t samples)
{
    ZvFrameHolder quiet = CreateFrameHolder();
    quiet->m_iMediaType = ZV_MEDIA_AUDIO;
    quiet->m_llChannel = sound.m_llChannel;
    quiet->m_uiTimestamp = sound.m_uiTimestamp;
    quiet->m_iAudioChannels = sound.m_iAudioChannels;
    quiet->m_iSampleRate = sound.m_iSampleRate;
    quiet->m_iSampleBits = sound.m_iSampleBits;
    quiet->AllocData(int32_t(samples * std::max(1, sound.m_iAudioChannels) * std::max(1, sound.m_iSampleBits / 8)));
    return quiet;
}

void ZVDelayFilter::StopDelayingAfterDiskFailure()
{
    bool expected = false;
    if (!m_bUndelayed.compare_exchange_strong(expected, true))
        return;
    ZVLOG_ERROR("delayed live stopped: the programme could not be written to the folder %s (disk full or not "
                "writable); it goes on undelayed",
                qPrintable(m_diskVideo.Folder()));
    // What was held is dropped with its files; a release step in progress finishes first.
    {
        std::lock_guard<std::mutex> lock(m_audioLock);
        m_currentAudio.reset();
        m_diskAudio.Clear();
    }
    std::lock_guard<std::mutex> lock(m_videoLock);
    m_currentVideo.reset();
    m_diskVideo.Clear();
}

void ZVDelayFilter::PassThrough(const ZvFrameHolder& frame)
{
    ZvFrameHolder out = frame->m_iMediaType == ZV_MEDIA_VIDEO ? MakeYUVPicture(*frame) : CopyFrameHolder(frame);
    if (out)
        DeliverInOrder(out);
}

void ZVDelayFilter::DeliverInOrder(ZvFrameHolder& frame)
{
    std::lock_guard<std::mutex> lock(m_outLock);
    int64_t& last = frame->m_iMediaType == ZV_MEDIA_VIDEO ? m_llLastVideoOut : m_llLastAudioOut;
    if (last >= 0) {
        const int32_t ahead = int32_t(frame->m_uiTimestamp - uint32_t(last));
        if (ahead <= 0 && ahead > -kNewTimeLineMs)
            frame->m_uiTimestamp = uint32_t(last) + 1;
    }
    last = frame->m_uiTimestamp;
    DeliverToNextLocked(frame);
}

// ------------------------------------------------------------------------------------------
// Pictures
// ------------------------------------------------------------------------------------------

int32_t ZVDelayFilter::YUV420PSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int64_t size = int64_t(width) * height + 2 * int64_t(ChromaWidth(width)) * ChromaHeight(height);
    return size > INT32_MAX ? 0 : int32_t(size);
}

ZvFrameHolder ZVDelayFilter::MakeYUVPicture(const CFrameHolder& frame)
{
    const int32_t size = YUV420PSize(frame.m_iWidth, frame.m_iHeight);
    if (size <= 0)
        return ZvFrameHolder();
    ZvFrameHolder picture = CreateFrameHolder();
    picture->m_iMediaType = ZV_MEDIA_VIDEO;
    picture->m_iWidth = frame.m_iWidth;
    picture->m_iHeight = frame.m_iHeight;
    picture->m_uiTimestamp = frame.m_uiTimestamp;
    picture->m_iPictureKind = ZV_PICTURE_YUV;
    picture->m_iPixelFormat = ZV_PIXFMT_YUV420P;
    picture->m_llChannel = kDelayChannel;
    picture->AllocData(size);
    ConvertToYUV420P(frame, picture->m_pData);
    return picture;
}

bool ZVDelayFilter::ConvertToYUV420P(const CFrameHolder& frame, uint8_t* destination)
{
    const int32_t width = frame.m_iWidth;
    const int32_t height = frame.m_iHeight;
    const int32_t size = YUV420PSize(width, height);
    if (!destination || size <= 0)
        return false;
    const AVPixelFormat format = ZvToAvPixelFormat(frame.m_iPixelFormat);
    if (!ZvHoldsWholePicture(frame, format)) {
        // Nothing readable to convert: the copy shows black rather than stale or undefined bytes.
        FillBlack(destination, width, height);
        return false;
    }
    if (format == AV_PIX_FMT_YUV420P) {
        std::memcpy(destination, frame.m_pData, size_t(size));
        return true;
    }

    std::lock_guard<std::mutex> lock(m_convertLock);
    if (!m_pSws || width != m_iSwsWidth || height != m_iSwsHeight || frame.m_iPixelFormat != m_iSwsFormat) {
        FreeConverter();
        m_pSws = sws_getCachedContext(nullptr, width, height, format, width, height, AV_PIX_FMT_YUV420P,
                                      SWS_BICUBLIN, nullptr, nullptr, nullptr);
        m_iSwsWidth = width;
        m_iSwsHeight = height;
        m_iSwsFormat = frame.m_iPixelFormat;
    }
    bool converted = false;
    if (m_pSws) {
        const uint8_t* srcPlanes[4] = {nullptr, nullptr, nullptr, nullptr};
        int srcStrides[4] = {0, 0, 0, 0};
        const int32_t cw = ChromaWidth(width);
        uint8_t* u = destination + size_t(width) * size_t(height);
        uint8_t* v = u + size_t(cw) * size_t(ChromaHeight(height));
        uint8_t* dstPlanes[4] = {destination, u, v, nullptr};
        int dstStrides[4] = {width, cw, cw, 0};
        converted = av_image_fill_arrays(const_cast<uint8_t**>(srcPlanes), srcStrides, frame.m_pData, format, width,
                                         height, 1) >= 0 &&
                    sws_scale(m_pSws, srcPlanes, srcStrides, 0, height, dstPlanes, dstStrides) > 0;
    } else {
        ZVLOG_WARNING_REPEATED("sws_getCachedContext error ");
    }
    if (!converted) {
        FreeConverter();
        FillBlack(destination, width, height);
    }
    return converted;
}

void ZVDelayFilter::FreeConverter()
{
    if (m_pSws)
        sws_freeContext(m_pSws);
    m_pSws = nullptr;
    m_iSwsFormat = -1;
}

// ------------------------------------------------------------------------------------------
// Release
// ------------------------------------------------------------------------------------------

void ZVDelayFilter::ReleaseLoop()
{
    while (!m_bStop.load()) {
        platform::Sleep(1);
        SyncAudioTime();
    }
}

ZvFrameHolder ZVDelayFilter::PopAudio()
{
    return m_iStorageMode == kDiskStorage ? m_diskAudio.Dequeue() : m_memAudio.PopFront();
}

ZvFrameHolder ZVDelayFilter::PopVideo()
{
    return m_iStorageMode == kDiskStorage ? m_diskVideo.Dequeue() : m_memVideo.PopFront();
}

void ZVDelayFilter::ReleaseFrame(ZvFrameHolder& frame, uint32_t stamp)
{
    // Frames kept in memory are still shared with the programme player's other filters: the new
    // stamp goes into a header copy that shares the bytes.
    frame = ShareFrameHolder(frame);
    frame->m_uiTimestamp = stamp;
    DeliverInOrder(frame);
}

void ZVDelayFilter::SyncAudioTime()
{
    if (!m_bDelayReached.load() || m_bUndelayed.load())
        return;
    const uint32_t now = platform::timeGetTime();
    {
        std::lock_guard<std::mutex> lock(m_audioLock);
        if (m_bUndelayed.load())
            return;  // a catch-up came first
        if (!m_currentAudio)
            m_currentAudio = PopAudio();
        if (m_currentAudio) {
            const uint32_t ts = m_currentAudio->m_uiTimestamp;
            if (m_llStartTime < 0) {
                // The release starts a little after the programme reached the delay (this thread's
                // step, the picture that completed it). Started that much earlier, it holds the
                // delay and no more.
                const int64_t newest = m_llNewestAudioIn.load();
                const int32_t behind = newest >= 0 ? int32_t(uint32_t(newest) - (ts + uint32_t(m_iDelayMs))) : 0;
                m_llStartTime = uint32_t(now - uint32_t(std::max(0, behind)));
            }
            if (m_llAudioPosition.load() < 0) {
                m_llAudioPosition.store(ts);
                m_llBaseTimestamp = ts;
            }
            // Due at start + (ts - base); exact to the millisecond and safe across the wrap.
            const uint32_t due = uint32_t(ts - uint32_t(m_llBaseTimestamp)) + uint32_t(m_llStartTime);
            const int32_t wait = int32_t(due - now);
            // Never past the programme taken: while the programme bus player stands still (a busy
            // machine), the clock would let out frames the delay after a programme that has not
            // come yet, and the outputs, ahead of the programme's time line, would meet it again
            // stamped earlier than what they had when the delay stops. They wait with it instead.
            const bool taken =
                ReachedBy(ts + uint32_t(m_iDelayMs) + SoundMs(*m_currentAudio), m_llNewestAudioEnd.load());
            if (wait < 1 && taken) {
                if (wait < -kLateAudioMs)
                    ZVLOG_WARNING_REPEATED("delete auido frame and the index is:%lld", (long long)GetIndex());
                m_llAudioPosition.store(ts);
                if (m_iSource.load() == 0)
                    ReleaseFrame(m_currentAudio, ts + uint32_t(m_iDelayMs));
                m_currentAudio.reset();
            }
        }
    }
    ReleasePictures();
}

void ZVDelayFilter::ReleasePictures()
{
    std::lock_guard<std::mutex> lock(m_videoLock);
    while (!m_bUndelayed.load()) {
        if (!m_currentVideo)
            m_currentVideo = PopVideo();
        if (!m_currentVideo)
            break;
        const int64_t position = m_llAudioPosition.load();
        if (position >= 0 && IsLater(m_currentVideo->m_uiTimestamp, uint32_t(position)))
            break;
        const uint32_t delayed = m_currentVideo->m_uiTimestamp + uint32_t(m_iDelayMs);
        if (!ReachedBy(delayed, m_llNewestVideoIn.load()))
            break;  // not past the programme's pictures taken, as the sound
        if (m_iSource.load() == 0)
            ReleaseFrame(m_currentVideo, delayed);
        m_currentVideo.reset();
    }
}

void ZVDelayFilter::CatchUp()
{
    // No programme frame comes in meanwhile: one taken between the last let out and the switch
    // to undelayed would be queued and then dropped, a hole in the outputs' time line.
    std::lock_guard<std::mutex> catchUp(m_catchUpLock);
    if (!m_bDelayReached.load() || m_bUndelayed.load())
        return;
    {
        std::lock_guard<std::mutex> lock(m_audioLock);
        if (m_llStartTime < 0 || m_llNewestAudioEnd.load() < 0)
            return;  // the release has not begun: nothing is due yet
    }
    // The outputs are moved back to the programme next; what the programme bus player hands on
    // meanwhile goes out at once, on from here, instead of waiting out a delay nobody takes. Set
    // first, so the release thread lets out nothing past what is let out here.
    m_bUndelayed.store(true);
    CatchUpSound();
    CatchUpPictures();
    ClearQueues();
}

void ZVDelayFilter::CatchUpSound()
{
    // Up to the end of the newest sound taken, where the programme goes on: the block that
    // reaches past it goes cut short there (a delay need not be a whole number of blocks), so
    // the outputs' sound has neither a hole nor an overlap at the switch.
    std::lock_guard<std::mutex> lock(m_audioLock);
    const int64_t end = m_llNewestAudioEnd.load();
    for (;;) {
        if (!m_currentAudio)
            m_currentAudio = PopAudio();
        if (!m_currentAudio)
            break;
        const uint32_t ts = m_currentAudio->m_uiTimestamp;
        const uint32_t from = ts + uint32_t(m_iDelayMs);
        if (!ReachedBy(from + SoundMs(*m_currentAudio), end)) {
            if (IsLater(uint32_t(end), from)) {
                m_llAudioPosition.store(ts);
                ZvFrameHolder part = SoundUpTo(m_currentAudio, uint32_t(end) - from);
                if (part && m_iSource.load() == 0)
                    ReleaseFrame(part, from);
            }
            break;
        }
        m_llAudioPosition.store(ts);
        if (m_iSource.load() == 0)
            ReleaseFrame(m_currentAudio, from);
        m_currentAudio.reset();
    }
}

ZvFrameHolder ZVDelayFilter::SoundUpTo(const ZvFrameHolder& sound, uint32_t ms)
{
    const int64_t bytes = int64_t(ms) * SampleRate(*sound) / 1000 * BytesPerSample(*sound);
    if (bytes <= 0)
        return ZvFrameHolder();
    ZvFrameHolder part = CloneFrameHolder(sound);
    part->AllocDataUncleared(int32_t(std::min<int64_t>(bytes, sound->m_iLength)));
    std::memcpy(part->m_pData, sound->m_pData, size_t(part->m_iLength));
    return part;
}

void ZVDelayFilter::CatchUpPictures()
{
    // By the newest picture, not by the sound let out: a picture taken before the sound of its
    // time would be dropped otherwise, and the programme goes on with the picture after it.
    std::lock_guard<std::mutex> lock(m_videoLock);
    const int64_t newest = m_llNewestVideoIn.load();
    if (newest < 0)
        return;
    for (;;) {
        if (!m_currentVideo)
            m_currentVideo = PopVideo();
        if (!m_currentVideo)
            break;
        const uint32_t ts = m_currentVideo->m_uiTimestamp;
        if (IsLater(ts + uint32_t(m_iDelayMs), uint32_t(newest)))
            break;
        if (m_iSource.load() == 0)
            ReleaseFrame(m_currentVideo, ts + uint32_t(m_iDelayMs));
        m_currentVideo.reset();
    }
}

// ------------------------------------------------------------------------------------------
// State
// ------------------------------------------------------------------------------------------

int32_t ZVDelayFilter::QueuedVideoFrames()
{
    return m_iStorageMode == kDiskStorage ? m_diskVideo.Count() : m_memVideo.Count();
}

int32_t ZVDelayFilter::QueuedAudioFrames()
{
    return m_iStorageMode == kDiskStorage ? m_diskAudio.Count() : m_memAudio.Count();
}

int64_t ZVDelayFilter::QueuedBytes()
{
    if (m_iStorageMode == kDiskStorage)
        return m_diskVideo.TotalBytes() + m_diskAudio.TotalBytes();
    return int64_t(m_memVideo.TotalBytes() + m_memAudio.TotalBytes());
}
