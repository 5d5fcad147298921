#pragma once
// ZvJavaGlobal: the console's one record of its connection to the live-platform
// service. What the operator asked for (log in, remember the password, log in
// automatically), the account and password, the token and session of the login in
// force and of the previous one, the keep-alive interval, the account's push
// addresses, the activity lists, the activity on air, the CDN push lines, the
// interactive server's address and the microphone-link URLs.
//
// It makes no decisions: each value is written by the service-client code
// that owns it and read by whoever needs it. The list accessors count the session
// as logged in while the token is not empty, so after a lost session (token
// emptied, loggedIn left set) they fail.
//
// Threads: the service worker's Qt thread and loop threads, the GUI thread and the
// guest-link threads use the session at the same time. Every single value is read
// and written under stateMutex inside its accessor, so a read never sees half a
// write; no caller relies on several values changing together. Locks:
//   stateMutex    single values, pushList, currentActivity, readyList, liveList,
//                 ClearActivity, ClearSession
//   allAppMutex   allAppList
//   cdnListMutex  cdnList (no accessor: its users lock it themselves)
//   cdnAddrMutex  cdnTestAddr
// No operation holds two of them at once; the list accessors that test the token
// read it first and release stateMutex before they take the list's mutex.
#include "core/events/Activity.h"
#include "service/PushCdnInfo.h"
#include "core/events/PushItem.h"

#include <QList>
#include <QObject>
#include <QString>

#include <mutex>

class ZvJavaGlobal : public QObject {
public:
    // The one session, created on first use and destroyed at process exit.
    static ZvJavaGlobal* instance();

    // Host of the live-platform service as "host" or "host:port", without scheme
    // or path: the key "service_host" of group "config" in "config.ini" beside the
    // program, read at each call. Empty when the key is missing.
    QString GetServerHost() const;
    // File of extra CA certificates (PEM) that TLS to the service trusts besides
    // the system's roots: key "service_ca_file" of the same group; empty for none.
    QString GetServerCaFile() const;

    // Request flags.
    bool IsLoginRequested() const;
    void SetLoginRequested(bool on);
    bool IsLoggedIn() const;
    void SetLoggedIn(bool on);
    bool IsManualLogin() const;
    void SetManualLogin(bool on);
    bool IsAutoLogin() const;
    void SetAutoLogin(bool on);
    bool IsRememberPassword() const;
    void SetRememberPassword(bool on);
    bool IsVersionCheckRequested() const;
    void SetVersionCheckRequested(bool on);
    bool IsVersionIsCurrent() const;
    void SetVersionIsCurrent(bool on);
    bool IsActivityLive() const;
    void SetActivityLive(bool on);
    bool IsLiveRunning() const;
    void SetLiveRunning(bool on);

    // Account and login.
    QString GetAccount() const;
    void SetAccount(const QString& value);
    QString GetPassword() const;
    void SetPassword(const QString& value);
    QString GetAppKey() const;
    void SetAppKey(const QString& value);
    QString GetLoginName() const;
    void SetLoginName(const QString& value);
    QString GetLoginPassword() const;
    void SetLoginPassword(const QString& value);
    QString GetToken() const;
    void SetToken(const QString& value);
    QString GetLastToken() const;
    void SetLastToken(const QString& value);
    QString GetSession() const;
    void SetSession(const QString& value);
    QString GetLastSession() const;
    void SetLastSession(const QString& value);
    int GetKeepaliveInterval() const;
    void SetKeepaliveInterval(int value);
    int GetIsPrivate() const;
    void SetIsPrivate(int value);
    bool GetPrivateFlag() const;
    void SetPrivateFlag(bool on);
    QString GetApiVersion() const;
    void SetApiVersion(const QString& value);
    QString GetUpdateServerUrl() const;
    void SetUpdateServerUrl(const QString& value);
    QString GetCdnName() const;
    void SetCdnName(const QString& value);

    // Interactive server and microphone links.
    QString GetInteractIp() const;
    void SetInteractIp(const QString& value);
    int GetInteractPort() const;
    void SetInteractPort(int value);
    QString GetDirectorPushUrl() const;
    void SetDirectorPushUrl(const QString& value);
    QString GetDirectorWatchUrl() const;
    void SetDirectorWatchUrl(const QString& value);
    QString GetStudioPushUrl() const;
    void SetStudioPushUrl(const QString& value);
    QString GetStudioWatchUrl() const;
    void SetStudioWatchUrl(const QString& value);

    // The activity on air. Both return 0.
    int GetActivity(Activity& out) const;
    int SetActivity(const Activity& in);
    // Sets the current activity's id and liveEndTick to 0 and clears its
    // liveCheckExempt; returns 0.
    int ClearActivity();

    // Push addresses: -1 when the list is empty, else copies it and returns 0.
    int GetPushList(QList<PushItem>& out) const;
    // Takes over the entries of `in` (left empty); returns 0.
    int SetPushList(QList<PushItem>& in);

    // Token-gated lists: while the token is empty the getters return -1 and leave
    // `out` untouched, and the setters return -1 and leave both lists as they are.
    // A setter that succeeds takes over the entries of `in` and leaves it empty.
    int GetReadyList(QList<Activity>& out) const;
    int SetReadyList(QList<Activity>& in);
    int GetLiveList(QList<Activity>& out) const;
    int SetLiveList(QList<Activity>& in);
    int GetAllAppList(QList<Activity>& out) const;
    int SetAllAppList(QList<Activity>& in);
    // Empty the list whatever the token; return 0.
    int ClearAllAppList();
    int ClearLiveList();

    QString GetCdnTestAddr() const;
    void SetCdnTestAddr(const QString& value);

    // Ends the login locally: loggedIn false; appKey, loginName, loginPassword,
    // updateServerUrl, apiVersion, token and session emptied; keepaliveInterval
    // and isPrivate 0; privateFlag false; push, live and ready lists emptied;
    // activityLive false. Keeps account, password, the chosen CDN name, the
    // previous token and session, the current activity, the guest list, the CDN
    // data, the interactive server and the link URLs.
    void ClearSession();

    // CDN push lines: lock cdnListMutex around every read or change of cdnList.
    mutable std::mutex cdnListMutex;
    QList<PushCdnInfo> cdnList;

private:
    ZvJavaGlobal();
    ~ZvJavaGlobal() override;

    bool HasToken() const;
    template <typename T> T Read(const T& field) const;
    template <typename T> void Write(T& field, const T& value);

    mutable std::mutex stateMutex;
    bool loginRequested = false;
    bool loggedIn = false;
    bool manualLogin = false;
    QString appKey;
    QString loginName;
    QString loginPassword;
    bool rememberPassword = false;
    bool autoLogin = false;
    QString updateServerUrl;
    QString apiVersion;
    QString lastToken;
    QString token;
    QString chosenCdnName;
    QString account;
    QString password;
    QString lastSession;
    QString session;
    int keepaliveInterval = 0;
    bool liveRunning = false;
    int isPrivate = 0;
    bool privateFlag = false;
    QList<PushItem> pushList;
    QList<Activity> readyList;
    mutable std::mutex allAppMutex;
    QList<Activity> allAppList;
    bool activityLive = false;
    Activity currentActivity;
    QList<Activity> liveList;
    mutable std::mutex cdnAddrMutex;
    QString cdnTestAddr;
    bool versionCheckRequested = false;
    bool versionIsCurrent = false;
    QString interactIp;
    int interactPort = 0;
    QString studioPushUrl;
    QString directorPushUrl;
    QString studioWatchUrl;
    QString directorWatchUrl;
};
