// The production graph: bus hosts, channel links and roles, and the rebuild after a project change.
#include "mainwindow/ZVCorvanta.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/PlayControlEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "core/ZvProjectModel.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZvSwitchStrip.h"
#include "mixing/ZVDelayChannel.h"
#include "mixing/ZVPGMChannel.h"
#include "settings/ZVOutputDelayDlg.h"
#include "mixing/ZVPIPChannel.h"
#include "mixing/ZvBusLinks.h"
#include "ui/layout/ZVPIPSetUpPreviewDlg.h"
#include "mixing/ZVPVMChannel.h"
#include "shell/ZVPushButton.h"
#include "ui/channel/ZVChannel.h"

#include <QTimer>

namespace {

const QString kPlayer = QStringLiteral("player");
const QString kPGM = QStringLiteral("PGM");

ZvTotalFilterMap* Registry()
{
    return ZvTotalFilterMap::GetInstance();
}

// The programme and preview channels named by the project's channel roles (a later slot wins),
// looked at for at most `strips` slots; -1 for none.
void ReadRoles(int strips, int& programme, int& preview)
{
    programme = -1;
    preview = -1;
    ZvProjectModel* model = ZvProjectModel::Instance();
    QMutexLocker lock(&model->ProjectMutex());
    const auto& channels = model->GetChannels();
    for (int k = 1; k <= strips && k <= channels.size(); ++k) {
        const QString role = channels.at(k - 1).GetRole();
        if (role == QLatin1String("PGM"))
            programme = k;
        else if (role == QLatin1String("PVM"))
            preview = k;
    }
}

// Links of the programme and preview channels, as the switching state just stored names them, and
// of the preview bus player. Called once every player and bus of the graph is registered, so that
// none is left out.
void LinkRoles(int programme)
{
    ZvBusLinks::Apply();
    if (programme >= 1 && programme <= 4) {
        SoundConsoleEvents::SetMixAudio mix;
        mix.nMixIndex = 0;
        mix.listAdd.append(programme);
        emit EventManager::instance()->inputSetMixAudio(mix);
    }
    Registry()->AddFilterNext(kPlayer, 5, kPGM, 0);
}

} // namespace

void ZVCorvanta::InitChannels()
{
    for (QWidget* surface : {static_cast<QWidget*>(ui.m_pPGM), static_cast<QWidget*>(ui.m_pPVM), m_pPIPPreviewSurface})
        surface->setFixedSize(550, 324);
    m_pPIPPreviewSurface->hide();

    m_pPGMChannel = new ZVPGMChannel(0, ui.m_pPGM);
    m_pPGMChannel->SetMonitorSilence(m_bPGMMonitorSilence);
    m_pPVMChannel = new ZVPVMChannel(5, ui.m_pPVM);
    m_pPIPChannel = new ZVPIPChannel(10, m_pPIPPreviewSurface);
    m_pPIPSetupChannel = new ZVPIPChannel(11, m_pPIPSetUpPreviewDlg->GetPreviewWidget());

    for (ZVChannel* channel : m_listChannels) {
        if (!channel)
            continue;
        const int i = channel->GetChannelIndex();
        channel->InitFilterGraph();
        Registry()->AddFilterNext(kPlayer, i, QStringLiteral("mix"), 0);
        Registry()->AddFilterNext(kPlayer, i, QStringLiteral("PGM-CG"), 0);
        Registry()->AddFilterNext(kPlayer, i, QStringLiteral("PVM-CG"), 5);
        Registry()->AddFilterNext(kPlayer, i, QStringLiteral("PIP"), 10);
        Registry()->AddFilterNext(kPlayer, i, QStringLiteral("PIP"), 11);
    }

    int programme = -1, preview = -1;
    m_pConfiguration->m_iPGMIndex = -1;
    m_pConfiguration->m_iPVMIndex = -1;
    ReadRoles(m_listChannels.size(), programme, preview);
    m_pConfiguration->m_iPGMIndex = programme;
    m_pConfiguration->m_iPVMIndex = preview;
    LinkRoles(programme);

    m_pDelayChannel = new ZVDelayChannel(6, m_pOutputDelayDlg->GetVideoWidget());
    if (m_pStatusTimer)
        m_pStatusTimer->start();
    emit EventManager::instance()->UpdateChannelStatus();
    for (ZVChannel* channel : m_listChannels) {
        if (channel && !channel->LoadFromProject())
            channel->SlotsReloadSource(QStringLiteral("the project was opened"));
    }
    emit EventManager::instance()->UpdateChannelStatus();
    SetPgmButtonState(programme);
    SetPvwButtonState(preview);
}

