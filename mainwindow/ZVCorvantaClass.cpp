/*
 * Builds the main window's widget tree, fills in its texts, and keeps the row of page tabs in step
 * with the stacked work pages. setupUi comes first, since the other functions, apart from the
 * static name lookup, dereference the widget members it fills. A page change started by a tab runs
 * from the sender's object name to a page number and on to ShowWorkPage, which code can also call
 * with a number. Object names therefore carry behaviour: the lookup, the style sheet selectors and
 * Qt's slot connection by name depend on them.
 */
#include "mainwindow/ZVCorvantaClass.h"

#include "mainwindow/FormKit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include "mainwindow/ZVCorvantaLooks.h"

namespace Ui {

using namespace FormKit;
using ZVCorvantaLooks::RichTip;

void ZVCorvantaClass::setupUi(QMainWindow* window)
{
    // A name given beforehand is kept, but the black background set below applies only to a window
    // named ZVCorvantaClass, because its selector matches on that name.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("ZVCorvantaClass"));
    window->setWindowModality(Qt::NonModal);
    window->resize(1911, 1040);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    window->setSizePolicy(policy);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setFocusPolicy(Qt::NoFocus);
    window->setWindowIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/main_logo.png")));
    window->setStyleSheet(QStringLiteral("QMainWindow#ZVCorvantaClass{background-color: rgb(0, 0, 0);}"));
    window->setTabShape(QTabWidget::Rounded);

    centralWidget = Named<QWidget>(window, "centralWidget");
    centralWidget->setStyleSheet(QStringLiteral("QWidget#centralWidget{background-color: rgb(0, 0, 0);}"));
    verticalLayout_22 = VBox("verticalLayout_22", 6, 0, 0, 0, 0, centralWidget);
    verticalLayout_21 = VBox("verticalLayout_21", 2);

    SetupTopBar(window);

    // The work area: left column 3 parts, right column 2 parts.
    horizontalLayout_7 = HBox("horizontalLayout_7", 2);
    // The helpers take no arguments and work through the members, so each column layout is created
    // before the helpers that follow it.
    verticalLayout_3 = VBox("verticalLayout_3", 2);
    SetupMonitors();
    SetupOutputRow();
    horizontalLayout_7->addLayout(verticalLayout_3);
    verticalLayout_5 = VBox("verticalLayout_5", 2);
    SetupLiveAndAudioTabs();
    SetupWorkPages();
    SetupSwitcher();
    horizontalLayout_7->addLayout(verticalLayout_5);
    // Stretch factors go by position and need the item to exist, so they come after both addLayout
    // calls. Of 1000 pixels to share, the left column gets about 600 and the right 400, unless
    // size limits prevent it.
    horizontalLayout_7->setStretch(0, 3);
    horizontalLayout_7->setStretch(1, 2);
    verticalLayout_21->addLayout(horizontalLayout_7);
    verticalLayout_22->addLayout(verticalLayout_21);

    window->setCentralWidget(centralWidget);
    // Needs every labelled widget, tab page and header item in place, so it follows all the setup
    // helpers.
    retranslateUi(window);

    QObject::connect(closePushButton, &QPushButton::clicked, window, &QWidget::close);
    QObject::connect(hidePushButton, &QPushButton::clicked, window, &QWidget::showMinimized);
    // Both starting indexes are set before connectSlotsByName, so slots bound by name don't run
    // for these changes.
    tabWidget1->setCurrentIndex(0);
    // Sets the stack directly: unlike ShowWorkPage, this checks no tab and leaves the connection
    // tool buttons as they are.
    stackedWidget->setCurrentIndex(4);
    // Pairs the window's slots named on_object_signal with child objects, so it must run once the
    // children exist and have their names.
    QMetaObject::connectSlotsByName(window);
}

// Can run again after a language change, but it also puts readings and inputs back to their
// starting texts, such as 00:00:00 for the live time and 2 for the switch duration.
void ZVCorvantaClass::retranslateUi(QMainWindow* window)
{
    // The source text is the lookup key and is also what appears when no translation is found, so
    // editing a literal here detaches its existing translation.
    auto tr = [](const char* text) { return QCoreApplication::translate("ZVCorvantaClass", text, nullptr); };
    window->setWindowTitle(tr("ZVCorvanta"));

    // Top bar.
    filePushButton->setText(tr("文件"));
    toolPushButton->setText(tr("工具"));
    helpPushButton->setText(tr("帮助"));
    m_pbProject->setToolTip(RichTip(tr("直播名")));
    m_pbProject->setText(tr("720P"));
    liveTimeLabel->setToolTip(RichTip(tr("直播时间")));
    liveTimeLabel->setText(tr("00:00:00"));
    m_pbNotifyMsg->setText(tr("欢迎使用ZVCorvanta"));
    cpuLabel->setToolTip(RichTip(tr("CPU")));
    cpuLabel->setText(tr("CPU:"));
    cpuUtilizationRateLabel->setText(tr("0%"));
    label_3->setToolTip(RichTip(tr("内存")));
    label_3->setText(tr("MEM:"));
    m_labMemInfo->setText(tr("0%"));
    uploadLabel->setToolTip(RichTip(tr("网络")));
    uploadLabel->setText(tr("NET:"));
    uploadRateLabel->setText(tr("0kbps"));
    downloadLabel->setToolTip(RichTip(tr("硬盘")));
    downloadLabel->setText(tr("HDD:"));
    m_labSpace->setText(tr("<html><head/><body><p>0M</p></body></html>"));
    m_pbLoginEx->setText(tr("请登录"));
    m_LoginButton->setToolTip(RichTip(tr("登录")));
    setPushButton1->setToolTip(RichTip(tr("设置")));
    hidePushButton->setToolTip(RichTip(tr("最小化")));
    closePushButton->setToolTip(RichTip(tr("关闭")));

    // Monitors.
    label_12->setText(tr("Program"));
    m_pbSliderShow->setToolTip(tr("VU"));
    m_PGMAudioButton->setToolTip(tr("声卡"));
    m_pbHDMI->setToolTip(tr("SDI/HDMI"));
    m_pbGraphicsCardShow->setToolTip(tr("显卡"));
    m_pbMultiShow->setToolTip(tr("多屏"));
    PGMSetPushButton->setToolTip(tr("设置"));
    PVMLabel->setText(tr(" Preview"));

    // Outputs and delay.
    displayOutputGroupBox->setTitle(tr("播出"));
    label->setText(tr("视频直播"));
    label_2->setText(tr("视频录制"));
    label_4->setText(tr("音频录制"));
    // Emptying the list first keeps a repeated call from growing it from three entries to six. It
    // also drops the user's selection and any entries added elsewhere.
    selectLiveComboBox->clear();
    selectLiveComboBox->insertItems(0, {tr("自定义"), tr("直播1"), tr("直播2")});
    selectLiveComboBox->setToolTip(tr("下拉选择直播"));
    m_selectAudioRecordPushButton->setText(tr("选择音频"));
    delayOutputGroupBox->setTitle(tr("延时输出"));
    label_5->setText(tr(" 延时类型:"));
    delayTypeLabel->setText(tr("无"));
    label_6->setText(tr(" 延时时间:"));
    delayTimeLabel->setText(tr("0s"));
    saftyChannelLabel->setText(tr("安全通道"));
    m_pDelayButton->setToolTip(tr("播放/暂停"));
    m_pSafeChannelButton->setToolTip(tr("紧急切入"));
    m_bStopDelayButton->setToolTip(tr("恢复"));

    // Right column.
    const char* const headers[] = {"直播名称", "开始时间", "结束时间", "状态"};
    // horizontalHeaderItem returns null for a column without a header item, so columns 0 to 3 must
    // have theirs before this loop.
    for (int i = 0; i < 4; ++i)
        liveListTabTableWidget->horizontalHeaderItem(i)->setText(tr(headers[i]));
    createNewLivePushButton->setText(tr("创建直播"));
    refreshPushButton->setText(tr("刷新"));
    m_userDefineFlowConfigPushButton->setText(tr("自定义"));
    // Tabs are found by their page widget, so each title stays with its page if the tabs are
    // reordered.
    tabWidget1->setTabText(tabWidget1->indexOf(liveListTab), tr("直播列表"));
    tabWidget1->setTabText(tabWidget1->indexOf(tab), tr("色键"));
    tabWidget1->setTabText(tabWidget1->indexOf(audioTuneTab), tr("调音"));
    connectPushButton->setText(tr("连线调度"));
    DDR2PushButton->setText(tr("DDR"));
    cgPushButton->setText(tr("CG"));
    cornerMarkPushButton->setText(tr("角标"));
    subtitlePushButton->setText(tr("字幕"));
    clockPushButton->setText(tr("时钟"));
    pushButton_16->setText(tr("导播切换控制"));
    label_1->setText(tr("Program"));
    label_17->setText(tr("Preview"));
    PGMpushButton->setText(tr("硬切"));
    PVMpushButton->setText(tr("自动"));
    FTBpushButton->setText(tr("黑场"));
    timeLabel->setText(tr("切换时长："));
    m_lineAutoCutTime->setText(tr("2"));
    label_9->setText(tr("s"));
}

int ZVCorvantaClass::PageOfTab(const QString& objectName)
{
    // The numbers are positions in stackedWidget and must change with the page order. Matching is
    // exact and case-sensitive: cgPushButton gives 2, while cgpushbutton gives -1.
    static const struct { const char* name; int page; } pages[] = {
        {"connectPushButton", 0}, {"DDR2PushButton", 1},     {"cgPushButton", 2},
        {"cornerMarkPushButton", 3}, {"subtitlePushButton", 4}, {"clockPushButton", 5},
    };
    for (const auto& p : pages) {
        if (objectName == QLatin1String(p.name))
            return p.page;
    }
    return -1;
}

void ZVCorvantaClass::TabSwitch(const QObject* sender)
{
    // A null sender becomes an empty name, matches no entry and takes the branch for senders that
    // are not tabs.
    const int page = PageOfTab(sender ? sender->objectName() : QString());
    if (page < 0) {
        connectSetPushButton->hide();
        connectHandupPushButton->hide();
        m_pDispatchMsgButton->hide();
        return;
    }
    ShowWorkPage(page);
}

// Searches backwards through PageOfTab, so the page numbers are kept in one table. For page 2 the
// first two buttons give 0 and 1, and cgPushButton matches; page 6 matches none and gives null.
QPushButton* ZVCorvantaClass::TabOfPage(int page) const
{
    QPushButton* const tabs[] = {connectPushButton, DDR2PushButton, cgPushButton,
                                 cornerMarkPushButton, subtitlePushButton, clockPushButton};
    for (QPushButton* tab : tabs) {
        if (PageOfTab(tab->objectName()) == page)
            return tab;
    }
    return nullptr;
}

// Checking the tab from code emits toggled but not clicked, so a slot on clicked isn't entered
// again. A page without a tab leaves the lit tab unchanged.
void ZVCorvantaClass::ShowWorkPage(int page)
{
    if (page == PageOfTab(connectPushButton->objectName())) {
        // The guest-link page brings its sound-card and emergency hang-up buttons.
        connectSetPushButton->show();
        connectHandupPushButton->show();
    } else {
        connectSetPushButton->hide();
        connectHandupPushButton->hide();
        // Leaving the guest-link page hides this button, but returning to it doesn't show it
        // again, unlike the other two.
        m_pDispatchMsgButton->hide();
    }
    // The tabs are auto-exclusive: checking this one clears the one lit before.
    if (QPushButton* tab = TabOfPage(page))
        tab->setChecked(true);
    // Comes last, so a slot on the stack's currentChanged already finds the buttons and the lit
    // tab updated. Qt ignores an index outside the stack.
    stackedWidget->setCurrentIndex(page);
}

} // namespace Ui
