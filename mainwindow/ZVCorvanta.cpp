// Construction, start-up and login of the main window.
#include "encoder/ZvEncoderInterfaceBuilder.h"
#include "mainwindow/ZVCorvanta.h"
#include "mainwindow/ZVCorvantaLooks.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "core/ZvVersionInfo.h"
#include "dialog/cdn/ccdntestdlg.h"
#include "framework/ZvTotalFilterMap.h"
#include "ui/guest/ZVDBConnectionDlg.h"
#include "guest/ZVDBLXChannel.h"
#include "input/ZvCaptureDeviceWatcher.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "mixing/ZVDelayChannel.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPIPChannel.h"
#include "mixing/ZVPVMChannel.h"
#include "platform/ZvInstanceMutex.h"
#include "platform/ZvX11Windows.h"
#include "settings/ZVMP4OutputConfigDlg.h"
#include "settings/ZVOutputDelayDlg.h"
#include "settings/ZVSubtitleTabChildWidget.h"
#include "ui/cg/ZVCGWindow.h"
#include "ui/cg/ZVCkockTabChildWidget.h"
#include "ui/cg/ZVCornerMarkBaseWidget.h"
#include "service/ZvJavaGlobal.h"
#include "settings/ZVSetDlg.h"
#include "settings/ZVScrollArea.h"
#include "shell/ZVLogInDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZVPushButton.h"
#include "ui/channel/ZVChannel.h"
#include "ui/layout/ZVEffectsDlg.h"
#include "ui/layout/ZVPIPSetUpPreviewDlg.h"
#include "ui/layout/ZVPictureAndChannelSelectWidget.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGridLayout>
#include <QScrollArea>
#include <QHeaderView>
#include <QListView>
#include <QMovie>
#include <QRegExpValidator>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

extern "C" {
#include <libavformat/avformat.h>
}

QStringList g_listEffectIcons;

ZVCorvanta::ZVCorvanta(ZvInstanceMutex* instanceMutex, int width, int height, int fps, const QString& projectPath,
                       QWidget* parent)
    : QMainWindow(parent), m_hInstanceMutex(instanceMutex), m_iProjectWidth(width), m_iProjectHeight(height),
      m_iProjectFps(fps)
{
    ui.setupUi(this);
    PutFormInScrollArea();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setWindowTitle(QStringLiteral("ZVCorvanta"));
    setFocusPolicy(Qt::StrongFocus);
    ShowMaximisedOnScreen();

    // The process-wide model and registries: made once, never deleted.
    m_pProjectModel = ZvProjectModel::Instance();
    if (!m_pProjectModel) {
        m_pProjectModel = new ZvProjectModel;
        ZvProjectModel::SetInstance(m_pProjectModel);
    }
    LoadStartProject(projectPath);

    avformat_network_init();

    ZvEncoderInterfaceBuilder::Register();  // the encoder registry probes and builds through it
    m_pConfiguration = main_configuration();
    if (!m_pConfiguration)
        m_pConfiguration = new ZvMainConfiguration;

    InitUi();
    ui.cgPushButton->hide();
    InitMenus();
    InitMsgTable();

    ZvTotalFilterMap::GetInstance();
    connect(EventManager::instance(), &EventManager::inputSetUI, this, &ZVCorvanta::slotsinputSetUI);
    m_cpuUsage.Init();
    SignalConnectFun();

    // Arrival and removal of cameras and sound devices refresh the capture-device lists.
    m_pDeviceWatcher = new ZvCaptureDeviceWatcher(ZvDShowDeviceDiscovery::Instance(), this);
    m_strUserDefinePushName.clear();
    m_strUserDefinePushUrl.clear();
    ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();

    g_listEffectIcons = ZVEffectsDlg::StandardIconPaths();
    connect(this, &ZVCorvanta::signalSelectEffect, this, &ZVCorvanta::slotSelectEffect, Qt::QueuedConnection);
    m_pEffectsDlg = new ZVEffectsDlg(g_listEffectIcons, this);
    m_pEffectsDlg->hide();

    m_pLoginDlg = new ZVLogInDlg(this);
    m_pCDNTestDlg = std::make_unique<CCDNTestDlg>();
    InitCommands();
    InitKeyboardOperation();
    m_javaFilter.Start();
    m_pDBLXChannel = std::make_unique<ZVDBLXChannel>();

    connect(ui.selectLiveComboBox, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
            &ZVCorvanta::SlotActivityChange);
    emit EventManager::instance()->SignalClearAllCG();
    emit EventManager::instance()->inputClearAllDDRInfo();

    ui.m_selectAudioRecordPushButton->installEventFilter(this);
    ui.m_selectAudioRecordPushButton->setToolTip(ui.m_selectAudioRecordPushButton->text());
    m_strUploadLabelStyle = ui.uploadRateLabel->styleSheet();

    m_pPIPPreviewSurface = new QWidget(this);
    m_pPIPPreviewSurface->hide();
    m_pScrollArea = std::make_unique<ZVScrollArea>();
    m_pScrollArea2 = std::make_unique<ZVScrollArea>();
    // The delay the start project keeps is the one shown and started (the form says "无" until then).
    TakeProjectDelay();
}

