#pragma once
// ZVCorvanta: the console's main window. Its constructor builds what lives for the whole run:
// the form, the project model (loaded from the start-up project, or created new), the encoder
// registry, the filter registry, the channel strips and bus buttons, the menus, the signal
// wiring, the device watcher, the login dialog and the service worker. InitChannels then builds
// the production graph while the window is hidden; ShowLogin runs the login dialog, and only a
// successful login (slotsRemoteLogin) marks the window ready and shows it. Closing asks for
// confirmation, stops every output, offers to save and ends the process with exit code 0.
//
// Project commands (new, open, save, save as) refuse while a push or a recording runs, and every
// project change ends with the bus filters rebuilt and the channels reloaded.
//
// Threads: GUI thread only. Event-bus signals from worker threads arrive queued.
#include "core/ZvCpuUsage.h"
#include "core/ZvDelaySaveType.h"
#include "core/events/ActivityEvents.h"
#include "core/events/CutControlEvents.h"
#include "core/events/OutputEvents.h"
#include "mainwindow/ZVCorvantaClass.h"
#include "mainwindow/ZVCorvantaOutputState.h"
#include "mainwindow/ZvSwitchStrip.h"
#include "platform/ZvDeviceMonitor.h"
#include "service/ZvJavaInterActiveFilter.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMutex>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class MyGlobalShortCut;
class ZvProjectData;
class QKeyEvent;
class QMovie;
class ZvDeviceMonitor;
class ZvHidBackend;
class QTimer;
class CCDNTestDlg;
class CZvEncoderInterface;
class ZVChannel;
class ZVDorrikKeyboardContrlProcess;
class ZVDBLXChannel;
class ZVDBConnectionDlg;
class ZVDelayChannel;
class ZVLogInDlg;
class ZVEffectsDlg;
class ZVSetDlg;
class ZVPGMChannel;
class ZVPIPChannel;
class ZVPIPSetUpPreviewDlg;
class ZVPictureAndChannelSelectWidget;
class ZVPVMChannel;
class ZVPushButton;
class ZvCaptureDeviceWatcher;
class ZvFilter;
class ZvInstanceMutex;
class ZvMainConfiguration;
class ZvProjectModel;
class ZVSystemConfigDlg;
class ZVDispatchMsgDlg;
class ZVMP4OutputConfigDlg;
class ZVOutputDelayDlg;
class ZVSubtitleTabChildWidget;
class ZVCkockTabChildWidget;
class ZVCGWindow;
class ZVCornerMarkBaseWidget;
class ZVTuneSubWidget;
class ZVTuneSubWidgetForPGM;
class ZVDDR2TabChildWidget;
class ZvCheckVersionDlg;
class ZvRtmpLiveInfo;
class ZVScrollArea;
namespace VersionEvents {
struct struCheckVersion;
}

// The 36 transition icons, by position; filled by the main window before the transition panel.
extern QStringList g_listEffectIcons;

class ZVCorvanta : public QMainWindow
{
    Q_OBJECT

public:
    // Opens the control keyboard when one is plugged in (a keyboard object exists either way);
    // closes and deletes it. Both return true.
    bool InitControlKeyboard();
    bool CloseControlKeyboard();
    // The keyboard backend a new keyboard object uses (tests give a scripted device); null: hidapi.
    static void SetKeyboardBackendForTesting(std::function<std::unique_ptr<ZvHidBackend>()> factory);
    // The interface name of a HID device ("HID\\VID_054C&PID_0001") from its sysfs folder, or empty.
    static QString HidInterfaceName(const QString& sysPath);
    // The three global hot keys ("Ctrl+Alt+Esc", "Ctrl+Up", "Ctrl+Down"), deleted when closing.
    void DeleteGlobalShortcuts();

    // `instanceMutex` is held by the program entry and released by the close sequence.
    ZVCorvanta(ZvInstanceMutex* instanceMutex, int width, int height, int fps, const QString& projectPath,
               QWidget* parent = nullptr);
    ~ZVCorvanta() override;

