// The service stand-in that tests and local runs talk to: TLS and plain HTTP on
// one port with a certificate the client must verify, the session rules of the
// login, keep-alive and logout, the activity, CDN and update paths, scripted
// misbehaviour, and the stand-alone program that scripts start.
#include "tools/standin/ServiceStandIn.h"

#include "guest/InteractFrameReader.h"
#include "guest/InteractMessages.h"
#include "service/JW_HttpClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

using zvstandin::ServiceStandIn;
using zvstandin::StandInScript;

namespace {

// The values are copied out before the reply object is deleted. The status stays 0 when no HTTP
// answer arrived, for example after a failed handshake.
struct QtReply {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
};

// A Qt request as the console's login makes it, trusting `caFile` besides the system roots.
QtReply QtRequest(const QString& url, const QByteArray& body, const QString& caFile, bool post = true)
{
    // A manager per call means no connection is reused, so every HTTPS request goes through its
    // own handshake and certificate check.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // A server that stays silent ends the request with an error after 10 seconds, which also ends
    // the event loop below.
    request.setTransferTimeout(10000);
    if (!caFile.isEmpty()) {
        // Works on a copy of the default configuration, so the extra CA holds for this request
        // only and a later call without a CA file does not trust it.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(caFile);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = post ? manager.post(request, body) : manager.get(request);
    // The reply reports its end through the event loop, so connecting before exec() cannot miss
    // it.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    QtReply r;
    r.error = reply->error();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    delete reply;
    return r;
}

// There is one overload for the socket client's std::string and one for Qt's byte arrays. Text
// that is not a JSON object gives an empty object, and the defaults passed to toInt() then decide
// how a missing member reads.
QJsonObject Json(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

QJsonObject Json(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// The arguments go in unescaped, so the password pw"1 has to be passed as pw\"1 for the body to
// remain valid JSON.
QByteArray LoginBody(const char* user, const char* password)
{
    return QByteArray("{\"userName\" : \"") + user + "\",\"password\" : \"" + password +
           "\",\"session\" : \"\",\"clientInfo\" : {\"clientType\" : \"zvclient-cloud\",\"version\" : \"1.0.0.1\","
           "\"sys\" : \"win_64\",\"machine\" : \"录播系统(administrator)\"}}";
}

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_standIn.Start({}, &error)) << error.toStdString();
        m_standIn.Service().AddAccount("abc", "pw\"1");
    }

    std::string Http(const char* path) const
    {
        return "http://" + m_standIn.HostPort().toStdString() + path;
    }
    QString Https(const char* path) const
    {
        return "https://" + m_standIn.HostPort() + path;
    }
    // Logs "abc" in over TLS; returns {token, session}.
    QPair<QString, QString> LogIn()
    {
        const QtReply r = QtRequest(Https("/cloud/services/client/auth/loginByPC"), LoginBody("abc", "pw\\\"1"),
                                    m_standIn.CaFile());
        // Nothing is asserted here: a refused login gives two empty strings, which show up in the
        // caller's later checks.
        const QJsonObject value = Json(r.body).value("value").toObject();
        return {value.value("token").toString(), value.value("session").toString()};
    }
    QJsonObject Post(const char* path, const std::string& body)
    {
        std::string reply;
        // A non-fatal check, because the function has to return a value. After a failed transfer
        // the reply is still empty and the caller gets an empty object.
        EXPECT_EQ(JW_HttpPost(Http(path), body, 5000, reply), 0) << path;
        return Json(reply);
    }

    ServiceStandIn m_standIn;
};

} // namespace

