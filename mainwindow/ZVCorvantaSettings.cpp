// The settings actions of the main window: the settings button, the live encoder button and the
// two recording settings buttons open the settings window on their page.
#include "mainwindow/ZVCorvanta.h"

#include "mainwindow/ZvSettingsHost.h"

ZvSettingsHost* ZVCorvanta::OpenSettingsHost()
{
    // A closed window (its own deletion may still be pending) is replaced by a new one, whose
    // pages read the project as it is now.
    if (m_pSettingsHost && !m_pSettingsHost->isVisible())
        delete m_pSettingsHost.data();
    if (!m_pSettingsHost)
        m_pSettingsHost = new ZvSettingsHost(this);
    return m_pSettingsHost;
}

void ZVCorvanta::globalSetSlot()
{
    const bool open = m_pSettingsHost && m_pSettingsHost->isVisible();
    ZvSettingsHost* host = OpenSettingsHost();
    if (open) {
        host->show();
        host->raise();
    } else {
        host->ShowEncoderPage();
    }
}

void ZVCorvanta::SetSettingEncoder()
{
    OpenSettingsHost()->ShowEncoderPage();
}

void ZVCorvanta::livePlaySetSlot()
{
    SetSettingEncoder();
}

void ZVCorvanta::SlotRecordSetting()
{
    OpenSettingsHost()->ShowRecordingPage(0);
}

void ZVCorvanta::SlotAudioRecordSetting()
{
    OpenSettingsHost()->ShowRecordingPage(2);
}
