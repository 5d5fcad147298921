// Signal wiring of the main window, and the close sequence.
#include "mainwindow/ZVCorvanta.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "framework/ZvTotalFilterMap.h"
#include "platform/ZvInstanceMutex.h"
#include "shell/ZVLogInDlg.h"
#include "settings/ZVSystemConfigDlg.h"
#include "settings/ZVMP4OutputConfigDlg.h"
#include "settings/ZVOutputDelayDlg.h"
#include "settings/ZVSubtitleTabChildWidget.h"
#include "ui/guest/ZvRtmpLiveInfo.h"
#include "ui/layout/ZVEffectsDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZVPushButton.h"

#include <QCloseEvent>
#include <QMovie>
#include <QTimer>

#include <unistd.h>

namespace {

// The function is a static local, built on the first call and handed out by reference, so
// SetProcessExitForTesting can replace what closeEvent calls at its end.
std::function<void(int)>& ProcessExit()
{
    // _exit ends the process at once: no destructors, no atexit handlers, no flushing of stdio
    // buffers. Whatever must be finished has to be finished before the call.
    static std::function<void(int)> exitFn = [](int code) { _exit(code); };
    return exitFn;
}

// One table of every connection SignalConnectFun makes; `connect` true connects, false
// disconnects. The six connections that outlive DisconnectAll are marked `keep`.
template <typename Fn>
void ForEachConnection(ZVCorvanta* w, Fn&& fn)
{
    EventManager* bus = EventManager::instance();
    Ui::ZVCorvantaClass& ui = w->ui;
    using W = ZVCorvanta;
    // Names the flag so that a row reads `keep` (true) or `!keep` (false). SignalConnectFun
    // ignores it; DisconnectAll leaves the true rows connected.
    const bool keep = true;
    fn(bus, &EventManager::NotifyNameChange, &W::slotsNotifyNameChange, !keep);
    fn(bus, &EventManager::NotifyChannelVol, &W::slotsNotifyChannelVol, !keep);
    fn(bus, &EventManager::outputSimpleActivity, &W::slotsActivityInfo, !keep);
    fn(bus, &EventManager::inputStopActivity, &W::slotsStopActivity, !keep);
    fn(bus, &EventManager::inputRemoteLogin, &W::slotsRemoteLogin, !keep);
    fn(bus, &EventManager::setBtnText, &W::slotsSetBtnText, keep);
    fn(bus, &EventManager::outputReadyActivityList, &W::slotsReadyActivityList, !keep);
    fn(bus, &EventManager::signalUpdateChannelAudio, &W::slotssignalUpdateChannelAudio, !keep);
    fn(bus, &EventManager::signalUpdateChannelOutAudio, &W::slotssignalUpdateChannelOutAudio, !keep);
    fn(bus, &EventManager::inputSetHardCut, &W::SlotPGMPVMChange, !keep);
    fn(bus, &EventManager::InputAutoCutEnd, &W::SlotSoftPGMPVMReplace, !keep);
    fn(bus, &EventManager::inputDisplayCardStop, &W::slotsDisplayCardStop, !keep);
    fn(bus, &EventManager::outputGetRtmpSpeed, &W::slotsoutputGetRtmpSpeed, !keep);
    fn(bus, &EventManager::NotifyReaplace, &W::SlotPGMPVMReplace, !keep);
    fn(bus, &EventManager::NotifyMsg, &W::SlotNotifyMsg, !keep);
    fn(bus, &EventManager::NotifyMsgWithdrawn, &W::SlotNotifyMsgWithdrawn, !keep);
    fn(bus, &EventManager::BeginLostData, &W::SlotLostDataWarning, keep);
    fn(bus, &EventManager::NotifyPIPPublish, &W::SlotPIPPublish, keep);
    fn(bus, &EventManager::NotifyPIPValueChange, &W::SlotPIPLayoutChange, !keep);

    fn(ui.m_pDispatchMsgButton, &QPushButton::clicked, &W::slotsDispatchMsg, keep);
    fn(ui.tabWidget1, &QTabWidget::currentChanged, &W::slotTabChange, keep);
    fn(ui.m_pbSliderShow, &QPushButton::clicked, &W::slotSetSliderShow, !keep);
    fn(ui.connectHandupPushButton, &QPushButton::clicked, &W::slotCutAllApp, !keep);
    fn(ui.connectSetPushButton, &QPushButton::clicked, &W::slotconnectSetPushButton, !keep);
    fn(ui.liveListTabTableWidget, &QTableWidget::cellDoubleClicked, &W::slotDoubleClicked, !keep);
    fn(ui.m_pbProject, &QPushButton::clicked, &W::SlotShowProjectInfo, !keep);
    fn(ui.m_pSettingRecordingButton, &QPushButton::clicked, &W::SlotRecordSetting, !keep);
    fn(ui.m_pSettingAudioRecordingButton, &QPushButton::clicked, &W::SlotAudioRecordSetting, !keep);
    // toggled, unlike clicked, also fires when code changes the button. StopAllOutputs relies on
    // this: its setChecked(false) reaches the slot through this row.
    fn(ui.m_pbHDMI, &QPushButton::toggled, &W::SlotHDMI, !keep);
    fn(ui.m_pbMultiShow, &QPushButton::toggled, &W::SlotMultiShow, !keep);
    fn(ui.m_PGMAudioButton, &QPushButton::toggled, &W::SlotClickPGMAudioPushButton, !keep);
    fn(ui.m_recordingMsgPushButton, &QPushButton::clicked, &W::SlotRecordMsg, !keep);
    fn(ui.m_pStartRecordingPushButton, &QPushButton::clicked, &W::SlotRecord, !keep);
    fn(ui.m_pStartAudioRecordingPushButton, &QPushButton::clicked, &W::SlotAudioRecord, !keep);
    fn(ui.FTBpushButton, &QPushButton::clicked, &W::SlotBlackScreen, !keep);
    // These buttons share one slot, and clicked carries only the checked flag, so the row itself
    // does not tell the slot which page was asked for.
    for (QPushButton* page : {ui.clockPushButton, ui.subtitlePushButton, ui.cgPushButton, ui.cornerMarkPushButton,
                              ui.DDR2PushButton, ui.connectPushButton})
        fn(page, &QPushButton::clicked, &W::TabSwitchSlot, !keep);
    fn(ui.setPushButton1, &QPushButton::clicked, &W::globalSetSlot, !keep);
    // The overload has to be named because activated also exists with a text argument. It fires
    // when the user picks an entry, not when code sets the index.
    fn(ui.selectLiveComboBox, QOverload<int>::of(&QComboBox::activated), &W::selectLiveSlot, !keep);
    fn(ui.outputDelayDlgOpenPushButton, &QPushButton::clicked, &W::outputDelaySlot, !keep);
    fn(ui.m_LoginButton, &QPushButton::clicked, &W::SlotLoginRequest, !keep);
    fn(ui.m_pbLoginEx, &QPushButton::clicked, &W::SlotLoginRequest, keep);
    fn(ui.effectsPushButton, &QPushButton::clicked, &W::effectsSlot, !keep);
    fn(ui.m_pDelayButton, &QPushButton::toggled, &W::SlotClickDelayPushButton, !keep);
    fn(ui.m_pSafeChannelButton, &QPushButton::toggled, &W::SlotSafeChannelPushButton, !keep);
    fn(ui.m_bStopDelayButton, &QPushButton::toggled, &W::SlotRestoreDelayPushButton, !keep);
    fn(ui.m_pSettingLiveEncoderButton, &QPushButton::clicked, &W::SetSettingEncoder, !keep);
    fn(ui.m_pStartLiveButton, &QPushButton::clicked, &W::StartLive, !keep);
    fn(ui.createNewLivePushButton, &QPushButton::clicked, &W::SlotClickNewLivePushButton, !keep);
    fn(ui.refreshPushButton, &QPushButton::clicked, &W::slotsRefreshActivity, !keep);
    fn(ui.PGMSetPushButton, &QPushButton::clicked, &W::PGMSetSlot, !keep);
    fn(ui.outputDelaySetPushButton, &QPushButton::clicked, &W::outputDelaySetSlot, !keep);
    fn(ui.liveActivityMsgPushButton, &QPushButton::clicked, &W::liveActivityMsgSlot, !keep);
    fn(ui.PGMpushButton, &QPushButton::clicked, &W::SlotNotifyHardReaplace, !keep);
    fn(ui.PVMpushButton, &QPushButton::clicked, &W::onClickAutoCutButton, !keep);
    fn(ui.switchVerticalSlider, &QSlider::valueChanged, &W::SlotValueChange, !keep);
    fn(ui.m_userDefineFlowConfigPushButton, &QPushButton::clicked, &W::SlotUserDefineFlowConfig, !keep);
    // editingFinished comes on Return or when the field loses focus, so the slot does not run on
    // each keystroke.
    fn(ui.m_lineAutoCutTime, &QLineEdit::editingFinished, &W::SlotCutTimeInptFinished, !keep);
}

} // namespace

