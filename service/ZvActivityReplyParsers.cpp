// The reply parsers of the live-activity object: reply bodies into Activity records, session
// lists and result signals. Push addresses carry stream keys and are logged masked.
#include "service/ZvActivityOp.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "service/PushCdnInfo.h"
#include "service/ZvJavaGlobal.h"
#include "service/ZvJsonParse.h"
#include "service/ZvTimeClock.h"

#include <QTimer>

#include <mutex>

using namespace ZvJsonParse;

namespace {

// The root must be an object, not just valid JSON, because the parsers look members up on it by
// name; a body of "[]" parses but is turned away here.
bool ParseBody(const QByteArray& body, rapidjson::Document& doc)
{
    if (Parse(body, doc) == 0 && doc.IsObject())
        return true;
    ZVLOG_WARNING("parse json failed. \n%s", body.constData());
    return false;
}

// "code" into `code`; false (logged) when missing or not 0.
bool ReadCode(rapidjson::Value& doc, int& code)
{
    int value = -1;
    const bool read = JsonParseToInt(doc, QStringLiteral("code"), value) == 0;
    // The service's code is handed out even when it is not 0, so a refusal reaches the result
    // signal with its own number: code 7 sets `code` to 7 and returns false.
    if (read)
        code = value;
    if (!read || value != 0) {
        ZVLOG_WARNING("Json Parse code error : %d", value);
        return false;
    }
    return true;
}

// `out` changes only on success. The local is needed because uint64_t and quint64 can be different
// types of equal width, and a reference to one does not bind to the other.
bool U64(rapidjson::Value& o, const char* name, quint64& out)
{
    uint64_t v = 0;
    if (JsonParseToUInt64(o, QString::fromLatin1(name), v) != 0)
        return false;
    out = v;
    return true;
}

bool I32(rapidjson::Value& o, const char* name, qint32& out)
{
    int v = 0;
    if (JsonParseToInt(o, QString::fromLatin1(name), v) != 0)
        return false;
    out = v;
    return true;
}

bool Text(rapidjson::Value& o, const char* name, QString& out)
{
    return JsonParseToString(o, QString::fromLatin1(name), out) == 0;
}

// Puts the end of the live on the TimeGetTimeMs clock: now, plus the seconds left until the start,
// plus the planned length. With startRemain 60, a clock of 1000000 and times 3600000 apart, the
// tick is 60000 + 1000000 + 3600000 = 4660000. startTime and endTime must already be in `a`.
bool LiveEnd(rapidjson::Value& o, Activity& a)
{
    int64_t remain = 0;
    if (JsonParseToInt64(o, QStringLiteral("startRemain"), remain) != 0)
        return false;
    a.liveEndTick = remain * 1000 + qint64(TimeGetTimeMs()) + (qint64(a.endTime) - qint64(a.startTime));
    return true;
}

// Members "id", "memberName" and, when there is a "urlGroup", its "hdlUrl" (guests, sub-lives).
bool ReadMember(rapidjson::Value& element, Activity& a)
{
    if (!U64(element, "id", a.id) || !Text(element, "memberName", a.name))
        return false;
    // rapidjson asserts when HasMember is called on something other than an object, hence IsObject
    // first. A missing group is accepted, but a group without a readable hdlUrl rejects the
    // member.
    if (element.IsObject() && element.HasMember("urlGroup")) {
        rapidjson::Value group;
        if (JsonParseToObject(element, QStringLiteral("urlGroup"), group) != 0 ||
            !Text(group, "hdlUrl", a.urlGroup.hdlUrl))
            return false;
    }
    return true;
}

} // namespace

