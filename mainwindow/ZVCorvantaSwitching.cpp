// Programme switching: cuts to the programme and preview buses, takes, timed transitions, the
// T-bar, black screen and the picture-in-picture on air. Every switch stores the bus channels in
// the switching state, has the channel players' links brought to it (ZvBusLinks, which links and
// unlinks only the difference) and announces the change on the event bus; the programme mixer
// draws the transitions and, at the end of one, exchanges the buses itself and has the links
// brought to the state the same way, so that the window's switches and the end may come in any
// order.
#include "mainwindow/ZVCorvanta.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZvChannelSwitchStrip.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPIPFilter.h"
#include "mixing/ZVPVMChannel.h"
#include "mixing/ZVPlayerFilter.h"
#include "mixing/ZvBusLinks.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZVPushButton.h"
#include "ui/channel/ZVChannel.h"
#include "ui/layout/ZVEffectsDlg.h"

#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

const QString kPlayer = QStringLiteral("player");
const QString kNoPGM = QStringLiteral("PGM通道为空，不能切换");
const QString kNoPVW = QStringLiteral("PVW通道为空，不能切换");

enum EffectGroup { kGroupPip = 0, kGroupErase = 3, kGroupDissolve = 4, kGroupNone = 7 };

// The programme mix carries only `channel` (audio follows video).
void MixOnly(int channel)
{
    SoundConsoleEvents::SetMixAudio mix;
    mix.nMixIndex = 0;
    mix.listAdd.append(channel);
    mix.listRemove = {1, 2, 3, 4};
    emit EventManager::instance()->inputSetMixAudio(mix);
}

// A take or an auto cut pressed while no channel sits on a bus has nothing to switch; the
// operator is told which bus to fill, as for an empty channel. False when both buses hold one.
bool RefuseUnchosen(QWidget* parent, int programme, int preview, int channels)
{
    const bool noProgramme = programme < 1 || programme > channels;
    if (!noProgramme && preview >= 1 && preview <= channels)
        return false;
    ZVMessageBoxDlg::ShowMessage(parent, QStringLiteral("提示"), noProgramme ? kNoPGM : kNoPVW, QDialogButtonBox::Ok,
                                 QDialogButtonBox::Ok);
    return true;
}

void ClearBusPlayer(ZvBusHost* host)
{
    if (host && host->Player())
        host->Player()->ClearData();
}

bool IsFileOrNone(int type)
{
    return type == 2 || type == -1;
}

} // namespace

// ---- strips ---------------------------------------------------------------------------------

void ZVCorvanta::SetSwitchStripsForTesting(const QList<ZvSwitchStrip*>& strips)
{
    m_testStrips = strips;
}

QList<ZvSwitchStrip*> ZVCorvanta::SwitchStrips()
{
    if (!m_testStrips.isEmpty())
        return m_testStrips;
    if (m_ownStrips.size() != size_t(m_listChannels.size())) {
        m_ownStrips.clear();
        for (ZVChannel* channel : m_listChannels)
            m_ownStrips.push_back(std::make_unique<ZvChannelSwitchStrip>(channel));
    }
    QList<ZvSwitchStrip*> strips;
    for (auto& strip : m_ownStrips)
        strips.append(strip.get());
    return strips;
}

ZvSwitchStrip* ZVCorvanta::SwitchStrip(int channel)
{
    const QList<ZvSwitchStrip*> strips = SwitchStrips();
    if (channel < 1 || channel > strips.size())
        return nullptr;
    return strips.at(channel - 1);
}

bool ZVCorvanta::RefuseEmpty(int channel, const QString& text, int button)
{
    ZvSwitchStrip* strip = SwitchStrip(channel);
    if (!strip || !strip->IsSourceEmpty() || strip->GetSourceType() == 2)
        return false;
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), text, QDialogButtonBox::StandardButtons(button),
                                 QDialogButtonBox::StandardButton(button));
    return true;
}

void ZVCorvanta::WakeFile(int channel)
{
    ZvSwitchStrip* strip = SwitchStrip(channel);
    if (strip && IsFileOrNone(strip->GetSourceType()) && strip->IsPaused())
        strip->SetPlayState(1);
}

void ZVCorvanta::StopPictureInPictureEffect()
{
    if (m_pConfiguration->m_effectType.load() != kGroupPip)
        return;
    CutControlEvents::AutoCutStart stop;
    stop.nDuration = 1;
    stop.nEffectType = kGroupPip;
    stop.nEffectIndex = m_pConfiguration->m_effectIndex.load();
    stop.fPipX = m_pConfiguration->m_pipX.load();
    stop.fPipY = m_pConfiguration->m_pipY.load();
    stop.fPipSize = m_pConfiguration->m_pipSize.load();
    stop.bStart = false;
    emit EventManager::instance()->inputAutoCutStart(stop);
    m_bPIPOn = false;
}