ZVCorvanta::~ZVCorvanta()
{
    // The close sequence normally ends the process before this runs; a window destroyed without
    // it (a cancelled login, tests, the screenshot tool) still takes everything down in order.
    m_javaFilter.Stop();
    if (m_pStatusTimer)
        m_pStatusTimer->stop();
    EndKeyboardOperation();
    TearDownProduction();
    delete m_pSetDlg; // its sound-device page ends its device poller
    m_pSetDlg = nullptr;
    m_pDBLXChannel.reset();
}

void ZVCorvanta::TearDownProduction()
{
    // Each part goes after everything that feeds it, while the window's widgets (the preview
    // areas the players draw into) still exist: the strips first (input and player of each
    // channel), then the preview bus (its player feeds the programme), the picture-in-picture
    // buses and the delay host, and the programme bus last. Every part ends its own threads.
    for (ZVChannel*& channel : m_listChannels) {
        delete channel;
        channel = nullptr;
    }
    m_listChannels.clear();
    delete m_pPVMChannel;
    m_pPVMChannel = nullptr;
    delete m_pPIPSetupChannel;
    m_pPIPSetupChannel = nullptr;
    delete m_pPIPChannel;
    m_pPIPChannel = nullptr;
    delete m_pDelayChannel;
    m_pDelayChannel = nullptr;
    delete m_pPGMChannel;
    m_pPGMChannel = nullptr;
}

void ZVCorvanta::LoadStartProject(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        file.close();
        // No message box here: the window is still being built, and a box would show it half
        // made (before the login); the notice line tells instead.
        ZvProjectData loaded;
        if (ReadProjectFile(path, loaded)) {
            AdoptProject(path, loaded);
            return;
        }
        // An existing file that cannot be read is kept as it is; the console runs on a new
        // project in memory, built like the first start's, instead of on an empty model.
        ZvProjectData fresh;
        fresh.InitNewProject(4, 2, 1280, 720, 25);
        {
            QMutexLocker lock(&m_pProjectModel->ProjectMutex());
            static_cast<ZvProjectData&>(*m_pProjectModel) = fresh;
        }
        ZVLOG_WARNING("start project %s could not be read; a new project is used", qPrintable(path));
        SlotNotifyMsg(QStringLiteral("工程文件无法读取，已使用新建工程(1280x720, 25帧)，原文件未改动."), 0);
        return;
    }
    NewProject(path);
}

void ZVCorvanta::PutFormInScrollArea()
{
    QWidget* form = takeCentralWidget();
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("formScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);  // the form fills the window and shrinks down to its minimum
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        bar->setStyleSheet(ZVCorvantaLooks::FormScrollBar());
    area->setWidget(form);
    setCentralWidget(area);
}

void ZVCorvanta::ShowMaximisedOnScreen()
{
    QScreen* screen = QGuiApplication::screenAt(QPoint(0, 0));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, width(), height());
    setGeometry(area);
    showMaximized();
    move(area.topLeft());
}

