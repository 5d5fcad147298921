#include "player/ZvPlayerQueue.h"

#include "player/QD3DWidget.h"

#include <QThread>

#include <chrono>
#include <mutex>

ZvPlayerQueue::ZvPlayerQueue(int64_t, QWidget* parent)
{
    m_pSurface = new QD3DWidget(parent);
    m_pWidget = m_pSurface;
    m_pSurface->show();
    m_thread = std::thread([this] { RenderLoop(); });
}

ZvPlayerQueue::~ZvPlayerQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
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

uint64_t ZvPlayerQueue::PicturesDrawn() const
{
    return m_pSurface->PicturesDrawn();
}

int ZvPlayerQueue::SetFrame(const ZvFrameHolder& frame)
{
    if (frame)
        ++m_ullGiven;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_current = frame;
        m_bFresh = bool(frame);
    }
    m_wake.notify_one();
    return 0;
}

void ZvPlayerQueue::RenderLoop()
{
    using Clock = std::chrono::steady_clock;
    const auto spacing = std::chrono::milliseconds(kMinSpacingMs);
    Clock::time_point lastDrawn = Clock::now() - spacing;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Sleeps until a new picture comes; looks at the surface every kRenderPeriodMs meanwhile.
        m_wake.wait_for(lock, std::chrono::milliseconds(kRenderPeriodMs), [this] { return m_bStopping || m_bFresh; });
        if (m_bStopping)
            return;
        ++m_ullPasses;
        if (m_bFresh) {
            // Pictures that come faster than the spacing: the newest at the due time is drawn.
            if (m_wake.wait_until(lock, lastDrawn + spacing, [this] { return m_bStopping; }))
                return;
        } else if (!m_current || !m_pSurface->NeedsPicture()) {
            continue;  // nothing new, and the surface still shows the last picture
        }
        ZvFrameHolder frame = m_current;
        m_bFresh = false;
        lock.unlock();
        m_pSurface->Render(frame);
        lastDrawn = Clock::now();
        lock.lock();
    }
}
