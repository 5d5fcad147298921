// The logger over glog: the program's line prefix through glog's custom-prefix
// callback, and files of our own (glog's Logger interface) for the file names,
// rotation and flushing the program uses.
#include "core/ZvLogging.h"

#include "core/JW_ServerConfiguration.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogFile.h"
#include "core/ZvRepeatedLog.h"
#include "platform/ZvClock.h"

#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

int vformat_text(char* buffer, size_t size, const char* format, va_list args)
{
    const int n = vsnprintf(buffer, size, format, args);
    if ((n < 0 || size_t(n) >= size) && size > 0)
        buffer[0] = 0;
    return n;
}

int format_log_line(char* buffer, size_t size, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int n = vformat_text(buffer, size, format, ap);
    va_end(ap);
    return n;
}

int format_text(char* buffer, size_t size, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int n = vformat_text(buffer, size, format, ap);
    va_end(ap);
    return n;
}

namespace {

constexpr int kSeverities = 4;
constexpr int kInfoFlushSeconds = 900;
constexpr int kMaxLogSizeMiB = 10;

// The file of one severity, handed to glog (which owns it from then on).
class GlogFileLogger final : public google::base::Logger
{
public:
    void Write(bool forceFlush, time_t timestamp, const char* message, size_t length) override
    {
        m_file.Write(forceFlush, timestamp, message, length);
    }
    void Flush() override { m_file.Flush(); }
    google::uint32 LogSize() override
    {
        return google::uint32(std::min<uint64_t>(m_file.Size(), 0xffffffffu));
    }

