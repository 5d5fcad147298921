// Logout, keep-alive and live-time check against the service stand-in: their
// exact bodies, the result each reply gives, and the cases that send nothing.
#include "ServiceFixture.h"

#include "platform/ZvClock.h"
#include "service/ZvCheckActivity.h"
#include "service/ZvKeepAlive.h"
#include "service/ZvLogout.h"

using zvstandin::StandInScript;

namespace {

const char* kKeepAlive = "/cloud/services/user/keepalive";
const char* kLogout = "/cloud/services/client/auth/logout";
const char* kLiveTime = "/cloud/services/activity/checkLiveTime";

class SessionUpkeepTest : public servicetest::ServiceFixture {
protected:
    // Writes into the one shared ZvJavaGlobal object that the code under test reads, so a new pair
    // takes effect at the next call, even on an object built earlier.
    void SetSession(const QString& token, const QString& session)
    {
        ZvJavaGlobal::instance()->SetToken(token);
        ZvJavaGlobal::instance()->SetSession(session);
    }
    // Leaves the script's action at its default, so it suits replies that do arrive. The result
    // tables fill in a StandInScript themselves because some of their rows need the connection
    // closed.
    void Answer(const char* path, const QByteArray& body)
    {
        StandInScript script;
        script.body = body;
        standIn.Script(path, script);
    }
};

} // namespace

TEST_F(SessionUpkeepTest, KeepAliveResultsFollowTheReply)
{
    // The quote inside the session is deliberate: ses-"1 must travel as ses-\"1, which the exact
    // body check further down relies on.
    SetSession("tok-1", "ses-\"1");
    struct Case {
        const char* name;
        QByteArray reply;   // empty: no reply at all (the connection is closed)
        // Only code 10003 gives -1. Another code, a missing code and text that is not JSON all
        // count as 0, while 1 is kept for the case where no reply came.
        int result;
    } cases[] = {
        {"alive", "{\"code\":0,\"msg\":\"ok\"}", 0},
        {"session gone", "{\"code\":10003,\"msg\":\"gone\"}", -1},
        {"another error", "{\"code\":10004,\"msg\":\"x\"}", 0},
        {"no code", "{\"msg\":\"x\"}", 0},
        {"unreadable", "<html/>", 0},
        {"no reply", QByteArray(), 1},
    };
    ZvKeepAlive keepAlive;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInScript script;
        script.body = c.reply;
        // The "unreadable" row has a body and is therefore answered, which keeps a bad reply (0)
        // apart from a closed connection (1).
        script.action = c.reply.isEmpty() ? StandInScript::Close : StandInScript::Answer;
        standIn.Script(kKeepAlive, script);
        EXPECT_EQ(keepAlive.PostKeepAlive(), c.result);
    }
    const QList<zvstandin::StandInRecord> sent = standIn.Requests(kKeepAlive);
    // Six rows give six requests, so the closed connection was not retried. ASSERT stops the test
    // before sent[0] is read from an empty list.
    ASSERT_EQ(sent.size(), 6);
    EXPECT_EQ(sent[0].body, "{\n\n\"session\" : \"ses-\\\"1\"\n}");
    EXPECT_FALSE(sent[0].tls);

    // The service's own rule: a session it no longer knows gets 10003.
    standIn.ClearScripts();
    EXPECT_EQ(keepAlive.PostKeepAlive(), -1);
    // No token or no session: nothing is sent.
    SetSession("", "ses-1");
    EXPECT_EQ(keepAlive.PostKeepAlive(), 0);
    SetSession("tok-1", "");
    EXPECT_EQ(keepAlive.PostKeepAlive(), 0);
    // Six rows plus the unscripted call make 7. The count is needed because 0 is also the result
    // of a live session, so the two results above cannot show by themselves that nothing was sent.
    EXPECT_EQ(standIn.Count(kKeepAlive), 7);
}

