/*
 * Turns free-space readings into notices and formats the status texts. Update sets the new state,
 * then compares it with the previous one, so repeated readings in one band add nothing.
 */
#include "mainwindow/ZvRecordDiskGuard.h"

QStringList ZvRecordDiskGuard::Update(int freeMiB)
{
    static const QString kResume = QStringLiteral("恢复录制");
    QStringList notices;
    const int previous = m_state;
    if (freeMiB > 1024) {
        m_state = 2;
        if (previous == 0)
            notices << kResume;
    } else if (freeMiB <= kStopMiB) {
        m_state = 0;
        if (previous != 0)
            notices << QStringLiteral("磁盘存储空间不足500M，停止录制");
    } else {
        m_state = 1;
        // Coming from 0, both notices are due: a reading of 800 after 400 gives the resume notice,
        // then the 1-GiB warning.
        if (previous == 0)
            notices << kResume;
        if (previous != 1)
            notices << QStringLiteral("磁盘存储空间不足1G，即将停止录制，请清理磁盘或更改录像文件存储路径");
    }
    return notices;
}

namespace ZvStatusTexts {

QString Elapsed(qint64 seconds)
{
    // Two digits are a minimum: 3725 gives 01:02:05, 360000 gives 100:00:00.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString CpuLoad(double fraction)
{
    // Truncates, so 0.699 gives 69 and still reads as normal.
    const int load = int(fraction * 100.0);
    return QStringLiteral("%1%(%2)").arg(load).arg(load >= 70 ? QStringLiteral("负载过高") : QStringLiteral("正常"));
}

QString FreeSpace(int freeMiB)
{
    if (freeMiB <= 1024)
        return QString::number(freeMiB) + QLatin1Char('M');
    return QString::number(freeMiB / 1024.0, 'f', 1) + QLatin1Char('G');
}

QString PushRate(double kbps, bool lost)
{
    QString text = QStringLiteral("%1 kbps").arg(kbps, 0, 'g', 6);
    if (lost)
        text += QStringLiteral("(网络异常)");
    return text;
}

} // namespace ZvStatusTexts
