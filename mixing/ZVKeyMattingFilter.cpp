#include "mixing/ZVKeyMattingFilter.h"

#include "platform/ZvSleep.h"

ZVKeyMattingFilter::ZVKeyMattingFilter(Threads threads) : ZvFilter(false), m_threads(threads) {}

ZVKeyMattingFilter::~ZVKeyMattingFilter()
{
    m_bStop.store(true);
    if (m_worker.joinable())
        m_worker.join();
}

int ZVKeyMattingFilter::Start()
{
    if (m_threads == Threads::Own && !m_worker.joinable())
        m_worker = std::thread([this] { WorkerLoop(); });
    return ZvFilter::Start();
}

int ZVKeyMattingFilter::Stop()
{
    m_bStop.store(true);
    if (m_worker.joinable())
        m_worker.join();
    return ZvFilter::Stop();
}

int ZVKeyMattingFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame)
        return 0;
    if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
        DeliverToNextLocked(frame);
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_newest = frame;
    return 0;
}

void ZVKeyMattingFilter::ClearFrame()
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_newest.reset();
}

bool ZVKeyMattingFilter::RepeatStep()
{
    ZvFrameHolder newest;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        newest = m_newest;
    }
    if (!newest)
        return false;
    ZvFrameHolder copy = CopyFrameHolder(newest);
    DeliverToNextLocked(copy);
    return true;
}

void ZVKeyMattingFilter::WorkerLoop()
{
    while (!m_bStop.load()) {
        RepeatStep();
        platform::Sleep(kRepeatMs);
    }
}
