/*
 * Buffers encoded packets between the encoder and the send thread of one live push. InputData puts
 * each accepted packet in the video or the audio queue, and the send thread takes them out through
 * the Pop and IsEmpty overrides, using the filter pointer that Start gives it. When video piles
 * up, DropForKeyFrame cuts both queues back to a common point in time, and m_bWaitingForKey holds
 * input off until a key frame can restart the picture. Input counts only after Start, and stopping
 * ends the consumer before the queues are emptied.
 */
#include "output/ZvRtmpOutputFilter.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "output/ZvOutputLog.h"
#include "output/ZvRtmpPusher.h"
#include "output/ZvRtmpSendThread.h"
#include "platform/ZvClock.h"

// The thinning is part of taking a packet in: its lines carry that operation's name.
#define ZV_INPUT_LOG(...) ZVLOG_WARNING_AS("ZvRtmpOutputFilter", "ZvRtmpOutputFilter::InputData", __VA_ARGS__)

ZvRtmpOutputFilter::ZvRtmpOutputFilter(int index, const QString& url, const QString& encoderName,
                                       const QString& streamName, const QString& user,
                                       const QString& password)
    : m_iIndex(index),
      m_strUrl(url),
      m_strEncoderName(encoderName),
      m_strUser(user),
      m_strPassword(password),
      m_strStreamName(streamName)
{
    if (!user.isEmpty() || !password.isEmpty()) {
        QString base, name;
        if (ZvRtmpPusher::SplitPublishUrl(url, base, name)) {
            m_strUrl = base;
            m_strStreamName = name;
        } else {
            m_strStreamName.clear();
        }
    }
}

ZvRtmpOutputFilter::~ZvRtmpOutputFilter()
{
    // The send thread reads the queues through this object: it must end before they go.
    StopSendThread();
}

int ZvRtmpOutputFilter::Start()
{
    if (!m_pSendThread) {
        // The filter counts pushes from 1, the send thread from 0. A second Start finds the thread
        // in place and keeps it.
        m_pSendThread.reset(new ZvRtmpSendThread(m_strUrl, m_iIndex - 1, this, m_strEncoderName,
                                                 m_strStreamName, m_strUser, m_strPassword));
        // Reset sets the running flag that every send step checks; without it the threads would
        // run but send nothing.
        m_pSendThread->Reset();
        m_pSendThread->slotsOpen();
    }
    m_bAccepting = true;
    return ZvFilter::Start();
}

void ZvRtmpOutputFilter::StopSendThread()
{
    // Input is refused first, so that packets offered from here on do not refill queues that are
    // about to be cleared.
    m_bAccepting = false;
    if (m_pSendThread) {
        m_pSendThread->Stop();
        m_pSendThread.reset();
    }
    m_audioQueue.Clear();
    m_videoQueue.Clear();
}

int ZvRtmpOutputFilter::Stop()
{
    const int result = ZvFilter::Stop();
    StopSendThread();
    return result;
}

bool ZvRtmpOutputFilter::DropForKeyFrame(size_t videoCount)
{
    std::deque<ZvFrameHolder>& video = m_videoQueue.packets;
    std::deque<ZvFrameHolder>& audio = m_audioQueue.packets;
    m_bWaitingForKey = true;
    // While nothing drains the queues (a push that cannot connect) this comes back every few
    // seconds: the first drop of a run is logged in full, the rest counted.
    const uint64_t now = platform::GetTickCount64();
    const ZvFailureRun::Log log = m_thinning.Failed(now);
    const bool full = log == ZvFailureRun::Log::Full;
    if (log == ZvFailureRun::Log::Summary)
        ZV_INPUT_LOG("ZvRtmpOutputFilter push %d still losing packets: %d drops in %llu s", m_iIndex,
                     m_thinning.Failures(), m_thinning.Seconds(now));
    if (full)
        ZV_INPUT_LOG("ZvRtmpOutputFilter Begin lost video");
    m_iHealthyInputs = 0;

    const size_t half = videoCount / 2;
    // With 201 packets waiting, the oldest 100 go. The next loop goes on from there to the first
    // key frame, because the frames in between refer to pictures that are now gone.
    for (size_t i = 0; i < half && !video.empty(); ++i)
        video.pop_front();
    while (!video.empty()) {
        if (video.front() && video.front()->m_bKeyFrame) {
            m_bWaitingForKey = false;
            break;
        }
        video.pop_front();
    }
    if (full)
        ZV_INPUT_LOG("ZvRtmpOutputFilter end lost video");

    // No key frame was left: the audio has no video to line up with and goes too, and
    // m_bWaitingForKey stays true.
    if (video.empty()) {
        audio.clear();
        return true;
    }
    if (full)
        ZV_INPUT_LOG("ZvRtmpOutputFilter Begin lost audio");
    // Audio from before the surviving key frame would play without its picture, so both queues
    // restart at about the same time stamp.
    const uint32_t videoStart = video.front()->m_uiTimestamp;
    while (!audio.empty() && (!audio.front() || audio.front()->m_uiTimestamp < videoStart))
        audio.pop_front();
    if (full)
        ZV_INPUT_LOG("ZvRtmpOutputFilter end lost audio");
    return true;
}

