/*
 * Runs one channel strip: its form and menu, the source that feeds it, and the input and player
 * filters behind it. ReloadSource closes the current source, opens the one m_stSourceInfo
 * describes and announces the change on the event bus. m_mutexSource guards the source pointer,
 * m_mutexPlayList the list and its index, and m_mutexRetire the sources still waiting to be
 * stopped. InitFilterGraph has to run before a source is opened if that source is to get the
 * filters. The player, retire and monitor threads run beside the GUI, and the destructor ends them
 * before deleting the objects.
 */
#include "ui/channel/ZVChannel.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "core/ZvUrlMask.h"
#include "core/events/PlayControlEvents.h"
#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "input/CZVInputSourceInterface.h"
#include "mixing/ZVPlayerFilter.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const kMenuStyle =
    "QMenu{background-color:#000000;color:#000000;font:11pt \"宋体\";}"
    "QMenu::item{padding:0px 40px 0px 30px;height:25px;color:#cbcbcb;}"
    "QMenu::item:selected{background-color:#ff6420;color:#ffffff;}"
    "QMenu::separator{height:1px;background:#d3d3d3;margin:5px 0px 5px 0px;}";

const char* const kLevelStyle =
    "QSlider::groove:vertical{background:#383838;width:3px;}"
    "QSlider::add-page:vertical{background:#50991e;}"
    "QSlider::sub-page:vertical{background:#383838;}"
    "QSlider::handle:vertical{height:0px;}";

bool IsDevice(int type)
{
    return type == ZV_SOURCE_DEVICE || type == ZV_SOURCE_DECKLINK;
}

// A display-only meter: the slider is disabled so that it cannot be dragged, and the style gives
// its handle no height.
QSlider* MakeLevelBar(const QString& name, QWidget* parent)
{
    auto* bar = new QSlider(Qt::Vertical, parent);
    bar->setObjectName(name);
    bar->setFixedWidth(3);
    bar->setRange(0, 99);
    bar->setEnabled(false);
    bar->setStyleSheet(QLatin1String(kLevelStyle));
    return bar;
}

} // namespace

// The order matters: the menu needs the open button and the connections need the widgets, all made
// by BuildForm. No filter or thread starts here; InitFilterGraph does that, so slots connected
// here can run while m_pPlayer is still null.
ZVChannel::ZVChannel(qint64 channelIndex, QWidget* parent)
    : QWidget(parent), m_nChannelIndex(channelIndex)
{
    setObjectName(QStringLiteral("ZVChannel"));
    m_strChannelName = QStringLiteral("通道%1").arg(channelIndex);
    m_playerThread.setObjectName(QStringLiteral("player-%1").arg(channelIndex));
    m_clickTimer.setSingleShot(true);
    BuildForm();
    BuildSourceMenu();
    ConnectSignals();
    m_pbRecordURL->setEnabled(false);
    m_pbStartButton->setEnabled(false);
    SetChannelBorderColor();
}

// Bus signals are cut first, then the threads are ended, and only then are the source, the input
// filter and the player deleted. Deleting one of them earlier would let a thread that is still
// running use a dead object.
ZVChannel::~ZVChannel()
{
    disconnect(EventManager::instance(), nullptr, this, nullptr);
    m_clickTimer.stop();
    {
        // The flag is set under the mutex the retire thread waits with, so it cannot change
        // between that thread's test and its wait; the wake-up would then be missed until the 500
        // ms timeout.
        std::lock_guard<std::mutex> lock(m_mutexRetire);
        m_bStopThreads = true;
    }
    m_retireWake.notify_all();
    if (m_monitorThread.joinable())
        m_monitorThread.join();
    if (m_retireThread.joinable())
        m_retireThread.join();
    // The player's slots run on its thread: end that thread before the player goes.
    if (m_playerThread.isRunning()) {
        m_playerThread.quit();
        m_playerThread.wait();
    }
    {
        QMutexLocker lock(&m_mutexSource);
        if (m_bRecording && m_pRecordEncoder)
            StopChannelRecord(QStringLiteral("mp4"));
        if (m_pSource) {
            m_pSource->StopService();
            delete m_pSource;
            m_pSource = nullptr;
        }
    }
    // Sources the retire thread had not reached are stopped here, on the calling thread. No lock
    // is needed for the retire thread's sake, as it has been joined.
    for (auto& entry : m_retiredSources) {
        entry.second->StopService();
        delete entry.second;
    }
    m_retiredSources.clear();
    if (m_pInput) {
        m_pInput->Stop();
        delete m_pInput;
    }
    if (m_pPlayer) {
        m_pPlayer->Stop();
        delete m_pPlayer;
    }
}

