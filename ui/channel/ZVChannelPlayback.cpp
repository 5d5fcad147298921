// The strip as a player: the playback monitor thread (frozen on-air picture, end of file and
// playlist modes, reload of a lost network link), the clip player's commands, the play/pause
// button and the play-time label.
#include "ui/channel/ZVChannel.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/PlayControlEvents.h"
#include "framework/ZVInputFilter.h"
#include "input/CZVInputSourceInterface.h"
#include "mixing/ZVPlayerFilter.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QPushButton>

namespace {

// These values arrive as nType in a PlayControl. The range check in slotsignalChannelPlayStatus
// relies on kPlay being the lowest and kOpenFile the highest, so a command added above kOpenFile
// is dropped until that check is moved too.
enum Command {
    kPlay = 0,
    kAddFile = 1,
    kDeleteFile = 2,
    kClear = 3,
    kRate = 4,
    kPrevious = 5,
    kNext = 6,
    kStop = 7,
    kMode = 8,
    kList = 9,
    kSeek = 10,
    kOpenFile = 11,
};

// Paths are compared as local 8-bit text, byte for byte. Case and separators count, so "C:/a.mp4"
// and "c:/a.mp4" are different files here.
bool SamePath(const QString& a, const QString& b)
{
    return a.toLocal8Bit() == b.toLocal8Bit();
}

} // namespace

// ---------------------------------------------------------------------------
// Common steps

void ZVChannel::CloseSynchronously()
{
    // The callers hold m_mutexSource, since the monitor thread reads m_pSource under it. The
    // service is stopped before the object is deleted, and the pointer is nulled because the other
    // methods take a null source to mean a stopped channel.
    if (m_pSource) {
        m_pSource->StopService();
        delete m_pSource;
        m_pSource = nullptr;
    }
    // The player outlives the source, so what it still holds of the closed one has to be emptied
    // out before another source feeds it.
    if (m_pPlayer) {
        m_pPlayer->ClearData();
        m_pPlayer->SetDropLateAudio(false);
    }
}

// Rewrites the descriptor and opens from it without closing anything, so the previous source must
// be closed first. Call it with m_mutexSource held.
void ZVChannel::OpenFile(const QString& file)
{
    m_stSourceInfo.m_iSourceType = ZV_SOURCE_FILE;
    m_stSourceInfo.m_strPath = file;
    OpenFromDescriptor();
}

// The caller holds m_mutexPlayList. The search runs from the end, so of duplicates the last one
// wins: in the list a, b, a the path a gives index 2. A path that is not listed leaves the index
// as it was, which is why some callers set a fallback of 0 first.
void ZVChannel::FindByPathLocked(const QString& path)
{
    for (int i = m_playList.size() - 1; i >= 0; --i)
        if (SamePath(m_playList.at(i), path)) {
            m_nCurrentIndex = i;
            return;
        }
}

// ---------------------------------------------------------------------------
// Playback monitor

bool ZVChannel::WaitStop(int ms)
{
    // Returns true as soon as the threads are told to stop and false once the full time has
    // passed. The predicate keeps a spurious wake-up from ending the wait early, and a stop
    // requested before the call returns at once.
    std::unique_lock<std::mutex> lock(m_mutexRetire);
    return m_retireWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bStopThreads; });
}

// The wait comes before each pass, so a stop request ends the thread without starting another
// pass.
void ZVChannel::PlaybackMonitorLoop()
{
    while (!WaitStop(kMonitorMs))
        MonitorPass();
}

