#pragma once
// ZvCaptureDeviceWatcher: asks the device catalogue for a rebuild whenever a
// capture device is plugged in or pulled out, as the main window does on the
// device-change message under Windows.
//
// It watches the kernel's "video4linux" (cameras, capture cards) and "sound"
// (sound cards, USB microphones) devices through a ZvDeviceMonitor and sets the
// catalogue's detect request on every arrival and removal; the catalogue thread
// then rebuilds both lists within about four seconds.
//
//   ZvCaptureDeviceWatcher watcher(ZvDShowDeviceDiscovery::Instance(), this);
//
// Threads: construct and delete on the GUI thread (or any thread with a Qt event
// loop); the catalogue outlives the watcher.
#include "platform/ZvDeviceMonitor.h"

#include <QObject>
#include <QStringList>

class ZvDShowDeviceDiscovery;

class ZvCaptureDeviceWatcher : public QObject {
    Q_OBJECT
public:
    static QStringList DefaultSubsystems();

    explicit ZvCaptureDeviceWatcher(ZvDShowDeviceDiscovery* catalogue, QObject* parent = nullptr,
                                    const QStringList& subsystems = DefaultSubsystems(),
                                    ZvDeviceMonitor::Source source = ZvDeviceMonitor::Source::Auto);

    bool IsWatching() const { return m_monitor.IsWatching(); }
    // Arrivals and removals seen so far.
    int ChangesSeen() const { return m_iChanges; }

private:
    void OnChange(const ZvDeviceChange& change);

    ZvDShowDeviceDiscovery* m_pCatalogue; // not owned
    ZvDeviceMonitor m_monitor;
    int m_iChanges = 0;
};
