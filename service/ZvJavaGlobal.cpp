/*
 * Holds the session values that the worker, its loops and the GUI share, and hands out copies
 * rather than references. Single values pass through Read and Write, which lock stateMutex for one
 * copy or assignment; lists are swapped in by their setters, so no entries are copied under a
 * lock. The ready, live and all-app lists can be read or replaced only while the token is not
 * empty, which makes SetToken and ClearSession the switch for them. The mutexes are not recursive,
 * so a method holding stateMutex must use the fields directly and not call the accessors.
 */
#include "service/ZvJavaGlobal.h"

#include "core/ZvIniConfig.h"

namespace {

// Reads the file again at each call and keeps nothing, so an edited "config.ini" takes effect
// without a restart. It touches no session field and needs no lock. Trimming drops blanks around
// the value, which would otherwise end up in a host or file name.
QString ConfigValue(const char* key)
{
    const QString ini = QString::fromStdString(GetExeDirectory()) + QStringLiteral("/config.ini");
    return ReadIniValue(ini, QStringLiteral("config"), QLatin1String(key)).trimmed();
}

} // namespace

ZvJavaGlobal* ZvJavaGlobal::instance()
{
    // Created once under the compiler's initialisation lock; destroyed at exit.
    static ZvJavaGlobal session;
    return &session;
}

ZvJavaGlobal::ZvJavaGlobal() : QObject(nullptr) {}
ZvJavaGlobal::~ZvJavaGlobal() = default;

// Takes the field by reference so that the copy is made inside the lock; a by-value parameter
// would be copied before the mutex is taken. The return value is complete before the guard
// releases it.
template <typename T> T ZvJavaGlobal::Read(const T& field) const
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return field;
}

// The counterpart of Read. A Read followed by a Write is two separate locks, so another thread may
// change the field in between; a change that depends on the old value needs one lock around both
// steps, as in ClearActivity or SetPushList.
template <typename T> void ZvJavaGlobal::Write(T& field, const T& value)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    field = value;
}

QString ZvJavaGlobal::GetServerHost() const { return ConfigValue("service_host"); }
QString ZvJavaGlobal::GetServerCaFile() const { return ConfigValue("service_ca_file"); }

bool ZvJavaGlobal::IsLoginRequested() const { return Read(loginRequested); }
void ZvJavaGlobal::SetLoginRequested(bool on) { Write(loginRequested, on); }
// Independent of the token: KeeLiveCheck in the worker empties the token and leaves this flag set,
// so it does not prove that the list accessors will succeed.
bool ZvJavaGlobal::IsLoggedIn() const { return Read(loggedIn); }
void ZvJavaGlobal::SetLoggedIn(bool on) { Write(loggedIn, on); }
bool ZvJavaGlobal::IsManualLogin() const { return Read(manualLogin); }
void ZvJavaGlobal::SetManualLogin(bool on) { Write(manualLogin, on); }
bool ZvJavaGlobal::IsAutoLogin() const { return Read(autoLogin); }
void ZvJavaGlobal::SetAutoLogin(bool on) { Write(autoLogin, on); }
bool ZvJavaGlobal::IsRememberPassword() const { return Read(rememberPassword); }
void ZvJavaGlobal::SetRememberPassword(bool on) { Write(rememberPassword, on); }
// Raised to ask for a check; the worker's tick lowers it again just before it runs the check.
bool ZvJavaGlobal::IsVersionCheckRequested() const { return Read(versionCheckRequested); }
void ZvJavaGlobal::SetVersionCheckRequested(bool on) { Write(versionCheckRequested, on); }
bool ZvJavaGlobal::IsVersionIsCurrent() const { return Read(versionIsCurrent); }
void ZvJavaGlobal::SetVersionIsCurrent(bool on) { Write(versionIsCurrent, on); }
bool ZvJavaGlobal::IsActivityLive() const { return Read(activityLive); }
void ZvJavaGlobal::SetActivityLive(bool on) { Write(activityLive, on); }
bool ZvJavaGlobal::IsLiveRunning() const { return Read(liveRunning); }
void ZvJavaGlobal::SetLiveRunning(bool on) { Write(liveRunning, on); }

