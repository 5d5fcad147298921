// Requests of the live-activity object and the reply dispatch. The parsers are in
// ZvActivityReplyParsers.cpp.
#include "service/ZvActivityOp.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "service/ZvJavaGlobal.h"
#include "service/ZvServiceRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// Request attributes: the page of a ready-list request (0 = the page count) and its collection.
constexpr auto kPageAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
// Holds the value of m_collection at sending time, so that a late page can be told from one of the
// current round.
constexpr auto kCollectionAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 2);

// Gives a quoted JSON string. The request bodies are joined by hand, so free text such as an
// activity name has to pass through here or a quote in it would break the body.
QByteArray Str(const QString& text)
{
    return '"' + ZvServiceRequest::JsonEscaped(text) + '"';
}

} // namespace

// One network manager carries every request, so finishedRequest receives all replies and tells
// them apart by URL path and request attributes. The manager and the timer are children of this
// object and go with it.
ZvActivityOp::ZvActivityOp(QObject* parent) : QObject(parent)
{
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &ZvActivityOp::finishedRequest);
    m_pageTimer = new QTimer(this);
    m_pageTimer->setSingleShot(true);
    m_pageTimer->setInterval(kPageTimeoutMs);
    connect(m_pageTimer, &QTimer::timeout, this, &ZvActivityOp::PageTimedOut);

    EventManager* bus = EventManager::instance();
    connect(bus, &EventManager::inputReadyActivityList, this, &ZvActivityOp::slotsinputReadyActivityList);
    connect(bus, &EventManager::inputMulitActivityList, this, &ZvActivityOp::slotsinputMulitActivityList);
    connect(bus, &EventManager::inputSimpleActivity, this, &ZvActivityOp::slotsinputSimpleActivity);
    connect(bus, &EventManager::inputCreateActivity, this, &ZvActivityOp::slotsinputCreateActivity);
    connect(bus, &EventManager::inputUpdateActivity, this, &ZvActivityOp::slotsinputUpdateActivity);
    connect(bus, &EventManager::inputCDNTest, this, &ZvActivityOp::slotsCDNTest);
    connect(bus, &EventManager::inputGetAllApp, this,
            [this](qlonglong id) { slotsinputGetAllApp(id); });
    connect(bus, &EventManager::inputUpdateLiveInfo, this,
            [this](qlonglong id) { slotsinputUpdateLiveInfo(id); });
}

ZvActivityOp::~ZvActivityOp() = default;

void ZvActivityOp::SetPageTimeoutMs(int ms)
{
    m_pageTimer->setInterval(ms);
}

// The token is fetched again for each request instead of being kept, and comes without a comma so
// that it can open a body.
QByteArray ZvActivityOp::TokenMember()
{
    return "\"token\":" + Str(ZvJavaGlobal::instance()->GetToken());
}

