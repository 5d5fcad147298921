// Delayed live and the emergency cut to the safe channel. While the delay runs, the encoders and
// the sound-card output take the programme from the delay's output (input-6) instead of the
// programme player (player-0); an emergency cut makes the delay pass the safe channel live, and a
// restore goes back to the delayed programme.
#include "mainwindow/ZVCorvanta.h"

#include "config/ZvMainConfiguration.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "encoder/CZvEncoderInterface.h"
#include "encoder/ZvEncoderFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZvSwitchStrip.h"
#include "mixing/ZVDelayChannel.h"
#include "mixing/ZVDelayFilter.h"
#include "output/ZvAuidoRendererCategoryFilter.h"
#include "settings/ZVOutputDelayDlg.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QIcon>
#include <QMovie>
#include <QSignalBlocker>

#include <vector>

namespace {

const QString kPlayer = QStringLiteral("player");
const QString kDelay = QStringLiteral("Delay");
const QString kInput = QStringLiteral("input");
const int kDelayIndex = 6;

ZvTotalFilterMap* Registry()
{
    return ZvTotalFilterMap::GetInstance();
}

void UnlinkFromDelay(int player)
{
    Registry()->RemoveFilterNext(kPlayer, player, kDelay, kDelayIndex);
}

void ProjectPictureSize(int& width, int& height)
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    QMutexLocker lock(&model->ProjectMutex());
    width = model->GetMedia().GetWidth();
    height = model->GetMedia().GetHeight();
}

} // namespace

int ZVCorvanta::SafeChannel() const
{
    return ui.saftyChannelComboBox->currentIndex() + 1;
}

void ZVCorvanta::FeedOutputsFromDelay(bool delayed)
{
    if (m_outputs.fedFromDelay == delayed)
        return;
    const QString& fromPrefix = delayed ? kPlayer : kInput;
    const int fromIndex = delayed ? 0 : kDelayIndex;
    const QString& toPrefix = delayed ? kInput : kPlayer;
    const int toIndex = delayed ? kDelayIndex : 0;
    std::vector<ZvFilter*> outputs;
    for (const ZvOutputLine& line : m_outputs.lines)
        for (CZvEncoderInterface* encoder : {line.mp4Encoder, line.pushEncoder})
            if (encoder && encoder->GetFilter())
                outputs.push_back(encoder->GetFilter());
    if (m_outputs.soundCard)
        outputs.push_back(m_outputs.soundCard);
    // Each output moves as one step of the registry, which hands it every frame once and in order
    // across the move. Unlinked from the old source first, an output lost what was handed on
    // while the unlink waited for a delivery in progress (long on a busy machine): the push and
    // the recordings lost a block of sound, and every later beep sat that much early against its
    // picture. Linked to the new source first, it got twice the frame the delay had already passed
    // on as the move came, and the sound card played that block twice.
    for (ZvFilter* filter : outputs)
        Registry()->MoveFilterNext(fromPrefix, fromIndex, toPrefix, toIndex, filter);
    m_outputs.fedFromDelay = delayed;
}

void ZVCorvanta::StopEmergencyAnimation()
{
    m_pEmergencyMovie->stop();
    ui.m_pSafeChannelButton->setIcon(QIcon());
}

void ZVCorvanta::delayTypeAndTimeSlot(DelaySaveType type, double timeMs, const QString& folder)
{
    m_iDelayTime = int(timeMs);
    m_iDelayType = type;
    m_strDelayDir = folder;
    if (type != kDelaySaveMemory && type != kDelaySaveDisk)
        return;
    ui.delayTypeLabel->setText(type == kDelaySaveMemory ? QStringLiteral("内存延时") : QStringLiteral("硬盘延时"));
    ui.delayTimeLabel->setText(QString::number(timeMs / 1000, 'g', 6) + QStringLiteral("s"));
}

void ZVCorvanta::TakeProjectDelay()
{
    ZvDelayConfig delay;
    {
        QMutexLocker lock(&m_pProjectModel->ProjectMutex());
        delay = m_pProjectModel->GetDelay();
    }
    const int type = delay.GetDelayType();
    const int timeMs = delay.GetDelayTime();
    const bool usable = (type == kDelaySaveMemory && timeMs >= 1000 && timeMs <= 60000) ||
                        (type == kDelaySaveDisk && timeMs > 0);
    if (usable) {
        delayTypeAndTimeSlot(DelaySaveType(type), timeMs, delay.GetPath());
        return;
    }
    ZVLOG_WARNING("the project's delay (type %d, %d ms) is not used", type, timeMs);
    m_iDelayType = -1;
    m_iDelayTime = 0;
    m_strDelayDir.clear();
    ui.delayTypeLabel->setText(QStringLiteral("无"));
    ui.delayTimeLabel->setText(QStringLiteral("0s"));
}