void ZVChannel::BuildForm()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pBody = new QWidget(this);
    m_pBody->setObjectName(QStringLiteral("widget_3"));
    m_pBody->setStyleSheet(QStringLiteral("QWidget#widget_3{background-color: rgb(83, 83, 83);}"));
    outer->addWidget(m_pBody);
    auto* body = new QVBoxLayout(m_pBody);
    body->setSpacing(0);
    body->setContentsMargins(0, 0, 0, 2);

    auto* title = new QWidget(m_pBody);
    title->setObjectName(QStringLiteral("widget_2"));
    title->setMinimumSize(0, 24);
    title->setMaximumSize(16777215, 24);
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);

    m_pChannelNameEdit = new QLineEdit(title);
    m_pChannelNameEdit->setObjectName(QStringLiteral("channelNameLineEdit"));
    m_pChannelNameEdit->setReadOnly(true);
    m_pChannelNameEdit->setFocusPolicy(Qt::ClickFocus);
    m_pChannelNameEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_pChannelNameEdit->setFixedHeight(20);
    m_pChannelNameEdit->setStyleSheet(QStringLiteral(
        "color: rgb(203, 203, 203); font: 9pt \"宋体\"; background: transparent; border: none;"));
    m_pChannelNameEdit->setText(m_strChannelName);
    m_pChannelNameEdit->setToolTip(m_strChannelName);

    m_pChannelTimeLabel = new QLabel(QStringLiteral("00:00:00"), title);
    m_pChannelTimeLabel->setObjectName(QStringLiteral("channelTimeLabel"));
    m_pChannelTimeLabel->setAlignment(Qt::AlignCenter);
    m_pChannelTimeLabel->setMinimumSize(62, 20);
    m_pChannelTimeLabel->setStyleSheet(QStringLiteral(
        "color: white; font: 9pt \"新宋体\"; background-image: url(:/ZVCorvanta/Resources/channel/studio53.png);"));

    m_pbStartButton = new QPushButton(title);
    m_pbStartButton->setObjectName(QStringLiteral("m_pbStartButton"));
    m_pbStartButton->setCheckable(true);
    m_pbStartButton->setFixedSize(20, 20);
    m_pbStartButton->setToolTip(QStringLiteral("播放/暂停"));
    m_pbStartButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;image:url(:/ZVCorvanta/Resources/channel/studio70.png);}"
        "QPushButton:checked{image:url(:/ZVCorvanta/Resources/channel/studio71.png);}"));

    m_pbRecordURL = new QPushButton(title);
    m_pbRecordURL->setObjectName(QStringLiteral("m_pbRecordURL"));
    m_pbRecordURL->setCheckable(true);
    m_pbRecordURL->setToolTip(QStringLiteral("通道录像"));

    m_pOpenSourceButton = new QPushButton(title);
    m_pOpenSourceButton->setObjectName(QStringLiteral("openSourcePushButton"));
    m_pOpenSourceButton->setFixedSize(20, 20);
    m_pOpenSourceButton->setToolTip(QStringLiteral("打开输入源"));
    m_pOpenSourceButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;}"
        "QPushButton::menu-indicator{image:url(:/ZVCorvanta/Resources/channel/studio69.png);}"
        "QPushButton::menu-indicator:hover{image:url(:/ZVCorvanta/Resources/channel/studio51.png);}"
        "QPushButton::menu-indicator:pressed{image:url(:/ZVCorvanta/Resources/channel/studio80.png);}"));

    row->addWidget(m_pChannelNameEdit, 1);
    row->addWidget(m_pChannelTimeLabel);
    row->addWidget(m_pbStartButton);
    row->addWidget(m_pbRecordURL);
    row->addWidget(m_pOpenSourceButton);
    body->addWidget(title);

    auto* pictureRow = new QHBoxLayout();
    pictureRow->setSpacing(2);
    // No side margins: four strips side by side and the switcher column fit a 1920-pixel screen.
    pictureRow->setContentsMargins(0, 2, 0, 0);
    m_pLeftLevel = MakeLevelBar(QStringLiteral("channelLeftVerticalSlider"), m_pBody);
    m_pRightLevel = MakeLevelBar(QStringLiteral("channelRightVerticalSlider"), m_pBody);
    m_pChannelPlayWidget = new QWidget(m_pBody);
    m_pChannelPlayWidget->setObjectName(QStringLiteral("m_pChannelPlayWidget"));
    auto* playLayout = new QVBoxLayout(m_pChannelPlayWidget);
    // The one-pixel margin leaves room for the border that SetChannelBorderColor puts on this
    // widget.
    playLayout->setContentsMargins(1, 1, 1, 1);
    // InitFilterGraph passes this widget to the player filter, so the form has to be built before
    // that call.
    m_pChannelWidget = new QWidget(m_pChannelPlayWidget);
    m_pChannelWidget->setObjectName(QStringLiteral("channelWidget"));
    m_pChannelWidget->setFixedSize(268, 170);
    playLayout->addWidget(m_pChannelWidget);
    pictureRow->addWidget(m_pLeftLevel);
    pictureRow->addWidget(m_pChannelPlayWidget);
    pictureRow->addWidget(m_pRightLevel);
    body->addLayout(pictureRow);
    SetRecordURLButton();
}