TEST_F(StandInTest, LoginNeedsTlsThatTheClientVerifies)
{
    // Trusted through the extra CA: a login with the reply values the console reads.
    m_standIn.Service().SetPushList({{"默认推流", "rtmp://127.0.0.1/live/push1"}});
    m_standIn.Service().SetInteractServer("127.0.0.1", 19100);
    QtReply r = QtRequest(Https("/cloud/services/client/auth/loginByPC"), LoginBody("abc", "pw\\\"1"),
                          m_standIn.CaFile());
    ASSERT_EQ(r.error, QNetworkReply::NoError) << r.body.toStdString();
    const QJsonObject reply = Json(r.body);
    // The default of -1 keeps a missing code from passing as the success code 0.
    EXPECT_EQ(reply.value("code").toInt(-1), 0);
    const QJsonObject value = reply.value("value").toObject();
    EXPECT_FALSE(value.value("token").toString().isEmpty());
    EXPECT_FALSE(value.value("session").toString().isEmpty());
    EXPECT_EQ(value.value("keepaliveInterval").toInt(), 30);
    EXPECT_EQ(value.value("isPrivate").toInt(-1), 0);
    EXPECT_EQ(value.value("pushList").toArray()[0].toObject().value("uri").toString(), "rtmp://127.0.0.1/live/push1");
    EXPECT_EQ(value.value("interactPort").toInt(), 19100);
    // Checked on the raw text, because the number reads as 0 after parsing in either form, while
    // the login treats a code of 0.0 as a failure.
    EXPECT_TRUE(r.body.contains("\"code\":0"));        // an integer code, not 0.0
    ASSERT_EQ(m_standIn.Count("/cloud/services/client/auth/loginByPC"), 1);
    EXPECT_TRUE(m_standIn.Requests().last().tls);

    // A wrong password, an unknown account.
    for (const QByteArray& body : {LoginBody("abc", "wrong"), LoginBody("nobody", "pw")}) {
        r = QtRequest(Https("/cloud/services/client/auth/loginByPC"), body, m_standIn.CaFile());
        // Both cases get the same code, so the answer does not tell whether the account exists.
        EXPECT_EQ(Json(r.body).value("code").toInt(), 30000);
    }
    // Without the CA the certificate is refused; over plain HTTP the login is refused.
    r = QtRequest(Https("/cloud/services/client/auth/loginByPC"), LoginBody("abc", "pw\\\"1"), QString());
    // The exact error matters: a refused connection or a time-out would also fail, but would say
    // nothing about certificate checking.
    EXPECT_EQ(r.error, QNetworkReply::SslHandshakeFailedError);
    std::string plain;
    ASSERT_EQ(JW_HttpPost(Http("/cloud/services/client/auth/loginByPC"), LoginBody("abc", "pw\\\"1").toStdString(),
                          5000, plain), 0);
    // Here the default is 0, the value the check rejects, so a reply without any code fails the
    // test as well.
    EXPECT_NE(Json(plain).value("code").toInt(0), 0);
    // Only the first request opened a session; the four that followed left none behind.
    EXPECT_EQ(m_standIn.Service().Sessions().size(), 1);
}

TEST_F(StandInTest, SessionsLiveUntilLoggedOutOrDropped)
{
    const auto first = LogIn();
    const auto second = LogIn();
    // One account may hold two sessions at once, and the second login does not replace the first.
    ASSERT_NE(first.second, second.second);
    const std::string keepFirst = "{\n\n\"session\" : \"" + first.second.toStdString() + "\"\n}";
    EXPECT_EQ(Post("/cloud/services/user/keepalive", keepFirst).value("code").toInt(-1), 0);

    // The service forgets a session: its keep-alive gets 10003.
    ASSERT_TRUE(m_standIn.Service().DropSession(first.second));
    // The request text is unchanged from the one that just succeeded, so the new answer comes from
    // the dropped session alone.
    EXPECT_EQ(Post("/cloud/services/user/keepalive", keepFirst).value("code").toInt(), 10003);
    EXPECT_EQ(Post("/cloud/services/user/keepalive", "{\n\n\"session\" : \"\"\n}").value("code").toInt(), 10003);

    // Logout needs the pair that belongs together.
    const std::string wrongPair = "{\"token\":\"" + second.first.toStdString() + "\",\"session\":\"other\"}";
    EXPECT_EQ(Post("/cloud/services/client/auth/logout", wrongPair).value("code").toInt(), 10003);
    const std::string logout = "{\"token\":\"" + second.first.toStdString() + "\",\"session\":\"" +
                               second.second.toStdString() + "\"}";
    EXPECT_EQ(Post("/cloud/services/client/auth/logout", logout).value("code").toInt(-1), 0);
    // One session was dropped and the other logged out, so none may remain.
    EXPECT_TRUE(m_standIn.Service().Sessions().isEmpty());
}

