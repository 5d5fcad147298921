// The account login against the service stand-in over verified TLS: the request
// body, what a success stores and announces, every failure's message with the
// session left as it was, what "config.ini" receives, and the requests that are
// never sent.
#include "ServiceEventLog.h"
#include "ServiceFixture.h"

#include "core/ZvVersionInfo.h"
#include "service/ZvLogin.h"

#include <QFile>

#include <thread>

using servicetest::ServiceEventLog;
using zvstandin::StandInScript;

namespace {

const char* kLoginPath = "/cloud/services/client/auth/loginByPC";

class LoginTest : public servicetest::ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // Body() spells out the same version inside clientInfo, so both literals have to change
        // together.
        g_strProductVersion = "6.0.0.515";
    }

    // Logs "abc" in for real, so a later failure has a session to leave alone.
    void LogInFirst()
    {
        // A single known entry lets a failure test tell an untouched list from one that a rejected
        // reply has replaced.
        standIn.Service().SetPushList({{"默认推流", "rtmp://127.0.0.1/live/push1"}});
        AskForLogin("abc", "pw-abc-1");
        ASSERT_EQ(login.Login(), 0);
        ZvJavaGlobal::instance()->SetLoginName("abc");   // as the worker does after a success
    }

    // GoogleTest builds a new fixture object for every test, so a time-out or cancel flag set on
    // this object does not reach the next test.
    ZvLogin login;
};

// Builds the expected request as exact text, so member order and the blanks round the colons count
// too. The arguments are inserted as they are: a caller passes them already escaped for JSON, for
// example x\"y for the account x"y.
QString Body(const QString& user, const QString& password, const QString& session)
{
    return "{\"userName\" : \"" + user + "\",\"password\" : \"" + password + "\",\"session\" : \"" + session +
           "\",\"clientInfo\" : {\"clientType\" : \"zvclient-cloud\",\"version\" : \"6.0.0.515\",\"sys\" : \"" +
           ZvLogin::ClientSystemText() + "\",\"machine\" : \"录播系统(administrator)\"}}";
}

} // namespace

TEST_F(LoginTest, TheBodyCarriesTheAccountAndTheSessionOfTheSameAccount)
{
    AskForLogin("abc", "pw-abc-1");
    ASSERT_EQ(login.Login(), 0);
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    // The login name records whose session is held. The next request for "abc" therefore carries
    // that session, while the one for another account goes out with an empty one.
    s->SetLoginName("abc");
    // Read before the second login, because a success stores the session of its own reply.
    const QString firstSession = s->GetSession();

    // The same account again (with the dialog's button): its session goes along.
    AskForLogin("abc", "pw-abc-1", true);
    ASSERT_EQ(login.Login(), 0);
    // Another account: an empty session. Quotes and backslashes stay inside their strings.
    standIn.Service().AddAccount("x\"y", "p\\w");
    AskForLogin("x\"y", "p\\w", true);
    ASSERT_EQ(login.Login(), 0);

    const QList<zvstandin::StandInRecord> requests = standIn.Requests(kLoginPath);
    // A fatal check, since the lines below index three entries.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(QString::fromUtf8(requests[0].body), Body("abc", "pw-abc-1", ""));
    EXPECT_EQ(QString::fromUtf8(requests[1].body), Body("abc", "pw-abc-1", firstSession));
    EXPECT_EQ(QString::fromUtf8(requests[2].body), Body("x\\\"y", "p\\\\w", ""));
    for (const auto& r : requests) {
        EXPECT_TRUE(r.tls);
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
    }
    // Body() takes the system text from the same function the login uses, so only this line checks
    // what that text looks like.
    EXPECT_TRUE(ZvLogin::ClientSystemText().startsWith("win_64_") || ZvLogin::ClientSystemText().startsWith("win_32_"));
}

