/*
 * Closes the held descriptor on destruction or replacement; -1 marks an empty handle, with nothing
 * to close.
 */
#include "service/SocketHandle.h"

#include <unistd.h>

SocketHandle::~SocketHandle()
{
    if (m_fd >= 0)
        close(m_fd);
}

SocketHandle& SocketHandle::operator=(int fd)
{
    if (m_fd >= 0 && m_fd != fd)
        close(m_fd);
    m_fd = fd;
    return *this;
}

int SocketHandle::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}
