/*
 * Reads and writes the title-server connection, save folder, recent files and presets as text
 * values in one ini file, whose path is worked out on each access. Connection values and presets
 * are read afresh at every call, while recent files also live in a process-wide list that is
 * loaded from the file and written back whole. A mutex covers both that list and its file entries.
 */
#include "shell/ZvCgConnectionSettings.h"

#include "core/ZvIniConfig.h"
#include "core/ZvInstallSettings.h"
#include "core/ZvProtectedIni.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace {

const QString kConfig = QStringLiteral("CONFIG");
const QString kLastOpen = QStringLiteral("LAST_OPEN_FILE");
const QString kPresets = QStringLiteral("RP_SET");
constexpr int kRecentLimit = 10;

QString ProgramFolder()
{
    return QString::fromStdString(GetExeDirectory());
}

QString IniPath()
{
    return ProgramFolder() + QStringLiteral("/config.ini");
}

QString Read(const QString& group, const QString& key)
{
    return ReadIniValue(IniPath(), group, key);
}

int ReadInt(const QString& group, const QString& key)
{
    return Read(group, key).toInt(); // 0 for text that is not a number
}

QMutex g_recentMutex;
// Guarded by g_recentMutex. Being empty also stands for not loaded yet, which makes
// AddLastOpenFile read the file first.
QStringList g_recentFiles;

// The caller must hold g_recentMutex. Keys count from 1, and a total_num that is missing, zero or
// negative leaves the list empty.
void LoadRecentLocked()
{
    g_recentFiles.clear();
    const int count = ReadInt(kLastOpen, QStringLiteral("total_num"));
    for (int i = 1; i <= count; ++i)
        g_recentFiles << QDir::toNativeSeparators(Read(kLastOpen, QStringLiteral("file_%1").arg(i)));
}

} // namespace

QString ReadConfigIp()
{
    const QString ip = Read(kConfig, QStringLiteral("ip"));
    return ip.isEmpty() ? QStringLiteral("127.0.0.1") : ip;
}

int ReadConfigPort()
{
    const QString port = Read(kConfig, QStringLiteral("port"));
    // The default replaces only an empty value: text such as "abc" gives 0, not 19999.
    return (port.isEmpty() ? QStringLiteral("19999") : port).toInt();
}

QString ReadConfigPassword()
{
    const QString password = ReadProtectedIniValue(IniPath(), kConfig, QStringLiteral("password"));
    // Unlike the save folder, the default is not written back, so a later change of the
    // installation's default takes effect here.
    return password.isEmpty() ? ReadDefaultCgPassword() : password;
}

QString ReadConfigSavePath()
{
    QString path = Read(kConfig, QStringLiteral("save_path"));
    if (path.isEmpty()) {
        path = ProgramFolder();
        WriteConfigSavePath(path);
    }
    return QDir::toNativeSeparators(path);
}

void WriteConfigSavePath(const QString& path)
{
    WriteIniValue(IniPath(), kConfig, QStringLiteral("save_path"), path);
}

int ReadLastOpenFiles(QStringList& files)
{
    QMutexLocker lock(&g_recentMutex);
    // Reloads on every call, so the file's content replaces whatever the process held.
    LoadRecentLocked();
    files = g_recentFiles;
    return 1;
}

int AddLastOpenFile(const QString& path)
{
    QMutexLocker lock(&g_recentMutex);
    if (g_recentFiles.isEmpty())
        LoadRecentLocked();
    // Removing the path before the size check means that reopening a listed file pushes no other
    // one out: adding C to A, B, C gives C, A, B. With ten entries and a new path, the last one
    // goes and the count stays ten.
    g_recentFiles.removeOne(path);
    if (g_recentFiles.size() >= kRecentLimit)
        g_recentFiles.removeLast();
    g_recentFiles.prepend(path);
    // Written while the lock is held, so two threads adding files cannot mix their numbered
    // entries.
    WriteIniValue(IniPath(), kLastOpen, QStringLiteral("total_num"), QString::number(g_recentFiles.size()));
    for (int i = 0; i < g_recentFiles.size(); ++i)
        WriteIniValue(IniPath(), kLastOpen, QStringLiteral("file_%1").arg(i + 1), g_recentFiles.at(i));
    return 1;
}

int ReadPresetList(QList<ZvPresetInfo>& presets)
{
    // Filled apart and assigned at the end; with no stored presets the caller's list becomes
    // empty.
    QList<ZvPresetInfo> list;
    const int count = ReadInt(kPresets, QStringLiteral("total_num"));
    for (int i = 1; i <= count; ++i) {
        ZvPresetInfo preset;
        preset.name = Read(kPresets, QStringLiteral("name_%1").arg(i));
        preset.width = ReadInt(kPresets, QStringLiteral("width_%1").arg(i));
        preset.height = ReadInt(kPresets, QStringLiteral("height_%1").arg(i));
        preset.fps = ReadInt(kPresets, QStringLiteral("fps_%1").arg(i));
        list << preset;
    }
    presets = list;
    return 1;
}

void ResetLastOpenFilesForTesting()
{
    QMutexLocker lock(&g_recentMutex);
    // The file is untouched, so the next AddLastOpenFile loads the stored list again.
    g_recentFiles.clear();
}
