// The service session: the token rule of the list accessors, what a local logout
// keeps, the push list, one instance for racing first users, and the accessors
// used from several threads at once (run under ThreadSanitizer too).
#include "service/ZvJavaGlobal.h"

#include "core/ZvIniConfig.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// One object serves the whole test process, so whatever a test sets is still there for the next
// one. That is why the tests begin and end with ResetSession.
ZvJavaGlobal* Session()
{
    return ZvJavaGlobal::instance();
}

// Back to a fresh session: no login, no lists, no activity.
void ResetSession()
{
    ZvJavaGlobal* s = Session();
    // ClearSession alone is not enough: it keeps the guest list, the activity, the account and
    // password, the CDN name, the last token and session and the CDN test address. Each of those
    // is reset separately below.
    s->ClearSession();
    s->ClearAllAppList();
    s->ClearActivity();
    s->SetAccount(QString());
    s->SetPassword(QString());
    s->SetCdnName(QString());
    s->SetLastToken(QString());
    s->SetLastSession(QString());
    s->SetCdnTestAddr(QString());
}

Activity Named(const char* name, quint64 id)
{
    Activity a;
    a.name = QString::fromUtf8(name);
    a.id = id;
    return a;
}

using Getter = std::function<int(QList<Activity>&)>;
using Setter = std::function<int(QList<Activity>&)>;

// Pairs a getter with its setter under a name for the trace, so one test body can apply the token
// rule to several lists.
struct GuardedList {
    const char* name;
    Getter get;
    Setter set;
};

std::vector<GuardedList> GuardedLists()
{
    // The lambdas capture this pointer by value; a reference to the local variable would dangle
    // once the function returns.
    ZvJavaGlobal* s = Session();
    return {
        {"ready", [s](QList<Activity>& l) { return s->GetReadyList(l); },
         [s](QList<Activity>& l) { return s->SetReadyList(l); }},
        {"live", [s](QList<Activity>& l) { return s->GetLiveList(l); },
         [s](QList<Activity>& l) { return s->SetLiveList(l); }},
        {"allApp", [s](QList<Activity>& l) { return s->GetAllAppList(l); },
         [s](QList<Activity>& l) { return s->SetAllAppList(l); }},
    };
}

} // namespace

TEST(JavaGlobal, ListsAnswerOnlyWhileTheTokenIsSet)
{
    for (const GuardedList& list : GuardedLists()) {
        SCOPED_TRACE(list.name);
        // Every round needs a session without a token, and the round before has left loggedIn set
        // and entries in its list.
        ResetSession();

        // Before any login: -1, neither list changes.
        QList<Activity> out{Named("kept", 1)};
        EXPECT_EQ(list.get(out), -1);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].name, "kept");
        QList<Activity> in{Named("一", 2), Named("二", 3)};
        // The refused call must leave the entries with the caller; the same list is handed over
        // again below once there is a token.
        EXPECT_EQ(list.set(in), -1);
        EXPECT_EQ(in.size(), 2);

        // Logged in: the setter takes the entries over and leaves the caller's list empty.
        Session()->SetToken("tok-1");
        EXPECT_EQ(list.set(in), 0);
        EXPECT_TRUE(in.isEmpty());
        QList<Activity> got;
        ASSERT_EQ(list.get(got), 0);
        ASSERT_EQ(got.size(), 2);
        EXPECT_EQ(got[1].name, "二");
        EXPECT_EQ(got[1].id, 3u);
        QList<Activity> replacement{Named("三", 4)};
        EXPECT_EQ(list.set(replacement), 0);
        // `got` still holds two entries from the earlier call. Ending with one shows that the
        // getter replaces the list and does not append, and that the setter replaced the stored
        // one.
        ASSERT_EQ(list.get(got), 0);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].id, 4u);

        // A lost session empties the token but keeps loggedIn: the lists refuse again.
        Session()->SetLoggedIn(true);
        Session()->SetToken(QString());
        QList<Activity> after{Named("mine", 9)};
        EXPECT_EQ(list.get(after), -1);
        EXPECT_EQ(after[0].id, 9u);
        EXPECT_EQ(list.set(after), -1);
        EXPECT_EQ(after.size(), 1);
    }
    ResetSession();
}

