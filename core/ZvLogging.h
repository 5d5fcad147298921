#pragma once
// The program's one diagnostic log (glog underneath).
//
// A log statement names its severity and a printf-style message; the source
// file, the operation ("Class::Method") and the line are filled in by the macro:
//
//     ZVLOG_WARNING("addFilterNext %s , %s", qPrintable(a), qPrintable(b));
//
// Statements below the minimum level cost one comparison: nothing is formatted.
// Thread safety: any thread may log. InitLogging runs once on the main thread
// before worker threads start.
#include <cstdarg>
#include <cstddef>

enum ZvLogSeverity { ZV_LOG_INFO = 0, ZV_LOG_WARNING = 1, ZV_LOG_ERROR = 2, ZV_LOG_FATAL = 3 };

// printf-style formatting into a buffer of `size` bytes (terminating zero included).
// Returns the characters written; when the text does not fit or formatting fails,
// stores an empty string (size > 0) and returns the length the whole text needs.
int format_log_line(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int format_text(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int vformat_text(char* buffer, size_t size, const char* format, va_list args);

// Logging set-up from "config.ini" beside the program; see JW_ServerConfiguration.
void InitLogging(int argc, char* argv[]);

// True when a statement of this severity would be written.
bool ZvLogEnabled(int severity);

// The body of a log statement. `source` is the source path (its base name is
// logged), `operation` a function signature or "Class::Method".
void ZvLogStatement(int severity, const char* source, const char* operation, int line,
                    const char* format, ...) __attribute__((format(printf, 5, 6)));

#define ZVLOG_AT(sev, ...)                                                        \
    do {                                                                          \
        if (ZvLogEnabled(sev))                                                    \
            ZvLogStatement(sev, __FILE__, __PRETTY_FUNCTION__, __LINE__, __VA_ARGS__); \
    } while (0)

#define ZVLOG_INFO(...) ZVLOG_AT(ZV_LOG_INFO, __VA_ARGS__)
#define ZVLOG_WARNING(...) ZVLOG_AT(ZV_LOG_WARNING, __VA_ARGS__)
#define ZVLOG_ERROR(...) ZVLOG_AT(ZV_LOG_ERROR, __VA_ARGS__)