// Entries are tied together by position: the texts, the sourceActionN names and the handlers table
// follow one order. Adding or moving an entry means changing them together with the names used in
// aboutToShow and the separator limit of 6, which stands for the gaps between seven entries.
void ZVChannel::BuildSourceMenu()
{
    m_sourceMenu.setStyleSheet(QLatin1String(kMenuStyle));
    const QStringList texts = {QStringLiteral("设备输入"),      QStringLiteral("音视频文件输入"),
                               QStringLiteral("图片输入"),      QStringLiteral("网络流输入"),
                               QStringLiteral("输入源配置(&F)"), QStringLiteral("重新加载源"),
                               QStringLiteral("清空")};
    for (int i = 0; i < texts.size(); ++i) {
        QAction* action = m_sourceMenu.addAction(texts.at(i));
        action->setObjectName(QStringLiteral("sourceAction%1").arg(i));
        if (i < 6)
            m_sourceMenu.addSeparator();
    }
    // In menu order; the separators sit between the entries.
    void (ZVChannel::*const handlers[])() = {
        &ZVChannel::SlotsOpenDevice,        &ZVChannel::SlotsOpenVideoFile,    &ZVChannel::SlotsOpenImageFile,
        &ZVChannel::SlotsOpenURL,           &ZVChannel::SlotsInputSourceConfig, &ZVChannel::SlotsReloadSourceHand,
        &ZVChannel::SlotsCloseSourceEx};
    // Counts real entries only: the list runs entry, separator, entry, so the action at position 2
    // gets handlers[1].
    int entry = 0;
    for (QAction* a : m_sourceMenu.actions())
        if (!a->isSeparator())
            connect(a, &QAction::triggered, this, handlers[entry++]);
    // Configuring, reloading and clearing need a source: on an empty channel they are shown
    // greyed instead of doing nothing when chosen.
    connect(&m_sourceMenu, &QMenu::aboutToShow, this, [this] {
        // findChild can see the actions because QMenu::addAction(text) makes the menu their
        // parent. A source type below 0 marks an empty channel.
        for (const char* name : {"sourceAction4", "sourceAction5", "sourceAction6"})
            if (QAction* a = m_sourceMenu.findChild<QAction*>(QLatin1String(name)))
                a->setEnabled(m_stSourceInfo.m_iSourceType >= 0);
    });
    m_pOpenSourceButton->setMenu(&m_sourceMenu);
    m_pbRecordURL->hide();
}

void ZVChannel::ConnectSignals()
{
    EventManager* bus = EventManager::instance();
    connect(m_pChannelNameEdit, &QLineEdit::editingFinished, this, &ZVChannel::finishEditChannelNameSlot);
    connect(m_pOpenSourceButton, &QPushButton::clicked, this, &ZVChannel::SlotsOpenSource);
    connect(&m_clickTimer, &QTimer::timeout, this, &ZVChannel::slotsMouseClick);
    connect(bus, &EventManager::signalUpdateChannelAudio, this, &ZVChannel::slotssignalUpdateChannelAudio);
    connect(bus, &EventManager::signalUpdateChannelOutAudio, this,
            &ZVChannel::slotssignalUpdateChannelOutAudio);
    connect(bus, &EventManager::UpdateChannelStatus, this, &ZVChannel::SetChannelBorderColor);
    connect(bus, &EventManager::NotifyChannelVol, this, &ZVChannel::slotsNotifyChannelVol);
    // Queued because SetPlayStateLocked emits signalSetStartButton with m_mutexSource held: the
    // widget changes then run from the channel's own event loop and not inside the emitter's call,
    // whichever thread that is.
    connect(this, &ZVChannel::signalSetStartOrPauseButton, this, &ZVChannel::SetStartOrPauseButton,
            Qt::QueuedConnection);
    connect(this, &ZVChannel::signalSetStartButton, this, &ZVChannel::SetButtonStatus, Qt::QueuedConnection);
    connect(m_pbStartButton, &QPushButton::clicked, this, &ZVChannel::SlotStartOrPause);
    connect(m_pbRecordURL, &QPushButton::clicked, this, &ZVChannel::SlotRecordURL_1);
    connect(bus, &EventManager::signalChannelPlayStatus, this, &ZVChannel::slotsignalChannelPlayStatus);
    connect(bus, &EventManager::inputPlayProcess, this, &ZVChannel::slotinputPlayProcess);
    connect(bus, &EventManager::signalDDRSeletctFile, this, &ZVChannel::slotDDRSelectFile);
    connect(bus, &EventManager::NotifyChannel, this, &ZVChannel::slotsNotifyChannel);
    connect(bus, &EventManager::NotifyReloadUrl, this, &ZVChannel::slotsNotifyReloadUrl);
}

