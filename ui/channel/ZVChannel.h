#pragma once
// ZVChannel: an input channel strip (channel index 1..4): name, play time, play/pause and record
// buttons, the source button with its menu, and the 268 x 170 preview between two level bars.
// The strip owns its filter chain "input-<i>" -> "player-<i>" (the player shows the channel in
// the strip and runs on a Qt thread of the strip's own), its source, its playlist and project
// slot, and it is a bus selector: a click puts the channel on preview, a double click on
// programme (ZVChannelSelection.cpp), with notices to a remote guest shown on the strip.
//
// Threads: every widget, slot and operation runs on the GUI thread. The player's Qt objects live
// on m_playerThread. The retire thread stops queued network sources off the GUI thread; it takes
// only m_mutexRetire and never waits for the GUI thread, so the destructor can join it.
// The playback monitor thread (every 40 ms) keeps a paused on-air picture flowing, applies the
// playlist modes at the end of a file and asks for the reload of a network source that lost its
// link. It touches no widget: button updates go through the strip's queued signals and a reload
// is queued to the GUI thread (never a blocking call), so the destructor can join it too. It
// starts once the player exists (InitFilterGraph), so the player pointer it reads is set before.
// Lock order: m_mutexSource, then m_mutexPlayList; m_mutexRetire innermost. No dialog or message
// box is ever shown while one of them is held.
// m_bPlaying, m_bRecording and the playlist modes are atomics: the monitor reads them.
#include "framework/ZvInputSourceInfo.h"
#include "input/ZVInputSource.h"
#include "input/ZvStreamRetryLog.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class CZVInputSourceInterface;
class CZvEncoderInterface;
class ZVInputFilter;
class ZVPlayerFilter;
class ZvRecOutFilter;
class ZVInputFormatSetDlg;

namespace PlayControlEvents {
struct PlayControl;
}

class ZVChannel : public QWidget
{
    Q_OBJECT

public:
    explicit ZVChannel(qint64 channelIndex, QWidget* parent = nullptr);
    // Stops the worker thread and the player thread and joins both, stops every source (the
    // open one and those still queued for retirement), then stops and deletes the player.
    ~ZVChannel() override;

    int GetChannelIndex() const { return int(m_nChannelIndex); }
    QString GetChannelName() const { return m_strChannelName; }
    // Creates and starts input-<i> and player-<i> and links them; the player once.
    void InitFilterGraph();
    // The strip's descriptor and playlist from its project slot. True, restoring nothing, for a
    // network-stream slot (source type 3: an address or a guest's live); false otherwise.
    bool LoadFromProject();
    // Writes the strip's descriptor, playlist and bus role into its project slot. A slot whose
    // stream LoadFromProject left unopened keeps its source as it is (only the role is written)
    // until the strip opens a source or is cleared.
    void SaveToProject();
    bool IsRecording() const { return m_bRecording; }
    bool IsPlaying() const { return m_bPlaying; }
    int GetSourceType() const { return m_stSourceInfo.m_iSourceType; }
    bool IsSourceEmpty();
    const ZvInputSourceInfo& SourceInfo() const { return m_stSourceInfo; }
    QList<QString> PlayList();
    int CurrentIndex();
    void SetPlayState(bool play);
    void EnsurePlaying();
    // Tells a remote guest shown on the strip that it joined (true) or left (false) its place.
    void NotifyGuestOnChannel(bool joined);
    // Puts the strip on a free bus when it is on neither (while it opens a source).
    void AssignFreeBus();
    // Marks the strip as showing a remote guest's stream (set when an activity is opened).
    void SetRemoteGuest(bool guest, qint64 guestId);
    // Tests: the descriptor the next SlotsReloadSource opens; the strip's filters stay its own.
    void SetSourceInfoForTesting(const ZvInputSourceInfo& info);
    // Sources closed and not yet stopped by the retire thread (the one it is stopping included):
    // 0 once every closed source has stopped.
    int RetiredSourceCount();

