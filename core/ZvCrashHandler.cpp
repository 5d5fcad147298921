/*
 * Prepares a crash report in advance and writes it from a signal handler. Install copies the
 * folder and entries into fixed global buffers, then registers OnFatalSignal for the signals in
 * kSignals. The handler reads those buffers without taking g_installMutex, because waiting for a
 * lock in a crashing thread could hang. The first fatal signal writes the file, flushes the logs
 * and is raised again so that the process ends by it.
 */
#include "core/ZvCrashHandler.h"

#include "core/ZvLogging.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};

// Everything the handler reads is prepared before a crash: it may not allocate.
char g_folder[4096];
char g_entries[1024];
char g_stack[64 * 1024];
std::atomic<bool> g_handling{false};
std::mutex g_installMutex;
ZvCrashHandler* g_installed = nullptr; // guarded by g_installMutex

// Minimal writers usable in a signal handler.
void Put(int fd, const char* text) { (void)!write(fd, text, strlen(text)); }

// Digits come out lowest first, so they are collected and then copied in reverse: 305 is gathered
// as 5, 0, 3. The returned pointer is at the terminating zero, which lets WriteReport append the
// next piece there. A 64-bit value has at most 20 digits, so 24 bytes hold it.
char* Decimal(char* out, unsigned long long value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    *out = 0;
    return out;
}

void PutDecimal(int fd, unsigned long long value)
{
    char text[24];
    Decimal(text, value);
    Put(fd, text);
}

void PutHex(int fd, unsigned long long value)
{
    char text[20] = "0x";
    char digits[17];
    int n = 0;
    // The do loop runs once even for 0, giving "0x0"; at most 16 digits plus the prefix and
    // terminator make 19 characters.
    do {
        digits[n++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    char* out = text + 2;
    while (n > 0)
        *out++ = digits[--n];
    *out = 0;
    Put(fd, text);
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGSYS: return "SIGSYS";
    default: return "?";
    }
}

void WriteReport(int signal, const siginfo_t* info)
{
    const unsigned long long now = (unsigned long long)time(nullptr);
    const unsigned long long pid = (unsigned long long)getpid();
    // The 64 extra bytes cover what follows the folder: 7 for "/crash-", up to 20 for each number,
    // 1 for the dash, 4 for the extension and 1 for the terminator, 53 in all.
    char path[sizeof g_folder + 64];
    char* end = stpcpy(path, g_folder);
    end = stpcpy(end, "/crash-");
    end = Decimal(end, now);
    end = stpcpy(end, "-");
    end = Decimal(end, pid);
    stpcpy(end, ".txt");

    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Put(STDERR_FILENO, "Could not write the crash report ");
        Put(STDERR_FILENO, path);
        Put(STDERR_FILENO, "\n");
        return;
    }
    Put(fd, g_entries);
    Put(fd, "signal=");
    PutDecimal(fd, (unsigned long long)signal);
    Put(fd, " ");
    Put(fd, SignalName(signal));
    Put(fd, "\naddress=");
    PutHex(fd, info != nullptr ? (unsigned long long)(uintptr_t)info->si_addr : 0);
    Put(fd, "\npid=");
    PutDecimal(fd, pid);
    Put(fd, "\ntime=");
    PutDecimal(fd, now);
    Put(fd, "\nbacktrace:\n");
    void* frames[128];
    const int count = backtrace(frames, 128);
    // Writes straight to the descriptor; backtrace_symbols would allocate its result.
    backtrace_symbols_fd(frames, count, fd);
    close(fd);

    Put(STDERR_FILENO, "Crash report written to ");
    Put(STDERR_FILENO, path);
    Put(STDERR_FILENO, "\n");
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    // SA_RESETHAND has put the default action back; only the first crashing
    // thread writes a report.
    if (!g_handling.exchange(true)) {
        const int savedErrno = errno;
        WriteReport(signal, info);
        ZvFlushLogsForCrash();
        errno = savedErrno;
    }
    // A fault re-raises itself when the instruction runs again; a raised or
    // sent signal needs raising once more now that the default action is back.
    raise(signal);
}

} // namespace

ZvCrashHandler* ZvCrashHandler::Install(const std::string& dumpFolder,
                                        const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string entryText;
    for (const auto& entry : entries)
        entryText += entry.first + "=" + entry.second + "\n";
    // Both sizes must leave room for the terminator; refusing here, before any copy, keeps the
    // earlier folder and entries in use.
    if (dumpFolder.size() >= sizeof g_folder || entryText.size() >= sizeof g_entries)
        return nullptr;

    std::lock_guard<std::mutex> lock(g_installMutex);
    memcpy(g_folder, dumpFolder.c_str(), dumpFolder.size() + 1);
    memcpy(g_entries, entryText.c_str(), entryText.size() + 1);
    // The buffers are already replaced at this point, so a repeated call takes effect without
    // registering the signals again.
    if (g_installed != nullptr)
        return g_installed;

    // Loads the unwinder now: the first backtrace() may allocate, the handler must not.
    void* frame[1];
    backtrace(frame, 1);

    stack_t stack = {};
    stack.ss_sp = g_stack;
    stack.ss_size = sizeof g_stack;
    if (sigaltstack(&stack, nullptr) != 0)
        return nullptr;
    struct sigaction action = {};
    action.sa_sigaction = &OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    // No further signals are blocked, but the one being handled is, so the raise in OnFatalSignal
    // takes effect once the handler returns.
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        if (sigaction(signal, &action, nullptr) != 0)
            return nullptr;
    g_installed = new ZvCrashHandler; // lives as long as the process
    return g_installed;
}

std::string ZvCrashHandler::DumpFolder() const
{
    std::lock_guard<std::mutex> lock(g_installMutex);
    return g_folder;
}
