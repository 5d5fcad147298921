/*
 * Builds the two parts of a service request, the address and the JSON body. String values have to
 * pass through JsonEscaped before FillBody sets them into the template, since FillBody itself
 * escapes nothing.
 */
#include "service/ZvServiceRequest.h"

#include "core/ZvLogging.h"
#include "service/ZvJavaGlobal.h"

#include <cstdarg>
#include <cstdio>

namespace ZvServiceRequest {

QString ServiceUrl(bool secure, const char* path)
{
    return QLatin1String(secure ? "https://" : "http://") + ZvJavaGlobal::instance()->GetServerHost() +
           QLatin1String(path);
}

QByteArray JsonEscaped(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 8);
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char esc[8];
                snprintf(esc, sizeof esc, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
                out += esc;
            } else {
                out += c;
            }
        }
    }
    return out;
}

bool FillBody(std::string& body, const char* format, ...)
{
    char buffer[kMaxBodyBytes + 1];
    va_list ap;
    va_start(ap, format);
    const int n = vformat_text(buffer, sizeof buffer, format, ap);
    va_end(ap);
    // 4,095 bytes plus the terminator just fill the buffer; 4,096 is refused.
    if (n < 0 || n > kMaxBodyBytes) {
        body.clear();
        return false;
    }
    body.assign(buffer, size_t(n));
    return true;
}

} // namespace ZvServiceRequest