// Creates whatever part of the channel's graph is missing. Each part is tested first, so a
// repeated call makes nothing twice.
void ZVChannel::InitFilterGraph()
{
    if (!m_pInput) {
        m_pInput = new ZVInputFilter(m_nChannelIndex, 1);
        m_pInput->SetName(QStringLiteral("input"), int32_t(m_nChannelIndex));
        m_pInput->Start();
    }
    if (!m_retireThread.joinable())
        m_retireThread = std::thread([this] { RetireLoop(); });
    if (!m_pPlayer) {
        m_pPlayer = new ZVPlayerFilter(m_nChannelIndex, m_pChannelWidget, ZVPlayerFilter::kSystemClockMode);
        m_pPlayer->SetName(QStringLiteral("player"), int32_t(m_nChannelIndex));
        m_pPlayer->SetMonitorSilence(m_bMonitorSilent);
        m_pPlayer->Start();
        // The player goes back to this thread when its thread ends, so it is deleted here.
        ZVPlayerFilter* player = m_pPlayer;
        QThread* home = thread();
        // Qt lets an object be moved to another thread only from the thread it lives in. The
        // direct connection runs the lambda inside the ending player thread, which is the last
        // moment that can still be done.
        connect(
            &m_playerThread, &QThread::finished, player, [player, home] { player->moveToThread(home); },
            Qt::DirectConnection);
        m_pPlayer->moveToThread(&m_playerThread);
        m_playerThread.start(QThread::InheritPriority);
        ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("input"), int32_t(m_nChannelIndex), m_pPlayer);
        m_stSourceInfo.m_pPlayerFilter = m_pPlayer;
        m_stSourceInfo.m_pInputFilter = m_pInput;
    }
    // Started once the player is there: the monitor reads it.
    if (!m_monitorThread.joinable())
        m_monitorThread = std::thread([this] { PlaybackMonitorLoop(); });
}

// Stops and deletes retired sources, at most one per wake-up. CloseCurrentSource does not notify
// the condition, so a new entry is picked up when the 500 ms wait runs out, and three entries take
// at least three waits.
void ZVChannel::RetireLoop()
{
    std::unique_lock<std::mutex> lock(m_mutexRetire);
    while (!m_bStopThreads) {
        m_retireWake.wait_for(lock, std::chrono::milliseconds(500));
        if (m_bStopThreads || m_retiredSources.empty())
            continue;
        // The source stays listed until it is stopped and gone: RetiredSourceCount() counts
        // those not yet stopped, the one being stopped too. While this thread runs only it
        // removes entries (others append), so the front is still this source afterwards.
        CZVInputSourceInterface* source = m_retiredSources.front().second;
        // StopService can take long, and CloseCurrentSource needs this mutex to append; holding it
        // here would make that caller wait too.
        lock.unlock();
        source->StopService();
        delete source;
        lock.lock();
        m_retiredSources.erase(m_retiredSources.begin());
    }
}

bool ZVChannel::IsSourceEmpty()
{
    QMutexLocker lock(&m_mutexSource);
    return m_pSource == nullptr;
}

QList<QString> ZVChannel::PlayList()
{
    QMutexLocker lock(&m_mutexPlayList);
    return m_playList;
}

int ZVChannel::CurrentIndex()
{
    QMutexLocker lock(&m_mutexPlayList);
    return m_nCurrentIndex;
}

// Leaves m_pSource null on either branch: a retired source now belongs to m_retiredSources,
// another is deleted here. ReloadSource and SlotsCloseSource hold m_mutexSource around it, and
// m_mutexRetire is taken inside; code that took the two in the opposite order could deadlock.
void ZVChannel::CloseCurrentSource()
{
    if (!m_pSource)
        return;
    if (m_stSourceInfo.m_iSourceType == ZV_SOURCE_URL) {
        // Stopping a network source may wait on the network: the retire thread does it.
        m_pSource->ClearData();
        std::lock_guard<std::mutex> lock(m_mutexRetire);
        m_retiredSources.emplace_back(0, m_pSource);
    } else {
        m_pSource->StopService();
        delete m_pSource;
    }
    m_pSource = nullptr;
}

// Creates and starts a source from m_stSourceInfo. It overwrites m_pSource without deleting it, so
// CloseCurrentSource has to run first, as ReloadSource does under m_mutexSource. Index, rate and
// filters are written again on each open, because Reset may have cleared the descriptor in
// between.
void ZVChannel::OpenFromDescriptor()
{
    m_stSourceInfo.m_uiIndex = m_nChannelIndex;
    m_stSourceInfo.m_dPlayRate = m_dPlayRate;
    m_stSourceInfo.m_pPlayerFilter = m_pPlayer;
    m_stSourceInfo.m_pInputFilter = m_pInput;
    const int type = m_stSourceInfo.m_iSourceType;
    const QString path = m_stSourceInfo.m_strPath;
    // Another source starts a new story: its stream failures are told again, and the pictures of
    // the one before are no longer the channel's.
    const bool anotherSource = type != m_iOpenedType || path != m_strOpenedPath;
    // Reopening the same path keeps the told-failure flag and the last picture. After
    // CloseToEmptyLocked the remembered type is -1 and the path empty, so even the former file
    // counts as another source.
    if (anotherSource) {
        m_bStreamFailureTold = false;
        DropEarlierPictures();
        // This is the serial the new source gets from the increment below. With serial 4 open, 5
        // is passed: a notice about 4 that is still queued gets dropped, while one about 5 is
        // shown.
        WithdrawSourceNotice(m_ullSourceSerial + 1);
    }
    m_iOpenedType = type;
    m_strOpenedPath = path;
    m_bKeepSavedSlot = false;
    ++m_ullSourceSerial;
    m_pSource = new CZVInputSourceInterface(m_stSourceInfo);
    m_pSource->SetQuietRetry(m_streamRetryLog.Opening(type, path));
    m_pSource->StartService();
    // A file or picture opens at once or not at all: without a notice the strip would just stay
    // dark, as if the file were playing black.
    if ((type == ZV_SOURCE_FILE || type == ZV_SOURCE_IMAGE) && !m_pSource->IsOpened()) {
        ZVLOG_WARNING("channel %lld: %s could not be opened", static_cast<long long>(m_nChannelIndex),
                      path.toLocal8Bit().constData());
        NoticeSource(QStringLiteral("文件无法打开"), QFileInfo(path).fileName(), m_ullSourceSerial);
        // The same file opened again and gone now: what it showed before is gone with it.
        if (!anotherSource)
            DropEarlierPictures();
    }
}

