// Fuzz target: random bytes as the stream a remote title client sends, cut into
// reads of varying sizes (the first byte picks the size), through the request
// framing and the decoding of every whole message; logins are answered with
// the reply encoding. A broken length must end the stream, as it closes the
// connection.
#include "cg/ZvCGRemoteProtocol.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t chunk = 1 + data[0] % 64;
    ++data;
    --size;
    ZvCGRequestFramer framer;
    for (size_t at = 0; at < size; at += chunk) {
        const size_t take = at + chunk > size ? size - at : chunk;
        framer.Append(QByteArray(reinterpret_cast<const char*>(data + at), int(take)));
        for (;;) {
            QByteArray body;
            const ZvCGRequestFramer::Result result = framer.Next(&body);
            if (result == ZvCGRequestFramer::Result::Broken)
                return 0;
            if (result == ZvCGRequestFramer::Result::NeedMore)
                break;
            if (body.size() > ZvCGRequestFramer::kMaxRequestBytes)
                std::abort();
            const ZvCGRemoteRequest request = DecodeRemoteRequest(body);
            if (request.kind == ZvCGRemoteRequest::Kind::Login) {
                const QByteArray reply = EncodeRemoteReply(RemoteLoginAccepted(1920, 1080));
                if (reply.size() < 8 || reply.at(4) != 0)
                    std::abort();
            }
            if (request.kind != ZvCGRemoteRequest::Kind::NotObject && request.object.isEmpty() &&
                request.kind != ZvCGRemoteRequest::Kind::NoCommand)
                std::abort(); // a command needs an object that holds it
        }
    }
    return 0;
}
