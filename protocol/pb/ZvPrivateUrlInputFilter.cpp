/*
 * Ties the lifetimes of a receiver, its thread and a player together. StartService builds the
 * player first because the receiver is given a pointer to it, and the receiver works on the thread
 * once that runs. StopService takes them down in reverse, so the player outlives its last packet.
 */
#include "protocol/pb/ZvPrivateUrlInputFilter.h"

#include "protocol/pb/ZvPrivateRecv.h"
#include "protocol/pb/ZvPrivateStreamNotice.h"
#include "protocol/pb/ZvPrivateUrlPlayer.h"

#include <QThread>

ZvPrivateUrlInputFilter::ZvPrivateUrlInputFilter(const ZvInputSourceInfo& info)
    : ZVInputSource(info),
      m_iIndex(static_cast<int32_t>(info.m_uiIndex)),
      m_pThread(std::make_unique<QThread>()),
      m_pNotice(new ZvPrivateStreamNotice)
{
}

ZvPrivateUrlInputFilter::~ZvPrivateUrlInputFilter()
{
    StopService();
    // A QObject may be deleted directly on its own thread; from another one, that thread's event
    // loop must do it.
    if (m_pNotice->thread() == QThread::currentThread())
        delete m_pNotice;
    else
        m_pNotice->deleteLater();
}

void ZvPrivateUrlInputFilter::StartService()
{
    if (m_pThread->isRunning())
        return;
    m_pPlayer = new ZvPrivateUrlPlayer(m_stSourceInfo, m_iIndex);
    m_pRecv = new ZvPrivateRecv(m_stSourceInfo.m_strPath, m_iIndex, m_pPlayer);
    QObject::connect(m_pRecv, &ZvPrivateRecv::signalSocketError, m_pNotice,
                     &ZvPrivateStreamNotice::slotShowSocketError, Qt::QueuedConnection);
    m_pRecv->moveToThread(m_pThread.get());
    QObject::connect(m_pThread.get(), &QThread::started, m_pRecv, &ZvPrivateRecv::slotsOpen);
    QObject::connect(m_pThread.get(), &QThread::finished, m_pRecv, &QObject::deleteLater);
    m_pThread->start();
}

void ZvPrivateUrlInputFilter::StopService()
{
    if (m_pThread->isRunning()) {
        m_pThread->quit();
        // Deferred deletions run before the thread ends, so wait() returning means the receiver is
        // gone.
        m_pThread->wait();
    }
    // The receiver was deleted as its thread finished, so no packet reaches the player now.
    m_pRecv = nullptr;
    delete m_pPlayer;
    m_pPlayer = nullptr;
}

void ZvPrivateUrlInputFilter::ClearData()
{
    if (m_pPlayer)
        m_pPlayer->StopDelivery();
    StopService();
}