    void InitChannels();
    // The single-instance test that brings a running console to the front instead of only
    // refusing (the program entry does not use it): takes the lock `instanceName`; when it is free
    // this window keeps it until it is destroyed and the answer is false (go on starting). When
    // another console holds it, that console's window (by the title of this window, else by the
    // title "ZelvoStudio5") is activated, or the box "程序已经运行了哦，请不要重新启动!" is shown
    // when none is found; the answer is true (do not go on), as it is when the lock cannot be made.
    bool CheckSingleInstance(const QString& instanceName = QStringLiteral("ZelvoStudio5"));
    // Hides the window and runs the login dialog modally.
    void ShowLogin();
    bool IsReady() const { return m_bReady; }
    void SignalConnectFun();
    void DisconnectAll();
    void StopAllOutputs();

    // Project operations (also called at start-up).
    void OpenProject(const QString& path);
    // Reads `path` into `loaded`; false when it is no project the console can open (unreadable,
    // malformed, more than 4 channels).
    static bool ReadProjectFile(const QString& path, ZvProjectData& loaded);
    // Makes `loaded` (read from `path`) the current project.
    void AdoptProject(const QString& path, const ZvProjectData& loaded);
    // The model written to `path`; true when it was (the path is then the project's).
    bool SaveProjectTo(const QString& path);
    // What the channel strips and corner logos hold, into the model (before a save).
    void CollectPanelsIntoProject();
    void AskSaveCurrentProject();
    void ResetProjectPanels();
    // The rest of "打开" and "新建" once a file or the new project is chosen (menus and tests).
    void OpenProjectFromMenu(const QString& path);
    void CreateProjectFromMenu(const QString& path, int width, int height, int fps);
    // The role-dependent links and the reload after a project change; the epilogue after either
    // command (black frame, bus buttons).
    void RebuildProduction();
    void ProductionEpilogue();
    // Moves or puts `path` at the front of the recent list (at most `limit` kept in front) and
    // writes group "RecentFile" of "config.ini".
    static void UpdateRecentList(const QString& path, int limit);
    // Name shown for a project: the file name cut before its first full stop.
    static QString ProjectNameOf(const QString& path);
    QString ProjectPath() const { return m_strProjectPath; }

    // What ends the process after a confirmed close (the real exit by default). Tests replace it.
    static void SetProcessExitForTesting(std::function<void(int)> exitFn);

    // Read by the close and project commands; set by the live and recording controls.
    bool m_bLiveRunning = false;
    bool m_bRecording = false;
    bool m_bAudioRecording = false;

    Ui::ZVCorvantaClass ui;

    QList<ZVChannel*> m_listChannels;
    QStringList m_listChannelNames;
    QList<ZVPushButton*> m_listPGMButtons;
    QList<ZVPushButton*> m_listPVMButtons;
    ZVPGMChannel* m_pPGMChannel = nullptr;
    ZVPVMChannel* m_pPVMChannel = nullptr;
    ZVPIPChannel* m_pPIPChannel = nullptr;      // bus 10, the layout on the programme
    ZVPIPChannel* m_pPIPSetupChannel = nullptr; // bus 11, the layout being set up
    // The picture-in-picture panel (in PIPWidget) and the set-up preview, whose inner area is the
    // surface of bus 11; both made at start-up.
    ZVPictureAndChannelSelectWidget* m_pPIPPanel = nullptr;
    ZVPIPSetUpPreviewDlg* m_pPIPSetUpPreviewDlg = nullptr;
    ZVDelayChannel* m_pDelayChannel = nullptr;
    ZVLogInDlg* m_pLoginDlg = nullptr;
    // The transition panel: made hidden at start-up, shown by the effects button.
    ZVEffectsDlg* m_pEffectsDlg = nullptr;
    // The system settings window, built when first opened and built again after another project
    // opened, because its pages read the project while they are built (ZVCorvantaSystemConfig.cpp).
    QPointer<ZVSystemConfigDlg> m_pSystemConfigDlg;
    // Its push-line page lives from start-up on, so a login fills it and picks a line even when
    // the window was never opened; each window built borrows it.
    std::unique_ptr<CCDNTestDlg> m_pCDNTestDlg;
    ZVSystemConfigDlg* SystemConfigDlg();
    void DropSystemConfigDlg();
    // Makes `page` current with its button checked (a checked button emits no click) and shows the window.
    void ShowSystemConfigPage(int page);
    QTimer* m_pStatusTimer = nullptr;
    ZvJavaInterActiveFilter m_javaFilter;
    std::unique_ptr<ZVDBLXChannel> m_pDBLXChannel;   // guest links: made with the window, made anew by inputSetUI
    ZVDBConnectionDlg* m_pDBConnectionDlg = nullptr; // guest-link panel, page 0 of stackedWidget
    // Closes the current guest-link panel's links and puts a fresh panel in its place.
    void RenewGuestPanel();

