#include "output/ZvRtmpAudioOutputFilter.h"

#include "core/ZvLogging.h"
#include "output/ZvRtmpAudioSendThread.h"

ZvRtmpAudioOutputFilter::ZvRtmpAudioOutputFilter(int, const QString& url, const QString& streamString)
    : m_strUrl(url), m_strStreamString(streamString)
{
}

ZvRtmpAudioOutputFilter::~ZvRtmpAudioOutputFilter()
{
    StopSendThread();
}

int ZvRtmpAudioOutputFilter::Start()
{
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
    std::lock_guard<std::mutex> lock(m_audioMutex);
    m_audioQueue.clear();
}

int ZvRtmpAudioOutputFilter::Stop()
{
    StopSendThread();
    return ZvFilter::Stop();
}

int ZvRtmpAudioOutputFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame) {
        ZVLOG_WARNING("input frame is null.");
        return 0;
    }
    if (frame->m_iMediaType != ZV_MEDIA_AUDIO || !m_bAccepting.load())
        return 0;
    std::lock_guard<std::mutex> lock(m_audioMutex);
    if (m_audioQueue.size() > kAudioQueueLimit) {
        m_audioQueue.clear();
        ZVLOG_WARNING("ZvRtmpOutputFilter end lost audio");
    }
    m_audioQueue.push_back(frame);
    return 0;
}

ZvFrameHolder ZvRtmpAudioOutputFilter::PopAudioFrame()
{
    std::lock_guard<std::mutex> lock(m_audioMutex);
    if (m_audioQueue.empty())
        return ZvFrameHolder();
    ZvFrameHolder frame = std::move(m_audioQueue.front());
    m_audioQueue.pop_front();
    return frame;
}

bool ZvRtmpAudioOutputFilter::IsAudioQueueEmpty()
{
    std::lock_guard<std::mutex> lock(m_audioMutex);
    return m_audioQueue.empty();
}

size_t ZvRtmpAudioOutputFilter::AudioQueueSize()
{
    std::lock_guard<std::mutex> lock(m_audioMutex);
    return m_audioQueue.size();
}
