// The dispatch-message dialog: guests followed from presence events, sends to one or all over the
// event bus, the table rows, and the log file lines, in a temporary working folder.
#include "core/EventManager.h"
#include "core/events/DblmRequestKinds.h"
#include "shell/ZVDispatchMsgDlg.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// One captured database request. The two enums are kept as plain ints, so expectations can compare
// them with numbers.
struct Request {
    uint64_t id;
    int kind;
    int feed;
    QString text;
};

// Gives each test a temporary working folder and a recorder on the event bus. The folder is
// switched in SetUp, before any test builds its dialog, because the dialog's log path is taken
// from the current folder.
class DispatchMsgDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(m_work.Path());
        // No receiver object is passed, so the lambda runs directly inside the emit and m_sent is
        // filled by the time a click returns. It also means Qt will not drop the connection when
        // the fixture dies.
        m_connection = QObject::connect(EventManager::instance(), &EventManager::signalDBRequest,
                                        [this](uint64_t id, E_DBLM_REQ_TYPE kind, E_DBLM_RTMP_TYPE feed,
                                               const QString& text) { m_sent.push_back({id, kind, feed, text}); });
    }
    void TearDown() override
    {
        // The event manager outlives the fixture; left connected, the lambda would write into a
        // destroyed m_sent on the next request.
        QObject::disconnect(m_connection);
        QDir::setCurrent(m_previousFolder);
    }

    static QStringList Targets(const ZVDispatchMsgDlg& d)
    {
        QStringList out;
        for (int i = 0; i < d.m_pDispatchComBox->count(); ++i)
            out << d.m_pDispatchComBox->itemText(i);
        return out;
    }
    // The columns are time, target and text. QTableWidget::item gives null for a missing cell, so
    // the row must exist before this is called.
    static QStringList Row(const ZVDispatchMsgDlg& d, int row)
    {
        QStringList out;
        for (int c = 0; c < 3; ++c)
            out << d.m_pDispatchMsgTableWidget->item(row, c)->text();
        return out;
    }
    // Reads the file while the dialog is still open, so a line counts only once it has reached the
    // disk. The file must exist even when nothing was logged. Lines are split but not trimmed, so
    // trailing spaces survive.
    static QStringList LogLines(const ZVDispatchMsgDlg& d)
    {
        QFile f(d.LogFilePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    static void Send(ZVDispatchMsgDlg& d, const QString& text)
    {
        d.m_pDispatchMsglineEdit->setText(text);
        d.m_pSendMsgButton->click();
    }
    static void Presence(long long id, const QString& name, bool online)
    {
        emit EventManager::instance()->NotifyApps(id, name, online);
    }

    zvtest::TempFolder m_work;
    QString m_previousFolder;
    QMetaObject::Connection m_connection;
    std::vector<Request> m_sent;
};

// Checks the shape only: 9999-99-99 99:99:99 would match too.
const QRegularExpression kStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));

// The steps build on each other in one dialog. The entry for everyone exists only while a guest is
// online, so the last departure empties the list.
TEST_F(DispatchMsgDlgTest, TargetsFollowPresenceByAscendingId)
{
    ZVDispatchMsgDlg d;
    struct Step {
        long long id;
        const char* name;
        bool online;
        QStringList targets;
    } steps[] = {
        {30, "王五", true, {"所有", "王五"}},
        {10, "张三", true, {"所有", "张三", "王五"}},
        {10, "改名", true, {"所有", "张三", "王五"}}, // online again keeps the first name
        {99, "nobody", false, {"所有", "张三", "王五"}}, // unknown guest going offline
        {30, "王五", false, {"所有", "张三"}},
        {10, "张三", false, {}},
    };
    for (const Step& s : steps) {
        // Moves off entry 0 first, so that the return to it can be seen even when the step changes
        // no target. With an empty list this selects -1, which is harmless.
        d.m_pDispatchComBox->setCurrentIndex(d.m_pDispatchComBox->count() - 1); // a named guest selected
        Presence(s.id, s.name, s.online);
        EXPECT_EQ(Targets(d), s.targets) << s.id << s.online;
        EXPECT_EQ(d.m_pDispatchComBox->currentIndex(), s.targets.isEmpty() ? -1 : 0); // back on "所有"
    }
}

