// Programme outputs of the main window by kind: sound card ("audio"), MP4 recording ("mp4"), live
// push ("rtmp"), full-screen display ("graphics_card"), DeckLink ("Dclink") and, for stopping,
// the picture-in-picture overlay ("Pip"). Outputs of the two output lines that name the same
// encoder setting share one encoder of the registry; an encoder stops when its last user lets go.
#include "mainwindow/ZVCorvanta.h"
#include "ui/layout/ZVPictureAndChannelSelectWidget.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "core/ZvRecordFolders.h"
#include "core/ZvUrlMask.h"
#include "dialog/audio_dialog/AudioOutputSelectionDialog.h"
#include "encoder/CZvEncoderInterface.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZvBusLinks.h"
#include "ui/guest/ZVDBConnectionDlg.h"
#include "output/ZvAuidoRendererCategoryFilter.h"
#include "output/DecklinkWorkThread.h"
#include "output/ZvDeckLinkOutputFilter.h"
#include "output/ZvGraphicsCardFilter.h"
#include "output/ZvRecOutFilter.h"
#include "output/ZvRtmpOutputFilter.h"
#include "settings/ZVSetDlg.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QDir>
#include <QSignalBlocker>

#include <deque>

namespace {

const QString kPlayer = QStringLiteral("player");
const QString kInput = QStringLiteral("input");
const QString kEncode = QStringLiteral("encode-");

bool QualifiesForPush(const ZvEncoderConfig& record)
{
    return record.pushSetting.bEnableA && record.pushSetting.bEnableB;
}

// The notice that tells where a line's programme recording goes.
QString RecordingFolderNotice(const QString& folder)
{
    return QStringLiteral("视频录制文件保存在：%1").arg(QDir::cleanPath(folder));
}

// Unlinks `f` from both programme sources.
void UnlinkFromSources(ZvFilter* f)
{
    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();
    map->RemoveFilterNext(kPlayer, 0, f);
    map->RemoveFilterNext(kInput, 6, f);
}

} // namespace

bool QualifiesForMp4(const ZvEncoderConfig& record)
{
    const ZvEncoderSetting& s = record.recordSetting;
    return s.bEnableA && s.bEnableB;
}

std::vector<ZvEncoderConfig> CopyOutputRecords(ZvProjectModel* model)
{
    std::vector<ZvEncoderConfig> records;
    QMutexLocker lock(&model->EncoderConfigMutex());
    model->GetEncoderConfigs(records);
    return records;
}

void ReplaceOutputRecords(ZvProjectModel* model, const std::vector<ZvEncoderConfig>& records)
{
    QMutexLocker lock(&model->EncoderConfigMutex());
    model->SetEncoderConfigs(records);
}

namespace {

// Sets or clears the MP4-use (`mp4`) or RTMP-use mark of the first setting named `name`.
void MarkSetting(ZvProjectModel* model, const QString& name, bool mp4, bool on)
{
    QList<ZvEncoderSetting> settings;
    {
        QMutexLocker lock(&model->EncoderSettingsMutex());
        settings = model->GetEncoderSettings();
    }
    for (ZvEncoderSetting& s : settings) {
        if (s.codername == name) {
            (mp4 ? s.bMp4Use : s.bRtmpUse) = on;
            break;
        }
    }
    QMutexLocker lock(&model->EncoderSettingsMutex());
    model->GetEncoderSettings().clear();
    // Appended one by one: the settings' assignment keeps parts of its target on purpose.
    for (const ZvEncoderSetting& s : settings)
        model->GetEncoderSettings().append(s);
}

// Unlinks the filter of every encoder that no output holds from both sources.
void UnlinkIdleEncoders(ZvProjectModel* model, ZvMainConfiguration* registry)
{
    QList<ZvEncoderSetting> settings;
    {
        QMutexLocker lock(&model->EncoderSettingsMutex());
        settings = model->GetEncoderSettings();
    }
    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();
    for (const ZvEncoderSetting& s : settings) {
        if (registry->GetRefCountByName(s.codername) != 0)
            continue;
        map->RemoveFilterNext(kPlayer, 0, kEncode + s.codername, 1);
        map->RemoveFilterNext(kInput, 6, kEncode + s.codername, 1);
    }
}

} // namespace