    ZVInputFilter* Input() const { return m_pInput; }
    ZVPlayerFilter* Player() const { return m_pPlayer; }
    QWidget* PlayWidget() const { return m_pChannelPlayWidget; }
    QPushButton* StartButton() const { return m_pbStartButton; }
    QPushButton* RecordButton() const { return m_pbRecordURL; }
    QLineEdit* NameEdit() const { return m_pChannelNameEdit; }
    QLabel* TimeLabel() const { return m_pChannelTimeLabel; }
    QSlider* LeftLevel() const { return m_pLeftLevel; }
    QSlider* RightLevel() const { return m_pRightLevel; }
    QMenu* SourceMenu() { return &m_sourceMenu; }

    // Time between a press and the single-click action.
    static constexpr int kClickMs = 300;
    // Period of the playback monitor, and the wait before a lost network link is reopened.
    static constexpr int kMonitorMs = 40;
    static constexpr int kReloadWaitMs = 3000;

    // Per-channel recording of a capture device (kind "mp4" only; the name is not used).
    bool StartChannelRecord(const QString& kind, const QString& name);
    void StopChannelRecord(const QString& kind);
    // Stops whatever per-channel recording the source type uses.
    void StopRecordingForSourceType(int sourceType);
    // The folder of the running device recording.
    QString RecordFolder() const { return m_strRecordFolder; }
    bool IsRepeat() const { return m_bRepeat; }
    bool IsListMode() const { return m_bListMode; }
    bool IsSingleMode() const { return m_bSingleMode; }
    double PlayRate() const { return m_dPlayRate; }
    QString SelectedFile() const { return m_strSelectedFile; }

signals:
    void signalSetStartButton();
    void signalSetStartOrPauseButton(bool enable);
    // The channel replaces its source (restart: the new one can be recorded, in a new file) or
    // drops it: the main window's sound recording of the channel ends. A reload keeps the source
    // and sends nothing.
    void signalStopAudioRecord(int channel, bool restart);

public slots:
    // Clip player and playback.
    void slotsignalChannelPlayStatus(const PlayControlEvents::PlayControl& control);
    void SlotStartOrPause();
    void slotinputPlayProcess(qlonglong channel, qlonglong position, qlonglong);
    void slotDDRSelectFile(qlonglong channel, const QString& file);
    void slotsNotifyChannel(qlonglong channel, bool play);
    void slotsNotifyReloadUrl(qlonglong channel);
    // Per-channel recording.
    void SlotRecordURL_1();
    void SlotRecordURL();
    void SetStartOrPauseButton(bool enable);
    void SetButtonStatus();
    void slotsNotifyChannelVol(qlonglong channel, double left, double right);
    void SetChannelBorderColor();
    // Reopens the strip's source from its descriptor and logs why (`reason`); a descriptor
    // without a type does nothing.
    void SlotsReloadSource(const QString& reason = QStringLiteral("a reload was asked for"));
    void SlotsCloseSource();
    // The source button and the entries of its menu.
    void SlotsOpenSource();
    void SlotsOpenDevice();
    void SlotsOpenVideoFile();
    void SlotsOpenImageFile();
    // The same stream with only its buffer changed keeps playing when its source takes the new
    // buffer as it plays (an RTMP stream in buffer mode 1); otherwise the stream is opened again.
    void SlotsOpenURL();
    void SlotsInputSourceConfig();
    void SlotsReloadSourceHand();
    void SlotsCloseSourceEx();
    void finishEditChannelNameSlot();
    void SlotRenameChannel();
    void slotsMouseClick();
    void slotssignalUpdateChannelAudio(qlonglong channel, bool on);
    void slotssignalUpdateChannelOutAudio(qlonglong channel, bool on);
    void SetRecordURLButton();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildForm();
    void BuildSourceMenu();
    void ConnectSignals();
    // Closes the open source: network sources go to the retire queue, others stop here.
    // Called with m_mutexSource held.
    void CloseCurrentSource();
    // Closes the open source, shows black and forgets the descriptor: the strip is empty.
    // Called with m_mutexSource held.
    void CloseToEmptyLocked();
    // Builds and starts a source from the descriptor; a file or picture that does not open is
    // told on the notice line. Another source than the one opened last, or one that does not open,
    // first drops the pictures of the one before (DropEarlierPictures). Called with m_mutexSource
    // held.
    void OpenFromDescriptor();
    // The strip, its player and the programme mixer forget the pictures of the source the channel
    // had: the strip shows black and the player holds black as its last picture. m_mutexSource held.
    void DropEarlierPictures();
    // Whether the strip has something to play: a source that opened, or one that keeps trying (a
    // stream, a device). A file or picture that did not open has nothing. m_mutexSource held.
    bool SourceRunsLocked();
    // The notice line's words about this strip's source of serial `serial` ("通道<n>：..."). Any
    // thread; off the GUI thread the notice goes there first, and is dropped when the strip has
    // had another source since (it would stand for good).
    void NoticeSource(const QString& what, const QString& where, quint64 serial);
    // The notices about sources before serial `since` no longer hold: the one on the notice line
    // is withdrawn. Any thread; the withdrawal is made on the GUI thread. m_mutexSource held.
    void WithdrawSourceNotice(quint64 since);
    // A stream that asks to be reloaded is told once per run of retries, and once more when it is
    // connected again (monitor thread), in the words of its first cause.
    void NoticeStreamState(bool failing, bool opened, const QString& path, ZVInputSource::ReloadCause cause,
                           quint64 serial);
    static QString StreamFailureText(ZVInputSource::ReloadCause cause);
    // Closes the open source and empties the player for the next one (a live stream's player
    // drops late sound). Called with m_mutexSource held.
    void CloseForNewSource(bool dropLateAudio);
    // Takes a free bus, ends a guest's stay and opens a file, picture or stream of `sourceType`
    // at `path`. Called with m_mutexSource held.
    void OpenNewSource(int sourceType, const QString& path);
    // Creates, starts and links player-<i> on its own thread (InitFilterGraph, once).
    void MakePlayer();
    void RetireLoop();
    void PlaybackMonitorLoop();
    // One pass of the monitor after its sleep; false when the strip is being destroyed.
    void MonitorPass();
    void HandleEndOfFile();
    // The reload the monitor asked for on behalf of source `serial`, run on the GUI thread.
    void RunQueuedReload(const QString& reason, quint64 serial);
    // Whether source `serial` is still the open one (a retry is for it alone). m_mutexSource held.
    bool IsOpenSourceLocked(quint64 serial) const { return m_pSource && serial == m_ullSourceSerial; }
    // SlotsReloadSource; `retryOf` marks the monitor's retry of the source of that serial: it
    // reopens nothing when another source, or none, is open by then, or when that source no
    // longer asks for it (`reason`, what it said when it asked, is then logged as dropped); it
    // reopens for the reason the source gives then, and it is not logged while the retry log
    // counts the stream's failures. 0: not a retry.
    void ReloadSource(const QString& reason, quint64 retryOf);
    QString GuestText(bool joined) const;
    // SetPlayState with m_mutexSource already held by the caller.
    void SetPlayStateLocked(bool play);
    // Stops and deletes the open source at once and empties the player. m_mutexSource held.
    void CloseSynchronously();
    // Opens `file` as a media file at the strip's play rate. m_mutexSource held.
    void OpenFile(const QString& file);
    // Closes whatever plays, opens `file` as the playlist's current entry and announces it with
    // the index it replaced. m_mutexSource held.
    void SwitchToFileLocked(const QString& file);
    // m_nCurrentIndex = last playlist position equal to `path` (unchanged when none).
    // m_mutexPlayList held.
    void FindByPathLocked(const QString& path);
    void ClearPlayList();
    void StopPerChannelRecording() { StopRecordingForSourceType(m_stSourceInfo.m_iSourceType); }
    void EmptyBusPlayersIfOnAir();
    void AnnounceSource();
    void PreviousOrNext(bool next);
    void Seek(double position);
    void OpenFileCommand(const PlayControlEvents::PlayControl& control);
    void DeleteFile(const QString& file);
    // The folder of a device recording, made when missing; empty when it cannot be.
    QString MakeRecordFolder();
    bool WaitStop(int ms);

