// Interim implementation: writes to stderr until the glog-backed logger lands.
#include "core/ZvLogging.h"

#include <cstdio>

int vformat_text(char* buffer, size_t size, const char* format, va_list args)
{
    int n = vsnprintf(buffer, size, format, args);
    if ((n < 0 || size_t(n) >= size) && size > 0)
        buffer[0] = 0;
    return n;
}

int format_log_line(char* buffer, size_t size, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = vformat_text(buffer, size, format, ap);
    va_end(ap);
    return n;
}

int format_text(char* buffer, size_t size, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = vformat_text(buffer, size, format, ap);
    va_end(ap);
    return n;
}

void InitLogging(int, char*[]) {}

bool ZvLogEnabled(int severity) { return severity >= ZV_LOG_INFO; }

void ZvLogStatement(int severity, const char* source, const char* operation, int line,
                    const char* format, ...)
{
    char buf[4096];
    va_list ap;
    va_start(ap, format);
    vformat_text(buf, sizeof buf, format, ap);
    va_end(ap);
    buf[sizeof buf - 1] = 0;
    fprintf(stderr, "%c %s:%s:%d] %s\n", "IWEF"[severity & 3], source, operation, line, buf);
}