QString ZvJavaGlobal::GetAccount() const { return Read(account); }
void ZvJavaGlobal::SetAccount(const QString& value) { Write(account, value); }
QString ZvJavaGlobal::GetPassword() const { return Read(password); }
void ZvJavaGlobal::SetPassword(const QString& value) { Write(password, value); }
QString ZvJavaGlobal::GetAppKey() const { return Read(appKey); }
void ZvJavaGlobal::SetAppKey(const QString& value) { Write(appKey, value); }
QString ZvJavaGlobal::GetLoginName() const { return Read(loginName); }
void ZvJavaGlobal::SetLoginName(const QString& value) { Write(loginName, value); }
QString ZvJavaGlobal::GetLoginPassword() const { return Read(loginPassword); }
void ZvJavaGlobal::SetLoginPassword(const QString& value) { Write(loginPassword, value); }
QString ZvJavaGlobal::GetToken() const { return Read(token); }
// An empty value closes the token-gated lists at once, but leaves their entries in place until
// they are cleared or replaced.
void ZvJavaGlobal::SetToken(const QString& value) { Write(token, value); }
QString ZvJavaGlobal::GetLastToken() const { return Read(lastToken); }
void ZvJavaGlobal::SetLastToken(const QString& value) { Write(lastToken, value); }
// The text field of the session, not the static object of the same name inside instance().
QString ZvJavaGlobal::GetSession() const { return Read(session); }
void ZvJavaGlobal::SetSession(const QString& value) { Write(session, value); }
QString ZvJavaGlobal::GetLastSession() const { return Read(lastSession); }
void ZvJavaGlobal::SetLastSession(const QString& value) { Write(lastSession, value); }
int ZvJavaGlobal::GetKeepaliveInterval() const { return Read(keepaliveInterval); }
void ZvJavaGlobal::SetKeepaliveInterval(int value) { Write(keepaliveInterval, value); }
int ZvJavaGlobal::GetIsPrivate() const { return Read(isPrivate); }
void ZvJavaGlobal::SetIsPrivate(int value) { Write(isPrivate, value); }
bool ZvJavaGlobal::GetPrivateFlag() const { return Read(privateFlag); }
void ZvJavaGlobal::SetPrivateFlag(bool on) { Write(privateFlag, on); }
QString ZvJavaGlobal::GetApiVersion() const { return Read(apiVersion); }
void ZvJavaGlobal::SetApiVersion(const QString& value) { Write(apiVersion, value); }
QString ZvJavaGlobal::GetUpdateServerUrl() const { return Read(updateServerUrl); }
void ZvJavaGlobal::SetUpdateServerUrl(const QString& value) { Write(updateServerUrl, value); }
QString ZvJavaGlobal::GetCdnName() const { return Read(chosenCdnName); }
void ZvJavaGlobal::SetCdnName(const QString& value) { Write(chosenCdnName, value); }

QString ZvJavaGlobal::GetInteractIp() const { return Read(interactIp); }
void ZvJavaGlobal::SetInteractIp(const QString& value) { Write(interactIp, value); }
int ZvJavaGlobal::GetInteractPort() const { return Read(interactPort); }
void ZvJavaGlobal::SetInteractPort(int value) { Write(interactPort, value); }
QString ZvJavaGlobal::GetDirectorPushUrl() const { return Read(directorPushUrl); }
void ZvJavaGlobal::SetDirectorPushUrl(const QString& value) { Write(directorPushUrl, value); }
QString ZvJavaGlobal::GetDirectorWatchUrl() const { return Read(directorWatchUrl); }
void ZvJavaGlobal::SetDirectorWatchUrl(const QString& value) { Write(directorWatchUrl, value); }
QString ZvJavaGlobal::GetStudioPushUrl() const { return Read(studioPushUrl); }
void ZvJavaGlobal::SetStudioPushUrl(const QString& value) { Write(studioPushUrl, value); }
QString ZvJavaGlobal::GetStudioWatchUrl() const { return Read(studioWatchUrl); }
void ZvJavaGlobal::SetStudioWatchUrl(const QString& value) { Write(studioWatchUrl, value); }

// The whole struct is copied under one lock, so id, name and flags belong to the same SetActivity
// call. The assignment to `out` happens after the lock is released.
int ZvJavaGlobal::GetActivity(Activity& out) const
{
    out = Read(currentActivity);
    return 0;
}

int ZvJavaGlobal::SetActivity(const Activity& in)
{
    Write(currentActivity, in);
    return 0;
}

// Resets three fields in place under one lock. The others, such as the name, keep their last
// values, so a reader should test the id and not the name to see whether an activity is set.
int ZvJavaGlobal::ClearActivity()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    currentActivity.id = 0;
    currentActivity.liveEndTick = 0;
    currentActivity.liveCheckExempt = false;
    return 0;
}

