#include "player/ZvPlayerQueue.h"

#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"
#include "player/QD3DWidget.h"

#include <QThread>

#include <mutex>

ZvPlayerQueue::ZvPlayerQueue(int64_t, QWidget* parent)
{
    m_pWidget = new QD3DWidget(parent);
    m_pWidget->show();
    m_thread = std::thread([this] { RenderLoop(); });
}

ZvPlayerQueue::~ZvPlayerQueue()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    // A widget may only be deleted on the GUI thread. A queue torn down elsewhere (a player
    // deleted on its own Qt thread) hands the deletion to the GUI thread; nothing draws into
    // the widget any more.
    if (QD3DWidget* widget = m_pWidget.data()) {
        if (widget->thread() == QThread::currentThread())
            delete widget;
        else
            widget->deleteLater();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current.reset();
}

QD3DWidget* ZvPlayerQueue::Widget() const
{
    return m_pWidget.data();
}

int ZvPlayerQueue::SetFrame(const ZvFrameHolder& frame)
{
    if (frame)
        ++m_ullGiven;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current = frame;
    return 0;
}

void ZvPlayerQueue::RenderLoop()
{
    while (!m_bStop) {
        const uint32_t start = platform::timeGetTime();
        ZvFrameHolder frame;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            frame = m_current;
        }
        if (frame)
            m_pWidget->Render(frame);
        // Wrap-safe: the 32-bit clock may wrap between the two readings.
        const uint32_t took = platform::timeGetTime() - start;
        if (took < kRenderPeriodMs)
            platform::Sleep(kRenderPeriodMs - took);
    }
}
