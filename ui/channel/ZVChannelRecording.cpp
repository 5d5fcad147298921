// Per-channel recording: a network stream records what it receives by itself; a capture
// device gets an encoder of its own behind the channel's input filter and an MP4 writer.
#include "ui/channel/ZVChannel.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "core/ZvRecordFolders.h"
#include "encoder/CZvEncoderInterface.h"
#include "encoder/ZvEncoderFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "input/CZVInputSourceInterface.h"
#include "output/ZvRecOutFilter.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QDir>
#include <QPushButton>
#include <QThread>

namespace {

const QString kMp4 = QStringLiteral("mp4");
const QString kFolderFailed = QStringLiteral("创建录像目录失败");
constexpr int kDrainPollMs = 10;
// 200 polls of 10 ms bound the wait for the encoder to 2 seconds.
constexpr int kDrainPolls = 200;

// Only the exact heights 480 and 720 get a lower rate. Any other, such as 576 or 1080, gets
// 4000000.
int BitRateForHeight(int height)
{
    if (height == 480)
        return 1000000;
    if (height == 720)
        return 2000000;
    return 4000000;
}

QString ProjectRecordPath()
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (!model)
        return QString();
    // The media settings are shared, so the path is copied out under the project's mutex. Without
    // a project model the result is empty, as it is when no path is set.
    QMutexLocker lock(&model->ProjectMutex());
    return model->GetMedia().RecordPath;
}

bool EnsureFolder(const QString& folder)
{
    // The empty path is refused explicitly. A folder that already exists counts as success,
    // because mkpath returns true for it.
    return !folder.isEmpty() && QDir().mkpath(folder);
}

// The project's record path; when it has none, the default folder under the program's folder,
// which becomes the project's record path.
QString DefaultedRecordPath()
{
    const QString configured = ProjectRecordPath();
    if (!configured.isEmpty())
        return configured;
    const QString root = ZvRecordFolders::Channels(configured);
    // ProjectRecordPath has released the mutex by now, so it can be locked again here. Without a
    // model the default is still returned but not stored.
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->ProjectMutex());
        model->GetMedia().RecordPath = root;
    }
    return root;
}

// Tells the operator, in the console's notice line, where the channel's recording goes.
void AnnounceRecordFolder(int64_t channel, const QString& folder)
{
    emit EventManager::instance()->NotifyMsg(
        QStringLiteral("通道%1录像保存在：%2").arg(channel).arg(QDir::cleanPath(folder)), 0);
}

void ShowFolderFailure(QWidget* parent)
{
    ZVMessageBoxDlg::ShowMessage(parent, QStringLiteral("提示"), kFolderFailed, QDialogButtonBox::Ok,
                                 QDialogButtonBox::Ok);
}

} // namespace

// Gives each channel its own subfolder: "D:/rec" and channel 3 make "D:/rec/3", with or without a
// slash at the end of the root. An empty result means the folder could not be created, and
// StartChannelRecord gives up on it.
QString ZVChannel::MakeRecordFolder()
{
    const QString root = DefaultedRecordPath();
    QString folder = root;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += QString::number(m_nChannelIndex);
    if (!EnsureFolder(folder)) {
        ZVLOG_ERROR("创建文件夹失败: %s", folder.toLocal8Bit().constData());
        return QString();
    }
    AnnounceRecordFolder(m_nChannelIndex, folder);
    return folder;
}