void ZVCorvanta::InitUi()
{
    // The crash reporter and logging were started by the program's entry, before anything slow.
    ReadExeVersionInfo(QCoreApplication::applicationFilePath());
    ZvJavaGlobal::instance()->SetVersionCheckRequested(true);

    m_pStatusTimer = new QTimer(this);
    m_pStatusTimer->setInterval(500);
    m_pEmergencyMovie = new QMovie(QStringLiteral(":/ZVCorvanta/Resources/stuido_781.gif"), QByteArray(), this);

    ui.m_pbGraphicsCardShow->hide();
    ui.m_LoginButton->hide();
    ui.m_pbHDMI->hide();

    auto* channelGrid = new QGridLayout(ui.channelWidget);
    channelGrid->setSpacing(2);
    channelGrid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        auto* channel = new ZVChannel(i + 1);
        channelGrid->addWidget(channel, i / 4, i % 4);
        m_listChannels.append(channel);
        m_listChannelNames.append(channel->GetChannelName());
        connect(channel, &ZVChannel::signalStopAudioRecord, this, &ZVCorvanta::SlotsStopAudioRecord);
    }

    auto* pipGrid = new QGridLayout(ui.PIPWidget);
    pipGrid->setSpacing(2);
    pipGrid->setContentsMargins(0, 0, 0, 0);
    m_pPIPPanel = new ZVPictureAndChannelSelectWidget();
    pipGrid->addWidget(m_pPIPPanel, 0, 0);

    for (int i = 0; i < 4; ++i) {
        auto* button = new ZVPushButton(0, QString::number(i + 1));
        ui.PGMHorizontalLayout->addWidget(button);
        m_listPGMButtons.append(button);
        connect(button, &QPushButton::clicked, this, &ZVCorvanta::SlotPGMButton);
        ui.saftyChannelComboBox->addItem(m_listChannelNames.at(i));
    }
    for (int i = 0; i < 4; ++i) {
        auto* button = new ZVPushButton(1, QString::number(i + 1));
        ui.PVMHorizontalLayout->addWidget(button);
        m_listPVMButtons.append(button);
        connect(button, &QPushButton::clicked, this, &ZVCorvanta::SlotPVMButton);
    }
    ui.tabWidget1->removeTab(1);
    m_pSubtitleTabChildWidget = new ZVSubtitleTabChildWidget(ui.subtitlePage);
    auto* subtitleLayout = new QVBoxLayout(ui.subtitlePage);
    subtitleLayout->setContentsMargins(0, 0, 0, 0);
    subtitleLayout->addWidget(m_pSubtitleTabChildWidget);
    connect(this, &ZVCorvanta::signalSubtitles, m_pSubtitleTabChildWidget, &ZVSubtitleTabChildWidget::slotsClickAddPGM);
    BuildOverlayPages();
    BuildCGPage();
    m_pDBConnectionDlg = new ZVDBConnectionDlg();
    ui.verticalLayout_18->addWidget(m_pDBConnectionDlg);
    ui.ShowWorkPage(Ui::ZVCorvantaClass::kClipPlayerPage);

    ui.connectSetPushButton->hide();
    ui.connectHandupPushButton->hide();
    ui.m_pDispatchMsgButton->hide();
    ui.saftyChannelComboBox->setView(new QListView(ui.saftyChannelComboBox));
    ui.selectLiveComboBox->setView(new QListView(ui.selectLiveComboBox));
    ui.m_lineAutoCutTime->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("^0|0{1}[.][1-9]?|[1-9]{1}[.][0-9]?|10$")), ui.m_lineAutoCutTime));

    m_bPGMMonitorSilence = true;
    m_pOutputDelayDlg = new ZVOutputDelayDlg(this);
    m_pOutputDelayDlg->hide();
    m_pPIPSetUpPreviewDlg = new ZVPIPSetUpPreviewDlg(this);
    m_pPIPSetUpPreviewDlg->hide();

    ui.selectLiveComboBox->clear();
    ui.selectLiveComboBox->addItem(QStringLiteral("选择活动"));
    ui.m_pbLoginEx->setText(QStringLiteral("请登录"));
    ui.connectPushButton->hide();
    m_pMP4OutputConfigDlg = new ZVMP4OutputConfigDlg(this);
}

