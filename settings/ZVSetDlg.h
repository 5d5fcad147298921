#pragma once
// ZVSetDlg: the output settings window: where the programme goes besides the live pushes. A
// frameless window with a title bar and two page buttons ("MultiScreen", "声音设备") over a
// stacked widget holding three pages, which make, store and confirm the choices themselves:
//   0 the display page (monitor and multi-view cells of the full-screen display output),
//   1 the DeckLink page (the output card; no button leads to it, it preselects the stored card),
//   2 the sound-device page (device and buffer frames of the sound-card output).
// The main window makes one on first need, keeps it, and reads the pages when it starts an
// output. The close button and the pages' buttons only hide the window; choices stay.
//
// Threads: GUI thread only.
#include "dialog/audio_dialog/AudioOutputSelectionDialog.h"
#include "dialog/blackmagic_config/ZvDelinkConfigDlg.h"
#include "dialog/display/QDisplaySelectionDialog.h"
#include "shell/ZVBaseDlg.h"

class QLabel;
class QPushButton;
class QStackedWidget;

class ZVSetDlg : public ZVBaseDlg {
    Q_OBJECT
public:
    explicit ZVSetDlg(QWidget* parent = nullptr);
    ~ZVSetDlg() override;

    // The pages, made before the form in this order and destroyed after it in reverse.
    QDisplaySelectionDialog m_displayPage;
    ZvDelinkConfigDlg m_deckLinkPage;
    AudioOutputSelectionDialog m_audioPage;

    QWidget* setDlgChildWidget = nullptr;
    QLabel* setLabel = nullptr;
    QPushButton* setDlgClosePushButton = nullptr;
    QPushButton* m_pbMultiScreenButton = nullptr;
    QPushButton* m_pbAudioDevice = nullptr;
    QStackedWidget* stackedWidget = nullptr;

public slots:
    // Shows the page of the button that sent it; other senders change nothing.
    void switchWindowSlot();

private:
    void BuildForm();
};
