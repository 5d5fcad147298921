#pragma once
// ZvDeviceMonitor: device arrival and removal as Qt signals, in place of the
// window message Windows sends when hardware is plugged in or pulled out.
//
// A libudev monitor filtered to the subsystems asked for ("video4linux" for
// cameras, "sound" for sound cards, "hidraw" or "input" for keyboards, ...);
// its socket is watched by a QSocketNotifier, so the signals are emitted on the
// thread the monitor lives on (the GUI thread in the program) and nothing polls.
//
// Event source: Source::Udev hears devices after the udev daemon has set them up
// (their device nodes exist and carry their permissions); Source::Kernel hears
// the kernel's own announcements, which is all there is where no udev daemon
// runs (containers, minimal systems). Source::Auto picks Udev when the daemon's
// control socket exists, else Kernel.
//
//   ZvDeviceMonitor monitor({"video4linux", "sound"});
//   QObject::connect(&monitor, &ZvDeviceMonitor::DeviceAdded, ...);
//   if (!monitor.IsWatching()) ... // no netlink socket: nothing will be heard
//
// Threads: construct, use and delete on one thread that runs a Qt event loop.
// The signals are emitted on that thread.
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

struct ZvDeviceChange {
    QString action;    // "add", "remove", "change", "bind", "unbind", ...
    QString subsystem; // "video4linux", "sound", "net", ...
    QString sysName;   // "video0", "card1", "eth0", ...
    QString sysPath;   // "/sys/devices/..."
    QString devNode;   // "/dev/video0"; empty for devices without a node
};
Q_DECLARE_METATYPE(ZvDeviceChange)

class ZvDeviceMonitor : public QObject {
    Q_OBJECT
public:
    enum class Source { Auto, Udev, Kernel };

    // Watches the given subsystems (every subsystem when the list is empty).
    explicit ZvDeviceMonitor(const QStringList& subsystems, Source source = Source::Auto,
                             QObject* parent = nullptr);
    ~ZvDeviceMonitor() override;
    ZvDeviceMonitor(const ZvDeviceMonitor&) = delete;
    ZvDeviceMonitor& operator=(const ZvDeviceMonitor&) = delete;

    // False when the netlink socket could not be opened; the monitor then stays silent.
    bool IsWatching() const { return m_pNotifier != nullptr; }
    // The source in use (Udev or Kernel) once Auto has been resolved.
    Source EventSource() const { return m_source; }
    QStringList Subsystems() const { return m_subsystems; }

    static Source DefaultSource();

signals:
    // Every change of a watched device, then one of the two narrower signals below.
    void DeviceChanged(const ZvDeviceChange& change);
    void DeviceAdded(const ZvDeviceChange& change);
    void DeviceRemoved(const ZvDeviceChange& change);

private:
    void OnReadable();
    void Close();

    QStringList m_subsystems;
    Source m_source;
    udev* m_pUdev = nullptr;
    udev_monitor* m_pMonitor = nullptr;
    QSocketNotifier* m_pNotifier = nullptr; // child of this object
};
