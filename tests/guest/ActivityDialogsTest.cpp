// The live-activity dialogs on their own: the create dialog's editors and the order of its checks
// (one request at most, the reply ends the wait), the information dialog's times in a fixed time
// zone, its states and its update, and the live push panel's texts and copy buttons.
#include "core/EventManager.h"
#include "core/events/ActivityEvents.h"
#include "service/ZvJavaGlobal.h"
#include "tests/support/EventCatch.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/WaitFor.h"
#include "ui/guest/ZvActivityInfoDlg.h"
#include "ui/guest/ZvCreateActivityDlg.h"
#include "ui/guest/ZvRtmpLiveInfo.h"
#include "ui/layout/DefDateTimeEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>

namespace {

using zvtest::EventCatch;

// Searches all descendants by object name and type. Callers dereference the result without a
// check, so the names passed in must be the ones the dialog gives its editors.
DefDateTimeEdit* Editor(QWidget* dialog, const char* name)
{
    return dialog->findChild<DefDateTimeEdit*>(QLatin1String(name));
}

QPushButton* Button(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

// Every test leaves the session logged out, as it found it.
class LoggedIn {
public:
    explicit LoggedIn(bool on) { ZvJavaGlobal::instance()->SetLoggedIn(on); }
    // Also runs when an ASSERT leaves the test early or a loop goes on to its next case, so the
    // shared session never carries a login over. It sets false rather than the earlier value.
    ~LoggedIn() { ZvJavaGlobal::instance()->SetLoggedIn(false); }
};

// Local time pinned to UTC+8 for one test.
class ShanghaiTime {
public:
    // The old value is read in the initializer, before the body overwrites the variable.
    ShanghaiTime() : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", "Asia/Shanghai");
        // The C library keeps its own copy of the zone, and tzset makes it read TZ again. Without
        // this, local times could still use the earlier zone.
        tzset();
    }
    ~ShanghaiTime()
    {
        // qgetenv gives an empty array for an unset variable, so that case removes TZ again
        // instead of leaving it set to an empty string.
        if (m_old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

// The texts end in Z, so Qt::ISODate reads them as UTC and the result does not depend on the
// pinned zone: "2019-01-01T00:00:00Z" gives 1546300800000.
qint64 UtcMs(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODate).toMSecsSinceEpoch();
}

} // namespace

TEST(CreateActivityDlgTest, EditorsStartAtNowAndTheExpiryFollowsTheEnd)
{
    // A second of slack, so that a start cut to whole seconds does not count as earlier than the
    // moment read here.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    ZvCreateActivityDlg dialog;
    const QDateTime start = Editor(&dialog, "startDateTimeEdit")->dateTime();
    EXPECT_GE(start, before);
    EXPECT_LE(start, QDateTime::currentDateTime());
    EXPECT_EQ(start.secsTo(Editor(&dialog, "endDateTimeEdit")->dateTime()), 1800);
    // daysTo compares the dates alone and would accept any time of day. The next check fixes the
    // time too: three days plus the half hour between start and end, 261000 seconds after the
    // start.
    EXPECT_EQ(Editor(&dialog, "endDateTimeEdit")->dateTime().daysTo(Editor(&dialog, "expireDateTimeEdit")->dateTime()), 3);
    EXPECT_EQ(start.secsTo(Editor(&dialog, "expireDateTimeEdit")->dateTime()), 3 * 86400 + 1800);

    // A new end takes the expiry along; a free edit of the expiry holds until the end moves again.
    const QDateTime noon(QDate(2031, 5, 6), QTime(12, 0));
    Editor(&dialog, "endDateTimeEdit")->setDateTime(noon);
    EXPECT_EQ(Editor(&dialog, "expireDateTimeEdit")->dateTime(), QDateTime(QDate(2031, 5, 9), QTime(12, 0)));
    Editor(&dialog, "expireDateTimeEdit")->setDateTime(QDateTime(QDate(2031, 6, 1), QTime(8, 0)));
    EXPECT_EQ(Editor(&dialog, "expireDateTimeEdit")->dateTime(), QDateTime(QDate(2031, 6, 1), QTime(8, 0)));
    // The expiry is computed afresh from the end, not shifted by the same minute: the hand-set 1
    // June 08:00 becomes 9 May 12:01, not 1 June 08:01.
    Editor(&dialog, "endDateTimeEdit")->setDateTime(noon.addSecs(60));
    EXPECT_EQ(Editor(&dialog, "expireDateTimeEdit")->dateTime(), QDateTime(QDate(2031, 5, 9), QTime(12, 1)));
}

TEST(CreateActivityDlgTest, ChecksRunInOrderAndOnlyAValidFormIsSent)
{
    // Read once, so all cases share one base. Two hours ahead keeps the future times in the future
    // however slowly the loop runs.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime future = now.addSecs(7200);
    // The range in the past has its end an hour after its start and still gets the text about the
    // end, so that message covers more than a wrong order. The logged-out case is otherwise valid,
    // which leaves the login as the one reason to refuse it.
    struct Case {
        const char* what;
        QString name;
        QDateTime start, end, expiry;
        bool loggedIn;
        QString message;   // empty: sent
    } cases[] = {
        {"no name", "", future, future.addSecs(600), future.addDays(3), true, "请输入活动名称"},
        {"start equals end", "A", future, future, future.addDays(3), true, "结束时间必须大于开始时间"},
        {"both in the past", "A", now.addSecs(-7200), now.addSecs(-3600), now.addDays(3), true,
         "结束时间必须大于开始时间"},
        {"expiry a minute before the end", "A", future, future.addSecs(600), future.addSecs(540), true,
         "过期时间必须大于结束时间"},
        {"logged out", "A", future, future.addSecs(600), future.addDays(3), false, "未登录状态下，无法创建活动"},
        {"blank name passes", "   ", future, future.addSecs(600), future.addDays(3), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoggedIn session(c.loggedIn);
        ZvCreateActivityDlg dialog;
        dialog.findChild<QLineEdit*>("m_pActivityName")->setText(c.name);
        Editor(&dialog, "startDateTimeEdit")->setDateTime(c.start);
        Editor(&dialog, "endDateTimeEdit")->setDateTime(c.end);
        // Must be set last, because moving the end resets the expiry to three days later. Set any
        // earlier, the expiry a minute before the end (540 against 600 seconds) would be
        // overwritten and that case would pass the check.
        Editor(&dialog, "expireDateTimeEdit")->setDateTime(c.expiry);
        EventCatch<CCreateActivityInfo> sent(&EventManager::inputCreateActivity);
        // Has to exist before the click: a refused form opens its message box inside click(), and
        // something must answer it for the click to return.
        zvtest::MessageBoxAnswerer boxes;
        Button(&dialog, "m_pOK")->click();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes.Texts(), QStringList(c.message));
            EXPECT_EQ(boxes.Buttons(), QStringList("Ok"));
            EXPECT_EQ(sent.count(), 0);
            // A refused form must not start the wait, or the user could not correct it and press
            // again.
            EXPECT_FALSE(dialog.IsWaiting());
            continue;
        }
        EXPECT_TRUE(boxes.Texts().isEmpty());
        // Stops the test here when nothing was sent, since the lines below read the first entry.
        ASSERT_EQ(sent.count(), 1);
        EXPECT_EQ(sent.at(0).name, c.name);   // not trimmed
        EXPECT_EQ(sent.at(0).startTime, c.start.toString("yyyy-MM-dd hh:mm:ss"));
        EXPECT_EQ(sent.at(0).endTime, c.end.toString("yyyy-MM-dd hh:mm:ss"));
        EXPECT_EQ(sent.at(0).expireTime, c.expiry.toString("yyyy-MM-dd hh:mm:ss"));
        EXPECT_TRUE(sent.at(0).memberName.isEmpty());
        // A second press while waiting sends nothing more.
        Button(&dialog, "m_pOK")->click();
        // No reply has been emitted, so the wait begun by the first press still holds.
        EXPECT_EQ(sent.count(), 1);
    }
}

TEST(CreateActivityDlgTest, AReplyEndsTheWaitAFailureStaysAndSuccessRefreshesTheListAndAccepts)
{
    LoggedIn session(true);
    ZvCreateActivityDlg dialog;
    // The editors keep their defaults, now and half an hour later, which pass the checks, so a
    // name is all the form needs.
    dialog.findChild<QLineEdit*>("m_pActivityName")->setText("发布会");
    EventCatch<CCreateActivityInfo> sent(&EventManager::inputCreateActivity);
    QSignalSpy refresh(EventManager::instance(), &EventManager::inputReadyActivityList);
    zvtest::MessageBoxAnswerer boxes;
    // exec() blocks until the dialog closes, so the presses and replies are queued first and run
    // once its event loop starts.
    QTimer::singleShot(0, &dialog, [&] {
        Button(&dialog, "m_pOK")->click();
        // The failure's message box is answered before the emit returns.
        emit EventManager::instance()->outputCreateActivity({10010, QStringLiteral("活动名称重复"), {}});
        EXPECT_FALSE(dialog.IsWaiting());
        // After the failure the dialog is still open and takes a second press, which is why two
        // requests are counted below.
        Button(&dialog, "m_pOK")->click();
        EXPECT_TRUE(dialog.IsWaiting());
        emit EventManager::instance()->outputCreateActivity({0, QStringLiteral("成功"), {}});
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(boxes.Texts(), QStringList("活动名称重复"));
    EXPECT_EQ(sent.count(), 2);
    // Two replies but one refresh: the failure does not ask for the list again.
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_FALSE(dialog.IsWaiting());
}

TEST(ActivityInfoDlgTest, ShowsServiceTimesInLocalTimeAndTheStateText)
{
    ShanghaiTime zone;
    // State 2 has no text of its own and must leave the label empty.
    struct Case {
        int state;
        QString text;
    } cases[] = {{1, "正常"}, {0, "禁播"}, {-1, "删除"}, {-2, "过期"}, {2, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Activity a;
        a.id = 18446744073709551000ull;
        a.name = QStringLiteral("开幕式");
        a.startTime = quint64(UtcMs("2019-01-01T00:00:00Z"));
        a.endTime = quint64(UtcMs("2019-01-01T02:30:00Z")) + 999;   // milliseconds are cut, not rounded
        // This is 2 January 08:00 local, while three days after the end would be 4 January 10:30,
        // so the two sources cannot be confused.
        a.recordExpire = quint64(UtcMs("2019-01-02T00:00:00Z"));
        a.state = c.state;
        ZvActivityInfoDlg dialog;
        EXPECT_EQ(dialog.parent(), nullptr);
        dialog.SetActivityInfo(a);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("m_strName")->text(), a.name);
        EXPECT_EQ(Editor(&dialog, "startDateTimeEdit")->text(), "2019-01-01 08:00:00");
        EXPECT_EQ(Editor(&dialog, "endDateTimeEdit")->text(), "2019-01-01 10:30:00");
        // The activity's own expiry wins over the three days the end would give.
        EXPECT_EQ(Editor(&dialog, "expireDateTimeEdit")->text(), "2019-01-02 08:00:00");
        EXPECT_EQ(dialog.findChild<QLabel*>("m_iIsLive")->text(), c.text);
    }
}

TEST(ActivityInfoDlgTest, ConfirmSendsTheFormAsItStandsAndTheReplyDecides)
{
    ShanghaiTime zone;
    Activity a;
    // Beyond the signed 64-bit range, and a double would round it to 2^64. The sent id is compared
    // with it below, so a lossy conversion on the way would show.
    a.id = 18446744073709551000ull;
    a.name = QStringLiteral("开幕式");
    a.startTime = quint64(UtcMs("2019-01-01T00:00:00Z"));
    a.endTime = quint64(UtcMs("2019-01-01T02:00:00Z"));
    a.recordExpire = quint64(UtcMs("2019-01-04T02:00:00Z"));
    ZvActivityInfoDlg dialog;
    dialog.SetActivityInfo(a);
    dialog.findChild<QLineEdit*>("m_strName")->setText(QStringLiteral("闭幕式"));
    // An end before the start is sent unchanged; the expiry moves with the end but is not sent.
    Editor(&dialog, "endDateTimeEdit")->setDateTime(QDateTime(QDate(2018, 12, 31), QTime(20, 0)));
    // 31 December 20:00 plus three days, across the turn of the year.
    EXPECT_EQ(Editor(&dialog, "expireDateTimeEdit")->text(), "2019-01-03 20:00:00");

    EventCatch<CUpdateActivityInfo> sent(&EventManager::inputUpdateActivity);
    QSignalSpy refresh(EventManager::instance(), &EventManager::inputReadyActivityList);
    zvtest::MessageBoxAnswerer boxes;
    // Queued before exec() for the same reason as in the create dialog's test. The first reply
    // fails and leaves the dialog open, the second closes it.
    QTimer::singleShot(0, &dialog, [&] {
        Button(&dialog, "m_pOK")->click();
        emit EventManager::instance()->outputUpdateActivity({10005, QStringLiteral("活动不存在")});
        Button(&dialog, "m_pOK")->click();
        emit EventManager::instance()->outputUpdateActivity({0, QStringLiteral("成功")});
    });
    dialog.exec();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(boxes.Texts(), QStringList("活动不存在"));
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent.at(0).id, a.id);
    EXPECT_EQ(sent.at(0).name, QStringLiteral("闭幕式"));
    // Times go out as local text, not as the milliseconds that came in: midnight UTC is sent as
    // 08:00.
    EXPECT_EQ(sent.at(0).startTime, "2019-01-01 08:00:00");
    EXPECT_EQ(sent.at(0).endTime, "2018-12-31 20:00:00");
    EXPECT_EQ(refresh.count(), 1);
}

TEST(RtmpLiveInfoTest, SpeedConnectionsAndStatusTexts)
{
    ZvRtmpLiveInfo panel;
    auto* speed = panel.findChild<QLabel*>("m_pstSpeed");
    auto* count = panel.findChild<QLabel*>("m_pstConnectCount");
    auto* status = panel.findChild<QLabel*>("m_pRTMPStauts");
    // The initial text has no space before the unit, unlike the texts set by a speed event.
    EXPECT_EQ(speed->text(), "0kbps");
    EXPECT_EQ(count->text(), "0");
    EXPECT_EQ(status->text(), "关闭");
    // The number is shown with up to six significant digits: 1234.5678 becomes 1234.57, and
    // 2500000 turns to exponent form.
    const struct {
        double kbps;
        const char* shown;
    } speeds[] = {{0, "0 kbps"}, {1500, "1500 kbps"}, {812.5, "812.5 kbps"}, {1234.5678, "1234.57 kbps"},
                  {2500000, "2.5e+06 kbps"}};
    for (const auto& s : speeds) {
        emit EventManager::instance()->outputGetRtmpSpeed(s.kbps, 3);
        EXPECT_EQ(speed->text(), QLatin1String(s.shown));
    }
    // The 4 shown comes from this event, not from the 3 sent along with the speeds.
    emit EventManager::instance()->inputRtmpConnectInfo({0, 4, 1000});
    EXPECT_EQ(count->text(), "4");
}

TEST(RtmpLiveInfoTest, AddressesFollowTheLiveAndOnlyFilledButtonsCopy)
{
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    Activity current;
    current.id = 7;
    current.urlGroup.pushUrl = QStringLiteral("rtmp://push.example/live/act7?key=s3");
    current.urlGroup.rtmpUrl = QStringLiteral("rtmp://play.example/live/act7");
    current.urlGroup.hdlUrl = QStringLiteral("http://play.example/live/act7.flv");
    current.urlGroup.hlsUrl = QStringLiteral("http://play.example/live/act7.m3u8");
    current.urlGroup.recordUrl = QStringLiteral("http://play.example/rec/act7.m3u8");
    current.urlGroup.iframeUrl = QStringLiteral("http://play.example/page/7");
    // Setting the session's activity does not fill the panel by itself; the buttons stay empty
    // until the encoder reports a start.
    session->SetActivity(current);
    ZvRtmpLiveInfo panel;
    // A known text on the clipboard makes an unwanted copy visible.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Button(&panel, "m_pushButtonWeb_3")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");   // an empty address copies nothing

    // Fresh play addresses count only while a push runs.
    Activity fresh;
    fresh.urlGroup.hdlUrl = QStringLiteral("http://cdn2.example/act7.flv");
    fresh.urlGroup.pushUrl = QStringLiteral("rtmp://elsewhere/live/x");
    emit EventManager::instance()->inputUpdateActivityInfo(fresh);
    EXPECT_TRUE(Button(&panel, "m_pushButtonHDL")->text().isEmpty());

    // The start report switches the status text and fills the buttons from the session's activity.
    emit EventManager::instance()->inputRTMPEncodeStauts({0, false, true, QStringLiteral("x264")});
    EXPECT_EQ(panel.findChild<QLabel*>("m_pRTMPStauts")->text(), "开启");
    // This button carries the push address.
    EXPECT_EQ(Button(&panel, "m_pushButtonWeb_3")->text(), current.urlGroup.pushUrl);
    Button(&panel, "m_pushButtonWeb_3")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), current.urlGroup.pushUrl);

