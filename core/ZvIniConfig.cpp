#include "core/ZvIniConfig.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include <mutex>

#include <unistd.h>

namespace {

std::mutex g_exeDirMutex;
std::string g_exeDirOverride; // guarded by g_exeDirMutex

// Settings object over the file, reading and writing UTF-8 text.
void UseUtf8(QSettings& settings) { settings.setIniCodec("UTF-8"); }

// The stored spelling of `wanted` among `names`, compared without regard to
// case; `wanted` itself when no stored name matches.
QString StoredName(const QStringList& names, const QString& wanted)
{
    if (names.contains(wanted))
        return wanted;
    for (const QString& name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    return wanted;
}

// Enters `group` (in its stored spelling); an empty group is the file's top level.
void EnterGroup(QSettings& settings, const QString& group)
{
    if (!group.isEmpty())
        settings.beginGroup(StoredName(settings.childGroups(), group));
}

} // namespace

QString ReadIniValue(const QString& iniPath, const QString& group, const QString& key)
{
    QSettings settings(iniPath, QSettings::IniFormat);
    UseUtf8(settings);
    const QString exact = group.isEmpty() ? key : group + QLatin1Char('/') + key;
    if (settings.contains(exact))
        return settings.value(exact, QVariant()).toString();
    EnterGroup(settings, group);
    return settings.value(StoredName(settings.childKeys(), key), QVariant()).toString();
}

void WriteIniValue(const QString& iniPath, const QString& group, const QString& key,
                   const QString& value)
{
    QSettings settings(iniPath, QSettings::IniFormat);
    UseUtf8(settings);
    EnterGroup(settings, group);
    settings.setValue(StoredName(settings.childKeys(), key), QVariant(value));
    if (!group.isEmpty())
        settings.endGroup();
    // Destroying the settings object writes the file.
}

std::string ExeDirectoryFromPath(const std::string& exePath)
{
    const size_t cut = exePath.find_last_of("/\\");
    return cut == std::string::npos ? exePath : exePath.substr(0, cut);
}

std::string GetExeDirectory()
{
    {
        std::lock_guard<std::mutex> lock(g_exeDirMutex);
        if (!g_exeDirOverride.empty())
            return g_exeDirOverride;
    }
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    return ExeDirectoryFromPath(std::string(path, size_t(n)));
}

void SetExeDirectoryForTesting(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_exeDirMutex);
    g_exeDirOverride = folder;
}

int EnsureDirectory(const char* path)
{
    if (path == nullptr)
        return -1;
    const QString folder = QString::fromUtf8(path);
    QDir dir(folder);
    if (dir.exists() || dir.mkpath(QStringLiteral(".")))
        return 0;
    return -1;
}