    // Outputs, recordings, live push and status bar (ZVCorvantaOutputs.cpp, ZVCorvantaRecording.cpp,
    // ZVCorvantaLive.cpp, ZVCorvantaStatus.cpp).
    void StopUniqueName(const QString& kind);
    // A share of the registry's encoder `codername`, started when idle; null (no share kept,
    // m_outputs.encoderFailures counted) when there is none or it cannot start.
    CZvEncoderInterface* AcquireRunningEncoder(const QString& codername);
    bool SelectLiveEncoder();
    bool StartAudioRecord();
    void StopAudioRecord();
    // Creates every missing folder of `path` (which ends with "/"); false when one cannot be made.
    static bool EnsureFolderPath(const QString& path);
    // The free-space guards, one a drive, fed the lowest free space of the folders the running
    // recordings write into there (the programme recording's lines, the channels' and the sound
    // recording), so a drive is told once whatever records on it; a guard with no recording on
    // its drive is idle and says nothing.
    void CheckRecordDiskSpace();
    // A recording that no longer writes (a write failed: disk full, file too large, device gone)
    // is stopped as its button would stop it: the programme recording once none of its lines
    // writes, the sound recording when its writer failed. The writer itself told the operator
    // and closed its file. Status tick, before the running times are drawn.
    void EndFailedRecordings();
    void UpdateLoadInfo();
    // Free space of the volume holding `directory`, in MiB; 0 when it cannot be read (logged
    // once, then counted) and on a full volume.
    static int GetDiskFreeSpaceW(QString directory);
    // Replaces the free-space reading (tests); an empty function restores the real one.
    static void SetFreeSpaceProbeForTesting(std::function<int(const QString&)> probe);
    ZVCorvantaOutputState m_outputs;
    // The programme strip, first in the audio tab's row (hot keys and the control keyboard drive it).
    ZVTuneSubWidgetForPGM* m_pTuneSubWidgetForPGM = nullptr;
    // The clip player panel, page 1 of the right-hand page stack.
    ZVDDR2TabChildWidget* m_pDDR2TabChildWidget = nullptr;

    // Programme switching and delayed live (see ZVCorvantaSwitching.cpp, ZVCorvantaDelay.cpp).
    // Channel numbers are 1-based; CutPGM / CutPVM take the 0-based position of the strip.
    void CutPGM(int index);
    void CutPVM(int index);
    void AutoCut(int effectGroup, int effectIndex);
    // n for "通道<n>", n = 1..12; -1 for any other text.
    static int ChannelIndexFromName(const QString& name);
    // The strips switching reaches, in channel order (by default the window's own strips). The
    // window does not own the given strips; an empty list goes back to the window's own.
    void SetSwitchStripsForTesting(const QList<ZvSwitchStrip*>& strips);

    // The output settings window (display, DeckLink and sound-device pages), made on first need
    // and kept; the output controls read their device from its pages. Deleted with the window.
    ZVSetDlg* m_pSetDlg = nullptr;
    // Makes the output settings window when it does not exist yet (without parent, hidden).
    ZVSetDlg* EnsureOutputSettings();
    // Starts the programme's sound card output with the device of the sound-device page; false,
    // after telling the operator why, when no device is chosen, it is the guests' device or it
    // does not open.
    bool StartProgrammeSound();
    // Takes the delay stored in the project (type, time, folder) as if its settings page had
    // confirmed it: at start and after every new or opened project, so the delay shown and
    // started is the one the project keeps. A stored delay the page could not have confirmed
    // (a memory delay outside 1 to 60 s, a disk delay of no time) is not taken: no delay then.
    void TakeProjectDelay();
    // The output-delay window (its surface shows the delay host's picture), the recording-status
    // window and the subtitle page of the overlay area, all made at start-up.
    ZVOutputDelayDlg* m_pOutputDelayDlg = nullptr;
    ZVMP4OutputConfigDlg* m_pMP4OutputConfigDlg = nullptr;
    ZVSubtitleTabChildWidget* m_pSubtitleTabChildWidget = nullptr;
    // The clock page and the four corner-logo panels of the overlay area, made at start-up.
    ZVCkockTabChildWidget* m_pClockTabChildWidget = nullptr;
    ZVCGWindow* m_pCGWindow = nullptr; // CG page window, page 2 of stackedWidget
    QList<ZVCornerMarkBaseWidget*> m_listCornerMarks;
    void BuildOverlayPages();
    void BuildCGPage();
    // The open control keyboard, or null; the bus buttons light its lamps while it is set.
    ZVDorrikKeyboardContrlProcess* m_pKeyboard = nullptr;