void ZVCorvanta::EndTransitionForCut()
{
    // Left running, the mixer would go on and, at the transition's end, exchange the buses the
    // cut has just set: the programme would end on the channel the operator was leaving.
    if (m_pPGMChannel && m_pPGMChannel->Mixer())
        m_pPGMChannel->Mixer()->DropTransition();
    // The channels on the buses have changed under the stroke: the next movement wakes them.
    m_bTBarNewStroke = true;
    RestTBar();
}

void ZVCorvanta::RestTBar()
{
    // A handle left part way would take up no stroke from there: the mixer follows a stroke only
    // from an end. It goes to the end the mixer takes the lever to, so that both agree on where
    // the next full stroke starts and which way it runs.
    ZVPGMFilter* mixer = m_pPGMChannel ? m_pPGMChannel->Mixer() : nullptr;
    const int end = mixer ? mixer->RestLever() : 0;
    if (end == 0)
        return;
    QSignalBlocker quiet(ui.switchVerticalSlider); // putting it there is no movement of the lever
    ui.switchVerticalSlider->setValue(end);
    m_bTBarReverse = end == 100;
}

// ---- cuts -----------------------------------------------------------------------------------

void ZVCorvanta::CutPGM(int index)
{
    const int b = index + 1;
    if (index >= 0 && index <= 3) {
        StopPictureInPictureEffect();
        if (ZvSwitchStrip* target = SwitchStrip(b); target && target->IsSourceEmpty()) {
            if (target->GetSourceType() != 2) {
                ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), kNoPGM, QDialogButtonBox::Ok,
                                             QDialogButtonBox::Ok);
                return;
            }
            target->SlotsReloadSource();
        }
        const int preview = m_pConfiguration->m_iPVMIndex.load();
        if (b == preview) {
            SlotPGMPVMReplace();
            return;
        }
        const int programme = m_pConfiguration->m_iPGMIndex.load();
        if (ZvSwitchStrip* old = SwitchStrip(programme))
            old->NotifyGuestOnChannel(0);
        if (b != programme) {
            EndTransitionForCut();
            ClearBusPlayer(m_pPGMChannel);
            if (ZvSwitchStrip* old = SwitchStrip(programme);
                old && old->GetSourceType() == 2 && !ShownInPublishedLayout(programme))
                old->SetPlayState(0);
            m_pConfiguration->m_iPGMIndex = b;
            // The preview channel stays on PGM-0, which keeps its picture for transitions.
            ZvBusLinks::Apply();
            if (ZvSwitchStrip* target = SwitchStrip(b)) {
                target->NotifyGuestOnChannel(1);
                target->SetPlayState(1);
            }
            SetPgmButtonState(b);
            if (m_pConfiguration->m_audioFollowVideo.load())
                MixOnly(b);
        }
    }
    emit EventManager::instance()->UpdateChannelStatus();
}

void ZVCorvanta::CutPVM(int index)
{
    const int a = index + 1;
    if (index >= 0 && index <= 3) {
        ZvSwitchStrip* target = SwitchStrip(a);
        if (target && target->IsSourceEmpty() && target->GetSourceType() != 2) {
            ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), kNoPVW, QDialogButtonBox::Yes,
                                         QDialogButtonBox::Yes);
            return;
        }
        if (a == m_pConfiguration->m_iPGMIndex.load())
            return;
        StopPictureInPictureEffect();
        const int preview = m_pConfiguration->m_iPVMIndex.load();
        if (ZvSwitchStrip* old = SwitchStrip(preview))
            old->NotifyGuestOnChannel(0);
        if (a != preview) {
            ClearBusPlayer(m_pPVMChannel);
            m_pConfiguration->m_iPVMIndex = a;
            ZvBusLinks::Apply();
            if (target) {
                target->NotifyGuestOnChannel(1);
                // An empty strip that had a source shows its last picture on the preview.
                if (target->IsSourceEmpty() && target->GetSourceType() != -1)
                    if (auto* player = dynamic_cast<ZVPlayerFilter*>(
                            ZvTotalFilterMap::GetInstance()->GetFilter(kPlayer, a)))
                        player->ResendLastFrame();
            }
            SetPvwButtonState(a);
        }
    }
    emit EventManager::instance()->UpdateChannelStatus();
}

