// Slots the switching, output, live, recording, settings and notice controls give their work to.
// They are wired by SignalConnectFun from the start, so the window reacts as soon as a control
// fills its slot in; until then an action on them changes nothing.
#include "mainwindow/ZVCorvanta.h"

void ZVCorvanta::SlotPGMButton() {}
void ZVCorvanta::slotsActivityInfo(const ActivityEvents::CSimpleActivityOutputInfo&) {}
void ZVCorvanta::slotsReadyActivityList(const ActivityEvents::CReadyActivityOutputInfo&) {}
void ZVCorvanta::SlotPGMPVMChange(const CutControlEvents::HardCut&) {}
void ZVCorvanta::slotsDisplayCardStop(const OutputEvents::DisplayCardStop&) {}
void ZVCorvanta::SlotPVMButton() {}
void ZVCorvanta::slotsStopActivity(const int&) {}
void ZVCorvanta::SlotSoftPGMPVMReplace() {}
void ZVCorvanta::slotsoutputGetRtmpSpeed(const double&, int) {}
void ZVCorvanta::SlotPGMPVMReplace() {}
void ZVCorvanta::SlotLostDataWarning(bool) {}
void ZVCorvanta::SlotPIPPublish(bool) {}
void ZVCorvanta::slotCutAllApp() {}
void ZVCorvanta::slotconnectSetPushButton() {}
void ZVCorvanta::slotDoubleClicked(int, int) {}
void ZVCorvanta::SlotRecordSetting() {}
void ZVCorvanta::SlotAudioRecordSetting() {}
void ZVCorvanta::SlotHDMI(bool) {}
void ZVCorvanta::SlotMultiShow(bool) {}
void ZVCorvanta::SlotClickPGMAudioPushButton(bool) {}
void ZVCorvanta::SlotRecordMsg() {}
void ZVCorvanta::SlotRecord() {}
void ZVCorvanta::SlotAudioRecord() {}
void ZVCorvanta::SlotBlackScreen(bool) {}
void ZVCorvanta::selectLiveSlot(int) {}
void ZVCorvanta::outputDelaySlot() {}
void ZVCorvanta::SlotLoginRequest() {}
void ZVCorvanta::effectsSlot() {}
void ZVCorvanta::SlotClickDelayPushButton(bool) {}
void ZVCorvanta::SlotSafeChannelPushButton(bool) {}
void ZVCorvanta::SlotRestoreDelayPushButton(bool) {}
void ZVCorvanta::SetSettingEncoder() {}
void ZVCorvanta::StartLive() {}
void ZVCorvanta::SlotClickNewLivePushButton() {}
void ZVCorvanta::slotsRefreshActivity() {}
void ZVCorvanta::PGMSetSlot() {}
void ZVCorvanta::outputDelaySetSlot() {}
void ZVCorvanta::liveActivityMsgSlot() {}
void ZVCorvanta::SlotNotifyHardReaplace() {}
void ZVCorvanta::onClickAutoCutButton() {}
void ZVCorvanta::SlotValueChange(int) {}
void ZVCorvanta::SlotUserDefineFlowConfig() {}
void ZVCorvanta::SlotCutTimeInptFinished() {}
void ZVCorvanta::SlotEmergencyCutOn(int) {}
void ZVCorvanta::UpdateSysteminfo() {}
void ZVCorvanta::slotSelectEffect() {}
void ZVCorvanta::SlotActivityChange(const QString&) {}
void ZVCorvanta::SlotsStopAudioRecord(int, bool) {}
void ZVCorvanta::StopUniqueName(const QString&) {}
void ZVCorvanta::globalSetSlot() {}
