/*
 * Carries libudev's device messages into Qt signals. The constructor opens the monitor, adds the
 * filters, enables receiving and only then creates the notifier, whose existence marks success.
 * When the socket becomes readable, OnReadable drains it, copying each device into a
 * ZvDeviceChange before emitting.
 */
#include "platform/ZvDeviceMonitor.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <libudev.h>

namespace {

// The udev daemon's control socket: present while the daemon runs.
constexpr const char* kUdevControl = "/run/udev/control";

// libudev returns null for a property the device lacks; that becomes an empty string.
QString Text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

ZvDeviceMonitor::Source ZvDeviceMonitor::DefaultSource()
{
    return QFileInfo::exists(QString::fromLatin1(kUdevControl)) ? Source::Udev : Source::Kernel;
}

ZvDeviceMonitor::ZvDeviceMonitor(const QStringList& subsystems, Source source, QObject* parent)
    : QObject(parent), m_subsystems(subsystems), m_source(source == Source::Auto ? DefaultSource() : source)
{
    // Queued connections need the type registered to carry it between threads.
    qRegisterMetaType<ZvDeviceChange>("ZvDeviceChange");
    m_pUdev = udev_new();
    if (!m_pUdev)
        return;
    m_pMonitor = udev_monitor_new_from_netlink(m_pUdev, m_source == Source::Udev ? "udev" : "kernel");
    if (!m_pMonitor) {
        Close();
        return;
    }
    // An empty list adds no filter, so every subsystem is heard.
    for (const QString& subsystem : m_subsystems)
        udev_monitor_filter_add_match_subsystem_devtype(m_pMonitor, subsystem.toUtf8().constData(), nullptr);
    if (udev_monitor_enable_receiving(m_pMonitor) < 0) {
        Close();
        return;
    }
    m_pNotifier = new QSocketNotifier(udev_monitor_get_fd(m_pMonitor), QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

ZvDeviceMonitor::~ZvDeviceMonitor()
{
    Close();
}

void ZvDeviceMonitor::Close()
{
    // The notifier goes first, because releasing the monitor closes the descriptor it watches.
    // Pointers are nulled so the destructor can run this again after a failed construction.
    delete m_pNotifier;
    m_pNotifier = nullptr;
    if (m_pMonitor)
        udev_monitor_unref(m_pMonitor);
    m_pMonitor = nullptr;
    if (m_pUdev)
        udev_unref(m_pUdev);
    m_pUdev = nullptr;
}

void ZvDeviceMonitor::OnReadable()
{
    // The socket is non-blocking: take every message waiting, one device each.
    // Messages of other subsystems are skipped inside libudev (null result).
    for (;;) {
        udev_device* device = udev_monitor_receive_device(m_pMonitor);
        if (!device)
            return;
        ZvDeviceChange change;
        change.action = Text(udev_device_get_action(device));
        change.subsystem = Text(udev_device_get_subsystem(device));
        change.sysName = Text(udev_device_get_sysname(device));
        change.sysPath = Text(udev_device_get_syspath(device));
        change.devNode = Text(udev_device_get_devnode(device));
        // The strings above are copies, so the device can be released before any slot runs.
        udev_device_unref(device);

        emit DeviceChanged(change);
        // Other actions, such as "change" or "bind", emit DeviceChanged alone.
        if (change.action == QLatin1String("add"))
            emit DeviceAdded(change);
        else if (change.action == QLatin1String("remove"))
            emit DeviceRemoved(change);
    }
}
