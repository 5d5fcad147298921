#pragma once
// ZvSettingsHost: the settings window the main window opens on the encoder and recording pages:
// a frameless dialog "系统设置" with a column of page buttons and a page stack. Pages close it by
// going up two parents (page, stack, window). Closing it with an edited and unsaved encoder table
// asks "没有进行编码器保存，是否保存？" and saves on Yes.
//
// The main window builds a new one for each opening, so the pages read the project that is open
// at that moment; it deletes itself when closed.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QPushButton;
class QStackedWidget;
class ZVEncoderDlg;
class ZVVeidoDlg;

class ZvSettingsHost : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZvSettingsHost(QWidget* parent = nullptr);
    ~ZvSettingsHost() override;

    void ShowEncoderPage();
    // The recording page on tab `kind` (0 PGM, 2 audio).
    void ShowRecordingPage(int kind);

    ZVEncoderDlg* EncoderPage() const { return m_pEncoderPage; }
    ZVVeidoDlg* RecordingPage() const { return m_pRecordingPage; }

    QPushButton* encoderPushButton = nullptr;
    QPushButton* vedioPushButton = nullptr;
    QStackedWidget* stackedWidget = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ZVEncoderDlg* m_pEncoderPage = nullptr;
    ZVVeidoDlg* m_pRecordingPage = nullptr;
};
