/*
 * Points the program folder at a temporary one, starts logging there and reads the log files back
 * from disk.
 */
#include "tests/support/ProgramLog.h"

#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"

#include <QFile>

namespace zvtest {

namespace {
char kProgramPath[] = "/opt/zv/ZVCorvanta";
} // namespace

ProgramLog::ProgramLog()
    : m_folder(QStringLiteral("zv-log"))
{
    // Must precede InitLogging, which places its files under the program folder.
    SetExeDirectoryForTesting(m_folder.Path().toStdString());
    char* argv[] = {kProgramPath, nullptr};
    InitLogging(1, argv);
    // Statements that repeat write their next occurrence into this log, whatever an earlier
    // test logged a moment ago.
    ZvRepeatedLog::RestartAllForTesting();
}

ProgramLog::~ProgramLog()
{
    // m_folder is destroyed after this body, so buffered lines are written while it still exists.
    ZvFlushLogs();
    SetExeDirectoryForTesting(std::string());
}

QString ProgramLog::ProgramFolder() const
{
    return m_folder.Path();
}

QString ProgramLog::Text(int severity) const
{
    ZvFlushLogs();
    const std::string path = ZvLogFilePath(severity);
    if (path.empty())
        return QString();
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened also reads as empty text.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int ProgramLog::Count(const QString& needle, int severity) const
{
    // Overlapping matches count separately: "aa" occurs twice in "aaa".
    return Text(severity).count(needle);
}

} // namespace zvtest