// The signal goes out on every path, so a broken body is answered too, with nCode still at -1.
int ZvActivityOp::ParaseCreate(const QByteArray& body)
{
    ActivityEvents::CCreateActivityOutputInfo out;
    out.nCode = -1;
    int result = -1;
    rapidjson::Document doc;
    // "msg" is read before the code because a refusal stops the chain at ReadCode; the other way
    // round the service's text would be lost.
    if (ParseBody(body, doc) && Text(doc, "msg", out.strMsg) && ReadCode(doc, out.nCode)) {
        rapidjson::Value value;
        Activity a;
        rapidjson::Value group;
        // Every member is required, and the activity is appended only after the whole chain, never
        // half filled. LiveEnd has to follow startTime and endTime. If a member is missing, nCode
        // stays 0 and the list is empty, so receivers must look at the list too.
        if (JsonParseToObject(doc, QStringLiteral("value"), value) == 0 && U64(value, "id", a.id) &&
            Text(value, "name", a.name) && U64(value, "startTime", a.startTime) &&
            U64(value, "endTime", a.endTime) && U64(value, "recordExpire", a.recordExpire) &&
            I32(value, "showLiveLogo", a.showLiveLogo) && I32(value, "isLive", a.isLive) &&
            I32(value, "hasMultiList", a.hasMultiList) && LiveEnd(value, a) &&
            JsonParseToObject(value, QStringLiteral("urlGroup"), group) == 0 &&
            Text(group, "pushUrl", a.urlGroup.pushUrl) && Text(group, "hlsUrl", a.urlGroup.hlsUrl) &&
            Text(group, "hdlUrl", a.urlGroup.hdlUrl) && Text(group, "recordUrl", a.urlGroup.recordUrl) &&
            Text(group, "playUrl", a.urlGroup.playUrl) && Text(group, "iframeUrl", a.urlGroup.iframeUrl)) {
            out.activityList.append(a);
            result = 0;
        }
    }
    emit EventManager::instance()->outputCreateActivity(out);
    return result;
}

int ZvActivityOp::ParaseUpdate(const QByteArray& body)
{
    ActivityEvents::CUpdateActivityOutputInfo out;
    out.nCode = -1;
    int result = -1;
    rapidjson::Document doc;
    if (ParseBody(body, doc) && Text(doc, "msg", out.strMsg) && ReadCode(doc, out.nCode))
        result = 0;
    emit EventManager::instance()->outputUpdateActivity(out);
    return result;
}

int ZvActivityOp::ParaseSimple(const QByteArray& body)
{
    ActivityEvents::CSimpleActivityOutputInfo out;
    out.nCode = -1;
    int result = -1;
    rapidjson::Document doc;
    if (ParseBody(body, doc) && Text(doc, "msg", out.strMsg) && ReadCode(doc, out.nCode)) {
        rapidjson::Value value;
        if (JsonParseToObject(doc, QStringLiteral("value"), value) != 0) {
            ZVLOG_WARNING("Json Parse value error");
        } else {
            Activity a;
            quint64 userId = 0;
            // "userId" has to be readable for the reply to count, though it is not kept in the
            // record. No startRemain is read, so liveEndTick is not worked out here.
            if (U64(value, "id", a.id) && Text(value, "name", a.name) && U64(value, "startTime", a.startTime) &&
                U64(value, "endTime", a.endTime) && U64(value, "recordExpire", a.recordExpire) &&
                U64(value, "userId", userId) && I32(value, "state", a.state)) {
                out.activityList.append(a);
                result = 0;
            }
        }
    }
    emit EventManager::instance()->outputSimpleActivity(out);
    return result;
}

// Unlike the create, update and simple parsers, this one sends no signal for a refused or broken
// reply and leaves the session's list as it was.
int ZvActivityOp::ParaseLiveList(const QByteArray& body)
{
    ActivityEvents::CMulitListOutputInfo out;
    rapidjson::Document doc;
    rapidjson::Value array;
    int code = -1;
    if (!ParseBody(body, doc) || !Text(doc, "msg", out.strMsg) || !ReadCode(doc, code) ||
        JsonParseToArray(doc, QStringLiteral("value"), array) != 0 || !array.IsArray())
        return -1;
    for (auto& element : array.GetArray()) {
        Activity a;
        // An unreadable element ends the loop, not the parse: if the third of five is broken, the
        // first two are still announced and stored.
        if (!ReadMember(element, a))
            break;
        out.activityList.append(a);
    }
    out.nCode = 0;
    QList<Activity> list = out.activityList;
    emit EventManager::instance()->outputMulitActivityList(out);
    ZvJavaGlobal::instance()->SetLiveList(list);
    return 0;
}

// Has to run before the pages are parsed, since ParaseReadyList checks them against the total set
// here. Paging is reset before the body is read, so a broken count reply leaves nothing of the
// previous collection.
int ZvActivityOp::ParaseTotalPage(const QByteArray& body)
{
    ResetPaging();
    rapidjson::Document doc;
    if (!ParseBody(body, doc))
        return -1;
    rapidjson::Value value;
    int total = 0;
    if (JsonParseToObject(doc, QStringLiteral("value"), value) != 0 ||
        JsonParseToInt(value, QStringLiteral("pageTotal"), total) != 0) {
        ZVLOG_WARNING("Json Parse value error");
        return -1;
    }
    // A negative count, say -3, becomes 0, the state in which ParaseReadyList refuses every page.
    m_pageTotal = total > 0 ? total : 0;
    return 0;
}