TEST(JavaGlobal, ClearingListsAndTheActivityIgnoresTheToken)
{
    ResetSession();
    // The setters refuse without a token, so one is needed to get entries in. It is removed before
    // the clearing and put back afterwards, because the getters would otherwise return -1 and
    // prove nothing.
    Session()->SetToken("tok");
    QList<Activity> apps{Named("guest", 5)};
    QList<Activity> lives{Named("sub", 6)};
    ASSERT_EQ(Session()->SetAllAppList(apps), 0);
    ASSERT_EQ(Session()->SetLiveList(lives), 0);
    Session()->SetToken(QString());
    EXPECT_EQ(Session()->ClearAllAppList(), 0);
    EXPECT_EQ(Session()->ClearLiveList(), 0);
    Session()->SetToken("tok");
    QList<Activity> out;
    ASSERT_EQ(Session()->GetAllAppList(out), 0);
    // An empty guarded list is a successful answer of 0, unlike the push list, where empty means
    // -1.
    EXPECT_TRUE(out.isEmpty());
    ASSERT_EQ(Session()->GetLiveList(out), 0);
    EXPECT_TRUE(out.isEmpty());

    Activity onAir = Named("直播", 42);
    onAir.liveEndTick = 123456;
    onAir.liveCheckExempt = true;
    onAir.interactEnable = 1;
    EXPECT_EQ(Session()->SetActivity(onAir), 0);
    // Resets only part of the activity: the id, the end tick and the exemption go, while the name
    // and interactEnable stay. Code that asks whether an activity is set must look at the id, not
    // at the name.
    EXPECT_EQ(Session()->ClearActivity(), 0);
    Activity now;
    EXPECT_EQ(Session()->GetActivity(now), 0);
    EXPECT_EQ(now.id, 0u);
    EXPECT_EQ(now.liveEndTick, 0);
    EXPECT_FALSE(now.liveCheckExempt);
    EXPECT_EQ(now.name, "直播");          // the rest stays
    EXPECT_EQ(now.interactEnable, 1);
    ResetSession();
}

TEST(JavaGlobal, PushListNeedsEntriesNotALogin)
{
    ResetSession();
    Session()->SetToken("tok");
    QList<PushItem> out{{"x", "rtmp://x"}};
    QList<PushItem> none;
    // Storing an empty list is accepted; it is how the push list is emptied.
    EXPECT_EQ(Session()->SetPushList(none), 0);
    EXPECT_EQ(Session()->GetPushList(out), -1);   // empty: -1 even when logged in
    EXPECT_EQ(out.size(), 1);

    Session()->SetToken(QString());
    // With the token gone, the result depends only on whether there are entries. As with the other
    // setters, the caller's list is taken over and left empty.
    QList<PushItem> in{{"默认", "rtmp://127.0.0.1/live/a"}, {"备用", "rtmp://127.0.0.1/live/b"}};
    EXPECT_EQ(Session()->SetPushList(in), 0);      // no token needed
    EXPECT_TRUE(in.isEmpty());
    ASSERT_EQ(Session()->GetPushList(out), 0);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[1].name, "备用");
    EXPECT_EQ(out[1].uri, "rtmp://127.0.0.1/live/b");
    ResetSession();
}

