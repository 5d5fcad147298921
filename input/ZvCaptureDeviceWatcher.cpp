/*
 * Counts and logs every arrival or removal the monitor reports and turns it into a detect request
 * on the catalogue, which does the slow listing later on its own thread.
 */
#include "input/ZvCaptureDeviceWatcher.h"

#include "core/ZvLogging.h"
#include "input/ZvDShowDeviceDiscovery.h"

QStringList ZvCaptureDeviceWatcher::DefaultSubsystems()
{
    return {QStringLiteral("video4linux"), QStringLiteral("sound")};
}

ZvCaptureDeviceWatcher::ZvCaptureDeviceWatcher(ZvDShowDeviceDiscovery* catalogue, QObject* parent,
                                               const QStringList& subsystems, ZvDeviceMonitor::Source source)
    : QObject(parent), m_pCatalogue(catalogue), m_monitor(subsystems, source)
{
    // Both signals share one slot because a rebuild lists everything anew, so it does not matter
    // which device changed or which way.
    connect(&m_monitor, &ZvDeviceMonitor::DeviceAdded, this, &ZvCaptureDeviceWatcher::OnChange);
    connect(&m_monitor, &ZvDeviceMonitor::DeviceRemoved, this, &ZvCaptureDeviceWatcher::OnChange);
    if (!m_monitor.IsWatching())
        ZVLOG_WARNING("device changes cannot be watched: the device lists are built once");
}

void ZvCaptureDeviceWatcher::OnChange(const ZvDeviceChange& change)
{
    ++m_iChanges;
    ZVLOG_INFO("device %s: %s %s", qPrintable(change.action), qPrintable(change.subsystem),
               qPrintable(change.sysName));
    if (m_pCatalogue)
        m_pCatalogue->SetDetectRequest(true);
}
