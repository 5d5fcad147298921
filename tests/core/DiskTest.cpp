// The solid-state test over a sysfs-shaped tree the test builds, and over real
// paths whose file systems have no block device.
#include "core/ZvDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Builds a small copy of the sysfs layout, with disks as folders, partitions as subfolders of
// their disk, and a mapped device that points to what lies below it.
class DiskTest : public ::testing::Test
{
protected:
    void Put(const QString& relative, const QByteArray& text)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    std::string Device(const QString& relative) const { return m_dir.filePath(relative).toStdString(); }

    // The entries are made to disagree where it matters: sdb reports itself as rotating while its
    // model name says SSD, so the flag test and the name test must give different answers for it.
    // "odd" is an empty folder and "weird" has a flag that is neither 0 nor 1.
    void SetUp() override
    {
        Put("nvme0n1/queue/rotational", "0\n");
        Put("sda/queue/rotational", "1\n");
        Put("sda/device/model", "WDC WD10EZEX-08W\n");
        Put("sdb/queue/rotational", "1\n");
        Put("sdb/device/model", "Samsung SSD 860 EVO 500GB\n");
        Put("sdb/sdb1/partition", "1\n");
        Put("sdc/queue/rotational", "0\n");
        Put("sdc/sdc2/partition", "2\n");
        Put("dm-0/queue/rotational", "1\n");
        QDir().mkpath(m_dir.filePath("dm-0/slaves"));
        // The link is relative to the folder that holds it, so from dm-0/slaves it leads to
        // sdb/sdb1 in the same tree.
        ASSERT_EQ(symlink("../../sdb/sdb1", m_dir.filePath("dm-0/slaves/sdb1").toUtf8().constData()), 0);
        QDir().mkpath(m_dir.filePath("odd"));
        Put("weird/queue/rotational", "maybe\n");
    }

    QTemporaryDir m_dir;
};

// A partition has no queue folder of its own in this tree, so sdb/sdb1 has to answer with the flag
// of sdb, and sdc/sdc2 with that of sdc.
TEST_F(DiskTest, SeekPenaltyComesFromTheRotationalFlagOfTheDisk)
{
    const struct {
        const char* device;
        bool answered;
        bool penalty;
    } cases[] = {
        {"nvme0n1", true, false}, {"sda", true, true},  {"sdb/sdb1", true, true},
        {"sdc/sdc2", true, false}, {"dm-0", true, true}, {"odd", false, false},
        {"weird", false, false},  {"missing", false, false},
    };
    for (const auto& c : cases) {
        bool penalty = false;
        EXPECT_EQ(QuerySeekPenalty(Device(c.device), penalty), c.answered) << c.device;
        // The penalty is compared only where an answer is expected; in the other rows its value is
        // a filler.
        if (c.answered) {
            EXPECT_EQ(penalty, c.penalty) << c.device;
        }
    }
}

// Judges by name alone: nvme0n1 has a flag of 0 but no model file, and so comes out false.
TEST_F(DiskTest, ProductNameOfThePhysicalDiskDecidesWhenTheFlagDoesNot)
{
    const struct {
        const char* device;
        bool solid;
    } cases[] = {
        {"sda", false},      // a rotating disk's name
        {"sdb", true},       // "SSD" in the name
        {"sdb/sdb1", true},  // a partition: its disk's name
        {"dm-0", true},      // a mapped device: the disk below it
        {"nvme0n1", false},  // no model name to judge by
        {"odd", false},
        {"missing", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkoutSSDDiskEx(Device(c.device)), c.solid) << c.device;
}

TEST(DiskPathTest, PathsWithoutABlockDeviceAreNotSolidState)
{
    EXPECT_FALSE(checkoutSSDDisk(""));
    EXPECT_EQ(VolumeDeviceOf("/proc/self"), "");
    EXPECT_FALSE(checkoutSSDDisk("/proc/self"));
    EXPECT_FALSE(checkoutSSDDisk("/sys/kernel"));
    // The shared-memory folder does not exist on every system, so its check is conditional.
    if (QDir("/dev/shm").exists()) {
        EXPECT_FALSE(checkoutSSDDisk("/dev/shm/zv-delay-queue"));
    }
}

TEST(DiskPathTest, AFolderNotMadeYetIsJudgedByItsNearestParent)
{
    QTemporaryDir dir;
    const std::string existing = dir.path().toStdString();
    // Compares two answers instead of naming a device, because the disk below the temporary folder
    // differs between machines.
    EXPECT_EQ(VolumeDeviceOf(existing + "/not/made/yet"), VolumeDeviceOf(existing));
    EXPECT_EQ(checkoutSSDDisk(existing + "/not/made/yet"), checkoutSSDDisk(existing));
    // The nearest existing parent is /proc/self, which has no block device to report.
    EXPECT_EQ(VolumeDeviceOf("/proc/self/no/such"), "");
}

} // namespace
