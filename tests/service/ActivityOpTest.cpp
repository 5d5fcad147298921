// The live-activity requests against the service stand-in (request bodies, the paged ready list
// in and out of order, a lost page, CDN lines) and the reply parsers' edge cases on small bodies.
#include "service/ZvActivityOp.h"

#include "core/EventManager.h"
#include "tests/support/EventCatch.h"
#include "service/PushCdnInfo.h"
#include "service/ZvJavaGlobal.h"
#include "service/ZvLogin.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/WaitFor.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using servicetest::ServiceFixture;

namespace {

template <typename T> using Catch = zvtest::EventCatch<T>;

const QByteArray kReady = "/cloud/services/activity/readyList";

// A body that is not a JSON object gives an empty object, so a missing or broken body shows up as
// absent keys in the checks and not as a crash.
QJsonObject BodyOf(const zvstandin::StandInRecord& record)
{
    return QJsonDocument::fromJson(record.body).object();
}

class ActivityOpTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        for (int i = 0; i < 3; ++i) {
            zvstandin::StandInActivity a;
            a.name = QStringLiteral("活动%1").arg(i + 1);
            // Started a minute ago and ending in an hour, so each activity is running for as long
            // as a test lasts.
            a.startTime = QDateTime::currentMSecsSinceEpoch() - 60000;
            a.endTime = QDateTime::currentMSecsSinceEpoch() + 3600000;
            // Kept in the order of adding, which is also the order the published lists are
            // compared with.
            ids << standIn.Service().AddActivity(a);
        }
        // One activity to a page turns the three activities into pages 1, 2 and 3.
        standIn.Service().SetPageSize(1);
        AskForLogin("abc", "pw-abc-1");
        ZvLogin login;
        // A failure here ends SetUp, and gtest then skips the test body, which would otherwise use
        // a null op.
        ASSERT_EQ(login.Login(), 0);
        // Drops the records of the login, so that index 0 and the counts in a test refer to its
        // own requests.
        standIn.ClearRequests();
        op = std::make_unique<ZvActivityOp>();
    }

    // Keeps the list's order, so comparing the result with ids checks the page order as well as
    // the content.
    QList<quint64> Ids(const ActivityEvents::CReadyActivityOutputInfo& info) const
    {
        QList<quint64> out;
        for (const Activity& a : info.activityList)
            out << a.id;
        return out;
    }

    QList<quint64> ids;
    std::unique_ptr<ZvActivityOp> op;
};

TEST_F(ActivityOpTest, ReadyListPagesAnsweredOutOfOrderArePublishedOnceInPageOrder)
{
    // Page 1 comes last, page 3 first.
    zvstandin::StandInScript late;
    late.serviceReply = true;
    late.delayMs = 600;
    // The script is chosen by text in the body because the page requests share one path. Page 3
    // has no script and is not held back, page 2 waits 300 ms and page 1 600 ms.
    standIn.ScriptForBody(kReady, "\"page\":1", late);
    late.delayMs = 300;
    standIn.ScriptForBody(kReady, "\"page\":2", late);

    Catch<ActivityEvents::CReadyActivityOutputInfo> published(&EventManager::outputReadyActivityList);
    emit EventManager::instance()->inputReadyActivityList();
    ASSERT_TRUE(zvtest::WaitFor([&] { return published.count() > 0; }, 10000));
    // Taken before the second refresh, so the count of four below covers the first refresh alone.
    const QList<zvstandin::StandInRecord> requests = standIn.Requests(kReady);
    // A second refresh is published after every answer to the first has come in: by then a
    // second publication of the first list would have been made.
    emit EventManager::instance()->inputReadyActivityList();
    ASSERT_TRUE(zvtest::WaitFor([&] { return published.count() > 1; }, 10000));
    // A second publication of the first list would make this three.
    ASSERT_EQ(published.count(), 2);
    EXPECT_EQ(Ids(published.at(0)), ids);
    EXPECT_EQ(Ids(published.at(1)), ids);

    // One request without a page number, which asks for the total, and then one for each of the
    // three pages.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_FALSE(BodyOf(requests.at(0)).contains("page"));
    QList<int> pages;
    for (int i = 1; i < requests.size(); ++i)
        pages << BodyOf(requests.at(i))["page"].toInt();
    // The order in which the page requests reach the server is not part of what is tested, only
    // that each page is asked for once.
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (QList<int>{1, 2, 3}));
    EXPECT_EQ(BodyOf(requests.at(0))["token"].toString(), ZvJavaGlobal::instance()->GetToken());
    QList<Activity> session;
    ZvJavaGlobal::instance()->GetReadyList(session);
    // Still three after two refreshes: the second list replaces the first in the session, where
    // appending would give six.
    EXPECT_EQ(session.size(), 3);
    // Back at zero once the list is out, so no page is still awaited.
    EXPECT_EQ(op->PageCount(), 0);
}

