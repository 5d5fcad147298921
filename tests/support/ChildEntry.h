#pragma once
// Code that a test runs in a child process of its own test program: a recorder the test kills,
// a peer that must live in another process. The entry is registered at namespace scope of a test
// file and started through a ChildProcess; the test program, run with "--zv-child <name> args...",
// runs the entry (in a Qt application of its own) instead of the tests and exits with its result.
//
//   ZV_CHILD_ENTRY(RecordUntilKilled, args) { ... return 0; }      // in a test file
//   zvtest::ChildProcess child;
//   zvtest::ChildEntry::Start(child, "RecordUntilKilled", {folder});
//
// Registration happens during static initialisation (any thread-safety concerns end there);
// Start and the command-line check run on the main thread.
#include <QProcess>
#include <QStringList>

namespace zvtest {

class ChildProcess;

class ChildEntry
{
public:
    using Function = int (*)(const QStringList& args);

    // Registers `function` under `name` (a string literal).
    ChildEntry(const char* name, Function function);

    // True when the command line asks for a child entry ("--zv-child <name> ...").
    static bool IsChildCommandLine(int argc, char** argv);
    // Runs the entry the command line names with the arguments after its name; 127 when no entry
    // has that name. Needs the Qt application to exist.
    static int Run(int argc, char** argv);
    // Starts the entry `name` with `args` in `process`, the test program run again. The child's
    // standard output stays readable through the process; its standard error goes to the test's,
    // or, with QProcess::SeparateChannels, stays readable too (a test that judges what the child
    // writes there).
    static void Start(ChildProcess& process, const QString& name, const QStringList& args,
                      QProcess::ProcessChannelMode errors = QProcess::ForwardedErrorChannel);
};

} // namespace zvtest

#define ZV_CHILD_ENTRY(name, args)                                                               \
    static int name##ChildEntryBody(const QStringList& args);                                    \
    static const ::zvtest::ChildEntry name##ChildEntryRegistration(#name, &name##ChildEntryBody); \
    static int name##ChildEntryBody(const QStringList& args)
