// The device monitor hears real arrivals and removals from the kernel: network
// interfaces made and removed in a private network namespace stand in for the
// cameras, sound cards and keyboards the program watches.
#include "platform/ZvDeviceMonitor.h"

#include "tests/support/PrivateNetworkNamespace.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Collects a monitor's signals in three lists. The connected lambdas keep this object's address,
// so it must neither move nor go away while the monitor can still emit.
struct Heard {
    std::vector<ZvDeviceChange> changes, added, removed;

    void Listen(ZvDeviceMonitor& monitor)
    {
        // Without a receiver object the lambda runs directly in the emitting thread, and the
        // connection lasts as long as the monitor.
        QObject::connect(&monitor, &ZvDeviceMonitor::DeviceChanged,
                         [this](const ZvDeviceChange& c) { changes.push_back(c); });
        QObject::connect(&monitor, &ZvDeviceMonitor::DeviceAdded, [this](const ZvDeviceChange& c) { added.push_back(c); });
        QObject::connect(&monitor, &ZvDeviceMonitor::DeviceRemoved,
                         [this](const ZvDeviceChange& c) { removed.push_back(c); });
    }
    // Sorted, because the two ends of a pair may be reported in either order.
    static QStringList Names(const std::vector<ZvDeviceChange>& list)
    {
        QStringList names;
        for (const ZvDeviceChange& c : list)
            names << c.sysName;
        names.sort();
        return names;
    }
};

TEST(DeviceMonitor, ReportsArrivalAndRemovalOfTheWatchedSubsystemOnly)
{
    zvtest::PrivateNetworkNamespace ns;
    ASSERT_TRUE(ns.IsReady()) << ns.Error().toStdString();
    // Declared after the namespace, so the monitors are destroyed before it.
    std::unique_ptr<ZvDeviceMonitor> net, cameras;
    // A kernel event socket belongs to the network namespace it was opened in. The monitors must
    // therefore be made inside Enter; afterwards they go on hearing that namespace from outside.
    ns.Enter([&] {
        net = std::make_unique<ZvDeviceMonitor>(QStringList{"net"}, ZvDeviceMonitor::Source::Kernel);
        cameras = std::make_unique<ZvDeviceMonitor>(QStringList{"video4linux"}, ZvDeviceMonitor::Source::Kernel);
    });
    ASSERT_TRUE(net->IsWatching());
    ASSERT_TRUE(cameras->IsWatching());
    EXPECT_EQ(net->EventSource(), ZvDeviceMonitor::Source::Kernel);
    Heard heardNet, heardCameras;
    // Connected before the interfaces are made, since a signal emitted earlier is not repeated for
    // a late listener.
    heardNet.Listen(*net);
    heardCameras.Listen(*cameras);

    ASSERT_TRUE(ns.AddInterfacePair("zvcam0", "zvcam1")) << ns.Error().toStdString();
    ASSERT_TRUE(zvtest::WaitFor([&] { return heardNet.added.size() >= 2; }, 10000));
    EXPECT_EQ(Heard::Names(heardNet.added), (QStringList{"zvcam0", "zvcam1"}));
    for (const ZvDeviceChange& c : heardNet.added) {
        EXPECT_EQ(c.action, "add");
        EXPECT_EQ(c.subsystem, "net");
        EXPECT_TRUE(c.sysPath.endsWith("/" + c.sysName)) << c.sysPath.toStdString();
        EXPECT_TRUE(c.devNode.isEmpty()) << "a network interface has no device node";
    }
    EXPECT_TRUE(heardNet.removed.empty());

    ASSERT_TRUE(ns.RemoveInterface("zvcam0")) << ns.Error().toStdString();
    // Only one end was removed, but the kernel takes the other end of the pair with it, so two
    // removals are awaited.
    ASSERT_TRUE(zvtest::WaitFor([&] { return heardNet.removed.size() >= 2; }, 10000));
    EXPECT_EQ(Heard::Names(heardNet.removed), (QStringList{"zvcam0", "zvcam1"}));
    // DeviceChanged accompanies each arrival and removal and nothing else came through: 2 + 2 = 4
    // changes.
    EXPECT_EQ(heardNet.changes.size(), heardNet.added.size() + heardNet.removed.size());

    // Both sockets had every message once the tool returned; the camera monitor let them all pass.
    QCoreApplication::processEvents();
    EXPECT_TRUE(heardCameras.changes.empty());
}

TEST(DeviceMonitor, AutomaticSourceFollowsTheUdevDaemon)
{
    // No source is given, so the monitor settles on one itself. EventSource() then names the
    // source really in use, the one DefaultSource() picks, and not the Auto placeholder.
    ZvDeviceMonitor monitor({"video4linux", "sound"});
    EXPECT_EQ(monitor.EventSource(), ZvDeviceMonitor::DefaultSource());
    EXPECT_NE(monitor.EventSource(), ZvDeviceMonitor::Source::Auto);
    EXPECT_TRUE(monitor.IsWatching());
    EXPECT_EQ(monitor.Subsystems(), (QStringList{"video4linux", "sound"}));
}

} // namespace