TEST_F(DispatchMsgDlgTest, EmptyTextOrNoGuestAsksAndSendsNothing)
{
    ZVDispatchMsgDlg d;
    // Must be in place before the first Send, since the boxes come up inside the click.
    zvtest::MessageBoxAnswerer boxes;
    Send(d, "");
    Send(d, "开始准备");
    Presence(5, "guest", true);
    Send(d, "");
    // The text is checked before the target: the first send lacks both and is asked for text, the
    // second has text but no guest, the third has a guest but no text.
    EXPECT_EQ(boxes.Texts(), (QStringList{"请输入字幕", "请选择发送对象", "请输入字幕"}));
    EXPECT_TRUE(m_sent.empty());
    EXPECT_EQ(d.m_pDispatchMsgTableWidget->rowCount(), 0);
    EXPECT_TRUE(LogLines(d).isEmpty());
}

TEST_F(DispatchMsgDlgTest, SendingToAllReachesEveryGuestWithOneRowAndLine)
{
    ZVDispatchMsgDlg d;
    Presence(20, "李四", true);
    Presence(7, "张三", true);
    Send(d, "  ");
    ASSERT_EQ(m_sent.size(), 2u);
    // Guest 7 joined last but is served first: sending follows ascending ids, not arrival.
    EXPECT_EQ(m_sent[0].id, 7u);
    EXPECT_EQ(m_sent[1].id, 20u);
    for (const Request& r : m_sent) {
        EXPECT_EQ(r.kind, 4);
        EXPECT_EQ(r.feed, 2);
        EXPECT_EQ(r.text, "  "); // spaces are text, sent unchanged
    }
    ASSERT_EQ(d.m_pDispatchMsgTableWidget->rowCount(), 1);
    const QStringList row = Row(d, 0);
    EXPECT_TRUE(kStamp.match(row[0]).hasMatch()) << qPrintable(row[0]);
    EXPECT_EQ(row.mid(1), (QStringList{"所有", "  "}));
    EXPECT_EQ(d.m_pDispatchMsgTableWidget->item(0, 1)->foreground().color(), QColor(255, 165, 0));
    EXPECT_EQ(d.m_pDispatchMsgTableWidget->item(0, 2)->toolTip().contains("  "), true);
    EXPECT_EQ(d.m_pDispatchMsglineEdit->text(), "");
    // Stamp, two spaces, target, two spaces, text. The text is itself two spaces, hence four at
    // the end.
    EXPECT_EQ(LogLines(d), QStringList{row[0] + "  所有    "});
}

TEST_F(DispatchMsgDlgTest, SendingToANameReachesTheLowerIdOnly)
{
    ZVDispatchMsgDlg d;
    Presence(41, "主持人", true);
    Presence(12, "主持人", true);
    Presence(3, "嘉宾", true);
    ASSERT_EQ(Targets(d), (QStringList{"所有", "嘉宾", "主持人", "主持人"}));
    // Entry 3 is the second of the equal names, guest 41. The target is looked up by its text, so
    // the message still goes to guest 12, the lowest id with that name.
    d.m_pDispatchComBox->setCurrentIndex(3);
    Send(d, "请看镜头");
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].id, 12u);
    EXPECT_EQ(Row(d, 0).mid(1), (QStringList{"主持人", "请看镜头"}));
    EXPECT_EQ(d.m_pDispatchMsgTableWidget->item(0, 1)->foreground().color(), QColor(0xcb, 0xcb, 0xcb));
    EXPECT_EQ(LogLines(d), QStringList{Row(d, 0)[0] + "  主持人  请看镜头"});
}

