// Slots the switching, output, live, recording, settings and notice controls give their work to.
// They are wired by SignalConnectFun from the start, so the window reacts as soon as a control
// fills its slot in; until then an action on them changes nothing.
#include "mainwindow/ZVCorvanta.h"

void ZVCorvanta::slotsActivityInfo(const ActivityEvents::CSimpleActivityOutputInfo&) {}
void ZVCorvanta::slotsReadyActivityList(const ActivityEvents::CReadyActivityOutputInfo&) {}
void ZVCorvanta::slotsDisplayCardStop(const OutputEvents::DisplayCardStop&) {}
void ZVCorvanta::slotsStopActivity(const int&) {}
void ZVCorvanta::slotsoutputGetRtmpSpeed(const double&, int) {}
void ZVCorvanta::SlotLostDataWarning(bool) {}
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
void ZVCorvanta::selectLiveSlot(int) {}
void ZVCorvanta::SlotLoginRequest() {}
void ZVCorvanta::effectsSlot() {}
void ZVCorvanta::SetSettingEncoder() {}
void ZVCorvanta::StartLive() {}
void ZVCorvanta::SlotClickNewLivePushButton() {}
void ZVCorvanta::slotsRefreshActivity() {}
void ZVCorvanta::PGMSetSlot() {}
void ZVCorvanta::outputDelaySetSlot() {}
void ZVCorvanta::liveActivityMsgSlot() {}
void ZVCorvanta::SlotUserDefineFlowConfig() {}
void ZVCorvanta::UpdateSysteminfo() {}
void ZVCorvanta::SlotActivityChange(const QString&) {}
void ZVCorvanta::SlotsStopAudioRecord(int, bool) {}
void ZVCorvanta::StopUniqueName(const QString&) {}
void ZVCorvanta::globalSetSlot() {}
