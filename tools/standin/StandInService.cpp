/*
 * Answers the service's HTTP calls from state kept in memory. Handle takes m_mutex and Dispatch
 * picks a handler by path; most handlers parse the JSON body, check the token against the open
 * logins and write their reply through Envelope. The setters and getters used by tests take the
 * same mutex, so code running inside a handler must use the non-locking helpers such as PushUrl
 * and Stream. A login has to come first, because it makes the token that the activity calls ask
 * for. Publish notifications feed back into the activities and decide whether they are listed as
 * live.
 */
#include "tools/standin/StandInService.h"

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>

namespace zvstandin {

namespace {

// These codes travel inside the JSON body and are separate from the HTTP status. An unknown path
// sets status 404 as well, while a missing activity carries kCodeNotFound with the status left at
// its default.
constexpr int kCodeOk = 0;
constexpr int kCodeSessionGone = 10003;
constexpr int kCodeBadAccount = 30000;
constexpr int kCodeBadRequest = 40000;
constexpr int kCodeNotFound = 40400;
constexpr int kCodeNeedsTls = 40300;
constexpr int kCodeNotLocal = 40301;

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Passes the byte length of the UTF-8 text, not its character count, so text with several bytes
// per character or an embedded zero is written whole.
void Str(Writer& w, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    w.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

void KeyStr(Writer& w, const char* key, const QString& text)
{
    w.Key(key);
    Str(w, text);
}

// A reply in the service's envelope; `value` writes the "value" member's value.
StandInReply Envelope(int code, const QString& msg, const std::function<void(Writer&)>& value = nullptr)
{
    // The callback has to write exactly one JSON value, because it follows a key. Without a
    // callback the "value" member is left out altogether rather than written as null.
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("code");
    w.Int(code);
    KeyStr(w, "msg", msg);
    if (value) {
        w.Key("value");
        value(w);
    }
    w.EndObject();
    StandInReply reply;
    // Copies the text out, since the buffer ends with this function.
    reply.body = QByteArray(buffer.GetString(), int(buffer.GetSize()));
    return reply;
}

// The request body as JSON; an unreadable body reads as an empty object.
struct Body {
    explicit Body(const QByteArray& text)
    {
        doc.Parse(text.constData(), size_t(text.size()));
        // The other methods test `ok` first, because rapidjson's member lookup requires an object.
        ok = !doc.HasParseError() && doc.IsObject();
    }
    // A missing member, one of another type and an unreadable body all read as an empty string, so
    // callers cannot tell them apart. Has is there for callers that need to know whether a key was
    // sent.
    QString Text(const char* key) const
    {
        if (!ok || !doc.HasMember(key) || !doc[key].IsString())
            return QString();
        return QString::fromUtf8(doc[key].GetString(), int(doc[key].GetStringLength()));
    }
    bool Has(const char* key) const { return ok && doc.HasMember(key); }
    // Takes an id either as a number or as text, so 12 and "12" both give 12. Negative numbers,
    // fractions and text that is not a whole number give 0.
    quint64 Number(const char* key) const
    {
        if (!ok || !doc.HasMember(key))
            return 0;
        const rapidjson::Value& v = doc[key];
        if (v.IsUint64())
            return v.GetUint64();
        if (v.IsString())
            return QByteArray(v.GetString()).toULongLong();
        return 0;
    }
    rapidjson::Document doc;
    bool ok = false;
};

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Local date-time text "yyyy-MM-dd hh:mm:ss" as ms since 1970 UTC; 0 when unreadable.
qint64 LocalTimeMs(const QString& text)
{
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The 0 also serves as "not given": CreateActivity refuses it for the start and end, and
    // UpdateActivity keeps the old time.
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

void WriteMembers(Writer& w, const QList<StandInMember>& members)
{
    w.StartArray();
    for (const StandInMember& m : members) {
        w.StartObject();
        w.Key("id");
        w.Uint64(m.id);
        KeyStr(w, "memberName", m.memberName);
        // A member without an address gets no urlGroup at all, rather than one with an empty
        // hdlUrl.
        if (!m.hdlUrl.isEmpty()) {
            w.Key("urlGroup");
            w.StartObject();
            KeyStr(w, "hdlUrl", m.hdlUrl);
            w.EndObject();
        }
        w.EndObject();
    }
    w.EndArray();
}

} // namespace

StandInService::StandInService() = default;

// The lock is held for the whole request, so a handler sees one consistent state and may keep
// pointers into the lists until it returns. The mutex is not recursive, so handlers must not call
// the public locking methods.
StandInReply StandInService::Handle(const StandInRequest& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Dispatch(request, request.path);
}

StandInReply StandInService::Dispatch(const StandInRequest& request, const QByteArray& path)
{
    // Downloads are the one kind of GET answered, so they are taken out before the method check.
    // The rest of the path after the prefix is the package name.
    if (request.method == "GET" && path.startsWith("/download/"))
        return Package(path.mid(int(qstrlen("/download/"))));
    if (request.method != "POST") {
        StandInReply reply = Envelope(kCodeBadRequest, QStringLiteral("method not allowed"));
        reply.status = 405;
        return reply;
    }
    using Handler = StandInReply (StandInService::*)(const StandInRequest&);
    // Built once, on first use. Paths must match exactly, case included, and a new call needs an
    // entry here as well as its handler.
    static const QHash<QByteArray, Handler> handlers = {
        {"/cloud/services/client/auth/loginByPC", &StandInService::LoginByPc},
        {"/cloud/services/user/login", &StandInService::LoginByPc},
        {"/cloud/services/client/auth/logout", &StandInService::Logout},
        {"/cloud/services/user/keepalive", &StandInService::KeepAlive},
        {"/cloud/services/activity/checkLiveTime", &StandInService::CheckLiveTime},
        {"/cloud/services/activity/create", &StandInService::CreateActivity},
        {"/cloud/services/activity/update", &StandInService::UpdateActivity},
        {"/cloud/services/activity/simple", &StandInService::SimpleActivity},
        {"/cloud/services/activity/getMultiActivity", &StandInService::MultiActivity},
        {"/cloud/services/activity/readyList", &StandInService::ReadyList},
        {"/cloud/services/activity/getTestActivity", &StandInService::TestActivity},
        {"/cloud/services/activity/updateUrl", &StandInService::UpdateUrl},
        {"/cloud/services/client/activity/members/all", &StandInService::Members},
        {"/cloud/services/client/activity/interact/lives", &StandInService::InteractLives},
        {"/UpdateServer/services/version/get_latest", &StandInService::LatestVersion},
        {"/standin/publish", &StandInService::Publication},
    };
    const auto it = handlers.constFind(path);
    if (it == handlers.constEnd()) {
        StandInReply reply = Envelope(kCodeNotFound, QStringLiteral("no such path"));
        reply.status = 404;
        return reply;
    }
    return (this->*it.value())(request);
}

// Serves both login paths. Each success adds a login of its own, so several logins of one account
// stay valid side by side.
StandInReply StandInService::LoginByPc(const StandInRequest& request)
{
    // Checked before the body is parsed, so a login over plain HTTP gets the same refusal whatever
    // account it names.
    if (!request.tls) {
        StandInReply reply = Envelope(kCodeNeedsTls, QStringLiteral("login needs TLS"));
        reply.status = 403;
        return reply;
    }
    const Body body(request.body);
    const QString name = body.Text("userName");
    // The console's own login describes the client; the app-key login names its client type.
    const bool described = body.Has("clientInfo") || body.Has("clientType");
    // The contains test is needed: value() gives an empty string for an unknown name, which would
    // equal a missing password.
    if (!described || !m_accounts.contains(name) || m_accounts.value(name) != body.Text("password"))
        return Envelope(kCodeBadAccount, QStringLiteral("账号或密码错误"));
    Login login;
    login.account = name;
    // Token and session share one counter, so the login numbered 5 gets tok-5 and ses-5. The
    // number is not used again after a logout.
    login.token = QStringLiteral("tok-%1").arg(m_nextLogin);
    login.session = QStringLiteral("ses-%1").arg(m_nextLogin);
    ++m_nextLogin;
    m_logins.append(login);
    // Capturing by reference works because Envelope runs the callback before it returns, while
    // `login` still exists.
    return Envelope(kCodeOk, QStringLiteral("ok"), [&](Writer& w) {
        w.StartObject();
        KeyStr(w, "token", login.token);
        KeyStr(w, "session", login.session);
        w.Key("keepaliveInterval");
        w.Int(m_keepaliveInterval);
        w.Key("isPrivate");
        w.Int(m_isPrivate);
        w.Key("pushList");
        w.StartArray();
        for (const auto& item : m_pushList) {
            w.StartObject();
            KeyStr(w, "name", item.first);
            KeyStr(w, "uri", item.second);
            w.EndObject();
        }
        w.EndArray();
        KeyStr(w, "interactIp", m_interactIp);
        w.Key("interactPort");
        w.Int(m_interactPort);
        w.EndObject();
    });
}

// Token and session must belong to the same login. A second logout with the same pair finds
// nothing and is answered kCodeSessionGone.
StandInReply StandInService::Logout(const StandInRequest& request)
{
    const Body body(request.body);
    const QString token = body.Text("token");
    const QString session = body.Text("session");
    for (int i = 0; i < m_logins.size(); ++i) {
        if (m_logins[i].token == token && m_logins[i].session == session) {
            m_logins.removeAt(i);
            return Envelope(kCodeOk, QStringLiteral("ok"));
        }
    }
    return Envelope(kCodeSessionGone, QStringLiteral("unknown session"));
}

// Compares the session only and looks at no clock, so a login lasts until Logout or DropSession
// removes it, however rarely the client calls.
StandInReply StandInService::KeepAlive(const StandInRequest& request)
{
    const QString session = Body(request.body).Text("session");
    for (const Login& login : m_logins)
        if (!session.isEmpty() && login.session == session)
            return Envelope(kCodeOk, QStringLiteral("ok"));
    return Envelope(kCodeSessionGone, QStringLiteral("session gone"));
}

// The caller holds m_mutex. An empty token is refused outright, so a body without one cannot
// match.
bool StandInService::KnownToken(const QString& token) const
{
    for (const Login& login : m_logins)
        if (!token.isEmpty() && login.token == token)
            return true;
    return false;
}

// The caller holds m_mutex. The pointer leads into m_activities and is good only until that list
// is changed, so it must not be kept after the request.
StandInActivity* StandInService::FindActivity(quint64 id)
{
    for (StandInActivity& a : m_activities)
        if (a.id == id)
            return &a;
    return nullptr;
}

QString StandInService::PushUrl(quint64 id) const
{
    return QStringLiteral("%1/act%2").arg(m_rtmpBase).arg(id);
}

// The locking form for callers outside; handlers already hold the mutex and use PushUrl.
QString StandInService::PushUrlOf(quint64 id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return PushUrl(id);
}

QString StandInService::Stream(quint64 id) const
{
    // The RTMP server takes the base's path as its application, the last segment as the stream.
    QString app = QUrl(m_rtmpBase).path();
    // Slashes at both ends are removed so that the result has the form of app and name joined by
    // one slash, as Publication builds it. A base path of /live/ and id 7 give live/act7.
    while (app.startsWith('/'))
        app.remove(0, 1);
    while (app.endsWith('/'))
        app.chop(1);
    return QStringLiteral("%1/act%2").arg(app).arg(id);
}

QString StandInService::StreamOf(quint64 id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Stream(id);
}

// The suffix follows the id directly, so id 7 gives act7.m3u8 for ".m3u8" and act7-record.m3u8 for
// "-record.m3u8".
QString StandInService::PlayUrl(quint64 id, const char* suffix) const
{
    return QStringLiteral("%1/act%2%3").arg(m_playBase).arg(id).arg(QLatin1String(suffix));
}

StandInReply StandInService::CheckLiveTime(const StandInRequest& request)
{
    const Body body(request.body);
    if (!KnownToken(body.Text("token")))
        return Envelope(kCodeSessionGone, QStringLiteral("invalid token"));
    const StandInActivity* a = FindActivity(body.Number("id"));
    // An id that is not known answers 0, the same as an activity whose time is not over. The
    // reply's value is a bare number, not an object.
    const int over = a && a->liveTimeOver ? 1 : 0;
    return Envelope(kCodeOk, QStringLiteral("ok"), [&](Writer& w) { w.Int(over); });
}

// Returns from the handler that uses it, so it fits only in functions returning StandInReply, and
// it must stand before anything that changes state. It brings its own semicolon.
#define STANDIN_NEEDS_TOKEN(body)                                                                  \
    if (!KnownToken((body).Text("token")))                                                       \
        return Envelope(kCodeSessionGone, QStringLiteral("invalid token"));

StandInReply StandInService::CreateActivity(const StandInRequest& request)
{
    const Body body(request.body);
    STANDIN_NEEDS_TOKEN(body)
    StandInActivity a;
    // The id is taken before the fields are checked, so a refused request still uses one up and
    // leaves a gap in the numbering.
    a.id = m_nextActivity++;
    a.name = body.Text("name");
    a.startTime = LocalTimeMs(body.Text("startTime"));
    a.endTime = LocalTimeMs(body.Text("endTime"));
    a.recordExpire = LocalTimeMs(body.Text("expireTime"));
    a.memberName = body.Text("memberName");
    // Only the name, start and end are required. An unreadable or missing expiry is stored as 0.
    if (a.name.isEmpty() || a.startTime == 0 || a.endTime == 0)
        return Envelope(kCodeBadRequest, QStringLiteral("活动信息不完整"));
    m_activities.append(a);
    return Envelope(kCodeOk, QStringLiteral("ok"), [&](Writer& w) {
        w.StartObject();
        w.Key("id");
        w.Uint64(a.id);
        KeyStr(w, "name", a.name);
        w.Key("startTime");
        w.Uint64(quint64(a.startTime));
        w.Key("endTime");
        w.Uint64(quint64(a.endTime));
        w.Key("recordExpire");
        w.Uint64(quint64(a.recordExpire));
        w.Key("showLiveLogo");
        w.Int(a.showLiveLogo);
        w.Key("isLive");
        w.Int(a.isLive);
        w.Key("hasMultiList");
        w.Int(a.hasMultiList);
        w.Key("startRemain");
        // Whole seconds until the start, rounded towards zero: 90500 ms ahead gives 90. It turns
        // negative once the start has passed, hence the signed write.
        w.Int64((a.startTime - NowMs()) / 1000);
        w.Key("urlGroup");
        w.StartObject();
        KeyStr(w, "pushUrl", PushUrl(a.id));
        KeyStr(w, "hlsUrl", PlayUrl(a.id, ".m3u8"));
        KeyStr(w, "hdlUrl", PlayUrl(a.id, ".flv"));
        KeyStr(w, "recordUrl", PlayUrl(a.id, "-record.m3u8"));
        KeyStr(w, "playUrl", PlayUrl(a.id, ".html"));
        KeyStr(w, "iframeUrl", PlayUrl(a.id, "-frame.html"));
        w.EndObject();
        w.EndObject();
    });
}

// Changes only what the request carries in usable form. An empty name or an unreadable time leaves
// the stored value as it was, so a field cannot be cleared this way.
StandInReply StandInService::UpdateActivity(const StandInRequest& request)
{
    const Body body(request.body);
    STANDIN_NEEDS_TOKEN(body)
    StandInActivity* a = FindActivity(body.Number("id"));
    if (!a)
        return Envelope(kCodeNotFound, QStringLiteral("活动不存在"));
    const QString name = body.Text("name");
    const qint64 start = LocalTimeMs(body.Text("startTime"));
    const qint64 end = LocalTimeMs(body.Text("endTime"));
    if (!name.isEmpty())
        a->name = name;
    if (start)
        a->startTime = start;
    if (end)
        a->endTime = end;
    return Envelope(kCodeOk, QStringLiteral("ok"));
}

// Unlike CheckLiveTime and the member lists, this reports an unknown id as an error instead of
// answering with a default.
StandInReply StandInService::SimpleActivity(const StandInRequest& request)
{
    const Body body(request.body);
    STANDIN_NEEDS_TOKEN(body)
    const StandInActivity* a = FindActivity(body.Number("id"));
    if (!a)
        return Envelope(kCodeNotFound, QStringLiteral("活动不存在"));
    return Envelope(kCodeOk, QStringLiteral("ok"), [&](Writer& w) {
        w.StartObject();
        w.Key("id");
        w.Uint64(a->id);
        KeyStr(w, "name", a->name);
        w.Key("startTime");
        w.Uint64(quint64(a->startTime));
        w.Key("endTime");
        w.Uint64(quint64(a->endTime));
        w.Key("recordExpire");
        w.Uint64(quint64(a->recordExpire));
        w.Key("userId");
        w.Uint64(a->userId);
        w.Key("state");
        w.Int(a->state);
        w.EndObject();
    });
}

StandInReply StandInService::MultiActivity(const StandInRequest& request)
{
    const Body body(request.body);
    STANDIN_NEEDS_TOKEN(body)
    const StandInActivity* a = FindActivity(body.Number("id"));
    // An unknown id and an activity without lives both answer with an empty array and kCodeOk.
    const QList<StandInMember> lives = a ? a->lives : QList<StandInMember>();
    return Envelope(kCodeOk, QStringLiteral("ok"), [&](Writer& w) { WriteMembers(w, lives); });
}

StandInReply StandInService::ReadyList(const StandInRequest& request)
{
    const Body body(request.body);
    STANDIN_NEEDS_TOKEN(body)
    const int pages = (m_activities.size() + m_pageSize - 1) / m_pageSize;
    // A request without a page asks only for the number of pages, which is rounded up: seven
    // activities at three a page give (7 + 2) / 3 = 3. With no activities it is 0.
    if (!body.Has("page"))
        return Envelope(kCodeOk, QStringLiteral("ok"), [&](Writer& w) {
            w.StartObject();
            w.Key("pageTotal");
            w.Int(pages);
            w.EndObject();
        });
    const int page = int(body.Number("page"));
    // Pages count from 1. A page that is not a number reads as 0 and is refused here, and so is
    // every page while there are no activities.
    if (page < 1 || page > pages)
        return Envelope(kCodeNotFound, QStringLiteral("no such page"));
    // Read once, so that the startRemain values of one page are all measured from the same moment.
    const qint64 now = NowMs();
    return Envelope(kCodeOk, QStringLiteral("ok"), [&](Writer& w) {
        w.StartObject();
        w.Key("pageIndex");
        w.Int(page);
        w.Key("data");
        w.StartArray();
        // The end is cut to the list size for the last page. With seven activities at three a
        // page, page 3 runs from index 6 up to 7 and holds one entry.
        for (int i = (page - 1) * m_pageSize; i < std::min(page * m_pageSize, m_activities.size()); ++i) {
            const StandInActivity& a = m_activities[i];
            w.StartObject();
            w.Key("id");
            w.Uint64(a.id);
            KeyStr(w, "name", a.name);
            w.Key("startTime");
            w.Uint64(quint64(a.startTime));
            w.Key("endTime");
            w.Uint64(quint64(a.endTime));
            w.Key("recordExpire");
            w.Uint64(quint64(a.recordExpire));
            w.Key("showLiveLogo");
            w.Int(a.showLiveLogo);
            w.Key("isLive");
            w.Int(a.isLive);
            w.Key("interactEnable");
            w.Int(a.interactEnable);
            w.Key("hasMultiList");
            w.Int(a.hasMultiList);
            w.Key("startRemain");
            w.Int64((a.startTime - now) / 1000);
            w.Key("urlGroup");
            w.StartObject();
            KeyStr(w, "pushUrl", PushUrl(a.id));
            KeyStr(w, "hlsUrl", PlayUrl(a.id, ".m3u8"));
            KeyStr(w, "hdlUrl", PlayUrl(a.id, ".flv"));
            // The same address as pushUrl: the stream is pulled over RTMP from where it was
            // pushed.
            KeyStr(w, "rtmpUrl", PushUrl(a.id));
            KeyStr(w, "recordUrl", PlayUrl(a.id, "-record.m3u8"));
            KeyStr(w, "playUrl", PlayUrl(a.id, ".html"));
            KeyStr(w, "iframeUrl", PlayUrl(a.id, "-frame.html"));
            w.EndObject();
            w.Key("pushCdnInfos");
            w.StartArray();
            // These lines belong to the single activity. The ones set by SetCdnLines are separate
            // and appear in TestActivity.
            for (const StandInCdnLine& line : a.pushCdnInfos) {
                w.StartObject();
                KeyStr(w, "cdnName", line.cdnName);
                KeyStr(w, "pushUrl", line.pushUrl);
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    });
}

StandInReply StandInService::TestActivity(const StandInRequest& request)
{
    const Body body(request.body);
    STANDIN_NEEDS_TOKEN(body)
    return Envelope(kCodeOk, QStringLiteral("ok"), [&](Writer& w) {
        w.StartObject();
        KeyStr(w, "addr", m_cdnTestAddr);
        w.Key("pushCdnInfos");
        w.StartArray();
        for (const StandInCdnLine& line : m_cdnLines) {
            w.StartObject();
            KeyStr(w, "cdnName", line.cdnName);
            KeyStr(w, "pushUrl", line.pushUrl);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    });
}

// Builds the addresses from the id alone and stores nothing. The id is not looked up, so an
// unknown one gets addresses too, and a missing one is treated as 0.
StandInReply StandInService::UpdateUrl(const StandInRequest& request)
{
    const Body body(request.body);
    STANDIN_NEEDS_TOKEN(body)
    const quint64 id = body.Number("liveId");
    return Envelope(kCodeOk, QStringLiteral("ok"), [&](Writer& w) {
        w.StartObject();
        KeyStr(w, "hlsUrl", PlayUrl(id, ".m3u8"));
        KeyStr(w, "hdlUrl", PlayUrl(id, ".flv"));
        KeyStr(w, "recordUrl", PlayUrl(id, "-record.m3u8"));
        KeyStr(w, "playUrl", PlayUrl(id, ".html"));
        KeyStr(w, "iframeUrl", PlayUrl(id, "-frame.html"));
        w.EndObject();
    });
}

StandInReply StandInService::Members(const StandInRequest& request)
{
    const Body body(request.body);
    STANDIN_NEEDS_TOKEN(body)
    const StandInActivity* a = FindActivity(body.Number("id"));
    const QList<StandInMember> members = a ? a->members : QList<StandInMember>();
    return Envelope(kCodeOk, QStringLiteral("ok"), [&](Writer& w) { WriteMembers(w, members); });
}

StandInReply StandInService::InteractLives(const StandInRequest& request)
{
    const Body body(request.body);
    STANDIN_NEEDS_TOKEN(body)
    return Envelope(kCodeOk, QStringLiteral("ok"), [&](Writer& w) {
        w.StartObject();
        const char* names[] = {"live1", "live2"};
        for (int i = 0; i < 2; ++i) {
            w.Key(names[i]);
            w.StartObject();
            // m_micLinks is flat, with a push and a watch address for each entry: live1 uses slots
            // 0 and 1, live2 uses 2 and 3. SetMicLinks fills them in that order.
            KeyStr(w, "pushUrl", m_micLinks[2 * i]);
            KeyStr(w, "watchUrl", m_micLinks[2 * i + 1]);
            w.EndObject();
        }
        w.EndObject();
    });
}

// Needs no token, and writes its JSON by hand because this reply has a "result" text where
// Envelope would put "code" and "msg".
StandInReply StandInService::LatestVersion(const StandInRequest& request)
{
    const Body body(request.body);
    const QString running = body.Text("version");
    // With no version set, the caller's own version is echoed, so it is told that it is current.
    const QString latest = m_latestVersion.isEmpty() ? running : m_latestVersion;
    // Built from the host the client asked for, so the download address leads back to the same
    // server by a name the client can already reach.
    const QString server = QStringLiteral("http://") + QString::fromLatin1(request.host);
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    KeyStr(w, "result", running.isEmpty() ? QStringLiteral("RESULT_BAD_REQUEST") : QStringLiteral("RESULT_OK"));
    w.Key("value");
    w.StartObject();
    KeyStr(w, "server_url", server);
    KeyStr(w, "version_string", latest);
    w.Key("is_current");
    // Compares the texts for equality and not by order, so a configured version older than the
    // running one also counts as not current.
    w.Int(latest == running ? 1 : 0);
    KeyStr(w, "remark", m_remark);
    w.Key("update_force");
    w.Int(m_force);
    // Left empty when no package is named. Otherwise it points to the /download/ path that
    // Dispatch hands to Package.
    KeyStr(w, "download_url", m_packageName.isEmpty() ? QString() : server + QStringLiteral("/download/") + m_packageName);
    w.EndObject();
    w.EndObject();
    StandInReply reply;
    reply.body = QByteArray(buffer.GetString(), int(buffer.GetSize()));
    return reply;
}

// Takes publish notifications and keeps isLive in step with them. It asks for no token; instead
// the peer must have a loopback address.
StandInReply StandInService::Publication(const StandInRequest& request)
{
    if (!request.loopback) {
        StandInReply reply = Envelope(kCodeNotLocal, QStringLiteral("loopback only"));
        reply.status = 403;
        return reply;
    }
    // A form body; '+' stands for a space there, which QUrlQuery does not decode.
    QByteArray form = request.body;
    // Done before the parsing, while a real plus sign is still written as %2B and is therefore
    // left alone.
    form.replace('+', "%20");
    const QUrlQuery query(QString::fromLatin1(form));
    const auto field = [&query](const char* key) {
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    const QString call = field("call");
    // The same app/name form that Stream gives, so that the two can be compared as text.
    const QString stream = field("app") + '/' + field("name");
    const QString client = field("clientid");
    for (StandInActivity& a : m_activities) {
        if (Stream(a.id) != stream)
            continue;
        // Clients are counted apart: a second publisher that the server turns away ends its
        // session without ending the first one's push.
        QSet<QString>& publishers = m_publishers[a.id];
        if (call == QLatin1String("publish"))
            publishers.insert(client);
        else if (call == QLatin1String("publish_done"))
            publishers.remove(client);
        // Worked out again from the set on each matching call. If clients 5 and 9 publish and 9 is
        // done, the set still holds 5 and isLive stays 1; when 5 is done as well it becomes 0.
        a.isLive = publishers.isEmpty() ? 0 : 1;
        break;
    }
    // Any other stream (a guest's, a push to a CDN line) publishes as before: the server refuses
    // a publish whose notification is not answered with success.
    return Envelope(kCodeOk, QStringLiteral("ok"));
}

// Called by Dispatch with the lock held. The name is percent-decoded, so a%20b.zip finds "a
// b.zip", and serves only as a key into m_packages; no file is read.
StandInReply StandInService::Package(const QByteArray& name) const
{
    StandInReply reply;
    const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(name));
    if (!m_packages.contains(key)) {
        // A download error is plain text with status 404, not the JSON envelope the other calls
        // use.
        reply.status = 404;
        reply.contentType = "text/plain";
        reply.body = "no such package";
        return reply;
    }
    reply.contentType = "application/octet-stream";
    reply.body = m_packages.value(key);
    return reply;
}

// Adding a name again replaces its password. Logins already made stay valid, because requests
// after the login are checked by token or session.
void StandInService::AddAccount(const QString& name, const QString& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accounts.insert(name, password);
}

// Affects only the replies of later logins. The interval is just reported to the client, and
// KeepAlive does not enforce it.
void StandInService::SetLoginValues(int keepaliveInterval, int isPrivate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keepaliveInterval = keepaliveInterval;
    m_isPrivate = isPrivate;
}

void StandInService::SetPushList(const QList<QPair<QString, QString>>& namesAndUris)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pushList = namesAndUris;
}

void StandInService::SetInteractServer(const QString& ip, int port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interactIp = ip;
    m_interactPort = port;
}

// Lets a test end a login from the server's side. The token goes with the session, so later
// keepalives and token calls are both answered kCodeSessionGone. False means there was no such
// session.
bool StandInService::DropSession(const QString& session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < m_logins.size(); ++i) {
        if (m_logins[i].session == session) {
            m_logins.removeAt(i);
            return true;
        }
    }
    return false;
}

QStringList StandInService::Sessions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList sessions;
    for (const Login& login : m_logins)
        sessions << login.session;
    return sessions;
}

// Gives an empty string for an unknown session, which KnownToken then refuses.
QString StandInService::TokenOf(const QString& session) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Login& login : m_logins)
        if (login.session == session)
            return login.token;
    return QString();
}

quint64 StandInService::AddActivity(StandInActivity activity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Id 0 asks for the next free number. A given id pushes the counter past itself: id 50 with
    // the counter at 10 moves it to 51, so later activities do not collide with it. A smaller id
    // leaves the counter alone.
    if (activity.id == 0)
        activity.id = m_nextActivity++;
    else
        m_nextActivity = std::max(m_nextActivity, activity.id + 1);
    m_activities.append(activity);
    return activity.id;
}

QList<StandInActivity> StandInService::Activities() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_activities;
}

