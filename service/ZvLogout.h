#pragma once
// ZvLogout: ends a session on the live-platform service (plain HTTP, 2,000 ms).
// Logout ends the login in force, LogoutLast the previous one; an empty token or
// session sends nothing. The outcome is only logged: the caller ends the session
// locally in any case.
//
// Threads: blocks its caller up to about twice the time-out; any thread. It reads
// the session through its accessors and holds no lock while waiting.
#include <QByteArray>
#include <QObject>

class ZvLogout : public QObject {
public:
    static constexpr int kTimeoutMs = 2000;

    ZvLogout();
    void Logout();
    void LogoutLast();
    // 0 when the reply's "code" is 0, else -1.
    int LogoutRsp(const QByteArray& reply);

private:
    void LogoutSession(const QString& token, const QString& session);
};
