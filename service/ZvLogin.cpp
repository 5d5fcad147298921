/*
 * Builds the login requests, sends them with a blocking wait and turns the reply into session
 * state and bus events. Login and AppKeyLogin both end in UserNameLogin and so in HandleReply,
 * which reads the whole reply into a LoginValues before StoreLogin touches the shared
 * ZvJavaGlobal. PostAndWait waits in a nested event loop, so other events of the calling thread
 * can be delivered while a login is under way.
 */
#include "service/ZvLogin.h"

#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvProtectedIni.h"
#include "core/ZvVersionInfo.h"
#include "service/ZvJavaGlobal.h"
#include "service/ZvJsonParse.h"
#include "service/ZvServiceRequest.h"
#include "service/ZvServiceTls.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <QTimer>

#include <sys/sysinfo.h>

namespace {

constexpr const char* kLoginPath = "/cloud/services/client/auth/loginByPC";
constexpr const char* kAppKeyLoginPath = "/cloud/services/user/login";
constexpr const char* kClientType = "zvclient-cloud";
constexpr int kCancelPollMs = 100;

QString ConfigIni()
{
    return QString::fromStdString(GetExeDirectory()) + QStringLiteral("/config.ini");
}

// Codes without a text of their own share the default one, including -1 for a reply that had no
// readable code.
QString FailureMessage(int code, const QString& account)
{
    switch (code) {
    case 10007: return QStringLiteral("其他客户端正在登陆，如果确认账号已登出，请在30秒后重新登录");
    case 20000: return QStringLiteral("用户操作的权限不够");
    case 30000: return QStringLiteral("%1登录失败，账号或密码错误").arg(account);
    default: return QStringLiteral("用户 %1 登录失败.").arg(account);
    }
}

// What a readable login reply carries; stored in the session only when all of it was read.
struct LoginValues {
    QString token;
    QString session;
    int keepaliveInterval = 0;
    int isPrivate = 0;
    QString interactIp;
    int interactPort = 0;
    QList<PushItem> pushList;
};

// Reads the reply's members in the order the service writes them. -1 at the
// first required member that is missing; `code` holds the reply's code (-1 when
// it had none).
int ReadLoginReply(const QByteArray& reply, int& code, LoginValues& v)
{
    using namespace ZvJsonParse;
    rapidjson::Document doc;
    if (Parse(reply, doc) != 0) {
        // The text is not logged: a login reply carries the token and session.
        ZVLOG_WARNING("parse json failed. \n%s", qPrintable(QStringLiteral("(%1 bytes)").arg(reply.size())));
        return -1;
    }
    // On a refusal such as 30000 the code has already been written to the caller's variable, which
    // is how FailureMessage gets it.
    if (JsonParseToInt(doc, "code", code) != 0 || code != 0) {
        ZVLOG_WARNING("Json Parse iCode error : %d", code);
        return -1;
    }
    rapidjson::Value value;
    rapidjson::Value list;
    // The order matters: value is moved out of doc first, then list out of value. Both still use
    // doc's memory, so doc is declared before them and destroyed after them. The chain stops at
    // the first failure.
    if (JsonParseToObject(doc, "value", value) != 0 || JsonParseToString(value, "token", v.token) != 0 ||
        JsonParseToString(value, "session", v.session) != 0 ||
        JsonParseToInt(value, "keepaliveInterval", v.keepaliveInterval) != 0 ||
        JsonParseToInt(value, "isPrivate", v.isPrivate) != 0 || JsonParseToArray(value, "pushList", list) != 0)
        return -1;
    // The interactive server's address is optional: without it the login goes on with an empty
    // address and port 0, and StoreLogin puts these in place of the earlier ones.
    if (JsonParseToString(value, "interactIp", v.interactIp) != 0)
        ZVLOG_WARNING("interactIp error");
    if (JsonParseToInt(value, "interactPort", v.interactPort) != 0)
        ZVLOG_WARNING("interactPort error");
    // An empty list is accepted, but one entry without a name or uri rejects the whole login. An
    // entry that is no object fails in the accessor.
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        PushItem item;
        if (JsonParseToString(list[i], "name", item.name) != 0 || JsonParseToString(list[i], "uri", item.uri) != 0)
            return -1;
        v.pushList.append(item);
    }
    return 0;
}

// The new login becomes the one in force; the old token and session become the previous ones.
void StoreLogin(LoginValues& v)
{
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    // Each old value must be saved before its setter runs. With token A in force and B arriving,
    // the last token becomes A; in the reverse order it would be B, and logging out the previous
    // session would hit the new one.
    s->SetLastToken(s->GetToken());
    s->SetToken(v.token);
    s->SetLastSession(s->GetSession());
    s->SetSession(v.session);
    s->SetKeepaliveInterval(v.keepaliveInterval);
    s->SetIsPrivate(v.isPrivate);
    // The flag is only raised here; any other value leaves it as it was.
    if (v.isPrivate == 1)
        s->SetPrivateFlag(true);
    s->SetInteractIp(v.interactIp);
    s->SetInteractPort(v.interactPort);
    s->SetPushList(v.pushList);
}

