/*
 * Lets a test program start itself again with an entry name on the command line, which the second
 * process looks up in a map filled by static ChildEntry objects.
 */
#include "tests/support/ChildEntry.h"

#include "tests/support/ChildProcess.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace zvtest {

namespace {

constexpr const char* kChildOption = "--zv-child";

std::map<std::string, ChildEntry::Function>& Entries()
{
    // Built on the first call, so registrations from other source files can use it whatever order
    // their static initialisers run in.
    static std::map<std::string, ChildEntry::Function> entries;
    return entries;
}

} // namespace

ChildEntry::ChildEntry(const char* name, Function function)
{
    Entries()[name] = function;
}

bool ChildEntry::IsChildCommandLine(int argc, char** argv)
{
    // At least three arguments, so Run can read the name in argv[2].
    return argc >= 3 && std::strcmp(argv[1], kChildOption) == 0;
}

int ChildEntry::Run(int argc, char** argv)
{
    const auto it = Entries().find(argv[2]);
    if (it == Entries().end()) {
        std::fprintf(stderr, "no child entry %s\n", argv[2]);
        return 127;
    }
    QStringList args;
    for (int i = 3; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return it->second(args);
}

void ChildEntry::Start(ChildProcess& process, const QString& name, const QStringList& args,
                       QProcess::ProcessChannelMode errors)
{
    process.setProcessChannelMode(errors);
    process.start(QCoreApplication::applicationFilePath(), QStringList{kChildOption, name} + args);
}

} // namespace zvtest
