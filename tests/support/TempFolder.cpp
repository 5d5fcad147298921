/*
 * Wraps a QTemporaryDir whose name ends in random characters, so folders with the same prefix do
 * not collide. Creation failures throw, so a constructed object has a usable folder.
 */
#include "tests/support/TempFolder.h"

#include <QDir>

#include <cstdio>
#include <stdexcept>

namespace zvtest {

TempFolder::TempFolder(const QString& prefix)
    : m_dir(QDir::tempPath() + '/' + prefix + QStringLiteral("-XXXXXX"))
{
    if (!m_dir.isValid())
        throw std::runtime_error(("cannot create a temporary folder: " + m_dir.errorString()).toStdString());
    // An unset or non-numeric variable reads as 0 and leaves automatic removal on.
    if (qEnvironmentVariableIntValue("ZV_KEEP_TEST_FILES") != 0) {
        m_dir.setAutoRemove(false);
        std::fprintf(stderr, "keeping test folder %s\n", qPrintable(m_dir.path()));
    }
}

TempFolder::~TempFolder() = default;

QString TempFolder::Path() const
{
    return m_dir.path();
}

QString TempFolder::FilePath(const QString& name) const
{
    return m_dir.filePath(name);
}

QString TempFolder::SubFolder(const QString& name) const
{
    QString path = m_dir.filePath(name);
    // mkpath also succeeds when the folder already exists, so repeated calls are fine.
    if (!QDir().mkpath(path))
        throw std::runtime_error(("cannot create folder " + path).toStdString());
    return path;
}

} // namespace zvtest