    // Form.
    QWidget* m_pBody = nullptr;
    QLineEdit* m_pChannelNameEdit = nullptr;
    QLabel* m_pChannelTimeLabel = nullptr;
    QPushButton* m_pbStartButton = nullptr;
    QPushButton* m_pbRecordURL = nullptr;
    QPushButton* m_pOpenSourceButton = nullptr;
    QSlider* m_pLeftLevel = nullptr;
    QSlider* m_pRightLevel = nullptr;
    QWidget* m_pChannelPlayWidget = nullptr;
    QWidget* m_pChannelWidget = nullptr;
    QMenu m_sourceMenu;

    ZVPlayerFilter* m_pPlayer = nullptr; // owned; deleted after its thread has ended
    ZVInputFilter* m_pInput = nullptr;   // owned
    CZVInputSourceInterface* m_pSource = nullptr; // owned; guarded by m_mutexSource
    double m_dPlayRate = 1.0;
    ZvInputSourceInfo m_stSourceInfo;
    const qint64 m_nChannelIndex;
    bool m_bMonitorSilent = true;
    std::mutex m_mutexSource;
    QTimer m_clickTimer;
    QString m_strVideoFormat = QStringLiteral("自动");
    QString m_strCaptureOption = QStringLiteral("自动");
    QString m_strDeckLinkMode = QStringLiteral("HD 1080i 50");
    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bRepeat{false};
    std::atomic<bool> m_bListMode{false};
    std::atomic<bool> m_bSingleMode{false};
    std::mutex m_mutexPlayList;
    QList<QString> m_playList;
    int m_nCurrentIndex = -1;
    QString m_strSelectedFile;
    std::atomic<bool> m_bRecording{false};
    int m_iCaptureWidth = 0;
    int m_iCaptureHeight = 0;
    ZVInputFormatSetDlg* m_pFormatDlg = nullptr; // owned (child of the strip)
    QString m_strChannelName;
    QThread m_playerThread;

