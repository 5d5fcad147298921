/*
 * Shows the push lines of the session in a table, lets the user choose one and measures them with
 * a recorded stream. The button starts a worker thread that tests the lines one after another and
 * writes each result into the shared session list under its mutex. It then reports through the
 * event bus, whose signals reach this dialog queued on its own thread. A stop flag in the main
 * configuration ends a run early, while two atomics tell the button whether a run is active or has
 * fully ended. The worker reads the loaded frames without a copy, so it must be joined before they
 * are released.
 */
#include "dialog/cdn/ccdntestdlg.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"
#include "service/ZvJavaGlobal.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <mutex>

namespace {

const char kTableStyle[] =
    "QTableWidget{font:12pt \"宋体\";color:#cbcbcb;background-color:#404040;gridline-color:#626262;"
    "border:1px solid #626262;}"
    "QTableWidget::item:selected{color:white;background-color:rgb(0, 170, 255);}"
    "QTableCornerButton::section{background-color:#4d4d4d;border:1px solid #626262;}";
const char kHeaderStyle[] =
    "QHeaderView{background-color:#4d4d4d;}"
    "QHeaderView::section{font:12pt \"宋体\";color:#cbcbcb;background-color:#4d4d4d;border:1px solid #626262;}";
const char kRadioStyle[] =
    "QRadioButton{background:transparent;}"
    "QRadioButton::indicator{image:url(:/ZVCorvanta/Resources/studio180.png);}"
    "QRadioButton::indicator:checked{image:url(:/ZVCorvanta/Resources/studio182.png);}";
const char kLabelStyle[] = "color:#cbcbcb;font:12pt \"宋体\";background:transparent;";

constexpr int kPollMs = 3;
// Two minutes for the line list to be filled before the run gives up.
constexpr uint64_t kLineWaitMs = 120000;
// The stream held no frame: the line is failed without connecting.
constexpr int kNoTestStream = -3;
// Marks a stopped test. TestLine sets it itself and also looks for it in what start returns.
constexpr int kStopped = -100;

void SetStopFlag(bool stop)
{
    if (ZvMainConfiguration* config = main_configuration())
        config->m_cdnTestStop = stop;
}

// Without a configuration there is no flag, which reads as not stopped.
bool StopFlag()
{
    ZvMainConfiguration* config = main_configuration();
    return config && config->m_cdnTestStop.load();
}

// The table takes ownership in setItem and deletes the item it replaces, so a new cell can be set
// over an old one.
QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

CCDNTestDlg::CCDNTestDlg(QWidget* parent) : QDialog(parent)
{
    BuildForm();
    m_pTestCDNBTN->setText(QStringLiteral("开始测速"));
    connect(m_pTestCDNBTN, &QPushButton::clicked, this, &CCDNTestDlg::slotsCDNTest);
    // Loaded once, before a worker can exist; the worker then only reads the frames.
    m_frames.Load(QString::fromStdString(GetExeDirectory()) + QStringLiteral("/detectfile.h264"));
    SetUpTable();

    m_pButtonGroup = new QButtonGroup(this);
    m_pButtonGroup->setExclusive(true);
    EventManager* bus = EventManager::instance();
    // Kept so that closeEvent can cut exactly these. The rate and name signals are emitted on the
    // worker's thread, so the default connection type queues them to this one.
    m_connections = {
        connect(bus, &EventManager::inputShowCDNName, this, &CCDNTestDlg::ShowCDNName),
        connect(bus, &EventManager::inputUpdateCDNName, this, &CCDNTestDlg::slotsUpdateCDNInfo),
        connect(m_pButtonGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
                &CCDNTestDlg::slotsUpdateCDNName),
        connect(bus, &EventManager::inputUpdateCDNRate, this, &CCDNTestDlg::UpdateDetectRsp),
    };
}

CCDNTestDlg::~CCDNTestDlg()
{
    ZVLOG_WARNING("called");
    // Does nothing after closeEvent has joined the worker, but is needed when the dialog is
    // destroyed without being closed.
    StopAndJoin();
}

void CCDNTestDlg::BuildForm()
{
    setObjectName(QStringLiteral("CCDNTestDlg"));
    setWindowTitle(QStringLiteral("CDN线路设置"));
    resize(639, 311);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(10);
    label = new QLabel(QStringLiteral("测试评分值越小表示线路越稳定"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QString::fromUtf8(kLabelStyle));
    top->addWidget(label, 0, Qt::AlignLeft);

    m_pCDNList = new QTableWidget(this);
    m_pCDNList->setObjectName(QStringLiteral("m_pCDNList"));
    top->addWidget(m_pCDNList, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    label_2 = new QLabel(QStringLiteral("您上次测试地点："), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setStyleSheet(QString::fromUtf8(kLabelStyle));
    m_pLastCDNNameLable = new QLabel(this);
    m_pLastCDNNameLable->setObjectName(QStringLiteral("m_pLastCDNNameLable"));
    m_pLastCDNNameLable->setStyleSheet(QString::fromUtf8(kLabelStyle));
    m_pTestCDNBTN = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pTestCDNBTN"), QString(), true);
    m_pTestCDNBTN->setFixedSize(102, 30);
    bottom->addWidget(label_2);
    bottom->addWidget(m_pLastCDNNameLable);
    bottom->addStretch();
    bottom->addWidget(m_pTestCDNBTN);
    top->addLayout(bottom);
}

void CCDNTestDlg::SetUpTable()
{
    QTableWidget* t = m_pCDNList;
    t->setColumnCount(3);
    t->setHorizontalHeaderLabels({QStringLiteral("线路名"), QStringLiteral("测试评分"), QStringLiteral("选择")});
    t->setColumnWidth(0, 100);
    t->setColumnWidth(1, 180);
    // Only a starting width, as the last section is stretched below.
    t->setColumnWidth(2, 100);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setSectionsClickable(false);
    t->verticalHeader()->setSectionsClickable(false);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    t->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    t->horizontalHeader()->setMinimumHeight(32);
    t->verticalHeader()->setDefaultSectionSize(32);
    t->setCornerButtonEnabled(false);
    t->setStyleSheet(QString::fromUtf8(kTableStyle));
    t->horizontalHeader()->setStyleSheet(QString::fromUtf8(kHeaderStyle));
    t->verticalHeader()->setStyleSheet(QString::fromUtf8(kHeaderStyle));
}

// The fraction is cut off, not rounded: 12.9 shows as 12. Zero is a real score; a negative rate
// means the line has none.
QString CCDNTestDlg::ScoreText(double rate)
{
    return rate >= 0 ? QString::number(int(rate)) : QStringLiteral("未测试");
}

// Gives an even number from 2 to 30, rounding odd values up: 0 becomes 2, 5 becomes 6, 45 becomes
// 30.
int CCDNTestDlg::RunSeconds(int seconds)
{
    if (seconds <= 0)
        seconds = 2;
    else if (seconds > 30)
        seconds = 30;
    return (seconds + 1) / 2 * 2;
}

void CCDNTestDlg::ShowCDNName()
{
    ZVLOG_WARNING("slotsinputShowCDNName");
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    const QString address = session->GetCdnTestAddr();
    ZVLOG_WARNING("the host addr is:%s", qPrintable(address));
    m_pLastCDNNameLable->setText(address);
    const QString chosen = session->GetCdnName();

    // Copied so that the mutex is not held while the table is rebuilt and signals go out.
    QList<PushCdnInfo> lines;
    {
        std::lock_guard<std::mutex> lock(session->cdnListMutex);
        lines = session->cdnList;
    }
    // An empty list (a failed fetch) leaves the lines shown before.
    if (lines.isEmpty())
        return;
    // The table deletes the old rows' buttons later: they leave the group now, their ids are reused.
    for (QAbstractButton* old : m_pButtonGroup->buttons())
        m_pButtonGroup->removeButton(old);
    m_pCDNList->setRowCount(0);
    m_pCDNList->setRowCount(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        m_pCDNList->setItem(i, 0, Cell(lines.at(i).cdnName));
        m_pCDNList->setItem(i, 1, Cell(ScoreText(lines.at(i).rate)));
        auto* radio = new QRadioButton;
        radio->setStyleSheet(QString::fromUtf8(kRadioStyle));
        // The row number is the button's id, and slotsUpdateCDNName receives it as its argument.
        m_pButtonGroup->addButton(radio, i);
        m_pCDNList->setCellWidget(i, 2, radio);
    }
    // An earlier choice is only marked, not stored again. If its name is no longer listed, no
    // button is checked and the session keeps the name.
    if (!chosen.isEmpty()) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).cdnName == chosen)
                m_pButtonGroup->button(i)->setChecked(true);
        return;
    }
    // With no choice yet the first line becomes the choice. setChecked does not raise
    // buttonClicked, so ChooseLine is called directly.
    m_pButtonGroup->button(0)->setChecked(true);
    ChooseLine(lines.at(0).cdnName);
}

void CCDNTestDlg::ChooseLine(const QString& name)
{
    // Stored before the signal goes out, so a receiver that asks the session gets the new name.
    ZvJavaGlobal::instance()->SetCdnName(name);
    ZVLOG_WARNING("the test g_strCDNName is %s", qPrintable(name));
    emit EventManager::instance()->inputReadyActivityList();
}

void CCDNTestDlg::slotsUpdateCDNName(int row)
{
    if (m_pCDNList->rowCount() == 0 || row < 0 || row >= m_pCDNList->rowCount() || !m_pCDNList->item(row, 0))
        return;
    ChooseLine(m_pCDNList->item(row, 0)->text());
}

void CCDNTestDlg::slotsinputGetCDNError()
{
    // Only remembered here; the next click on the test button acts on it by emptying the list.
    m_bLineError = true;
}

// One button starts and stops. During a run a click only raises the stop flag; the button text
// changes back once the worker has ended.
void CCDNTestDlg::slotsCDNTest()
{
    if (m_iRunning.load() == 1) {
        SetStopFlag(true);
        return;
    }
    // EndRun clears the running mark just before it sets this one, and a click that falls in
    // between is ignored.
    if (!m_bFinished.load())
        return;
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(session->cdnListMutex);
        // After a reported error the list is emptied, which leads to the network message below
        // instead of a test.
        if (m_bLineError)
            session->cdnList.clear();
        count = session->cdnList.size();
    }
    if (count == 0) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                     m_bLineError ? QStringLiteral("网络异常，稍后重试！")
                                                  : QStringLiteral("CDN设置未更新，请联系客服进行处理!!"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    m_pTestCDNBTN->setText(QStringLiteral("停止测速"));
    for (int row = 0; row < m_pCDNList->rowCount(); ++row)
        m_pCDNList->setItem(row, 1, Cell(QStringLiteral("测试中..")));
    // The worker of the last run has ended (finished flag); its thread is collected here.
    if (m_worker.joinable())
        m_worker.join();
    // EndRun leaves the flag raised, so it has to be lowered or the new run would stop at once.
    // This must follow the join, or the old worker could raise it again.
    SetStopFlag(false);
    // Both marks are set before the thread starts; set later, they could overwrite what a quick
    // worker wrote in EndRun.
    m_bFinished = false;
    m_iRunning = 1;
    m_worker = std::thread(&CCDNTestDlg::RunTest, this, RunSeconds(m_iTestSeconds));
}

void CCDNTestDlg::RunTest(int seconds)
{
    if (WaitForLines()) {
        ZvJavaGlobal* session = ZvJavaGlobal::instance();
        // A copy, because the tests take seconds each and the mutex must stay free for the GUI
        // thread.
        QList<PushCdnInfo> lines;
        {
            std::lock_guard<std::mutex> lock(session->cdnListMutex);
            lines = session->cdnList;
        }
        for (int i = 0; i < lines.size(); ++i)
            TestLine(i, lines.at(i).pushUrl, lines.at(i).cdnName, seconds);
        // Sent after a stopped run as well, so the table is filled again from the stored rates.
        emit EventManager::instance()->inputUpdateCDNName();
    }
    EndRun();
}

// Looks at the list before the stop flag, so a filled list gives true even when a stop is pending;
// TestLine then marks each line as stopped.
bool CCDNTestDlg::WaitForLines()
{
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    const uint64_t start = platform::GetTickCount64();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(session->cdnListMutex);
            if (!session->cdnList.isEmpty())
                return true;
        }
        if (StopFlag() || platform::GetTickCount64() - start >= kLineWaitMs)
            return false;
        platform::Sleep(kPollMs);
    }
}