// Runs on the monitor thread and takes m_mutexSource in short stretches, so that the signals, the
// waiting and HandleEndOfFile, which locks it itself, come while this method is not holding it.
void ZVChannel::MonitorPass()
{
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        ZvMainConfiguration* config = main_configuration();
        const bool onAir = config
            && (config->m_iPGMIndex.load() == m_nChannelIndex || config->m_iPVMIndex.load() == m_nChannelIndex);
        // A paused channel delivers no new pictures, so while it is on air its last one is sent
        // again on each pass.
        if (!m_bPlaying && m_pPlayer && onAir)
            m_pPlayer->ResendLastFrame();
    }
    if (!m_pInput)
        return;
    HandleEndOfFile();
    bool reload = false;
    bool opened = false;
    bool stream = false;
    QString path;
    QString reason;
    ZVInputSource::ReloadCause cause = ZVInputSource::ReloadCause::Unreachable;
    quint64 serial = 0;
    {
        // Everything the rest of the pass decides on is copied under one lock, so the flags, path,
        // reason and serial all describe the same source. The serial later tells whether that
        // source is still the open one.
        std::unique_lock<std::mutex> lock(m_mutexSource);
        serial = m_ullSourceSerial;
        reload = m_pSource && m_pSource->NeedReload();
        opened = m_pSource && m_pSource->IsOpened();
        stream = m_pSource && m_iOpenedType == ZV_SOURCE_URL;
        path = m_strOpenedPath;
        if (reload) {
            reason = m_pSource->ReloadReason();
            cause = m_pSource->GetReloadCause();
        }
        if (m_pSource)
            m_streamRetryLog.Observe(reload, opened, reason);
    }
    if (stream)
        NoticeStreamState(reload, opened, path, cause, serial);
    // The flag allows one reload at a time to wait in the GUI thread's queue; without it a busy
    // GUI thread would collect one for each pass.
    if (!reload || m_bReloadQueued)
        return;
    // One reconnect attempt per 3 s at most. The reload builds widgets' state, so it runs on the
    // GUI thread; the monitor only queues it and goes on. The retry is the asking source's: the
    // operator may give the channel another source meanwhile, which it must leave alone.
    if (WaitStop(kReloadWaitMs))
        return;
    {
        // The wait was made without the lock, so the source may have been replaced or closed in
        // the meantime. A serial that no longer matches drops the retry.
        std::unique_lock<std::mutex> lock(m_mutexSource);
        if (!IsOpenSourceLocked(serial))
            return;
    }
    // Set before posting: the GUI thread could run the call at once, and setting the flag
    // afterwards would overwrite its reset and block all later reloads.
    m_bReloadQueued = true;
    if (reason.isEmpty())
        reason = QStringLiteral("its source asked to be reopened without saying why");
    QMetaObject::invokeMethod(
        this, [this, reason, serial] { RunQueuedReload(reason, serial); }, Qt::QueuedConnection);
}

// Runs on the GUI thread. The flag is cleared before the reload, so a source that fails again can
// have its next attempt queued. The serial goes along because the source may also have changed
// while the call was waiting.
void ZVChannel::RunQueuedReload(const QString& reason, quint64 serial)
{
    m_bReloadQueued = false;
    ReloadSource(reason, serial);
}

