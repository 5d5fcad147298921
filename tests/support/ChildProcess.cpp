#include "tests/support/ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>

namespace zvtest {

ChildProcess::ChildProcess(QObject* parent) : QProcess(parent) {}

ChildProcess::~ChildProcess()
{
    TerminateAndWait(2000);
}

bool ChildProcess::WaitForExit(int timeoutMs)
{
    if (state() == QProcess::NotRunning)
        return true;
    waitForFinished(timeoutMs);
    return state() == QProcess::NotRunning;
}

bool ChildProcess::TerminateAndWait(int timeoutMs)
{
    if (state() == QProcess::NotRunning)
        return false;
    terminate();
    if (waitForFinished(timeoutMs))
        return false;
    kill();
    waitForFinished(timeoutMs);
    return true;
}

void ChildProcess::setupChildProcess()
{
    // Runs in the forked child before exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

} // namespace zvtest