void ZVCorvanta::SlotPGMButton()
{
    CutPGM(m_listPGMButtons.indexOf(qobject_cast<ZVPushButton*>(sender())));
}

void ZVCorvanta::SlotPVMButton()
{
    CutPVM(m_listPVMButtons.indexOf(qobject_cast<ZVPushButton*>(sender())));
}

void ZVCorvanta::slotSelectPGM(int iChannel)
{
    CutPGM(iChannel);
}

void ZVCorvanta::slotSelectPVM(int iChannel)
{
    CutPVM(iChannel);
}

// ---- takes ----------------------------------------------------------------------------------

void ZVCorvanta::SlotPGMPVMReplace()
{
    const int programme = m_pConfiguration->m_iPGMIndex.load();
    const int preview = m_pConfiguration->m_iPVMIndex.load();
    ZvSwitchStrip* p = SwitchStrip(programme);
    ZvSwitchStrip* v = SwitchStrip(preview);
    if (v && v->IsSourceEmpty() && v->GetSourceType() == -1) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), kNoPVW, QDialogButtonBox::Yes,
                                     QDialogButtonBox::Yes);
        return;
    }
    EndTransitionForCut();
    StopPictureInPictureEffect();
    ClearBusPlayer(m_pPVMChannel);
    ClearBusPlayer(m_pPGMChannel);
    if (m_pConfiguration->m_audioFollowVideo.load())
        MixOnly(preview);
    if (p && IsFileOrNone(p->GetSourceType()) && !ShownInPublishedLayout(programme))
        p->SetPlayState(0);
    if (v && IsFileOrNone(v->GetSourceType()))
        v->SetPlayState(1);
    m_pConfiguration->m_iPVMIndex = programme;
    m_pConfiguration->m_iPGMIndex = preview;
    // The old programme channel stays on PGM-0 as the new preview source.
    ZvBusLinks::Apply();
    for (int round = 0; round < 2; ++round) {
        if (p)
            p->NotifyGuestOnChannel(1);
        if (v)
            v->NotifyGuestOnChannel(1);
        if (round == 0 && v && v->IsSourceEmpty() && v->GetSourceType() == 2)
            v->SlotsReloadSource();
    }
    SetPvwButtonState(programme);
    SetPgmButtonState(preview);
    emit EventManager::instance()->UpdateChannelStatus();
    m_bPIPOn = false;
}

void ZVCorvanta::SlotNotifyHardReaplace()
{
    const int programme = m_pConfiguration->m_iPGMIndex.load();
    const int preview = m_pConfiguration->m_iPVMIndex.load();
    if (RefuseUnchosen(this, programme, preview, SwitchStrips().size()))
        return;
    if (RefuseEmpty(programme, kNoPGM, QDialogButtonBox::Ok) || RefuseEmpty(preview, kNoPVW, QDialogButtonBox::Ok))
        return;
    EndTransitionForCut();
    ClearBusPlayer(m_pPVMChannel);
    ClearBusPlayer(m_pPGMChannel);
    if (m_pConfiguration->m_audioFollowVideo.load())
        MixOnly(preview);
    StopPictureInPictureEffect();
    ZvSwitchStrip* p = SwitchStrip(programme);
    ZvSwitchStrip* v = SwitchStrip(preview);
    if (IsFileOrNone(p->GetSourceType()) && !ShownInPublishedLayout(programme))
        p->SetPlayState(0);
    if (IsFileOrNone(v->GetSourceType()))
        v->SetPlayState(1);
    m_pConfiguration->m_iPVMIndex = programme;
    m_pConfiguration->m_iPGMIndex = preview;
    ZvBusLinks::Apply();
    p->NotifyGuestOnChannel(1);
    v->NotifyGuestOnChannel(1);
    if (v->IsSourceEmpty() && v->GetSourceType() == 2)
        v->SlotsReloadSource();
    SetPvwButtonState(programme);
    SetPgmButtonState(preview);
    emit EventManager::instance()->UpdateChannelStatus();
    m_bPIPOn = false;
}

void ZVCorvanta::SlotSoftPGMPVMReplace()
{
    // The mixer has exchanged the buses and re-linked the players; the window follows.
    const int programme = m_pConfiguration->m_iPGMIndex.load();
    const int preview = m_pConfiguration->m_iPVMIndex.load();
    if (ZvSwitchStrip* p = SwitchStrip(programme)) {
        if (IsFileOrNone(p->GetSourceType()))
            p->SetPlayState(1);
        p->NotifyGuestOnChannel(1);
    }
    if (ZvSwitchStrip* v = SwitchStrip(preview)) {
        if (IsFileOrNone(v->GetSourceType()) && !ShownInPublishedLayout(preview))
            v->SetPlayState(0);
        v->NotifyGuestOnChannel(1);
    }
    SetPvwButtonState(preview);
    SetPgmButtonState(programme);
    emit EventManager::instance()->UpdateChannelStatus();
    // A transition that took over a T-bar stroke ended it: the next movement wakes the channels.
    m_bTBarNewStroke = true;
    RestTBar();
}

