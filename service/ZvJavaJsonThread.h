#pragma once
// ZvJavaJsonThread: the service worker, the one place where the console talks to
// the live-platform service on its own initiative. It logs in when the session
// asks for it, keeps the session alive, checks while an activity is on air that
// it may go on, refreshes that activity's guest list and live addresses, runs the
// version check, and carries out the download requests of the event bus.
//
// Ticks: the JSON loop runs slotsJavaJson at once and then every period (3,000 ms):
//   1. a requested version check, and nothing else in that tick;
//   2. a requested login (when not logged in, or asked for with the dialog's
//      button, which also logs the previous session out after a success);
//   3. with isPrivate 0, every 50th tick while the activity is on air, the
//      live-time check (over: the activity stops);
//   4. while the activity is on air, every 5th tick, the guest list, the lives of
//      a multi-live activity and the live addresses are asked for.
// The keep-alive loop posts a keep-alive every period while logged in with a
// keep-alive interval; a session the service no longer knows is ended (status 3,
// the activity stopped) once, and no keep-alive follows until the next login.
//
// Threads:
// - The worker object lives on its filter's QThread: the event-bus slots run
//   there, and so does the first slotsJavaJson (the thread's started signal).
// - The JSON loop and the keep-alive loop are std::threads it owns, started by
//   ConnectSignals and joined by DisconnectAndStop (run by the destructor).
// - m_tickMutex serialises slotsJavaJson between the Qt thread and the JSON loop.
// - m_stop (atomic) is set by RequestStop from any thread; the loops' sleeps
//   wake on it (m_sleepMutex, m_sleepCond) and every request in progress gives
//   up within about 100 ms. Only the logout at shutdown runs after it, with its
//   own time-out.
// - ZvFileDownload is a child QObject, so it moves to the worker's thread.
// - The live-activity requests (ZvActivityOp) are made by the constructor on the
//   GUI thread and stay there; the destructor hands them back to that thread's
//   event loop for deletion.
#include "service/ZvCheckActivity.h"
#include "service/ZvCheckVersionEx.h"
#include "service/ZvFileDownload.h"
#include "service/ZvKeepAlive.h"
#include "service/ZvLogin.h"
#include "service/ZvLogout.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace LoginEvents {
struct struLogin;
}
namespace ActivityEvents {
struct SendActivityInfo;
}

class ZvActivityOp;

class ZvJavaJsonThread : public QObject {
    Q_OBJECT
public:
    static constexpr int kLoopPeriodMs = 3000;

    // `loopPeriodMs` is the period of both loops (tests shorten it).
    explicit ZvJavaJsonThread(int loopPeriodMs = kLoopPeriodMs);
    ~ZvJavaJsonThread() override;

    // Connects the event-bus requests and starts the two loops (each once).
    void ConnectSignals();
    // Undoes the connections, ends and joins the loops, logs the session out and
    // ends it locally.
    void DisconnectAndStop();
    // Asks the loops to end and every request in progress to give up. Any thread.
    void RequestStop();

    // One keep-alive pass.
    void KeeLiveCheck();

    // Test hooks: the request objects.
    ZvLogin& Login() { return m_login; }
    ZvFileDownload& Download() { return m_download; }
    ZvActivityOp* ActivityOp() const { return m_activityOp; }
    int TickFive() const { return tickFive; }
    int TickFifty() const { return tickFifty; }
    // Passes of the keep-alive loop so far (whether or not one was posted).
    int KeepAlivePasses() const { return m_keepAlivePasses; }

public slots:
    void slotsJavaJson();
    void slotsCheckoutActivity();
    void slotsBeginDownload(const QString& url);
    void slotsInputLogin(const LoginEvents::struLogin& login);
    void slotsSendActivity(const ActivityEvents::SendActivityInfo& info);
    void slotsReadyPrivateActivityList();
    void slotsStopDownload(bool flag);

private:
    void JsonLoop();
    void KeepAliveLoop();
    // Sleeps one period or until stopped; false once stopped.
    bool SleepPeriod();
    // Steps 2 and 3 of a tick; false when the tick ends there.
    bool LoginStep();
    void LiveTimeStep();
    void RefreshStep();

    ZvLogin m_login;
    ZvLogout m_logout;
    ZvCheckActivity m_checkActivity;
    ZvCheckVersionEx m_checkVersion;
    ZvFileDownload m_download;
    ZvKeepAlive m_keepAlive;
    ZvActivityOp* m_activityOp = nullptr;  // lives on the GUI thread, no parent
    std::atomic<int> tickFive{0};    // also reset by the Qt thread's slots
    std::atomic<int> tickFifty{0};
    std::thread m_jsonLoop;
    std::thread m_keepAliveLoop;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_keepAlivePasses{0};
    std::mutex m_tickMutex;
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepCond;
    const int m_loopPeriodMs;
    bool m_connected = false;
};