int ZvActivityOp::ParaseReadyList(const QByteArray& body)
{
    QString msg;
    int code = -1;
    rapidjson::Document doc;
    rapidjson::Value value;
    if (!ParseBody(body, doc) || !Text(doc, "msg", msg) || !ReadCode(doc, code) ||
        JsonParseToObject(doc, QStringLiteral("value"), value) != 0)
        return -1;
    int pageIndex = 0;
    // Pages count from 1 up to the announced total. While no collection runs the total is 0, so no
    // index passes and a stray page changes nothing.
    if (JsonParseToInt(value, QStringLiteral("pageIndex"), pageIndex) != 0 || pageIndex < 1 ||
        pageIndex > m_pageTotal)
        return -1;
    m_pagesReceived.insert(pageIndex);
    rapidjson::Value data;
    if (JsonParseToArray(value, QStringLiteral("data"), data) != 0 || !data.IsArray())
        return -1;

    const QString chosenCdn = ZvJavaGlobal::instance()->GetCdnName();
    QList<Activity> page;
    for (auto& element : data.GetArray()) {
        Activity a;
        rapidjson::Value group;
        // An element that cannot be read drops itself and the rest of its page, while those
        // already appended stay. The page still counts as arrived, so one bad record does not hold
        // back the whole list.
        if (!U64(element, "id", a.id) || !Text(element, "name", a.name))
            break;
        // The id keeps activities of the same name apart: "Talk" with id 42 becomes "Talk-42".
        a.displayName = a.name + QLatin1Char('-') + QString::number(a.id);
        if (!U64(element, "startTime", a.startTime) || !U64(element, "endTime", a.endTime) ||
            !U64(element, "recordExpire", a.recordExpire) || !I32(element, "showLiveLogo", a.showLiveLogo) ||
            !I32(element, "isLive", a.isLive) || !I32(element, "interactEnable", a.interactEnable) ||
            !I32(element, "hasMultiList", a.hasMultiList) || !LiveEnd(element, a) ||
            JsonParseToObject(element, QStringLiteral("urlGroup"), group) != 0 ||
            !Text(group, "pushUrl", a.urlGroup.pushUrl))
            break;
        ZVLOG_WARNING("The org url  is:%s", qPrintable(MaskUrl(a.urlGroup.pushUrl)));
        if (!Text(group, "hlsUrl", a.urlGroup.hlsUrl) || !Text(group, "hdlUrl", a.urlGroup.hdlUrl) ||
            !Text(group, "rtmpUrl", a.urlGroup.rtmpUrl) || !Text(group, "recordUrl", a.urlGroup.recordUrl) ||
            !Text(group, "playUrl", a.urlGroup.playUrl) || !Text(group, "iframeUrl", a.urlGroup.iframeUrl))
            break;
        // These lines are optional. The first one whose name equals the chosen CDN exactly, case
        // included, and whose address is not empty replaces the general push address; otherwise
        // that address stays.
        if (element.HasMember("pushCdnInfos")) {
            rapidjson::Value lines;
            if (JsonParseToArray(element, QStringLiteral("pushCdnInfos"), lines) == 0 && lines.IsArray()) {
                for (auto& line : lines.GetArray()) {
                    QString cdnName;
                    QString pushUrl;
                    if (!Text(line, "cdnName", cdnName) || !Text(line, "pushUrl", pushUrl))
                        break;
                    // Without a chosen CDN no line may match, not even one whose own name is
                    // empty.
                    if (chosenCdn.isEmpty())
                        continue;
                    ZVLOG_WARNING("use cdn name is:%s, and the index name is:%s", qPrintable(chosenCdn),
                                  qPrintable(cdnName));
                    if (chosenCdn == cdnName && !pushUrl.isEmpty()) {
                        a.urlGroup.pushUrl = pushUrl;
                        ZVLOG_WARNING("The new url  is:%s", qPrintable(MaskUrl(pushUrl)));
                        break;
                    }
                }
            }
        }
        page.append(a);
    }
    // Kept by page index, so the list comes out in page order whatever the order of arrival.
    m_pages[pageIndex] = page;

    // Each index is checked instead of counting arrivals: with a total of 3 and pages 1 and 3 in,
    // the loop returns at 2. A page that comes twice therefore cannot stand in for a missing one;
    // its second copy just replaces the first in m_pages.
    for (int i = 1; i <= m_pageTotal; ++i)
        if (!m_pagesReceived.contains(i))
            return 0;
    ActivityEvents::CReadyActivityOutputInfo out;
    out.nCode = 0;
    out.strMsg = msg;
    for (const QList<Activity>& activities : qAsConst(m_pages))
        out.activityList += activities;
    QList<Activity> list = out.activityList;
    // Paging is cleared before the signal, so a receiver that starts the next refresh at once does
    // not have its new collection wiped afterwards. `out` already holds copies of the pages.
    ResetPaging();
    emit EventManager::instance()->outputReadyActivityList(out);
    ZvJavaGlobal::instance()->SetReadyList(list);
    return 0;
}