    // Commands and notices (ZVCorvantaCommands.cpp): the four input fader strips of the audio
    // tab in channel order, the dispatch-message panel and the update dialog, all made at start-up.
    std::deque<ZVTuneSubWidget*> m_listTuneWidgets;
    ZVDispatchMsgDlg* m_pDispatchMsgDlg = nullptr;
    ZvCheckVersionDlg* m_pCheckVersionDlg = nullptr;
    ZvRtmpLiveInfo* m_pRtmpLiveInfo = nullptr;
    bool m_bSliderShow = true; // channel players report their levels while set

signals:
    void signalSelectEffect(int iIndex);
    // Output states, emitted by the live, recording and output controls; the control keyboard's
    // lamps follow them.
    void signalLive(bool bLive);
    void signalRecord(bool bRecord);
    void signalSoundCard(bool bChecked);
    void signalSDI(bool bChecked);
    void signalGraphics(bool bChecked);
    void signalSelectPGM(int iIndex);
    void signalSelectPVM(int iIndex);
    void signalDelayOnOff(bool bOn);
    // Keyboard operation (ZVCorvantaKeyboard.cpp): 1 raises the programme volume, other values lower it.
    void signalChangePgmVol(int iType);
    void signalSubtitles();
    void signalSuperScripit();
    void signalClock();
    // Page keys: toggle CG page n (from the left) on PGM or PVW.
    void signalPGM_CG(int iIndex);
    void signalPVM_CG(int iIndex);
    void signalChannelRecord(int iChannel);

public slots:
    bool StartUniqueName(const QString& kind);
    void SlotClickPGMAudioPushButtonFromKeyboard();
    void SlotHDMIFromKeyboard();
    void SlotMultiShowFromKeyboard();
    void SlotsRestBigScreenButton();
    void addEnableSelectedAudioRecord();
    void SlotUpdateAudioRecordButton(QAction* action);
    void livePlaySetSlot();
    void slotUpdateActivityInfo();
    // Project menu.
    void SlotCreateFile();
    void SlotOpenFile();
    void SlotSaveFile();
    void SlotSaveOther();
    void NewProject(const QString& path);

    void slotsRemoteLogin();
    void slotsinputSetUI();
    // A notice of type 0 on the notice line. The window is hidden until the login: the last
    // notice the start gave before the login showed (such as a title port held elsewhere) is
    // shown in place of the first notice after the login (the login's own), so that the operator
    // sees it.
    void SlotNotifyMsg(const QString& text, int type);
    // A notice that no longer holds leaves the notice line (hidden then, pill and all), and is no
    // longer kept for after the login.
    void SlotNotifyMsgWithdrawn(const QString& text);
    void slotsSetBtnText(QString text);
    void TabSwitchSlot();
    void slotTabChange(int index);
    void globalSetSlot();

