// The service worker against the stand-in: its ticks (version check, login,
// live-time check, refresh) driven one by one, the keep-alive's end of a lost
// session, the event-bus requests, and the whole node running its own threads:
// auto-login, keep-alives, a lost session, a stop that a silent service cannot
// hold, and no secret in the log or the settings.
#include "ServiceEventLog.h"
#include "ServiceFixture.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvVersionInfo.h"
#include "core/events/ActivityEvents.h"
#include "core/events/LoginEvents.h"
#include "service/ZvJavaInterActiveFilter.h"
#include "service/ZvJavaJsonThread.h"
#include "platform/ZvClock.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/WaitFor.h"

#include <glog/logging.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

using servicetest::ServiceEventLog;
using zvstandin::StandInScript;

namespace {

const char* kLogin = "/cloud/services/client/auth/loginByPC";
const char* kKeepAlive = "/cloud/services/user/keepalive";
const char* kLiveTime = "/cloud/services/activity/checkLiveTime";
const char* kLogout = "/cloud/services/client/auth/logout";

class ServiceWorkerTest : public servicetest::ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        g_strProductVersion = "6.0.0.515";
        WriteConfig("ZELVO_APP_ADDRESS", "http://127.0.0.1");
        WriteConfig("ZELVO_APP_PORT", QString::number(standIn.Port()));
    }
    ZvJavaGlobal* Session() { return ZvJavaGlobal::instance(); }
};

Activity OnAir(quint64 id, int interact, int multi)
{
    Activity a;
    a.id = id;
    a.name = QStringLiteral("直播%1").arg(id);
    a.interactEnable = interact;
    a.hasMultiList = multi;
    return a;
}

ActivityEvents::SendActivityInfo Start(const Activity& a, bool start = true)
{
    ActivityEvents::SendActivityInfo info;
    info.bStart = start;
    info.activity = a;
    return info;
}

} // namespace

TEST_F(ServiceWorkerTest, TheFirstTicksCheckTheVersionThenLogIn)
{
    ZvJavaJsonThread worker;
    Session()->SetVersionCheckRequested(true);
    AskForLogin("abc", "pw-abc-1");
    ServiceEventLog events;

    worker.slotsJavaJson();   // the version check, and nothing else
    EXPECT_EQ(standIn.Count("/UpdateServer/services/version/get_latest"), 1);
    EXPECT_EQ(standIn.Count(kLogin), 0);
    EXPECT_FALSE(Session()->IsVersionCheckRequested());

    worker.slotsJavaJson();   // the login
    EXPECT_EQ(events.Events(),
              QStringList({"inputLoginStatus 0", "inputRemoteLogin", "inputCDNTest", "NotifyMsg 用户 abc 登录成功. 0",
                           "signalUpdateActivityInfo", "inputReadyActivityList", "setBtnText abc",
                           "setLoginDlgEnable 1", "inputLoginStatus 2", "inputLoginName abc"}));
    EXPECT_EQ(Session()->GetLoginName(), "abc");
    EXPECT_EQ(Session()->GetLoginPassword(), "pw-abc-1");
    EXPECT_FALSE(Session()->IsLoginRequested());

    // Logged in: a new request without the button waits, and stays asked for.
    events.Clear();
    Session()->SetLoginRequested(true);
    worker.slotsJavaJson();
    EXPECT_EQ(standIn.Count(kLogin), 1);
    EXPECT_TRUE(Session()->IsLoginRequested());
    EXPECT_TRUE(events.Events().isEmpty());
}