bool ZVCorvanta::StartUniqueName(const QString& kind)
{
    std::vector<ZvEncoderConfig> records = CopyOutputRecords(m_pProjectModel);
    const bool delayed = m_outputs.fedFromDelay;
    const QString sourcePrefix = delayed ? kInput : kPlayer;
    const int sourceIndex = delayed ? 6 : 0;
    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();

    if (kind == QLatin1String("audio")) {
        if (m_outputs.pgmSoundDevice == m_pConfiguration->guestSoundCardName) {
            ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("选择的声卡输出设备正被使用...."),
                                         QDialogButtonBox::Ok, QDialogButtonBox::Ok);
            return false;
        }
        if (!m_outputs.soundCard) {
            m_outputs.soundCard = new ZvAuidoRendererCategoryFilter(m_outputs.pgmSoundDevice);
            m_outputs.soundCard->SetName(QStringLiteral("SoundPlay"), 1);
            connect(m_outputs.soundCard, &ZvAuidoRendererCategoryFilter::signalDeviceLost, this,
                    &ZVCorvanta::SlotProgrammeSoundLost);
            m_outputs.soundCard->Start();
        }
        map->AddFilterNext(sourcePrefix, sourceIndex, m_outputs.soundCard);
        OutputEvents::SoundCardStart start;
        start.strDeviceName = m_outputs.pgmSoundDevice;
        start.nDelay = m_outputs.pgmSoundDelay;
        emit EventManager::instance()->inputSoundCardStart(start);
        m_outputs.soundCardStarted = true;
        m_pConfiguration->programSoundCardName = m_outputs.pgmSoundDevice;
        return false;
    }

    if (kind == QLatin1String("mp4")) {
        bool started = false;
        m_outputs.encoderFailures = 0;
        for (size_t i = 0; i < m_outputs.lines.size(); ++i) {
            if (i >= records.size() || !QualifiesForMp4(records[i]))
                continue;
            const ZvEncoderSetting& setting = records[i].recordSetting;
            // A line without a folder records into the default one under the program's folder.
            const QString folder = ZvRecordFolders::Programme(int(i), setting.target);
            if (!QDir().mkpath(folder)) {
                ZVLOG_ERROR("创建文件夹失败");
                continue;
            }
            ZvOutputLine& line = m_outputs.lines[i];
            line.recordFolder = folder;
            if (!line.mp4Encoder)
                line.mp4Encoder = AcquireRunningEncoder(setting.codername);
            if (!line.mp4Encoder)
                continue;
            // Told only for a file that is really written.
            emit EventManager::instance()->NotifyMsg(RecordingFolderNotice(folder), 0);
            started = true;
            map->AddFilterNext(sourcePrefix, sourceIndex, kEncode + setting.codername, 1);
            if (!line.mp4Output) {
                line.mp4Output = new ZvRecOutFilter(int(i) + 1, setting.videoParam, setting.audioParam,
                                                    line.recordFolder, int(i), ZvRecOutFilter::kMp4);
                line.mp4Output->SetName(QStringLiteral("mp4"), int(i) + 1);
                line.mp4Output->Start();
                line.mp4Encoder->AddOutput(line.mp4Output);
            }
            MarkSetting(m_pProjectModel, setting.codername, true, true);
            OutputEvents::EncodeStauts status{int(i), line.mp4Output != nullptr, line.pushOutput != nullptr,
                                              setting.codername};
            emit EventManager::instance()->inputMP4EncodeStauts(status);
            emit EventManager::instance()->UpdateEncodeStauts();
        }
        return started;
    }

    if (kind == QLatin1String("rtmp")) {
        QMutexLocker lock(&m_outputs.outputMutex);
        bool result = false;
        m_outputs.encoderFailures = 0;
        for (size_t i = 0; i < m_outputs.lines.size(); ++i) {
            if (i >= records.size() || !QualifiesForPush(records[i]))
                continue;
            const ZvEncoderSetting& setting = records[i].pushSetting;
            ZvOutputLine& line = m_outputs.lines[i];
            // Only a line without a push encoder takes a share: the stop gives back exactly one.
            if (!line.pushEncoder)
                line.pushEncoder = AcquireRunningEncoder(setting.codername);
            if (!line.pushEncoder)
                continue;
            result = true;
            if (!line.pushOutput) {
                ZVLOG_WARNING("push line %d to %s", int(i) + 1, qPrintable(MaskUrl(setting.target)));
                line.pushOutput = new ZvRtmpOutputFilter(int(i) + 1, setting.target, setting.codername, QString(),
                                                         m_outputs.pushUser, m_outputs.pushPassword);
                line.pushOutput->SetName(QStringLiteral("rtmp"), int(i) + 1);
                line.pushOutput->Start();
                line.pushEncoder->AddOutput(line.pushOutput);
            }
            map->AddFilterNext(sourcePrefix, sourceIndex, kEncode + setting.codername, 1);
            MarkSetting(m_pProjectModel, setting.codername, false, true);
            OutputEvents::EncodeStauts status{int(i), false, line.pushOutput != nullptr, setting.codername};
            emit EventManager::instance()->inputRTMPEncodeStauts(status);
            emit EventManager::instance()->UpdateEncodeStauts();
        }
        return result;
    }

    if (kind == QLatin1String("graphics_card")) {
        std::deque<ZvDisplayView> views;
        m_pProjectModel->GetDisplayViews(views);
        bool any = false;
        for (const ZvDisplayView& view : views)
            any = any || (view.Channel >= 0 && view.Channel <= 6);
        if (!any)
            return false;
        if (m_outputs.display) {
            m_outputs.display->Stop();
            delete m_outputs.display;
        }
        // The monitor chosen on the display page; the first one while no settings window exists.
        m_outputs.displayScreen = m_pSetDlg ? m_pSetDlg->m_displayPage.GetDisplayIndex() : 1;
        m_outputs.display = new ZvGraphicsCardFilter;
        m_outputs.display->SetName(QStringLiteral("Display"), m_outputs.displayScreen);
        m_outputs.display->SetScreen(m_outputs.displayScreen);
        if (!m_outputs.display->IsRunning())
            m_outputs.display->Start();
        return false;
    }

    if (kind == QLatin1String("Dclink")) {
        if (m_outputs.deckLink) {
            map->AddFilterNext(kPlayer, 0, m_outputs.deckLink);
            m_outputs.deckLink->Start();
        }
        return false;
    }
    return false;
}

