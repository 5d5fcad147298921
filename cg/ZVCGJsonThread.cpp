#include "cg/ZVCGJsonThread.h"

#include "cg/MyZVCGGlobalThread.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGJsonOperation.h"

#include <QThread>

ZVCGJsonThread::ZVCGJsonThread(const QByteArray& page, const QUuid& id, const QString& fileName)
    : QObject(nullptr)
    , m_operation(new ZVCGJsonOperation(page))
    , m_fileName(fileName)
    , m_id(id)
{
    connect(this, &ZVCGJsonThread::signalBeginResolve, m_operation, &ZVCGJsonOperation::Resolve);
    connect(m_operation, &ZVCGJsonOperation::signalResolveCGReady, this, &ZVCGJsonThread::slotResolveCGReady);
    m_operation->moveToThread(MyZVCGGlobalThread::GetInstance()->GetThread());
}

ZVCGJsonThread::~ZVCGJsonThread()
{
    // The operation lives on the CG thread: it is released there, after any
    // resolution already queued for it.
    m_operation->deleteLater();
}

void ZVCGJsonThread::slotResolveCGReady(ZVCG* pCG)
{
    emit signalResolveCGReady(pCG, m_id, m_fileName, this);
}
