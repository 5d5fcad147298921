/*
 * Makes a second network namespace and moves the calling thread in and out of it. The constructor
 * opens a descriptor for the home namespace, unshares, opens one for the new namespace and goes
 * back; Enter makes the same trip around a callback, and RunIp uses it so that a child process
 * inherits the namespace. m_nsFd keeps the namespace alive while no thread is in it.
 */
#include "tests/support/PrivateNetworkNamespace.h"

#include "tests/support/ToolProcess.h"

#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <stdexcept>

namespace zvtest {

namespace {

// Namespaces belong to threads: the calling thread's own.
int OpenThreadNamespace()
{
    return ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
}

QString Errno(const char* what)
{
    return QString::fromLatin1("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PrivateNetworkNamespace::PrivateNetworkNamespace()
{
    m_homeFd = OpenThreadNamespace();
    if (m_homeFd < 0) {
        m_error = Errno("open own network namespace");
        return;
    }
    // Moves the calling thread alone; other threads stay where they are.
    if (::unshare(CLONE_NEWNET) != 0) {
        m_error = Errno("unshare network namespace");
        return;
    }
    m_nsFd = OpenThreadNamespace();
    if (m_nsFd < 0)
        m_error = Errno("open new network namespace");
    // Runs even when the open above failed, because the thread has moved by then. A thread stuck
    // in the empty namespace would spoil whatever runs next, hence the exception.
    if (::setns(m_homeFd, CLONE_NEWNET) != 0)
        throw std::runtime_error("cannot return to the test's own network namespace");
}

PrivateNetworkNamespace::~PrivateNetworkNamespace()
{
    if (m_nsFd >= 0)
        ::close(m_nsFd);
    if (m_homeFd >= 0)
        ::close(m_homeFd);
}

bool PrivateNetworkNamespace::Enter(const std::function<void()>& fn)
{
    if (m_nsFd < 0 || ::setns(m_nsFd, CLONE_NEWNET) != 0) {
        m_error = Errno("enter the private network namespace");
        return false;
    }
    // An exception from fn goes on to the caller, but the thread is sent home first.
    try {
        fn();
    } catch (...) {
        ::setns(m_homeFd, CLONE_NEWNET);
        throw;
    }
    if (::setns(m_homeFd, CLONE_NEWNET) != 0)
        throw std::runtime_error("cannot return to the test's own network namespace");
    return true;
}

bool PrivateNetworkNamespace::RunIp(const QStringList& args)
{
    bool ok = false;
    // The tool starts from this thread, so it runs inside the namespace.
    const bool entered = Enter([&] {
        const ToolResult result = ToolProcess::Run(QStringLiteral("ip"), args, 20000);
        ok = result.exitCode == 0;
        if (!ok)
            m_error = ToolProcess::CommandLine(QStringLiteral("ip"), args) + ": " + QString::fromLocal8Bit(result.err);
    });
    return entered && ok;
}

bool PrivateNetworkNamespace::AddInterfacePair(const QString& name, const QString& peer)
{
    return RunIp({QStringLiteral("link"), QStringLiteral("add"), name, QStringLiteral("type"), QStringLiteral("veth"),
                  QStringLiteral("peer"), QStringLiteral("name"), peer});
}

bool PrivateNetworkNamespace::RemoveInterface(const QString& name)
{
    return RunIp({QStringLiteral("link"), QStringLiteral("del"), name});
}

} // namespace zvtest
