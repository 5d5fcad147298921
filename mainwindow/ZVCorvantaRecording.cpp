// Recording controls of the main window: the MP4 recording of the programme on the output lines,
// the audio-only recording of one channel or one capture device, the audio source menu, the end
// of a recording whose file can no longer be written and the free-space guard of the drives
// recorded to.
#include "mainwindow/ZVCorvanta.h"

#include "core/ZvEncoderSetting.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/EventManager.h"
#include "settings/ZVMP4OutputConfigDlg.h"
#include "core/ZvProjectModel.h"
#include "core/ZvRecordFolders.h"
#include "core/ZvSystemInfo.h"
#include "framework/ZvTotalFilterMap.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "input/ZvPhysicalAudioDeviceFilter.h"
#include "output/ZvAACFilter.h"
#include "output/ZvMp3Filter.h"
#include "output/ZvRecOutFilter.h"
#include "platform/ZvClock.h"
#include "shell/ZVMessageBoxDlg.h"
#include "ui/channel/ZVChannel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr int kDeviceRecordIndex = 103;

QString StartButtonStyle(bool running)
{
    return QStringLiteral(
               "QPushButton{min-width:72px;max-width:72px;min-height:30px;max-height:30px;"
               "background-image:url(%1);background-repeat:no-repeat;background-position:center;"
               "background-color:rgb(103, 103, 103);border:1px solid #434343;border-radius:3px;}"
               "QPushButton:hover{background-color:#7e7e7e;}"
               "QPushButton:checked{background-image:url(:/ZVCorvanta/Resources/studio74.png);}")
        .arg(running ? QStringLiteral(":/ZVCorvanta/Resources/studio74.png")
                     : QStringLiteral(":/ZVCorvanta/Resources/studio69.png"));
}

// 1..4 from "通道1".."通道4"; 0 for any other text.
int ChannelNumberOf(const QString& text)
{
    static const QString prefix = QStringLiteral("通道");
    if (!text.startsWith(prefix))
        return 0;
    bool ok = false;
    const int n = text.mid(prefix.size()).toInt(&ok);
    return ok && n >= 1 && n <= 4 ? n : 0;
}

// The notice that tells where the sound recording goes.
QString SoundFolderNotice(const QString& folder)
{
    return QStringLiteral("音频录制文件保存在：%1").arg(QDir::cleanPath(folder));
}

ZvAudioEncoderParam AudioRecordParams()
{
    ZvAudioEncoderParam audio;
    audio.SampleRate = 48000;
    audio.Channels = 2;
    audio.Bitrate = 96000;
    return audio;
}

std::function<int(const QString&)>& FreeSpaceProbe()
{
    static std::function<int(const QString&)> probe;
    return probe;
}

// A folder a running recording writes into, and how to end the recordings writing there.
struct RecordedFolder {
    QString path;
    std::function<void()> stop;
};

// Shows a guard's notices without holding up the caller (the status tick goes on while they are
// open). The guard's notices still open are closed first: the new state supersedes them.
void ShowDiskNotices(QWidget* parent, const QStringList& notices, QList<QPointer<QWidget>>& open)
{
    if (notices.isEmpty())
        return;
    for (const QPointer<QWidget>& box : open)
        if (box)
            box->close();
    open.clear();
    for (const QString& notice : notices)
        open << ZVMessageBoxDlg::ShowNotice(parent, QStringLiteral("提示"), notice);
}

// The drive a folder lies on (its nearest existing parent's); a folder that cannot be read at
// all stands for a drive of its own.
QString DriveOf(const QString& folder)
{
    uint64_t id = 0;
    if (GetVolumeId(folder.toStdString(), &id))
        return QStringLiteral("device %1").arg(id);
    return QStringLiteral("folder %1").arg(folder);
}