    // The status event alone is not what the test relies on here: the session's running flag is
    // raised before the same update is sent again, and now it is taken.
    session->SetLiveRunning(true);
    emit EventManager::instance()->inputUpdateActivityInfo(fresh);
    EXPECT_EQ(Button(&panel, "m_pushButtonHDL")->text(), fresh.urlGroup.hdlUrl);
    // The fresh activity has no HLS address, and that blank replaces the old one instead of
    // leaving it on show. The push address is treated differently and survives the update.
    EXPECT_TRUE(Button(&panel, "m_pushButtonHLS")->text().isEmpty());
    EXPECT_EQ(Button(&panel, "m_pushButtonWeb_3")->text(), current.urlGroup.pushUrl);   // kept
    session->SetLiveRunning(false);

    // A speed other than zero, so that the return to "0 kbps" on stop can be seen.
    emit EventManager::instance()->outputGetRtmpSpeed(900, 0);
    emit EventManager::instance()->inputRTMPEncodeStauts({0, false, false, QStringLiteral("x264")});
    EXPECT_EQ(panel.findChild<QLabel*>("m_pRTMPStauts")->text(), "关闭");
    EXPECT_EQ(panel.findChild<QLabel*>("m_pstSpeed")->text(), "0 kbps");
    for (const char* name : {"m_pushButtonHDL", "m_pushButtonHLS", "m_pushButtonHLS2_2", "m_pushButtonWeb",
                             "m_pushButtonWeb_3", "m_pushButtonWeb_4"})
        EXPECT_TRUE(Button(&panel, name)->text().isEmpty()) << name;
    Activity none;
    // The session is shared by the whole process, so a blank activity is put back for the tests
    // that follow.
    session->SetActivity(none);
}
