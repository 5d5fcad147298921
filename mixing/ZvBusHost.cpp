#include "mixing/ZvBusHost.h"

#include "core/ZvProjectModel.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVPlayerFilter.h"

#include <QMutexLocker>

ZvBusHost::ZvBusHost(int32_t hostIndex, QWidget* parent) : QWidget(parent), m_iHostIndex(hostIndex)
{
    m_playerThread.setObjectName(ZvFilter::MakeName(QStringLiteral("player"), hostIndex));
}

ZvBusHost::~ZvBusHost()
{
    EndPlayerThread();
    if (m_pPlayer) {
        m_pPlayer->Stop();
        delete m_pPlayer;
        m_pPlayer = nullptr;
    }
}

void ZvBusHost::CreatePlayer(int syncMode, bool monitorSilent)
{
    m_pPlayer = new ZVPlayerFilter(m_iHostIndex, parentWidget(), syncMode);
    m_pPlayer->SetName(QStringLiteral("player"), m_iHostIndex);
    if (monitorSilent)
        m_pPlayer->SetMonitorSilence(true);
    m_pPlayer->Start();
    // When the player thread ends, its last act hands the player back to this thread (only the
    // player's own thread may give it away), so the player and its timer can be deleted here.
    // The connection is made before the thread starts, so the thread sees it complete.
    ZVPlayerFilter* player = m_pPlayer;
    QThread* home = thread();
    connect(
        &m_playerThread, &QThread::finished, player, [player, home] { player->moveToThread(home); },
        Qt::DirectConnection);
    m_pPlayer->moveToThread(&m_playerThread);
}

void ZvBusHost::StartPlayerThread()
{
    m_playerThread.start();
}

void ZvBusHost::EndPlayerThread()
{
    if (!m_playerThread.isRunning())
        return;
    m_playerThread.quit();
    m_playerThread.wait();
}

QStringList ZvBusHost::DetachBusFilter(ZvFilter* bus)
{
    if (!bus)
        return {};
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    const QStringList feeders = registry->UnlinkFromAll(bus);
    registry->ClearNext(bus->GetName());
    // A filter that was never registered under its name still lets go of the player.
    bus->ClearNext();
    return feeders;
}

void ZvBusHost::AttachBusFilter(ZvFilter* bus, const QStringList& feeders)
{
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    if (m_pPlayer)
        registry->AddFilterNext(bus->GetName(), m_pPlayer);
    for (const QString& feeder : feeders)
        registry->AddFilterNext(feeder, bus);
}

ZvProjectMedia ZvBusHost::ProjectMedia()
{
    ZvProjectMedia media;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->ProjectMutex());
        media = model->GetMedia();
    }
    return media;
}
