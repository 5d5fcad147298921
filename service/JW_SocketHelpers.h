#pragma once
// Small IPv4 socket helpers beside the HTTP client (JW_HttpClient): datagram sockets, binding,
// listening and accepting, the two ends' addresses, datagram send and receive. Addresses are
// dotted IPv4 text; an empty address means any (0.0.0.0). Every helper returns -1 on failure
// (the socket, where it made one, closed again) and logs nothing; errno tells the cause.
// Sockets are made close-on-exec. SIGPIPE is the program's to ignore (ZvBrokenPipe).
//
// Thread safety: no shared state; any thread.
#include <cstddef>
#include <string>

constexpr int kListenBacklog = 511;

// A new IPv4 UDP socket, or -1.
int CreateUdpSocket();

// Binds `socket` to `address`:`port`. 0 or -1.
int BindSocket(int socket, const std::string& address, int port);

// A new TCP socket listening on `address`:`port` (SO_REUSEADDR; no second listener can share the
// port, Linux's default), backlog 511. The socket, or -1.
int CreateListenSocket(int port, const std::string& address = std::string());

// Binds `socket` to `address`:`port` and listens (backlog 511). 0, or -1 with `socket` closed.
int BindAndListen(int socket, const std::string& address, int port);

// Accepts one connection, again while the wait is interrupted by a signal. The new socket, or -1;
// the peer's address and port where asked for.
int AcceptConnection(int listenSocket, std::string* peerAddress = nullptr, int* peerPort = nullptr);

// The far end (GetPeerAddress) and the near end (GetLocalAddress) of `socket`. 0 or -1.
int GetPeerAddress(int socket, std::string& address, int& port);
int GetLocalAddress(int socket, std::string& address, int& port);

// One datagram to `address`:`port`: the bytes sent, or -1.
int SendDatagram(int socket, const char* data, size_t length, const std::string& address, int port);

// One datagram into `buffer` (a longer one is cut to `size`): its length, or -1; the sender's
// address and port where asked for.
int ReceiveDatagram(int socket, char* buffer, size_t size, std::string* fromAddress = nullptr,
                    int* fromPort = nullptr);