TEST_F(SessionUpkeepTest, LogoutEndsTheNamedSessionOnly)
{
    ZvLogout logout;
    SetSession("", "");
    logout.Logout();
    EXPECT_EQ(standIn.Count(kLogout), 0);   // nothing to end

    SetSession("tok-a", "ses-a");
    // The last pair is stored apart from the current one. Different values in all four places make
    // a mixed-up token or session show in the bodies.
    ZvJavaGlobal::instance()->SetLastToken("tok-b");
    ZvJavaGlobal::instance()->SetLastSession("ses-b");
    Answer(kLogout, "{\"code\":0,\"msg\":\"ok\"}");
    logout.Logout();
    logout.LogoutLast();
    // Sent in call order: the first entry comes from Logout, the second from LogoutLast.
    const QList<zvstandin::StandInRecord> sent = standIn.Requests(kLogout);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].body, "{\"token\":\"tok-a\",\"session\":\"ses-a\"}");
    EXPECT_EQ(sent[1].body, "{\"token\":\"tok-b\",\"session\":\"ses-b\"}");
    // The session itself is not changed by a logout.
    EXPECT_EQ(ZvJavaGlobal::instance()->GetToken(), "tok-a");

    // LogoutRsp takes the reply text directly, so no request is involved. It is stricter than the
    // keep-alive: unreadable text gives -1 here, not 0.
    EXPECT_EQ(logout.LogoutRsp("{\"code\":0,\"msg\":\"ok\"}"), 0);
    EXPECT_EQ(logout.LogoutRsp("{\"code\":10003,\"msg\":\"gone\"}"), -1);
    EXPECT_EQ(logout.LogoutRsp("{\"code\":0}"), 0);   // a missing msg is only logged
    EXPECT_EQ(logout.LogoutRsp("nope"), -1);
}

TEST_F(SessionUpkeepTest, LiveTimeResultsFollowTheReply)
{
    SetSession("tok-1", "ses-1");
    Activity onAir;
    // The largest 64-bit unsigned value. It must reach the body digit for digit: read as signed it
    // would become -1, and through a double it would end in 616 instead of 615.
    onAir.id = 18446744073709551615ull;
    ZvJavaGlobal::instance()->SetActivity(onAir);
    struct Case {
        const char* name;
        QByteArray reply;
        // -1 needs both code 0 and value 1. The "failed" row carries value 1 as well, but its code
        // 10003 keeps the value from counting, so the result is 0.
        int result;
    } cases[] = {
        {"may go on", "{\"code\":0,\"value\":0}", 0},
        {"over", "{\"code\":0,\"value\":1}", -1},
        {"no value", "{\"code\":0}", 0},
        {"value 2", "{\"code\":0,\"value\":2}", 0},
        {"failed", "{\"code\":10003,\"value\":1}", 0},
        {"unreadable", "]", 0},
        {"no reply", QByteArray(), 1},
    };
    ZvCheckActivity check;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInScript script;
        script.body = c.reply;
        script.action = c.reply.isEmpty() ? StandInScript::Close : StandInScript::Answer;
        standIn.Script(kLiveTime, script);
        EXPECT_EQ(check.CheckActivity(), c.result);
    }
    const QList<zvstandin::StandInRecord> sent = standIn.Requests(kLiveTime);
    ASSERT_EQ(sent.size(), 7);
    EXPECT_EQ(sent[0].body, "{\n\n\"token\" : \"tok-1\",\n\"id\" : 18446744073709551615\n}");
}

TEST_F(SessionUpkeepTest, SomeActivitiesAreNeverAsked)
{
    SetSession("tok-1", "ses-1");
    ZvCheckActivity check;
    Activity exempt;
    exempt.id = 5;
    exempt.liveCheckExempt = true;
    ZvJavaGlobal::instance()->SetActivity(exempt);
    EXPECT_EQ(check.CheckActivity(), 0);

    // With the service API "1.0.0" the end tick decides, on the millisecond clock.
    platform::ManualClock clock(1000000);
    // Declared after the clock it points to, so it is destroyed first and the clock outlives its
    // use.
    platform::ScopedTestClock scope(&clock);
    Activity timed;
    timed.id = 6;
    timed.liveEndTick = 1000500;
    ZvJavaGlobal::instance()->SetActivity(timed);
    ZvJavaGlobal::instance()->SetApiVersion("1.0.0");
    // The clock stands 500 ms before the end tick. The tick itself still counts as live: 1000500
    // gives 0, and 1000501 is the first reading that gives -1.
    EXPECT_EQ(check.CheckActivity(), 0);
    clock.Set(1000500);
    EXPECT_EQ(check.CheckActivity(), 0);
    clock.Set(1000501);
    EXPECT_EQ(check.CheckActivity(), -1);
    // Covers the exempt activity and the three timed checks together: all four were decided
    // without a request.
    EXPECT_EQ(standIn.Count(kLiveTime), 0);

    // Any other API version asks the service.
    ZvJavaGlobal::instance()->SetApiVersion("1.0.1");
    // The clock still reads 1000501, past the end tick, yet the result is 0. With this version the
    // service's reply decides and the tick has no say.
    EXPECT_EQ(check.CheckActivity(), 0);
    EXPECT_EQ(standIn.Count(kLiveTime), 1);
}
