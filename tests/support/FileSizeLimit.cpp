/*
 * Lowers the process's file size limit for the lifetime of an object and puts the old limit and
 * signal handler back at its end.
 */
#include "tests/support/FileSizeLimit.h"

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace zvtest {

FileSizeLimit::FileSizeLimit(uint64_t bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("getrlimit(RLIMIT_FSIZE) failed");
    m_previousSoft = limit.rlim_cur;
    // SIGXFSZ is ignored before the limit drops and restored only after it is raised again, since
    // its default action ends the process.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit stays as it was, so the destructor can raise the soft one again without
    // privileges.
    limit.rlim_cur = rlim_t(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::signal(SIGXFSZ, m_previousHandler);
        throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
    }
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_previousSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}

} // namespace zvtest
