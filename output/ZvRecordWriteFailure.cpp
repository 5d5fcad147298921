/*
 * Words the log line and the notice for a recording stopped by a failed write, and trims or
 * removes the file it leaves.
 */
#include "output/ZvRecordWriteFailure.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"

#include <QDir>
#include <QFile>

void ZvRecordWriteFailure::Report(const QString& recording, const QString& path, const QString& reason,
                                  bool keptSome)
{
    ZVLOG_WARNING("recording %s stopped: writing %s failed: %s; %s", qPrintable(recording), qPrintable(path),
                  qPrintable(reason), keptSome ? "the files recorded before are complete" : "nothing was recorded");
    const QString text = keptSome ? QStringLiteral("录制已停止：写入文件 %1 失败（%2），此前录制的内容已保存。")
                                  : QStringLiteral("录制已停止：写入文件 %1 失败（%2），未录下任何内容。");
    // Both values go into one arg() call, so a path that itself contains %2 is not substituted a
    // second time.
    if (EventManager* events = EventManager::instance())
        emit events->NotifyMsg(text.arg(QDir::toNativeSeparators(path), reason), 0);
}

bool ZvRecordWriteFailure::CutBack(const QString& path, int64_t goodSize, int64_t headSize)
{
    QFile file(path);
    // With a 32-byte head, a goodSize of 32 removes the file and 33 keeps it.
    if (goodSize <= headSize) {
        file.remove();
        return false;
    }
    // The test keeps resize() from lengthening a shorter file.
    if (file.size() > goodSize)
        file.resize(goodSize);
    return true;
}