void ZVCorvanta::SlotPGMPVMChange(const CutControlEvents::HardCut& cut)
{
    // A strip switched itself; the window updates only its own side.
    StopPictureInPictureEffect();
    if (cut.nBusIndex == 0) {
        EndTransitionForCut();
        if (ZvSwitchStrip* old = SwitchStrip(cut.nPrePgmChannel)) {
            old->NotifyGuestOnChannel(0);
            if (old->GetSourceType() == 2 && !ShownInPublishedLayout(cut.nPrePgmChannel))
                old->SetPlayState(0);
        }
        if (cut.nChannel >= 0 && cut.nChannel <= 4)
            SetPgmButtonState(cut.nChannel);
    } else if (cut.nBusIndex == 5) {
        if (ZvSwitchStrip* old = SwitchStrip(cut.nPrePvmChannel))
            old->NotifyGuestOnChannel(0);
        if (cut.nChannel >= 0 && cut.nChannel <= 4)
            SetPvwButtonState(cut.nChannel);
    }
    emit EventManager::instance()->UpdateChannelStatus();
}

void ZVCorvanta::slotsSetHardCut(const CutControlEvents::HardCut& cut)
{
    if (ZvSwitchStrip* strip = SwitchStrip(cut.nChannel); strip && strip->GetSourceType() == 2)
        strip->SetPlayState(0);
}

// ---- transitions ----------------------------------------------------------------------------

void ZVCorvanta::AutoCut(int effectGroup, int effectIndex)
{
    const int programme = m_pConfiguration->m_iPGMIndex.load();
    const int preview = m_pConfiguration->m_iPVMIndex.load();
    if (RefuseUnchosen(this, programme, preview, SwitchStrips().size()))
        return;
    if (RefuseEmpty(programme, kNoPGM, QDialogButtonBox::Ok) || RefuseEmpty(preview, kNoPVW, QDialogButtonBox::Ok))
        return;
    ZvSwitchStrip* v = SwitchStrip(preview);
    if (v->IsSourceEmpty() && v->GetSourceType() == 2)
        v->SlotsReloadSource();
    if (IsFileOrNone(v->GetSourceType()))
        v->SetPlayState(1);

    bool ok = false;
    const double seconds = ui.m_lineAutoCutTime->text().toDouble(&ok);
    const int duration = ok ? int(seconds * 1000) : 0;

    CutControlEvents::AutoCutStart start;
    if (effectGroup == kGroupPip) {
        m_bPIPOn = !m_bPIPOn;
        ZVLOG_INFO("open AutoCutType::kCutPIP");
        start.nDuration = 1;
        start.nEffectType = kGroupPip;
        start.nEffectIndex = effectIndex;
        start.fPipX = m_pConfiguration->m_pipX.load();
        start.fPipY = m_pConfiguration->m_pipY.load();
        start.fPipSize = m_pConfiguration->m_pipSize.load();
        start.bStart = m_bPIPOn;
        emit EventManager::instance()->inputAutoCutStart(start);
        return;
    }
    if (effectGroup >= 1 && effectGroup <= kGroupDissolve) {
        start.nEffectType = effectGroup;
        start.nEffectIndex = effectIndex;
    } else if (effectGroup == kGroupNone) {
        start.nEffectType = kGroupErase;
        start.nEffectIndex = 1;
    } else {
        return;
    }
    if (duration <= 0) {
        // A transition of no time is a cut: the mixer would otherwise hold an endless one.
        SlotPGMPVMReplace();
        return;
    }
    start.nDuration = duration;
    emit EventManager::instance()->inputAutoCutStart(start);
    m_bPIPOn = false;
}

void ZVCorvanta::effectsSlot()
{
    if (m_pEffectsDlg && m_pEffectsDlg->isHidden())
        m_pEffectsDlg->show();
}

void ZVCorvanta::onClickAutoCutButton()
{
    AutoCut(m_pConfiguration->m_effectType.load(), m_pConfiguration->m_effectIndex.load());
}