    // Per-channel recording of a capture device; GUI thread under m_mutexSource.
    CZvEncoderInterface* m_pRecordEncoder = nullptr; // owned
    ZvRecOutFilter* m_pRecOutFilter = nullptr;       // owned
    QString m_strRecordFolder;

    // Playback monitor; sleeps on the retire thread's condition variable.
    std::thread m_monitorThread;
    std::atomic<bool> m_bReloadQueued{false};
    // What OpenFromDescriptor opened last (m_mutexSource), and whether the operator was told that
    // the stream there cannot connect (the monitor sets it, a new source or a close clears it).
    int m_iOpenedType = -1;
    QString m_strOpenedPath;
    // Counts the sources OpenFromDescriptor built (m_mutexSource): the open one's serial names it
    // when its retry, asked for seconds earlier, comes to run.
    quint64 m_ullSourceSerial = 0;
    std::atomic<bool> m_bStreamFailureTold{false};
    // The notice this strip put on the notice line about a source (empty: none), the serial of
    // that source, and the first serial whose notices still hold. GUI thread only.
    QString m_strSourceNotice;
    quint64 m_ullSourceNoticeSerial = 0;
    quint64 m_ullNoticesFrom = 0;
    // The log's account of a stream that keeps failing: quiet retries, one count a period, one
    // line when it is back (m_mutexSource).
    ZvStreamRetryLog m_streamRetryLog{m_nChannelIndex};
    // The project slot holds a stream the start did not open (m_mutexSource): SaveToProject leaves
    // its source alone. Set by LoadFromProject; an opened source or a clear ends it.
    bool m_bKeepSavedSlot = false;

    // Retirement of network sources, whose stop may take a while, off the GUI thread.
    std::mutex m_mutexRetire;
    std::condition_variable m_retireWake;
    std::vector<std::pair<qint64, CZVInputSourceInterface*>> m_retiredSources;
    bool m_bStopThreads = false; // guarded by m_mutexRetire
    std::thread m_retireThread;
};