CZvEncoderInterface* ZVCorvanta::AcquireRunningEncoder(const QString& codername)
{
    CZvEncoderInterface* encoder = m_pConfiguration->AcquireEncoder(codername);
    if (!encoder || encoder->IsRunning() || encoder->Start() == 0)
        return encoder;
    // The codec refused the setting (the encoder has logged why): the share goes back and the
    // line has no encoder, so nothing runs as if it recorded or pushed.
    ZVLOG_WARNING("encoder %s did not start; its outputs stay idle", qPrintable(codername));
    m_pConfiguration->ReleaseEncoder(encoder);
    ++m_outputs.encoderFailures;
    return nullptr;
}

void ZVCorvanta::StopUniqueName(const QString& kind)
{
    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();

    if (kind == QLatin1String("audio")) {
        map->RemoveFilterNext(kPlayer, 0, QStringLiteral("SoundPlay"), 1);
        map->RemoveFilterNext(kInput, 6, QStringLiteral("SoundPlay"), 1);
        // Only a device that was started is told to stop.
        if (m_outputs.soundCardStarted) {
            OutputEvents::SoundCardStop stop;
            stop.strDeviceName = m_outputs.pgmSoundDevice;
            emit EventManager::instance()->inputSoundCardStop(stop);
            m_outputs.soundCardStarted = false;
        }
        if (m_outputs.soundCard) {
            UnlinkFromSources(m_outputs.soundCard);
            m_outputs.soundCard->Stop();
            delete m_outputs.soundCard;
            m_outputs.soundCard = nullptr;
        }
        m_pConfiguration->programSoundCardName.clear();
        return;
    }

    if (kind == QLatin1String("mp4")) {
        // The notice of where the files go leaves the notice line with the recording (unless
        // another has taken its place there).
        for (const ZvOutputLine& line : m_outputs.lines)
            if (line.mp4Output && !line.recordFolder.isEmpty())
                emit EventManager::instance()->NotifyMsgWithdrawn(RecordingFolderNotice(line.recordFolder));
        EndEncodedOutputs(m_outputs.lines, true);
        UnlinkIdleEncoders(m_pProjectModel, m_pConfiguration);
        const std::vector<ZvEncoderConfig> records = CopyOutputRecords(m_pProjectModel);
        for (size_t j = 0; j < m_outputs.lines.size(); ++j) {
            OutputEvents::EncodeStauts status{int(j), false, false, QString()};
            if (j < records.size()) {
                status.settingName = records[j].recordSetting.codername;
                MarkSetting(m_pProjectModel, status.settingName, true, false);
            }
            emit EventManager::instance()->inputMP4EncodeStauts(status);
        }
        emit EventManager::instance()->UpdateEncodeStauts();
        return;
    }

    if (kind == QLatin1String("rtmp")) {
        QMutexLocker lock(&m_outputs.outputMutex);
        ZVLOG_WARNING("remove rtmp filter");
        EndEncodedOutputs(m_outputs.lines, false);
        UnlinkIdleEncoders(m_pProjectModel, m_pConfiguration);
        const std::vector<ZvEncoderConfig> records = CopyOutputRecords(m_pProjectModel);
        for (size_t i = 0; i < m_outputs.lines.size() && i < records.size(); ++i)
            MarkSetting(m_pProjectModel, records[i].pushSetting.codername, false, false);
        emit EventManager::instance()->UpdateEncodeStauts();
        return;
    }

    if (kind == QLatin1String("Dclink")) {
        if (m_outputs.deckLink) {
            UnlinkFromSources(m_outputs.deckLink);
            m_outputs.deckLink->Stop();
            delete m_outputs.deckLink;
            m_outputs.deckLink = nullptr;
        }
        return;
    }

    if (kind == QLatin1String("graphics_card")) {
        if (m_outputs.display && m_outputs.display->IsRunning()) {
            UnlinkFromSources(m_outputs.display);
            m_outputs.display->Stop();
            delete m_outputs.display;
            m_outputs.display = nullptr;
        }
        return;
    }

    if (kind == QLatin1String("Pip")) {
        m_pConfiguration->m_pipOnProgramme = false;
        m_pConfiguration->m_publishedModelIndex = -1;
        ZvBusLinks::Apply(); // the layout bus's player leaves PGM-0
        if (m_pPIPPanel)
            m_pPIPPanel->ResetSelection();
        return;
    }
}

