/*
 * Collects the application's screens into a local vector and hands it over in one swap, so the
 * caller's old entries are replaced, not added to.
 */
#include "core/ZvMonitorInfo.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Appends one monitor, numbered after the ones collected so far.
bool MonitorEnumProc(QScreen* screen, std::vector<ZvMonitorInfo>& collected)
{
    const QRect area = screen->geometry();
    ZvMonitorInfo info;
    info.index = int(collected.size()) + 1;
    info.deviceName = screen->name().toStdWString();
    info.top = area.top();
    info.left = area.left();
    // QRect::bottom() is top + height - 1, so the edge is summed instead: top 0 and height 1080
    // give 1080.
    info.bottom = area.top() + area.height();
    info.right = area.left() + area.width();
    collected.push_back(std::move(info));
    return true; // go on with the next monitor
}

} // namespace

void EnumMonitors(std::vector<ZvMonitorInfo>& monitors)
{
    std::vector<ZvMonitorInfo> collected;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        for (QScreen* screen : QGuiApplication::screens())
            if (!MonitorEnumProc(screen, collected))
                break;
    }
    monitors.swap(collected);
}
