#pragma once
// ZVInputFormatSetDlg: the modal dialog in which the operator adjusts how one channel captures
// its source: deinterlacing ("隔行消除"), the capture format of a capture device ("设备参数")
// and the display mode of a DeckLink card ("BlackMagic设置"). It edits its own copy of the
// channel's descriptor and reports whether anything changed; it neither restarts the source nor
// writes the project.
//
//   ZVInputFormatSetDlg dlg(strip->SourceInfo(), strip);
//   dlg.exec();
//   if (dlg.m_bChanged) { take dlg.m_stSourceInfo over; reload; dlg.m_bChanged = false; }
//
// The editing happens on three pages held in a stacked widget: the deinterlace page (every
// kind), the capture-device page (kind 1) and the DeckLink page (kind 5); kinds 4 and 6 show
// all three buttons. A page's OK or cancel closes this dialog, and every way of closing runs
// SlotApply first, which takes over the changes the pages confirmed (a page's change for
// another kind of source is ignored, except deinterlacing) and clears their flags.
//
// The deinterlace page starts from the descriptor's own setting, so confirming it untouched
// keeps what the channel does.
//
// The capture driver's own settings pages ("视频捕捉过滤器") do not exist for this platform's
// capture devices: SlotOpenFilter finds the device and shows nothing.
//
// GUI thread only.
#include "framework/ZvInputSourceInfo.h"
#include "shell/ZVBaseDlg.h"

class BlackMagicConfigDialog;
class DeviceConfigDialog;
class InputSourceConfigDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

class ZVInputFormatSetDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    ZVInputFormatSetDlg(ZvInputSourceInfo info, QWidget* parent);
    ~ZVInputFormatSetDlg() override;

    // The dialog's copy of the descriptor; the opener reads it back.
    ZvInputSourceInfo m_stSourceInfo;
    // Set by SlotApply when a page delivered a confirmed change; the opener reads and clears it.
    bool m_bChanged = false;

    InputSourceConfigDialog* DeinterlacePage() const { return m_pDeinterlacePage; }
    DeviceConfigDialog* DevicePage() const { return m_pDevicePage; }
    BlackMagicConfigDialog* DeckLinkPage() const { return m_pDeckLinkPage; }

    // The form.
    QVBoxLayout* verticalLayout_7 = nullptr;
    QWidget* InputFormatSetDlgChildWidget = nullptr;
    QLabel* inputFormatSetLabel = nullptr;
    QPushButton* inputFormatSetDlgClosePushButton = nullptr;
    QWidget* widget = nullptr;
    QPushButton* m_pbDecline = nullptr;
    QPushButton* m_pbColorSpace = nullptr;
    QPushButton* m_pbBalckMagic = nullptr;
    QPushButton* m_pbVidiconDelay = nullptr;
    QWidget* widget_2 = nullptr;
    QStackedWidget* stackedWidget = nullptr;

public slots:
    void SlotOpenFilter();
    void SlotCancle();
    void SlotApply();
    void slotStateChange(int state);
    void SlotDecline();
    void SlotColorSpace();
    void SlotBlackMagic();
    void SlotVidiconDelay();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    QWidget* BuildTitleBar();
    QWidget* BuildButtonBar();
    void ShowPageButtons();

    InputSourceConfigDialog* m_pDeinterlacePage = nullptr;
    DeviceConfigDialog* m_pDevicePage = nullptr;
    BlackMagicConfigDialog* m_pDeckLinkPage = nullptr;
    QList<QMetaObject::Connection> m_connections;
};
