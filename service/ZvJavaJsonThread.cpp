/*
 * Drives the service client from three threads: the Qt thread that runs the bus slots, a loop for
 * the ticks and a loop for the keep-alive. A tick performs a requested version check, or else a
 * due login, then the check of the live activity and the periodic refresh, with the request flags
 * and the session in ZvJavaGlobal deciding what is due. Results go out as bus signals. m_stop ends
 * both loops and is also the cancel flag of the request objects, so it must be raised before the
 * loops are joined.
 */
#include "service/ZvJavaJsonThread.h"

#include "service/ZvActivityOp.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/events/ActivityEvents.h"
#include "core/events/LoginEvents.h"
#include "service/ZvJavaGlobal.h"

namespace {

// Counted in ticks, not time: with a loop period of 3,000 ms, 50 ticks are about 150 s and 5 ticks
// about 15 s, plus the time the requests take.
constexpr int kLiveCheckTicks = 50;
constexpr int kRefreshTicks = 5;

ZvJavaGlobal* Session()
{
    return ZvJavaGlobal::instance();
}

} // namespace

ZvJavaJsonThread::ZvJavaJsonThread(int loopPeriodMs) : QObject(nullptr), m_download(this), m_loopPeriodMs(loopPeriodMs)
{
    // m_logout gets no cancel flag, because it has to send its request after m_stop is raised.
    m_login.SetCancelFlag(&m_stop);
    m_checkActivity.SetCancelFlag(&m_stop);
    m_checkVersion.SetCancelFlag(&m_stop);
    m_keepAlive.SetCancelFlag(&m_stop);
    // Has no parent, so it stays on the creating thread when the worker is moved to its own.
    m_activityOp = new ZvActivityOp;
}

ZvJavaJsonThread::~ZvJavaJsonThread()
{
    ZVLOG_WARNING("called");
    RequestStop();
    DisconnectAndStop();
    // The activity object belongs to the GUI thread; it is deleted there.
    if (m_activityOp)
        m_activityOp->deleteLater();
}

// May be called again: the flag prevents doubled connections, which would run each slot twice, and
// joinable() prevents assigning over a running thread, which would terminate the program.
void ZvJavaJsonThread::ConnectSignals()
{
    EventManager* bus = EventManager::instance();
    if (!m_connected) {
        connect(bus, &EventManager::inputCheckoutActivity, this, &ZvJavaJsonThread::slotsCheckoutActivity);
        connect(bus, &EventManager::inputLogin, this, &ZvJavaJsonThread::slotsInputLogin);
        connect(bus, &EventManager::inputBeginDownload, this, &ZvJavaJsonThread::slotsBeginDownload);
        connect(bus, &EventManager::stopDownload, this, &ZvJavaJsonThread::slotsStopDownload);
        connect(bus, &EventManager::inputSendActivity, this, &ZvJavaJsonThread::slotsSendActivity);
        connect(bus, &EventManager::inputReadyPrivateActivityList, this,
                &ZvJavaJsonThread::slotsReadyPrivateActivityList);
        m_connected = true;
    }
    if (!m_jsonLoop.joinable())
        m_jsonLoop = std::thread([this] { JsonLoop(); });
    if (!m_keepAliveLoop.joinable())
        m_keepAliveLoop = std::thread([this] { KeepAliveLoop(); });
}

void ZvJavaJsonThread::RequestStop()
{
    {
        // The flag is set under the sleepers' mutex; otherwise a loop that has just tested it and
        // is about to wait would miss the notification and sleep a full period.
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        m_stop = true;
    }
    m_sleepCond.notify_all();
}

// The loops are joined before the logout, so neither can log in or write to the session
// afterwards. Logout comes before ClearSession, while the token and session are still there.
void ZvJavaJsonThread::DisconnectAndStop()
{
    if (m_connected) {
        disconnect(EventManager::instance(), nullptr, this, nullptr);
        m_connected = false;
    }
    if (m_keepAliveLoop.joinable())
        m_keepAliveLoop.join();
    if (m_jsonLoop.joinable())
        m_jsonLoop.join();
    m_logout.Logout();
    Session()->ClearSession();
}

// True after a full period, false as soon as a stop is requested. The predicate also covers a stop
// raised before the wait and spurious wake-ups.
bool ZvJavaJsonThread::SleepPeriod()
{
    std::unique_lock<std::mutex> lock(m_sleepMutex);
    return !m_sleepCond.wait_for(lock, std::chrono::milliseconds(m_loopPeriodMs), [this] { return m_stop.load(); });
}

