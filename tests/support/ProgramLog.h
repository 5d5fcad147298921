#pragma once
// The program's own log files for a test: the program folder becomes a fresh temporary folder
// (GetExeDirectory returns it; removed with the object), logging is started into its "log"
// folder, and Text() reads back what was written. Checks of the exact lines an operation logs use
// it. The real program folder comes back when the object goes. Statements that repeat
// (ZvRepeatedLog) start afresh: the first occurrence of each is written into this log.
//
//   zvtest::ProgramLog log;
//   ...
//   EXPECT_TRUE(log.Text(ZV_LOG_INFO).contains("open wb file:"));
//
// Main thread; one at a time.
#include "tests/support/TempFolder.h"

#include <QString>

namespace zvtest {

class ProgramLog
{
public:
    ProgramLog();
    ~ProgramLog();
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;

    // The program folder while the object lives.
    QString ProgramFolder() const;
    // Everything logged so far into the file of `severity` (0 INFO holds every line), after a
    // flush; empty when nothing of that severity was logged.
    QString Text(int severity = 0) const;
    // How many times `needle` occurs in Text(severity).
    int Count(const QString& needle, int severity = 0) const;

private:
    TempFolder m_folder;
};

} // namespace zvtest
