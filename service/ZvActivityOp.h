#pragma once
// ZvActivityOp: the service client's requests about live activities. Each request is started
// by an event-bus signal (create, update, details, lives of a multi-live activity, the ready
// list, the CDN push lines, the guest members, the live addresses); each reply goes to one of
// the reply parsers below, which store results in the service session and announce them on the
// event bus. Nothing waits for a reply.
//
// The ready list comes page by page: a first request without a page asks for the page count,
// then every page is requested at once. Every ready-list request carries its page (0 for the
// count) and the number of the collection it belongs to, so a late or repeated reply of an
// earlier collection is never taken for a page of the current one. Pages are kept by their
// index and published once, in page order, when the last one is in. A collection whose pages
// do not all arrive within the page time-out is given up with a warning line, so the next
// refresh starts afresh; a page that fails on the network is logged and ends the collection.
//
// Every request has a transfer time-out; a failed request is logged (path and error) and
// causes no signal.
//
// Threads: one instance, created by the service worker's constructor on the GUI thread, where
// it stays (with its network manager, its slots and its parsers). Trigger signals from other
// threads arrive queued. The session lists are written through the session's own locks; the
// CDN line list under cdnListMutex.
#include "core/events/ActivityEvents.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class ZvActivityOp : public QObject {
    Q_OBJECT
public:
    static constexpr int kRequestTimeoutMs = 15000;
    static constexpr int kPageTimeoutMs = 20000;

    explicit ZvActivityOp(QObject* parent = nullptr);
    ~ZvActivityOp() override;

    // Time a paged ready list may take from the page requests to its last page (tests shorten it).
    void SetPageTimeoutMs(int ms);

    // The reply parsers: each takes a whole reply body, returns 0 on success and -1 otherwise.
    int ParaseCreate(const QByteArray& body);
    int ParaseUpdate(const QByteArray& body);
    int ParaseSimple(const QByteArray& body);
    int ParaseLiveList(const QByteArray& body);
    int ParaseTotalPage(const QByteArray& body);
    int ParaseReadyList(const QByteArray& body);
    int ParaseCDNTest(const QByteArray& body);
    int ParaseLiveInfo(const QByteArray& body);
    int ParaseAllPP(const QByteArray& body);

    // Paging state (tests): pages announced, 0 while no ready list is collected.
    int PageCount() const { return m_pageTotal; }

public slots:
    void finishedRequest(QNetworkReply* reply);
    void slotsinputReadyActivityList();
    void slotsinputMulitActivityList(const CMulitListInfo& info);
    void slotsinputSimpleActivity(const CSimpleActivityInfo& info);
    void slotsinputCreateActivity(const CCreateActivityInfo& info);
    void slotsinputUpdateActivity(const CUpdateActivityInfo& info);
    void slotsCDNTest();
    void slotsinputGetAllApp(const long long& id);
    void slotsinputUpdateLiveInfo(const long long& liveId);

private:
    // Posts `body` to the service path; `page` -1 for a request outside the ready list.
    void PostJson(const char* path, const QByteArray& body, int page = -1);
    void RequestReadyListPages();
    void ResetPaging();
    void PageTimedOut();
    void DispatchReadyList(QNetworkReply* reply, const QByteArray& body);
    static QByteArray TokenMember();

    QNetworkAccessManager* m_manager = nullptr;
    QTimer* m_pageTimer = nullptr;
    int m_pageTotal = 0;                      // 0: no paged list being collected
    quint64 m_collection = 0;                 // number of the current collection
    QSet<int> m_pagesReceived;
    QMap<int, QList<Activity>> m_pages;       // activities by page index
};
