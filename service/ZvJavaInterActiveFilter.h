#pragma once
// ZvJavaInterActiveFilter: the media-graph node that owns the service worker. It
// takes no media; Start runs the worker (ZvJavaJsonThread) on a QThread of its
// own and starts the worker's two loops, Stop ends them.
//
// Stop returns within a few seconds whatever the service does: it first tells
// the worker to stop (requests in progress give up), then quits and joins the
// thread, on which the worker is destroyed: its loops are joined, the session is
// logged out (at most the logout's own time-out) and ended locally.
//
// Threads: Start and Stop run on the GUI thread (the owner's); the worker's
// threads are described in ZvJavaJsonThread.h.
#include "framework/ZvFilter.h"

#include <QThread>

class ZvJavaJsonThread;

class ZvJavaInterActiveFilter : public ZvFilter {
public:
    // `loopPeriodMs`: the worker's loop period (tests shorten it).
    explicit ZvJavaInterActiveFilter(int loopPeriodMs = 3000);
    ~ZvJavaInterActiveFilter() override;

    int Start() override;
    int Stop() override;
    int InputData(ZvFrameHolder& frame) override;

    // The running worker (null when stopped). For tests.
    ZvJavaJsonThread* Worker() const { return m_worker; }

private:
    QThread m_thread;
    ZvJavaJsonThread* m_worker = nullptr;   // owned by m_thread's finish (deleteLater)
    const int m_loopPeriodMs;
};
