/*
 * Runs a child process from start to end: it starts the program, feeds its standard input, waits
 * and then collects both output streams. RunChecked adds a check of the exit code on top of Run,
 * and the error messages of both show the command through CommandLine.
 */
#include "tests/support/ToolProcess.h"

#include "tests/support/ChildProcess.h"

#include <stdexcept>

namespace zvtest {

QString ToolProcess::CommandLine(const QString& program, const QStringList& args)
{
    QString line = program;
    for (const QString& a : args) {
        line += ' ';
        // Quotes keep an empty argument visible and one with spaces in one piece: "a b" becomes 'a
        // b'. Quotes inside an argument are not escaped, so the line is for reading, not for a
        // shell.
        if (a.contains(' ') || a.isEmpty())
            line += '\'' + a + '\'';
        else
            line += a;
    }
    return line;
}

ToolResult ToolProcess::Run(const QString& program, const QStringList& args, int timeoutMs,
                            const QProcessEnvironment& env, const QByteArray& stdinData)
{
    ChildProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        throw std::runtime_error(("cannot start: " + CommandLine(program, args) + ": " + p.errorString())
                                     .toStdString());
    if (!stdinData.isEmpty())
        p.write(stdinData);
    // Closed even when there is no input, since a tool that reads to the end of its input would
    // otherwise wait until the time limit. Data already written is still delivered first.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waiting after the kill lets the process end before its remaining stderr is read into the
        // message.
        p.waitForFinished(5000);
        throw std::runtime_error(("timed out after " + QString::number(timeoutMs) + " ms: "
                                  + CommandLine(program, args) + "\n" + QString::fromLocal8Bit(p.readAllStandardError()))
                                     .toStdString());
    }
    ToolResult r;
    // After a crash the exit code means nothing; -1 makes RunChecked treat it as a failure.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ToolResult ToolProcess::RunChecked(const QString& program, const QStringList& args, int timeoutMs,
                                   const QProcessEnvironment& env, const QByteArray& stdinData)
{
    ToolResult r = Run(program, args, timeoutMs, env, stdinData);
    if (r.exitCode != 0)
        throw std::runtime_error(("failed (exit " + QString::number(r.exitCode) + "): " + CommandLine(program, args)
                                  + "\n" + QString::fromLocal8Bit(r.err))
                                     .toStdString());
    return r;
}

} // namespace zvtest
