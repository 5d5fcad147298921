/*
 * Moves the child into a new session before its program starts.
 */
#include "tests/support/SessionChildProcess.h"

#include <unistd.h>

namespace zvtest {

void SessionChildProcess::setupChildProcess()
{
    ChildProcess::setupChildProcess();
    setsid();
}

} // namespace zvtest
