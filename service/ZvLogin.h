#pragma once
// ZvLogin: logs the operator's account in to the live-platform service over TLS
// and turns the reply into the service session's state: the new token and
// session (the previous ones become the "last" ones), the keep-alive interval,
// the private-service value, the account's push addresses and the interactive
// server's address. It reports the outcome on the event bus (inputRemoteLogin,
// inputCDNTest, NotifyMsg, signalUpdateActivityInfo on success; NotifyMsg and
// LoginErrorMsg on failure; inputReadyActivityList in both cases) and keeps the
// login fields in "config.ini" (the password only when it is to be remembered,
// and then protected).
//
// The session changes only when the login succeeds: a reply that fails half-way
// leaves the token, session and push list of the login in force untouched, so a
// later "log out the previous session" still ends the right one.
//
// The request has a transfer time-out (no byte for that long counts as a network
// error) and gives up early when the cancel flag is set, so a silent service
// holds neither the login nor the worker's shutdown. The certificate is verified
// against the system's roots and the configured extra CA. Neither the password
// nor the token or session is ever logged.
//
// Threads: Login blocks the thread that calls it (the service worker's loop or Qt
// thread, never the GUI thread). Its network manager and event loop are made on
// that thread for the one call. One ZvLogin serves one thread at a time.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

class ZvLogin : public QObject {
public:
    static constexpr int kDefaultTimeoutMs = 15000;

    ZvLogin();

    // 0 when the account is logged in, -1 otherwise (no request at all unless
    // logins are on, an account and a password are set, and the session is not
    // logged in or the login was asked for with the dialog's button).
    int Login();
    // The reply handling of Login.
    int UserNameLogin(const QByteArray& reply);
    // The same handling; a failure also logs "login error, iCode = %d" at ERROR
    // and is shown as a notice only for a login asked for with the button.
    int UserNameLoginDemo(const QByteArray& reply);
    // Login with an application key: `reply` carries in "value" the scrambled
    // description of the service's API (version and address); the descrambling
    // key is the "appkey_descramble_key" setting (16 characters; none set: the
    // login fails). Then the account logs in over TLS at ".../user/login".
    int AppKeyLogin(const QByteArray& reply);

    // "win" and its version, "_64"/"_32", "_" and the memory in GiB ("%.1f").
    static QString ClientSystemText();

    // A flag that, once set by another thread, ends a running request.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    int HandleReply(const QByteArray& reply, bool demo);
    // POSTs the JSON body over TLS and waits; the network error code (0: none).
    int PostAndWait(const QString& url, const QByteArray& body, QByteArray& reply);

    const std::atomic<bool>* m_cancel = nullptr;
    int m_timeoutMs = kDefaultTimeoutMs;
};
