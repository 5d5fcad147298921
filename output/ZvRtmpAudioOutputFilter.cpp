/*
 * Buffers audio packets between the thread that delivers them and the send thread that pulls them
 * back out through PopAudioFrame. Start creates the send thread and then lets packets in; stopping
 * closes the entrance first, joins the thread and only then empties the queue.
 */
#include "output/ZvRtmpAudioOutputFilter.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "output/ZvRtmpAudioSendThread.h"

ZvRtmpAudioOutputFilter::ZvRtmpAudioOutputFilter(int, const QString& url, const QString& streamString)
    : m_strUrl(url), m_strStreamString(streamString)
{
}

ZvRtmpAudioOutputFilter::~ZvRtmpAudioOutputFilter()
{
    // The loop pops from m_audioQueue, which is destroyed before m_pSendThread (reverse
    // declaration order), so the thread must be joined here.
    StopSendThread();
}

int ZvRtmpAudioOutputFilter::Start()
{
    // StopSendThread deletes the object, so a later Start builds a fresh one; calling Start twice
    // keeps the running one.
    if (!m_pSendThread) {
        m_pSendThread.reset(new ZvRtmpAudioSendThread(m_strUrl, this, m_strStreamString));
        m_pSendThread->Reset();
        m_pSendThread->slotsOpen();
    }
    m_bAccepting = true;
    return ZvFilter::Start();
}

void ZvRtmpAudioOutputFilter::StopSendThread()
{
    m_bAccepting = false;
    if (m_pSendThread) {
        m_pSendThread->Stop();
        m_pSendThread.reset();
    }
    m_audioQueue.Clear();
}

int ZvRtmpAudioOutputFilter::Stop()
{
    StopSendThread();
    return ZvFilter::Stop();
}

int ZvRtmpAudioOutputFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame) {
        ZVLOG_WARNING_REPEATED("input frame is null.");
        return 0;
    }
    if (frame->m_iMediaType != ZV_MEDIA_AUDIO || !m_bAccepting.load())
        return 0;
    std::lock_guard<std::mutex> lock(m_audioQueue.mutex);
    std::deque<ZvFrameHolder>& packets = m_audioQueue.packets;
    // Checked before the push: with 1001 packets waiting, the next one clears them and is then the
    // only one queued.
    if (packets.size() > kAudioQueueLimit) {
        packets.clear();
        ZVLOG_WARNING("ZvRtmpOutputFilter end lost audio");
    }
    packets.push_back(frame);
    return 0;
}

ZvFrameHolder ZvRtmpAudioOutputFilter::PopAudioFrame()
{
    return m_audioQueue.Pop();
}

bool ZvRtmpAudioOutputFilter::IsAudioQueueEmpty()
{
    return m_audioQueue.IsEmpty();
}

size_t ZvRtmpAudioOutputFilter::AudioQueueSize()
{
    return m_audioQueue.Size();
}
