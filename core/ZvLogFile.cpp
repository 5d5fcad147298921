/*
 * Appends log text to a file that the first write opens and a later write replaces once it is
 * full. Methods that touch the members take m_mutex and then call the Locked helpers, which rely
 * on it being held and must not take it again. Message timestamps, not the clock, decide names,
 * rotation and timed flushes.
 */
#include "core/ZvLogFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ZvLogFile::~ZvLogFile()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CloseLocked();
}

void ZvLogFile::Configure(const std::string& pathPrefix, uint64_t maxBytes, int flushSeconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CloseLocked();
    m_prefix = pathPrefix;
    m_maxBytes = maxBytes;
    m_flushSeconds = flushSeconds;
    // Lets a failure under the new prefix be reported even in a second already reported for the
    // old one.
    m_lastOpenFailure = -1;
}

std::string ZvLogFile::FileNameTime(time_t timestamp)
{
    struct tm t;
    localtime_r(&timestamp, &t);
    char text[40];
    snprintf(text, sizeof text, "%04d_%02d_%02d-%02d_%02d_%02d", t.tm_year + 1900, t.tm_mon + 1,
             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string ZvLogFile::NameFor(time_t timestamp) const
{
    return m_prefix + FileNameTime(timestamp) + "." + std::to_string(getpid()) + ".log";
}

bool ZvLogFile::OpenLocked(time_t timestamp)
{
    const std::string path = NameFor(timestamp);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0664);
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "a");
    if (file == nullptr) {
        // Saved first, because close may overwrite errno before the message is printed.
        const int error = errno;
        if (fd >= 0)
            close(fd);
        if (timestamp != m_lastOpenFailure) {
            m_lastOpenFailure = timestamp;
            fprintf(stderr, "Could not create log file \"%s\": %s\n", path.c_str(), strerror(error));
        }
        return false;
    }
    struct stat info;
    // Opening for append may continue an existing file, so its present bytes count towards the
    // limit.
    m_size = fstat(fd, &info) == 0 ? uint64_t(info.st_size) : 0;
    m_file = file;
    m_path = path;
    m_lastFlush = timestamp;
    return true;
}

void ZvLogFile::CloseLocked()
{
    if (m_file != nullptr)
        fclose(m_file);
    m_file = nullptr;
    m_path.clear();
    m_size = 0;
}

void ZvLogFile::Write(bool forceFlush, time_t timestamp, const char* message, size_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The size is tested before writing: with a limit of 100, a 20-byte message at size 90 still
    // goes in, and the next one rotates at 110.
    if (m_file != nullptr && m_size >= m_maxBytes && NameFor(timestamp) != m_path)
        CloseLocked();
    if (m_file == nullptr && !OpenLocked(timestamp))
        return;
    const size_t written = fwrite(message, 1, length, m_file);
    m_size += written;
    // The interval runs from the opening or the last flush made here, as Flush and TryFlush leave
    // m_lastFlush alone.
    if (forceFlush || timestamp >= m_lastFlush + m_flushSeconds) {
        fflush(m_file);
        m_lastFlush = timestamp;
    }
}

void ZvLogFile::Flush()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file != nullptr)
        fflush(m_file);
}

void ZvLogFile::TryFlush()
{
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (lock.owns_lock() && m_file != nullptr)
        fflush(m_file);
}

void ZvLogFile::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CloseLocked();
}

uint64_t ZvLogFile::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_size;
}

std::string ZvLogFile::CurrentPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}