void ZVCorvanta::slotSelectEffect(int iIndex)
{
    // The effect keys: a fixed group and variant each; the chosen effect stays as it is.
    static const int kEffects[12][2] = {{0, 2}, {3, 1}, {4, 0}, {0, 0}, {3, 0}, {4, 1},
                                        {0, 3}, {2, 0}, {1, 0}, {0, 1}, {2, 1}, {1, 1}};
    if (iIndex < 1 || iIndex > 12)
        return;
    AutoCut(kEffects[iIndex - 1][0], kEffects[iIndex - 1][1]);
}

void ZVCorvanta::SlotCutTimeInptFinished()
{
    const double seconds = ui.m_lineAutoCutTime->text().toDouble();
    ui.m_lineAutoCutTime->setText(QString::number(seconds, 'g', 6));
    ui.m_lineAutoCutTime->clearFocus();
}

void ZVCorvanta::SlotValueChange(int value)
{
    // A movement that can drive nothing (no channel on a bus, an empty one, or the
    // picture-in-picture group chosen) reaches neither the mixer nor the stroke count: the handle
    // goes back to rest, or the mixer and the window would part on where the lever stands.
    const int programme = m_pConfiguration->m_iPGMIndex.load();
    const int preview = m_pConfiguration->m_iPVMIndex.load();
    const int channels = SwitchStrips().size();
    const int group = m_pConfiguration->m_effectType.load();
    const bool drives = group == kGroupNone || (group >= 1 && group <= kGroupDissolve);
    if (programme < 1 || programme > channels || preview < 1 || preview > channels ||
        RefuseEmpty(programme, kNoPGM, QDialogButtonBox::Ok) || RefuseEmpty(preview, kNoPVW, QDialogButtonBox::Ok) ||
        !drives) {
        RestTBar();
        return;
    }
    ZVLOG_WARNING("slide value is:%d", value);
    if (m_bTBarNewStroke) {
        m_bTBarNewStroke = false;
        if (RefuseEmpty(programme, kNoPGM, QDialogButtonBox::Ok))
            return;
        WakeFile(programme);
        if (RefuseEmpty(preview, kNoPVW, QDialogButtonBox::Ok))
            return;
        ZvSwitchStrip* v = SwitchStrip(preview);
        if (v->IsSourceEmpty() && v->GetSourceType() == 2)
            v->SlotsReloadSource();
        WakeFile(preview);
    }
    if (m_bTBarReverse && value == 1) {
        m_bTBarReverse = false;
        m_bTBarNewStroke = true;
    } else if (!m_bTBarReverse && value == 100) {
        m_bTBarReverse = true;
        m_bTBarNewStroke = true;
    }
    CutControlEvents::AutoCutStart step;
    if (group == kGroupNone) {
        step.nEffectType = kGroupErase;
        step.nEffectIndex = 1;
    } else {
        step.nEffectType = group;
        step.nEffectIndex = m_pConfiguration->m_effectIndex.load();
    }
    step.nTBarPos = value;
    step.bTBar = true;
    step.nDuration = 2000;
    step.bStart = false;
    emit EventManager::instance()->inputAutoCutStart(step);
}

void ZVCorvanta::slotTBarChange(int iTBarVol)
{
    ui.switchVerticalSlider->setValue(iTBarVol);
}

// ---- black screen, picture-in-picture, panels -----------------------------------------------

void ZVCorvanta::SlotBlackScreen(bool on)
{
    if (m_pPGMChannel)
        m_pPGMChannel->SetBlackScreen(on);
}

void ZVCorvanta::SlotPIPPublish(bool)
{
    // The layout panel has marked the layout on or off the programme before it told: the layout
    // bus's player joins or leaves PGM-0. The programme channel's player stays linked either way
    // (the mixer takes its pictures as the programme again the moment the layout leaves).
    ZvBusLinks::Apply();
}

bool ZVCorvanta::ShownInPublishedLayout(int channel) const
{
    ZvPIPModel layout;
    return m_pConfiguration->PIPModelAt(m_pConfiguration->m_publishedModelIndex.load(), layout) &&
           ZVPIPFilter::SmallPictureChannels(layout).contains(channel);
}

void ZVCorvanta::SlotPIPLayoutChange(int type)
{
    // A clip that left the programme was paused and sends no picture: the layout would show
    // nothing in its place for as long as the clip stays paused.
    if (type != 1)
        return;
    ZvPIPModel layout;
    if (!m_pConfiguration->PIPModelAt(m_pConfiguration->m_publishedModelIndex.load(), layout))
        return;
    for (const int32_t channel : ZVPIPFilter::SmallPictureChannels(layout))
        WakeFile(channel);
}

int ZVCorvanta::ChannelIndexFromName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^通道([1-9]|1[0-2])$"));
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
