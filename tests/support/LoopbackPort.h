#pragma once
// Free TCP ports on 127.0.0.1 for servers started by tests. The port is
// free when picked; another process could take it before the caller binds,
// so servers that fail to bind should pick again.
//
//   quint16 port = zvtest::LoopbackPort::Pick();
#include <QtGlobal>

namespace zvtest {

class LoopbackPort
{
public:
    // Throws when no port can be bound.
    static quint16 Pick();
    // True when something accepts TCP connections on 127.0.0.1:port now.
    static bool Accepts(quint16 port, int timeoutMs = 500);
};

} // namespace zvtest