// Tests the list itself and not the token. On -1 `out` keeps what it held, so a caller that reuses
// a list must not take old entries for new ones.
int ZvJavaGlobal::GetPushList(QList<PushItem>& out) const
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (pushList.isEmpty())
        return -1;
    out = pushList;
    return 0;
}

int ZvJavaGlobal::SetPushList(QList<PushItem>& in)
{
    // The caller's entries are moved out before the lock is taken. With 2 entries held and 3
    // passed in, pushList ends with 3, `in` with none, and the 2 old ones die with `taken`. An
    // empty `in` therefore empties the list, and GetPushList then returns -1.
    QList<PushItem> taken;
    taken.swap(in);
    std::lock_guard<std::mutex> lock(stateMutex);
    pushList.swap(taken);
    return 0; // the old entries go with `taken`, outside the lock
}

// Locks stateMutex itself, so it suits the methods that guard their list with allAppMutex. Those
// that already hold stateMutex test token directly, since calling this would deadlock.
bool ZvJavaGlobal::HasToken() const
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return !token.isEmpty();
}

// Token and list share stateMutex, so both are seen at the same moment. Unlike GetPushList, an
// empty list is a success here: 0 with `out` emptied.
int ZvJavaGlobal::GetReadyList(QList<Activity>& out) const
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (token.isEmpty())
        return -1;
    out = readyList;
    return 0;
}

int ZvJavaGlobal::SetReadyList(QList<Activity>& in)
{
    // Declared before the guard, so it is destroyed after it and the old entries are freed once
    // the mutex is released. Keep this order.
    QList<Activity> old;
    std::lock_guard<std::mutex> lock(stateMutex);
    if (token.isEmpty())
        return -1;
    // Two swaps and not one: the first leaves readyList empty, so the second hands that emptiness
    // to `in` instead of the old entries.
    old.swap(readyList);
    readyList.swap(in);
    return 0;
}

int ZvJavaGlobal::GetLiveList(QList<Activity>& out) const
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (token.isEmpty())
        return -1;
    out = liveList;
    return 0;
}

// Works as SetReadyList does: one lock for the token test and the exchange, the old entries freed
// after it.
int ZvJavaGlobal::SetLiveList(QList<Activity>& in)
{
    QList<Activity> old;
    std::lock_guard<std::mutex> lock(stateMutex);
    if (token.isEmpty())
        return -1;
    old.swap(liveList);
    liveList.swap(in);
    return 0;
}

// The token is tested under stateMutex and the list is copied under allAppMutex, one after the
// other. The answer about the token is thus as of the test, and a logout just after it does not
// stop the copy.
int ZvJavaGlobal::GetAllAppList(QList<Activity>& out) const
{
    if (!HasToken())
        return -1;
    std::lock_guard<std::mutex> lock(allAppMutex);
    out = allAppList;
    return 0;
}

int ZvJavaGlobal::SetAllAppList(QList<Activity>& in)
{
    if (!HasToken())
        return -1;
    QList<Activity> old;
    std::lock_guard<std::mutex> lock(allAppMutex);
    old.swap(allAppList);
    allAppList.swap(in);
    return 0;
}

// Needs no token, so the list can still be emptied after a logout; ClearSession does not do it.
int ZvJavaGlobal::ClearAllAppList()
{
    QList<Activity> old;
    std::lock_guard<std::mutex> lock(allAppMutex);
    old.swap(allAppList);
    return 0;
}

int ZvJavaGlobal::ClearLiveList()
{
    QList<Activity> old;
    std::lock_guard<std::mutex> lock(stateMutex);
    old.swap(liveList);
    return 0;
}

QString ZvJavaGlobal::GetCdnTestAddr() const
{
    std::lock_guard<std::mutex> lock(cdnAddrMutex);
    return cdnTestAddr;
}

void ZvJavaGlobal::SetCdnTestAddr(const QString& value)
{
    std::lock_guard<std::mutex> lock(cdnAddrMutex);
    cdnTestAddr = value;
}

// One lock covers all the resets, so no accessor runs halfway through them. The fields are set
// directly because the setters would lock stateMutex again. loginRequested, manualLogin, autoLogin
// and rememberPassword are left alone, so a login request still waiting for the worker's tick
// outlives the clearing.
void ZvJavaGlobal::ClearSession()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    loggedIn = false;
    appKey.clear();
    loginName.clear();
    loginPassword.clear();
    updateServerUrl.clear();
    apiVersion.clear();
    token.clear();
    session.clear();
    keepaliveInterval = 0;
    isPrivate = 0;
    privateFlag = false;
    pushList.clear();
    liveList.clear();
    readyList.clear();
    activityLive = false;
}
