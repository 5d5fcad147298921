// Slots the switching, output, live, recording, settings and notice controls give their work to.
// They are wired by SignalConnectFun from the start, so the window reacts as soon as a control
// fills its slot in; until then an action on them changes nothing.
#include "mainwindow/ZVCorvanta.h"

#include "settings/ZVSetDlg.h"

void ZVCorvanta::effectsSlot() {}
void ZVCorvanta::PGMSetSlot()
{
    // A window made by an output switch has no parent yet; it stays a frameless top-level dialog.
    ZVSetDlg* settings = EnsureOutputSettings();
    settings->setParent(this, settings->windowFlags());
    settings->show();
    settings->raise();
}

ZVSetDlg* ZVCorvanta::EnsureOutputSettings()
{
    if (!m_pSetDlg)
        m_pSetDlg = new ZVSetDlg(nullptr);
    return m_pSetDlg;
}
void ZVCorvanta::outputDelaySetSlot() {}