// Runs only after a successful login, so a refused account never replaces the one in the file. If
// the password cannot be protected, only remembering it fails and the login stands.
void RememberLoginFields()
{
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    const QString ini = ConfigIni();
    WriteIniValue(ini, QStringLiteral("config"), QStringLiteral("appkey"), s->GetAppKey());
    WriteIniValue(ini, QStringLiteral("config"), QStringLiteral("account"), s->GetAccount());
    if (s->IsRememberPassword() &&
        !WriteProtectedIniValue(ini, QStringLiteral("config"), QStringLiteral("password"), s->GetPassword()))
        ZVLOG_WARNING("the password cannot be protected, so it is not remembered");
}

// XOR with the repeating key, byte by byte.
QByteArray Descramble(const QByteArray& data, const QByteArray& key)
{
    QByteArray out = data;
    // The key must not be empty, or the modulo would divide by zero; AppKeyLogin checks its length
    // first. With 16 key bytes, data byte 17 is combined with key byte 1.
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(out[i] ^ key[i % key.size()]);
    return out;
}

} // namespace

ZvLogin::ZvLogin() : QObject(nullptr) {}

QString ZvLogin::ClientSystemText()
{
    // The bare "win" remains for every system the tests below do not match; a 64-bit Linux machine
    // with 8 GiB gives "win_64_8.0". Windows 11 also reports major version 10 and so becomes
    // "win10".
    QString text = QStringLiteral("win");
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.type() == QOperatingSystemVersion::Windows) {
        if (os.majorVersion() == 10)
            text = QStringLiteral("win10");
        else if (os.majorVersion() == 6 && os.minorVersion() == 1)
            text = QStringLiteral("win7");
        else if (os.majorVersion() == 6 && (os.minorVersion() == 2 || os.minorVersion() == 3))
            text = QStringLiteral("win8");
    }
    text += QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")) ? QStringLiteral("_64")
                                                                             : QStringLiteral("_32");
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        // totalram counts blocks of mem_unit bytes. Converting to double before multiplying keeps
        // the product from overflowing an integer: 16,777,216,000 bytes are 15.625 GiB and give
        // "_15.6".
        const double gib = double(info.totalram) * info.mem_unit / 1024.0 / 1024.0 / 1024.0;
        text += QString::asprintf("_%.1f", gib);
    }
    // The graphics controller's name has no portable source here and is left out.
    return text;
}

int ZvLogin::PostAndWait(const QString& url, const QByteArray& body, QByteArray& reply)
{
    QNetworkAccessManager manager;   // on the calling thread, for this call only
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setSslConfiguration(ServiceTlsConfiguration());
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* pending = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(pending, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer cancelPoll;
    // The cancel flag is a plain atomic that sends no signal, so a timer has to look at it.
    // Aborting makes the reply emit finished, which ends the loop like a normal completion.
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
        if (m_cancel && m_cancel->load())
            pending->abort();
    });
    cancelPoll.start(kCancelPollMs);
    // A quit sent before exec starts has no effect, so waiting on a reply that is already finished
    // would never end.
    if (!pending->isFinished())
        loop.exec();
    // The thread's own quit also ends this loop: a reply still running is given up.
    if (!pending->isFinished())
        pending->abort();
    const int error = int(pending->error());
    // Qt reports HTTP statuses of 400 and above as errors too, so the body of such an answer is
    // not passed on and the caller's reply stays unchanged.
    if (error == 0)
        reply = pending->readAll();
    // The manager owns the reply and would delete it as well; deleting it here, while the manager
    // still exists, also removes it from the manager's children.
    delete pending;
    return error;
}

int ZvLogin::Login()
{
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    const QString account = s->GetAccount();
    const QString password = s->GetPassword();
    // Leaving here raises no bus event, so a call with nothing to do goes unnoticed by the
    // operator.
    if (!s->IsAutoLogin() || (s->IsLoggedIn() && !s->IsManualLogin()) || account.isEmpty() || password.isEmpty())
        return -1;

    // The same account logging in again names its session; another account starts afresh.
    const QString session = s->GetLoginName() == account ? s->GetSession() : QString();
    std::string body;
    // The constData pointers refer to temporaries that live until the end of this full expression,
    // so FillBody must be done with them when it returns. Every variable text is escaped, because
    // a quote in a password would otherwise break the JSON.
    if (!ZvServiceRequest::FillBody(
            body,
            "{\"userName\" : \"%s\",\"password\" : \"%s\",\"session\" : \"%s\",\"clientInfo\" : "
            "{\"clientType\" : \"%s\",\"version\" : \"%s\",\"sys\" : \"%s\",\"machine\" : \"%s\"}}",
            ZvServiceRequest::JsonEscaped(account).constData(), ZvServiceRequest::JsonEscaped(password).constData(),
            ZvServiceRequest::JsonEscaped(session).constData(), kClientType,
            ZvServiceRequest::JsonEscaped(g_strProductVersion).constData(),
            ZvServiceRequest::JsonEscaped(ClientSystemText()).constData(),
            ZvServiceRequest::JsonEscaped(QStringLiteral("录播系统(administrator)")).constData())) {
        ZVLOG_WARNING("login request too long: not sent");
        return -1;
    }
    // Base64 keeps the log line ASCII whatever characters the account name has.
    ZVLOG_WARNING("login info is name : %s", account.toUtf8().toBase64().constData());

    QByteArray reply;
    const int error = PostAndWait(ZvServiceRequest::ServiceUrl(true, kLoginPath), QByteArray::fromStdString(body), reply);
    if (error != 0) {
        ZVLOG_WARNING("reply->error : %d ", error);
        return -1;
    }
    return UserNameLogin(reply);
}