void ZVChannel::DropEarlierPictures()
{
    // The player's last picture is what the strip shows and what it sends again while paused on
    // air; the programme mixer keeps the channel's pictures for when it is cut to the programme.
    // Neither may outlive the source that made them: black until the next source delivers.
    if (m_pPlayer)
        m_pPlayer->ShowBlackFrame();
    emit EventManager::instance()->NotifyChannelSourceChanged(m_nChannelIndex);
}

// Only files and pictures are judged by IsOpened. A device or stream counts as running as soon as
// its source object exists, even before anything has arrived. The caller holds m_mutexSource.
bool ZVChannel::SourceRunsLocked()
{
    if (!m_pSource)
        return false;
    const bool file = m_iOpenedType == ZV_SOURCE_FILE || m_iOpenedType == ZV_SOURCE_IMAGE;
    return !file || m_pSource->IsOpened();
}

// Can be called from another thread: the notice text and serials are used inside the lambda, which
// runs on the channel's own thread, at once or queued. The serial tells which source the notice is
// about and is tested when the lambda runs, as the source may have been replaced by then.
void ZVChannel::NoticeSource(const QString& what, const QString& where, quint64 serial)
{
    // Both strings go into one arg call, which fills the two marks in a single pass. A sequence
    // such as %3 inside a file name or address is then not mistaken for a mark.
    const QString text = QStringLiteral("通道%1：%2：%3").arg(m_nChannelIndex).arg(what, where);
    const auto show = [this, text, serial] {
        if (serial < m_ullNoticesFrom)
            return;
        m_strSourceNotice = text;
        m_ullSourceNoticeSerial = serial;
        emit EventManager::instance()->NotifyMsg(text, 0);
    };
    if (QThread::currentThread() == thread())
        show();
    else
        QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
}

// Takes back a shown notice of a source older than `since` and shuts out those still queued. The
// limit is therefore raised even when nothing is shown, and std::max keeps it from falling again.
// With since = 5, a shown notice of source 4 is withdrawn and one of source 5 stays.
void ZVChannel::WithdrawSourceNotice(quint64 since)
{
    const auto withdraw = [this, since] {
        m_ullNoticesFrom = std::max(m_ullNoticesFrom, since);
        if (m_strSourceNotice.isEmpty() || m_ullSourceNoticeSerial >= since)
            return;
        emit EventManager::instance()->NotifyMsgWithdrawn(m_strSourceNotice);
        m_strSourceNotice.clear();
    };
    if (QThread::currentThread() == thread())
        withdraw();
    else
        QMetaObject::invokeMethod(this, withdraw, Qt::QueuedConnection);
}

// Reduces repeated stream reports to one failure notice and one recovery notice per outage.
// exchange returns the former value: the first failure finds false and speaks, the following ones
// find true and stay silent. A stream that opens with no failure told says nothing.
void ZVChannel::NoticeStreamState(bool failing, bool opened, const QString& path, ZVInputSource::ReloadCause cause,
                                  quint64 serial)
{
    if (failing) {
        if (!m_bStreamFailureTold.exchange(true))
            NoticeSource(StreamFailureText(cause), MaskUrl(path), serial);
    } else if (opened && m_bStreamFailureTold.exchange(false)) {
        NoticeSource(QStringLiteral("网络流已连接"), MaskUrl(path), serial);
    }
}

QString ZVChannel::StreamFailureText(ZVInputSource::ReloadCause cause)
{
    switch (cause) {
    case ZVInputSource::ReloadCause::Interrupted:
        return QStringLiteral("网络流中断，正在重新连接");
    case ZVInputSource::ReloadCause::Late:
        return QStringLiteral("网络流延迟过大，正在重新连接");
    case ZVInputSource::ReloadCause::Unreachable:
        break;
    }
    return QStringLiteral("网络流无法连接，正在重试");
}

void ZVChannel::SlotsReloadSource(const QString& reason)
{
    ReloadSource(reason, 0);
}

