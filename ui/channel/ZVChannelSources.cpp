// The strip's source menu: opening a device, a media file, a picture or a network stream,
// the input-format settings, reload and clear.
#include "ui/channel/ZVChannel.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "core/events/PlayControlEvents.h"
#include "dialog/SourceSelectionDialog.h"
#include "framework/ZvTotalFilterMap.h"
#include "input/CZVInputSourceInterface.h"
#include "input/ZvNetworkStreamOptions.h"
#include "mixing/ZVPlayerFilter.h"
#include "settings/ZVInputFormatSetDlg.h"
#include "settings/ZVNetFlowInputDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvFileChooser.h"

#include <QPushButton>

namespace {

// Falls back to 25 when there is no project model. The rate is copied while the project mutex is
// held, so the caller gets a plain number and no lock.
int ProjectFps()
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (!model)
        return 25;
    QMutexLocker lock(&model->ProjectMutex());
    return model->GetMedia().Fps;
}

// The first file chosen in a file dialog of the strip; empty when none was.
QString ChooseFile(QWidget* parent, const QString& caption, const QString& filter)
{
    return ZvFileChooser::ChooseOne(parent, caption, QString(), filter);
}

// Addresses from the operator or the service reach the network inputs only when they name a
// network protocol: "file:", "concat:" or a bare path would read the machine's own files.
bool RefuseLocalAddress(QWidget* parent, const QString& url)
{
    // A true result means the address was refused and the operator has been told; callers then
    // return before they touch the current source.
    if (ZvNetworkStreamOptions::IsNetworkAddress(url))
        return false;
    ZVLOG_WARNING("refused a stream address that names no network protocol");
    ZVMessageBoxDlg::ShowMessage(parent, QStringLiteral("提示"),
                                 QStringLiteral("不支持该地址：只能打开网络流地址（rtmp、http、https、rtsp、zvdc 等）"),
                                 QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    return true;
}

} // namespace

// Takes m_mutexPlayList itself, and std::mutex is not recursive, so the caller must not hold it.
// m_nCurrentIndex keeps its old value until the caller sets it.
void ZVChannel::ClearPlayList()
{
    std::unique_lock<std::mutex> lock(m_mutexPlayList);
    m_playList.clear();
}

// Empties the programme player (0), the preview player (5), both or neither, depending on which
// indexes name this channel. Pictures of the closed source are then not left waiting on the bus.
void ZVChannel::EmptyBusPlayersIfOnAir()
{
    ZvMainConfiguration* config = main_configuration();
    if (!config)
        return;
    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();
    auto clear = [map](int index) {
        if (auto* player = dynamic_cast<ZVPlayerFilter*>(map->GetFilter(QStringLiteral("player"), index)))
            player->ClearData();
    };
    if (config->m_iPGMIndex.load() == m_nChannelIndex)
        clear(0);
    if (config->m_iPVMIndex.load() == m_nChannelIndex)
        clear(5);
}

// Locks m_mutexPlayList, so it must not be called with that mutex held. Callers may hold
// m_mutexSource, as SlotsOpenImageFile and SlotsOpenURL do, which fixes the order as source first,
// then list.
void ZVChannel::AnnounceSource()
{
    EventManager* bus = EventManager::instance();
    int index;
    {
        std::unique_lock<std::mutex> lock(m_mutexPlayList);
        // The index is copied out and the lock released before the signals go out, so a slot that
        // runs at once can take the list mutex.
        index = m_nCurrentIndex;
    }
    emit bus->NotifyDDRPlayFileName(m_nChannelIndex, m_stSourceInfo.m_strPath, index);
    PlayControlEvents::SetControlType announce;
    announce.strName = m_stSourceInfo.m_strPath;
    announce.nChannel = m_nChannelIndex;
    announce.nSourceType = m_stSourceInfo.m_iSourceType;
    emit bus->inputSetChannelType(announce);
}

void ZVChannel::SlotsOpenSource()
{
    // The button's lower left corner is mapped to the strip and then to the screen, so the menu
    // drops down right under the button.
    const QPoint at = mapToGlobal(m_pOpenSourceButton->mapTo(this, QPoint(0, m_pOpenSourceButton->height())));
    m_sourceMenu.exec(at);
}