void ZVCorvanta::InitMenus()
{
    const QString style = QStringLiteral(
        "QMenu{background-color:white;color:black;font:11pt \"宋体\";}"
        "QMenu::item{padding:0px 40px 0px 30px;height:25px;}"
        "QMenu::item:selected{background-color:#ff6420;color:white;}"
        "QMenu::separator{height:1px;background:lightgray;margin:5px 0px;}");
    for (QMenu* menu : {&m_projectMenu, &m_cgMenu, &m_helpMenu})
        menu->setStyleSheet(style);
    connect(m_projectMenu.addAction(QStringLiteral("新建")), &QAction::triggered, this, &ZVCorvanta::SlotCreateFile);
    connect(m_projectMenu.addAction(QStringLiteral("打开")), &QAction::triggered, this, &ZVCorvanta::SlotOpenFile);
    connect(m_projectMenu.addAction(QStringLiteral("保存")), &QAction::triggered, this, &ZVCorvanta::SlotSaveFile);
    connect(m_projectMenu.addAction(QStringLiteral("另存为")), &QAction::triggered, this, &ZVCorvanta::SlotSaveOther);
    connect(m_projectMenu.addAction(QStringLiteral("关闭")), &QAction::triggered, this, &ZVCorvanta::close);
    ui.filePushButton->setMenu(&m_projectMenu);
    connect(m_cgMenu.addAction(QStringLiteral("清除CG")), &QAction::triggered, this, &ZVCorvanta::CGClear);
    ui.toolPushButton->setMenu(&m_cgMenu);
    ui.toolPushButton->hide();
    connect(m_helpMenu.addAction(QStringLiteral("关于")), &QAction::triggered, this, &ZVCorvanta::SlotAboutSoft);
    connect(m_helpMenu.addAction(QStringLiteral("帮助信息")), &QAction::triggered, this, &ZVCorvanta::SlotGetHelpInfo);
    ui.helpPushButton->setMenu(&m_helpMenu);
}

void ZVCorvanta::InitMsgTable()
{
    QTableWidget* table = ui.liveListTabTableWidget;
    table->horizontalHeader()->setVisible(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setFixedHeight(32);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionsClickable(false);
    table->setColumnCount(4);
}

bool ZVCorvanta::CheckSingleInstance(const QString& instanceName)
{
    auto guard = std::make_unique<ZvInstanceMutex>(instanceName);
    switch (guard->Create()) {
    case ZvInstanceMutex::kFailed:
        return true;
    case ZvInstanceMutex::kCreated:
        m_pCheckedInstance = std::move(guard);
        return false;
    case ZvInstanceMutex::kAlreadyExists:
        break;
    }
    guard.reset();
    // The running console's window, never this one (which has the same title once it exists).
    const quint32 own = testAttribute(Qt::WA_WState_Created) ? quint32(winId()) : 0;
    if (!ZvX11Windows::ActivateByTitle(windowTitle(), own) &&
        !ZvX11Windows::ActivateByTitle(QStringLiteral("ZelvoStudio5"), own))
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("程序已经运行了哦，请不要重新启动!"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    return true;
}

void ZVCorvanta::ShowLogin()
{
    m_bLoginShown = true;
    hide();
    m_pLoginDlg->exec();
}

void ZVCorvanta::slotsRemoteLogin()
{
    ZvJavaGlobal::instance()->ClearActivity();
    ZvJavaGlobal::instance()->ClearAllAppList();
    RenewGuestPanel();
    ui.connectPushButton->show();
    ui.m_LoginButton->show();
    if (m_pLoginDlg)
        m_pLoginDlg->hide();
    m_bReady = true;
    show();
}

void ZVCorvanta::RenewGuestPanel()
{
    if (m_pDBConnectionDlg) {
        m_pDBConnectionDlg->CloseAllLinks();
        auto* fresh = new ZVDBConnectionDlg(this);
        delete ui.verticalLayout_18->replaceWidget(m_pDBConnectionDlg, fresh);
        delete m_pDBConnectionDlg;
        m_pDBConnectionDlg = fresh;
    }
    ui.ShowWorkPage(Ui::ZVCorvantaClass::kClipPlayerPage);
}

void ZVCorvanta::slotsinputSetUI()
{
    QMutexLocker lock(&m_windowMutex);
    // The old guest back end goes first: it registers the guest mix "mixapp" by name, which the
    // fresh one registers again. The fresh one connects to the interactive server by itself when
    // the session is logged in; a push of an activity on air keeps its link audio and registration.
    m_pDBLXChannel.reset();
    m_pDBLXChannel = std::make_unique<ZVDBLXChannel>();
    const Activity& onAir = m_outputs.liveActivity;
    if (m_bLiveRunning && m_outputs.activityAnnounced && onAir.id != 0) {
        m_pDBLXChannel->StartLinkAudio();
        m_pDBLXChannel->UpdateActivityID(onAir.id, onAir.name);
    }
    ui.ShowWorkPage(Ui::ZVCorvantaClass::kClipPlayerPage);
}

void ZVCorvanta::SlotNotifyMsg(const QString& text, int type)
{
    if (type != 0 || text.isEmpty())
        return;
    if (!m_bLoginShown) {
        m_strStartNotice = text;
    } else if (m_bReady && !m_strStartNotice.isEmpty()) {
        ShowNotice(m_strStartNotice);
        m_strStartNotice.clear();
        return;
    }
    ShowNotice(text);
}

void ZVCorvanta::SlotNotifyMsgWithdrawn(const QString& text)
{
    if (text.isEmpty())
        return;
    if (m_strStartNotice == text)
        m_strStartNotice.clear();
    if (ui.m_pbNotifyMsg->text() == text)
        ShowNotice(QString());
}

void ZVCorvanta::ShowNotice(const QString& text)
{
    ui.m_pbNotifyMsg->setText(text);
    // Without a text the pill (its icon half and its text half) goes, rather than stand empty.
    const bool any = !text.isEmpty();
    ui.label_10->setVisible(any);
    ui.m_pbNotifyMsg->setVisible(any);
}

void ZVCorvanta::slotsSetBtnText(QString text)
{
    ui.m_pbLoginEx->setText(text);
}

void ZVCorvanta::TabSwitchSlot()
{
    ui.TabSwitch(sender());
}

void ZVCorvanta::slotTabChange(int) {}

void ZVCorvanta::showEvent(QShowEvent* event)
{
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(event);
}

bool ZVCorvanta::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui.m_selectAudioRecordPushButton && event->type() == QEvent::MouseButtonPress &&
        !m_bAudioRecording) {
        addEnableSelectedAudioRecord();
    }
    return QMainWindow::eventFilter(watched, event);
}

