// The status bar of the main window: running times of the live push and the recordings, CPU and
// memory load, pictures the encoders drop (on the notice line), free space of the recording
// drive and the push rate, refreshed every 500 ms.
#include "mainwindow/ZVCorvanta.h"

#include "core/EventManager.h"
#include "core/ZvProjectModel.h"
#include "core/ZvRecordFolders.h"
#include "core/ZvSystemInfo.h"
#include "encoder/ZvEncoderFilter.h"
#include "output/ZvAACFilter.h"
#include "output/ZvMp3Filter.h"
#include "platform/ZvClock.h"


void ZVCorvanta::UpdateSysteminfo()
{
    EndFailedRecordings();
    // A sound recording whose source is away is given its silence while the absence lasts.
    if (m_outputs.aac)
        m_outputs.aac->WriteSilenceWhileAway();
    if (m_outputs.mp3)
        m_outputs.mp3->WriteSilenceWhileAway();
    const qint64 now = qint64(platform::timeGetTime());
    if (m_outputs.liveStart > 0) {
        const qint64 elapsed = (now - m_outputs.liveStart) / 1000;
        if (m_iDelayType != -1 && ui.m_pDelayButton->isChecked() && m_iDelayTime > 0)
            emit EventManager::instance()->NotifyDealyChannel(qlonglong(elapsed - m_iDelayTime / 1000));
        ui.liveTimeLabel->setText(ZvStatusTexts::Elapsed(elapsed));
    }
    if (m_outputs.videoRecordStart > 0)
        ui.m_recordingTimeLabel->setText(ZvStatusTexts::Elapsed((now - m_outputs.videoRecordStart) / 1000));
    if (m_outputs.audioRecordStart > 0)
        ui.m_audiorecordingTimeLabel->setText(ZvStatusTexts::Elapsed((now - m_outputs.audioRecordStart) / 1000));
    UpdateLoadInfo();
    CheckRecordDiskSpace();
}

void ZVCorvanta::UpdateLoadInfo()
{
    ui.cpuUtilizationRateLabel->setText(ZvStatusTexts::CpuLoad(double(m_cpuUsage.GetSystemUsage())));
    ui.m_labMemInfo->setText(QStringLiteral("%1%").arg(GetMemoryLoad()));
    // Pictures the encoders could not take are lost to the push and the recordings: the
    // operator is told as a drop episode begins and ends, read from a count the encoders keep
    // without waiting for the window.
    const int64_t now = int64_t(platform::GetTickCount64());
    for (const QString& text : m_outputs.encoderDrops.Update(ZvEncoderFilter::DroppedPictures(), now))
        emit EventManager::instance()->NotifyMsg(text, 0);

    const std::vector<ZvEncoderConfig> records = CopyOutputRecords(m_pProjectModel);
    // Without any output record the programme folder's default recording folder is measured.
    const QString folder =
        ZvRecordFolders::Programme(0, records.empty() ? QString() : records.front().recordSetting.target);
    // The folder itself is measured: on this platform a volume is not named by a drive letter.
    ui.m_labSpace->setText(ZvStatusTexts::FreeSpace(GetDiskFreeSpaceW(folder)));
}

void ZVCorvanta::slotsoutputGetRtmpSpeed(const double& kbps, int index)
{
    if (index >= 3)
        return;
    ui.uploadRateLabel->setText(ZvStatusTexts::PushRate(kbps, m_outputs.lostData));
}

void ZVCorvanta::SlotLostDataWarning(bool lost)
{
    if (lost) {
        ui.uploadRateLabel->setStyleSheet(
            QStringLiteral("QLabel{color:red;min-width:80px;font:11pt \"宋体\";}"));
        m_outputs.lostData = true;
    } else {
        ui.uploadRateLabel->setStyleSheet(m_strUploadLabelStyle);
        m_outputs.lostData = false;
    }
}
