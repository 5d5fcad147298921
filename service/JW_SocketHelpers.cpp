/*
 * Wraps the IPv4 socket calls so that callers pass dotted text and host-order ports and never see
 * a sockaddr_in. ToSocketAddress converts on the way to bind and sendto, and FromSocketAddress
 * converts what accept4, recvfrom and the two name queries report. A listener is built in a fixed
 * order: socket, SO_REUSEADDR, bind, listen, and a failing step after the first closes the
 * descriptor.
 */
#include "service/JW_SocketHelpers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// `address`:`port` as a socket address; false for text that is no dotted IPv4 address.
bool ToSocketAddress(const std::string& address, int port, sockaddr_in& out)
{
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    // Tested before the narrowing below, where 65536 would wrap to 0 and let bind pick a port by
    // itself.
    if (port < 0 || port > 65535)
        return false;
    out.sin_port = htons(uint16_t(port));
    if (address.empty()) {
        out.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

void FromSocketAddress(const sockaddr_in& from, std::string* address, int* port)
{
    if (address) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        *address = text;
    }
    if (port)
        *port = ntohs(from.sin_port);
}

using NameQuery = int (*)(int, sockaddr*, socklen_t*);

// getpeername and getsockname share one signature, so one body serves both; on failure `address`
// and `port` keep their earlier values.
int QueryAddress(NameQuery query, int socket, std::string& address, int& port)
{
    sockaddr_in name{};
    socklen_t size = sizeof name;
    // The query also succeeds on a socket of another family, whose address bytes must not be read
    // as IPv4.
    if (query(socket, reinterpret_cast<sockaddr*>(&name), &size) != 0 || name.sin_family != AF_INET)
        return -1;
    FromSocketAddress(name, &address, &port);
    return 0;
}

} // namespace

int CreateUdpSocket()
{
    return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

int BindSocket(int socket, const std::string& address, int port)
{
    sockaddr_in at{};
    if (!ToSocketAddress(address, port, at))
        return -1;
    return bind(socket, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 ? 0 : -1;
}

int CreateListenSocket(int port, const std::string& address)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    // Has to come before bind, which is where the option takes effect.
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
        close(fd);
        return -1;
    }
    // BindAndListen has already closed `fd` when it fails; a second close here could hit a
    // descriptor another thread has just been given.
    return BindAndListen(fd, address, port) == 0 ? fd : -1;
}

int BindAndListen(int socket, const std::string& address, int port)
{
    if (BindSocket(socket, address, port) != 0 || listen(socket, kListenBacklog) != 0) {
        close(socket);
        return -1;
    }
    return 0;
}

int AcceptConnection(int listenSocket, std::string* peerAddress, int* peerPort)
{
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    int fd = -1;
    do {
        // accept4 overwrites `size`, so each retry needs the full length again.
        size = sizeof peer;
        fd = accept4(listenSocket, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        FromSocketAddress(peer, peerAddress, peerPort);
    return fd;
}

int GetPeerAddress(int socket, std::string& address, int& port)
{
    return QueryAddress(&getpeername, socket, address, port);
}

int GetLocalAddress(int socket, std::string& address, int& port)
{
    return QueryAddress(&getsockname, socket, address, port);
}

int SendDatagram(int socket, const char* data, size_t length, const std::string& address, int port)
{
    sockaddr_in to{};
    if (address.empty() || !ToSocketAddress(address, port, to))
        return -1;
    const ssize_t n = sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n < 0 ? -1 : int(n);
}

int ReceiveDatagram(int socket, char* buffer, size_t size, std::string* fromAddress, int* fromPort)
{
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &length);
    // A count of 0 is an empty datagram, not an error or a close, and still reports its sender.
    if (n < 0)
        return -1;
    FromSocketAddress(from, fromAddress, fromPort);
    return int(n);
}