// Called on the monitor thread with no lock held. It closes a finished source and then, depending
// on the mode, repeats it, moves on in the playlist or leaves the channel stopped.
void ZVChannel::HandleEndOfFile()
{
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        // A finished source is not enough: the player may still have queued frames to show.
        // Closing before the queue is empty would cut off the end of the clip.
        if (!m_pSource || !m_pPlayer || m_pPlayer->GetQueuedCount() >= 1 || !m_pSource->IsFinished())
            return;
    }
    EventManager* bus = EventManager::instance();
    // A negative position is what slotinputPlayProcess turns into 00:00:00.
    emit bus->inputPlayProcess(m_nChannelIndex, -1, 0);
    emit bus->NotifyDDR(m_nChannelIndex, false, 0);
    // A command may have changed the source meanwhile: the close acts on what is open now.
    std::unique_lock<std::mutex> lock(m_mutexSource);
    CloseSynchronously();
    SetPlayStateLocked(false);
    // The source lock is taken first and the playlist lock second, as everywhere these two are
    // held together. The opposite order could deadlock with a command on the GUI thread.
    std::unique_lock<std::mutex> listLock(m_mutexPlayList);
    if (m_playList.isEmpty())
        return;
    // Single mode reopens the descriptor and leaves the playlist index alone. With neither mode
    // set, the channel stays closed after the clip.
    if (m_bSingleMode) {
        if (!m_bRepeat)
            return;
        OpenFromDescriptor();
        SetPlayStateLocked(true);
        emit bus->NotifyDDRPlayFileName(m_nChannelIndex, m_stSourceInfo.m_strPath, m_nCurrentIndex);
    } else if (m_bListMode) {
        // In a list of three, index 2 wraps to 0. Without repeat that wrap is the end of the list,
        // and the channel stays stopped with the first entry as the current one.
        m_nCurrentIndex = (m_nCurrentIndex + 1) % m_playList.size();
        if (!m_bRepeat && m_nCurrentIndex == 0)
            return;
        SetPlayStateLocked(true);
        OpenFile(m_playList.at(m_nCurrentIndex));
        // The play state was set before the open, so it is taken back when the file did not start.
        if (!SourceRunsLocked())
            SetPlayStateLocked(false);
        emit bus->NotifyDDRPlayFileName(m_nChannelIndex, m_stSourceInfo.m_strPath, m_nCurrentIndex);
    }
}

// ---------------------------------------------------------------------------
// Play/pause button and the notices of the clip player

void ZVChannel::SlotStartOrPause()
{
    // Decided under the lock but acted on after its release, since the reload is a whole operation
    // of its own.
    bool reopen = false;
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        if (m_pSource) {
            // Only a source with a duration above 10 is toggled; a shorter one, or one that
            // reports no length, keeps its play state.
            if (m_pSource->GetDuration() > 10) {
                m_bPlaying = !m_bPlaying;
                m_pSource->SetPlaying(m_bPlaying);
                SetPlayStateLocked(m_bPlaying);
            }
            // A file picked in the clip player replaces the open one when the button is pressed.
            // The toggle above has already run, so the new file takes over the new play state.
            if (m_stSourceInfo.m_iSourceType == ZV_SOURCE_FILE && !m_strSelectedFile.isEmpty()
                && !SamePath(m_strSelectedFile, m_stSourceInfo.m_strPath)) {
                emit EventManager::instance()->NotifyDDR(m_nChannelIndex, m_bPlaying, 0);
                CloseSynchronously();
                OpenFile(m_strSelectedFile);
                int index;
                {
                    std::unique_lock<std::mutex> listLock(m_mutexPlayList);
                    // Index 0 is the fallback when the selected file is not in the playlist.
                    m_nCurrentIndex = 0;
                    FindByPathLocked(m_strSelectedFile);
                    index = m_nCurrentIndex;
                }
                emit EventManager::instance()->NotifyDDRPlayFileName(m_nChannelIndex, m_strSelectedFile, index);
                AssignFreeBus();
                m_pSource->SetPlaying(m_bPlaying);
                SetPlayStateLocked(m_bPlaying);
                emit EventManager::instance()->UpdateChannelStatus();
            }
        } else {
            // A negative type means there is no descriptor to reopen, and the press then has no
            // source to act on.
            reopen = m_stSourceInfo.m_iSourceType >= 0;
        }
    }
    if (reopen)
        SlotsReloadSource(QStringLiteral("play was pressed on the stopped channel"));
    emit signalSetStartButton();
}

