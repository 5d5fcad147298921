/*
 * Runs one worker thread with its own event loop and passes work to it: operations are moved onto
 * the thread, and pages to destroy travel by signal to a ZVCGDestroy object living there. The
 * single instance is created on first use.
 */
#include "cg/MyZVCGGlobalThread.h"

#include "cg/ZVCG.h"
#include "cg/ZVCGDestroy.h"
#include "cg/ZVCGJsonOperation.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <atomic>


namespace {

std::atomic<MyZVCGGlobalThread*> g_instance{nullptr};

} // namespace

MyZVCGGlobalThread* MyZVCGGlobalThread::GetInstance()
{
    if (MyZVCGGlobalThread* instance = g_instance.load())
        return instance;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    // Checked again because another thread may have created the instance while this one waited for
    // the mutex.
    if (MyZVCGGlobalThread* instance = g_instance.load())
        return instance;
    auto* instance = new MyZVCGGlobalThread;
    g_instance.store(instance);
    // Qt runs this routine when the application object is destroyed, which stops the thread before
    // the program ends.
    qAddPostRoutine(&MyZVCGGlobalThread::DestroyAtExit);
    return instance;
}

void MyZVCGGlobalThread::DestroyAtExit()
{
    delete g_instance.exchange(nullptr);
}

MyZVCGGlobalThread::MyZVCGGlobalThread()
{
    // Queued signals can carry only registered types.
    qRegisterMetaType<ZVCG*>("ZVCG*");
    qRegisterMetaType<ZVCGJsonOperation*>("ZVCGJsonOperation*");
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("CG"));
    m_thread->start(QThread::InheritPriority);
    m_destroyer = new ZVCGDestroy;
    m_destroyer->moveToThread(m_thread);
    // The receiver lives on the CG thread, so an emit from another thread is queued and
    // slotDestroy runs over there.
    connect(this, &MyZVCGGlobalThread::signalDestroy, m_destroyer, &ZVCGDestroy::slotDestroy);
}

MyZVCGGlobalThread::~MyZVCGGlobalThread()
{
    m_thread->quit();
    // The destroyer and the thread object may be deleted only after the thread has finished.
    m_thread->wait();
    delete m_destroyer;
    delete m_thread;
}

void MyZVCGGlobalThread::PostResolveOperation(ZVCGJsonOperation* pWorker)
{
    // Qt requires this call from the thread the object currently belongs to, and the object must
    // have no parent.
    if (pWorker)
        pWorker->moveToThread(m_thread);
}

void MyZVCGGlobalThread::PostDestroyOperation(ZVCG* pCG)
{
    emit signalDestroy(pCG);
}

void PostDestroyCG(ZVCG* page)
{
    if (MyZVCGGlobalThread* instance = MyZVCGGlobalThread::GetInstance())
        emit instance->signalDestroy(page);
}