void ZVCorvanta::RebuildProduction()
{
    // Every bus takes the new project's size and rate, the set-up compositor (11) too: one left
    // on the old project would keep its old clock.
    if (m_pPVMChannel)
        m_pPVMChannel->RebuildFilter();
    if (m_pPGMChannel)
        m_pPGMChannel->RebuildFilter();
    RestTBar(); // the new mixer's lever stands at its start
    if (m_pPIPChannel)
        m_pPIPChannel->RebuildFilter();
    if (m_pPIPSetupChannel)
        m_pPIPSetupChannel->RebuildFilter();
    for (ZVChannel* channel : m_listChannels) {
        if (!channel)
            continue;
        const int k = channel->GetChannelIndex();
        Registry()->AddFilterNext(kPlayer, k, QStringLiteral("mix"), 0);
        Registry()->AddFilterNext(kPlayer, k, QStringLiteral("PGM-CG"), 0);
        Registry()->AddFilterNext(kPlayer, k, QStringLiteral("PVM-CG"), 5);
        Registry()->AddFilterNext(kPlayer, k, QStringLiteral("PIP"), 10);
        Registry()->AddFilterNext(kPlayer, k, QStringLiteral("PIP"), 11);
    }
    int programme = -1, preview = -1;
    m_pConfiguration->m_iPGMIndex = -1;
    m_pConfiguration->m_iPVMIndex = -1;
    ReadRoles(m_listChannels.size(), programme, preview);
    m_pConfiguration->m_iPGMIndex = programme;
    m_pConfiguration->m_iPVMIndex = preview;
    LinkRoles(programme);
    for (ZVChannel* channel : m_listChannels) {
        if (channel && !channel->LoadFromProject())
            channel->SlotsReloadSource(QStringLiteral("the project was opened"));
    }
    emit EventManager::instance()->UpdateChannelStatus();
}

void ZVCorvanta::ProductionEpilogue()
{
    if (m_pPGMChannel)
        m_pPGMChannel->ShowBlackFrame();
    SetPgmButtonState(m_pConfiguration->m_iPGMIndex);
    SetPvwButtonState(m_pConfiguration->m_iPVMIndex);
}

void ZVCorvanta::CloseChannel()
{
    // Every strip closes its source and every input player lets go of its buses; the switcher
    // starts from nothing.
    for (ZvSwitchStrip* strip : SwitchStrips())
        strip->SlotsCloseSource();
    for (ZVChannel* channel : m_listChannels) {
        if (channel)
            Registry()->ClearNext(ZvFilter::MakeName(kPlayer, channel->GetChannelIndex()));
    }
    Registry()->RemoveFilterNext(kPlayer, 5, kPGM, 0);
    Registry()->RemoveFilterNext(kPlayer, 10, kPGM, 0);
    m_pConfiguration->ResetSwitching();
}

void ZVCorvanta::SetPgmButtonState(int channel)
{
    for (int i = 0; i < m_listPGMButtons.size(); ++i) {
        m_listPGMButtons[i]->SetActiveStyle(i + 1 == channel);
        if (i + 1 == channel && m_pKeyboard)
            emit signalSelectPGM(channel);
    }
}

void ZVCorvanta::SetPvwButtonState(int channel)
{
    for (int i = 0; i < m_listPVMButtons.size(); ++i) {
        m_listPVMButtons[i]->SetActiveStyle(i + 1 == channel);
        if (i + 1 == channel && m_pKeyboard)
            emit signalSelectPVM(channel);
    }
}