// One status tick of the drives' guards over the folders recorded to, whatever records there:
// one guard a drive, so two recordings on one drive are told once. A drive is read as the
// lowest of its folders (each measured itself; a folder not made yet by its nearest existing
// parent). At 500 MiB or less every recording on the drive stops, files closed; the guard then
// goes back to idle, as does the guard of a drive nothing records to any more, so a recording
// started there later is judged afresh.
void GuardDrives(QWidget* parent, std::map<QString, ZvDriveDiskGuard>& guards,
                 const std::vector<RecordedFolder>& folders)
{
    std::map<QString, std::vector<const RecordedFolder*>> byDrive;
    for (const RecordedFolder& folder : folders)
        byDrive[DriveOf(folder.path)].push_back(&folder);
    for (auto& [drive, watched] : guards)
        if (byDrive.count(drive) == 0)
            watched.guard.Idle();
    for (const auto& [drive, recorded] : byDrive) {
        ZvDriveDiskGuard& watched = guards[drive];
        int freeMiB = INT_MAX;
        for (const RecordedFolder* folder : recorded)
            freeMiB = std::min(freeMiB, ZVCorvanta::GetDiskFreeSpaceW(folder->path));
        const QStringList notices = watched.guard.Update(freeMiB);
        if (watched.guard.State() == 0) {
            for (const RecordedFolder* folder : recorded) {
                ZVLOG_WARNING("recording into %s stopped: %d MiB free", qPrintable(folder->path), freeMiB);
                folder->stop();
            }
            watched.guard.Idle();
        }
        ShowDiskNotices(parent, notices, watched.notices);
    }
}

} // namespace

void SetStartButtonRunning(QPushButton* button, bool running)
{
    button->setStyleSheet(StartButtonStyle(running));
}

void ZVCorvanta::SlotRecord()
{
    if (!m_bRecording) {
        const std::vector<ZvEncoderConfig> records = CopyOutputRecords(m_pProjectModel);
        bool any = false;
        for (size_t i = 0; i < m_outputs.lines.size() && i < records.size(); ++i)
            any = any || QualifiesForMp4(records[i]);
        if (!any) {
            ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("未设置编码器，请设置编码器后进行录像"),
                                         QDialogButtonBox::Yes, QDialogButtonBox::Yes);
            emit signalRecord(false);  // the lamps learn of the refusal too
            return;
        }
        if (!StartUniqueName(QStringLiteral("mp4"))) {
            // Nothing is written: no running time, no lit button, no notice of a file.
            ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                         m_outputs.encoderFailures > 0
                                             ? QStringLiteral("编码器启动失败，请检查编码器设置后进行录像")
                                             : QStringLiteral("创建录像文件夹失败，未开始录像"),
                                         QDialogButtonBox::Ok, QDialogButtonBox::Ok);
            emit signalRecord(false);
            return;
        }
        m_outputs.videoRecordStart = qint64(platform::timeGetTime());
        SetStartButtonRunning(ui.m_pStartRecordingPushButton, true);
        m_bRecording = true;
        ui.m_pSettingRecordingButton->setEnabled(false);
        emit signalRecord(true);
        return;
    }
    m_outputs.videoRecordStart = -1;
    SetStartButtonRunning(ui.m_pStartRecordingPushButton, false);
    StopUniqueName(QStringLiteral("mp4"));
    ui.m_recordingTimeLabel->setText(QStringLiteral("00:00:00"));
    m_bRecording = false;
    ui.m_pSettingRecordingButton->setEnabled(true);
    emit signalRecord(false);
}

void ZVCorvanta::SlotRecordMsg()
{
    if (m_pMP4OutputConfigDlg)
        m_pMP4OutputConfigDlg->showNormal();
}

