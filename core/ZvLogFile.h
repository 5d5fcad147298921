#pragma once
// One log file stream of the program's logger: the file of one severity.
//
// A file is named by the path prefix, the local time of the message that opened
// it ("YYYY_MM_DD-HH_MM_SS"), ".", the process id and ".log". It is opened at
// the first message, and when it has reached the size limit the next message
// closes it and opens a new one named by that message's time. A new name equal
// to the current one (the limit was reached within the same second) keeps the
// current file, so no line is ever dropped for want of a fresh name; such a file
// overshoots the limit by at most one second of lines.
//
// Lines are buffered: a write is flushed when the caller forces it, when the
// message comes `flushSeconds` or more after the last flush, or when the stdio
// buffer fills. Timestamps are the messages' own (seconds since the epoch), so
// tests drive naming, rotation and flushing by the times they pass.
//
// A file that cannot be created is reported on stderr (once per second of
// message time) and the message is lost, as the logger keeps running.
//
// Thread safety: every method may be called from any thread; one mutex guards
// all members. TryFlush never blocks (it is meant for the crash path).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

class ZvLogFile
{
public:
    ZvLogFile() = default;
    ~ZvLogFile();
    ZvLogFile(const ZvLogFile&) = delete;
    ZvLogFile& operator=(const ZvLogFile&) = delete;

    // Closes the current file (flushing it) and names later files after
    // `pathPrefix` (a folder followed by the file-name start, possibly empty).
    void Configure(const std::string& pathPrefix, uint64_t maxBytes, int flushSeconds);

    void Write(bool forceFlush, time_t timestamp, const char* message, size_t length);
    void Flush();
    // Flushes unless another thread holds the file (then does nothing).
    void TryFlush();
    // Closes the current file after flushing it; the next message opens a new one.
    void Close();

    // Bytes in the current file (0 without one).
    uint64_t Size() const;
    // Path of the current file, empty before the first message.
    std::string CurrentPath() const;

    // The file-name time of `timestamp` in local time: "2019_05_15-14_03_07".
    static std::string FileNameTime(time_t timestamp);

private:
    std::string NameFor(time_t timestamp) const;
    bool OpenLocked(time_t timestamp);
    void CloseLocked();

    mutable std::mutex m_mutex;
    std::string m_prefix;        // guarded by m_mutex
    uint64_t m_maxBytes = 10ull << 20;
    int m_flushSeconds = 900;
    FILE* m_file = nullptr;
    std::string m_path;
    uint64_t m_size = 0;
    time_t m_lastFlush = 0;
    time_t m_lastOpenFailure = -1;
};
