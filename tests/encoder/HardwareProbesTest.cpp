// Hardware probes: the adapter scan over a sysfs tree made by the test, and the NVENC decision
// over driver entry points that answer as a given card would.
#include "encoder/HardwareProbes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void AddPciDevice(const QTemporaryDir& root, const QString& address, const char* pciClass, const char* vendor)
{
    const QString dir = root.filePath(address);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (auto [name, value] : {std::pair{"class", pciClass}, std::pair{"vendor", vendor}}) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(value) + "\n");
    }
}

TEST(HardwareProbesTest, OnlyDisplayClassDevicesCountAsAdapters)
{
    QTemporaryDir sysfs;
    ASSERT_TRUE(sysfs.isValid());
    AddPciDevice(sysfs, "0000:00:00.0", "0x060000", "0x8086");  // Intel host bridge: not an adapter
    AddPciDevice(sysfs, "0000:00:02.0", "0x030000", "0x1234");  // the emulated VGA of a VM
    EXPECT_EQ(hwprobe::DisplayAdapterVendors(sysfs.path()), QList<unsigned>{0x1234});
    EXPECT_FALSE(hwprobe::HasIntelAdapter(sysfs.path()));

    // A hybrid laptop: Intel graphics plus an NVIDIA 3D controller; Intel counts though second.
    AddPciDevice(sysfs, "0000:01:00.0", "0x030200", "0x10de");
    AddPciDevice(sysfs, "0000:00:02.1", "0x030000", "0x8086");
    EXPECT_TRUE(hwprobe::HasIntelAdapter(sysfs.path()));
    EXPECT_TRUE(hwprobe::DisplayAdapterVendors(sysfs.path()).contains(hwprobe::kNvidiaVendor));
}

TEST(HardwareProbesTest, MissingSysfsMeansNoAdapter)
{
    EXPECT_TRUE(hwprobe::DisplayAdapterVendors("/nonexistent/pci").isEmpty());
    EXPECT_FALSE(hwprobe::HasIntelAdapter("/nonexistent/pci"));
}

// A fake driver: device 0 has compute capability g_major.g_minor; g_failAt makes one call fail.
int g_major = 0, g_minor = 0, g_failAt = -1;
int FakeInit(unsigned) { return g_failAt == 0 ? 3 : 0; }
int FakeCount(int* n)
{
    *n = 1;
    return g_failAt == 1 ? 100 : 0;
}
int FakeGet(int* d, int) { return *d = 0, g_failAt == 2 ? 101 : 0; }
int FakeAttribute(int* v, int attribute, int)
{
    *v = attribute == 75 ? g_major : g_minor;
    return g_failAt == 3 ? 1 : 0;
}

TEST(HardwareProbesTest, NvencNeedsComputeCapabilityThree)
{
    hwprobe::CudaDriverCalls calls;
    calls.cuInit = FakeInit;
    calls.cuDeviceGetCount = FakeCount;
    calls.cuDeviceGet = FakeGet;
    calls.cuDeviceGetAttribute = FakeAttribute;
    struct Case {
        int major, minor, failAt, expected;
    };
    const Case cases[] = {
        {2, 1, -1, -2}, {3, 0, -1, 0}, {8, 6, -1, 0},  // by capability
        {8, 6, 0, -1},  {8, 6, 1, -1}, {8, 6, 2, -1}, {8, 6, 3, -1},  // a driver call fails
    };
    for (const Case& c : cases) {
        g_major = c.major, g_minor = c.minor, g_failAt = c.failAt;
        EXPECT_EQ(hwprobe::ProbeNvencWith(calls), c.expected) << c.major << "." << c.minor << " fail " << c.failAt;
    }
    EXPECT_EQ(hwprobe::ProbeNvencWith(hwprobe::CudaDriverCalls{}), -1);  // driver not loaded
}

} // namespace
