#pragma once
// ZvCheckVersionEx: asks the update server once whether a newer version of the
// program exists, records in the service session whether the running version is
// current and, when an update is to be offered, announces it on the event bus
// (inputCompeleteVersionCheck).
//
// The update server is not the live-platform service: its address and port are
// the "config.ini" keys "ZELVO_APP_ADDRESS" and "ZELVO_APP_PORT" (group "config"),
// its reply carries "result" "RESULT_OK" instead of a code. The version the
// operator chose to ignore is "LastVersion". The three keys and the program's
// version text are read once, at construction.
//
// An update is offered when the running version is not current and the update
// is forced, or no version was ignored yet, or the running version's text sorts
// before the server's (a plain comparison of the texts, not of the numbers) and
// the server's is not the ignored one.
//
// Threads: checkVersion blocks its caller (the service worker) for up to about
// twice 6,000 ms; the announcement reaches the GUI thread queued.
#include <QByteArray>
#include <QString>

#include <atomic>

class ZvCheckVersionEx {
public:
    static constexpr int kTimeoutMs = 6000;
    static constexpr const char* kAppName = "zvclient-cloud";

    ZvCheckVersionEx();

    void checkVersion();
    // 0 when every field was read (offered or not), -1 otherwise.
    int checkVersionString(const QByteArray& reply);
    int EmitVersionCheck(const QString& serverVersion, const QString& downloadUrl, const QString& remark, bool force);

    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }

private:
    QString lastVersion;
    QString ownVersion;
    QString serverAddress;
    int serverPort = 0;
    const std::atomic<bool>* m_cancel = nullptr;
};