TEST_F(ActivityOpTest, LostPageGivesUpAfterTheTimeOutAndTheNextRefreshWorks)
{
    // Short enough for the give-up to fall well inside the five-second wait below.
    op->SetPageTimeoutMs(500);
    zvstandin::StandInScript silent;
    silent.action = zvstandin::StandInScript::Silent;
    // Only the first request for page 2 goes unanswered; the second refresh gets its page.
    silent.times = 1;
    standIn.ScriptForBody(kReady, "\"page\":2", silent);

    Catch<ActivityEvents::CReadyActivityOutputInfo> published(&EventManager::outputReadyActivityList);
    emit EventManager::instance()->inputReadyActivityList();
    // The count has to be seen at 3 first. Waiting for 0 alone could succeed before the total had
    // even arrived.
    ASSERT_TRUE(zvtest::WaitFor([&] { return op->PageCount() == 3; }, 10000));
    ASSERT_TRUE(zvtest::WaitFor([&] { return op->PageCount() == 0; }, 5000));
    // Pages 1 and 3 did have answers, but a list with a gap is not published in part.
    EXPECT_EQ(published.count(), 0);

    emit EventManager::instance()->inputReadyActivityList();
    ASSERT_TRUE(zvtest::WaitFor([&] { return published.count() == 1; }, 10000));
    EXPECT_EQ(Ids(published.at(0)), ids);
}

TEST_F(ActivityOpTest, RequestBodiesCarryEscapedTextAndUnsignedIds)
{
    CCreateActivityInfo create;
    // Quotes, a backslash and Chinese text: unless they are escaped and encoded properly, the body
    // does not parse back to the same name.
    create.name = QStringLiteral("say \"hi\" \\ 你好");
    create.startTime = QStringLiteral("2030-01-01 10:00:00");
    create.endTime = QStringLiteral("2030-01-01 11:00:00");
    create.expireTime = QStringLiteral("2030-02-01 10:00:00");
    create.memberName = QStringLiteral("主持");
    Catch<ActivityEvents::CCreateActivityOutputInfo> created(&EventManager::outputCreateActivity);
    emit EventManager::instance()->inputCreateActivity(create);
    emit EventManager::instance()->inputGetAllApp(qlonglong(-2));  // 18446744073709551614 as unsigned
    emit EventManager::instance()->inputUpdateLiveInfo(qlonglong(ids.at(0)));
    // The waits come before the records are read, since at(0) needs a list that is not empty.
    ASSERT_TRUE(zvtest::WaitFor([&] { return standIn.Count("/cloud/services/client/activity/members/all") == 1; }, 10000));
    ASSERT_TRUE(zvtest::WaitFor([&] { return created.count() == 1; }, 10000));

    const QJsonObject body = BodyOf(standIn.Requests("/cloud/services/activity/create").at(0));
    EXPECT_EQ(body["name"].toString(), create.name);
    EXPECT_EQ(body["memberName"].toString(), create.memberName);
    // The exact number of keys catches a field that is dropped from the body or added to it.
    EXPECT_EQ(body.keys().size(), 6);
    const auto created0 = created.at(0);
    EXPECT_EQ(created0.nCode, 0);
    ASSERT_EQ(created0.activityList.size(), 1);
    EXPECT_EQ(created0.activityList.at(0).name, create.name);
    // Checked in the raw bytes, because a JSON number of this size is parsed into a double, which
    // would round it to 18446744073709551616 and hide a wrong last digit.
    EXPECT_TRUE(standIn.Requests("/cloud/services/client/activity/members/all")
                    .at(0)
                    .body.contains("\"id\":18446744073709551614"));
    ASSERT_TRUE(zvtest::WaitFor([&] { return standIn.Count("/cloud/services/activity/updateUrl") == 1; }, 10000));
    // The digits follow the colon directly, so an id sent as a quoted string would not match.
    EXPECT_TRUE(standIn.Requests("/cloud/services/activity/updateUrl")
                    .at(0)
                    .body.contains("\"liveId\":" + QByteArray::number(ids.at(0))));
}

