#pragma once
// WinEvent: a Win32-style event (manual- or auto-reset) with the waits the media code uses,
// including a wait for the first of several events.
//
// Built on platform::Event. WaitMany registers a wake-up event with every event it waits for;
// Signal sets the event and then wakes those listeners, which then test the events again, so no
// signal is lost between the test and the wait. An auto-reset event is consumed by the one wait
// that reports it (IsSignaled, being a wait of 0 ms, consumes it too, as on Windows).
//
// Thread safety: every method may be called from any thread. Lock order: a WinEvent's listener
// mutex is a leaf; it is never held while waiting.
#include "platform/WinScopedHandle.h"
#include "platform/ZvEvent.h"

#include <mutex>
#include <vector>

class WinEvent : public WinHandleObject {
public:
    explicit WinEvent(bool manualReset = false, bool initiallySignaled = false);
    ~WinEvent() override;
    WinEvent(const WinEvent&) = delete;
    WinEvent& operator=(const WinEvent&) = delete;

    void Signal();
    void Reset();
    // A wait of 0 ms: true when signalled (an auto-reset event is then cleared).
    bool IsSignaled();
    // Waits without a time limit.
    void Wait();
    // True when the event was signalled within `ms` milliseconds (0: test only).
    bool TimedWait(int ms);
    // Waits without a time limit for the first of `events` (at most 64) to be signalled and
    // returns its index; an auto-reset event found signalled is cleared. Returns 0 when the
    // list is empty, holds a null entry or has more than 64 events.
    static size_t WaitMany(const std::vector<WinEvent*>& events);

    static constexpr size_t kMaxWaitObjects = 64;

private:
    void AddListener(platform::Event* listener);
    void RemoveListener(platform::Event* listener);

    platform::Event m_event;
    std::mutex m_listenerMutex;                  // guards m_listeners
    std::vector<platform::Event*> m_listeners;   // WaitMany calls in progress on this event
};