void ZVCorvanta::ShowProjectName(const QString& path)
{
    const QString name = ProjectNameOf(path);
    ui.m_pbProject->setToolTip(name);
    ui.m_pbProject->setText(QFontMetrics(ui.m_pbProject->font()).elidedText(name, Qt::ElideRight,
                                                                            ui.m_pbProject->width()));
}

QString ZVCorvanta::ProjectNameOf(const QString& path)
{
    const QString file = QFileInfo(path).fileName();
    const int dot = file.indexOf(QLatin1Char('.'));
    return dot < 0 ? file : file.left(dot);
}

void ZVCorvanta::BuildCGPage()
{
    m_pCGWindow = new ZVCGWindow;
    connect(this, &ZVCorvanta::signalPGM_CG, m_pCGWindow, &ZVCGWindow::slotPGM_CG);
    connect(this, &ZVCorvanta::signalPVM_CG, m_pCGWindow, &ZVCGWindow::slotPVM_CG);
    auto* layout = new QVBoxLayout(ui.CGpage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pCGWindow);
    m_pCGWindow->LoadDefaultPages();
}

void ZVCorvanta::BuildOverlayPages()
{
    m_pClockTabChildWidget = new ZVCkockTabChildWidget(this);
    auto* clockLayout = new QVBoxLayout(ui.clockPage);
    clockLayout->setContentsMargins(0, 0, 0, 0);
    clockLayout->addWidget(m_pClockTabChildWidget);
    connect(this, &ZVCorvanta::signalClock, m_pClockTabChildWidget, &ZVCkockTabChildWidget::slotClock);

    // Four panels stacked top-aligned in a scroll area without scroll bars, which fills the page
    // through the page's own layout (a second layout on the page would be refused by Qt and leave
    // the area at its default size in the page's corner).
    auto* scroll = new QScrollArea(ui.cornerMaskPage);
    scroll->setObjectName(QStringLiteral("cornerMarkScrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#cornerMarkScrollArea{background-color: rgb(52, 52, 52);}"));
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("cornerMarkPanels"));
    content->setStyleSheet(QStringLiteral("QWidget#cornerMarkPanels{background-color: #343434;}"));
    auto* panels = new QVBoxLayout(content);
    panels->setAlignment(Qt::AlignTop);
    for (int i = 1; i <= 4; ++i) {
        auto* panel = new ZVCornerMarkBaseWidget(i, content);
        panels->addWidget(panel);
        m_listCornerMarks.append(panel);
    }
    scroll->setWidget(content);
    ui.verticalLayout_16->addWidget(scroll);
    connect(this, &ZVCorvanta::signalSuperScripit, m_listCornerMarks.front(), &ZVCornerMarkBaseWidget::slotSuperScripit);
}
