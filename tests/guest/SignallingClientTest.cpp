// The signalling client against the stand-in's interactive server, reached with the address and
// token of a real service login: login, presence, link requests and answers, hang-ups, heartbeats,
// reconnection after a drop (the activity registered again), the back-off of failed connects
// (off the GUI thread, without raising the login again), and a server frame that is too large.
#include "GuestFixture.h"

#include "core/events/InputEvents.h"
#include "guest/InteractHDFilter.h"
#include "tests/support/EventCatch.h"
#include "tests/support/LoopbackPort.h"

#include <QElapsedTimer>

using namespace guesttest;

namespace {

class SignallingClientTest : public GuestFixture {};

// Counts a signal without payload.
class SignalCount {
public:
    template <typename Signal> explicit SignalCount(Signal signal)
    {
        m_connection = QObject::connect(EventManager::instance(), signal, [this] { ++m_count; });
    }
    ~SignalCount() { QObject::disconnect(m_connection); }
    int count() const { return m_count; }

private:
    int m_count = 0;
    QMetaObject::Connection m_connection;
};

void Request(uint64_t id, E_DBLM_REQ_TYPE request, E_DBLM_RTMP_TYPE feed = DBLM_RTMP_NONE, const QString& text = {})
{
    emit EventManager::instance()->signalDBRequest(id, request, feed, text);
}

} // namespace

TEST_F(SignallingClientTest, LogsInAndRelaysPresenceRequestsAndAnswers)
{
    interact.GuestOnline({7, QStringLiteral("甲"), "rtmp://127.0.0.1/live/g7", true});
    InteractHDFilter client(FastTiming());
    zvtest::EventCatch<InputEvents::ZvRmoteInfo> online(&EventManager::signalAppOn);
    zvtest::EventCatch<InputEvents::ZvAPPConnectInfo> answers(&EventManager::signalAppAccpetConnection);
    zvtest::EventCatch<uint64_t> offline(&EventManager::signalAppExit);
    Notices notices;

    LogIn();
    ASSERT_TRUE(interact.WaitForLogins(1));
    ASSERT_TRUE(zvtest::WaitFor([&] { return client.IsLoggedIn(); }, 10000));
    // Login is the connection's first message and carries the token the service issued.
    const QList<zvstandin::InteractReceived> first = interact.Received();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first[0].type, 2);
    EXPECT_EQ(Json(first[0].body).value("token").toString(), ZvJavaGlobal::instance()->GetToken());

    // The online guests, asked for.
    Request(0, DBLM_REQ_QUERY_APP);
    ASSERT_TRUE(zvtest::WaitFor([&] { return online.count() == 1; }, 10000));
    EXPECT_EQ(online.at(0).nId, 7u);
    EXPECT_EQ(online.at(0).strName, QStringLiteral("甲"));
    EXPECT_EQ(online.at(0).strWatchUrl, "rtmp://127.0.0.1/live/g7");
    EXPECT_TRUE(notices.Texts().contains(QStringLiteral("主动查询在线app")));
    EXPECT_TRUE(notices.Texts().contains(QStringLiteral("查询当前在线可连线子账户")));
    EXPECT_EQ(Sent(1, 5).size(), 1);
    EXPECT_TRUE(Sent(1, 5)[0].body.isEmpty());

    // A guest coming online.
    interact.GuestOnline({8, QStringLiteral("乙"), "rtmp://127.0.0.1/live/g8", true});
    ASSERT_TRUE(notices.WaitFor(QStringLiteral("乙 上线了")));
    ASSERT_EQ(online.count(), 2);
    EXPECT_EQ(online.at(1).nId, 8u);
    EXPECT_EQ(client.GetGuestName(8), QStringLiteral("乙"));

    // A link request the guest accepts.
    Request(8, DBLM_REQ_INVITE, DBLM_RTMP_NONE, QStringLiteral("请连线"));
    EXPECT_TRUE(notices.Texts().contains(QStringLiteral("正在请求与 乙 连线")));
    ASSERT_TRUE(zvtest::WaitFor([&] { return answers.count() == 1; }, 10000));
    EXPECT_EQ(answers.at(0).nId, 8u);
    EXPECT_TRUE(answers.at(0).bAccepted);
    ASSERT_TRUE(notices.WaitFor(QStringLiteral("乙 接受连线请求 ")));
    const QJsonObject invite = Json(Sent(1, 1).value(0).body);
    EXPECT_EQ(invite.value("type").toString(), "1");
    EXPECT_EQ(invite.value("liveId").toString(), "8");
    EXPECT_EQ(Json(invite.value("data").toString().toUtf8()).value("msg").toString(), QStringLiteral("请连线"));

    // The director feed given to the guest, a text from the guest.
    Request(8, DBLM_REQ_SWITCH_RTMP, DBLM_RTMP_DIRECTOR);
    EXPECT_TRUE(notices.WaitFor(QStringLiteral("导播麦切给到 乙")));
    interact.GuestSays(8, QStringLiteral("听得到"));
    EXPECT_TRUE(notices.WaitFor(QStringLiteral("听得到")));

    // The operator hangs up; then the guest hangs up; then the guest leaves.
    Request(8, DBLM_REQ_HANGUP);
    EXPECT_TRUE(notices.Texts().contains(QStringLiteral("已挂断与 乙 的连线")));
    ASSERT_TRUE(interact.WaitForMessages(1, 3));
    EXPECT_EQ(Json(Sent(1, 1).value(2).body).value("type").toString(), "3");
    interact.GuestHangsUp(8);
    ASSERT_TRUE(notices.WaitFor(QStringLiteral("乙 已断开连线")));
    ASSERT_TRUE(zvtest::WaitFor([&] { return answers.count() == 2; }, 10000));
    EXPECT_FALSE(answers.at(1).bAccepted);
    interact.GuestOffline(8);
    ASSERT_TRUE(notices.WaitFor(QStringLiteral("乙 已下线")));
    ASSERT_EQ(offline.count(), 1);
    EXPECT_EQ(offline.at(0), 8u);
    // A guest never seen leaving: the notice has no name.
    interact.GuestOffline(99);
    EXPECT_TRUE(notices.WaitFor(QStringLiteral(" 已下线")));

    // A heartbeat is answered with seven zero bytes.
    interact.SendHeartbeat();
    EXPECT_TRUE(interact.WaitForMessages(0, 1));
}