TEST(JavaGlobal, LocalLogoutKeepsWhatTheDialogsAndTheNextLoginNeed)
{
    ResetSession();
    ZvJavaGlobal* s = Session();
    // Each value set here differs from its cleared state, so the checks after the logout can tell
    // kept from cleared. The calls down to the live list fill what must go; the guest list and
    // what follows it must stay.
    s->SetLoggedIn(true);
    s->SetAppKey("key");
    s->SetLoginName("abc");
    s->SetLoginPassword("pw");
    s->SetUpdateServerUrl("http://u");
    s->SetApiVersion("1.0.0");
    s->SetToken("tok-2");
    s->SetSession("ses-2");
    s->SetKeepaliveInterval(30);
    s->SetIsPrivate(1);
    s->SetPrivateFlag(true);
    s->SetActivityLive(true);
    QList<PushItem> push{{"p", "rtmp://p"}};
    s->SetPushList(push);
    QList<Activity> ready{Named("r", 1)}, lives{Named("l", 2)}, apps{Named("a", 3)};
    // This has to come after SetToken: without a token these setters refuse, and the later checks
    // for empty lists would pass without testing anything.
    s->SetReadyList(ready);
    s->SetLiveList(lives);
    s->SetAllAppList(apps);
    s->SetAccount("abc");
    s->SetPassword("pw");
    s->SetCdnName("本地线路");
    // These differ from the current tok-2 and ses-2, so the checks show that the old pair survives
    // unchanged and is not overwritten by the pair being cleared.
    s->SetLastToken("tok-1");
    s->SetLastSession("ses-1");
    s->SetActivity(Named("on air", 77));
    s->SetCdnTestAddr("127.0.0.1");
    s->SetInteractIp("10.0.0.1");
    s->SetInteractPort(19100);
    s->SetDirectorPushUrl("rtmp://d");

    s->ClearSession();

    EXPECT_FALSE(s->IsLoggedIn());
    for (const QString& cleared : {s->GetAppKey(), s->GetLoginName(), s->GetLoginPassword(),
                                   s->GetUpdateServerUrl(), s->GetApiVersion(), s->GetToken(), s->GetSession()})
        EXPECT_TRUE(cleared.isEmpty()) << cleared.toStdString();
    EXPECT_EQ(s->GetKeepaliveInterval(), 0);
    EXPECT_EQ(s->GetIsPrivate(), 0);
    EXPECT_FALSE(s->GetPrivateFlag());
    EXPECT_FALSE(s->IsActivityLive());
    QList<PushItem> pushOut;
    // The push list does not depend on the token, so -1 here means that its entries are really
    // gone.
    EXPECT_EQ(s->GetPushList(pushOut), -1);

    EXPECT_EQ(s->GetAccount(), "abc");
    EXPECT_EQ(s->GetPassword(), "pw");
    EXPECT_EQ(s->GetCdnName(), "本地线路");
    EXPECT_EQ(s->GetLastToken(), "tok-1");
    EXPECT_EQ(s->GetLastSession(), "ses-1");
    Activity now;
    s->GetActivity(now);
    EXPECT_EQ(now.id, 77u);
    EXPECT_EQ(s->GetCdnTestAddr(), "127.0.0.1");
    EXPECT_EQ(s->GetInteractIp(), "10.0.0.1");
    EXPECT_EQ(s->GetInteractPort(), 19100);
    EXPECT_EQ(s->GetDirectorPushUrl(), "rtmp://d");
    // The ready and live lists went; the guest list stays (seen once a token is back).
    s->SetToken("tok-3");
    QList<Activity> out;
    ASSERT_EQ(s->GetReadyList(out), 0);
    EXPECT_TRUE(out.isEmpty());
    ASSERT_EQ(s->GetLiveList(out), 0);
    EXPECT_TRUE(out.isEmpty());
    ASSERT_EQ(s->GetAllAppList(out), 0);
    EXPECT_EQ(out.size(), 1);
    ResetSession();
}

