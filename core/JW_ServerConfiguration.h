#pragma once
// The logging settings of group "config" in "config.ini" beside the program.
//
// One process-wide instance, created with the defaults on first use and
// destroyed at process exit. InitLogging loads a copy of it, so the instance
// itself keeps the defaults and a later set-up without a readable file falls
// back to them rather than to an earlier file's values.
//
// Thread safety: instance() may be called from any thread. The fields are
// plain; LoadConfig runs on the main thread during start-up, before any other
// thread reads them.
#include <string>

class JW_ServerConfiguration
{
public:
    static JW_ServerConfiguration* instance();

    // Reads "config.ini" in the program's folder. 0 when it was read (a line
    // with a syntax error does not count: the values read are used), -1 when it
    // cannot be opened; then "JW_ServerConfiguration, reader.ParseError!" goes to
    // stderr and the fields stay as they were. Group and key names match
    // without regard to case.
    int LoadConfig();

    bool enable_console_log = false; // read, not used
    std::string min_log_level;       // "info" when the file lacks the key
};