// The dialog ends in one of three ways: a DeckLink device, a guest's live stream or an ordinary
// capture device. Every check that can refuse the choice comes before the recordings stop and the
// old source closes, so a cancelled or refused choice changes nothing.
void ZVChannel::SlotsOpenDevice()
{
    SourceSelectionDialog dialog(QStringLiteral("device"), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // OK with no source chosen keeps what the channel shows.
    if (dialog.GetVideoName().isEmpty())
        return;
    // The name of a guest's live is opened as a URL, so it alone needs the address check; device
    // names would not pass it.
    if (dialog.IsActivitySource() && !dialog.HasVideoDevice() && RefuseLocalAddress(this, dialog.GetVideoName()))
        return;
    emit signalStopAudioRecord(int(m_nChannelIndex), true);
    StopPerChannelRecording();
    ClearPlayList();
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        CloseCurrentSource();
    }
    m_stSourceInfo.m_iSourceType = ZV_SOURCE_DEVICE;
    // Tells the former guest while m_llGuestId still holds that guest's id; the branches below
    // overwrite it.
    if (m_stSourceInfo.m_bRemoteGuest)
        NotifyGuestOnChannel(false);
    m_stSourceInfo.m_strPath = dialog.GetVideoName();
    m_stSourceInfo.m_strAudioDevice = dialog.GetAudioName();
    m_stSourceInfo.m_uiIndex = m_nChannelIndex;
    // Tested before IsActivitySource, so a choice that answers yes to both is opened as a DeckLink
    // device.
    if (dialog.HasVideoDevice()) {
        m_stSourceInfo.m_iSourceType = ZV_SOURCE_DECKLINK;
        m_stSourceInfo.m_strDeckLinkDevice = dialog.GetVideoName();
        m_stSourceInfo.m_strDeckLinkMode = m_strDeckLinkMode;
        m_stSourceInfo.m_iFrameRate = ProjectFps();
    } else if (dialog.IsActivitySource()) {
        m_stSourceInfo.m_iSourceType = ZV_SOURCE_URL;
        m_stSourceInfo.m_bRemoteGuest = true;
        m_stSourceInfo.m_llGuestId = dialog.GetActivityId();
        // Called without m_mutexSource, which the block above has already released.
        SlotsReloadSource(QStringLiteral("a guest's live was chosen"));
        AssignFreeBus();
        // Sent after AssignFreeBus so that the text can name the bus the guest has just been
        // given. The branch then returns, because the lines below would clear the guest fields
        // again.
        NotifyGuestOnChannel(true);
        return;
    } else {
        m_stSourceInfo.m_iWidth = m_iCaptureWidth;
        m_stSourceInfo.m_iHeight = m_iCaptureHeight;
        m_stSourceInfo.m_iFrameRate = ProjectFps();
        m_stSourceInfo.m_strVideoFormat = m_strVideoFormat;
        m_stSourceInfo.m_strCaptureOption = m_strCaptureOption;
    }
    m_stSourceInfo.m_llGuestId = 0;
    m_stSourceInfo.m_bRemoteGuest = false;
    AssignFreeBus();
    {
        // OpenFromDescriptor works from m_stSourceInfo and takes no arguments, so the fields above
        // have to be complete by now.
        std::unique_lock<std::mutex> lock(m_mutexSource);
        OpenFromDescriptor();
    }
    AnnounceSource();
    SetPlayState(true);
    m_pbRecordURL->setEnabled(true);
    SetStartOrPauseButton(false);
    m_bRecording = false;
    m_bListMode = m_bSingleMode = m_bRepeat = false;
    emit EventManager::instance()->UpdateChannelStatus();
}

// Cancelling leaves the channel as it was. After a choice the old source is closed, the bus
// players are emptied and the new file is opened under one hold of m_mutexSource, so no other
// holder sees the strip half changed.
void ZVChannel::SlotsOpenVideoFile()
{
    const QString file = ChooseFile(this, QStringLiteral("打开视频文件"),
                                    QStringLiteral("视频文件(*.mp4; *.rm; *.rmvb; *.avi; *.mkv; *.flv; *.3gp; "
                                                   "*.mpg; *.mov; *.ts; *.mp3; *.aac)"));
    if (file.isEmpty())
        return;
    emit signalStopAudioRecord(int(m_nChannelIndex), true);
    StopPerChannelRecording();
    ClearPlayList();
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        CloseForNewSource(false);
        EmptyBusPlayersIfOnAir();
        OpenNewSource(ZV_SOURCE_FILE, file);
    }
    AnnounceSource();
    {
        std::unique_lock<std::mutex> lock(m_mutexPlayList);
        // The opened file becomes the whole play list, with index 0 pointing at it.
        m_playList = {file};
        m_nCurrentIndex = 0;
    }
    // The path is an argument of the format, never the format itself.
    ZVLOG_WARNING("open video file is:%s", file.toLocal8Bit().constData());
    bool runs = false;
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        // The state is read under the lock and used after it: SetPlayState is called without
        // m_mutexSource, and SetPlayStateLocked is the variant for code that holds it.
        runs = SourceRunsLocked();
    }
    // A file that did not open is not shown as playing (the notice line said why).
    SetPlayState(runs);
    m_bRecording = false;
    m_bListMode = m_bSingleMode = m_bRepeat = false;
    m_strSelectedFile = file;
    SetStartOrPauseButton(true);
    m_pbRecordURL->setEnabled(false);
    emit signalSetStartButton();
    emit EventManager::instance()->UpdateChannelStatus();
}