// Replaces the open source and tells the rest of the console. retryOf is 0 for a reload asked for
// from outside; otherwise it names the source that wants to be reopened. A type outside 0 to 5
// changes nothing, and that includes the -1 of an empty channel.
void ZVChannel::ReloadSource(const QString& reason, quint64 retryOf)
{
    // Read before the reopen, because m_bRecording is set from the descriptor further down and the
    // last step needs the former value.
    const bool wasRecording = m_bRecording;
    const int type = m_stSourceInfo.m_iSourceType;
    if (type < 0 || type > 5)
        return;
    {
        QMutexLocker lock(&m_mutexSource);
        // A retry asked for by a source the channel no longer has would reopen what replaced it.
        if (retryOf != 0 && !IsOpenSourceLocked(retryOf))
            return;
        const QString path = type == ZV_SOURCE_URL ? MaskUrl(m_stSourceInfo.m_strPath) : m_stSourceInfo.m_strPath;
        // A retry is made for what the source says now: one that plays again by then (a stream
        // that came again on its open connection) has withdrawn its request and is left playing.
        QString why = reason;
        if (retryOf != 0) {
            if (!m_pSource->NeedReload()) {
                ZVLOG_WARNING("channel %lld: its source %s plays again: the reopen it asked for (%s) is dropped",
                              static_cast<long long>(m_nChannelIndex), path.toUtf8().constData(),
                              reason.toUtf8().constData());
                return;
            }
            why = m_pSource->ReloadReason();
            if (why.isEmpty())
                why = QStringLiteral("its source asked to be reopened without saying why");
        }
        // Every reopen says why; only the retries of a stream that keeps failing are counted by
        // the retry log instead.
        if (retryOf == 0 || m_streamRetryLog.Failures() == 0)
            ZVLOG_WARNING("channel %lld: reopening its source %s: %s", static_cast<long long>(m_nChannelIndex),
                          path.toUtf8().constData(), why.toUtf8().constData());
        CloseCurrentSource();
        if (m_pPlayer)
            m_pPlayer->ClearData();
        OpenFromDescriptor();
        m_pbRecordURL->setEnabled(type == ZV_SOURCE_DEVICE || type == ZV_SOURCE_URL);
    }
    int index = -1;
    if (type == ZV_SOURCE_FILE) {
        QMutexLocker lock(&m_mutexPlayList);
        const QByteArray path = m_stSourceInfo.m_strPath.toLocal8Bit();
        // Searched from the end, so the last of several equal entries wins: for the list a, b, a
        // and path a the index becomes 2. A path that is not in the list leaves the former index,
        // which is then announced; other source types announce -1.
        for (int i = m_playList.size() - 1; i >= 0; --i)
            if (m_playList.at(i).toLocal8Bit() == path) {
                m_nCurrentIndex = i;
                break;
            }
        index = m_nCurrentIndex;
    }
    EventManager* bus = EventManager::instance();
    emit bus->UpdateChannelStatus();
    // The signal is queued, so for anything but a file the false sent further down arrives after
    // this true, and the play button ends up disabled.
    emit signalSetStartOrPauseButton(true);
    m_bRecording = m_stSourceInfo.m_bRecord;
    // The lock is held for this test only and released before SetPlayState, which takes the same
    // mutex.
    bool runs = false;
    {
        QMutexLocker lock(&m_mutexSource);
        runs = SourceRunsLocked();
    }
    // A file that did not open is not shown as playing.
    SetPlayState(runs);
    if (type != ZV_SOURCE_FILE) {
        emit signalSetStartOrPauseButton(false);
        PlayControlEvents::SetControlType announce;
        announce.strName = m_stSourceInfo.m_strPath;
        announce.nChannel = m_nChannelIndex;
        announce.nSourceType = type;
        emit bus->inputSetChannelType(announce);
    }
    emit bus->NotifyDDRPlayFileName(m_nChannelIndex, m_stSourceInfo.m_strPath, index);
    emit bus->NotifyMixAudioClearData(0, m_nChannelIndex);
    if (wasRecording)
        emit m_pbRecordURL->clicked(false);
}

// Brings the channel back to having no source; the caller holds m_mutexSource. Clearing
// m_bKeepSavedSlot matters to SaveToProject, which then writes the empty channel instead of
// keeping the stored stream.
void ZVChannel::CloseToEmptyLocked()
{
    CloseCurrentSource();
    m_bKeepSavedSlot = false;
    m_iOpenedType = -1;
    m_strOpenedPath.clear();
    m_bStreamFailureTold = false;
    WithdrawSourceNotice(m_ullSourceSerial + 1);
    m_streamRetryLog.Closed();
    if (m_pPlayer) {
        m_pPlayer->ClearData();
        m_pPlayer->SetDropLateAudio(false);
    }
    DropEarlierPictures();
    // Comes after CloseCurrentSource, which reads the source type from this descriptor to choose
    // how to stop the source.
    m_stSourceInfo.Reset();
}