void CCDNTestDlg::TestLine(int index, const QString& url, const QString& name, int seconds)
{
    const std::string pushUrl = url.toStdString();
    int result = kNoTestStream;
    double score = RtmpPubDetect::kFailedScore;
    // Checked before connecting, so after a stop the remaining lines are passed over quickly.
    if (StopFlag()) {
        result = kStopped;
    } else if (m_frames.IsEmpty()) {
        ZVLOG_WARNING("the test stream has no frame; the line is not tested");
    } else {
        RtmpPubDetect detect(pushUrl, seconds);
        // The packets point into m_frames, which must stay loaded until this call returns.
        result = detect.start(pushUrl, m_frames.Packets());
        score = detect.GetSendRate();
    }
    if (result == kStopped)
        ZVLOG_WARNING("cdn test abort.");
    else
        ZVLOG_WARNING("the dbRate is:%f", score);

    // The list may have been replaced during the run: the result goes to the same line only.
    double shown = score;
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    {
        std::lock_guard<std::mutex> lock(session->cdnListMutex);
        if (index < session->cdnList.size() && session->cdnList[index].pushUrl == url &&
            session->cdnList[index].cdnName == name) {
            PushCdnInfo& line = session->cdnList[index];
            // A stopped test keeps the earlier rate: a line that had 40 still shows 40.
            if (result != kStopped)
                line.rate = score;
            line.testResult = result;
            shown = line.rate;
        } else if (result == kStopped) {
            // The line is gone from the list and was not measured, so -1 makes the table show it
            // as untested.
            shown = -1.0;
        }
    }
    // Emitted with the mutex released, so a receiver called directly may lock the list.
    emit EventManager::instance()->inputUpdateCDNRate(name, shown);
}

