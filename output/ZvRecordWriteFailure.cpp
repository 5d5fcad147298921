#include "output/ZvRecordWriteFailure.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"

#include <QDir>

void ZvRecordWriteFailure::Report(const QString& recording, const QString& path, const QString& reason)
{
    ZVLOG_WARNING("recording %s stopped: writing %s failed: %s; the files recorded before are complete",
                  qPrintable(recording), qPrintable(path), qPrintable(reason));
    if (EventManager* events = EventManager::instance())
        emit events->NotifyMsg(QStringLiteral("录制已停止：写入文件 %1 失败（%2），此前录制的内容已保存。")
                                   .arg(QDir::toNativeSeparators(path), reason),
                               0);
}
