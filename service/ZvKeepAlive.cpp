/*
 * Makes one keep-alive exchange and reduces it to a number the calling loop can act on.
 * PostKeepAlive covers the sending, and ParaseKeeplive judges whatever text came back. Only one
 * particular service code ends the session, so a garbled reply or a passing error cannot do it.
 */
#include "service/ZvKeepAlive.h"

#include "core/ZvLogging.h"
#include "service/JW_HttpClient.h"
#include "service/ZvJavaGlobal.h"
#include "service/ZvJsonParse.h"
#include "service/ZvServiceRequest.h"

namespace {
constexpr int kSessionGone = 10003;
}

ZvKeepAlive::ZvKeepAlive() : QObject(nullptr) {}

int ZvKeepAlive::PostKeepAlive()
{
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    const QString session = s->GetSession();
    // The token is only tested here; the body carries the session alone.
    if (s->GetToken().isEmpty() || session.isEmpty())
        return 0;
    std::string body;
    if (!ZvServiceRequest::FillBody(body, "{\n\n\"session\" : \"%s\"\n}",
                                    ZvServiceRequest::JsonEscaped(session).constData())) {
        ZVLOG_WARNING("keep-alive request too long: not sent");
        return 1;
    }
    std::string reply;
    const QString url = ZvServiceRequest::ServiceUrl(false, "/cloud/services/user/keepalive");
    if (JW_HttpPost(url.toStdString(), body, kTimeoutMs, reply, m_cancel) != 0) {
        ZVLOG_WARNING("JW_HttpPost failed!");
        return 1;
    }
    return ParaseKeeplive(QByteArray::fromStdString(reply));
}

int ZvKeepAlive::ParaseKeeplive(const QByteArray& reply)
{
    using namespace ZvJsonParse;
    rapidjson::Document doc;
    if (Parse(reply, doc) != 0) {
        ZVLOG_WARNING("parse json failed. \n%s", reply.constData());
        return 0;
    }
    // Stays -1 unless an integer is read: {"code":10003} returns -1, while {"code":"10003"} is a
    // string, leaves -1 here and returns 0.
    int code = -1;
    if (JsonParseToInt(doc, "code", code) != 0 || code != 0) {
        ZVLOG_WARNING("Json Parse code error : %d", code);
        return code == kSessionGone ? -1 : 0;
    }
    QString msg;
    JsonParseToString(doc, "msg", msg);
    return 0;
}
