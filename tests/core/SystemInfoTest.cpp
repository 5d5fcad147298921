// Memory load from a meminfo file the test writes; free space of real volumes.
#include "core/ZvSystemInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/statvfs.h>

namespace {

TEST(SystemInfoTest, MemoryLoadIsTheShareOfPhysicalMemoryInUse)
{
    QTemporaryDir dir;
    const struct {
        const char* meminfo;
        int load;
    } cases[] = {
        {"MemTotal:       1000 kB\nMemFree:         100 kB\nMemAvailable:    250 kB\n", 75},
        {"MemTotal:       3000 kB\nMemFree:        1000 kB\nBuffers:          500 kB\nCached:          499 kB\n", 33},
        {"MemTotal:       1000 kB\nMemAvailable:   1000 kB\n", 0},
        {"MemTotal:       1000 kB\nMemAvailable:      0 kB\n", 100},
        {"MemTotal:          0 kB\nMemAvailable:      0 kB\n", 0},
        {"MemFree:         100 kB\n", 0},
        {"MemTotal:       1000 kB\n", 0},
        {"garbage\n", 0},
    };
    // MemAvailable wins when present: (1000 - 250) / 1000 is 75, where MemFree would give 90.
    // Without it, free, buffers and cached add up to 1999, so 1001 of 3000 is in use, or 33. A
    // total that is zero or absent gives 0, as does a total without any figure for free memory.
    for (const auto& c : cases) {
        QFile file(dir.filePath("meminfo"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.meminfo);
        file.close();
        EXPECT_EQ(GetMemoryLoad(file.fileName().toStdString()), c.load) << c.meminfo;
    }
    EXPECT_EQ(GetMemoryLoad(dir.filePath("missing").toStdString()), 0);

    // 0 is also the result for an unreadable file, so a value above it shows that real figures
    // were found.
    const int real = GetMemoryLoad();
    EXPECT_GT(real, 0);
    EXPECT_LE(real, 100);
}

TEST(SystemInfoTest, FreeSpaceCountsEveryFreeBlockOfTheVolume)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    struct statvfs volume;
    ASSERT_EQ(statvfs(folder.c_str(), &volume), 0);
    // f_bavail leaves out the blocks reserved for privileged users, so it is a lower bound for the
    // count of free blocks. It is counted in units of f_frsize.
    const uint64_t available = uint64_t(volume.f_bavail) * volume.f_frsize;
    const uint64_t freeBytes = GetVolumeFreeBytes(folder);
    const uint64_t slack = 256ull << 20; // other tests write meanwhile
    EXPECT_GE(freeBytes + slack, available); // not only what this user may use
    EXPECT_GT(freeBytes, 0u);

    // For a folder that does not exist yet, the result is that of the volume it would be created
    // on.
    const uint64_t notMadeYet = GetVolumeFreeBytes(folder + "/录像/not/made");
    // The values are unsigned, so the smaller is subtracted from the larger; the other way round
    // would wrap to a huge number.
    EXPECT_LE(notMadeYet > freeBytes ? notMadeYet - freeBytes : freeBytes - notMadeYet, slack);

    EXPECT_EQ(GetVolumeFreeBytes(""), 0u);
    EXPECT_EQ(GetVolumeFreeBytes("/proc"), 0u); // a file system without blocks
}

} // namespace
