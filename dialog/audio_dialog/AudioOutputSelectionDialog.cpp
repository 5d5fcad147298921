/*
 * Offers a list of audio renderers and a frame count, and keeps the accepted pair for the caller
 * to read. The constructor builds the widgets and fills the list once; for an embedded page it
 * also starts a thread that enumerates again at intervals. That thread leaves the names in a
 * mutex-guarded list and signals, and a queued slot rebuilds the list widget from it. Accepting
 * copies the selection into members, then either ends the dialog or hides the owner window. The
 * thread uses members of the dialog, so it has to be joined before they are destroyed.
 */
#include "dialog/audio_dialog/AudioOutputSelectionDialog.h"

#include "core/ZvLogging.h"
#include "input/ZvDShowAudioDiscovery.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"

#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>

namespace {

constexpr int kDefaultPollMs = 60000;
// Atomic because the setter and a starting poller may run on different threads.
std::atomic<int> g_pollIntervalMs{kDefaultPollMs};

// Selecting by object name keeps the border off the child widgets, which a bare QWidget rule would
// also match.
const char kDialogStyle[] = "QWidget#AudioOutputSelectionDialog{background-color:#636363;border:2px solid #4d4d4d;}";

// The list's own look, kept when a page replaces the dialog's style sheet.
const char kListStyle[] =
    "QListWidget{background-color:#3a3a3a;color:#ffffff;font:12pt \"宋体\";border:1px solid #434343;outline:0px;}"
    "QListWidget::item{height:32px;padding-left:10px;padding-right:10px;}"
    "QListWidget::item:selected{color:#ffffff;background-color:rgb(0,170,255);}"
    "QScrollBar:vertical{width:10px;background:#4d4d4d;border:none;}"
    "QScrollBar::handle:vertical{background:#8a8a8a;border-radius:5px;min-height:20px;}"
    "QScrollBar:horizontal{height:10px;background:#4d4d4d;border:none;}"
    "QScrollBar::handle:horizontal{background:#8a8a8a;border-radius:5px;min-width:20px;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}";

const char kCaptionStyle[] = "color:#cbcbcb;font:12pt \"宋体\";background:transparent;";

const char kEditStyle[] = "QLineEdit{color:#ffffff;font:12pt \"宋体\";background-color:#3a3a3a;"
                          "border:1px inset #434343;border-radius:3px;padding-left:5px;padding-right:5px;}";

} // namespace

AudioOutputSelectionDialog::AudioOutputSelectionDialog(QWidget* owner, QWidget* parent, bool embedded)
    : ZVBaseDlg(parent), m_pOwner(owner), m_bEmbedded(embedded)
{
    // The base makes every dialog a frameless, tracked window; a page needs neither tracking nor
    // the hot regions, so its mouse goes straight to QDialog (see the handlers).
    setAttribute(Qt::WA_MouseTracking, !m_bEmbedded);
    // Creates the widgets that the lines below dereference, so it has to come first.
    BuildForm();

    // Listed here directly so that names show before the first poll interval has passed. A nonzero
    // result leaves the list empty.
    QStringList names;
    if (ZvDShowAudioDiscovery::Instance()->GetAudioRendererNames(names) == 0)
        listWidget->addItems(names);
    m_pstBufferCounterLineEdit->setText(QStringLiteral("0"));
    // Whole numbers 0 to 100 only: a plain integer validator would still let "101" be typed.
    m_pstBufferCounterLineEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("100|[1-9]?[0-9]")), m_pstBufferCounterLineEdit));

    connect(m_pstAcceptButton, &QPushButton::clicked, this, &AudioOutputSelectionDialog::onAccept);
    connect(m_pstRejectButton, &QPushButton::clicked, this, &AudioOutputSelectionDialog::onReject);
    // The signal is raised on the poller's thread. Queued delivery moves the slot to the dialog's
    // own thread, where widgets may be touched.
    connect(this, &AudioOutputSelectionDialog::signalUpdateList, this, &AudioOutputSelectionDialog::SlotsignalUpdateList,
            Qt::QueuedConnection);
    // Started in the body, not in the initialiser list: the mutexes and the stop flag are declared
    // after m_poller and would not exist yet. By now the widgets and the connection are in place
    // too.
    if (m_bEmbedded)
        m_poller = std::thread([this] { PollLoop(); });
}

AudioOutputSelectionDialog::~AudioOutputSelectionDialog()
{
    ZVLOG_WARNING("called");
    disconnect(this, &AudioOutputSelectionDialog::signalUpdateList, nullptr, nullptr);
    // Joining is required here, as destroying a std::thread that is still joinable terminates the
    // program.
    StopPoller();
}

