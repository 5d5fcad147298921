/*
 * Fills the service session with invented push lines and signals the already built settings window
 * to show them.
 */
#include "PushLineShots.h"

#include "core/EventManager.h"
#include "service/ZvJavaGlobal.h"

#include <mutex>

std::unique_ptr<QWidget> WithPushLines(std::unique_ptr<QWidget> hub)
{
    const struct {
        const char* name;
        double rate;
        int result;
    } lines[] = {{"电信线路", 12.0, 0}, {"联通线路", 356.4, 0}, {"海外线路", 10000.0, -5}, {"备用线路", -1.0, 0}};
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    {
        // The lock ends with this block, before the signal below, because a slot called directly
        // from it could not lock the same std::mutex again.
        std::lock_guard<std::mutex> lock(session->cdnListMutex);
        session->cdnList.clear();
        for (const auto& l : lines) {
            PushCdnInfo line;
            line.cdnName = QString::fromUtf8(l.name);
            line.pushUrl = QStringLiteral("rtmp://127.0.0.1/live/line");
            line.rate = l.rate;
            line.testResult = l.result;
            session->cdnList.append(line);
        }
    }
    session->SetCdnTestAddr(QStringLiteral("浙江省杭州市"));
    // Matches the cdnName of the second line.
    session->SetCdnName(QStringLiteral("联通线路"));
    emit EventManager::instance()->inputShowCDNName();
    return hub;
}