TEST_F(ActivityOpTest, CdnLinesAreStoredUnderTheirLockBeforeTheSignal)
{
    standIn.Service().SetCdnLines(QStringLiteral("10.0.0.9"),
                                  {{QStringLiteral("线路A"), QStringLiteral("rtmp://a/live/key-a")},
                                   {QStringLiteral("线路B"), QStringLiteral("rtmp://b/live/key-b")}});
    QStringList seen;
    // Without a context object the lambda runs directly in the emitting thread. It takes the
    // list's mutex itself, so the emitter must have stored the lines and released the lock before
    // the signal; a lock still held would hang here.
    auto connection = QObject::connect(EventManager::instance(), &EventManager::inputShowCDNName, [&] {
        ZvJavaGlobal* s = ZvJavaGlobal::instance();
        std::lock_guard<std::mutex> lock(s->cdnListMutex);
        for (const PushCdnInfo& line : s->cdnList)
            seen << line.cdnName + "=" + line.pushUrl;
    });
    emit EventManager::instance()->inputCDNTest();
    ASSERT_TRUE(zvtest::WaitFor([&] { return !seen.isEmpty(); }, 10000));
    // EventManager outlives the test and the lambda refers to the local seen, so the connection
    // has to end before seen does.
    QObject::disconnect(connection);
    EXPECT_EQ(seen, (QStringList{"线路A=rtmp://a/live/key-a", "线路B=rtmp://b/live/key-b"}));
    EXPECT_EQ(ZvJavaGlobal::instance()->GetCdnTestAddr(), QStringLiteral("10.0.0.9"));
}

// Parsers on small bodies, without the network.
class ActivityParserTest : public ::testing::Test {
protected:
    // ZvJavaGlobal is one object for the whole process, so without a reset a value such as the
    // chosen CDN name could reach the next test.
    void SetUp() override { servicetest::ResetSession(); }
    ZvActivityOp op;
};

TEST_F(ActivityParserTest, ResultSignalsCarryCodeMessageAndListAsFarAsTheReplyWasRead)
{
    struct Case {
        const char* body;
        int code;
        const char* msg;
        int listSize;
    };
    const QByteArray group =
        R"("urlGroup":{"pushUrl":"p","hlsUrl":"h","hdlUrl":"d","recordUrl":"r","playUrl":"y","iframeUrl":"i"})";
    const QByteArray full = R"({"code":0,"msg":"ok","value":{"id":7,"name":"n","startTime":1,"endTime":2,)"
                            R"("recordExpire":3,"showLiveLogo":0,"isLive":0,"hasMultiList":0,"startRemain":5,)" +
                            group + "}}";
    // The same reply without startRemain: code and message are still reported, but the activity is
    // left out of the list.
    const QByteArray noRemain = QByteArray(full).replace("\"startRemain\":5,", "");
    // The rows hold pointers into noRemain and full, which therefore have to live as long as the
    // loop. Text that is no JSON is reported as code -1 with an empty message.
    const Case cases[] = {
        {"not json", -1, "", 0},
        {R"({"code":5,"msg":"refused"})", 5, "refused", 0},
        {noRemain.constData(), 0, "ok", 0},
        {full.constData(), 0, "ok", 1},
    };
    for (const Case& c : cases) {
        // A new catch for each case starts at zero, so the check for one signal also holds for the
        // replies that fail.
        Catch<ActivityEvents::CCreateActivityOutputInfo> spy(&EventManager::outputCreateActivity);
        op.ParaseCreate(c.body);
        ASSERT_EQ(spy.count(), 1) << c.body;
        const auto out = spy.at(0);
        EXPECT_EQ(out.nCode, c.code) << c.body;
        EXPECT_EQ(out.strMsg, QString::fromUtf8(c.msg)) << c.body;
        EXPECT_EQ(out.activityList.size(), c.listSize) << c.body;
    }

    Catch<ActivityEvents::CSimpleActivityOutputInfo> simple(&EventManager::outputSimpleActivity);
    op.ParaseSimple(R"({"code":0,"msg":"","value":{"id":1,"name":"n","startTime":1,"endTime":2,"recordExpire":3,"state":1}})");
    ASSERT_EQ(simple.count(), 1);
    // Code 0 does not promise an entry: for this value the signal comes with an empty list.
    EXPECT_EQ(simple.at(0).activityList.size(), 0);
}