// The stored list is replaced and the signal sent on every path, so a failed reply empties the
// list. An unreadable line only cuts the list short, and the result is still 0.
int ZvActivityOp::ParaseCDNTest(const QByteArray& body)
{
    QList<PushCdnInfo> parsed;
    int result = -1;
    rapidjson::Document doc;
    int code = -1;
    if (ParseBody(body, doc) && ReadCode(doc, code)) {
        rapidjson::Value value;
        rapidjson::Value lines;
        QString addr;
        if (JsonParseToObject(doc, QStringLiteral("value"), value) == 0 &&
            JsonParseToArray(value, QStringLiteral("pushCdnInfos"), lines) == 0 && lines.IsArray()) {
            if (!Text(value, "addr", addr)) {
                ZVLOG_WARNING("Json Parse addr error ");
            } else {
                ZvJavaGlobal::instance()->SetCdnTestAddr(addr);
                for (auto& line : lines.GetArray()) {
                    PushCdnInfo info;
                    if (!Text(line, "cdnName", info.cdnName))
                        break;
                    ZVLOG_WARNING("The CDNTests name is:%s", qPrintable(info.cdnName));
                    if (!Text(line, "pushUrl", info.pushUrl))
                        break;
                    ZVLOG_WARNING("The CDNTests addr  is:%s", qPrintable(MaskUrl(info.pushUrl)));
                    parsed.append(info);
                }
                result = 0;
            }
        }
    }
    {
        // The block releases the mutex before the signal. A directly connected receiver that locks
        // it to read the list would otherwise deadlock, as std::mutex cannot be locked twice by
        // one thread.
        ZvJavaGlobal* session = ZvJavaGlobal::instance();
        std::lock_guard<std::mutex> lock(session->cdnListMutex);
        session->cdnList = parsed;
    }
    emit EventManager::instance()->inputShowCDNName();
    return result;
}

// All five addresses must be readable or no signal is sent; "code" is not consulted. The record
// carries nothing but these addresses, so its id and times are not data from the reply.
int ZvActivityOp::ParaseLiveInfo(const QByteArray& body)
{
    rapidjson::Document doc;
    rapidjson::Value value;
    Activity a;
    if (!ParseBody(body, doc) || JsonParseToObject(doc, QStringLiteral("value"), value) != 0 ||
        !Text(value, "hlsUrl", a.urlGroup.hlsUrl) || !Text(value, "hdlUrl", a.urlGroup.hdlUrl) ||
        !Text(value, "recordUrl", a.urlGroup.recordUrl) || !Text(value, "playUrl", a.urlGroup.playUrl) ||
        !Text(value, "iframeUrl", a.urlGroup.iframeUrl))
        return -1;
    emit EventManager::instance()->inputUpdateActivityInfo(a);
    return 0;
}

int ZvActivityOp::ParaseAllPP(const QByteArray& body)
{
    rapidjson::Document doc;
    rapidjson::Value array;
    if (!ParseBody(body, doc) || JsonParseToArray(doc, QStringLiteral("value"), array) != 0 || !array.IsArray())
        return -1;
    QList<Activity> list;
    for (auto& element : array.GetArray()) {
        Activity a;
        if (!U64(element, "id", a.id) || !Text(element, "memberName", a.name))
            break;
        ZVLOG_WARNING("Sub Name is:%s", qPrintable(a.name));
        if (element.HasMember("urlGroup")) {
            rapidjson::Value group;
            if (JsonParseToObject(element, QStringLiteral("urlGroup"), group) != 0 ||
                !Text(group, "hdlUrl", a.urlGroup.hdlUrl))
                break;
        }
        list.append(a);
    }
    // Stored before the signal, which carries no data: a receiver that fetches the list from the
    // session would otherwise find the previous one.
    ZvJavaGlobal::instance()->SetAllAppList(list);
    emit EventManager::instance()->signalSetAllApp();
    return 0;
}