void ZVCorvanta::SlotClickDelayPushButton(bool bCheck)
{
    if (!bCheck) {
        // The delayed programme first goes out as far as the programme has come, so the outputs
        // take the programme up where the delayed one ends.
        if (m_pDelayChannel && m_pDelayChannel->DelayFilter())
            m_pDelayChannel->DelayFilter()->CatchUp();
        FeedOutputsFromDelay(false);
        if (m_pDelayChannel) {
            m_pDelayChannel->SetDelaySource(-1);
            for (int player = 0; player <= 4; ++player)
                UnlinkFromDelay(player);
            m_pDelayChannel->StopDelay();
        }
        SlotStopDelayPushButton();
        StopEmergencyAnimation();
        ui.m_pSafeChannelButton->setEnabled(false);
        ui.m_bStopDelayButton->setEnabled(false);
        emit signalDelayOnOff(false);
        return;
    }
    if (m_iDelayType == -1 || m_iDelayTime <= 0 || (m_iDelayType == kDelaySaveDisk && m_strDelayDir.isEmpty())) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请先设置延迟参数"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        // Back to unchecked without running the delay-off steps: nothing was started.
        const QSignalBlocker quiet(ui.m_pDelayButton);
        ui.m_pDelayButton->setChecked(false);
        return;
    }
    if (m_pDelayChannel) {
        for (int player = 0; player <= 4; ++player)
            UnlinkFromDelay(player);
        int width = 0, height = 0;
        ProjectPictureSize(width, height);
        m_pDelayChannel->StartDelay(0, m_iDelayType, m_iDelayTime, m_strDelayDir, width, height, 48000, 2);
        // The delay takes the programme before the outputs move behind it: from the first frame it
        // takes it stands in for the programme with the programme's own stamps, so the outputs
        // running now go on without a hole in their time line.
        m_pDelayChannel->SetDelaySource(0);
        Registry()->AddFilterNext(kPlayer, 0, kDelay, kDelayIndex);
        FeedOutputsFromDelay(true);
        StopEmergencyAnimation();
        ui.m_pSafeChannelButton->setEnabled(true);
    }
    if (m_pOutputDelayDlg)
        m_pOutputDelayDlg->show();
    emit signalDelayOnOff(true);
}

void ZVCorvanta::SwitchDelayOff()
{
    // Through its button, so the button says so (it stayed checked over a delay that ran on with
    // nothing left to feed) and the delay-off steps run as for a click.
    if (ui.m_pDelayButton->isChecked())
        ui.m_pDelayButton->setChecked(false);
}

void ZVCorvanta::SlotStopDelayPushButton()
{
    FeedOutputsFromDelay(false);
    if (m_pDelayChannel) {
        m_pDelayChannel->SetDelaySource(-1);
        const int safe = SafeChannel();
        if (safe >= 1)
            UnlinkFromDelay(safe);
        if (m_iEmergencyChannel >= 1)
            UnlinkFromDelay(m_iEmergencyChannel);
        m_iEmergencyChannel = 0;
        UnlinkFromDelay(0);
        Registry()->RemoveFilterNext(kDelay, kDelayIndex, kInput, kDelayIndex);
    }
}

void ZVCorvanta::SlotSafeChannelPushButton(bool bCheck)
{
    if (!bCheck)
        return;
    const int safe = SafeChannel();
    if (safe == m_pConfiguration->m_iPGMIndex.load()) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("安全通道不能和PGM通道相同，请重新选择"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        ui.m_pSafeChannelButton->setChecked(false);
        return;
    }
    if (safe < 1) {
        // No channel chosen: source 0 would be the delayed programme itself, not a safe picture.
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请先选择安全通道"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        ui.m_pSafeChannelButton->setChecked(false);
        return;
    }
    if (!m_pDelayChannel)
        return;
    if (ZvSwitchStrip* strip = SwitchStrip(safe))
        strip->EnsurePlaying();
    m_pDelayChannel->SetDelaySource(safe);
    m_pEmergencyMovie->start();
    ui.m_bStopDelayButton->setEnabled(true);
    Registry()->AddFilterNext(kPlayer, safe, kDelay, kDelayIndex);
    m_iEmergencyChannel = safe;
}

void ZVCorvanta::SlotEmergencyCutOn(int frame)
{
    ui.m_pSafeChannelButton->setIcon(QIcon(m_pEmergencyMovie->currentPixmap()));
    if (frame + 1 == m_pEmergencyMovie->frameCount())
        m_pEmergencyMovie->jumpToFrame(0);
}

void ZVCorvanta::SlotRestoreDelayPushButton(bool)
{
    const int safe = SafeChannel();
    if (safe >= 1)
        UnlinkFromDelay(safe);
    // The channel linked at the emergency cut, should the choice have changed since.
    if (m_iEmergencyChannel >= 1)
        UnlinkFromDelay(m_iEmergencyChannel);
    m_iEmergencyChannel = 0;
    if (m_pDelayChannel)
        m_pDelayChannel->SetDelaySource(0);
    Registry()->AddFilterNext(kDelay, kDelayIndex, kInput, kDelayIndex);
    ui.m_bStopDelayButton->setEnabled(false);
    {
        // Unchecked here without running the restore a second time.
        const QSignalBlocker quiet(ui.m_bStopDelayButton);
        ui.m_bStopDelayButton->setChecked(false);
    }
    StopEmergencyAnimation();
    ui.m_pSafeChannelButton->setChecked(false);
}

void ZVCorvanta::slotDelayOnOff()
{
    ui.m_pDelayButton->toggle();
}

void ZVCorvanta::slotEmergencyCut()
{
    ui.m_pSafeChannelButton->toggle();
}

void ZVCorvanta::slotRecoveryDelay()
{
    ui.m_bStopDelayButton->toggle();
}

void ZVCorvanta::outputDelaySlot()
{
    if (m_pOutputDelayDlg)
        m_pOutputDelayDlg->show();
}