void ZVChannel::slotinputPlayProcess(qlonglong channel, qlonglong position, qlonglong)
{
    if (channel != m_nChannelIndex)
        return;
    const int type = m_stSourceInfo.m_iSourceType;
    // Only files and network streams show a running time; other types, and addresses with the zvdc
    // scheme in upper or lower case, stay at zero.
    const bool timed = (type == ZV_SOURCE_FILE || type == ZV_SOURCE_URL)
        && !m_stSourceInfo.m_strPath.contains(QLatin1String("zvdc://"), Qt::CaseInsensitive);
    if (!timed || position < 0) {
        m_pChannelTimeLabel->setText(QStringLiteral("00:00:00"));
        return;
    }
    // The position is in milliseconds. 3725000 gives 3725 seconds: 1 hour, 62 % 60 = 2 minutes and
    // 5 seconds, shown as 01:02:05.
    const qlonglong seconds = position / 1000;
    m_pChannelTimeLabel->setText(QStringLiteral("%1:%2:%3")
                                     .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                     .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                     .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

// Only remembers the choice. Nothing is opened until SlotStartOrPause next runs.
void ZVChannel::slotDDRSelectFile(qlonglong channel, const QString& file)
{
    if (channel == m_nChannelIndex)
        m_strSelectedFile = file;
}

void ZVChannel::slotsNotifyChannel(qlonglong channel, bool play)
{
    if (channel != m_nChannelIndex)
        return;
    if (m_pPlayer) {
        m_pPlayer->SetPlaying(play);
        const int type = m_stSourceInfo.m_iSourceType;
        // A capture device goes on in real time, so frames queued before the switch are dropped
        // rather than shown late.
        if (type == ZV_SOURCE_DEVICE || type == ZV_SOURCE_DECKLINK)
            m_pPlayer->ClearData();
    }
    m_bPlaying = play;
    emit signalSetStartButton();
}

void ZVChannel::slotsNotifyReloadUrl(qlonglong channel)
{
    if (channel != m_nChannelIndex)
        return;
    std::unique_lock<std::mutex> lock(m_mutexSource);
    // Reloading is not done here: the source is asked, and the monitor thread finds out through
    // NeedReload and queues the reopening.
    if (m_pSource && m_stSourceInfo.m_iSourceType == ZV_SOURCE_URL)
        m_pSource->AskReload(QStringLiteral("its sound came more than %1 ms late %2 times in a row")
                                 .arg(ZVPlayerFilter::kLateAudioMs)
                                 .arg(ZVPlayerFilter::kReloadAfterDrops + 1),
                             ZVInputSource::ReloadCause::Late);
}

// ---------------------------------------------------------------------------
// Clip player commands

void ZVChannel::PreviousOrNext(bool next)
{
    int count;
    {
        std::unique_lock<std::mutex> lock(m_mutexPlayList);
        count = m_playList.size();
    }
    if (count == 0)
        return;
    if (count == 1) {
        // No lock is held while the box is open: a slot run by its event loop may take them.
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("文件列表只有一个文件"),
                                     QDialogButtonBox::Yes, QDialogButtonBox::Ok);
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutexSource);
    std::unique_lock<std::mutex> listLock(m_mutexPlayList);
    if (m_playList.size() < 2)
        return; // the list changed while nothing was held
    const int size = m_playList.size();
    // Both directions wrap around: in a list of five, next from 4 gives 0 and previous from 0
    // gives 4.
    if (next)
        m_nCurrentIndex = (m_nCurrentIndex + 1) % size;
    else if (--m_nCurrentIndex < 0)
        m_nCurrentIndex = size - 1;
    // The list may have been replaced by a shorter one while the index stayed. Previous from index
    // 7 gives 6, which in a list of three is brought down to 2.
    m_nCurrentIndex = qBound(0, m_nCurrentIndex, size - 1);
    CloseSynchronously();
    OpenFile(m_playList.at(m_nCurrentIndex));
    emit EventManager::instance()->NotifyDDRPlayFileName(m_nChannelIndex, m_stSourceInfo.m_strPath,
                                                          m_nCurrentIndex);
}

void ZVChannel::slotsignalChannelPlayStatus(const PlayControlEvents::PlayControl& c)
{
    if (c.nChannel != m_nChannelIndex || c.nType < kPlay || c.nType > kOpenFile)
        return;
    EventManager* bus = EventManager::instance();
    switch (c.nType) {
    case kPlay: {
        {
            std::unique_lock<std::mutex> lock(m_mutexSource);
            // An open source with a duration under 10 cannot be played or paused as a clip. The
            // sender is told the unchanged play state and the command ends there.
            if (m_pSource && m_pSource->GetDuration() < 10) {
                emit bus->NotifyDDR(m_nChannelIndex, m_bPlaying, 0);
                return;
            }
        }
        m_pbRecordURL->setEnabled(false);
        emit signalSetStartOrPauseButton(true);
        // A different file means closing and opening; the same file, handled below, only changes
        // its play state or is reopened if it was stopped.
        if (!SamePath(c.strFile, m_stSourceInfo.m_strPath)) {
            {
                std::unique_lock<std::mutex> lock(m_mutexSource);
                SwitchToFileLocked(c.strFile);
                AssignFreeBus();
                m_bPlaying = c.bPlay;
                SetPlayStateLocked(c.bPlay);
            }
            SetChannelBorderColor();
            return;
        }
        bool reopen = false;
        {
            std::unique_lock<std::mutex> lock(m_mutexSource);
            if (m_pSource) {
                m_bPlaying = c.bPlay;
                m_pSource->SetPlaying(c.bPlay);
                SetPlayStateLocked(c.bPlay);
            } else {
                reopen = m_stSourceInfo.m_iSourceType >= 0;
            }
            std::unique_lock<std::mutex> listLock(m_mutexPlayList);
            // The index sent with the command is preferred because it tells duplicates of one path
            // apart. Outside the list's range, the path decides.
            if (c.nIndex >= 0 && c.nIndex < m_playList.size())
                m_nCurrentIndex = c.nIndex;
            else
                FindByPathLocked(c.strFile);
        }
        if (reopen)
            SlotsReloadSource(QStringLiteral("the clip player plays the stopped channel"));
        emit signalSetStartButton();
        return;
    }
    // Appending leaves the current index valid. Duplicates are accepted.
    case kAddFile: {
        std::unique_lock<std::mutex> lock(m_mutexPlayList);
        m_playList.append(c.strFile);
        return;
    }
    case kDeleteFile:
        DeleteFile(c.strFile);
        return;
    case kClear: {
        {
            std::unique_lock<std::mutex> lock(m_mutexSource);
            CloseSynchronously();
            std::unique_lock<std::mutex> listLock(m_mutexPlayList);
            // -1 stands for no current entry. Both locks are released before SlotsCloseSource does
            // the rest of the closing.
            m_nCurrentIndex = -1;
            m_playList.clear();
        }
        SlotsCloseSource();
        return;
    }
    case kRate: {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        if (m_pSource && m_pSource->GetDuration() > 0) {
            m_pSource->SetPlaySpeed(c.dRate);
            m_stSourceInfo.m_dPlayRate = c.dRate;
            if (m_pPlayer) {
                m_pPlayer->SetSpeed(c.dRate);
                // Frames queued at the old speed are discarded so that the new rate applies at
                // once.
                m_pPlayer->ClearData();
            }
        }
        // Kept even when no source with a duration is open, unlike the descriptor's rate above.
        m_dPlayRate = c.dRate;
        return;
    }
    case kPrevious:
    case kNext:
        PreviousOrNext(c.nType == kNext);
        return;
    case kStop: {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        CloseCurrentSource();
        if (m_pPlayer)
            m_pPlayer->ClearData();
        m_pbRecordURL->setEnabled(false);
        emit signalSetStartOrPauseButton(true);
        SetPlayStateLocked(false);
        return;
    }
    case kMode:
        m_bRepeat = c.bRepeat;
        m_bListMode = c.bList;
        // List mode wins when both are asked for, so the two modes are never on together.
        m_bSingleMode = c.bSingle && !c.bList;
        return;
    case kList: {
        std::unique_lock<std::mutex> lock(m_mutexPlayList);
        m_playList = c.strPlayList;
        // The index follows the open file into the new list. If the file is not in it, the old
        // index stays, which PreviousOrNext allows for by bounding it.
        FindByPathLocked(m_stSourceInfo.m_strPath);
        return;
    }
    case kSeek:
        Seek(c.dPosition);
        return;
    case kOpenFile:
        OpenFileCommand(c);
        return;
    default:
        return;
    }
}

// Negative positions and sources other than files are ignored.
void ZVChannel::Seek(double position)
{
    if (position < 0 || m_stSourceInfo.m_iSourceType != ZV_SOURCE_FILE)
        return;
    std::unique_lock<std::mutex> lock(m_mutexSource);
    if (m_pSource)
        m_pSource->SetSourceSeek(position);
    // The players are emptied after the source has moved, so pictures queued from the old position
    // do not appear after the jump.
    EmptyBusPlayersIfOnAir();
    if (m_pPlayer)
        m_pPlayer->ClearData();
}

// The caller holds m_mutexSource but not m_mutexPlayList, which is taken here and cannot be locked
// twice by one thread.
void ZVChannel::SwitchToFileLocked(const QString& file)
{
    CloseSynchronously();
    OpenFile(file);
    int held;
    {
        std::unique_lock<std::mutex> listLock(m_mutexPlayList);
        held = m_nCurrentIndex;
        m_nCurrentIndex = 0;
        FindByPathLocked(file);
    }
    emit EventManager::instance()->NotifyDDRPlayFileName(m_nChannelIndex, file, held);
}

void ZVChannel::OpenFileCommand(const PlayControlEvents::PlayControl& c)
{
    // With an empty file name the open source stays, and the command only applies the bus and play
    // state below.
    if (!c.strFile.isEmpty()) {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        SwitchToFileLocked(c.strFile);
        m_pbRecordURL->setEnabled(false);
        emit signalSetStartOrPauseButton(true);
    }
    AssignFreeBus();
    m_bPlaying = c.bPlay;
    SetPlayState(c.bPlay);
    emit EventManager::instance()->UpdateChannelStatus();
}

void ZVChannel::DeleteFile(const QString& file)
{
    // Worked out before SlotsCloseSource, while the descriptor still describes the file being
    // deleted.
    const bool wasOpen = SamePath(file, m_stSourceInfo.m_strPath) && m_stSourceInfo.m_iSourceType == ZV_SOURCE_FILE;
    if (wasOpen)
        SlotsCloseSource();
    int found = -1;
    QString follow;
    {
        std::unique_lock<std::mutex> lock(m_mutexPlayList);
        // The first match is the one removed; further duplicates stay in the list.
        for (int i = 0; i < m_playList.size() && found < 0; ++i)
            if (SamePath(m_playList.at(i), file))
                found = i;
        if (found < 0)
            return;
        if (wasOpen) {
            // The successor is chosen while the entry is still listed. Deleting the open b from a,
            // b, c continues with c; deleting the open c wraps to a with index 0; deleting the
            // sole entry leaves no successor and index -1.
            if (found + 1 < m_playList.size()) {
                follow = m_playList.at(found + 1);
            } else if (m_playList.size() >= 2) {
                follow = m_playList.first();
                m_nCurrentIndex = 0;
            } else {
                m_nCurrentIndex = -1;
            }
        }
        // Removing the entry first keeps the current index on the entry that followed it.
        m_playList.removeAt(found);
    }
    // Removing a file that is not open does not disturb what the channel is showing.
    if (!wasOpen)
        return;
    if (follow.isEmpty()) {
        SlotsCloseSource();
        return;
    }
    m_pbRecordURL->setEnabled(false);
    emit signalSetStartOrPauseButton(true);
    {
        // The old source was closed at the top, so the successor can be opened directly. It starts
        // playing whatever the play state was before.
        std::unique_lock<std::mutex> lock(m_mutexSource);
        OpenFile(follow);
        m_bPlaying = true;
        SetPlayStateLocked(true);
    }
    emit EventManager::instance()->UpdateChannelStatus();
    emit EventManager::instance()->NotifyDDRPlayFileName(m_nChannelIndex, follow, CurrentIndex());
}
