/*
 * Mounts a size-limited tmpfs in a temporary folder and can fill it to a chosen level. A failed
 * mount is kept as an error text instead of thrown, and the other methods then do nothing.
 */
#include "tests/support/SmallDisk.h"

#include "core/ZvSystemInfo.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/mount.h>

namespace zvtest {

SmallDisk::SmallDisk(uint64_t bytes)
{
    const QString where = m_folder.SubFolder(QStringLiteral("disk"));
    const QByteArray options = "size=" + QByteArray::number(qulonglong(bytes)) + ",mode=0777";
    if (::mount("zv-smalldisk", QFile::encodeName(where).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_error = QStringLiteral("mounting a tmpfs on %1 failed: %2").arg(where, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // Unmounting comes before m_folder is destroyed, so the folder is no longer a mount point when
    // it is removed.
    if (m_mounted)
        ::umount2(QFile::encodeName(Path()).constData(), MNT_DETACH);
}

uint64_t SmallDisk::FreeBytes() const
{
    return m_mounted ? GetVolumeFreeBytes(Path().toStdString()) : 0;
}

bool SmallDisk::FillLeaving(uint64_t leftBytes)
{
    if (!m_mounted)
        return false;
    QFile filler(QDir(Path()).filePath(QStringLiteral("filler")));
    // Append keeps an existing filler, so a second call can fill further.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const std::vector<char> block(4096, 'z');
    // Flushing each block makes it count in FreeBytes. With 12288 bytes free and 5000 to leave,
    // two blocks are written and 4096 remain.
    while (FreeBytes() > leftBytes)
        if (filler.write(block.data(), qint64(block.size())) != qint64(block.size()) || !filler.flush())
            return false;
    return true;
}

void SmallDisk::RemoveFiller()
{
    if (m_mounted)
        QFile::remove(QDir(Path()).filePath(QStringLiteral("filler")));
}

} // namespace zvtest