    ZvLogFile m_file;
};

// Installed once, configured by every InitLogging. glog owns the objects; they
// live until the process ends (nothing shuts glog down).
std::mutex g_setupMutex;
std::atomic<GlogFileLogger*> g_files[kSeverities];
std::string g_programPath; // guarded by g_setupMutex; glog keeps a pointer into it

bool IsExtension(const char* dot, const char* end)
{
    static const char* const kExtensions[] = {".cpp", ".cc", ".cxx", ".c", ".h", ".hpp", ".hxx"};
    const size_t n = size_t(end - dot);
    for (const char* ext : kExtensions)
        if (strlen(ext) == n && memcmp(ext, dot, n) == 0)
            return true;
    return false;
}

// Copies the base name of `source` (after its last "/" or "\", without a
// source-file extension) to `out`; returns the characters written.
size_t SourceBaseName(const char* source, char* out, size_t size)
{
    if (source == nullptr)
        source = "";
    const char* base = source;
    for (const char* p = source; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    const char* end = base + strlen(base);
    const char* dot = strrchr(base, '.');
    if (dot != nullptr && dot != base && IsExtension(dot, end))
        end = dot;
    const size_t n = std::min(size_t(end - base), size - 1);
    memcpy(out, base, n);
    out[n] = 0;
    return n;
}

// The program's prefix: "I0515 14:03:07.123456  4321 base:Class::Method:33]";
// glog adds the blank that follows.
void WritePrefix(std::ostream& stream, const google::LogMessageInfo& info, void*)
{
    char text[64];
    snprintf(text, sizeof text, "%c%02d%02d %02d:%02d:%02d.%06d %5d ", info.severity[0],
             info.time.month() + 1, info.time.day(), info.time.hour(), info.time.min(),
             info.time.sec(), int(info.time.usec()), info.thread_id);
    stream << text << info.filename << ':' << info.line_number << ']';
}

int MinSeverityOf(const std::string& level)
{
    if (level == "warning")
        return 1;
    if (level == "error")
        return 2;
    if (level == "fatal")
        return 3;
    return 0;
}

std::string HostName()
{
    struct utsname names;
    return uname(&names) == 0 ? std::string(names.nodename) : std::string();
}

std::string UserName()
{
    if (const char* user = getenv("USER"))
        if (*user)
            return user;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_name[0] != 0)
        return found->pw_name;
    return "invalid-user";
}

std::string ProgramShortName(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

uint64_t MaxLogBytes()
{
    const uint32_t mib = FLAGS_max_log_size > 0 && FLAGS_max_log_size < 4096 ? FLAGS_max_log_size : 1;
    return uint64_t(mib) << 20;
}

} // namespace

size_t ZvOperationName(const char* signature, char* buffer, size_t size)
{
    if (size == 0)
        return 0;
    if (signature == nullptr)
        signature = "";
    const size_t length = strlen(signature);
    size_t end = length;

    // "... [with T = int]" of a template, and the "::<lambda(...)>" of a lambda
    // (whose enclosing function is what the line should name).
    if (end > 0 && signature[end - 1] == ']') {
        const char* with = strstr(signature, " [with ");
        if (with != nullptr)
            end = size_t(with - signature);
    }
    const char* lambda = strstr(signature, "::<lambda");
    if (lambda != nullptr && size_t(lambda - signature) < end)
        end = size_t(lambda - signature);

    // The name ends where the parameter list of the last ")" opens.
    size_t nameEnd = end;
    for (size_t i = end; i > 0; --i) {
        if (signature[i - 1] != ')')
            continue;
        int depth = 0;
        for (size_t j = i; j > 0; --j) {
            const char c = signature[j - 1];
            if (c == ')')
                ++depth;
            else if (c == '(' && --depth == 0) {
                nameEnd = j - 1;
                break;
            }
        }
        break;
    }

    // An operator's symbols are not nesting brackets: scan from the keyword on.
    size_t scanFrom = nameEnd;
    for (size_t i = nameEnd; i >= 8; --i) {
        if (memcmp(signature + i - 8, "operator", 8) == 0 &&
            (i == 8 || signature[i - 9] == ':' || signature[i - 9] == ' ')) {
            scanFrom = i - 8;
            break;
        }
    }

    // Walk back over at most two "::"-separated components at bracket depth 0,
    // stopping at a blank (the return type) or the start.
    size_t start = 0;
    int depth = 0;
    int separators = 0;
    for (size_t i = scanFrom; i > 0; --i) {
        const char c = signature[i - 1];
        if (c == '>' || c == ')')
            ++depth;
        else if ((c == '<' || c == '(') && depth > 0)
            --depth;
        else if (depth == 0 && c == ' ') {
            start = i;
            break;
        } else if (depth == 0 && c == ':' && i >= 2 && signature[i - 2] == ':') {
            if (++separators == 2) {
                start = i;
                break;
            }
            --i;
        }
    }

    const size_t n = std::min(nameEnd - std::min(start, nameEnd), size - 1);
    memcpy(buffer, signature + start, n);
    buffer[n] = 0;
    return n;
}

bool ZvLogEnabled(int severity) { return severity >= FLAGS_minloglevel; }

void ZvLogStatement(int severity, const char* source, const char* operation, int line,
                    const char* format, ...)
{
    if (!ZvLogEnabled(severity))
        return;
    char message[4096];
    va_list ap;
    va_start(ap, format);
    vformat_text(message, sizeof message, format, ap);
    va_end(ap);
    message[sizeof message - 1] = 0;
    // Counts of repeated lines whose second is over go out before this line.
    if (ZvRepeatedLog::SweepDue(platform::GetTickCount64()))
        ZvRepeatedLog::WriteDueSummaries(false);
    ZvLogWriteMessage(severity, source, operation, line, message);
}

void ZvLogWriteMessage(int severity, const char* source, const char* operation, int line, const char* message)
{
    // glog prints what follows the last "/" of the file it is given: hand it
    // "base:Class::Method" so the operation lands between the name and the line.
    char where[512];
    size_t n = SourceBaseName(source, where, sizeof where - 2);
    where[n++] = ':';
    ZvOperationName(operation, where + n, sizeof where - n);

    const int clamped = std::max(0, std::min(severity, kSeverities - 1));
    google::LogMessage(where, line, google::LogSeverity(clamped)).stream() << message << "\n";
}

void InitLogging(int argc, char* argv[])
{
    // A copy: the process-wide instance keeps the defaults, which apply when
    // the file cannot be read.
    JW_ServerConfiguration config = *JW_ServerConfiguration::instance();
    config.LoadConfig();
    const int minSeverity = MinSeverityOf(config.min_log_level);
    const int verbose = config.min_log_level == "debug" ? 1 : 0;

    const std::string folder = GetExeDirectory() + "/log/";
    EnsureDirectory(folder.c_str()); // a failure shows when the first file cannot be created

    std::lock_guard<std::mutex> lock(g_setupMutex);
    if (!google::IsGoogleLoggingInitialized()) {
        g_programPath = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "ZVCorvanta";
        google::InitGoogleLogging(g_programPath.c_str(), &WritePrefix, nullptr);
    }
    google::SetLogDestination(google::GLOG_INFO, folder.c_str());
    FLAGS_log_dir = folder;
    FLAGS_max_log_size = kMaxLogSizeMiB;
    FLAGS_minloglevel = minSeverity;
    FLAGS_logbuflevel = 0;
    FLAGS_logbufsecs = kInfoFlushSeconds;
    FLAGS_logtostderr = false;
    FLAGS_stderrthreshold = 4;
    FLAGS_v = verbose;

    // INFO: named by time and pid alone; the others keep the library's base name.
    const std::string otherBase = folder + ProgramShortName(g_programPath) + "." + HostName() + "." +
                                  UserName() + ".log.";
    for (int severity = 0; severity < kSeverities; ++severity) {
        GlogFileLogger* file = g_files[severity].load();
        if (file == nullptr) {
            file = new GlogFileLogger;
            g_files[severity].store(file);
            google::base::SetLogger(severity, file); // glog owns it from here
        }
        const std::string prefix =
            severity == 0 ? folder
                          : otherBase + google::GetLogSeverityName(google::LogSeverity(severity)) + ".";
        file->m_file.Configure(prefix, MaxLogBytes(), FLAGS_logbufsecs);
    }
}

void ZvFlushLogs()
{
    ZvRepeatedLog::WriteDueSummaries(true);
    google::FlushLogFiles(google::GLOG_INFO);
}

void ZvFlushLogsForCrash()
{
    for (auto& slot : g_files)
        if (GlogFileLogger* file = slot.load())
            file->m_file.TryFlush();
}

std::string ZvLogFilePath(int severity)
{
    if (severity < 0 || severity >= kSeverities)
        return std::string();
    GlogFileLogger* file = g_files[severity].load();
    return file != nullptr ? file->m_file.CurrentPath() : std::string();
}