void ZVChannel::SlotsCloseSource()
{
    {
        QMutexLocker lock(&m_mutexSource);
        CloseToEmptyLocked();
    }
    m_pbRecordURL->setEnabled(false);
    emit signalSetStartOrPauseButton(false);
    SetPlayState(false);
    emit EventManager::instance()->inputPlayProcess(m_nChannelIndex, -1, 0);
}

void ZVChannel::SetSourceInfoForTesting(const ZvInputSourceInfo& info)
{
    QMutexLocker lock(&m_mutexSource);
    m_stSourceInfo = info;
    m_stSourceInfo.m_pPlayerFilter = m_pPlayer;
    m_stSourceInfo.m_pInputFilter = m_pInput;
}

int ZVChannel::RetiredSourceCount()
{
    std::lock_guard<std::mutex> lock(m_mutexRetire);
    return int(m_retiredSources.size());
}

void ZVChannel::SetPlayState(bool play)
{
    QMutexLocker lock(&m_mutexSource);
    SetPlayStateLocked(play);
}

void ZVChannel::SetPlayStateLocked(bool play)
{
    if (m_pPlayer) {
        const int type = m_stSourceInfo.m_iSourceType;
        m_pPlayer->SetPlaying(play);
        if (IsDevice(type)) {
            // A device cannot pause: drop what is queued instead.
            m_pPlayer->ClearData();
        } else if (m_pSource) {
            m_pSource->SetPlaying(play);
        }
    }
    m_bPlaying = play;
    emit signalSetStartButton();
    emit EventManager::instance()->NotifyDDR(m_nChannelIndex, m_bPlaying, 0);
}

void ZVChannel::EnsurePlaying()
{
    if (!m_bPlaying)
        SetPlayState(true);
}

void ZVChannel::SetStartOrPauseButton(bool enable)
{
    m_pbStartButton->setEnabled(enable);
}

// Reads the flags when the queued signal arrives, so several quick changes end in the latest
// state. setChecked does not emit clicked, so updating the buttons does not run SlotStartOrPause
// or SlotRecordURL_1 again.
void ZVChannel::SetButtonStatus()
{
    m_pbRecordURL->setChecked(m_bRecording);
    m_pbStartButton->setChecked(m_bPlaying);
    SetRecordURLButton();
}

// The style sheet captures the enabled state at this moment only. After setEnabled it has to be
// built again, which signalSetStartButton brings about through SetButtonStatus.
void ZVChannel::SetRecordURLButton()
{
    const QString base = m_pbRecordURL->isEnabled() ? QStringLiteral("studio45.png") : QStringLiteral("studio46.png");
    m_pbRecordURL->setStyleSheet(
        QStringLiteral("QPushButton{background-image:url(:/ZVCorvanta/Resources/channel/%1);border:none;"
                       "min-width:20px;min-height:20px;background-position:center;}"
                       "QPushButton:hover{background-image:url(:/ZVCorvanta/Resources/channel/studio4623.png);}"
                       "QPushButton:checked{background-image:url(:/ZVCorvanta/Resources/channel/studio461.png);}")
            .arg(base));
}

void ZVChannel::SetChannelBorderColor()
{
    ZvMainConfiguration* config = main_configuration();
    // Without a configuration both indices become 0. Project slots count channels from 1, so such
    // a channel matches neither bus and its border stays black.
    const int pgm = config ? config->m_iPGMIndex.load() : 0;
    const int pvw = config ? config->m_iPVMIndex.load() : 0;
    QString colour = QStringLiteral("#000000");
    if (pvw == m_nChannelIndex)
        colour = QStringLiteral("green");
    else if (pgm == m_nChannelIndex)
        colour = QStringLiteral("red");
    m_pChannelPlayWidget->setStyleSheet(
        QStringLiteral("QWidget{background-color: #000000; border: 1px solid %1;}").arg(colour));
    emit signalSetStartButton();
}

void ZVChannel::slotsNotifyChannelVol(qlonglong channel, double left, double right)
{
    if (channel != m_nChannelIndex)
        return;
    // A level of 0.5 becomes 50; a full 1.0 becomes 100, which QSlider cuts to the bar's maximum
    // of 99.
    m_pLeftLevel->setValue(int(left * 100));
    m_pRightLevel->setValue(int(right * 100));
}

void ZVChannel::slotssignalUpdateChannelAudio(qlonglong channel, bool on)
{
    if (channel == m_nChannelIndex && m_pPlayer)
        m_pPlayer->SetMonitorSilence(on);
}

void ZVChannel::slotssignalUpdateChannelOutAudio(qlonglong channel, bool on)
{
    if (channel == m_nChannelIndex && m_pPlayer)
        m_pPlayer->SetOutputSilence(on);
}

void ZVChannel::finishEditChannelNameSlot()
{
    m_pChannelNameEdit->clearFocus();
    QString name = m_pChannelNameEdit->text();
    // An emptied name falls back to the constructor's default, so channel 3 is called 通道3 again
    // and no empty name goes out on the bus.
    if (name.isEmpty()) {
        name = QStringLiteral("通道%1").arg(m_nChannelIndex);
        m_pChannelNameEdit->setText(name);
    }
    m_strChannelName = name;
    m_pChannelNameEdit->setToolTip(name);
    emit EventManager::instance()->NotifyNameChange(m_nChannelIndex, name);
}

