#pragma once
// Start of the crash reporter (see ZvCrashHandler), first thing in the program's entry: it needs
// neither the Qt application nor the log (a warning before the log is set up goes to the standard
// error).
//
// Reports go to the dump folder: the value of key "dump_folder" in group
// "config" of "config.ini" beside the program (a relative folder is taken
// below the program's folder), or by default "dumps/zelvo5/64" below the
// program's folder.
//
// Thread safety: instance() from any thread (created once under the compiler's
// initialisation lock); start on the main thread.
#include <string>

class ZvCrashHandler;

// The installed crash handler, null until ZvExceptionHandler::start succeeds.
extern ZvCrashHandler* g_pstHandler;

// The client entries every report carries, filled before the program's entry
// runs: "prod" = "ZelvoStudio5" and "ver" = "1.0" (at most 63 characters each).
struct ZvCrashReportEntry {
    wchar_t name[64];
    wchar_t value[64];
};
extern ZvCrashReportEntry g_crashReportInfo[2];

class ZvExceptionHandler
{
public:
    static ZvExceptionHandler* instance();

    // Creates the dump folder (a failure is ignored) and installs the crash
    // handler into g_pstHandler. 0 when installed, -1 (with the warning
    // "g_pstHandler is NULL") when it cannot be.
    int start();

    // The folder reports go to, from "config.ini" or the default.
    static std::string DumpFolder();
};