void ZvJavaJsonThread::JsonLoop()
{
    while (!m_stop) {
        slotsJavaJson();
        if (!SleepPeriod())
            break;
    }
}

void ZvJavaJsonThread::KeepAliveLoop()
{
    while (!m_stop) {
        // A non-zero interval merely switches the keep-alive on; the pace is the loop period.
        if (Session()->IsLoggedIn() && Session()->GetKeepaliveInterval() != 0)
            KeeLiveCheck();
        ++m_keepAlivePasses;
        if (!SleepPeriod())
            break;
    }
}

// A result of 1 is a connection failure and changes nothing, so the next pass tries again. Only -1
// ends the session.
void ZvJavaJsonThread::KeeLiveCheck()
{
    const int result = m_keepAlive.PostKeepAlive();
    if (result == 1) {
        ZVLOG_WARNING("keeplive connect error.");
        return;
    }
    if (result != -1)
        return;
    // The service no longer knows the session: end it here too, once.
    ZvJavaGlobal* s = Session();
    s->SetToken(QString());
    s->SetSession(QString());
    // Zero makes KeepAliveLoop skip further calls, which is what keeps this from being announced
    // again on the next pass.
    s->SetKeepaliveInterval(0);
    EventManager* bus = EventManager::instance();
    // The login states sent on the bus are 0 when a login starts, 1 when it fails, 2 when it
    // succeeds and 3 when the session is lost.
    emit bus->inputLoginStatus(3);
    const QString name = s->GetLoginName();
    ZVLOG_WARNING("the login name3 is:%s", name.toUtf8().constData());
    emit bus->inputLoginName(name);
    s->SetActivityLive(false);
    // The argument is 1 for a lost session; the activity checks send 0.
    emit bus->inputStopActivity(1);
}

void ZvJavaJsonThread::slotsJavaJson()
{
    // The thread's started signal and JsonLoop both come here, so ticks are serialised. The lock
    // is held through blocking requests, hence the second look at m_stop once it is obtained.
    std::lock_guard<std::mutex> tick(m_tickMutex);
    if (m_stop)
        return;
    ZvJavaGlobal* s = Session();
    if (s->IsVersionCheckRequested()) {
        // Lowered before the check, so a request made while it runs is kept for the next tick. The
        // check uses up this tick, and a pending login waits for the next.
        s->SetVersionCheckRequested(false);
        m_checkVersion.checkVersion();
        return;
    }
    if (!LoginStep())
        return;
    LiveTimeStep();
    // Asked after LiveTimeStep because that step may just have ended the activity.
    if (!s->IsActivityLive())
        return;
    RefreshStep();
}

// False only when a login was tried and failed, which ends the tick. A session already logged in
// is left alone unless the login is manual, which replaces it.
bool ZvJavaJsonThread::LoginStep()
{
    ZvJavaGlobal* s = Session();
    if (!s->IsLoginRequested() || (s->IsLoggedIn() && !s->IsManualLogin()))
        return true;
    EventManager* bus = EventManager::instance();
    // Lowered before the attempt, so a failed login is not repeated on each tick but waits for a
    // new request.
    s->SetLoginRequested(false);
    emit bus->inputLoginStatus(0);
    if (m_login.Login() != 0) {
        ZVLOG_WARNING("login error ");
        emit bus->setLoginDlgEnable(true);
        emit bus->inputLoginStatus(1);
        const QString name = s->GetLoginName();
        ZVLOG_WARNING("the login name is:%s", name.toUtf8().constData());
        emit bus->inputLoginName(name);
        return false;
    }
    // The earlier login is ended only after the new one has succeeded, so a failed manual login
    // does not log it out.
    if (s->IsManualLogin()) {
        s->SetManualLogin(false);
        m_logout.LogoutLast();
    }
    s->SetLoginName(s->GetAccount());
    s->SetLoginPassword(s->GetPassword());
    emit bus->setBtnText(s->GetAccount());
    emit bus->setLoginDlgEnable(true);
    emit bus->inputLoginStatus(2);
    const QString name = s->GetLoginName();
    ZVLOG_WARNING("the login name2 is:%s", name.toUtf8().constData());
    emit bus->inputLoginName(name);
    return true;
}

