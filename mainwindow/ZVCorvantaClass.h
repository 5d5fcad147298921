#pragma once
// Ui::ZVCorvantaClass: the main window's form. setupUi builds the whole widget tree of the
// console on a QMainWindow (object name "ZVCorvantaClass"): the top bar that stands in for
// menu, tool and status bars, the programme and preview monitors, the containers the start-up
// code fills (channel strips, picture-in-picture strips, fader strips, work pages, bus buttons),
// the output and delay controls, the live list and the switcher with its T-bar. Every object
// has its object name and a member of the same name; looks are inline style sheets.
//
// The form connects only closePushButton to the window's close() and hidePushButton to its
// showMinimized(); the window wires the rest. TabSwitch is the body of the window's page-switch
// slot. Keep the form as a member of the window (`Ui::ZVCorvantaClass ui;`): some member names
// (centralWidget, ...) are also names of QMainWindow functions.
//
// Texts go through the translation context "ZVCorvantaClass"; retranslateUi sets them all again.
//
// GUI thread only.
// Like a generated form, the header brings the classes of its members, so code that holds the
// form can use every control.
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

class QMainWindow;

namespace Ui {

class ZVCorvantaClass
{
public:
    void setupUi(QMainWindow* ZVCorvantaClass);
    void retranslateUi(QMainWindow* ZVCorvantaClass);

    // The page-switch bar's work: the page a page tab selects (the pages the start-up code puts
    // ahead of the placeholders: 0 guest links, 1 clips, 2 CG, 3 corner mark, 4 subtitles,
    // 5 clock), or -1 for any other name.
    static int PageOfTab(const QString& objectName);
    // Hides the three connection tool buttons unless the sender is connectPushButton, then shows
    // the sender's page; a sender that is not a page tab changes no page.
    void TabSwitch(const QObject* sender);
    // The one way to change the work page, for the tabs and for code alike: shows `page` and
    // lights the tab that shows it, so the tab row never names another page than the one shown.
    // The connection tool buttons come with the guest-link page only.
    void ShowWorkPage(int page);
    // The page tab of work page `page`, or null.
    QPushButton* TabOfPage(int page) const;
    // The clip player's page, shown at start-up and whenever the guest-link panel is renewed.
    static constexpr int kClipPlayerPage = 1;

    // Top bar.
    QWidget* centralWidget;
    QVBoxLayout* verticalLayout_22;
    QVBoxLayout* verticalLayout_21;
    QWidget* widget;
    QHBoxLayout* horizontalLayout_39;
    QHBoxLayout* horizontalLayout_30;
    QPushButton* logoPushButton;
    QHBoxLayout* horizontalLayout_33;
    QPushButton* filePushButton;
    QPushButton* toolPushButton;
    QPushButton* helpPushButton;
    QFrame* line;
    QHBoxLayout* horizontalLayout_34;
    QPushButton* m_pbProject;
    QLabel* liveTimeLabel;
    QHBoxLayout* horizontalLayout_35;
    QHBoxLayout* horizontalLayout_16;
    QLabel* label_10;
    QLabel* m_pbNotifyMsg;
    QHBoxLayout* horizontalLayout_36;
    QHBoxLayout* horizontalLayout_29;
    QHBoxLayout* horizontalLayout_3;
    QLabel* cpuLabel;
    QLabel* cpuUtilizationRateLabel;
    QHBoxLayout* horizontalLayout_24;
    QLabel* label_3;
    QLabel* m_labMemInfo;
    QHBoxLayout* horizontalLayout_27;
    QLabel* uploadLabel;
    QLabel* uploadRateLabel;
    QHBoxLayout* horizontalLayout_28;
    QLabel* downloadLabel;
    QLabel* m_labSpace;
    QHBoxLayout* horizontalLayout_37;
    QPushButton* m_pbLoginEx;
    QPushButton* m_LoginButton;
    QFrame* line_2;
    QHBoxLayout* horizontalLayout_38;
    QPushButton* setPushButton1;
    QPushButton* hidePushButton;
    QPushButton* closePushButton;

