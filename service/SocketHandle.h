#pragma once
// SocketHandle: owns one socket descriptor and closes it when the handle goes or when another
// descriptor is assigned to it, so every early return of a socket routine releases the socket.
//
//   SocketHandle socket(CreateUdpSocket());
//   if (socket.get() < 0) return -1;
//   socket = ConnectTcpNonBlocking(...);     // the UDP socket is closed here
//
// Thread safety: none; a handle belongs to the one thread that uses its socket.
class SocketHandle
{
public:
    explicit SocketHandle(int fd = -1) : m_fd(fd) {}
    ~SocketHandle();
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    // Closes the socket held so far (unless it is `fd` itself) and takes `fd`.
    SocketHandle& operator=(int fd);
    int get() const { return m_fd; }
    // Gives the socket up without closing it; the handle then holds none.
    int release();

private:
    int m_fd;
};