void ZvJavaJsonThread::LiveTimeStep()
{
    ZvJavaGlobal* s = Session();
    if (s->GetIsPrivate() != 0)
        return;   // tickFifty keeps its value
    if (!s->IsActivityLive()) {
        tickFifty = 0;
        return;
    }
    if (++tickFifty < kLiveCheckTicks)
        return;
    // Reset before the check, so after a connection error the next attempt is another 50 ticks
    // away and the activity stays live meanwhile.
    tickFifty = 0;
    const int result = m_checkActivity.CheckActivity();
    if (result == -1) {
        s->SetActivityLive(false);
        emit EventManager::instance()->inputStopActivity(0);
    } else if (result == 1) {
        ZVLOG_WARNING("check time connect error.");
    }
}

// Runs while an activity is live. With tickFive at 0, four ticks pass and the fifth refreshes.
void ZvJavaJsonThread::RefreshStep()
{
    if (++tickFive < kRefreshTicks)
        return;
    tickFive = 0;
    ZvJavaGlobal* s = Session();
    Activity activity;
    s->GetActivity(activity);
    ZVLOG_WARNING("name : %s , uuld : %llu", activity.name.toUtf8().constData(),
                  static_cast<unsigned long long>(activity.id));
    EventManager* bus = EventManager::instance();
    // The guest list is asked for only when the activity allows interaction and the live is
    // running; the two requests below go out regardless.
    if (activity.interactEnable == 1 && s->IsLiveRunning()) {
        emit bus->inputGetAllApp(qlonglong(activity.id));
        ZVLOG_WARNING("update all app");
    }
    CMulitListInfo multi;
    multi.id = activity.id;
    emit bus->inputMulitActivityList(multi);
    emit bus->inputUpdateLiveInfo(qlonglong(activity.id));
}

void ZvJavaJsonThread::slotsCheckoutActivity()
{
    if (Session()->GetIsPrivate() != 0)
        return;
    // A push asks before each of its connect attempts, every 2 s while its server stays away.
    ZVLOG_WARNING_REPEATED_EVERY(10000, "CheckActivityTime");
    // Only a definite -1 stops the activity; a connection error lets it go on.
    if (m_checkActivity.CheckActivity() != -1)
        return;
    ZVLOG_WARNING("CheckActivityTime Timeout");
    Session()->SetActivityLive(false);
    emit EventManager::instance()->inputStopActivity(0);
}

// Arrives through the bus on the worker's Qt thread, the one m_download and its replies belong to.
void ZvJavaJsonThread::slotsBeginDownload(const QString& url)
{
    m_download.fileDownload(url);
}

void ZvJavaJsonThread::slotsStopDownload(bool)
{
    m_download.slotsStopDownload();
}

void ZvJavaJsonThread::slotsInputLogin(const LoginEvents::struLogin& login)
{
    ZvJavaGlobal* s = Session();
    // A login is refused while an activity is live: the signal tells the listeners and the session
    // stays as it is.
    if (s->IsActivityLive()) {
        emit EventManager::instance()->inputActivityInfo();
        return;
    }
    // Must come first, since it empties the very fields set below.
    s->ClearSession();
    s->SetAppKey(login.strAppKey);
    s->SetLoginName(login.strLoginName);
    s->SetLoginPassword(login.strPassword);
    s->SetRememberPassword(login.nRememberPassword != 0);
    tickFive = 0;
}

void ZvJavaJsonThread::slotsSendActivity(const ActivityEvents::SendActivityInfo& info)
{
    ZvJavaGlobal* s = Session();
    // A private session takes over just the flag; the activity is not stored and no answer is
    // sent.
    if (s->GetIsPrivate() != 0) {
        s->SetActivityLive(info.bStart);
        return;
    }
    if (!info.bStart) {
        s->SetActivityLive(false);
        return;
    }
    s->SetActivityLive(true);
    s->SetActivity(info.activity);
    // Restarts the count, so the first refresh comes five ticks after the start.
    tickFive = 0;
    EventManager* bus = EventManager::instance();
    if (info.activity.hasMultiList == 1) {
        ZVLOG_WARNING("name : %s , uuld : %llu", info.activity.name.toUtf8().constData(),
                      static_cast<unsigned long long>(info.activity.id));
        CMulitListInfo multi;
        multi.id = info.activity.id;
        emit bus->inputMulitActivityList(multi);
    }
    ZVLOG_WARNING("bResult :is true");
    emit bus->inputGetActivity(true);
}

void ZvJavaJsonThread::slotsReadyPrivateActivityList()
{
    ActivityEvents::CReadyPrivateActivityInfo info;
    // The result is ignored on purpose of the reply: with no push addresses the list stays empty
    // and is still sent, so the asker gets an answer.
    Session()->GetPushList(info.pushList);
    emit EventManager::instance()->outputReadyPrivateActivityList(info);
}