TEST(JavaGlobal, ServiceHostAndCaFileComeFromTheSettings)
{
    zvtest::TempFolder dir;
    // Makes the temporary folder the place where config.ini is looked for, so the test neither
    // reads nor changes real settings.
    SetExeDirectoryForTesting(dir.Path().toStdString());
    EXPECT_TRUE(Session()->GetServerHost().isEmpty());
    const QString ini = dir.FilePath("config.ini");
    WriteIniValue(ini, "config", "service_host", "127.0.0.1:8443");
    WriteIniValue(ini, "config", "service_ca_file", "/etc/zv/ca.pem");
    // The same call returned an empty host a moment ago, so the setting is read again on each
    // request and not remembered from the first.
    EXPECT_EQ(Session()->GetServerHost(), "127.0.0.1:8443");
    EXPECT_EQ(Session()->GetServerCaFile(), "/etc/zv/ca.pem");
    // The folder is about to go out of scope, so the directory must not keep pointing into it for
    // later tests.
    SetExeDirectoryForTesting(std::string());
}

TEST(JavaGlobal, ThreadsShareOneSessionSafely)
{
    ResetSession();
    // Holds the threads at the start line. Without it the first could finish its 300 rounds before
    // the last is created, and little would overlap.
    std::atomic<bool> go{false};
    // Sized in advance, and each thread writes only its own element, so no lock is needed; the
    // elements are read after the joins.
    std::vector<ZvJavaGlobal*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) {
            }
            seen[size_t(t)] = ZvJavaGlobal::instance();
            ZvJavaGlobal* s = seen[size_t(t)];
            for (int i = 0; i < 300; ++i) {
                // Writers of the kinds the worker, the GUI and the guest links do...
                switch (t % 4) {
                case 0:
                    s->SetToken(i % 2 ? QStringLiteral("tok") : QString());
                    s->SetSession(QStringLiteral("ses-%1").arg(i));
                    break;
                case 1: {
                    QList<Activity> l{Named("a", quint64(i))};
                    // Other threads set and clear the token meanwhile, so either result is right
                    // and none is checked. A setter that succeeds empties `l`, so the next ones
                    // may store an empty list.
                    s->SetReadyList(l);
                    s->SetAllAppList(l);
                    s->SetLiveList(l);
                    s->ClearActivity();
                    break;
                }
                case 2: {
                    QList<PushItem> p{{"n", "u"}};
                    s->SetPushList(p);
                    s->SetActivity(Named("on air", quint64(i)));
                    s->SetCdnTestAddr(QStringLiteral("addr"));
                    // cdnList is a public member without accessors here, so the caller has to hold
                    // cdnListMutex itself. The lock ends with the braces of this case, before the
                    // readers below run.
                    std::lock_guard<std::mutex> lock(s->cdnListMutex);
                    s->cdnList.append(PushCdnInfo());
                    break;
                }
                default:
                    s->ClearSession();
                    s->ClearAllAppList();
                    break;
                }
                // ...and readers.
                QList<Activity> out;
                // What is read depends on timing and is ignored; the reads are there to meet the
                // writers, so that a missing lock shows as a crash or a ThreadSanitizer report.
                s->GetReadyList(out);
                s->GetAllAppList(out);
                QList<PushItem> push;
                s->GetPushList(push);
                Activity a;
                s->GetActivity(a);
                (void)s->GetToken().size();
                (void)s->GetSession().size();
                (void)s->GetCdnTestAddr();
            }
        });
    }
    go = true;
    for (std::thread& t : threads)
        t.join();
    for (ZvJavaGlobal* s : seen)
        EXPECT_EQ(s, Session());
    {
        std::lock_guard<std::mutex> lock(Session()->cdnListMutex);
        // Threads 2 and 6 take the appending branch, 300 times each, which makes 600. A lost
        // append would lower the count, and so would ClearSession in threads 3 and 7 if it touched
        // this list. The sum also needs the list to be empty at the start, so it is cleared again
        // below.
        EXPECT_EQ(Session()->cdnList.size(), 2 * 300);
        Session()->cdnList.clear();
    }
    ResetSession();
}