TEST_F(LoginTest, ASuccessStoresTheReplyAndAnnouncesIt)
{
    standIn.Service().SetLoginValues(25, 1);
    standIn.Service().SetPushList({{"默认推流", "rtmp://127.0.0.1/live/push1"}, {"备用", "rtmp://127.0.0.1/live/push2"}});
    standIn.Service().SetInteractServer("127.0.0.1", 19100);
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    s->SetAppKey("app-key-1");
    // The old pair is planted to show that a success moves it to the "last" fields before storing
    // the new one.
    s->SetToken("tok-old");
    s->SetSession("ses-old");
    WriteConfig("password", "kept-from-before");
    // The log sees only signals raised after its construction, so it has to exist before Login()
    // runs.
    ServiceEventLog events;
    AskForLogin("abc", "pw-abc-1");

    ASSERT_EQ(login.Login(), 0);

    const QStringList sessions = standIn.Service().Sessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(s->GetSession(), sessions[0]);
    // The token is looked up from the session on the service's side, so a token and session from
    // different logins would not pass.
    EXPECT_EQ(s->GetToken(), standIn.Service().TokenOf(sessions[0]));
    EXPECT_EQ(s->GetLastToken(), "tok-old");
    EXPECT_EQ(s->GetLastSession(), "ses-old");
    EXPECT_TRUE(s->IsLoggedIn());
    EXPECT_EQ(s->GetKeepaliveInterval(), 25);
    EXPECT_EQ(s->GetIsPrivate(), 1);
    EXPECT_TRUE(s->GetPrivateFlag());
    EXPECT_EQ(s->GetInteractIp(), "127.0.0.1");
    EXPECT_EQ(s->GetInteractPort(), 19100);
    QList<PushItem> push;
    ASSERT_EQ(s->GetPushList(push), 0);
    ASSERT_EQ(push.size(), 2);
    EXPECT_EQ(push[1].uri, "rtmp://127.0.0.1/live/push2");
    // The whole list is compared, so order counts, and so would an extra signal. The trailing 0 is
    // the type argument of NotifyMsg.
    EXPECT_EQ(events.Events(), QStringList({"inputRemoteLogin", "inputCDNTest", "NotifyMsg 用户 abc 登录成功. 0",
                                            "signalUpdateActivityInfo", "inputReadyActivityList"}));
    // Remember-password off: the app key and account are kept, the password key is not touched.
    EXPECT_EQ(ReadConfig("appkey"), "app-key-1");
    EXPECT_EQ(ReadConfig("account"), "abc");
    EXPECT_EQ(ReadConfig("password"), "kept-from-before");
}

TEST_F(LoginTest, ARememberedPasswordIsStoredProtected)
{
    // The fixture's reset turns this off, and the password is written during Login(), so it has to
    // be switched on first.
    ZvJavaGlobal::instance()->SetRememberPassword(true);
    AskForLogin("abc", "pw-abc-1");
    ASSERT_EQ(login.Login(), 0);
    const QString stored = ReadConfig("password");
    EXPECT_TRUE(stored.startsWith("zvprot1:")) << stored.toStdString();
    // The plain read above shows the stored form; this one goes through the key file and must give
    // back the original password.
    EXPECT_EQ(ReadProtectedIniValue(Ini(), "config", "password"), "pw-abc-1");
    QFile ini(Ini());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Searches the whole file, so a plain copy under some other key would be found as well.
    EXPECT_FALSE(ini.readAll().contains("pw-abc-1"));
    // Another user's key cannot read it: it reads as no password, not as text.
    SetCredentialKeyFileForTesting(folder.FilePath("other/credential.key").toStdString());
    EXPECT_TRUE(ReadProtectedIniValue(Ini(), "config", "password").isEmpty());
}