void ZvRtmpOutputFilter::EndThinningRun()
{
    // InputData calls this at every mark, also when nothing was lost before; then there is no run
    // to report.
    if (!m_thinning.IsFailing())
        return;
    ZV_INPUT_LOG("ZvRtmpOutputFilter push %d loses no more packets, after %d drops in %llu s", m_iIndex,
                 m_thinning.Failures(), m_thinning.Seconds(platform::GetTickCount64()));
    m_thinning.Succeeded();
}

int ZvRtmpOutputFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame) {
        ZVLOG_WARNING_REPEATED("input frame is null.");
        return 0;
    }
    if (!m_bAccepting.load())
        return 0;

    bool lost = false;
    bool healthy = false;
    {
        std::lock_guard<std::mutex> videoLock(m_videoQueue.mutex);
        std::lock_guard<std::mutex> audioLock(m_audioQueue.mutex);
        const size_t videoCount = m_videoQueue.packets.size();
        const bool isVideo = frame->m_iMediaType == ZV_MEDIA_VIDEO;
        // The size is tested before the packet is added, so 201 video packets can wait; the next
        // video packet then starts the thinning. Audio arriving over the limit neither thins nor
        // counts as a clean input.
        if (videoCount <= kVideoQueueLimit) {
            // The count stops at the mark, so the all-clear is given once until a drop sets it
            // back to 0.
            if (m_iHealthyInputs < kHealthyInputMark && ++m_iHealthyInputs == kHealthyInputMark) {
                healthy = true;
                EndThinningRun();
            }
        } else if (isVideo) {
            lost = DropForKeyFrame(videoCount);
        }

        // This runs after a possible drop: the packet that caused it is queued if a key frame
        // survived, or if it is itself a key frame.
        if (!m_bWaitingForKey) {
            (isVideo ? m_videoQueue : m_audioQueue).packets.push_back(frame);
        } else if (frame->m_bKeyFrame) {
            m_videoQueue.packets.push_back(frame);
            m_bWaitingForKey = false;
        }
    }
    if (EventManager* bus = EventManager::instance()) {
        if (lost)
            emit bus->BeginLostData(true);
        if (healthy)
            emit bus->BeginLostData(false);
    }
    return 0;
}

ZvFrameHolder ZvRtmpOutputFilter::PopVideoFrame()
{
    return m_videoQueue.Pop();
}

ZvFrameHolder ZvRtmpOutputFilter::PopAudioFrame()
{
    return m_audioQueue.Pop();
}

bool ZvRtmpOutputFilter::IsVideoQueueEmpty()
{
    return m_videoQueue.IsEmpty();
}

bool ZvRtmpOutputFilter::IsAudioQueueEmpty()
{
    return m_audioQueue.IsEmpty();
}

size_t ZvRtmpOutputFilter::VideoQueueSize()
{
    return m_videoQueue.Size();
}

size_t ZvRtmpOutputFilter::AudioQueueSize()
{
    return m_audioQueue.Size();
}
