#include "platform/ZvBrokenPipe.h"

#include <csignal>
#include <cstring>
#include <mutex>

namespace {

void Ignore()
{
    struct sigaction ignore;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

} // namespace

void ZvBrokenPipe::IgnoreForProgram()
{
    Ignore();
}

void ZvBrokenPipe::IgnoreUnlessHandled()
{
    // Checked and changed under one lock, so two first connections do not both look.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    struct sigaction current;
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO)
        && current.sa_handler == SIG_DFL)
        Ignore();
}