// A negative value counts as no value: -5 stores 60000, while 20 is stored as it is.
void AudioOutputSelectionDialog::SetPollIntervalForTesting(int milliseconds)
{
    g_pollIntervalMs = milliseconds > 0 ? milliseconds : kDefaultPollMs;
}

void AudioOutputSelectionDialog::BuildForm()
{
    // The style rules here and in EmbedAsPage match this object name; changing it alone would drop
    // the background and border.
    setObjectName(QStringLiteral("AudioOutputSelectionDialog"));
    setWindowTitle(QStringLiteral("AudioOutputSelectionDialog"));
    resize(578, 575);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QLatin1String(kDialogStyle));

    auto* outer = new QVBoxLayout(this);
    // Two pixels at the left, top and right leave the 2px border visible beside the child widgets.
    outer->setContentsMargins(2, 2, 2, 0);
    outer->setSpacing(0);

    audioOutputSelectionDialogChildWidget = new QWidget(this);
    audioOutputSelectionDialogChildWidget->setObjectName(QStringLiteral("audioOutputSelectionDialogChildWidget"));
    audioOutputSelectionDialogChildWidget->setFixedHeight(30);
    audioOutputSelectionDialogChildWidget->setAttribute(Qt::WA_StyledBackground, true);
    audioOutputSelectionDialogChildWidget->setStyleSheet(
        QStringLiteral("QWidget#audioOutputSelectionDialogChildWidget{background-color:#535353;}"));
    auto* title = new QHBoxLayout(audioOutputSelectionDialogChildWidget);
    title->setContentsMargins(14, 0, 2, 0);
    setLabel = new QLabel(QStringLiteral("音频设备"), audioOutputSelectionDialogChildWidget);
    setLabel->setObjectName(QStringLiteral("setLabel"));
    setLabel->setFixedHeight(32);
    setLabel->setStyleSheet(QStringLiteral("color:#ffffff;font:12pt \"宋体\";background:transparent;"));
    title->addWidget(setLabel);
    title->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    audioOutputSelectionDialogClosePushButton = ZvDialogParts::MakeCloseButton(
        audioOutputSelectionDialogChildWidget, QStringLiteral("audioOutputSelectionDialogClosePushButton"));
    title->addWidget(audioOutputSelectionDialogClosePushButton);
    // Goes straight to close() and not through onReject, so the owner window is not hidden by this
    // button.
    connect(audioOutputSelectionDialogClosePushButton, &QPushButton::clicked, this, &QDialog::close);
    outer->addWidget(audioOutputSelectionDialogChildWidget);

    // Kept as a member because EmbedAsPage changes its margins later.
    m_pContentLayout = new QVBoxLayout;
    m_pContentLayout->setSpacing(10);
    m_pContentLayout->setContentsMargins(20, 0, 20, 20);
    outer->addLayout(m_pContentLayout);

    label = new QLabel(QStringLiteral("请选择一个声音设备："), this);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QLatin1String(kCaptionStyle));
    m_pContentLayout->addWidget(label);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    listWidget->setStyleSheet(QLatin1String(kListStyle));
    // Stretch 1 gives the list the spare height; the caption and the bottom row keep their own.
    m_pContentLayout->addWidget(listWidget, 1);

    auto* bottom = new QHBoxLayout;
    label_2 = new QLabel(QStringLiteral("缓存帧数："), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setStyleSheet(QLatin1String(kCaptionStyle));
    bottom->addWidget(label_2);
    m_pstBufferCounterLineEdit = new QLineEdit(this);
    m_pstBufferCounterLineEdit->setObjectName(QStringLiteral("m_pstBufferCounterLineEdit"));
    m_pstBufferCounterLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_pstBufferCounterLineEdit->setFixedHeight(30);
    m_pstBufferCounterLineEdit->setStyleSheet(QLatin1String(kEditStyle));
    bottom->addWidget(m_pstBufferCounterLineEdit);
    label_3 = new QLabel(QStringLiteral("(0表示无限制)"), this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setStyleSheet(QLatin1String(kCaptionStyle));
    bottom->addWidget(label_3);
    bottom->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_pstAcceptButton = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pstAcceptButton"), QStringLiteral("应用"), true);
    m_pstRejectButton = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pstRejectButton"), QStringLiteral("取消"), false);
    buttons->addWidget(m_pstAcceptButton);
    buttons->addWidget(m_pstRejectButton);
    bottom->addLayout(buttons);
    m_pContentLayout->addLayout(bottom);
}

// Changes the looks only. Which buttons, mouse handling and polling apply was settled by the
// constructor's flag, so a page needs both.
void AudioOutputSelectionDialog::EmbedAsPage()
{
    audioOutputSelectionDialogChildWidget->hide();
    m_pContentLayout->setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("QWidget#AudioOutputSelectionDialog{background-color: #636363; border: none;}"));
}