int ZvLogin::UserNameLogin(const QByteArray& reply)
{
    return HandleReply(reply, false);
}

int ZvLogin::UserNameLoginDemo(const QByteArray& reply)
{
    return HandleReply(reply, true);
}

int ZvLogin::HandleReply(const QByteArray& reply, bool demo)
{
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    EventManager* bus = EventManager::instance();
    int code = -1;
    LoginValues values;
    int result = -1;
    if (ReadLoginReply(reply, code, values) == 0) {
        // The values are stored before any signal goes out, so that a directly connected receiver
        // reading the session already finds the new ones. The logged-in state follows only after
        // inputRemoteLogin.
        StoreLogin(values);
        emit bus->inputRemoteLogin();
        s->SetLoggedIn(true);
        emit bus->inputCDNTest();
        emit bus->NotifyMsg(QStringLiteral("用户 %1 登录成功.").arg(s->GetAccount()), 0);
        RememberLoginFields();
        emit bus->signalUpdateActivityInfo();
        result = 0;
    } else {
        // The code is 0 here when the service accepted the login but a required member was
        // missing; that too gets the default text.
        const QString message = FailureMessage(code, s->GetAccount());
        if (demo)
            ZVLOG_ERROR("login error, iCode = %d", code);
        // With demo set, an automatic attempt that fails raises LoginErrorMsg alone; without it,
        // the notice is shown every time.
        if (!demo || s->IsManualLogin())
            emit bus->NotifyMsg(message, 0);
        emit bus->LoginErrorMsg(message);
    }
    emit bus->inputReadyActivityList();
    return result;
}

int ZvLogin::AppKeyLogin(const QByteArray& reply)
{
    using namespace ZvJsonParse;
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    rapidjson::Document doc;
    int code = -1;
    QString scrambled;
    // The tests run left to right, so the code logged below is -1 for an unreadable reply and 0
    // when only "value" was missing.
    if (Parse(reply, doc) != 0 || JsonParseToInt(doc, "code", code) != 0 || code != 0 ||
        JsonParseToString(doc, "value", scrambled) != 0) {
        ZVLOG_WARNING("appkey reply error : %d", code);
        return -1;
    }
    const QByteArray key =
        ReadIniValue(ConfigIni(), QStringLiteral("config"), QStringLiteral("appkey_descramble_key")).toLatin1();
    // Besides enforcing the length, this keeps an empty key away from Descramble.
    if (key.size() != 16) {
        ZVLOG_WARNING("no descrambling key set for the appkey login");
        return -1;
    }
    rapidjson::Document api;
    QString version;
    QString jsonUri;
    // By default fromBase64 skips invalid characters instead of failing, so damaged text or a
    // wrong key normally shows up only as a parse error here.
    if (Parse(Descramble(QByteArray::fromBase64(scrambled.toLatin1()), key), api) != 0 ||
        JsonParseToString(api, "version", version) != 0 || JsonParseToString(api, "jsonUri", jsonUri) != 0) {
        ZVLOG_WARNING("appkey value error");
        return -1;
    }
    // Stored before the account login is tried, so the version stays set even if that login fails.
    s->SetApiVersion(version);
    // The fragment brings its own leading comma, so the body stays valid JSON when it is empty:
    // version 1.0.0 goes straight from clientType to userName, other versions get ,"appKey":"..."
    // in between. The key is escaped here because the fragment is inserted as it stands.
    const QByteArray appKey = version == QLatin1String("1.0.0")
                                  ? QByteArray()
                                  : ",\"appKey\":\"" + ZvServiceRequest::JsonEscaped(s->GetAppKey()) + "\"";
    // This login sends the session's login name and login password, whereas Login sends its
    // account and password.
    std::string body;
    if (!ZvServiceRequest::FillBody(body, "{\"clientType\":\"%s\"%s,\"userName\":\"%s\",\"password\":\"%s\"}",
                                    kClientType, appKey.constData(),
                                    ZvServiceRequest::JsonEscaped(s->GetLoginName()).constData(),
                                    ZvServiceRequest::JsonEscaped(s->GetLoginPassword()).constData())) {
        ZVLOG_WARNING("login request too long: not sent");
        return -1;
    }
    // The password goes over TLS, as the account login's does.
    QByteArray loginReply;
    const int error = PostAndWait(ZvServiceRequest::ServiceUrl(true, kAppKeyLoginPath),
                                  QByteArray::fromStdString(body), loginReply);
    if (error != 0) {
        ZVLOG_WARNING("reply->error : %d ", error);
        return -1;
    }
    return UserNameLogin(loginReply);
}
