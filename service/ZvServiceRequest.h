#pragma once
// The shape of a request to the live-platform service: the address is a scheme,
// the service host and a fixed path ("https://" for the login, "http://" for every
// other request); the body is one small JSON object filled from a fixed template
// into a 4,096-byte buffer, with every string value JSON-escaped.
//
// A template that would not fit the buffer yields no body at all: the sender
// treats that as a request that could not be sent (no reply), so an empty body is
// never posted in its place.
//
// Thread safety: no shared state; any thread.
#include <QByteArray>
#include <QString>

#include <string>

namespace ZvServiceRequest {

constexpr int kMaxBodyBytes = 4095;

// "https://" or "http://", the session's service host, then `path` (begins with "/").
QString ServiceUrl(bool secure, const char* path);

// The UTF-8 bytes of `text` escaped for use inside a JSON string (quotes not
// included): '"' and '\' get a backslash, control characters their short escape
// or \u00XX. Other characters, Chinese included, stay as UTF-8.
QByteArray JsonEscaped(const QString& text);

// printf-style fill of a body template. False, with `body` emptied, when the text
// would exceed kMaxBodyBytes or formatting fails.
bool FillBody(std::string& body, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace ZvServiceRequest