    // Operations of the switching, output, live, recording and notice controls; connected here,
    // given their work by those controls.
    void SlotPGMButton();
    void slotsActivityInfo(const ActivityEvents::CSimpleActivityOutputInfo& info);
    void slotsReadyActivityList(const ActivityEvents::CReadyActivityOutputInfo& info);
    void SlotPGMPVMChange(const CutControlEvents::HardCut& cut);
    void slotsDisplayCardStop(const OutputEvents::DisplayCardStop& stop);
    void SlotPVMButton();
    void slotsNotifyNameChange(const long long& channel, const QString& name);
    void slotsNotifyChannelVol(const long long& channel, const double& left, const double& right);
    void slotsStopActivity(const int& reason);
    void slotssignalUpdateChannelAudio(const long long& channel, const bool& silence);
    void slotssignalUpdateChannelOutAudio(const long long& channel, const bool& silence);
    void SlotSoftPGMPVMReplace();
    void slotsoutputGetRtmpSpeed(const double& kbps, int index);
    void SlotPGMPVMReplace();
    void SlotLostDataWarning(bool lost);
    void SlotPIPPublish(bool publish);
    // A layout's channels changed or a layout was published (type 1): the clip channels the
    // published layout shows small play, as a clip cut to the programme does.
    void SlotPIPLayoutChange(int type);
    void slotsDispatchMsg();
    void slotSetSliderShow();
    void slotCutAllApp();
    void slotconnectSetPushButton();
    void slotDoubleClicked(int row, int column);
    void SlotShowProjectInfo();
    void SlotRecordSetting();
    void SlotAudioRecordSetting();
    void SlotHDMI(bool on);
    void SlotMultiShow(bool on);
    void SlotClickPGMAudioPushButton(bool on);
    // The programme's sound card went away while playing: the output stops, its button goes off
    // and the operator is told.
    void SlotProgrammeSoundLost();
    void SlotRecordMsg();
    void SlotRecord();
    void SlotAudioRecord();
    void SlotBlackScreen(bool on);
    void selectLiveSlot(int index);
    void outputDelaySlot();
    void SlotLoginRequest();
    void effectsSlot();
    void SlotClickDelayPushButton(bool on);
    void SlotSafeChannelPushButton(bool on);
    void SlotRestoreDelayPushButton(bool on);
    void SetSettingEncoder();
    void StartLive();
    void SlotClickNewLivePushButton();
    void slotsRefreshActivity();
    void PGMSetSlot();
    void outputDelaySetSlot();
    void liveActivityMsgSlot();
    void SlotNotifyHardReaplace();
    void onClickAutoCutButton();
    void SlotValueChange(int value);
    void SlotUserDefineFlowConfig();
    void SlotCutTimeInptFinished();
    void SlotEmergencyCutOn(int frame);
    void UpdateSysteminfo();
    void slotSelectEffect(int iIndex);
    void slotSelectPGM(int iChannel);
    void slotSelectPVM(int iChannel);
    void slotsSetHardCut(const CutControlEvents::HardCut& cut);
    void slotTBarChange(int iTBarVol);
    void SlotStopDelayPushButton();
    void delayTypeAndTimeSlot(DelaySaveType type, double timeMs, const QString& folder);
    void slotDelayOnOff();
    void slotEmergencyCut();
    void slotRecoveryDelay();
    void SlotActivityChange(const QString& text);
    void SlotsStopAudioRecord(int channel, bool recordable);
    void CGClear();
    void SlotAboutSoft();
    void SlotGetHelpInfo();

    // Keyboard operation (ZVCorvantaKeyboard.cpp): the three global hot keys, and the arrival and
    // removal of devices (the control keyboard opens and closes with them).
    void slotActivated();
    void slotIncreasePgmVol();
    void slotReducePgmVol();
    void SlotDeviceArrived(const ZvDeviceChange& change);
    void SlotDeviceRemoved(const ZvDeviceChange& change);
    void CGEdit();
    void UpdateVersion();
    void slotsCheckVerison();
    void slotsDispatchVersionReturn(const VersionEvents::struCheckVersion& version);
    void slotMonitorChannel(int channelId);
    void slotSetChannnelVol(int channelId, int volume);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The form in a scroll area that shows scroll bars only where the screen is smaller than the
    // form's own minimum (about 1920 x 1040), so the window never needs more than the screen.
    void PutFormInScrollArea();
    // Maximised on the screen at (0, 0): placed over that screen's available area first, so that
    // without a window manager (or one that ignores the request) it still fits the screen.
    void ShowMaximisedOnScreen();
    void InitUi();
    void InitMenus();
    void InitMsgTable();
    // Refuses a project command while a push or a recording runs; `verb` is "新建" or "打开".
    bool RefuseProjectChange(const QString& verb);
    void ShowProjectName(const QString& path);
    void CloseChannel();
    void SetPgmButtonState(int channel);
    void SetPvwButtonState(int channel);
    void LoadStartProject(const QString& path);
    // The fader strips, dispatch panel and update dialog, and the notice line's plain-text look.
    void InitCommands();
    // Deletes the strips and the bus hosts in the order of the graph (destructor).
    void TearDownProduction();