TEST_F(ServiceWorkerTest, AManualLoginEndsThePreviousSessionAfterItSucceeds)
{
    ZvJavaJsonThread worker;
    AskForLogin("abc", "pw-abc-1");
    worker.slotsJavaJson();
    const QString first = Session()->GetSession();
    ASSERT_FALSE(first.isEmpty());

    // A failing manual login keeps the session in force and ends nothing.
    AskForLogin("abc", "wrong", true);
    ServiceEventLog events;
    worker.slotsJavaJson();
    EXPECT_EQ(events.Matching("inputLoginStatus"), QStringList({"inputLoginStatus 0", "inputLoginStatus 1"}));
    EXPECT_EQ(events.Matching("setLoginDlgEnable"), QStringList("setLoginDlgEnable 1"));
    EXPECT_EQ(events.Events().last(), "inputLoginName abc");
    EXPECT_EQ(Session()->GetSession(), first);
    EXPECT_EQ(standIn.Count(kLogout), 0);

    // A successful one logs the previous session out, and only that one.
    AskForLogin("abc", "pw-abc-1", true);
    worker.slotsJavaJson();
    const QString second = Session()->GetSession();
    EXPECT_NE(second, first);
    EXPECT_EQ(Session()->GetLastSession(), first);
    EXPECT_FALSE(Session()->IsManualLogin());
    ASSERT_EQ(standIn.Count(kLogout), 1);
    EXPECT_TRUE(standIn.Requests(kLogout)[0].body.contains(first.toUtf8()));
    EXPECT_EQ(standIn.Service().Sessions(), QStringList(second));
}

TEST_F(ServiceWorkerTest, AnActivityOnAirIsRefreshedEveryFifthTickAndCheckedEveryFiftieth)
{
    ZvJavaJsonThread worker;
    AskForLogin("abc", "pw-abc-1");
    worker.slotsJavaJson();
    const quint64 id = standIn.Service().AddActivity({});
    Session()->SetLiveRunning(true);
    ServiceEventLog events;
    worker.slotsSendActivity(Start(OnAir(id, 1, 1)));
    EXPECT_EQ(events.Events(), QStringList({QStringLiteral("inputMulitActivityList %1").arg(id), "inputGetActivity 1"}));
    EXPECT_TRUE(Session()->IsActivityLive());

    events.Clear();
    for (int tick = 1; tick <= 5; ++tick) {
        worker.slotsJavaJson();
        EXPECT_EQ(events.Events().isEmpty(), tick < 5) << tick;
    }
    EXPECT_EQ(events.Events(), QStringList({QStringLiteral("inputGetAllApp %1").arg(id),
                                            QStringLiteral("inputMulitActivityList %1").arg(id),
                                            QStringLiteral("inputUpdateLiveInfo %1").arg(id)}));
    for (int tick = 6; tick < 50; ++tick)
        worker.slotsJavaJson();
    EXPECT_EQ(standIn.Count(kLiveTime), 0);
    worker.slotsJavaJson();   // the 50th
    EXPECT_EQ(standIn.Count(kLiveTime), 1);
    EXPECT_TRUE(Session()->IsActivityLive());

    // The live time is over: the next check stops the activity.
    standIn.Service().SetLiveTimeOver(id, true);
    events.Clear();
    for (int tick = 1; tick <= 50; ++tick)
        worker.slotsJavaJson();
    EXPECT_EQ(events.Matching("inputStopActivity"), QStringList("inputStopActivity 0"));
    EXPECT_FALSE(Session()->IsActivityLive());
    EXPECT_EQ(worker.TickFifty(), 0);
}

TEST_F(ServiceWorkerTest, APrivateServiceIsNeverCheckedAndTheGuestListNeedsALivePush)
{
    ZvJavaJsonThread worker;
    AskForLogin("abc", "pw-abc-1");
    worker.slotsJavaJson();
    Session()->SetIsPrivate(1);
    worker.slotsSendActivity(Start(OnAir(77, 1, 0)));   // private: only the flag
    EXPECT_TRUE(Session()->IsActivityLive());
    Activity current;
    Session()->GetActivity(current);
    EXPECT_EQ(current.id, 0u);
    ServiceEventLog events;
    for (int tick = 0; tick < 60; ++tick)
        worker.slotsJavaJson();
    EXPECT_EQ(standIn.Count(kLiveTime), 0);
    EXPECT_TRUE(events.Matching("inputGetAllApp").isEmpty());   // the private start took no activity over
    EXPECT_EQ(events.Matching("inputUpdateLiveInfo").size(), 12);
    worker.slotsCheckoutActivity();                              // private: ignored too
    EXPECT_EQ(standIn.Count(kLiveTime), 0);

    // Stopping the activity ends the refreshes.
    worker.slotsSendActivity(Start(OnAir(77, 1, 0), false));
    events.Clear();
    for (int tick = 0; tick < 10; ++tick)
        worker.slotsJavaJson();
    EXPECT_TRUE(events.Events().isEmpty());
}