// Passing an empty function puts the default _exit back.
void ZVCorvanta::SetProcessExitForTesting(std::function<void(int)> exitFn)
{
    // An empty std::function must not be stored: closeEvent calls it unchecked, and that call
    // would throw.
    ProcessExit() = exitFn ? std::move(exitFn) : [](int code) { _exit(code); };
}

// The form, the status timer and the movie must exist by now. Call it once: the connections are
// not made unique, so a second call would run each slot twice per signal.
void ZVCorvanta::SignalConnectFun()
{
    ZVLOG_WARNING("SignalConnectFun!");
    // The generic lambda is instantiated for each row's own sender, signal and slot types, so a
    // slot that does not fit its signal fails to compile.
    ForEachConnection(this, [this](auto* sender, auto signal, auto slot, bool) { connect(sender, signal, this, slot); });
    connect(m_pStatusTimer, &QTimer::timeout, this, &ZVCorvanta::UpdateSysteminfo, Qt::DirectConnection);
    connect(m_pEmergencyMovie, &QMovie::frameChanged, this, &ZVCorvanta::SlotEmergencyCutOn);
}

// Undoes the table's rows except the kept ones, and also connections that are not in the table:
// the switch buttons, inputSetUI, the activity combo box, the timer and the movie. A connection
// added outside the table needs its own line here.
void ZVCorvanta::DisconnectAll()
{
    for (ZVPushButton* b : m_listPVMButtons)
        if (b)
            disconnect(b, &QPushButton::clicked, this, &ZVCorvanta::SlotPVMButton);
    for (ZVPushButton* b : m_listPGMButtons)
        if (b)
            disconnect(b, &QPushButton::clicked, this, &ZVCorvanta::SlotPGMButton);
    disconnect(EventManager::instance(), &EventManager::inputSetUI, this, &ZVCorvanta::slotsinputSetUI);
    // This is the text overload. Naming the int one would leave the connection to
    // SlotActivityChange in place.
    disconnect(ui.selectLiveComboBox, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
               &ZVCorvanta::SlotActivityChange);
    // Walking the same table as SignalConnectFun keeps the two in step: a new row is connected and
    // disconnected without further code.
    ForEachConnection(this, [this](auto* sender, auto signal, auto slot, bool keep) {
        if (!keep)
            disconnect(sender, signal, this, slot);
    });
    disconnect(m_pStatusTimer, &QTimer::timeout, this, &ZVCorvanta::UpdateSysteminfo);
    disconnect(m_pEmergencyMovie, &QMovie::frameChanged, this, &ZVCorvanta::SlotEmergencyCutOn);
}