TEST_F(DispatchMsgDlgTest, AMessageThatReachedNobodyIsMarkedAndKept)
{
    ZVDispatchMsgDlg d;
    Presence(8, "导演助理", true);
    // Guest 8 stays online, but the renamed entry matches no guest name, so the lookup finds
    // nobody.
    d.m_pDispatchComBox->setItemText(1, "已离线"); // a target no guest answers to any more
    d.m_pDispatchComBox->setCurrentIndex(1);
    Send(d, "回到座位");
    EXPECT_TRUE(m_sent.empty());
    ASSERT_EQ(d.m_pDispatchMsgTableWidget->rowCount(), 1);
    EXPECT_EQ(Row(d, 0).mid(1), (QStringList{"已离线", "[未发送] 回到座位"}));
    EXPECT_EQ(d.m_pDispatchMsglineEdit->text(), "回到座位"); // kept for another try
    EXPECT_EQ(LogLines(d), QStringList{Row(d, 0)[0] + "  已离线  [未发送] 回到座位"});
}

TEST_F(DispatchMsgDlgTest, OnlyGuestNoticesAreRecordedAndNoneClearsTheTypedText)
{
    ZVDispatchMsgDlg d;
    d.m_pDispatchMsglineEdit->setText("写到一半");
    // The second argument decides: 0 leaves no row or log line, 1 records the notice.
    emit EventManager::instance()->NotifyMsg("导播键盘插入并开启", 0);
    emit EventManager::instance()->NotifyMsg("嘉宾 <b>张三</b>\r\n上线", 1);
    EXPECT_EQ(d.m_pDispatchMsglineEdit->text(), "写到一半");
    ASSERT_EQ(d.m_pDispatchMsgTableWidget->rowCount(), 1);
    EXPECT_EQ(Row(d, 0).mid(1), (QStringList{"系统", "嘉宾 <b>张三</b>\r\n上线"}));
    EXPECT_EQ(d.m_pDispatchMsgTableWidget->item(0, 1)->foreground().color(), QColor(0, 255, 0));
    // Qt tooltips render markup, so the text is escaped there, while the table cell keeps it raw.
    EXPECT_TRUE(d.m_pDispatchMsgTableWidget->item(0, 2)->toolTip().contains("&lt;b&gt;"));
    // A notice is logged without stamp or target, and its line break is removed.
    EXPECT_EQ(LogLines(d), QStringList{"嘉宾 <b>张三</b>上线"});
}

TEST_F(DispatchMsgDlgTest, GuestNamesWithLineBreaksStayOnOneLogLine)
{
    ZVDispatchMsgDlg d;
    // The name carries a line break followed by text shaped like a log record; written raw, it
    // would pass for a second entry.
    Presence(1, "假\r\n2020-01-01 00:00:00  所有  伪造", true);
    d.m_pDispatchComBox->setCurrentIndex(1);
    Send(d, "你好");
    ASSERT_EQ(m_sent.size(), 1u);
    const QStringList lines = LogLines(d);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("  假2020-01-01 00:00:00  所有  伪造  你好")) << qPrintable(lines[0]);
}

TEST_F(DispatchMsgDlgTest, RunsStartedInTheSameSecondShareOneLogFile)
{
    std::unique_ptr<ZVDispatchMsgDlg> first, second;
    // A retry can leave the files of an earlier pair behind, which is why the last name in the
    // sorted listing is read below.
    do { // retry when the two constructions straddle a second
        first = std::make_unique<ZVDispatchMsgDlg>();
        second = std::make_unique<ZVDispatchMsgDlg>();
    } while (first->LogFilePath() != second->LogFilePath());
    EXPECT_TRUE(first->LogFilePath().startsWith(QDir(m_work.Path()).absoluteFilePath("MsgLogFile/")));
    EXPECT_TRUE(first->LogFilePath().endsWith(".log"));
    emit EventManager::instance()->NotifyMsg("第一条", 1);
    first.reset();
    second.reset();
    QDir folder(m_work.FilePath("MsgLogFile"));
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    QFile f(folder.filePath(files.last()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Both dialogs heard the one notice and each wrote it. Two lines show that neither overwrote
    // the other's.
    EXPECT_EQ(f.readAll(), QByteArray("第一条\n第一条\n"));
}

} // namespace
