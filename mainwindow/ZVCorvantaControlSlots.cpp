// Slots the switching, output, live, recording, settings and notice controls give their work to.
// They are wired by SignalConnectFun from the start, so the window reacts as soon as a control
// fills its slot in; until then an action on them changes nothing.
#include "mainwindow/ZVCorvanta.h"

void ZVCorvanta::SlotPGMButton() {}
void ZVCorvanta::SlotPGMPVMChange(const CutControlEvents::HardCut&) {}
void ZVCorvanta::SlotPVMButton() {}
void ZVCorvanta::slotsNotifyNameChange(const long long&, const QString&) {}
void ZVCorvanta::slotsNotifyChannelVol(const long long&, const double&, const double&) {}
void ZVCorvanta::slotssignalUpdateChannelAudio(const long long&, const bool&) {}
void ZVCorvanta::slotssignalUpdateChannelOutAudio(const long long&, const bool&) {}
void ZVCorvanta::SlotSoftPGMPVMReplace() {}
void ZVCorvanta::SlotPGMPVMReplace() {}
void ZVCorvanta::SlotPIPPublish(bool) {}
void ZVCorvanta::slotsDispatchMsg() {}
void ZVCorvanta::slotSetSliderShow() {}
void ZVCorvanta::SlotShowProjectInfo() {}
void ZVCorvanta::SlotBlackScreen(bool) {}
void ZVCorvanta::outputDelaySlot() {}
void ZVCorvanta::effectsSlot() {}
void ZVCorvanta::SlotClickDelayPushButton(bool) {}
void ZVCorvanta::SlotSafeChannelPushButton(bool) {}
void ZVCorvanta::SlotRestoreDelayPushButton(bool) {}
void ZVCorvanta::PGMSetSlot() {}
void ZVCorvanta::outputDelaySetSlot() {}
void ZVCorvanta::SlotNotifyHardReaplace() {}
void ZVCorvanta::onClickAutoCutButton() {}
void ZVCorvanta::SlotValueChange(int) {}
void ZVCorvanta::SlotCutTimeInptFinished() {}
void ZVCorvanta::SlotEmergencyCutOn(int) {}
void ZVCorvanta::slotSelectEffect() {}
void ZVCorvanta::CGClear() {}
void ZVCorvanta::SlotAboutSoft() {}
void ZVCorvanta::SlotGetHelpInfo() {}
void ZVCorvanta::globalSetSlot() {}