TEST_F(ServiceWorkerTest, AnImmediateCheckStopsAnActivityWhoseTimeIsOver)
{
    ZvJavaJsonThread worker;
    AskForLogin("abc", "pw-abc-1");
    worker.slotsJavaJson();
    const quint64 id = standIn.Service().AddActivity({});
    worker.slotsSendActivity(Start(OnAir(id, 0, 0)));
    ServiceEventLog events;
    worker.slotsCheckoutActivity();
    EXPECT_TRUE(events.Events().isEmpty());
    standIn.Service().SetLiveTimeOver(id, true);
    worker.slotsCheckoutActivity();
    EXPECT_EQ(events.Events(), QStringList("inputStopActivity 0"));
    EXPECT_FALSE(Session()->IsActivityLive());
    EXPECT_EQ(standIn.Count(kLiveTime), 2);
}

// A push whose server stays away asks for the check before each of its connect attempts, every
// 2 s: each is made, and the log says so once, then with one count every 10 s.
TEST_F(ServiceWorkerTest, ChecksAskedByAFailingPushAreAllMadeAndLoggedOnceThenCountedEveryTenSeconds)
{
    platform::ManualClock clock(9000000);
    platform::ScopedTestClock useClock(&clock);
    zvtest::ProgramLog log;
    SetExeDirectoryForTesting(folder.Path().toStdString());  // the log stays where it started
    ZvJavaJsonThread worker;
    AskForLogin("abc", "pw-abc-1");
    worker.slotsJavaJson();
    const quint64 id = standIn.Service().AddActivity({});
    worker.slotsSendActivity(Start(OnAir(id, 0, 0)));
    const int checksBefore = standIn.Count(kLiveTime);
    for (int attempt = 0; attempt < 30; ++attempt) {
        worker.slotsCheckoutActivity();
        clock.Advance(2000);
    }
    EXPECT_EQ(standIn.Count(kLiveTime) - checksBefore, 30);
    QStringList lines;
    for (const QString& line : log.Text(ZV_LOG_WARNING).split('\n'))
        if (line.contains(QStringLiteral("ZvJavaJsonThread::slotsCheckoutActivity:")))
            lines << line;
    // At 0, 10, 20, 30, 40 and 50 s, each after the first with the 4 checks before it; the flush
    // writes the count of the last period.
    ASSERT_EQ(lines.size(), 7) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] CheckActivityTime"))) << lines[0].toStdString();
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral("] CheckActivityTime [and 4 more like it in the last 10000 ms, not logged]")))
            << lines[i].toStdString();
    EXPECT_TRUE(lines[6].contains(QStringLiteral("[4 more of this line in the last "))) << lines[6].toStdString();
}

TEST_F(ServiceWorkerTest, ALostSessionEndsOnceAndStopsTheKeepAlives)
{
    ZvJavaJsonThread worker;
    AskForLogin("abc", "pw-abc-1");
    worker.slotsJavaJson();
    worker.slotsSendActivity(Start(OnAir(5, 0, 0)));
    ServiceEventLog events;
    worker.KeeLiveCheck();
    EXPECT_TRUE(events.Events().isEmpty());

    ASSERT_TRUE(standIn.Service().DropSession(Session()->GetSession()));
    worker.KeeLiveCheck();
    EXPECT_EQ(events.Events(),
              QStringList({"inputLoginStatus 3", "inputLoginName abc", "inputStopActivity 1"}));
    EXPECT_TRUE(Session()->GetToken().isEmpty());
    EXPECT_TRUE(Session()->GetSession().isEmpty());
    EXPECT_EQ(Session()->GetKeepaliveInterval(), 0);
    EXPECT_FALSE(Session()->IsActivityLive());
    EXPECT_TRUE(Session()->IsLoggedIn());
    QList<Activity> lists;
    EXPECT_EQ(Session()->GetReadyList(lists), -1);
    // A keep-alive that gets no reply is tried again later and changes nothing.
    events.Clear();
    AskForLogin("abc", "pw-abc-1", true);
    worker.slotsJavaJson();
    StandInScript closed;
    closed.action = StandInScript::Close;
    standIn.Script(kKeepAlive, closed);
    worker.KeeLiveCheck();
    EXPECT_TRUE(events.Matching("inputStopActivity").isEmpty());
    EXPECT_FALSE(Session()->GetToken().isEmpty());
}