TEST_F(StandInTest, ActivityPathsAnswerForAKnownToken)
{
    // Small enough that the three activities added below need a second page, which one of the rows
    // asks for.
    m_standIn.Service().SetPageSize(2);
    m_standIn.Service().SetCdnLines("127.0.0.1", {{"本地线路", "rtmp://127.0.0.1/live/cdn1"}});
    m_standIn.Service().SetMicLinks("rtmp://d/push", "http://d/watch", "rtmp://s/push", "http://s/watch");
    zvstandin::StandInActivity a;
    a.name = "测试活动";
    a.startTime = 1700000000000;
    // Times are in milliseconds since the epoch; the end is 3,600,000 ms, one hour, after the
    // start.
    a.endTime = 1700003600000;
    a.interactEnable = 1;
    a.members = {{7, "嘉宾一", "http://127.0.0.1/live/g7.flv"}};
    // A parallel live without an address, for which the reply must leave out urlGroup altogether.
    a.lives = {{8, "机位二", ""}};
    a.pushCdnInfos = {{"本地线路", "rtmp://127.0.0.1/live/cdn-a"}};
    const quint64 id = m_standIn.Service().AddActivity(a);
    for (int i = 0; i < 2; ++i) {
        zvstandin::StandInActivity more;
        more.name = QString("更多%1").arg(i);
        m_standIn.Service().AddActivity(more);
    }
    m_standIn.Service().SetLiveTimeOver(id, true);
    // The token is written into every body of the table, so the login has to come first.
    const std::string token = LogIn().first.toStdString();
    const std::string ids = std::to_string(id);

    // The rows run in order and leave traces: "create" adds an activity and "update" renames the
    // first one, and both are checked after the loop. Rows 0, 7, 8 and 9 are also used by index
    // further down, so a new row belongs at the end.
    struct Case {
        const char* path;
        std::string body;
        const char* member;   // a member "value" must hold (empty: "value" is an array or a number)
    } cases[] = {
        {"/cloud/services/activity/readyList", "{\"token\":\"" + token + "\"}", "pageTotal"},
        {"/cloud/services/activity/readyList", "{\"token\":\"" + token + "\",\"page\":2}", "pageIndex"},
        {"/cloud/services/activity/getTestActivity", "{\"token\":\"" + token + "\"}", "pushCdnInfos"},
        {"/cloud/services/activity/simple", "{\"token\":\"" + token + "\",\"id\":" + ids + "}", "userId"},
        {"/cloud/services/activity/updateUrl", "{\"token\":\"" + token + "\",\"liveId\":" + ids + "}", "iframeUrl"},
        {"/cloud/services/activity/create",
         "{\"token\":\"" + token + "\",\"name\":\"新\\\"活动\",\"startTime\":\"2030-01-01 10:00:00\","
         "\"endTime\":\"2030-01-01 11:00:00\",\"expireTime\":\"2030-01-04 10:00:00\",\"memberName\":\"主播\"}", "urlGroup"},
        {"/cloud/services/activity/update",
         "{\"token\":\"" + token + "\",\"name\":\"改名\",\"id\":" + ids + ",\"startTime\":\"2030-01-01 10:00:00\","
         "\"endTime\":\"2030-01-01 12:00:00\"}", nullptr},
        {"/cloud/services/activity/getMultiActivity", "{\"token\":\"" + token + "\",\"id\":" + ids + "}", ""},
        {"/cloud/services/client/activity/members/all", "{\"token\":\"" + token + "\",\"id\":" + ids + "}", ""},
        {"/cloud/services/activity/checkLiveTime", "{\n\n\"token\" : \"" + token + "\",\n\"id\" : " + ids + "\n}", ""},
        {"/cloud/services/client/activity/interact/lives",
         "{\n\n\"activityId\" :\"" + ids + "\",\n\"token\" : \"" + token + "\"\n}", "live2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QJsonObject reply = Post(c.path, c.body);
        EXPECT_EQ(reply.value("code").toInt(-1), 0);
        EXPECT_TRUE(reply.contains("msg"));
        // Both a null pointer and an empty text skip this check, for replies whose value is no
        // object or does not matter.
        if (c.member && *c.member) {
            EXPECT_TRUE(reply.value("value").toObject().contains(c.member));
        }
        // Without a known token every one of them is refused.
        std::string anonymous = c.body;
        // Only the token changes and the rest of the body stays as it was, so the refusal can come
        // from nothing else. The refused "create" and "update" must not take effect either.
        anonymous.replace(anonymous.find(token), token.size(), "tok-unknown");
        EXPECT_EQ(Post(c.path, anonymous).value("code").toInt(), 10003);
    }

    // A closer look at what the console's parsers rely on.
    QJsonObject page = Post("/cloud/services/activity/readyList", cases[0].body);
    // The three activities added above and the one from the "create" row fill two pages of two.
    EXPECT_EQ(page.value("value").toObject().value("pageTotal").toInt(), 2);
    page = Post("/cloud/services/activity/readyList", "{\"token\":\"" + token + "\",\"page\":1}");
    const QJsonArray data = page.value("value").toObject().value("data").toArray();
    ASSERT_EQ(data.size(), 2);
    const QJsonObject first = data[0].toObject();
    // The name set by the "update" row, which shows that the change reached the stored activity
    // and that the list starts with it.
    EXPECT_EQ(first.value("name").toString(), "改名");
    EXPECT_EQ(first.value("urlGroup").toObject().size(), 7);
    EXPECT_EQ(first.value("pushCdnInfos").toArray()[0].toObject().value("pushUrl").toString(),
              "rtmp://127.0.0.1/live/cdn-a");
    // The value is 1 because the activity's time was marked as over before the loop.
    EXPECT_EQ(Post("/cloud/services/activity/checkLiveTime", cases[9].body).value("value").toInt(), 1);
    const QJsonArray members = Post("/cloud/services/client/activity/members/all", cases[8].body).value("value").toArray();
    EXPECT_EQ(members[0].toObject().value("urlGroup").toObject().value("hdlUrl").toString(),
              "http://127.0.0.1/live/g7.flv");
    const QJsonArray lives = Post("/cloud/services/activity/getMultiActivity", cases[7].body).value("value").toArray();
    EXPECT_FALSE(lives[0].toObject().contains("urlGroup"));
    // The created activity is added at the end, and its name holds a plain quote where the request
    // had an escaped one.
    EXPECT_EQ(m_standIn.Service().Activities().last().name, "新\"活动");
}

// nginx's publish notifications set an activity's live state: only from a loopback peer, only
// for the stream its push address reaches, counted per publishing client.
TEST(StandInServiceTest, PublishNotificationsSetTheLiveStateOfTheActivityWhoseStreamTheyName)
{
    // The service object is used without any server or socket, so a test can set the peer's
    // loopback flag freely.
    zvstandin::StandInService service;
    service.SetAddressBases("rtmp://127.0.0.1:1935/live", "http://127.0.0.1/live");
    zvstandin::StandInActivity activity;
    activity.name = "直播";
    const quint64 id = service.AddActivity(activity);
    const QByteArray stream = "act" + QByteArray::number(id);
    // The stream is the part of the push address after the host: with the base above, activity
    // 1000 would be live/act1000.
    ASSERT_EQ(service.StreamOf(id), "live/" + stream);
    // Asks the service again at each call, so every row sees the state left by the row before it.
    const auto live = [&] { return service.Activities().first().isLive; };

    // The rows build on each other, so their order matters. Client 2 starts and the activity is
    // live; client 3 starts and ends, and it stays live because client 2 is still counted. An end
    // for client 2 from another host gets 403 and changes nothing, and the same end from loopback
    // brings it to 0. The name with an added "x" shows that a stream must match exactly, not just
    // by its beginning.
    struct Case {
        const char* what;
        QByteArray body;
        bool loopback;
        int status;
        int liveAfter;
    } cases[] = {
        {"another host", "call=publish&app=live&name=" + stream + "&clientid=1", false, 403, 0},
        {"another application", "call=publish&app=other&name=" + stream + "&clientid=1", true, 200, 0},
        {"another stream", "call=publish&app=live&name=" + stream + "x&clientid=1", true, 200, 0},
        {"a guest's stream", "call=publish&app=live&name=guest1&clientid=1", true, 200, 0},
        {"the push", "call=publish&app=live&name=" + stream + "&clientid=2&type=live&tcurl=rtmp%3A%2F%2Fx", true, 200, 1},
        {"a second publisher", "call=publish&app=live&name=" + stream + "&clientid=3", true, 200, 1},
        {"the second one ends", "call=publish_done&app=live&name=" + stream + "&clientid=3", true, 200, 1},
        {"its end from elsewhere", "call=publish_done&app=live&name=" + stream + "&clientid=2", false, 403, 1},
        {"an unrelated call", "call=play&app=live&name=" + stream + "&clientid=2", true, 200, 1},
        {"the push ends", "call=publish_done&app=live&name=" + stream + "&clientid=2", true, 200, 0},
        {"an end without a start", "call=publish_done&app=live&name=" + stream + "&clientid=9", true, 200, 0},
        {"an unreadable form", "%%%&&&===", true, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvstandin::StandInRequest request;
        request.method = "POST";
        request.path = "/standin/publish";
        request.body = c.body;
        request.loopback = c.loopback;
        // Streams that belong to no activity still get 200, since nginx refuses a publisher when
        // its notification is answered with an error status.
        EXPECT_EQ(service.Handle(request).status, c.status);
        EXPECT_EQ(live(), c.liveAfter);
    }
}

// The same with nginx's own notifications: the activity shows live while a push reaches nginx,
// a second publisher that nginx turns away does not end the first one's push, and a guest's
// stream publishes as before.
TEST_F(StandInTest, ActivityIsLiveWhileItsPushReachesNginx)
{
    zvtest::NginxRtmpServer::Options options;
    options.record = false;
    // nginx reports over plain HTTP on the port that also serves TLS, and from this machine, which
    // the loopback rule needs.
    options.publishNotifyUrl = "http://" + m_standIn.HostPort() + "/standin/publish";
    zvtest::NginxRtmpServer nginx(options);
    nginx.Start();
    // With an empty stream name the address ends in a slash; chopped(1) removes it, since the base
    // is given without one.
    m_standIn.Service().SetAddressBases(nginx.RtmpUrl("live", "").chopped(1), "http://127.0.0.1/live");
    zvstandin::StandInActivity activity;
    activity.name = "本地直播活动";
    activity.startTime = QDateTime::currentMSecsSinceEpoch() - 60000;
    activity.endTime = QDateTime::currentMSecsSinceEpoch() + 3600000;
    const quint64 id = m_standIn.Service().AddActivity(activity);
    const QString stream = QString("act%1").arg(id);
    // Logs in once and reuses the token, so polling does not open a session each time.
    const std::string list = "{\"token\":\"" + LogIn().first.toStdString() + "\",\"page\":1}";
    // Returns -1 for an empty list or a missing field, so neither can pass for "not live" (0) or
    // "live" (1).
    const auto isLive = [&] {
        const QJsonArray data = Post("/cloud/services/activity/readyList", list).value("value").toObject().value("data").toArray();
        return data.isEmpty() ? -1 : data[0].toObject().value("isLive").toInt(-1);
    };
    // The activity's time span has already begun, yet it is not live: the state follows the push,
    // not the schedule.
    EXPECT_EQ(isLive(), 0);

    zvtest::MediaFixtures media;
    zvtest::MediaFixtures::VideoParams params;
    params.width = 160;
    params.height = 90;
    const QString clip = media.Video("clip.mp4", params);
    zvtest::FfmpegStreamer push;
    push.Start(clip, m_standIn.Service().PushUrlOf(id));
    ASSERT_TRUE(nginx.WaitForPublishing("live", stream, 20000)) << nginx.ErrorLog().toStdString();
    EXPECT_TRUE(zvtest::WaitFor([&] { return isLive() == 1; }, 10000));

    zvtest::FfmpegStreamer second;
    second.Start(clip, m_standIn.Service().PushUrlOf(id));
    // nginx turns away a second publisher of the same stream, and the push process then ends by
    // itself.
    ASSERT_TRUE(zvtest::WaitFor([&] { return !second.IsRunning(); }, 20000)) << "nginx let a second publisher in";
    EXPECT_TRUE(nginx.IsPublishing("live", stream));
    // The end of the rejected publisher must not count as the end of the first push.
    EXPECT_EQ(isLive(), 1);

    // This stream belongs to no activity. It has to be let in, and it keeps running while the push
    // stops, so the last check shows that only the push's stream ended.
    zvtest::FfmpegStreamer guest;
    guest.Start(clip, nginx.RtmpUrl("live", "guest1"));
    ASSERT_TRUE(nginx.WaitForPublishing("live", "guest1", 20000));
    push.Stop();
    ASSERT_TRUE(nginx.WaitForIdle("live", stream, 20000));
    EXPECT_TRUE(zvtest::WaitFor([&] { return isLive() == 0; }, 10000));
    EXPECT_TRUE(nginx.IsPublishing("live", "guest1"));
}

TEST_F(StandInTest, UpdateServerOffersAVersionAndItsPackage)
{
    // Far larger than the JSON replies, so the comparison below also covers a body that may arrive
    // in several pieces.
    const QByteArray package(300000, 'p');
    m_standIn.Service().AddPackage("setup-6.0.0.516.bin", package);
    m_standIn.Service().SetLatestVersion("6.0.0.516", "修复若干问题", 1, "setup-6.0.0.516.bin");
    std::string reply;
    ASSERT_EQ(JW_HttpPost(Http("/UpdateServer/services/version/get_latest"),
                          "{\"version\":\"6.0.0.515\",\"app_name\":\"zvclient-cloud\"}", 6000, reply), 0);
    const QJsonObject json = Json(reply);
    EXPECT_EQ(json.value("result").toString(), "RESULT_OK");
    const QJsonObject value = json.value("value").toObject();
    EXPECT_EQ(value.value("version_string").toString(), "6.0.0.516");
    EXPECT_EQ(value.value("is_current").toInt(-1), 0);
    EXPECT_EQ(value.value("update_force").toInt(), 1);
    EXPECT_EQ(value.value("remark").toString(), "修复若干问题");
    const QString url = value.value("download_url").toString();
    EXPECT_EQ(url, "http://" + m_standIn.HostPort() + "/download/setup-6.0.0.516.bin");

    const QtReply download = QtRequest(url, QByteArray(), QString(), false);
    ASSERT_EQ(download.error, QNetworkReply::NoError);
    EXPECT_EQ(download.body, package);
    // One extra letter gives 404: a package is found by its exact name only.
    EXPECT_EQ(QtRequest(url + "x", QByteArray(), QString(), false).status, 404);
    // The running version is current when it is the newest.
    ASSERT_EQ(JW_HttpPost(Http("/UpdateServer/services/version/get_latest"), "{\"version\":\"6.0.0.516\"}", 6000, reply), 0);
    EXPECT_EQ(Json(reply).value("value").toObject().value("is_current").toInt(), 1);
}

TEST_F(StandInTest, ScriptsReplaceTheAnswerForAWhile)
{
    const char* path = "/cloud/services/user/keepalive";
    std::string reply;
    // A given code, twice, then the service's own answer again.
    StandInScript gone;
    gone.body = "{\"code\":10004,\"msg\":\"x\"}";
    // The script is used up after two answers. The third request reaches the service itself, which
    // gives 10003 because it does not know session "s".
    gone.times = 2;
    m_standIn.Script(path, gone);
    for (int code : {10004, 10004, 10003}) {
        ASSERT_EQ(JW_HttpPost(Http(path), "{\"session\":\"s\"}", 5000, reply), 0);
        EXPECT_EQ(Json(reply).value("code").toInt(), code);
    }
    // Chunked framing of the service's reply: the client de-chunks it.
    StandInScript chunked;
    // The content stays the service's own and only the framing changes, so the expected code is
    // again 10003.
    chunked.serviceReply = true;
    chunked.framing = StandInScript::Chunked;
    m_standIn.Script(path, chunked);
    ASSERT_EQ(JW_HttpPost(Http(path), "{\"session\":\"s\"}", 5000, reply), 0);
    EXPECT_EQ(Json(reply).value("code").toInt(), 10003);
    // Close-delimited, closed, silent, late: no reply for the socket client.
    for (StandInScript::Action action : {StandInScript::Answer, StandInScript::Close, StandInScript::Silent}) {
        StandInScript s;
        s.action = action;
        s.serviceReply = true;
        s.framing = StandInScript::CloseDelimited;
        m_standIn.Script(path, s);
        // A marker that must survive: on failure the client leaves the caller's string as it was.
        reply = "unchanged";
        EXPECT_EQ(JW_HttpPost(Http(path), "{}", 500, reply), -1);
        EXPECT_EQ(reply, "unchanged");
    }
    StandInScript late;
    late.serviceReply = true;
    // The answer would come after 2000 ms, but the client waits only 300 ms.
    late.delayMs = 2000;
    m_standIn.Script(path, late);
    EXPECT_EQ(JW_HttpPost(Http(path), "{}", 300, reply), -1);
    StandInScript status;
    status.status = 503;
    status.body = "{\"code\":503}";
    m_standIn.Script(path, status);
    ASSERT_EQ(JW_HttpPost(Http(path), "{}", 5000, reply), 0);   // an error status still hands back its body
    EXPECT_EQ(reply, "{\"code\":503}");

    // Every request was recorded, with its headers and body.
    const QList<zvstandin::StandInRecord> records = m_standIn.Requests(path);
    // Three scripted codes, one chunked, three without a usable reply, one late and one 503 make
    // nine: a request is recorded even when its client gets no answer.
    ASSERT_EQ(records.size(), 9);
    EXPECT_EQ(records[0].method, "POST");
    EXPECT_EQ(records[0].Header("user-agent"), "Zelvo Http Client 1.0");
    EXPECT_EQ(records[0].body, "{\"session\":\"s\"}");
    EXPECT_FALSE(records[0].tls);
    m_standIn.ClearScripts();
    m_standIn.ClearRequests();
    EXPECT_EQ(m_standIn.Count(path), 0);
}

TEST(ServiceStandInProgram, StartsReportsReadyAndStopsOnSigterm)
{
    zvtest::TempFolder dir;
    zvtest::ChildProcess program;
    // The program is expected in the same folder as the test binary.
    program.start(QCoreApplication::applicationDirPath() + "/zv_service_standin",
                  {"--tls-dir", dir.FilePath("tls"), "--ready-file", dir.FilePath("ready"), "--account",
                   "director:s3cret", "--rtmp-base", "rtmp://127.0.0.1:1935/live"});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The ready file is the start signal. It names the port, so nothing can be requested before it
    // exists; on failure the program's error output explains why.
    ASSERT_TRUE(zvtest::WaitFor([&] { return QFile::exists(dir.FilePath("ready")); }, 30000))
        << program.readAllStandardError().toStdString();
    QFile ready(dir.FilePath("ready"));
    ASSERT_TRUE(ready.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = ready.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    ASSERT_TRUE(lines[0].startsWith("port="));
    // mid(5) drops the five characters of "port=", leaving the number.
    const QString host = "127.0.0.1:" + QString::fromLatin1(lines[0].mid(5));
    EXPECT_EQ(lines[1], "ca=" + dir.FilePath("tls/ca.pem").toUtf8());
    ASSERT_TRUE(zvtest::WaitFor([&] { return program.canReadLine(); }, 10000));
    // The same port is announced on standard output, for callers that read the program's output
    // and not the file.
    EXPECT_TRUE(program.readLine().startsWith("ZV_STANDIN_READY port=" + lines[0].mid(5)));

    // The account given logs in over TLS, and the demo activity is listed.
    const QtReply login = QtRequest("https://" + host + "/cloud/services/client/auth/loginByPC",
                                    LoginBody("director", "s3cret"), dir.FilePath("tls/ca.pem"));
    ASSERT_EQ(login.error, QNetworkReply::NoError);
    const QString token = Json(login.body).value("value").toObject().value("token").toString();
    ASSERT_FALSE(token.isEmpty());
    std::string reply;
    ASSERT_EQ(JW_HttpPost("http://" + host.toStdString() + "/cloud/services/activity/readyList",
                          "{\"token\":\"" + token.toStdString() + "\",\"page\":1}", 5000, reply), 0);
    // The demo activities: one live now, whose push address the ready file names, and one that
    // starts ten minutes after launch.
    const QJsonArray activities = Json(reply).value("value").toObject().value("data").toArray();
    ASSERT_EQ(activities.size(), 2);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject live = activities[0].toObject();
    // JSON numbers are read as doubles; a time in milliseconds is far below 2^53, so the
    // conversion back to an integer is exact.
    EXPECT_LE(qint64(live.value("startTime").toDouble()), now);
    EXPECT_GT(qint64(live.value("endTime").toDouble()), now + 3600 * 1000);
    EXPECT_EQ(live.value("urlGroup").toObject().value("pushUrl").toString(), "rtmp://127.0.0.1:1935/live/act1000");
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[2], "push=rtmp://127.0.0.1:1935/live/act1000");
    const QJsonObject later = activities[1].toObject();
    // The start lies ten minutes after launch, and asking for only five leaves room for a slow
    // start of the test.
    EXPECT_GT(qint64(later.value("startTime").toDouble()), now + 5 * 60 * 1000);
    EXPECT_EQ(later.value("urlGroup").toObject().value("pushUrl").toString(), "rtmp://127.0.0.1:1935/live/act1001");

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.WaitForExit(10000));
    // A process killed by an unhandled SIGTERM would be reported as crashed, so a normal exit with
    // code 0 shows that the program caught the signal and shut down in order.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST(ServiceStandInProgram, ItsInteractiveServerOffersTheGuestsItWasGiven)
{
    zvtest::TempFolder dir;
    zvtest::ChildProcess program;
    // The guest is given as name=address; both halves come back in the interactive server's list
    // and in the HTTP replies below.
    program.start(QCoreApplication::applicationDirPath() + "/zv_service_standin",
                  {"--tls-dir", dir.FilePath("tls"), "--ready-file", dir.FilePath("ready"), "--account",
                   "director:s3cret", "--guest", QStringLiteral("嘉宾一=rtmp://127.0.0.1:1935/live/guest1")});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(zvtest::WaitFor([&] { return QFile::exists(dir.FilePath("ready")); }, 30000))
        << program.readAllStandardError().toStdString();
    QFile ready(dir.FilePath("ready"));
    ASSERT_TRUE(ready.open(QIODevice::ReadOnly));
    // Only the first line is needed here: trimmed() removes the line end and mid(5) the "port=" in
    // front of the number.
    const QString host = "127.0.0.1:" + QString::fromLatin1(ready.readLine().trimmed().mid(5));

    // The login names the interactive server; it takes the login's token and lists the guest.
    const QtReply login = QtRequest("https://" + host + "/cloud/services/client/auth/loginByPC",
                                    LoginBody("director", "s3cret"), dir.FilePath("tls/ca.pem"));
    ASSERT_EQ(login.error, QNetworkReply::NoError);
    const QJsonObject value = Json(login.body).value("value").toObject();
    QTcpSocket socket;
    socket.connectToHost(value.value("interactIp").toString(), quint16(value.value("interactPort").toInt()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Three messages go out in one write, so the server has to split them itself. The bad token
    // comes first to show that a refusal leaves the connection open for the proper login and the
    // query after it.
    socket.write(InteractMessages::Login(QStringLiteral("not-a-token")) +
                 InteractMessages::Login(value.value("token").toString()) + InteractMessages::QueryAPP());
    // Declared outside the polling lambda because it keeps an incomplete frame until later bytes
    // finish it.
    InteractFrameReader reader;
    QList<InteractServerMessage> messages;
    ASSERT_TRUE(zvtest::WaitFor([&] {
        const QByteArray bytes = socket.readAll();
        reader.Append(bytes.constData(), bytes.size());
        QByteArray frame;
        // One read may bring several frames, so all complete ones are taken before the count is
        // checked.
        while (reader.Next(frame) == InteractFrameReader::Item::Frame) {
            InteractServerMessage m;
            InteractMessages::ParseServerFrame(frame, m);
            messages << m;
        }
        return messages.size() >= 3;
    }, 10000));
    // The answers come in the order of the requests: type -2 answers a login, with code 1 for the
    // unknown token and 0 for the real one.
    EXPECT_EQ(messages[0].type, -2);
    EXPECT_EQ(messages[0].code, 1);
    EXPECT_EQ(messages[1].type, -2);
    EXPECT_EQ(messages[1].code, 0);
    // Type -5 carries the guest list; the size check below protects the access to its first entry.
    ASSERT_EQ(messages[2].type, -5);
    ASSERT_EQ(messages[2].guests.size(), 1);
    EXPECT_EQ(messages[2].guests[0].id, 1u);
    EXPECT_EQ(messages[2].guests[0].name, QStringLiteral("嘉宾一"));
    EXPECT_EQ(messages[2].guests[0].watchUrl, "rtmp://127.0.0.1:1935/live/guest1");

    // The same guest is a member of both demo activities, under the id and with the address the
    // interactive server gives, and one of their parallel lives, which the device dialog offers.
    const std::string token = value.value("token").toString().toStdString();
    // Two activities and two paths give four requests, each of which must return the same single
    // guest.
    for (const char* activity : {"1000", "1001"}) {
        SCOPED_TRACE(activity);
        for (const char* path : {"/cloud/services/client/activity/members/all", "/cloud/services/activity/getMultiActivity"}) {
            SCOPED_TRACE(path);
            std::string reply;
            ASSERT_EQ(JW_HttpPost("http://" + host.toStdString() + path,
                                  "{\"token\":\"" + token + "\",\"id\":" + activity + "}", 5000, reply), 0);
            const QJsonArray list = Json(reply).value("value").toArray();
            ASSERT_EQ(list.size(), 1);
            const QJsonObject member = list[0].toObject();
            EXPECT_EQ(member.value("id").toInt(), 1);
            EXPECT_EQ(member.value("memberName").toString(), QStringLiteral("嘉宾一"));
            // The field carries the guest's address exactly as given on the command line, here an
            // rtmp one, so both sources lead to the same stream.
            EXPECT_EQ(member.value("urlGroup").toObject().value("hdlUrl").toString(),
                      "rtmp://127.0.0.1:1935/live/guest1");
        }
    }
    std::string activities;
    ASSERT_EQ(JW_HttpPost("http://" + host.toStdString() + "/cloud/services/activity/readyList",
                          "{\"token\":\"" + token + "\",\"page\":1}", 5000, activities), 0);
    // The flag has to agree with the parallel lives found above, since both activities returned
    // one.
    for (const QJsonValue& a : Json(activities).value("value").toObject().value("data").toArray())
        EXPECT_EQ(a.toObject().value("hasMultiList").toInt(), 1);

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.WaitForExit(10000));
    EXPECT_EQ(program.exitCode(), 0);
}
