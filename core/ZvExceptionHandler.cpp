/*
 * Chooses the crash dump folder, creates it and installs the crash handler with the product
 * entries. The entries are filled during static initialisation; start converts them to UTF-8 and
 * hands them over with the folder. It returns 0, or -1 when Install gives null.
 */
#include "core/ZvExceptionHandler.h"

#include "core/ZvCrashHandler.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvStringConvert.h"

#include <QDir>

#include <cwchar>

ZvCrashHandler* g_pstHandler = nullptr;
ZvCrashReportEntry g_crashReportInfo[2];

namespace {

bool InitCrashReportInfo()
{
    wcsncpy(g_crashReportInfo[0].name, L"prod", 63);
    wcsncpy(g_crashReportInfo[0].value, L"ZelvoStudio5", 63);
    wcsncpy(g_crashReportInfo[1].name, L"ver", 63);
    wcsncpy(g_crashReportInfo[1].value, L"1.0", 63);
    return true;
}

[[maybe_unused]] const bool g_crashReportInfoReady = InitCrashReportInfo();

} // namespace

ZvExceptionHandler* ZvExceptionHandler::instance()
{
    static ZvExceptionHandler handler;
    return &handler;
}

std::string ZvExceptionHandler::DumpFolder()
{
    const QString programFolder = QString::fromStdString(GetExeDirectory());
    const QString configured =
        ReadIniValue(programFolder + "/config.ini", "config", "dump_folder").trimmed();
    // A relative setting is taken from the program folder, not the working directory: with
    // /opt/app, "../dumps" gives /opt/dumps.
    if (!configured.isEmpty())
        return QDir::cleanPath(QDir(programFolder).absoluteFilePath(configured)).toStdString();
    char folder[4096];
    // A program folder of /opt/app gives /opt/app/dumps/zelvo5/64.
    format_text(folder, sizeof folder, "%s/dumps/zelvo5/%d", programFolder.toUtf8().constData(), 64);
    return folder;
}

int ZvExceptionHandler::start()
{
    const std::string folder = DumpFolder();
    // Done before Install because the signal handler creates the report file but not its folder.
    EnsureDirectory(folder.c_str());

    std::vector<std::pair<std::string, std::string>> entries;
    for (const ZvCrashReportEntry& entry : g_crashReportInfo)
        entries.emplace_back(WideToUtf8(entry.name), WideToUtf8(entry.value));
    g_pstHandler = ZvCrashHandler::Install(folder, entries);
    if (g_pstHandler == nullptr) {
        ZVLOG_WARNING("g_pstHandler is NULL");
        return -1;
    }
    return 0;
}
