#pragma once
// ZvKeepAlive: tells the live-platform service that the session is still in use
// (plain HTTP, 6,000 ms) and learns when the service no longer knows it.
//
// PostKeepAlive: 0 alive (also for an unreadable reply, another error code, or
// no token or session to send), -1 the service answered 10003 (the session is
// gone), 1 no reply.
//
// Threads: blocks its caller (the worker's keep-alive loop) up to about twice the
// time-out, or until the cancel flag is set; reads the session through its
// accessors.
#include <QByteArray>
#include <QObject>

#include <atomic>

class ZvKeepAlive : public QObject {
public:
    static constexpr int kTimeoutMs = 6000;

    ZvKeepAlive();
    int PostKeepAlive();
    // The reply rules: -1 for code 10003, else 0.
    int ParaseKeeplive(const QByteArray& reply);
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }

private:
    const std::atomic<bool>* m_cancel = nullptr;
};