void CCDNTestDlg::EndRun()
{
    SetStopFlag(true);
    m_iRunning = 0;
    // Set last, since from here on a click may join this thread and start the next one.
    m_bFinished = true;
    // A new run may start between here and the reset: the text follows the state then.
    QMetaObject::invokeMethod(this, [this] {
        if (m_iRunning.load() == 0)
            m_pTestCDNBTN->setText(QStringLiteral("开始测速"));
    }, Qt::QueuedConnection);
}

// Matches by name, so lines that share a name all get this score until slotsUpdateCDNInfo fills
// the column by position.
void CCDNTestDlg::UpdateDetectRsp(QString strCDNName, double dbRate)
{
    for (int row = 0; row < m_pCDNList->rowCount(); ++row) {
        QTableWidgetItem* name = m_pCDNList->item(row, 0);
        if (name && name->text() == strCDNName)
            m_pCDNList->setItem(row, 1, Cell(ScoreText(dbRate)));
    }
}

void CCDNTestDlg::slotsUpdateCDNInfo()
{
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    const QString address = session->GetCdnTestAddr();
    m_pLastCDNNameLable->setText(address);
    ZVLOG_WARNING("the host addr is:%s", qPrintable(address));
    std::lock_guard<std::mutex> lock(session->cdnListMutex);
    // The list may have changed length since the table was built, so both bounds are checked.
    for (int i = 0; i < session->cdnList.size() && i < m_pCDNList->rowCount(); ++i)
        m_pCDNList->setItem(i, 1, Cell(ScoreText(session->cdnList.at(i).rate)));
}

void CCDNTestDlg::StopAndJoin()
{
    if (!m_worker.joinable())
        return;
    // The worker's calls into this dialog are queued and do not need the thread that blocks here.
    SetStopFlag(true);
    m_worker.join();
}

void CCDNTestDlg::closeEvent(QCloseEvent* event)
{
    // Cut first, so that results arriving while the worker winds down no longer reach the table.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    StopAndJoin();
    // Both the stop request and EndRun leave the flag raised; it is lowered only after the join,
    // when no worker can miss it.
    SetStopFlag(false);
    // Has to follow the join, because a running test reads these frames.
    m_frames.Release();
    event->accept();
}
