// Slots the switching, output, live, recording, settings and notice controls give their work to.
// They are wired by SignalConnectFun from the start, so the window reacts as soon as a control
// fills its slot in; until then an action on them changes nothing.
#include "mainwindow/ZVCorvanta.h"

void ZVCorvanta::PGMSetSlot() {}
void ZVCorvanta::outputDelaySetSlot() {}
void ZVCorvanta::globalSetSlot() {}