void ZVCorvanta::addEnableSelectedAudioRecord()
{
    QPushButton* button = ui.m_selectAudioRecordPushButton;
    if (QMenu* old = button->menu()) {
        button->setMenu(nullptr);
        old->deleteLater();
    }
    auto* menu = new QMenu(this);
    menu->setFixedWidth(button->width());
    auto addAction = [menu](const QString& text) { menu->addAction(text)->setToolTip(text); };
    addAction(QStringLiteral("选择音频"));
    for (int i = 1; i <= 4; ++i)
        addAction(QStringLiteral("通道%1").arg(i));
    std::vector<ZvAudioDeviceInfo> devices;
    ZvDShowDeviceDiscovery::Instance()->GetAudioDeviceList(devices);
    for (const ZvAudioDeviceInfo& device : devices)
        addAction(QString::fromStdString(device.name));
    ZVLOG_WARNING("THE AUDIO SIZE IS:%d", int(devices.size()));
    menu->setStyleSheet(QStringLiteral(
        "QMenu{color:black;font:12pt \"宋体\";border:1px solid transparent;}"
        "QMenu::item{height:30px;padding-left:10px;}"
        "QMenu::item:selected{color:white;background-color:#ff6420;}"
        "QMenu::separator{height:1px;background:lightgray;margin:5px 0px;}"));
    menu->setToolTipsVisible(true);
    connect(menu, &QMenu::triggered, this, &ZVCorvanta::SlotUpdateAudioRecordButton);
    button->setMenu(menu);
}

void ZVCorvanta::SlotUpdateAudioRecordButton(QAction* action)
{
    QPushButton* button = ui.m_selectAudioRecordPushButton;
    button->setText(QFontMetrics(button->font()).elidedText(action->text(), Qt::ElideRight, button->width() - 20));
    button->setToolTip(action->text());
}

void ZVCorvanta::SlotAudioRecord()
{
    if (m_bAudioRecording) {
        StopAudioRecord();
        m_bAudioRecording = false;
        return;
    }
    const QString text = ui.m_selectAudioRecordPushButton->text();
    if (text == QStringLiteral("选择音频")) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请选择音频源！"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    if (text.startsWith(QStringLiteral("通道"))) {
        const int n = ChannelNumberOf(text);
        if (n < 1 || n > m_listChannels.size())
            return;
        if (m_listChannels.at(n - 1)->GetSourceType() < 0) {
            ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("该通道为空，请重新选择！"),
                                         QDialogButtonBox::Ok, QDialogButtonBox::Ok);
            return;
        }
    }
    if (StartAudioRecord())
        m_bAudioRecording = true;
}