// `page` is 0 for the page count and 1 or more for a page of the ready list; below 0 the request
// carries no attributes, which is how the other requests are sent.
void ZvActivityOp::PostJson(const char* path, const QByteArray& body, int page)
{
    QNetworkRequest request(QUrl(ZvServiceRequest::ServiceUrl(false, path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(kRequestTimeoutMs);
    if (page >= 0) {
        request.setAttribute(kPageAttribute, page);
        request.setAttribute(kCollectionAttribute, m_collection);
    }
    m_manager->post(request, body);
}

void ZvActivityOp::slotsinputCreateActivity(const CCreateActivityInfo& info)
{
    PostJson("/cloud/services/activity/create",
             '{' + TokenMember() + ",\"name\":" + Str(info.name) + ",\"startTime\":" + Str(info.startTime) +
                 ",\"endTime\":" + Str(info.endTime) + ",\"expireTime\":" + Str(info.expireTime) +
                 ",\"memberName\":" + Str(info.memberName) + '}');
}

void ZvActivityOp::slotsinputUpdateActivity(const CUpdateActivityInfo& info)
{
    PostJson("/cloud/services/activity/update",
             '{' + TokenMember() + ",\"name\":" + Str(info.name) + ",\"id\":" + QByteArray::number(info.id) +
                 ",\"startTime\":" + Str(info.startTime) + ",\"endTime\":" + Str(info.endTime) + '}');
}

void ZvActivityOp::slotsinputSimpleActivity(const CSimpleActivityInfo& info)
{
    PostJson("/cloud/services/activity/simple",
             '{' + TokenMember() + ",\"id\":" + QByteArray::number(info.id) + '}');
}

void ZvActivityOp::slotsinputMulitActivityList(const CMulitListInfo& info)
{
    PostJson("/cloud/services/activity/getMultiActivity",
             '{' + TokenMember() + ",\"id\":" + QByteArray::number(info.id) + '}');
}

// Sends no "page" member and marks the request as page 0; its reply, handled in DispatchReadyList,
// starts the requests for the pages themselves.
void ZvActivityOp::slotsinputReadyActivityList()
{
    PostJson("/cloud/services/activity/readyList", '{' + TokenMember() + '}', 0);
}

void ZvActivityOp::slotsCDNTest()
{
    PostJson("/cloud/services/activity/getTestActivity", '{' + TokenMember() + '}');
}

void ZvActivityOp::slotsinputGetAllApp(const long long& id)
{
    // The id is written as unsigned, so -1 would go out as 18446744073709551615.
    PostJson("/cloud/services/client/activity/members/all",
             '{' + TokenMember() + ",\"id\":" + QByteArray::number(quint64(id)) + '}');
}

void ZvActivityOp::slotsinputUpdateLiveInfo(const long long& liveId)
{
    PostJson("/cloud/services/activity/updateUrl",
             '{' + TokenMember() + ",\"liveId\":" + QByteArray::number(quint64(liveId)) + '}');
}

// Asks for all pages at once, numbered from 1: a total of 3 sends pages 1, 2 and 3, whose replies
// may arrive in any order.
void ZvActivityOp::RequestReadyListPages()
{
    for (int page = 1; page <= m_pageTotal; ++page)
        PostJson("/cloud/services/activity/readyList",
                 '{' + TokenMember() + ",\"page\":" + QByteArray::number(page) + '}', page);
    // Started once, after the last post, so the time limit covers the pages together; with no
    // pages there is nothing to wait for.
    if (m_pageTotal > 0)
        m_pageTimer->start();
}

// Leaves m_collection as it is. The total of 0 alone marks that no collection is running, and the
// failure, time-out and page paths all test it.
void ZvActivityOp::ResetPaging()
{
    m_pageTimer->stop();
    m_pageTotal = 0;
    m_pagesReceived.clear();
    m_pages.clear();
}

void ZvActivityOp::PageTimedOut()
{
    if (m_pageTotal <= 0)
        return;
    QStringList missing;
    // With a total of 3 and pages 1 and 3 received, the warning names page 2 of 3.
    for (int page = 1; page <= m_pageTotal; ++page)
        if (!m_pagesReceived.contains(page))
            missing << QString::number(page);
    ZVLOG_WARNING("ready list given up: page(s) %s of %d did not arrive", qPrintable(missing.join(',')),
                  m_pageTotal);
    // Comes after the warning, which still needs the total and the received pages cleared here.
    ResetPaging();
}

void ZvActivityOp::finishedRequest(QNetworkReply* reply)
{
    // Deferred because the reply is still in use: its request, error and body are read below, and
    // the manager is in the middle of signalling it.
    reply->deleteLater();
    const QString path = reply->request().url().path(QUrl::FullyDecoded);
    const QVariant page = reply->request().attribute(kPageAttribute);
    if (reply->error() != QNetworkReply::NoError) {
        ZVLOG_WARNING("activity request %s failed: %s", qPrintable(path), qPrintable(reply->errorString()));
        // A lost page would keep the list from ever completing: give the collection up.
        if (page.isValid() && page.toInt() > 0 &&
            reply->request().attribute(kCollectionAttribute).toULongLong() == m_collection && m_pageTotal > 0) {
            // Reached only for a page of the running collection; a failed count request (page 0)
            // or a late failure from an earlier round leaves the pages gathered so far alone.
            ZVLOG_WARNING("ready list given up: page %d failed", page.toInt());
            ResetPaging();
        }
        return;
    }
    if (reply->operation() != QNetworkAccessManager::PostOperation)
        return;
    const QByteArray body = reply->readAll();

    // No return is needed afterwards, since the ready-list path holds none of the words tested
    // below.
    if (path.contains(QLatin1String("readyList")))
        DispatchReadyList(reply, body);

    // The order of the tests matters: "updateUrl" also contains "update", so it has to be tested
    // first or live-info replies would go to ParaseUpdate.
    if (path.contains(QLatin1String("create")))
        ParaseCreate(body);
    else if (path.contains(QLatin1String("simple")))
        ParaseSimple(body);
    else if (path.contains(QLatin1String("updateUrl")))
        ParaseLiveInfo(body);
    else if (path.contains(QLatin1String("update")))
        ParaseUpdate(body);
    else if (path.contains(QLatin1String("getMultiActivity")))
        ParaseLiveList(body);
    else if (path.contains(QLatin1String("getTestActivity")))
        ParaseCDNTest(body);
    else if (path.contains(QLatin1String("members/all")))
        ParaseAllPP(body);
}

void ZvActivityOp::DispatchReadyList(QNetworkReply* reply, const QByteArray& body)
{
    const int page = reply->request().attribute(kPageAttribute).toInt();
    if (page <= 0) {
        // Raised before the pages are requested, because PostJson stamps the current number on
        // them. If it goes from 4 to 5, a page still under way with 4 is dropped when it arrives.
        // The count reply is parsed next, as RequestReadyListPages loops up to m_pageTotal.
        ++m_collection;
        ParaseTotalPage(body);
        RequestReadyListPages();
        return;
    }
    const quint64 collection = reply->request().attribute(kCollectionAttribute).toULongLong();
    // The number alone is not enough: after a time-out or a failed page it still matches, and only
    // the total of 0 keeps a straggler from being added to an abandoned list.
    if (collection != m_collection || m_pageTotal <= 0) {
        ZVLOG_WARNING("ready list page %d of an earlier request ignored", page);
        return;
    }
    ParaseReadyList(body);
}