// Builds the chain from input filter to encoder to MP4 writer. The caller holds m_mutexSource,
// because the source is read for its picture and sound format. On a failed start,
// StopChannelRecord takes down whatever was already built.
bool ZVChannel::StartChannelRecord(const QString& kind, const QString&)
{
    if (kind != kMp4 || !m_pSource)
        return false;
    ZvEncoderCreateParam param;
    param.type = CZvEncoderInterface::HasIntelQsv() ? ZV_INTEL : ZV_CPU;
    param.video.Width = m_pSource->GetWidth();
    param.video.Height = m_pSource->GetHeight();
    if (param.video.Width <= 0 || param.video.Height <= 0) {
        // No picture has come yet: encode at the programme size until one does.
        ZvProjectModel* model = ZvProjectModel::Instance();
        QMutexLocker lock(&model->ProjectMutex());
        param.video.Width = model->GetMedia().Width;
        param.video.Height = model->GetMedia().Height;
    }
    // Chosen after the fallback above, so the rate fits the size that is really encoded.
    param.video.BitRate = BitRateForHeight(param.video.Height);
    param.video.Fps = 25;
    param.video.KeyFrameInterval = 2000;
    param.video.ZeroLatency = true;
    param.video.H264Profile = "high";
    param.video.QualityLimits = true;
    param.audio.SampleRate = m_pSource->GetSampleRate();
    param.audio.Channels = m_pSource->GetChannels();
    param.audio.Bitrate = 96000;

    const QString folder = MakeRecordFolder();
    if (folder.isEmpty())
        return false;
    m_strRecordFolder = folder;
    // An encoder that already exists is kept and only attached again below.
    if (!m_pRecordEncoder) {
        ZVLOG_WARNING("%s", param.type == ZV_INTEL ? "Mp4 Record encode Type:ZV_INTEL" : "Mp4 Record encode Type:ZV_CPU");
        m_pRecordEncoder = new CZvEncoderInterface(param);
        if (m_pRecordEncoder->GetFilter())
            m_pRecordEncoder->GetFilter()->SetPrivateCopy(true);
        // Any result but 0 is a failure, and an encoder that is already running is not started
        // twice.
        if (!m_pRecordEncoder->IsRunning() && m_pRecordEncoder->Start() != 0) {
            ZVLOG_ERROR("channel %lld: the recording encoder did not start", static_cast<long long>(m_nChannelIndex));
            StopChannelRecord(kMp4);
            return false;
        }
    }
    // From here on the channel's input filter passes its data to the encoder.
    ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("input"), int32_t(m_nChannelIndex),
                                                   m_pRecordEncoder->GetFilter());
    if (!m_pRecOutFilter) {
        m_pRecOutFilter = new ZvRecOutFilter(int(m_nChannelIndex), param.video, param.audio, folder, 0,
                                             ZvRecOutFilter::kMp4);
        m_pRecOutFilter->SetName(kMp4, int32_t(m_nChannelIndex));
        // The writer is started before it becomes an output of the encoder, so no encoded data
        // reaches a writer that is not ready.
        if (m_pRecOutFilter->Start() != 0) {
            ZVLOG_ERROR("channel %lld: cannot write into %s", static_cast<long long>(m_nChannelIndex),
                        folder.toLocal8Bit().constData());
            StopChannelRecord(kMp4);
            return false;
        }
        m_pRecordEncoder->AddOutput(m_pRecOutFilter);
    }
    return true;
}

// Takes the chain down from its end: the encoder is drained, then the writer is detached and
// closed, then the encoder is detached and deleted. Each part may be null, so it also serves a
// recording that was only half started.
void ZVChannel::StopChannelRecord(const QString& kind)
{
    if (kind != kMp4)
        return;
    if (m_pRecordEncoder) {
        // Draining lets the frames already inside the encoder reach the file; without it the end
        // of the recording would be lost.
        m_pRecordEncoder->SetDrain(true);
        int polls = 0;
        // The counter passes kDrainPolls only when the wait runs out, so reaching 201 marks a
        // timeout, while an encoder that drains after the 200th sleep gives no warning.
        while (!m_pRecordEncoder->IsDrained() && ++polls <= kDrainPolls)
            QThread::msleep(kDrainPollMs);
        if (polls > kDrainPolls)
            ZVLOG_WARNING("wait mp4 timeout and the time is:2 s");
        m_pRecordEncoder->SetDrain(false);
        // Detached before it is deleted below, or the encoder would be left with a pointer to a
        // dead writer.
        if (m_pRecOutFilter)
            m_pRecordEncoder->RemoveOutput(m_pRecOutFilter);
    }
    if (m_pRecOutFilter) {
        m_pRecOutFilter->Stop();
        delete m_pRecOutFilter;
        m_pRecOutFilter = nullptr;
    }
    if (m_pRecordEncoder) {
        // The input filter must let go of the encoder's filter before the encoder is deleted.
        if (m_pRecordEncoder->GetFilter())
            ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("input"), int32_t(m_nChannelIndex),
                                                              m_pRecordEncoder->GetFilter());
        m_pRecordEncoder->Stop();
        delete m_pRecordEncoder;
        m_pRecordEncoder = nullptr;
    }
}