void ZVCorvanta::SlotClickPGMAudioPushButton(bool on)
{
    if (on && !StartProgrammeSound()) {
        // The button is lit only while the programme's sound goes out: a refused or failed start
        // puts it back off (without running this slot again).
        const QSignalBlocker quiet(ui.m_PGMAudioButton);
        ui.m_PGMAudioButton->setChecked(false);
        on = false;
    } else if (!on) {
        StopUniqueName(QStringLiteral("audio"));
    }
    emit signalSoundCard(on);
}

bool ZVCorvanta::StartProgrammeSound()
{
    // The device comes from the sound-device page, also when this switch makes the window:
    // the choice is read in both cases.
    const AudioOutputSelectionDialog& page = EnsureOutputSettings()->m_audioPage;
    m_outputs.pgmSoundDevice = page.GetDeviceName();
    m_outputs.pgmSoundDelay = page.GetBufferFrames();
    if (m_outputs.pgmSoundDevice.isEmpty()) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("未选择声卡输出设备"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return false;
    }
    if (m_outputs.pgmSoundDevice == m_outputs.guestSoundDevice) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("选择的声卡输出设备正被使用..."),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return false;
    }
    StartUniqueName(QStringLiteral("audio"));
    if (!m_outputs.soundCard)
        return false;  // refused, with its message
    // The output opens its device while the start event is delivered (on this thread): when it
    // did not, nothing plays.
    if (m_outputs.soundCard->IsPlaying())
        return true;
    const QString device = m_outputs.pgmSoundDevice;
    StopUniqueName(QStringLiteral("audio"));
    ZVLOG_WARNING("the sound card output %s could not be opened", qPrintable(device));
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                 QStringLiteral("声卡输出设备“%1”无法打开，声音未输出").arg(device),
                                 QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    return false;
}

