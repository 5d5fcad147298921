/*
 * Implements the single-instance lock as a flock on a per-user file. LockFilePath() builds the
 * path, Create() opens and locks the file, and m_fd records ownership until Release(), which
 * unlocks but leaves the file in place.
 */
#include "platform/ZvInstanceMutex.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder only this user can write: the runtime folder, or /tmp/zvcorvanta-<uid> made 0700.
QString UserLockFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QString::fromLocal8Bit(runtime);
    const QString folder = QStringLiteral("/tmp/zvcorvanta-%1").arg(getuid());
    const QByteArray path = folder.toLocal8Bit();
    // The result is ignored because the folder normally exists after the first start; the lstat
    // check below decides whether it may be used.
    mkdir(path.constData(), 0700);
    struct stat st {};
    // A folder that someone else made (or a link planted in its place) is not used.
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return QString();
    return folder;
}

} // namespace

ZvInstanceMutex::ZvInstanceMutex(const QString& name) : m_name(name) {}

ZvInstanceMutex::~ZvInstanceMutex()
{
    Release();
}

QString ZvInstanceMutex::LockFilePath(const QString& name)
{
    const QString folder = UserLockFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

ZvInstanceMutex::Result ZvInstanceMutex::Create()
{
    // flock treats each open of the file as a separate owner, so without this a second Create()
    // would collide with this object's own lock and report kAlreadyExists.
    Release();
    const QString path = LockFilePath(m_name);
    if (path.isEmpty())
        return kFailed;
    const int fd = open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return kFailed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close() may overwrite errno.
        const int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? kAlreadyExists : kFailed;
    }
    m_fd = fd;
    return kCreated;
}

void ZvInstanceMutex::Release()
{
    if (m_fd < 0)
        return;
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}