bool ZVCorvanta::StartAudioRecord()
{
    const bool channel = ui.m_selectAudioRecordPushButton->toolTip().startsWith(QStringLiteral("通道"));
    QString folder;
    QString format;
    {
        QMutexLocker lock(&m_pProjectModel->ProjectMutex());
        folder = m_pProjectModel->GetMedia().GetAudioRecordPath();
        format = m_pProjectModel->GetMedia().GetAudioRecordFormat();
    }
    // No folder in the project: the default one under the program's folder.
    folder = ZvRecordFolders::Audio(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    int index = 0;
    QString name;
    if (!channel) {
        ZVLOG_WARNING("Begin Device Audio Record.");
        m_outputs.audioDevice = ui.m_selectAudioRecordPushButton->toolTip();
        if (m_outputs.deviceCapture) {
            m_outputs.deviceCapture->Stop();
            delete m_outputs.deviceCapture;
        }
        m_outputs.deviceCapture =
            new ZvPhysicalAudioDeviceFilter(kDeviceRecordIndex, m_outputs.audioDevice.toStdString(), 0);
        m_outputs.deviceCapture->SetName(QStringLiteral("input"), kDeviceRecordIndex);
        m_outputs.deviceCapture->Start();
        index = kDeviceRecordIndex;
        name = m_outputs.audioDevice;
    } else {
        ZVLOG_WARNING("Begin Channel Audio Record.");
        const int n = ChannelNumberOf(ui.m_selectAudioRecordPushButton->text());
        if (n == 0)
            return false;
        if (!EnsureFolderPath(folder)) {
            ZVLOG_WARNING("Channel Audio Created failed.");
            ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("创建音频录制路径失败!"),
                                         QDialogButtonBox::Ok, QDialogButtonBox::Ok);
            return false;
        }
        folder += QString::number(n);
        index = n;
        name = QString::number(n);
    }
    m_outputs.audioFeedIndex = index;
    m_outputs.audioFolder = folder;
    // A channel's writer takes what the programme mix takes of the channel, block by block at the
    // block's time, so the file holds the channel's sound where the programme has it, whatever its
    // source's pace (the mix leaves out what comes too late to go with its pictures); a device's
    // takes what the device delivers.
    const QString feed = channel ? QStringLiteral("mixed") : QStringLiteral("input");

    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();
    if (format == QLatin1String("aac")) {
        if (m_outputs.aac) {
            map->UnlinkFromAll(m_outputs.aac);
            m_outputs.aac->Stop();
            delete m_outputs.aac;
        }
        if (channel)
            ZVLOG_WARNING("Aac Record path:%s", qPrintable(folder));
        else
            ZVLOG_WARNING("Audio Record path:%s", qPrintable(folder));
        m_outputs.aac = new ZvAACFilter(AudioRecordParams(), folder, index, name);
        m_outputs.aac->Start();
        map->AddFilterNext(feed, index, m_outputs.aac);
    } else {
        if (m_outputs.mp3) {
            map->UnlinkFromAll(m_outputs.mp3);
            m_outputs.mp3->Stop();
            delete m_outputs.mp3;
        }
        if (channel)
            ZVLOG_WARNING("mp3 Record path:%s", qPrintable(folder));
        else
            ZVLOG_WARNING("Audio Record path:%s", qPrintable(folder));
        m_outputs.mp3 = new ZvMp3Filter(AudioRecordParams(), folder, index, name, true);
        m_outputs.mp3->Start();
        map->AddFilterNext(feed, index, m_outputs.mp3);
    }

    // The operator learns where the file goes: in the notice line, and on the running time.
    emit EventManager::instance()->NotifyMsg(SoundFolderNotice(folder), 0);
    ui.m_audiorecordingTimeLabel->setToolTip(QDir::cleanPath(folder));
    ui.m_audiorecordingTimeLabel->setText(QStringLiteral("00:00:00"));
    m_outputs.audioRecordStart = qint64(platform::timeGetTime());
    SetStartButtonRunning(ui.m_pStartAudioRecordingPushButton, true);
    ui.m_selectAudioRecordPushButton->setEnabled(false);
    ui.m_pSettingAudioRecordingButton->setEnabled(false);
    return true;
}

void ZVCorvanta::StopAudioRecord()
{
    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();
    const bool channel = ui.m_selectAudioRecordPushButton->text().startsWith(QStringLiteral("通道"));
    if (!channel) {
        if (m_outputs.deviceCapture) {
            m_outputs.deviceCapture->Stop();
            delete m_outputs.deviceCapture;
            m_outputs.deviceCapture = nullptr;
        }
    } else if (ChannelNumberOf(ui.m_selectAudioRecordPushButton->text()) == 0) {
        return;
    }
    // Both writers are cut off from whatever feeds them before they are deleted.
    for (ZvFilter* writer : {static_cast<ZvFilter*>(m_outputs.aac), static_cast<ZvFilter*>(m_outputs.mp3)})
        if (writer)
            map->UnlinkFromAll(writer);
    if (m_outputs.aac) {
        m_outputs.aac->Stop();
        delete m_outputs.aac;
        m_outputs.aac = nullptr;
    }
    if (m_outputs.mp3) {
        m_outputs.mp3->Stop();
        delete m_outputs.mp3;
        m_outputs.mp3 = nullptr;
    }
    // The notice of where the file goes leaves the notice line with the recording (unless another
    // has taken its place there).
    if (!m_outputs.audioFolder.isEmpty())
        emit EventManager::instance()->NotifyMsgWithdrawn(SoundFolderNotice(m_outputs.audioFolder));
    m_outputs.audioFeedIndex = -1;
    m_outputs.audioFolder.clear();
    m_outputs.audioRecordStart = -1;
    ui.m_audiorecordingTimeLabel->setText(QStringLiteral("00:00:00"));
    SetStartButtonRunning(ui.m_pStartAudioRecordingPushButton, false);
    ui.m_selectAudioRecordPushButton->setEnabled(true);
    ui.m_pSettingAudioRecordingButton->setEnabled(true);
}