    ZvInstanceMutex* m_hInstanceMutex = nullptr;
    // The lock taken by CheckSingleInstance, held for the window's life.
    std::unique_ptr<ZvInstanceMutex> m_pCheckedInstance;
    int m_iProjectWidth = 1280;
    int m_iProjectHeight = 720;
    int m_iProjectFps = 25;
    QString m_strProjectPath;
    bool m_bReady = false;
    bool m_bLoginShown = false;  // ShowLogin ran
    QString m_strStartNotice;    // the last notice given before the login showed; shown once ready
    bool m_bPGMMonitorSilence = true;
    ZvCpuUsage m_cpuUsage;
    QMenu m_projectMenu;
    QMenu m_cgMenu;
    QMenu m_helpMenu;
    QMutex m_windowMutex;
    QMovie* m_pEmergencyMovie = nullptr;
    QWidget* m_pPIPPreviewSurface = nullptr; // surface of bus 10, never shown
    // Two sideways strip scrollers kept for the window's life; the window neither places nor shows them.
    std::unique_ptr<ZVScrollArea> m_pScrollArea;
    std::unique_ptr<ZVScrollArea> m_pScrollArea2;
    ZvCaptureDeviceWatcher* m_pDeviceWatcher = nullptr;
    ZvMainConfiguration* m_pConfiguration = nullptr;
    ZvProjectModel* m_pProjectModel = nullptr;
    QString m_strUploadLabelStyle;
    QString m_strUserDefinePushName;
    QString m_strUserDefinePushUrl;

    // Programme switching.
    QList<ZvSwitchStrip*> SwitchStrips();
    // The strip of channel n (1-based), or null when n names no existing channel.
    ZvSwitchStrip* SwitchStrip(int channel);
    // Shows the "提示" box with `text` and refuses when channel n exists, has no open source and
    // is not a file channel.
    bool RefuseEmpty(int channel, const QString& text, int button);
    // Plays a paused file channel (or one without a source type).
    void WakeFile(int channel);
    // Whether the published layout shows channel n small over the programme (on the programme,
    // or about to return to it after a transition): a clip it shows has not left the air when it
    // leaves the programme bus, and is not paused.
    bool ShownInPublishedLayout(int channel) const;
    // Takes a picture-in-picture effect off the programme when that group is chosen.
    void StopPictureInPictureEffect();
    // Before a cut or take changes the programme: a running transition ends here, on what the
    // cut puts on air, and the T-bar's next movement starts a new stroke.
    void EndTransitionForCut();
    // Puts the T-bar's handle, without moving the lever, at the end the programme mixer takes the
    // lever to rest when no stroke or transition runs (after a cut, a transition's end, a rebuilt
    // mixer, a movement that drives nothing); the stroke count follows.
    void RestTBar();
    std::vector<std::unique_ptr<ZvSwitchStrip>> m_ownStrips;
    QList<ZvSwitchStrip*> m_testStrips;
    bool m_bPIPOn = false;
    bool m_bTBarReverse = false;
    bool m_bTBarNewStroke = true;

    // Puts `text` on the notice line; the line's pill shows only while it has a text.
    void ShowNotice(const QString& text);

    // Keyboard operation.
    void InitKeyboardOperation();
    // Hot keys, device watch and keyboard object gone, without notices (destructor).
    void EndKeyboardOperation();
    void ConnectControlKeyboard();
    // Key code of the control keyboard's interface names, and the product id it must have (0: any).
    QString m_strKeyboardVendor = QStringLiteral("VID_054C");
    quint16 m_iKeyboardProductId = 0;
    MyGlobalShortCut* m_pShortcuts[3] = {nullptr, nullptr, nullptr};
    ZvDeviceMonitor* m_pHidMonitor = nullptr;
    QHash<QString, QString> m_hidNames; // sysfs path -> interface name, to name removed devices

    // Delayed live.
    int SafeChannel() const;
    // Switches delayed live off when it runs, as its button does: it goes with the outputs it held
    // the programme back for, at the close and when another project replaces this one (a delay
    // left running there would run on under the new project's shown length).
    void SwitchDelayOff();
    // Feeds everything the output controls started (encoders of both lines, the sound-card
    // output) from the delay's output (true) or the programme player (false); later starts
    // follow. Nothing happens when they already take the programme from there.
    void FeedOutputsFromDelay(bool delayed);
    void StopEmergencyAnimation();
    int m_iDelayType = -1;
    int m_iEmergencyChannel = 0; // the safe channel linked to the delay by the emergency cut
    int m_iDelayTime = 0;
    QString m_strDelayDir;
};
