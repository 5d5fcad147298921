#include "ui/channel/ZVChannel.h"

#include "core/ZvProjectModel.h"
#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVPlayerFilter.h"

ZVChannel::ZVChannel(int channelIndex, QWidget* parent) : QWidget(parent), m_iChannelIndex(channelIndex)
{
    setObjectName(QStringLiteral("ZVChannel%1").arg(channelIndex));
    m_source.Id = channelIndex;
    m_playerThread.setObjectName(QStringLiteral("player-%1").arg(channelIndex));
}

ZVChannel::~ZVChannel()
{
    if (m_playerThread.isRunning()) {
        m_playerThread.quit();
        m_playerThread.wait();
    }
    if (m_pInput)
        m_pInput->Stop();
    if (m_pPlayer) {
        m_pPlayer->Stop();
        delete m_pPlayer;
    }
}

QString ZVChannel::GetChannelName() const
{
    return QStringLiteral("通道%1").arg(m_iChannelIndex);
}

void ZVChannel::InitFilterGraph()
{
    if (m_pInput)
        return;
    m_pInput = std::make_unique<ZVInputFilter>(m_iChannelIndex, 1);
    m_pInput->SetName(QStringLiteral("input"), m_iChannelIndex);
    m_pInput->Start();
    m_pPlayer = new ZVPlayerFilter(m_iChannelIndex, this, ZVPlayerFilter::kSystemClockMode);
    m_pPlayer->SetName(QStringLiteral("player"), m_iChannelIndex);
    m_pPlayer->Start();
    // The player goes back to this thread when its thread ends, so it is deleted here.
    ZVPlayerFilter* player = m_pPlayer;
    QThread* home = thread();
    connect(
        &m_playerThread, &QThread::finished, player, [player, home] { player->moveToThread(home); },
        Qt::DirectConnection);
    m_pPlayer->moveToThread(&m_playerThread);
    m_playerThread.start();
    ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("input"), m_iChannelIndex,
                                                   QStringLiteral("player"), m_iChannelIndex);
}

bool ZVChannel::LoadFromProject()
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (!model)
        return false;
    ZvChannelRoleEntry slot;
    {
        QMutexLocker lock(&model->ProjectMutex());
        const auto& channels = model->GetChannels();
        if (m_iChannelIndex < 1 || m_iChannelIndex > channels.size())
            return false;
        slot = channels.at(m_iChannelIndex - 1);
    }
    if (slot.Type == 3)
        return true;
    m_source = slot;
    return false;
}

void ZVChannel::SaveToProject()
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (!model)
        return;
    auto& channels = model->GetChannels();
    if (m_iChannelIndex < 1 || m_iChannelIndex > channels.size())
        return;
    ZvChannelRoleEntry& slot = channels[m_iChannelIndex - 1];
    slot.Type = m_source.Type;
    slot.VideoList = m_source.VideoList;
    slot.AudioList = m_source.AudioList;
    slot.VideoName = m_source.VideoName;
    slot.AudioName = m_source.AudioName;
}

void ZVChannel::SlotsReloadSource()
{
    // No source is opened by the strip core; a strip without a source shows nothing.
}