TEST_F(SignallingClientTest, HangingUpAGuestWithoutANameSendsTheRequestWithoutNotice)
{
    InteractHDFilter client(FastTiming());
    Notices notices;
    LogIn();
    ASSERT_TRUE(zvtest::WaitFor([&] { return client.IsLoggedIn(); }, 10000));
    Request(55, DBLM_REQ_HANGUP);
    ASSERT_TRUE(interact.WaitForMessages(1, 1));
    EXPECT_TRUE(notices.Texts().isEmpty()) << notices.Texts().join('|').toStdString();
}

TEST_F(SignallingClientTest, SplitAndCoalescedFramesFromTheServerAreAllHandled)
{
    InteractHDFilter client(FastTiming());
    zvtest::EventCatch<InputEvents::ZvRmoteInfo> online(&EventManager::signalAppOn);
    LogIn();
    ASSERT_TRUE(zvtest::WaitFor([&] { return client.IsLoggedIn(); }, 10000));
    const auto onlineFrame = [](int id, const char* name) {
        return zvstandin::StandInInteractServer::Frame(
            2, QStringLiteral(R"({"liveId":%1,"online":1,"liveInfo":{"name":"%2","watchUrl":"rtmp://w/%1"}})")
                   .arg(id)
                   .arg(QString::fromUtf8(name))
                   .toUtf8());
    };
    const QByteArray a = onlineFrame(21, "丙");
    const QByteArray b = onlineFrame(22, "丁");
    // The first frame in two pieces, the second piece carrying a heartbeat and a whole frame.
    interact.SendRaw(a.left(3));
    interact.SendRaw(a.mid(3) + QByteArray(2, '\0') + b);
    ASSERT_TRUE(zvtest::WaitFor([&] { return online.count() == 2; }, 10000));
    EXPECT_EQ(online.at(0).strName, QStringLiteral("丙"));
    EXPECT_EQ(online.at(1).strName, QStringLiteral("丁"));
    EXPECT_TRUE(interact.WaitForMessages(0, 1));
}

TEST_F(SignallingClientTest, ADroppedConnectionReconnectsAndRegistersTheActivityAgain)
{
    InteractHDFilter client(FastTiming());
    SignalCount logins(&EventManager::inputRemoteLogin);
    LogIn();
    ASSERT_TRUE(zvtest::WaitFor([&] { return client.IsLoggedIn(); }, 10000));
    EXPECT_FALSE(client.UpdateActivityID(0, QStringLiteral("无")));
    EXPECT_TRUE(client.UpdateActivityID(1001, QStringLiteral("测试活动")));
    ASSERT_TRUE(interact.WaitForMessages(4, 1));

    interact.DropConnections();
    ASSERT_TRUE(interact.WaitForConnections(2));
    ASSERT_TRUE(interact.WaitForLogins(1));
    ASSERT_TRUE(interact.WaitForMessages(4, 2));
    EXPECT_EQ(interact.Activities(), (QList<quint64>{1001, 1001}));
    // The new connection starts with Login, and the activity follows its answer.
    QList<int> types;
    for (const zvstandin::InteractReceived& r : interact.Received())
        if (r.connection == 2 && r.type != 0)
            types << r.type;
    EXPECT_EQ(types.mid(0, 2), (QList<int>{2, 4}));
    EXPECT_EQ(client.Connections(), 2);
    // Only the service login raised the login signal.
    EXPECT_EQ(logins.count(), 1);
}

TEST_F(SignallingClientTest, FailedConnectsBackOffWithoutRaisingTheLoginAgain)
{
    // Nothing listens on the port the service names until the server starts late.
    const quint16 port = zvtest::LoopbackPort::Pick();
    standIn.Service().SetInteractServer(QStringLiteral("127.0.0.1"), port);
    InteractHDFilter client(FastTiming());
    SignalCount logins(&EventManager::inputRemoteLogin);
    QElapsedTimer clock;
    clock.start();
    LogIn();
    ASSERT_TRUE(zvtest::WaitFor([&] { return client.ConnectAttempts() >= 5; }, 10000));
    // Waits of at least 40, 80, 160 and 320 ms lie between the first five attempts.
    EXPECT_GE(clock.elapsed(), 40 + 80 + 160 + 320);
    EXPECT_EQ(logins.count(), 1);
    EXPECT_FALSE(client.IsConnected());

    zvstandin::StandInInteractServer late;
    late.SetTokenCheck([](const QString& token) { return !token.isEmpty(); });
    ASSERT_TRUE(late.Start(port));
    ASSERT_TRUE(late.WaitForLogins(1));
    EXPECT_TRUE(zvtest::WaitFor([&] { return client.IsLoggedIn(); }, 10000));
    EXPECT_EQ(logins.count(), 1);
}

TEST_F(SignallingClientTest, AFrameOverTheBoundClosesTheConnectionAndReconnects)
{
    InteractHDFilter client(FastTiming());
    zvtest::EventCatch<InputEvents::ZvRmoteInfo> online(&EventManager::signalAppOn);
    LogIn();
    ASSERT_TRUE(zvtest::WaitFor([&] { return client.IsLoggedIn(); }, 10000));
    QByteArray huge = QByteArray::fromHex("0002");
    const quint32 length = InteractFrameReader::kMaxBodyBytes + 1;
    for (int shift = 24; shift >= 0; shift -= 8)
        huge.append(char((length >> shift) & 0xff));
    interact.SendRaw(huge + "{\"liveId\":5");
    ASSERT_TRUE(interact.WaitForConnections(2));
    ASSERT_TRUE(interact.WaitForLogins(1));
    EXPECT_EQ(Sent(2, 2).size(), 1);
    // The new connection reads frames from their start again.
    interact.GuestOnline({5, QStringLiteral("戊"), "rtmp://w/5", true});
    ASSERT_TRUE(zvtest::WaitFor([&] { return online.count() == 1; }, 10000));
    EXPECT_EQ(online.at(0).nId, 5u);
}

TEST_F(SignallingClientTest, AResetGuestListForgetsTheGuestsUntilTheyAreAnnouncedAgain)
{
    interact.GuestOnline({31, QStringLiteral("己"), "rtmp://w/31", true});
    interact.GuestOnline({32, QStringLiteral("庚"), "rtmp://w/32", true});
    InteractHDFilter client(FastTiming());
    zvtest::EventCatch<InputEvents::ZvRmoteInfo> online(&EventManager::signalAppOn);
    Notices notices;
    LogIn();
    ASSERT_TRUE(zvtest::WaitFor([&] { return client.IsLoggedIn(); }, 10000));
    Request(0, DBLM_REQ_QUERY_APP);
    ASSERT_TRUE(zvtest::WaitFor([&] { return online.count() == 2; }, 10000));
    ASSERT_EQ(client.GetGuestName(32), QStringLiteral("庚"));

    EXPECT_TRUE(client.ResetGuestList());
    const QList<InputEvents::ZvRmoteInfo> guests = client.Guests();
    ASSERT_EQ(guests.size(), 1);
    EXPECT_EQ(guests[0].nId, 0u);
    EXPECT_TRUE(guests[0].strName.isEmpty());
    EXPECT_TRUE(guests[0].strWatchUrl.isEmpty());
    EXPECT_TRUE(client.GetGuestName(31).isEmpty());
    EXPECT_TRUE(client.GetGuestName(0).isEmpty());

    // A forgotten guest's notices carry no name; requests to it still go out.
    Request(32, DBLM_REQ_INVITE);
    EXPECT_TRUE(notices.Texts().contains(QStringLiteral("正在请求与  连线")));
    ASSERT_TRUE(interact.WaitForMessages(1, 1));
    ASSERT_TRUE(notices.WaitFor(QStringLiteral(" 接受连线请求 ")));

    // Guests announced after the reset are listed again, behind the empty entry.
    interact.GuestOnline({33, QStringLiteral("辛"), "rtmp://w/33", true});
    ASSERT_TRUE(notices.WaitFor(QStringLiteral("辛 上线了")));
    Request(0, DBLM_REQ_QUERY_APP);
    ASSERT_TRUE(zvtest::WaitFor([&] { return online.count() == 6; }, 10000));
    EXPECT_EQ(client.GetGuestName(31), QStringLiteral("己"));
    EXPECT_EQ(client.GetGuestName(33), QStringLiteral("辛"));
    const QList<InputEvents::ZvRmoteInfo> after = client.Guests();
    ASSERT_GE(after.size(), 4);
    EXPECT_EQ(after[0].nId, 0u);
    EXPECT_EQ(after[1].nId, 33u);

    // The reset may come while the server's messages are being taken in.
    for (int i = 0; i < 50; ++i) {
        interact.GuestOnline({uint64_t(100 + i), QStringLiteral("客%1").arg(i), "rtmp://w/x", true});
        client.ResetGuestList();
    }
    ASSERT_TRUE(notices.WaitFor(QStringLiteral("客49 上线了")));
    client.ResetGuestList();
    EXPECT_EQ(client.Guests().size(), 1);
}
