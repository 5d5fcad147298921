// The system settings window of the main window: the settings button shows it as it was left;
// the live encoder button, the output delay button and the two recording settings buttons open it
// on their page.
#include "mainwindow/ZVCorvanta.h"

#include "settings/ZVDelayLiveDlg.h"
#include "settings/ZVSystemConfigDlg.h"
#include "settings/ZVVeidoDlg.h"
#include "shell/ZVDorrikKeyboardContrlProcess.h"

#include <QPushButton>
#include <QStackedWidget>

ZVSystemConfigDlg* ZVCorvanta::SystemConfigDlg()
{
    if (!m_pSystemConfigDlg) {
        m_pSystemConfigDlg = new ZVSystemConfigDlg(this, m_pCDNTestDlg.get());
        connect(m_pSystemConfigDlg->DelayLivePage(), &ZVDelayLiveDlg::delayTypeAndTimeSignal, this,
                &ZVCorvanta::delayTypeAndTimeSlot);
        // The keyboard comes and goes with its device: each change goes to the one present then.
        connect(m_pSystemConfigDlg, &ZVSystemConfigDlg::signalOpenBackground, this, [this](bool on) {
            if (m_pKeyboard)
                m_pKeyboard->slotOpenBackground(on);
        }, Qt::QueuedConnection);
        connect(m_pSystemConfigDlg, &ZVSystemConfigDlg::signalAdjust, this, [this] {
            if (m_pKeyboard)
                m_pKeyboard->slotAdjust();
        }, Qt::QueuedConnection);
        connect(m_pSystemConfigDlg, &ZVSystemConfigDlg::signalChangeLuminosity, this, [this](int level) {
            if (m_pKeyboard)
                m_pKeyboard->slotChangeLuminosity(level);
        }, Qt::QueuedConnection);
    }
    return m_pSystemConfigDlg;
}

void ZVCorvanta::DropSystemConfigDlg()
{
    // Its pages hold the settings of the project that was open when it was built; saving one of
    // them later would write those into the project opened since.
    if (!m_pSystemConfigDlg)
        return;
    m_pSystemConfigDlg->hide();
    m_pSystemConfigDlg->deleteLater();
    m_pSystemConfigDlg = nullptr;
}

void ZVCorvanta::ShowSystemConfigPage(int page)
{
    ZVSystemConfigDlg* hub = SystemConfigDlg();
    QPushButton* button = page == ZVSystemConfigDlg::kDelayLivePage ? hub->delayLivePushButton
                          : page == ZVSystemConfigDlg::kRecordingPage ? hub->vedioPushButton
                                                                      : hub->encoderPushButton;
    button->setChecked(true);
    hub->stackedWidget->setCurrentIndex(page);
    hub->show();
    hub->raise();
}

void ZVCorvanta::globalSetSlot()
{
    ZVSystemConfigDlg* hub = SystemConfigDlg();
    hub->show();
    hub->raise();
}

void ZVCorvanta::SetSettingEncoder()
{
    ShowSystemConfigPage(ZVSystemConfigDlg::kEncoderPage);
}

void ZVCorvanta::livePlaySetSlot()
{
    ShowSystemConfigPage(ZVSystemConfigDlg::kEncoderPage);
}

void ZVCorvanta::outputDelaySetSlot()
{
    ShowSystemConfigPage(ZVSystemConfigDlg::kDelayLivePage);
}

void ZVCorvanta::SlotRecordSetting()
{
    SystemConfigDlg()->RecordingPage()->ClickRecordButton(0);
    ShowSystemConfigPage(ZVSystemConfigDlg::kRecordingPage);
}

void ZVCorvanta::SlotAudioRecordSetting()
{
    SystemConfigDlg()->RecordingPage()->ClickRecordButton(2);
    ShowSystemConfigPage(ZVSystemConfigDlg::kRecordingPage);
}
