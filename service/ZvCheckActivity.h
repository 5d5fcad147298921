#pragma once
// ZvCheckActivity: asks whether the activity on air may go on (plain HTTP,
// 6,000 ms). An activity exempt from the check is never asked about; with the
// service API "1.0.0" the activity's end tick on the millisecond clock decides
// without a request.
//
// CheckActivity: 0 it may go on (or the check was skipped, or the reply was
// unreadable or failed), -1 its live time is over, 1 no reply.
//
// Threads: blocks its caller (the worker's loop or Qt thread) up to about twice
// the time-out, or until the cancel flag is set; reads the session through its
// accessors.
#include <QByteArray>

#include <atomic>
#include <cstdint>

class ZvCheckActivity {
public:
    static constexpr int kTimeoutMs = 6000;

    int CheckActivity();
    int postCheckLiveTime(uint64_t id);
    // -1 when the reply's "value" is 1, else 0.
    int CheckLiveTime(const QByteArray& reply);
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }

private:
    const std::atomic<bool>* m_cancel = nullptr;
};
