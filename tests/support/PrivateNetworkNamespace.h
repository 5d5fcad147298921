#pragma once
// A network namespace of the test's own, in which network interfaces are made and
// removed, so that a kernel device monitor hears real device arrivals and
// removals (subsystem "net") without touching the machine's own devices and
// without other tests or programs hearing them.
//
//   zvtest::PrivateNetworkNamespace ns;
//   ASSERT_TRUE(ns.IsReady()) << ns.Error();
//   std::unique_ptr<ZvDeviceMonitor> monitor;
//   ns.Enter([&] { monitor = std::make_unique<ZvDeviceMonitor>(QStringList{"net"}, ZvDeviceMonitor::Source::Kernel); });
//   ns.AddInterfacePair("zva", "zvb");   // the monitor hears "add" for both
//   ns.RemoveInterface("zva");            // ... and "remove" for both
//
// A socket made inside Enter belongs to the namespace and keeps hearing it after
// the thread has left. The namespace and its interfaces go when the object and the
// last such socket are gone. Needs root (as the tests run) and the "ip" tool.
//
// Main thread only (Enter moves the calling thread in and back out).
#include <QString>

#include <functional>

namespace zvtest {

class PrivateNetworkNamespace
{
public:
    PrivateNetworkNamespace();
    ~PrivateNetworkNamespace();
    PrivateNetworkNamespace(const PrivateNetworkNamespace&) = delete;
    PrivateNetworkNamespace& operator=(const PrivateNetworkNamespace&) = delete;

    bool IsReady() const { return m_nsFd >= 0; }
    QString Error() const { return m_error; }

    // Runs fn with the calling thread inside the namespace. False when it could not enter.
    bool Enter(const std::function<void()>& fn);
    // A pair of connected virtual interfaces, made inside the namespace. False (with Error) on failure.
    bool AddInterfacePair(const QString& name, const QString& peer);
    // Removes an interface (a pair goes together).
    bool RemoveInterface(const QString& name);

private:
    bool RunIp(const QStringList& args);

    int m_nsFd = -1;
    int m_homeFd = -1;
    QString m_error;
};

} // namespace zvtest
