#pragma once
// ZvRecordDiskGuard: the free-space notices of one recording drive. Fed the free space in MiB on
// every status tick, it keeps a state (0: 500 MiB or less, 1: up to 1024 MiB, 2: more) and says
// which notices the change calls for, once per change:
//   above 1024        from 0: "恢复录制"; state 2
//   500 or less       unless already 0: the 500-MiB notice; state 0
//   otherwise         from 0: "恢复录制"; unless already 1: the 1-GiB notice; state 1
// The guard itself only decides: in state 0 its owner stops the recordings writing to that
// drive (as the 500-MiB notice says) and puts the guard back to idle. It is fed only while a
// recording writes to its drive; in between it is idle (state 2, nothing to say), so a recording
// started later on a low drive is warned and stopped, and a drive freed while nothing records is
// not told to "resume".
//
// Also the status bar's texts (ZvStatusTexts), pure functions used by the window's status tick.
//
// Thread safety: plain value; GUI thread.
#include <QString>
#include <QStringList>

class ZvRecordDiskGuard {
public:
    // At or below this many MiB free the recordings on the drive stop.
    static constexpr int kStopMiB = 500;

    // The notices to show for this reading, in order (empty when nothing changes).
    QStringList Update(int freeMiB);
    // No recording writes to the drive: back to state 2, silently.
    void Idle() { m_state = 2; }
    int State() const { return m_state; }

private:
    int m_state = 2;
};

namespace ZvStatusTexts {
// "hh:mm:ss" with unbounded hours.
QString Elapsed(qint64 seconds);
// "35%(正常)", "70%(负载过高)" from a usage fraction (0..1).
QString CpuLoad(double fraction);
// "512M" up to 1024 MiB, then "12.5G".
QString FreeSpace(int freeMiB);
// "850.25 kbps", with "(网络异常)" while data is lost.
QString PushRate(double kbps, bool lost);
} // namespace ZvStatusTexts
