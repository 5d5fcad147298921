#pragma once
// DecklinkWorkThread: the worker of a ZvDeckLinkOutputFilter. Until it is told to stop it
// sleeps 1 ms and, while it still has its filter, runs one pass of the filter (push_frame),
// which shows a picture and writes its sound at the card's own pace.
//
// The thread object deletes itself when it has finished (its finished() is connected to its
// deleteLater() by the filter, so the deletion runs on the thread that created it).
//
// Threads: run on the worker; RequestStop and ReleaseFilter on the filter's owner thread. Both
// fields are atomics. The filter clears the pointer and then waits for the thread, so a pass
// that had already read the pointer still runs on a live filter.
#include <QThread>

#include <atomic>
#include <cstdint>

class ZvDeckLinkOutputFilter;

class DecklinkWorkThread : public QThread {
    Q_OBJECT
public:
    explicit DecklinkWorkThread(ZvDeckLinkOutputFilter* filter);

    void RequestStop() { m_bStop = 1; }
    // The filter lets go of the worker: no pass starts after this.
    void ReleaseFilter() { m_pFilter = nullptr; }

protected:
    void run() override;

private:
    std::atomic<uint8_t> m_bStop{0};
    std::atomic<ZvDeckLinkOutputFilter*> m_pFilter; // not owned; null once released
};
