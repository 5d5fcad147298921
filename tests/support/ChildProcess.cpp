/*
 * Controls a child process through signals and has the kernel kill it when the thread that started
 * it ends.
 */
#include "tests/support/ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>

namespace zvtest {

ChildProcess::ChildProcess(QObject* parent) : QProcess(parent) {}

ChildProcess::~ChildProcess()
{
    // Blocks for at most about four seconds: two after SIGTERM and two more after the kill.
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
    Resume(); // a stopped child would not act on the SIGTERM
    terminate();
    if (waitForFinished(timeoutMs))
        return false;
    kill();
    waitForFinished(timeoutMs);
    return true;
}

void ChildProcess::Pause()
{
    // Without a running child processId() is 0, and kill with pid 0 would stop the test's whole
    // process group.
    if (state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(processId()), SIGSTOP);
}

void ChildProcess::Resume()
{
    if (state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(processId()), SIGCONT);
}

void ChildProcess::setupChildProcess()
{
    // Runs in the forked child before exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

} // namespace zvtest
