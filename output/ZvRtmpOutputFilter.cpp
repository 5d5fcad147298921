#include "output/ZvRtmpOutputFilter.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "output/ZvRtmpPusher.h"
#include "output/ZvRtmpSendThread.h"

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
    m_bAccepting = false;
    if (m_pSendThread) {
        m_pSendThread->Stop();
        m_pSendThread.reset();
    }
    {
        std::lock_guard<std::mutex> lock(m_audioMutex);
        m_audioQueue.clear();
    }
    std::lock_guard<std::mutex> lock(m_videoMutex);
    m_videoQueue.clear();
}

int ZvRtmpOutputFilter::Start()
{
    if (!m_pSendThread) {
        m_pSendThread.reset(new ZvRtmpSendThread(m_strUrl, m_iIndex - 1, this, m_strEncoderName,
                                                 m_strStreamName, m_strUser, m_strPassword));
        m_pSendThread->Reset();
        m_pSendThread->slotsOpen();
    }
    m_bAccepting = true;
    return ZvFilter::Start();
}

int ZvRtmpOutputFilter::Stop()
{
    const int result = ZvFilter::Stop();
    m_bAccepting = false;
    if (m_pSendThread) {
        m_pSendThread->Stop();
        m_pSendThread.reset();
    }
    {
        std::lock_guard<std::mutex> lock(m_audioMutex);
        m_audioQueue.clear();
    }
    std::lock_guard<std::mutex> lock(m_videoMutex);
    m_videoQueue.clear();
    return result;
}

bool ZvRtmpOutputFilter::DropForKeyFrame(size_t videoCount)
{
    m_bWaitingForKey = true;
    ZVLOG_WARNING("ZvRtmpOutputFilter Begin lost video");
    m_iHealthyInputs = 0;

    const size_t half = videoCount / 2;
    for (size_t i = 0; i < half && !m_videoQueue.empty(); ++i)
        m_videoQueue.pop_front();
    while (!m_videoQueue.empty()) {
        if (m_videoQueue.front() && m_videoQueue.front()->m_bKeyFrame) {
            m_bWaitingForKey = false;
            break;
        }
        m_videoQueue.pop_front();
    }
    ZVLOG_WARNING("ZvRtmpOutputFilter end lost video");

    if (m_videoQueue.empty()) {
        m_audioQueue.clear();
        return true;
    }
    ZVLOG_WARNING("ZvRtmpOutputFilter Begin lost audio");
    const uint32_t videoStart = m_videoQueue.front()->m_uiTimestamp;
    while (!m_audioQueue.empty() &&
           (!m_audioQueue.front() || m_audioQueue.front()->m_uiTimestamp < videoStart))
        m_audioQueue.pop_front();
    ZVLOG_WARNING("ZvRtmpOutputFilter end lost audio");
    return true;
}

int ZvRtmpOutputFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame) {
        ZVLOG_WARNING("input frame is null.");
        return 0;
    }
    if (!m_bAccepting.load())
        return 0;

    bool lost = false;
    bool healthy = false;
    {
        std::lock_guard<std::mutex> videoLock(m_videoMutex);
        std::lock_guard<std::mutex> audioLock(m_audioMutex);
        const size_t videoCount = m_videoQueue.size();
        const bool isVideo = frame->m_iMediaType == ZV_MEDIA_VIDEO;
        if (videoCount <= kVideoQueueLimit) {
            if (m_iHealthyInputs < kHealthyInputMark && ++m_iHealthyInputs == kHealthyInputMark)
                healthy = true;
        } else if (isVideo) {
            lost = DropForKeyFrame(videoCount);
        }

        if (!m_bWaitingForKey) {
            (isVideo ? m_videoQueue : m_audioQueue).push_back(frame);
        } else if (frame->m_bKeyFrame) {
            m_videoQueue.push_back(frame);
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
    std::lock_guard<std::mutex> lock(m_videoMutex);
    if (m_videoQueue.empty())
        return ZvFrameHolder();
    ZvFrameHolder frame = std::move(m_videoQueue.front());
    m_videoQueue.pop_front();
    return frame;
}

ZvFrameHolder ZvRtmpOutputFilter::PopAudioFrame()
{
    std::lock_guard<std::mutex> lock(m_audioMutex);
    if (m_audioQueue.empty())
        return ZvFrameHolder();
    ZvFrameHolder frame = std::move(m_audioQueue.front());
    m_audioQueue.pop_front();
    return frame;
}

bool ZvRtmpOutputFilter::IsVideoQueueEmpty()
{
    std::lock_guard<std::mutex> lock(m_videoMutex);
    return m_videoQueue.empty();
}

bool ZvRtmpOutputFilter::IsAudioQueueEmpty()
{
    std::lock_guard<std::mutex> lock(m_audioMutex);
    return m_audioQueue.empty();
}

size_t ZvRtmpOutputFilter::VideoQueueSize()
{
    std::lock_guard<std::mutex> lock(m_videoMutex);
    return m_videoQueue.size();
}

size_t ZvRtmpOutputFilter::AudioQueueSize()
{
    std::lock_guard<std::mutex> lock(m_audioMutex);
    return m_audioQueue.size();
}