TEST_F(ActivityParserTest, ListRepliesKeepWhatWasReadBeforeABadElement)
{
    QSignalSpy guests(EventManager::instance(), &EventManager::signalSetAllApp);
    // The second guest has an empty urlGroup and the third none at all; the signal still comes
    // once for the whole reply.
    op.ParaseAllPP(R"({"value":[{"id":1,"memberName":"a","urlGroup":{"hdlUrl":"x"}},)"
                   R"({"id":2,"memberName":"b","urlGroup":{}},{"id":3,"memberName":"c"}]})");
    EXPECT_EQ(guests.count(), 1);

    Catch<ActivityEvents::CMulitListOutputInfo> lives(&EventManager::outputMulitActivityList);
    op.ParaseLiveList(R"({"code":0,"msg":"","value":[{"id":4,"memberName":"m"},{"id":5,"memberName":"n"}]})");
    ASSERT_EQ(lives.count(), 1);
    const auto out = lives.at(0);
    ASSERT_EQ(out.activityList.size(), 2);
    // Here a missing urlGroup does not drop the entry, it only leaves the addresses empty.
    EXPECT_TRUE(out.activityList.at(1).urlGroup.hdlUrl.isEmpty());

    Catch<Activity> addresses(&EventManager::inputUpdateActivityInfo);
    op.ParaseLiveInfo(R"({"value":{"hlsUrl":"a","hdlUrl":"b","recordUrl":"c","playUrl":"d"}})");
    // The reply has no pushUrl and no iframeUrl, and no update is announced for it.
    EXPECT_EQ(addresses.count(), 0);

    // A failed CDN reply still empties the lines and announces it.
    {
        // The block releases the mutex before the parser runs. It is not recursive, so a lock
        // still held would block a parser taking it on this thread.
        ZvJavaGlobal* s = ZvJavaGlobal::instance();
        std::lock_guard<std::mutex> lock(s->cdnListMutex);
        // One line is put in first, so that an empty list afterwards proves it was cleared.
        s->cdnList = {PushCdnInfo()};
    }
    QSignalSpy cdn(EventManager::instance(), &EventManager::inputShowCDNName);
    op.ParaseCDNTest(R"({"code":1})");
    EXPECT_EQ(cdn.count(), 1);
    std::lock_guard<std::mutex> lock(ZvJavaGlobal::instance()->cdnListMutex);
    EXPECT_TRUE(ZvJavaGlobal::instance()->cdnList.isEmpty());
}

TEST_F(ActivityParserTest, ReadyPagePicksTheChosenCdnLineAndIgnoresPagesOutsideTheCount)
{
    ZvJavaGlobal::instance()->SetCdnName(QStringLiteral("B"));
    // Builds a page reply with a single activity. The text in lines is pasted in after urlGroup,
    // so it must be empty or begin with a comma.
    auto page = [](int index, const QByteArray& lines) {
        return QByteArray(R"({"code":0,"msg":"m","value":{"pageIndex":)") + QByteArray::number(index) +
               R"(,"data":[{"id":9,"name":"x","startTime":1,"endTime":2,"recordExpire":3,"showLiveLogo":0,)"
               R"("isLive":2,"interactEnable":0,"hasMultiList":0,"startRemain":0,"urlGroup":{"pushUrl":"rtmp://o/k",)"
               R"("hlsUrl":"","hdlUrl":"","rtmpUrl":"","recordUrl":"","playUrl":"","iframeUrl":""})" +
               lines + "}]}}";
    };
    Catch<ActivityEvents::CReadyActivityOutputInfo> published(&EventManager::outputReadyActivityList);
    // The total comes first because it fixes which pages count: with 1, only page 1 is accepted,
    // and pages 0 and 2 neither publish the list nor stand in for the missing page.
    op.ParaseTotalPage(R"({"value":{"pageTotal":1}})");
    op.ParaseReadyList(page(0, ""));
    op.ParaseReadyList(page(2, ""));
    EXPECT_EQ(published.count(), 0);
    op.ParaseReadyList(page(1, R"(,"pushCdnInfos":[{"cdnName":"B","pushUrl":""},{"cdnName":"A","pushUrl":"rtmp://a/k"},)"
                                R"({"cdnName":"B","pushUrl":"rtmp://b/k"}])"));
    ASSERT_EQ(published.count(), 1);
    const auto out = published.at(0);
    ASSERT_EQ(out.activityList.size(), 1);
    EXPECT_EQ(out.activityList.at(0).urlGroup.pushUrl, QStringLiteral("rtmp://b/k"));
    // The display name joins the name x and the id 9 with a hyphen.
    EXPECT_EQ(out.activityList.at(0).displayName, QStringLiteral("x-9"));

    op.ParaseTotalPage(R"({"value":{}})");
    // A reply without pageTotal leaves nothing to wait for.
    EXPECT_EQ(op.PageCount(), 0);
}

} // namespace
