/*
 * Posts a token and session pair to the logout address as a small JSON body and logs what comes
 * back. Both argument-free entry points take their pair from ZvJavaGlobal and meet in
 * LogoutSession, which builds the body, waits for the reply and hands it to LogoutRsp.
 */
#include "service/ZvLogout.h"

#include "core/ZvLogging.h"
#include "service/JW_HttpClient.h"
#include "service/ZvJavaGlobal.h"
#include "service/ZvJsonParse.h"
#include "service/ZvServiceRequest.h"

ZvLogout::ZvLogout() : QObject(nullptr) {}

void ZvLogout::Logout()
{
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    LogoutSession(s->GetToken(), s->GetSession());
}

void ZvLogout::LogoutLast()
{
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    LogoutSession(s->GetLastToken(), s->GetLastSession());
}

void ZvLogout::LogoutSession(const QString& token, const QString& session)
{
    if (token.isEmpty() || session.isEmpty())
        return;
    std::string body;
    // The escaped temporaries live until FillBody returns, so the pointers from constData stay
    // valid while the template is filled.
    if (!ZvServiceRequest::FillBody(body, "{\"token\":\"%s\",\"session\":\"%s\"}",
                                    ZvServiceRequest::JsonEscaped(token).constData(),
                                    ZvServiceRequest::JsonEscaped(session).constData())) {
        ZVLOG_WARNING("logout request too long: not sent");
        return;
    }
    std::string reply;
    const QString url = ZvServiceRequest::ServiceUrl(false, "/cloud/services/client/auth/logout");
    if (JW_HttpPost(url.toStdString(), body, kTimeoutMs, reply) != 0) {
        ZVLOG_WARNING("JW_HttpPost failed!");
        return;
    }
    LogoutRsp(QByteArray::fromStdString(reply));
}

int ZvLogout::LogoutRsp(const QByteArray& reply)
{
    using namespace ZvJsonParse;
    ZVLOG_WARNING("%s", reply.constData());
    rapidjson::Document doc;
    if (Parse(reply, doc) != 0) {
        ZVLOG_WARNING("parse json failed. \n%s", reply.constData());
        return -1;
    }
    QString msg;
    // A missing msg is only logged; the result rests on code alone.
    if (JsonParseToString(doc, "msg", msg) != 0)
        ZVLOG_WARNING("logout msg error");
    ZVLOG_WARNING("Logout msg is:%s", msg.toUtf8().constData());
    int code = -1;
    // A reply without a readable code fails just like one with a non-zero code.
    if (JsonParseToInt(doc, "code", code) != 0 || code != 0) {
        ZVLOG_WARNING("logout  Json Parse iCode error : %d", code);
        return -1;
    }
    return 0;
}
