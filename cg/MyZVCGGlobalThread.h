#pragma once
// MyZVCGGlobalThread: the process-wide CG thread. Pages are built from their
// page objects on it (ZVCGJsonThread) and deleted on it when they leave the air
// (PostDestroyCG), one request at a time in the order they were queued. The
// thread runs its own event loop from the first GetInstance to the end of the
// process.
//
// Threads: GetInstance is safe for concurrent first use (mutex, checked again
// inside). The instance lives on the thread that first asked for it; its
// destroyer lives on the CG thread. PostDestroyCG may be called from any thread.
#include <QObject>

class QThread;
class ZVCG;
class ZVCGDestroy;
class ZVCGJsonOperation;

class MyZVCGGlobalThread : public QObject {
    Q_OBJECT
public:
    static MyZVCGGlobalThread* GetInstance();
    ~MyZVCGGlobalThread() override;

    QThread* GetThread() const { return m_thread; }

signals:
    void signalContinue();
    void signalDestroy(ZVCG* pCG);

public slots:
    void PostResolveOperation(ZVCGJsonOperation* pWorker);
    void PostDestroyOperation(ZVCG* pCG);

private:
    MyZVCGGlobalThread();
    static void DestroyAtExit();

    QThread* m_thread = nullptr;
    ZVCGDestroy* m_destroyer = nullptr;
};

// Deletes the page on the CG thread; a null page is ignored there. The caller
// has destroyed the page's canvas first (on the GUI thread) and never touches
// the page again.
void PostDestroyCG(ZVCG* page);
