#pragma once
// The program's one diagnostic log (glog underneath).
//
// A log statement names its severity and a printf-style message; the source
// file, the operation ("Class::Method") and the line are filled in by the macro:
//
//     ZVLOG_WARNING("addFilterNext %s , %s", qPrintable(a), qPrintable(b));
//
// writes, into the log files in "log" beside the program, a line such as
//
//     W0515 14:03:07.123456  4321 ZvTotalFilterMap:ZvTotalFilterMap::AddFilter:33] text
//
// A statement that can repeat per picture, packet or clock step is written with the
// ZVLOG_*_REPEATED macros of core/ZvRepeatedLog.h instead: once a second at most, with a count.
//
// (severity letter, month and day, local time with microseconds, thread id in
// 5 columns, source base name without extension, operation, line). Messages
// longer than 4095 characters are logged empty. Statements below the minimum
// level cost one comparison: nothing is formatted. Lines logged before
// InitLogging go to stderr in the library's default form.
//
// Thread safety: any thread may log. InitLogging runs on the main thread before
// worker threads start; it may run again (tests do) and then re-applies
// "config.ini" and starts new files in the (possibly new) log folder.
#include <cstdarg>
#include <cstddef>
#include <string>

enum ZvLogSeverity { ZV_LOG_INFO = 0, ZV_LOG_WARNING = 1, ZV_LOG_ERROR = 2, ZV_LOG_FATAL = 3 };

// printf-style formatting (positional arguments allowed) into a buffer of `size`
// bytes (terminating zero included). Returns the characters written; when the
// text does not fit or formatting fails, stores an empty string (size > 0) and
// returns the length the whole text needs (negative when formatting failed).
int format_log_line(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int format_text(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int vformat_text(char* buffer, size_t size, const char* format, va_list args);

// Logging set-up from "config.ini" beside the program (group "config", key
// "min_log_level": "warning" 1, "error" 2, "fatal" 3, anything else 0; exactly
// "debug" also turns verbose level 1 on). Files go to GetExeDirectory()/log/:
// the INFO file (every line) is "YYYY_MM_DD-HH_MM_SS.<pid>.log", the others
// "<program>.<host>.<user>.log.<SEVERITY>.YYYY_MM_DD-HH_MM_SS.<pid>.log"; a file
// is replaced at 10 MiB; the INFO file is flushed at least every 900 s, the
// others after every line; nothing is copied to stderr.
void InitLogging(int argc, char* argv[]);

// True when a statement of this severity would be written.
bool ZvLogEnabled(int severity);

// The body of a log statement. `source` is the source path (its base name,
// without a ".cpp"/".h"-style extension, is logged), `operation` a function
// signature (__PRETTY_FUNCTION__) or "Class::Method"; see ZvOperationName.
void ZvLogStatement(int severity, const char* source, const char* operation, int line,
                    const char* format, ...) __attribute__((format(printf, 5, 6)));

// Writes a message that is already formatted (at most 4095 characters), with no test of the
// minimum level: the end of ZvLogStatement, and how repeated lines (ZvRepeatedLog) are written.
void ZvLogWriteMessage(int severity, const char* source, const char* operation, int line, const char* message);

// "Class::Method" of a compiler function signature, e.g.
// "void ns::ZvTotalFilterMap::AddFilter(const QString&, ZvFilter*)" ->
// "ZvTotalFilterMap::AddFilter"; a free function gives its name alone, a text
// without a parameter list is kept. Writes at most size-1 characters and a
// zero; returns the characters written.
size_t ZvOperationName(const char* signature, char* buffer, size_t size);

// Writes every buffered line of every log file to disk, after the counts of repeated lines
// (ZvRepeatedLog) that are not written yet. Any thread.
void ZvFlushLogs();
// The same without waiting: a file that another thread is writing is skipped.
// For the crash handler, which may run while a lock is held.
void ZvFlushLogsForCrash();
// Path of the file currently open for `severity` (0..3), empty when none is
// open yet or InitLogging has not run. For diagnostics and tests.
std::string ZvLogFilePath(int severity);

#define ZVLOG_AT(sev, ...)                                                        \
    do {                                                                          \
        if (ZvLogEnabled(sev))                                                    \
            ZvLogStatement(sev, __FILE__, __PRETTY_FUNCTION__, __LINE__, __VA_ARGS__); \
    } while (0)

#define ZVLOG_INFO(...) ZVLOG_AT(ZV_LOG_INFO, __VA_ARGS__)
#define ZVLOG_WARNING(...) ZVLOG_AT(ZV_LOG_WARNING, __VA_ARGS__)
#define ZVLOG_ERROR(...) ZVLOG_AT(ZV_LOG_ERROR, __VA_ARGS__)