void ZVCorvanta::SlotProgrammeSoundLost()
{
    // The output logged the loss; the window stops it and tells the operator once.
    if (!m_outputs.soundCard || !m_outputs.soundCard->DeviceLost())
        return;
    const QString device = m_outputs.soundCard->RendererName();
    StopUniqueName(QStringLiteral("audio"));
    {
        const QSignalBlocker quiet(ui.m_PGMAudioButton);
        ui.m_PGMAudioButton->setChecked(false);
    }
    emit signalSoundCard(false);
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                 QStringLiteral("声卡输出设备“%1”已断开，声音未输出").arg(device),
                                 QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void ZVCorvanta::SlotClickPGMAudioPushButtonFromKeyboard()
{
    ui.m_PGMAudioButton->toggle();
}

void ZVCorvanta::SlotHDMI(bool on)
{
    if (on) {
        // The card chosen on the DeckLink page, also when this switch makes the window (the page
        // then holds the stored card, or the first one).
        const QString device = EnsureOutputSettings()->m_deckLinkPage.GetDeviceName();
        if (m_outputs.deckLink) {
            UnlinkFromSources(m_outputs.deckLink);
            m_outputs.deckLink->Stop();
            delete m_outputs.deckLink;
            m_outputs.deckLink = nullptr;
        }
        m_outputs.deckLink = new ZvDeckLinkOutputFilter;
        m_outputs.deckLink->SetFilterName(device);
        StartUniqueName(QStringLiteral("Dclink"));
    } else {
        StopUniqueName(QStringLiteral("Dclink"));
    }
    emit signalSDI(on);
}

void ZVCorvanta::SlotHDMIFromKeyboard()
{
    ui.m_pbHDMI->toggle();
}

void ZVCorvanta::SlotMultiShow(bool on)
{
    if (!on) {
        StopUniqueName(QStringLiteral("graphics_card"));
        emit signalGraphics(false);
        return;
    }
    StartUniqueName(QStringLiteral("graphics_card"));
    if (!m_outputs.display) {
        // No cell of the display page shows a picture yet, so there is nothing to put on the
        // screen: the button must not stay lit as if it were, and the operator is taken to the
        // page where the screen is laid out.
        const QSignalBlocker quiet(ui.m_pbMultiShow);
        ui.m_pbMultiShow->setChecked(false);
        emit signalGraphics(false);
        PGMSetSlot();
        m_pSetDlg->m_pbMultiScreenButton->click();
        return;
    }
    emit signalGraphics(true);
}

void ZVCorvanta::SlotMultiShowFromKeyboard()
{
    ui.m_pbMultiShow->toggle();
}

void ZVCorvanta::slotsDisplayCardStop(const OutputEvents::DisplayCardStop&)
{
    ui.m_pbMultiShow->setChecked(false);
    StopUniqueName(QStringLiteral("graphics_card"));
}

void ZVCorvanta::SlotsRestBigScreenButton()
{
    StopUniqueName(QStringLiteral("graphics_card"));
    emit signalGraphics(false);
    ui.m_pbMultiShow->setChecked(false);
}

void ZVCorvanta::slotconnectSetPushButton()
{
    AudioOutputSelectionDialog dialog(this, this, false);
    dialog.SetCurrent(m_outputs.guestSoundDevice, m_outputs.guestSoundDelay);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_outputs.guestSoundDevice = dialog.GetDeviceName();
    m_outputs.guestSoundDelay = dialog.GetBufferFrames();
    // One sound card serves one consumer: the programme's device is refused for the guests.
    if (m_outputs.guestSoundDevice == m_pConfiguration->programSoundCardName) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("选择的声卡输出设备正被使用..."),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    // The registry keeps the guest-link device, against which the programme's device is checked.
    m_pConfiguration->guestSoundCardName = m_outputs.guestSoundDevice;
    if (m_pDBConnectionDlg)
        m_pDBConnectionDlg->SetSoundCard(m_outputs.guestSoundDevice);
}