// An unknown id is ignored without notice. The flag is what CheckLiveTime reports; it is not
// derived from the end time.
void StandInService::SetLiveTimeOver(quint64 id, bool over)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (StandInActivity* a = FindActivity(id))
        a->liveTimeOver = over;
}

void StandInService::SetPageSize(int activitiesPerPage)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // At least 1, because ReadyList divides by the page size.
    m_pageSize = std::max(1, activitiesPerPage);
}

void StandInService::SetCdnLines(const QString& testAddr, const QList<StandInCdnLine>& lines)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cdnTestAddr = testAddr;
    m_cdnLines = lines;
}

// Addresses are built when a request is answered, so a new base also applies to activities that
// already exist. It changes the stream names that Publication matches as well.
void StandInService::SetAddressBases(const QString& rtmpBase, const QString& playBase)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rtmpBase = rtmpBase;
    m_playBase = playBase;
}

void StandInService::SetMicLinks(const QString& directorPush, const QString& directorWatch,
                                 const QString& studioPush, const QString& studioWatch)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_micLinks[0] = directorPush;
    m_micLinks[1] = directorWatch;
    m_micLinks[2] = studioPush;
    m_micLinks[3] = studioWatch;
}

// An empty version makes every caller count as current, and an empty package name leaves the
// download address empty. For the download to succeed, the same name must also be given to
// AddPackage.
void StandInService::SetLatestVersion(const QString& version, const QString& remark, int force,
                                      const QString& packageName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latestVersion = version;
    m_remark = remark;
    m_force = force;
    m_packageName = packageName;
}

// Keeps the data in memory under the exact name; adding the name again replaces it.
void StandInService::AddPackage(const QString& name, const QByteArray& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_packages.insert(name, data);
}

} // namespace zvstandin
