#pragma once
// ZVSystemConfigDlg: the system settings window "系统设置". A frameless dialog with a column of page
// buttons and a stack of nine pages: shortcut keys, delayed live, CG subtitle link, sound console,
// encoders, recording, push lines, control keyboard and black frame (stack indices 0 to 8). The
// buttons of pages 2 and 7 are hidden; those pages stay in the stack.
//
// The push-line page outlives the window when its owner hands it in: the main window builds that
// page at start-up (it must follow the logins from then on) and lends it to each window it builds;
// the window gives it back, unparented, when it is destroyed. Without one the window builds its own.
//
// The window does nothing with the settings itself: each page reads and writes the project or
// "config.ini" on its own. Edits wait for the window, not the page: a Save or Confirm on any page
// stores every page's edits, Cancel drops them all, and they stay while the operator moves
// between pages (ZvSettingsPage). The window switches pages, checks the button of a page shown
// from code (a page refusing a Save shows itself), forwards the control keyboard's signals and,
// when it closes with an edited and unsaved encoder table, asks whether to save it.
//
// Pages close the window by going up two parents (page, stack, window): the stack is a direct
// child of the dialog and each page a direct child of the stack.
//
// The pages read the project while they are built, so the owner builds a new window when another
// project is opened.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QPointer>

class CCDNTestDlg;
class QPushButton;
class QStackedWidget;
class ZVBlackFrame;
class ZVCGSubtitleDlg;
class ZVDelayLiveDlg;
class ZVEncoderDlg;
class ZVKeyboardSetDlg;
class ZVShortcutKeyDlg;
class ZVTuneDlg;
class ZVVeidoDlg;

class ZVSystemConfigDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    // Stack indices of the pages.
    enum Page {
        kShortcutPage = 0, kDelayLivePage, kCGSubtitlePage, kSoundConsolePage, kEncoderPage, kRecordingPage,
        kRouteSetPage, kKeyboardSetPage, kBlackFramePage, kPageCount
    };

    explicit ZVSystemConfigDlg(QWidget* parent = nullptr, CCDNTestDlg* routeSetPage = nullptr);
    ~ZVSystemConfigDlg() override;

    // The form: the dialog itself, through which callers reach the buttons and the stack.
    ZVSystemConfigDlg* GetForm() { return this; }

    ZVShortcutKeyDlg* ShortcutPage() const { return m_pShortcutPage; }
    ZVDelayLiveDlg* DelayLivePage() const { return m_pDelayLivePage; }
    ZVCGSubtitleDlg* CGSubtitlePage() const { return m_pCGSubtitlePage; }
    ZVTuneDlg* SoundConsolePage() const { return m_pSoundConsolePage; }
    ZVEncoderDlg* EncoderPage() const { return m_pEncoderPage; }
    ZVVeidoDlg* RecordingPage() const { return m_pRecordingPage; }
    CCDNTestDlg* RouteSetPage() const;
    ZVKeyboardSetDlg* KeyboardSetPage() const { return m_pKeyboardSetPage; }
    ZVBlackFrame* BlackFramePage() const { return m_pBlackFramePage; }

    QPushButton* systemConfigDlgClosePushButton = nullptr;
    QPushButton* shortcutPushButton = nullptr;
    QPushButton* delayLivePushButton = nullptr;
    QPushButton* cgSubtitlePushButton = nullptr;
    QPushButton* soundConsolePushButton = nullptr;
    QPushButton* encoderPushButton = nullptr;
    QPushButton* vedioPushButton = nullptr;
    QPushButton* routeSetPushButton = nullptr;
    QPushButton* uiKeyboardSet = nullptr;
    QPushButton* blackFrameButton = nullptr;
    QStackedWidget* stackedWidget = nullptr;

signals:
    void signalOpenBackground(bool bOpen);
    void signalAdjust();
    void signalChangeLuminosity(int iValue);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void shortcutSlot();
    void delayLiveSlot();
    void cgSubtitleSlot();
    void soundConsoleSlot();
    void encoderSlot();
    void vedioSlot();
    void routeSetSlot();
    void KeyboardSet();
    void blackframeSlot();

private:
    void BuildForm();
    // Checks the button of the page at stack index `page`.
    void CheckPageButton(int page);

    ZVShortcutKeyDlg* m_pShortcutPage = nullptr;
    ZVDelayLiveDlg* m_pDelayLivePage = nullptr;
    ZVCGSubtitleDlg* m_pCGSubtitlePage = nullptr;
    ZVTuneDlg* m_pSoundConsolePage = nullptr;
    ZVEncoderDlg* m_pEncoderPage = nullptr;
    ZVVeidoDlg* m_pRecordingPage = nullptr;
    QPointer<CCDNTestDlg> m_pRouteSetPage;
    bool m_bRouteSetPageLent = false;
    ZVKeyboardSetDlg* m_pKeyboardSetPage = nullptr;
    ZVBlackFrame* m_pBlackFramePage = nullptr;
};