// A name that is not listed leaves the selection as it was. setText does not consult the
// validator, so keeping frames within 0 to 100 is up to the caller.
void AudioOutputSelectionDialog::SetCurrent(const QString& name, int frames)
{
    m_pstBufferCounterLineEdit->setText(QString::number(frames));
    // Without a name only the frame count is preset.
    if (name.isEmpty())
        return;
    for (int row = 0; row < listWidget->count(); ++row) {
        if (listWidget->item(row)->text() == name) {
            // In single selection mode this also selects the row, which is what onAccept reads.
            listWidget->setCurrentRow(row);
            return;
        }
    }
}

// If the GUI thread falls behind, several queued calls may run in a row; each shows the newest
// polled list, not the one that belonged to its signal.
void AudioOutputSelectionDialog::SlotsignalUpdateList()
{
    listWidget->clear();
    std::lock_guard<std::mutex> lock(m_listMutex);
    listWidget->addItems(m_polledDevices);
}

// Stores the choice only when a row is selected. A refresh clears the selection, so a page can get
// the message below even though a row was picked earlier.
void AudioOutputSelectionDialog::onAccept()
{
    const QList<QListWidgetItem*> selected = listWidget->selectedItems();
    if (selected.isEmpty()) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请先选择一个音频设备！"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        // Nothing has been stored yet, so the values of the last accept stay valid.
        return;
    }
    m_strDeviceName = selected.first()->text();
    m_iBufferFrames = m_pstBufferCounterLineEdit->text().toInt(); // not a number (empty): 0
    // A page is not a dialog run of its own, so it hides its owner instead of setting a result. It
    // stays alive while hidden, and so does its poller.
    if (m_bEmbedded) {
        if (m_pOwner)
            m_pOwner->hide();
    } else {
        accept();
    }
}

// Leaves the stored name and frame count alone. The widgets are not reset either, so a page shown
// again still has the unaccepted input.
void AudioOutputSelectionDialog::onReject()
{
    if (m_bEmbedded) {
        if (m_pOwner)
            m_pOwner->hide();
    } else {
        reject();
    }
}

// The three mouse handlers branch on the same constant flag, so a press, its moves and its release
// reach the same base class. Changing one alone would give a base half of a drag.
void AudioOutputSelectionDialog::mousePressEvent(QMouseEvent* event)
{
    if (m_bEmbedded)
        QDialog::mousePressEvent(event);
    else
        ZVBaseDlg::mousePressEvent(event);
}

void AudioOutputSelectionDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bEmbedded)
        QDialog::mouseMoveEvent(event);
    else
        ZVBaseDlg::mouseMoveEvent(event);
}

void AudioOutputSelectionDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bEmbedded)
        QDialog::mouseReleaseEvent(event);
    else
        ZVBaseDlg::mouseReleaseEvent(event);
}

// Waits before it enumerates, since the constructor has already listed the devices once.
void AudioOutputSelectionDialog::PollLoop()
{
    // Read once, so a later change of the interval does not reach a running poller.
    const std::chrono::milliseconds interval(g_pollIntervalMs.load());
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_stopMutex);
            // True only for a stop request, false after a full interval. The predicate also
            // catches a stop made before the wait began and ignores spurious wake-ups.
            if (m_stopWake.wait_for(lock, interval, [this] { return m_bStopRequested; }))
                return;
        }
        // Enumerated with no lock held, so a slow call does not block the refresh slot. A stop
        // request has to wait until the call returns.
        QStringList names;
        // A failed enumeration keeps the last list and tries again after another full interval.
        if (ZvDShowAudioDiscovery::Instance()->GetAudioRendererNames(names) != 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_listMutex);
            m_polledDevices = names;
        }
        emit signalUpdateList();
    }
}

void AudioOutputSelectionDialog::StopPoller()
{
    {
        // Setting the flag under the mutex closes the gap between the poller's check and its
        // sleep; otherwise the wake-up could be lost and the join would last up to a whole
        // interval.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_bStopRequested = true;
    }
    m_stopWake.notify_all();
    // False for a modal dialog, which has no thread, and after an earlier join.
    if (m_poller.joinable())
        m_poller.join();
}