void ZVChannel::SlotsOpenImageFile()
{
    const QString file =
        ChooseFile(this, QStringLiteral("打开图片文件"), QStringLiteral("图片文件(*.png; *.jpg; *.bmp)"));
    if (file.isEmpty())
        return;
    emit signalStopAudioRecord(int(m_nChannelIndex), false);
    StopPerChannelRecording();
    ClearPlayList();
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        CloseForNewSource(false);
        // Set between closing and opening, so the picture starts on the system clock. The player
        // may be missing, hence the test.
        if (m_pPlayer)
            m_pPlayer->SetSyncMode(ZVPlayerFilter::kSystemClockMode);
        OpenNewSource(ZV_SOURCE_IMAGE, file);
        AnnounceSource();
        // m_mutexSource is still held here, so the Locked variant is needed.
        SetPlayStateLocked(SourceRunsLocked());
    }
    m_bRecording = false;
    m_bListMode = m_bSingleMode = m_bRepeat = false;
    m_pbRecordURL->setEnabled(false);
    SetStartOrPauseButton(false);
    emit signalSetStartButton();
    emit EventManager::instance()->UpdateChannelStatus();
}

// The dialog starts from the current address when the strip holds a stream. The answer then leads
// to nothing when nothing changed, to a new buffer on the running stream, or to a full reopen.
void ZVChannel::SlotsOpenURL()
{
    ZVNetFlowInputDlg dialog(this);
    const bool holdsStream = m_stSourceInfo.m_iSourceType == ZV_SOURCE_URL;
    if (holdsStream) {
        dialog.SetUrl(m_stSourceInfo.m_strPath);
        dialog.SetStreamType(m_stSourceInfo.m_iBufferMode);
        dialog.SetBufferTime(m_stSourceInfo.m_iBufferMs);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString url = dialog.GetUrl();
    // An empty address skips the check, since it opens nothing.
    if (!url.isEmpty() && RefuseLocalAddress(this, url))
        return;
    emit signalStopAudioRecord(int(m_nChannelIndex), true);
    StopPerChannelRecording();
    const int bufferMs = dialog.m_iBufferTime;
    const int mode = dialog.m_iStreamType;
    const bool sameStream = holdsStream && url == m_stSourceInfo.m_strPath && mode == m_stSourceInfo.m_iBufferMode;
    if (sameStream && bufferMs == m_stSourceInfo.m_iBufferMs)
        return;
    // A stream that can take a new buffer as it plays keeps playing: reopened, the programme
    // would stand still and fall silent until the new buffer had filled.
    if (sameStream) {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        // If a stream at 300 ms is confirmed with 500 ms and the same address and mode,
        // SetBufferTime(500) is tried first. When it returns false, or there is no open source,
        // the code goes on to the full reopen.
        if (m_pSource && m_pSource->SetBufferTime(bufferMs)) {
            m_stSourceInfo.m_iBufferMs = bufferMs;
            return;
        }
    }
    // OpenNewSource takes just a type and a path, so the buffer settings have to be in
    // m_stSourceInfo before it runs.
    m_stSourceInfo.m_iBufferMs = bufferMs;
    m_stSourceInfo.m_iBufferMode = mode;
    ClearPlayList();
    // With no address the new buffer settings are kept and the source that is open stays open.
    if (url.isEmpty())
        return;
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        CloseForNewSource(true);
        OpenNewSource(ZV_SOURCE_URL, url);
        {
            // The list lock is taken inside the source lock and released before AnnounceSource,
            // which locks the same mutex and would otherwise deadlock.
            std::unique_lock<std::mutex> listLock(m_mutexPlayList);
            m_playList = {url};
            m_nCurrentIndex = 0;
        }
        AnnounceSource();
        // A stream is shown as playing at once, with no test of SourceRunsLocked such as files and
        // pictures get.
        SetPlayStateLocked(true);
    }
    m_bRecording = false;
    SetStartOrPauseButton(true);
    m_pbRecordURL->setEnabled(true);
    emit signalSetStartButton();
    m_bListMode = m_bSingleMode = m_bRepeat = false;
    emit EventManager::instance()->UpdateChannelStatus();
}

