#pragma once
// StandInService: what the stand-in of the live-platform service and of the
// update server answers, kept apart from the network so the rules read in one
// place. It holds a little state (accounts, logged-in sessions, activities, CDN
// lines, the latest version, packages) and turns one request into one reply.
//
// The service's envelope: every reply is a JSON object with an integer "code"
// (0 success), "msg" and "value"; the update server answers "result"
// "RESULT_OK" and "value" instead. A request with a token the service does not
// know gets code 10003. The logins (the account login and the app-key login's
// ".../user/login") are answered only over TLS.
//
// Besides the service's paths it takes the publish notifications of the RTMP server
// that the activities' push addresses lead to (nginx's on_publish and on_publish_done,
// a form POST with "call", "app", "name" and "clientid" to "/standin/publish"): while a
// client publishes the stream of an activity's push address the activity is live. Only
// loopback peers are heard; streams that are no activity's are let through unchanged.
//
// Thread safety: every operation takes the one mutex; any thread.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <mutex>

namespace zvstandin {

// One guest of an activity, or one sub-live of a multi-live activity.
struct StandInMember {
    quint64 id = 0;
    QString memberName;
    QString hdlUrl;    // play address; empty leaves "urlGroup" out
};

struct StandInCdnLine {
    QString cdnName;
    QString pushUrl;
};

struct StandInActivity {
    quint64 id = 0;           // 0: the service assigns one
    QString name;
    qint64 startTime = 0;     // ms since 1970-01-01 UTC
    qint64 endTime = 0;
    qint64 recordExpire = 0;
    int showLiveLogo = 0;
    int isLive = 0;
    int interactEnable = 0;
    int hasMultiList = 0;
    int state = 1;            // 1 normal
    quint64 userId = 1;
    QString memberName;
    bool liveTimeOver = false;             // what the live-time check answers
    QList<StandInCdnLine> pushCdnInfos;    // lines offered with the ready list
    QList<StandInMember> members;          // guests (members/all)
    QList<StandInMember> lives;            // sub-lives (getMultiActivity)
};

struct StandInRequest {
    QByteArray method;   // "POST", "GET"
    QByteArray path;     // without the query
    QByteArray host;     // the Host header
    QByteArray body;
    bool tls = false;
    bool loopback = false;   // the peer is on this machine
};

struct StandInReply {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
};

class StandInService {
public:
    StandInService();

    StandInReply Handle(const StandInRequest& request);

    // Accounts and the login's reply values.
    void AddAccount(const QString& name, const QString& password);
    void SetLoginValues(int keepaliveInterval, int isPrivate);
    void SetPushList(const QList<QPair<QString, QString>>& namesAndUris);
    void SetInteractServer(const QString& ip, int port);
    // Forgets a session, as the service does when it ends one: the next
    // keep-alive of it is answered with code 10003. False when unknown.
    bool DropSession(const QString& session);
    // Sessions the service knows (logged in, not logged out or dropped).
    QStringList Sessions() const;
    QString TokenOf(const QString& session) const;

    // Activities.
    quint64 AddActivity(StandInActivity activity);
    QList<StandInActivity> Activities() const;
    void SetLiveTimeOver(quint64 id, bool over);
    void SetPageSize(int activitiesPerPage);
    void SetCdnLines(const QString& testAddr, const QList<StandInCdnLine>& lines);
    // Address bases of the activities: push "<rtmpBase>/act<id>", play
    // "<playBase>/act<id>.flv" (and .m3u8).
    void SetAddressBases(const QString& rtmpBase, const QString& playBase);
    // The push address handed out for activity `id`.
    QString PushUrlOf(quint64 id) const;
    // The RTMP application and stream name that a push to activity `id` reaches: "live/act<id>"
    // for the base "rtmp://host:port/live".
    QString StreamOf(quint64 id) const;
    void SetMicLinks(const QString& directorPush, const QString& directorWatch, const QString& studioPush,
                     const QString& studioWatch);

    // Update server: the newest version (empty: whatever the client runs is
    // current), its notes and force flag, and the package offered for it.
    void SetLatestVersion(const QString& version, const QString& remark, int force, const QString& packageName);
    void AddPackage(const QString& name, const QByteArray& data);

private:
    struct Login {
        QString account;
        QString token;
        QString session;
    };

    StandInReply Dispatch(const StandInRequest& request, const QByteArray& path);
    StandInReply LoginByPc(const StandInRequest& request);
    StandInReply Logout(const StandInRequest& request);
    StandInReply KeepAlive(const StandInRequest& request);
    StandInReply CheckLiveTime(const StandInRequest& request);
    StandInReply CreateActivity(const StandInRequest& request);
    StandInReply UpdateActivity(const StandInRequest& request);
    StandInReply SimpleActivity(const StandInRequest& request);
    StandInReply MultiActivity(const StandInRequest& request);
    StandInReply ReadyList(const StandInRequest& request);
    StandInReply TestActivity(const StandInRequest& request);
    StandInReply UpdateUrl(const StandInRequest& request);
    StandInReply Members(const StandInRequest& request);
    StandInReply InteractLives(const StandInRequest& request);
    StandInReply LatestVersion(const StandInRequest& request);
    StandInReply Publication(const StandInRequest& request);
    StandInReply Package(const QByteArray& name) const;

    bool KnownToken(const QString& token) const;
    StandInActivity* FindActivity(quint64 id);
    QString PushUrl(quint64 id) const;
    QString Stream(quint64 id) const;
    QString PlayUrl(quint64 id, const char* suffix) const;

    mutable std::mutex m_mutex;
    QMap<QString, QString> m_accounts;             // name -> password
    QList<Login> m_logins;
    quint64 m_nextLogin = 1;
    int m_keepaliveInterval = 30;
    int m_isPrivate = 0;
    QList<QPair<QString, QString>> m_pushList;
    QString m_interactIp = QStringLiteral("127.0.0.1");
    int m_interactPort = 0;
    QList<StandInActivity> m_activities;
    QHash<quint64, QSet<QString>> m_publishers;    // activity id -> the RTMP clients publishing it
    quint64 m_nextActivity = 1001;
    int m_pageSize = 10;
    QString m_cdnTestAddr = QStringLiteral("127.0.0.1");
    QList<StandInCdnLine> m_cdnLines;
    QString m_rtmpBase = QStringLiteral("rtmp://127.0.0.1/live");
    QString m_playBase = QStringLiteral("http://127.0.0.1/live");
    QString m_micLinks[4];
    QString m_latestVersion;
    QString m_remark;
    int m_force = 0;
    QString m_packageName;
    QHash<QString, QByteArray> m_packages;
};

} // namespace zvstandin
