/*
 * Alternates between testing a condition and running the Qt event loop until one side wins.
 */
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace zvtest {

bool WaitFor(const std::function<bool()>& done, int timeoutMs, int pollMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Tested before the deadline, so the condition is checked at least once even with a zero
        // timeout, and once more after the last sleep.
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, pollMs);
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
}

} // namespace zvtest
