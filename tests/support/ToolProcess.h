#pragma once
// Runs a command-line tool (ffmpeg, ffprobe, pactl, paplay...) to completion
// with a time limit and hands back its exit code and output.
// Blocking; callable from any thread (each call owns its own process).
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zvtest {

struct ToolResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

class ToolProcess
{
public:
    // Throws std::runtime_error when the tool cannot start or does not end in
    // timeoutMs (it is killed then). A non-zero exit is returned, not thrown.
    static ToolResult Run(const QString& program, const QStringList& args, int timeoutMs = 60000,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                          const QByteArray& stdinData = QByteArray());

    // As Run, and also throws on a non-zero exit; the message carries the
    // command line and the tool's stderr.
    static ToolResult RunChecked(const QString& program, const QStringList& args, int timeoutMs = 60000,
                                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                                 const QByteArray& stdinData = QByteArray());

    // "program arg1 'arg 2'" for messages.
    static QString CommandLine(const QString& program, const QStringList& args);
};

} // namespace zvtest