TEST_F(ServiceWorkerTest, BusRequestsChangeOnlyWhatTheyMay)
{
    ZvJavaJsonThread worker;
    QList<PushItem> push{{"默认推流", "rtmp://127.0.0.1/live/push1"}};
    Session()->SetPushList(push);
    ServiceEventLog events;
    worker.slotsReadyPrivateActivityList();
    EXPECT_EQ(events.Events(), QStringList("outputReadyPrivateActivityList 1"));

    // A login over the bus while an activity is on air only asks for the activity.
    Session()->SetActivityLive(true);
    Session()->SetToken("tok");
    LoginEvents::struLogin request{"key", "name", "secret", 1};
    events.Clear();
    worker.slotsInputLogin(request);
    EXPECT_EQ(events.Events(), QStringList("inputActivityInfo"));
    EXPECT_EQ(Session()->GetToken(), "tok");
    // Otherwise the session is ended locally and the fields taken.
    Session()->SetActivityLive(false);
    worker.slotsInputLogin(request);
    EXPECT_TRUE(Session()->GetToken().isEmpty());
    EXPECT_EQ(Session()->GetAppKey(), "key");
    EXPECT_EQ(Session()->GetLoginName(), "name");
    EXPECT_EQ(Session()->GetLoginPassword(), "secret");
    EXPECT_TRUE(Session()->IsRememberPassword());
}

TEST_F(ServiceWorkerTest, TheNodeLogsInKeepsAliveAndEndsALostSession)
{
    standIn.Service().AddPackage("setup.bin", "package bytes");
    ServiceEventLog events;
    AskForLogin("abc", "pw-abc-1");
    ZvJavaInterActiveFilter node(40);
    node.SetName("java", 0);
    ASSERT_EQ(node.Start(), 0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return events.Matching("inputLoginStatus 2").size() == 1; }, 20000));
    ASSERT_TRUE(standIn.WaitForCount(kKeepAlive, 3));
    EXPECT_EQ(standIn.Requests(kKeepAlive)[0].body, "{\n\n\"session\" : \"" + Session()->GetSession().toUtf8() + "\"\n}");

    // The download runs on the worker's own thread, asked for over the bus.
    emit EventManager::instance()->inputBeginDownload("http://" + standIn.HostPort() + "/download/setup.bin");
    ASSERT_TRUE(zvtest::WaitFor([&] { return !events.Matching("finished").isEmpty(); }, 20000));
    EXPECT_EQ(events.Matching("finished"), QStringList("finished 1"));

    // The service forgets the session: status 3 once, and no keep-alive after it.
    ASSERT_TRUE(standIn.Service().DropSession(Session()->GetSession()));
    ASSERT_TRUE(zvtest::WaitFor([&] { return !events.Matching("inputStopActivity").isEmpty(); }, 20000));
    const int sent = standIn.Count(kKeepAlive);
    const int passes = node.Worker()->KeepAlivePasses();
    ASSERT_TRUE(zvtest::WaitFor([&] { return node.Worker()->KeepAlivePasses() >= passes + 5; }, 20000));
    EXPECT_EQ(standIn.Count(kKeepAlive), sent);
    EXPECT_EQ(events.Matching("inputLoginStatus 3").size(), 1);
    EXPECT_EQ(events.Matching("inputStopActivity"), QStringList("inputStopActivity 1"));

    // Stop after a manual login again: the session is logged out and ended locally.
    AskForLogin("abc", "pw-abc-1", true);
    ASSERT_TRUE(zvtest::WaitFor([&] { return events.Matching("inputLoginStatus 2").size() == 2; }, 20000));
    const QString live = Session()->GetSession();
    node.Stop();
    EXPECT_EQ(node.Worker(), nullptr);
    EXPECT_FALSE(standIn.Service().Sessions().contains(live));
    EXPECT_TRUE(Session()->GetToken().isEmpty());
    EXPECT_FALSE(Session()->IsLoggedIn());
}