void ZVCorvanta::SlotsStopAudioRecord(int channel, bool recordable)
{
    if (!m_bAudioRecording || channel != ChannelNumberOf(ui.m_selectAudioRecordPushButton->text()))
        return;
    StopAudioRecord();
    m_bAudioRecording = false;
    if (recordable && StartAudioRecord())
        m_bAudioRecording = true;
}

bool ZVCorvanta::EnsureFolderPath(const QString& path)
{
    if (path.isEmpty())
        return true;
    int from = 0;
    for (int step = 0; step < 257; ++step) {
        const int slash = path.indexOf(QLatin1Char('/'), from);
        if (slash < 0)
            return false;
        const QString prefix = path.left(slash + 1);
        if (slash > 0 && !QFileInfo::exists(prefix) && ::mkdir(prefix.toUtf8().constData(), 0777) != 0)
            return false;
        if (prefix == path)
            return true;
        from = slash + 1;
    }
    return false;
}

int ZVCorvanta::GetDiskFreeSpaceW(QString directory)
{
    if (FreeSpaceProbe())
        return FreeSpaceProbe()(directory);
    bool measured = false;
    const uint64_t bytes = GetVolumeFreeBytes(directory.toStdString(), &measured);
    if (!measured) {
        // A full volume reads 0 free bytes and is no failure; a folder that cannot be measured
        // at all stays so on every tick: one line, then a count.
        ZVLOG_WARNING_REPEATED("ERROR: Call to GetDiskFreeSpaceEx() failed.");
        return 0;
    }
    return int(bytes >> 20);
}

void ZVCorvanta::SetFreeSpaceProbeForTesting(std::function<int(const QString&)> probe)
{
    FreeSpaceProbe() = std::move(probe);
}

void ZVCorvanta::EndFailedRecordings()
{
    if (m_bRecording) {
        bool anyOutput = false;
        bool writing = false;
        for (const ZvOutputLine& line : m_outputs.lines) {
            if (!line.mp4Output)
                continue;
            anyOutput = true;
            writing = writing || line.mp4Output->IsWriting();
        }
        if (anyOutput && !writing) {
            ZVLOG_WARNING("the programme recording stopped: none of its files can be written any more");
            SlotRecord();
        }
    }
    if (m_bAudioRecording && ((m_outputs.aac && m_outputs.aac->WriteFailed()) ||
                              (m_outputs.mp3 && m_outputs.mp3->WriteFailed()))) {
        ZVLOG_WARNING("the sound recording stopped: its file cannot be written any more");
        StopAudioRecord();
        m_bAudioRecording = false;
    }
}

void ZVCorvanta::CheckRecordDiskSpace()
{
    // The folders the running recordings write into; a drive nothing records to is not watched,
    // so no notice tells of a recording that does not run.
    std::vector<RecordedFolder> folders;
    if (m_bRecording)
        for (const ZvOutputLine& line : m_outputs.lines)
            if (line.mp4Output && line.mp4Output->IsWriting() && !line.recordFolder.isEmpty())
                folders.push_back({line.recordFolder, [this] {
                                       if (m_bRecording)
                                           SlotRecord();
                                   }});
    bool channelRecords = false;
    for (ZVChannel* channel : m_listChannels)
        channelRecords = channelRecords || (channel && channel->IsRecording());
    if (channelRecords) {
        QMutexLocker lock(&m_pProjectModel->ProjectMutex());
        folders.push_back({ZvRecordFolders::Channels(m_pProjectModel->GetMedia().GetRecordPath()), [this] {
                               for (ZVChannel* channel : m_listChannels)
                                   if (channel && channel->IsRecording())
                                       channel->StopRecordingForSourceType(channel->GetSourceType());
                           }});
    }
    if (m_bAudioRecording && !m_outputs.audioFolder.isEmpty())
        folders.push_back({m_outputs.audioFolder, [this] {
                               if (!m_bAudioRecording)
                                   return;
                               StopAudioRecord();
                               m_bAudioRecording = false;
                           }});
    GuardDrives(this, m_outputs.diskGuards, folders);
}