// Other source types have no recording of this kind to end, so the flag and the button are left
// alone for them.
void ZVChannel::StopRecordingForSourceType(int sourceType)
{
    if (!m_bRecording)
        return;
    if (sourceType != ZV_SOURCE_URL && sourceType != ZV_SOURCE_DEVICE)
        return;
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        if (!m_pSource)
            return;
        // A network stream ends its own recording; a device needs its encoder and writer taken
        // down.
        if (sourceType == ZV_SOURCE_URL)
            m_pSource->SetRecordSwitch(false);
        else
            StopChannelRecord(kMp4);
        m_bRecording = false;
    }
    m_pbRecordURL->setChecked(false);
}

void ZVChannel::SlotRecordURL_1()
{
    const int type = m_stSourceInfo.m_iSourceType;
    if (type != ZV_SOURCE_URL && type != ZV_SOURCE_DEVICE)
        return;
    bool failed = false;
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        if (!m_pSource) {
            // The click has already flipped the checkable button, so it is set back to the real
            // state when there is no source to record.
            m_pbRecordURL->setChecked(m_bRecording);
            return;
        }
        if (type == ZV_SOURCE_URL) {
            m_bRecording = !m_bRecording;
            m_pSource->SetRecordSwitch(m_bRecording);
        } else if (m_bRecording) {
            StopChannelRecord(kMp4);
            m_bRecording = false;
        } else {
            m_bRecording = StartChannelRecord(kMp4, QStringLiteral("12345.mp4"));
            // Only a device recording can report failure here; for a stream the switch is simply
            // passed on.
            failed = !m_bRecording;
        }
        m_pbRecordURL->setChecked(m_bRecording);
    }
    // Shown with no lock held: the box runs an event loop.
    if (failed)
        ShowFolderFailure(this);
}

void ZVChannel::SlotRecordURL()
{
    // Unlike SlotRecordURL_1, this slot has the source itself record into a folder and keeps the
    // choice in the descriptor.
    if (m_bRecording) {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        if (!m_pSource)
            return;
        m_pSource->StopRecord();
        m_bRecording = false;
        m_stSourceInfo.m_bRecord = false;
        return;
    }
    const QString root = DefaultedRecordPath();
    bool folderFailed = !EnsureFolder(root);
    // The root "D:/rec" and channel 3 give "D:/rec/3/".
    const QString folder = root + QStringLiteral("/%1/").arg(m_nChannelIndex);
    folderFailed |= !EnsureFolder(folder);
    if (folderFailed)
        ShowFolderFailure(this);
    else
        AnnounceRecordFolder(m_nChannelIndex, folder);
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        // Checked only now because the lock was not held while the folders were made and a message
        // may have been open; the source can have gone by then.
        if (!m_pSource)
            return;
        m_stSourceInfo.m_bRecord = true;
        m_stSourceInfo.m_strRecordPath = folder;
        m_pSource->StartRecord(folder);
        m_bRecording = true;
    }
    m_pbRecordURL->setEnabled(true);
    emit signalSetStartButton();
}