TEST_F(ServiceWorkerTest, ASilentServiceHoldsNeitherTheLoginNorTheStop)
{
    StandInScript silent;
    silent.action = StandInScript::Silent;
    {
        // The login waits on a service that never answers; the stop does not.
        standIn.Script(kLogin, silent);
        AskForLogin("abc", "pw-abc-1");
        ZvJavaInterActiveFilter node(40);
        node.SetName("java", 0);
        ASSERT_EQ(node.Start(), 0);
        ASSERT_TRUE(standIn.WaitForCount(kLogin, 1));
        node.Stop();
        EXPECT_EQ(node.Worker(), nullptr);
        EXPECT_FALSE(Session()->IsLoggedIn());
    }
    standIn.ClearScripts();
    {
        // Logged in, then the keep-alive and the logout meet silence: the stop
        // waits for the logout's own time-out only.
        ServiceEventLog events;
        AskForLogin("abc", "pw-abc-1");
        ZvJavaInterActiveFilter node(40);
        node.SetName("java", 0);
        ASSERT_EQ(node.Start(), 0);
        ASSERT_TRUE(zvtest::WaitFor([&] { return events.Matching("inputLoginStatus 2").size() == 1; }, 20000));
        const int before = standIn.Count(kKeepAlive);
        standIn.Script(kKeepAlive, silent);
        standIn.Script(kLogout, silent);
        ASSERT_TRUE(standIn.WaitForCount(kKeepAlive, before + 1));
        node.Stop();
        EXPECT_EQ(standIn.Count(kLogout), 1);
        EXPECT_TRUE(Session()->GetToken().isEmpty());
        EXPECT_TRUE(events.Matching("inputLoginStatus 3").isEmpty());
    }
}

TEST_F(ServiceWorkerTest, NoSecretReachesTheLogOrTheSettingsInClear)
{
    char program[] = "/opt/zv/ZVCorvanta";
    char* argv[] = {program, nullptr};
    InitLogging(1, argv);
    Session()->SetRememberPassword(true);
    ServiceEventLog events;
    AskForLogin("abc", "pw-abc-1");
    {
        ZvJavaInterActiveFilter node(40);
        node.SetName("java", 0);
        ASSERT_EQ(node.Start(), 0);
        ASSERT_TRUE(zvtest::WaitFor([&] { return events.Matching("inputLoginStatus 2").size() == 1; }, 20000));
        ASSERT_TRUE(standIn.WaitForCount(kKeepAlive, 2));
        // A failed login too.
        AskForLogin("abc", "pw-wrong-9", true);
        ASSERT_TRUE(zvtest::WaitFor([&] { return events.Matching("inputLoginStatus 1").size() == 1; }, 20000));
        node.Stop();
    }
    ZvFlushLogs();
    QStringList secrets = {"pw-abc-1", "pw-wrong-9"};
    for (const zvstandin::StandInRecord& r : standIn.Requests(kLogout))
        secrets << QString::fromUtf8(r.body).section('"', 3, 3) << QString::fromUtf8(r.body).section('"', 7, 7);
    ASSERT_EQ(secrets.size(), 4);   // the token and session of the logout at the stop
    QByteArray everything;
    QDirIterator it(folder.Path(), QDir::Files, QDirIterator::Subdirectories);
    int logs = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.fileName().endsWith("credential.key"))
            continue;
        logs += file.fileName().contains("/log/") ? 1 : 0;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        everything += file.readAll();
    }
    FLAGS_logtostderr = true;   // back to stderr before the folder goes
    EXPECT_GT(logs, 0);
    EXPECT_TRUE(everything.contains("the login name2 is:abc"));
    for (const QString& secret : secrets) {
        ASSERT_FALSE(secret.isEmpty());
        EXPECT_FALSE(everything.contains(secret.toUtf8())) << secret.toStdString();
    }
}
