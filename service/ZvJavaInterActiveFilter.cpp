/*
 * Ties the worker's life to a QThread: Start builds, connects and moves it once, and Stop halts it
 * and waits until the thread has destroyed it.
 */
#include "service/ZvJavaInterActiveFilter.h"

#include "service/ZvJavaJsonThread.h"

ZvJavaInterActiveFilter::ZvJavaInterActiveFilter(int loopPeriodMs) : ZvFilter(false), m_loopPeriodMs(loopPeriodMs)
{
    m_thread.setObjectName(QStringLiteral("service worker"));
}

ZvJavaInterActiveFilter::~ZvJavaInterActiveFilter()
{
    // A QThread must not be destroyed while it runs.
    Stop();
}

int ZvJavaInterActiveFilter::Start()
{
    if (!m_worker) {
        m_worker = new ZvJavaJsonThread(m_loopPeriodMs);
        m_worker->ConnectSignals();
        m_worker->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::started, m_worker, &ZvJavaJsonThread::slotsJavaJson);
        // Qt carries out this deletion on the ending thread, so wait() also covers the worker's
        // destructor.
        QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread.start(QThread::InheritPriority);
    }
    return ZvFilter::Start();
}

int ZvJavaInterActiveFilter::Stop()
{
    if (m_worker) {
        // Must precede quit(), which cannot interrupt a slot blocked in a request.
        m_worker->RequestStop();
        m_thread.quit();
        m_thread.wait();   // the requests give up, so this ends within the logout's time-out
        m_worker = nullptr;
    }
    return ZvFilter::Stop();
}

int ZvJavaInterActiveFilter::InputData(ZvFrameHolder&)
{
    return 0;
}
