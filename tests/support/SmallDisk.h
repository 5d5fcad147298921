#pragma once
// A small disk for a test: a memory file system (tmpfs) of `bytes` mounted on a fresh folder
// while the object lives, so that what is written there fills it and a write then fails with
// "No space left on device", as on a full drive, for every thread and child process. Unmounted
// (lazily, should a file still be open) and removed with the object. Needs the right to mount
// (root, as the tests run); IsReady tells whether it is there.
//
//   zvtest::SmallDisk disk(2 << 20);
//   ASSERT_TRUE(disk.IsReady()) << disk.Error().toStdString();
//   recorder.Start(disk.Path());
//
// Main thread.
#include <QString>

#include <cstdint>

#include "tests/support/TempFolder.h"

namespace zvtest {

class SmallDisk
{
public:
    explicit SmallDisk(uint64_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsReady() const { return m_mounted; }
    QString Error() const { return m_error; }
    // The mounted folder (empty until mounted).
    QString Path() const { return m_mounted ? m_folder.FilePath(QStringLiteral("disk")) : QString(); }
    // Free bytes left on the disk.
    uint64_t FreeBytes() const;
    // Fills the disk with a file of its own ("filler") until at most `leftBytes` are free (less
    // by under a page); true when it did.
    bool FillLeaving(uint64_t leftBytes);
    // Removes that file, freeing its space.
    void RemoveFiller();

private:
    TempFolder m_folder{QStringLiteral("zv-smalldisk")};
    bool m_mounted = false;
    QString m_error;
};

} // namespace zvtest