void ZVChannel::SlotRenameChannel()
{
    m_pChannelNameEdit->selectAll();
    m_pChannelNameEdit->setFocus();
}

void ZVChannel::resizeEvent(QResizeEvent* event)
{
    if (event->size().width() == 0 || event->size().height() == 0)
        return;
    QWidget::resizeEvent(event);
}

// Fills the descriptor and play list from the channel's project slot without opening the source.
// True comes back only for a saved network stream, which stays closed. False covers a missing
// project, an index outside the slots and a slot that was loaded normally, so it does not by
// itself mean failure.
bool ZVChannel::LoadFromProject()
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (!model)
        return false;
    ZvChannelSlot slot;
    int fps = 25;
    {
        // Slot and frame rate are copied out under the project mutex, which is released before the
        // channel's own mutexes are taken, so the locks are not nested.
        QMutexLocker lock(&model->ProjectMutex());
        const auto& channels = model->GetChannels();
        if (m_nChannelIndex < 1 || m_nChannelIndex > channels.size())
            return false;
        slot = channels.at(int(m_nChannelIndex) - 1);
        fps = model->GetMedia().Fps;
    }
    {
        // A stream or a guest's live is not opened at the start: its slot stays as the file has it.
        QMutexLocker lock(&m_mutexSource);
        m_bKeepSavedSlot = slot.Type == ZV_SOURCE_URL;
    }
    if (slot.Type == ZV_SOURCE_URL)
        return true;
    m_stSourceInfo.m_iSourceType = slot.Type;
    m_stSourceInfo.m_strAudioDevice = slot.AudioName;
    m_stSourceInfo.m_strPath = slot.VideoName;
    m_stSourceInfo.m_uiIndex = m_nChannelIndex;
    if (IsDevice(slot.Type)) {
        m_stSourceInfo.m_iWidth = 0;
        m_stSourceInfo.m_iHeight = 0;
        m_stSourceInfo.m_iFrameRate = fps;
        m_stSourceInfo.m_strVideoFormat = m_strVideoFormat;
        m_stSourceInfo.m_strCaptureOption = m_strCaptureOption;
        m_stSourceInfo.m_strDeckLinkMode = m_strDeckLinkMode;
        if (slot.Type == ZV_SOURCE_DECKLINK)
            m_stSourceInfo.m_strDeckLinkDevice = slot.VideoName;
    }
    QList<QString> list;
    {
        QMutexLocker lock(&m_mutexPlayList);
        m_playList.clear();
        // Empty entries are skipped, so positions can differ from the stored list: for a, empty, b
        // the entry b ends up at index 1.
        for (const QString& entry : slot.VideoList)
            if (!entry.isEmpty())
                m_playList.append(entry);
        for (int i = m_playList.size() - 1; i >= 0; --i)
            if (m_playList.at(i) == m_stSourceInfo.m_strPath) {
                m_nCurrentIndex = i;
                break;
            }
        // The copy is sent after the lock is released, so a slot reacting to UpdatePlayList can
        // call PlayList or CurrentIndex.
        list = m_playList;
    }
    if (slot.Type <= 5) {
        PlayControlEvents::SetControlType type;
        type.strName = m_stSourceInfo.m_strPath;
        type.nChannel = m_nChannelIndex;
        type.nSourceType = slot.Type;
        emit EventManager::instance()->UpdatePlayList(m_nChannelIndex, list, type);
    }
    return false;
}

// Starts from a copy of the stored slot, so fields that are not set here keep their saved values.
void ZVChannel::SaveToProject()
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (!model)
        return;
    auto& channels = model->GetChannels();
    if (m_nChannelIndex < 1 || m_nChannelIndex > channels.size())
        return;
    ZvChannelSlot slot = channels.at(int(m_nChannelIndex) - 1);
    slot.Id = int(m_nChannelIndex);
    bool keep = false;
    {
        QMutexLocker lock(&m_mutexSource);
        keep = m_bKeepSavedSlot;
    }
    // The flag is set by LoadFromProject for a stream that was left closed. The descriptor does
    // not describe that stream, so writing it would lose the saved entry. Opening or clearing a
    // source drops the flag.
    if (!keep) {
        slot.Type = m_stSourceInfo.m_iSourceType;
        const QList<QString> list = PlayList();
        slot.VideoList = list;
        slot.AudioList = list;
        slot.VideoName = m_stSourceInfo.m_strPath;
        slot.AudioName = m_stSourceInfo.m_strAudioDevice;
    }
    if (ZvMainConfiguration* config = main_configuration()) {
        if (config->m_iPGMIndex.load() == m_nChannelIndex)
            slot.ConnectionType = QStringLiteral("PGM");
        if (config->m_iPVMIndex.load() == m_nChannelIndex)
            slot.ConnectionType = QStringLiteral("PVM");
    }
    channels[int(m_nChannelIndex) - 1] = slot;
}