// The dialog is kept between calls as long as it was built for the same type and path; otherwise
// it is deleted and made again from the current settings. A negative type means there is no source
// to configure.
void ZVChannel::SlotsInputSourceConfig()
{
    if (m_stSourceInfo.m_iSourceType < 0)
        return;
    if (m_pFormatDlg && (m_pFormatDlg->m_stSourceInfo.m_iSourceType != m_stSourceInfo.m_iSourceType
                         || m_pFormatDlg->m_stSourceInfo.m_strPath != m_stSourceInfo.m_strPath)) {
        delete m_pFormatDlg;
        m_pFormatDlg = nullptr;
    }
    if (!m_pFormatDlg)
        m_pFormatDlg = new ZVInputFormatSetDlg(m_stSourceInfo, this);
    m_pFormatDlg->exec();
    if (m_stSourceInfo.m_iSourceType == ZV_SOURCE_FILE || !m_pFormatDlg->m_bChanged)
        return;
    // The dialog's copy may hold stale filter pointers or rate: those stay the strip's own.
    ZvInputSourceInfo edited = m_pFormatDlg->m_stSourceInfo;
    edited.m_pPlayerFilter = m_stSourceInfo.m_pPlayerFilter;
    edited.m_pInputFilter = m_stSourceInfo.m_pInputFilter;
    // The whole descriptor is replaced by the edited copy, so any other field that must stay the
    // strip's own has to be restored above.
    m_stSourceInfo = edited;
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        if (m_pSource)
            m_pSource->SetDeinterlace(m_stSourceInfo.m_bDeinterlace);
    }
    SlotsReloadSource(QStringLiteral("its input settings changed"));
    // The dialog object lives on, so without this reset the next visit would reload the source
    // even if nothing was edited.
    m_pFormatDlg->m_bChanged = false;
}

void ZVChannel::SlotsReloadSourceHand()
{
    if (m_stSourceInfo.m_iSourceType > 5)
        return;
    // The channel's sound recording goes on in its file: the channel keeps its source, and the
    // moment the reload takes is written as silence, as any absence of its sound is.
    StopPerChannelRecording();
    SlotsReloadSource(QStringLiteral("the operator asked for it"));
}

void ZVChannel::SlotsCloseSourceEx()
{
    ZvMainConfiguration* config = main_configuration();
    // The question is asked just for the channel on the programme; elsewhere the strip is cleared
    // at once.
    if (config && config->m_iPGMIndex.load() == m_nChannelIndex) {
        const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("是否清空PGM通道？"),
                                                        QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                        QDialogButtonBox::Yes);
        if (answer == QDialogButtonBox::No)
            return;
    }
    emit signalStopAudioRecord(int(m_nChannelIndex), false);
    StopPerChannelRecording();
    // Sent before the close, while m_stSourceInfo still names the guest.
    NotifyGuestOnChannel(false);
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        CloseToEmptyLocked();
        m_pbRecordURL->setEnabled(false);
        // Emitted with m_mutexSource held, so a slot connected directly must not lock it.
        emit signalSetStartOrPauseButton(false);
        SetPlayStateLocked(false);
        std::unique_lock<std::mutex> listLock(m_mutexPlayList);
        m_playList.clear();
        // -1 means that no list entry is current.
        m_nCurrentIndex = -1;
    }
    m_pChannelTimeLabel->setText(QStringLiteral("00:00:00"));
    m_pLeftLevel->setValue(0);
    m_pRightLevel->setValue(0);
    // Kind 1 makes this channel's clip page drop its rows and go back to the state with no source;
    // kind 0 would just update its play state.
    emit EventManager::instance()->NotifyDDR(m_nChannelIndex, m_bPlaying, 1);
}

// The caller holds m_mutexSource. The source is closed before the player is emptied, so the old
// one cannot refill it. Late sound is dropped for network streams and kept for files and pictures.
void ZVChannel::CloseForNewSource(bool dropLateAudio)
{
    CloseCurrentSource();
    if (m_pPlayer) {
        m_pPlayer->ClearData();
        m_pPlayer->SetDropLateAudio(dropLateAudio);
    }
}

// The caller holds m_mutexSource and has closed the old source. The removal notice goes out before
// the guest fields are cleared, and the type and path are set before OpenFromDescriptor reads
// them.
void ZVChannel::OpenNewSource(int sourceType, const QString& path)
{
    AssignFreeBus();
    if (m_stSourceInfo.m_bRemoteGuest)
        NotifyGuestOnChannel(false);
    m_stSourceInfo.m_iSourceType = sourceType;
    m_stSourceInfo.m_strPath = path;
    m_stSourceInfo.m_bRemoteGuest = false;
    m_stSourceInfo.m_llGuestId = 0;
    OpenFromDescriptor();
}