TEST_F(LoginTest, AFailureShowsItsMessageAndLeavesTheSessionAsItWas)
{
    LogInFirst();
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    const QString token = s->GetToken();
    const QString session = s->GetSession();
    const QString lastToken = s->GetLastToken();
    const QString anyOther = "用户 abc 登录失败.";
    // The rows share one logged-in session. The last two have code 0 and a new token, yet must
    // change nothing: a reply has to be checked completely before any of it is stored. In the last
    // row entry "a" is good and "b" lacks its uri, and the old single-entry list must survive.
    struct Case {
        const char* name;
        QByteArray reply;   // empty: the service's own answer to a wrong password
        QString message;
    } cases[] = {
        {"another client", "{\"code\":10007,\"msg\":\"busy\"}", "其他客户端正在登陆，如果确认账号已登出，请在30秒后重新登录"},
        {"no right", "{\"code\":20000,\"msg\":\"no\"}", "用户操作的权限不够"},
        {"wrong password", QByteArray(), "abc登录失败，账号或密码错误"},
        {"other code", "{\"code\":500,\"msg\":\"x\"}", anyOther},
        {"not JSON", "<html>502 Bad Gateway</html>", anyOther},
        {"code as a double", "{\"code\":0.0}", anyOther},
        {"no keepaliveInterval",
         "{\"code\":0,\"value\":{\"token\":\"tok-new\",\"session\":\"ses-new\",\"isPrivate\":0,\"pushList\":[]}}", anyOther},
        {"a push entry without uri",
         "{\"code\":0,\"value\":{\"token\":\"tok-new\",\"session\":\"ses-new\",\"keepaliveInterval\":30,\"isPrivate\":0,"
         "\"pushList\":[{\"name\":\"a\",\"uri\":\"rtmp://a\"},{\"name\":\"b\"}]}}", anyOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInScript script;
        script.body = c.reply;
        // The empty row keeps the service's own reply, which the password "wrong" below turns into
        // a refusal.
        script.serviceReply = c.reply.isEmpty();
        standIn.Script(kLoginPath, script);
        // A new log for each row keeps the events of one row out of the next row's comparison.
        ServiceEventLog events;
        // The session is already logged in, and without the manual flag Login() would return
        // before sending anything.
        AskForLogin("abc", c.reply.isEmpty() ? "wrong" : "pw-abc-1", true);
        EXPECT_EQ(login.Login(), -1);
        EXPECT_EQ(events.Events(), QStringList({"NotifyMsg " + c.message + " 0", "LoginErrorMsg " + c.message,
                                                "inputReadyActivityList"}));
        EXPECT_EQ(s->GetToken(), token);
        EXPECT_EQ(s->GetSession(), session);
        // The "last" fields must stay put too: a failure that shifted the old pair aside would
        // show here.
        EXPECT_EQ(s->GetLastToken(), lastToken);
        EXPECT_TRUE(s->IsLoggedIn());
        QList<PushItem> push;
        ASSERT_EQ(s->GetPushList(push), 0);
        ASSERT_EQ(push.size(), 1);
        EXPECT_EQ(push[0].uri, "rtmp://127.0.0.1/live/push1");
    }
}

TEST_F(LoginTest, AMissingInteractiveServerDoesNotFailTheLogin)
{
    StandInScript script;
    script.body = "{\"code\":0,\"msg\":\"ok\",\"value\":{\"token\":\"t\",\"session\":\"s\",\"keepaliveInterval\":30,"
                  "\"isPrivate\":0,\"pushList\":[]}}";
    standIn.Script(kLoginPath, script);
    // Leftovers of an earlier login: when the reply names no interactive server they must be
    // cleared to an empty address and port 0, not kept.
    ZvJavaGlobal::instance()->SetInteractIp("10.0.0.9");
    ZvJavaGlobal::instance()->SetInteractPort(1);
    AskForLogin("abc", "pw-abc-1");
    ASSERT_EQ(login.Login(), 0);
    EXPECT_EQ(ZvJavaGlobal::instance()->GetInteractPort(), 0);
    EXPECT_TRUE(ZvJavaGlobal::instance()->GetInteractIp().isEmpty());
    QList<PushItem> push{{"x", "y"}};
    EXPECT_EQ(ZvJavaGlobal::instance()->GetPushList(push), -1);   // an empty push list
}

TEST_F(LoginTest, NothingIsSentWithoutAnAllowedRequest)
{
    struct Case {
        const char* name;
        // Each row spoils one condition and leaves the others fit for a login.
        bool autoLogin, loggedIn, manual;
        const char* account;
        const char* password;
    } cases[] = {
        {"logins off", false, false, false, "abc", "pw-abc-1"},
        {"already logged in", true, true, false, "abc", "pw-abc-1"},
        {"no account", true, false, false, "", "pw-abc-1"},
        {"no password", true, false, false, "abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceEventLog events;
        AskForLogin(c.account, c.password, c.manual);
        // AskForLogin switches automatic login on, so the row's own flags have to be set after it.
        ZvJavaGlobal::instance()->SetAutoLogin(c.autoLogin);
        ZvJavaGlobal::instance()->SetLoggedIn(c.loggedIn);
        EXPECT_EQ(login.Login(), -1);
        EXPECT_TRUE(events.Events().isEmpty());
    }
    EXPECT_EQ(standIn.Count(kLoginPath), 0);
}

TEST_F(LoginTest, ASilentOrUntrustedServiceFailsWithoutChangingTheSession)
{
    ServiceEventLog events;
    // A service that accepts and never answers: the transfer time-out ends the wait.
    StandInScript silent;
    silent.action = StandInScript::Silent;
    standIn.Script(kLoginPath, silent);
    login.SetTimeoutMs(400);
    AskForLogin("abc", "pw-abc-1");
    EXPECT_EQ(login.Login(), -1);

    // The same, ended early by the cancel flag of the worker's shutdown.
    login.SetTimeoutMs(ZvLogin::kDefaultTimeoutMs);
    // The login object outlives this local variable and holds a pointer to it, which is why the
    // flag is taken away again below.
    std::atomic<bool> cancel{false};
    login.SetCancelFlag(&cancel);
    // Login() blocks this thread, so the flag is raised from another one. Waiting for the second
    // request (the first was the timed-out one) makes sure the cancel meets a transfer already
    // under way.
    std::thread stopper([&] {
        standIn.WaitForCount(kLoginPath, 2);
        cancel = true;
    });
    EXPECT_EQ(login.Login(), -1);
    stopper.join();
    EXPECT_EQ(standIn.Count(kLoginPath), 2);
    login.SetCancelFlag(nullptr);

    // Without the extra CA the stand-in's certificate is refused: checks stay on.
    standIn.ClearScripts();
    WriteConfig("service_ca_file", "");
    EXPECT_EQ(login.Login(), -1);
    EXPECT_EQ(standIn.Count(kLoginPath), 2);   // never got past the handshake
    // Network failures are only logged: no message, no session change.
    EXPECT_TRUE(events.Events().isEmpty());
    EXPECT_TRUE(ZvJavaGlobal::instance()->GetToken().isEmpty());
    EXPECT_FALSE(ZvJavaGlobal::instance()->IsLoggedIn());
}

TEST_F(LoginTest, TheAppKeyLoginNeedsItsKeyAndGoesOverTls)
{
    const QByteArray key = "0123456789abcdef";
    QByteArray api = "{\"version\":\"2.1.0\",\"jsonUri\":\"/cloud/services/user/login\"}";
    // XOR with the key repeated every 16 bytes undoes itself, so this loop is also what the
    // receiver must do. The first byte '{' (0x7B) with '0' (0x30) gives 0x4B, and byte 16 meets
    // '0' again.
    for (int i = 0; i < api.size(); ++i)
        api[i] = char(api[i] ^ key[i % key.size()]);
    // The XOR result can hold bytes that a JSON string cannot carry, hence Base64.
    const QByteArray reply = "{\"code\":0,\"value\":\"" + api.toBase64() + "\"}";
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    s->SetAppKey("key-9");
    s->SetLoginName("abc");
    s->SetLoginPassword("pw-abc-1");
    s->SetAccount("abc");

    EXPECT_EQ(login.AppKeyLogin(reply), -1);           // no key set: nothing sent
    EXPECT_EQ(standIn.Count("/cloud/services/user/login"), 0);
    WriteConfig("appkey_descramble_key", QString::fromLatin1(key));
    // With the key in place it is the non-zero code that stops the login; the single recorded
    // request below shows that this call sent nothing.
    EXPECT_EQ(login.AppKeyLogin("{\"code\":3,\"value\":\"x\"}"), -1);
    ASSERT_EQ(login.AppKeyLogin(reply), 0);
    EXPECT_EQ(s->GetApiVersion(), "2.1.0");
    EXPECT_TRUE(s->IsLoggedIn());
    const QList<zvstandin::StandInRecord> sent = standIn.Requests("/cloud/services/user/login");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].tls);
    EXPECT_EQ(sent[0].body,
              "{\"clientType\":\"zvclient-cloud\",\"appKey\":\"key-9\",\"userName\":\"abc\",\"password\":\"pw-abc-1\"}");
}
