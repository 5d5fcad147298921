#pragma once
// WinCriticalSection: a re-entrant lock with the Win32 critical-section interface, for code that
// enters and leaves explicitly. The owning thread may enter again; each Enter needs its Leave.
// Thread safety: any thread may call every method.
#include <mutex>

class WinCriticalSection {
public:
    // The spin count of the Win32 original has no counterpart here; it is accepted and ignored.
    explicit WinCriticalSection(unsigned spinCount = 2000) { (void)spinCount; }
    WinCriticalSection(const WinCriticalSection&) = delete;
    WinCriticalSection& operator=(const WinCriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    bool TryEnter() { return m_mutex.try_lock(); }

    // Scoped Enter/Leave.
    class Locker {
    public:
        explicit Locker(WinCriticalSection& cs) : m_cs(cs) { m_cs.Enter(); }
        ~Locker() { m_cs.Leave(); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        WinCriticalSection& m_cs;
    };

private:
    std::recursive_mutex m_mutex;
};