    // Left column: monitors, channel containers, outputs and delay.
    QHBoxLayout* horizontalLayout_7;
    QVBoxLayout* verticalLayout_3;
    QWidget* widget_9;
    QVBoxLayout* verticalLayout_2;
    QHBoxLayout* horizontalLayout_6;
    QWidget* widget_2;
    QVBoxLayout* verticalLayout_20;
    QVBoxLayout* verticalLayout_19;
    QWidget* widget_22;
    QHBoxLayout* horizontalLayout_2;
    QLabel* label_12;
    QPushButton* m_pbSliderShow;
    QPushButton* m_PGMAudioButton;
    QPushButton* m_pbHDMI;
    QPushButton* m_pbGraphicsCardShow;
    QPushButton* m_pbMultiShow;
    QPushButton* PGMSetPushButton;
    QHBoxLayout* horizontalLayout_5;
    QSlider* PGMLeftVerticalSlider;
    QWidget* m_pPGM;
    QSlider* PGMRightVerticalSlider;
    QWidget* widget_3;
    QVBoxLayout* verticalLayout_29;
    QVBoxLayout* verticalLayout_4;
    QWidget* widget_20;
    QVBoxLayout* verticalLayout;
    QLabel* PVMLabel;
    QHBoxLayout* horizontalLayout;
    QSlider* PVMLeftVerticalSlider;
    QWidget* m_pPVM;
    QSlider* PVMRightVerticalSlider;
    QWidget* channelWidget;
    QWidget* PIPWidget;
    QWidget* widget_16;
    QHBoxLayout* horizontalLayout_13;
    QGroupBox* displayOutputGroupBox;
    QVBoxLayout* verticalLayout_6;
    QHBoxLayout* horizontalLayout_8;
    QLabel* label;
    QPushButton* m_pStartLiveButton;
    QPushButton* liveActivityMsgPushButton;
    QPushButton* m_pSettingLiveEncoderButton;
    QComboBox* selectLiveComboBox;
    QHBoxLayout* horizontalLayout_15;
    QLabel* label_2;
    QPushButton* m_pStartRecordingPushButton;
    QPushButton* m_recordingMsgPushButton;
    QPushButton* m_pSettingRecordingButton;
    QLabel* m_recordingTimeLabel;
    QHBoxLayout* horizontalLayout_41;
    QLabel* label_4;
    QPushButton* m_pStartAudioRecordingPushButton;
    QPushButton* m_selectAudioRecordPushButton;
    QPushButton* m_pSettingAudioRecordingButton;
    QLabel* m_audiorecordingTimeLabel;
    QGroupBox* delayOutputGroupBox;
    QVBoxLayout* verticalLayout_7;
    QHBoxLayout* horizontalLayout_32;
    QHBoxLayout* horizontalLayout_12;
    QLabel* label_5;
    QLabel* delayTypeLabel;
    QHBoxLayout* horizontalLayout_31;
    QLabel* label_6;
    QLabel* delayTimeLabel;
    QHBoxLayout* horizontalLayout_9;
    QLabel* saftyChannelLabel;
    QComboBox* saftyChannelComboBox;
    QPushButton* outputDelayDlgOpenPushButton;
    QHBoxLayout* horizontalLayout_11;
    QPushButton* m_pDelayButton;
    QPushButton* m_pSafeChannelButton;
    QPushButton* m_bStopDelayButton;
    QPushButton* outputDelaySetPushButton;

    // Right column: live list and audio tabs, work pages, switcher.
    QVBoxLayout* verticalLayout_5;
    QWidget* widget17;
    QVBoxLayout* verticalLayout_9;
    QTabWidget* tabWidget1;
    QWidget* liveListTab;
    QVBoxLayout* verticalLayout_14;
    QWidget* widget_4;
    QVBoxLayout* verticalLayout_13;
    QTableWidget* liveListTabTableWidget;
    QHBoxLayout* horizontalLayout_23;
    QPushButton* createNewLivePushButton;
    QPushButton* refreshPushButton;
    QPushButton* m_userDefineFlowConfigPushButton;
    QWidget* tab;
    QVBoxLayout* verticalLayout_28;
    QWidget* m_pWidgetColorKey;
    QWidget* audioTuneTab;
    QVBoxLayout* verticalLayout_17;
    QWidget* widget_8;
    QVBoxLayout* verticalLayout_27;
    QScrollArea* scrollArea_2;
    QWidget* scrollAreaWidgetContentsTune;
    QWidget* widget18;
    QVBoxLayout* verticalLayout_15;
    QWidget* widget6;
    QHBoxLayout* horizontalLayout_26;
    QHBoxLayout* horizontalLayout_25;
    QPushButton* connectPushButton;
    QPushButton* DDR2PushButton;
    QPushButton* cgPushButton;
    QPushButton* cornerMarkPushButton;
    QPushButton* subtitlePushButton;
    QPushButton* clockPushButton;
    QHBoxLayout* horizontalLayout_22;
    QPushButton* m_pDispatchMsgButton;
    QPushButton* connectHandupPushButton;
    QPushButton* connectSetPushButton;
    QStackedWidget* stackedWidget;
    QWidget* connectPage;
    QVBoxLayout* verticalLayout_18;
    QWidget* DDR2Page;
    QVBoxLayout* verticalLayout_23;
    QWidget* CGpage;
    QWidget* cornerMaskPage;
    QVBoxLayout* verticalLayout_16;
    QWidget* subtitlePage;
    QWidget* clockPage;
    QWidget* widget_5;
    QHBoxLayout* horizontalLayout_14;
    QPushButton* pushButton_16;
    QPushButton* effectsPushButton;
    QWidget* widget_19;
    QVBoxLayout* verticalLayout_11;
    QHBoxLayout* horizontalLayout_21;
    QVBoxLayout* verticalLayout_12;
    QWidget* widget_6;
    QVBoxLayout* verticalLayout_25;
    QHBoxLayout* PGMHorizontalLayout;
    QLabel* label_1;
    QWidget* widget_7;
    QVBoxLayout* verticalLayout_26;
    QHBoxLayout* PVMHorizontalLayout;
    QLabel* label_17;
    QFrame* line_3;
    QVBoxLayout* verticalLayout_10;
    QHBoxLayout* horizontalLayout_18;
    QHBoxLayout* horizontalLayout_20;
    QSlider* switchVerticalSlider;
    QVBoxLayout* verticalLayout_8;
    QHBoxLayout* horizontalLayout_17;
    QPushButton* PGMpushButton;
    QPushButton* PVMpushButton;
    QPushButton* FTBpushButton;
    QHBoxLayout* horizontalLayout_19;
    QLabel* timeLabel;
    QLineEdit* m_lineAutoCutTime;
    QLabel* label_9;

private:
    void SetupTopBar(QMainWindow* window);
    void SetupMonitors();
    void SetupOutputRow();
    void SetupLiveAndAudioTabs();
    void SetupWorkPages();
    void SetupSwitcher();
};

} // namespace Ui