// Must run while the table is still connected, since three of the outputs are switched off through
// their buttons' toggled signals.
void ZVCorvanta::StopAllOutputs()
{
    // The start button's own slot also serves as the stop, so it is called only while the flag
    // says live is running. Recording below works the same way.
    if (m_bLiveRunning)
        StartLive();
    if (m_bRecording)
        SlotRecord();
    // setChecked(false) emits toggled only if the button was checked, so the slot of an output
    // that is already off does not run.
    ui.m_pbMultiShow->setChecked(false);
    ui.m_pbHDMI->setChecked(false);
    ui.m_PGMAudioButton->setChecked(false);
    for (const char* kind : {"audio", "rtmp", "graphics_card", "Dclink", "Pip"})
        StopUniqueName(QString::fromLatin1(kind));
}

// Asks twice. The first question can still cancel the close; the second only decides about saving.
// After the first Yes the order matters: outputs stop while their signals are connected, then the
// connections go, then the panels, the save, and last the process.
void ZVCorvanta::closeEvent(QCloseEvent* event)
{
    ZVLOG_WARNING("closeEvent");
    // Each later test overwrites the text, so the weightiest activity wins: with audio recording
    // and live both running, the question names live.
    QString text = QStringLiteral("是否确认关闭程序？");
    if (m_bAudioRecording)
        text = QStringLiteral("音频录制中，是否关闭程序");
    if (m_bRecording)
        text = QStringLiteral("视频录制中，是否关闭程序");
    if (m_bLiveRunning)
        text = QStringLiteral("正在直播中，是否关闭程序");
    // Anything but Yes keeps the window open. Nothing has been stopped or deleted yet, so work
    // simply goes on.
    if (ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), text, QDialogButtonBox::Yes | QDialogButtonBox::No,
                                     QDialogButtonBox::Yes) != QDialogButtonBox::Yes) {
        event->ignore();
        return;
    }
    DeleteGlobalShortcuts();
    StopAllOutputs();
    // The audio-only recording is finished too, so its file gets its tail.
    if (m_bAudioRecording)
        SlotAudioRecord();
    // Delayed live goes with the outputs it held the programme back for: the save question then
    // finds it off.
    SwitchDelayOff();
    // Comes after the stops above, which need the buttons' signals. From here on a click or bus
    // event of a row not marked `keep` no longer starts its slot while the save question is open.
    DisconnectAll();
    if (m_pLoginDlg)
        m_pLoginDlg->hide();
    // The pointer is cleared because the window lives on through the save question and
    // SlotSaveFile.
    delete m_pSubtitleTabChildWidget;
    m_pSubtitleTabChildWidget = nullptr;
    // Deleted at once, whereas DropSystemConfigDlg only schedules it, so the settings pages are
    // already gone when the save question appears.
    delete m_pSystemConfigDlg.data();
    // The panels the operator may have left open go with the window, before the save question.
    for (QWidget* dialog : {static_cast<QWidget*>(m_pRtmpLiveInfo), static_cast<QWidget*>(m_pEffectsDlg),
                            static_cast<QWidget*>(m_pOutputDelayDlg), static_cast<QWidget*>(m_pMP4OutputConfigDlg)})
        if (dialog)
            dialog->hide();
    // Yes runs SlotSaveFile first; with any other answer the close goes on without saving.
    if (ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("是否需要保存当前配置"),
                                     QDialogButtonBox::Yes | QDialogButtonBox::No,
                                     QDialogButtonBox::Yes) == QDialogButtonBox::Yes)
        SlotSaveFile();
    hide();
    // Released by hand, since the default exit runs no destructor that could do it.
    if (m_hInstanceMutex)
        m_hInstanceMutex->Release();
    disconnect(ui.m_LoginButton, &QPushButton::clicked, this, &ZVCorvanta::SlotLoginRequest);
    m_javaFilter.Stop();
    ZvTotalFilterMap::GetInstance()->ClearAllNext();
    // If a replaced exit function returns, the window object is still there, so the pointer must
    // not be left dangling.
    if (m_pStatusTimer) {
        m_pStatusTimer->stop();
        delete m_pStatusTimer;
        m_pStatusTimer = nullptr;
    }
    // Has to come before the exit call, which by default flushes nothing.
    ZvFlushLogs();
    event->accept();
    // By default this does not return, so the window's destructor is not run. With a function that
    // returns, Qt completes the accepted close.
    ProcessExit()(0);
}
