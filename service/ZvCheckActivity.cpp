/*
 * Decides whether the session's current activity may stay live and passes the verdict up as one
 * number. It works on a copy of the activity, settles two cases locally and sends the rest as a
 * blocking POST of token and id, whose reply body becomes the verdict. A request that was not sent
 * or not answered gives a different number from a reply that could not be read.
 */
#include "service/ZvCheckActivity.h"

#include "core/ZvLogging.h"
#include "core/events/Activity.h"
#include "service/JW_HttpClient.h"
#include "service/ZvJavaGlobal.h"
#include "service/ZvJsonParse.h"
#include "service/ZvServiceRequest.h"
#include "service/ZvTimeClock.h"

int ZvCheckActivity::CheckActivity()
{
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    Activity activity;
    s->GetActivity(activity);
    if (activity.liveCheckExempt)
        return 0;
    // The end tick itself still counts as live: with a tick of 5000 the answer is 0 at 5000 and -1
    // at 5001.
    if (s->GetApiVersion() == QLatin1String("1.0.0"))
        return int64_t(TimeGetTimeMs()) > activity.liveEndTick ? -1 : 0;
    return postCheckLiveTime(activity.id);
}

int ZvCheckActivity::postCheckLiveTime(uint64_t id)
{
    std::string body;
    // The id is cast because %llu needs exactly unsigned long long, and uint64_t may be another
    // type.
    if (!ZvServiceRequest::FillBody(body, "{\n\n\"token\" : \"%s\",\n\"id\" : %llu\n}",
                                    ZvServiceRequest::JsonEscaped(ZvJavaGlobal::instance()->GetToken()).constData(),
                                    static_cast<unsigned long long>(id))) {
        ZVLOG_WARNING("live-time request too long: not sent");
        return 1;
    }
    std::string reply;
    const QString url = ZvServiceRequest::ServiceUrl(false, "/cloud/services/activity/checkLiveTime");
    if (JW_HttpPost(url.toStdString(), body, kTimeoutMs, reply, m_cancel) != 0) {
        ZVLOG_WARNING("JW_HttpPost failed!");
        return 1;
    }
    return CheckLiveTime(QByteArray::fromStdString(reply));
}

int ZvCheckActivity::CheckLiveTime(const QByteArray& reply)
{
    using namespace ZvJsonParse;
    ZVLOG_WARNING("CheckLiveTime get : %s", reply.constData());
    rapidjson::Document doc;
    if (Parse(reply, doc) != 0) {
        ZVLOG_WARNING("parse json failed. \n%s", reply.constData());
        return 0;
    }
    int code = -1;
    if (JsonParseToInt(doc, "code", code) != 0 || code != 0) {
        ZVLOG_WARNING("Json Parse iCode error : %d", code);
        return 0;
    }
    int value = 1;
    if (JsonParseToInt(doc, "value", value) != 0)
        return 0;
    ZVLOG_WARNING("get iValue : %d", value);
    return value == 1 ? -1 : 0;
}
