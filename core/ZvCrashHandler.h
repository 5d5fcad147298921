#pragma once
// The crash reporter: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGSYS) it writes a text report into the dump folder, flushes what
// the log files still buffer, and lets the signal end the process as it would
// have (same signal, same exit status, core dump if enabled).
//
// The report "crash-<unix time>-<pid>.txt" holds the client entries
// ("prod=ZelvoStudio5", "ver=1.0"), the signal, the faulting address, the
// process id and a backtrace of the crashing thread, one frame per line as
// "module(+offset) [address]" (addr2line -e <module> <offset> names the line).
//
// Installed once per process; a second Install only changes the folder. The
// handler runs on an alternate signal stack on the installing thread, so a
// stack overflow there is reported too; in other threads it runs on their stack.
//
// Thread safety: Install and the accessors on the main thread; the handler
// itself uses only async-signal-safe calls (plus a non-blocking log flush).
#include <string>
#include <utility>
#include <vector>

class ZvCrashHandler
{
public:
    // Installs the handler writing into `dumpFolder` with the given name/value
    // entries; null when it cannot be installed.
    static ZvCrashHandler* Install(const std::string& dumpFolder,
                                   const std::vector<std::pair<std::string, std::string>>& entries);

    std::string DumpFolder() const;

private:
    ZvCrashHandler() = default;
};
