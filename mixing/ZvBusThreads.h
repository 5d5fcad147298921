#pragma once
// ZvBusThreads: a bus mixer's clock thread and send thread, and the snapshots passed from the one
// to the other. The clock thread calls the mixer's tick, which files a snapshot of the pictures it
// holds at that moment with Push; the send thread sleeps until a snapshot waits (or Stop), then
// calls the mixer's send step, which takes the oldest with Pop and composes it. At most `capacity`
// snapshots wait: Push refuses one more, and the mixer decides whether that is worth a message.
//
// A mixer that its owner drives step by step (tests with an injected clock) never calls Start;
// the snapshot queue works the same without the threads.
//
// Threads and locks:
//  - Start, Stop and the destructor run on the owner's thread, never on the clock or send thread.
//  - The tick runs on the clock thread, the send step on the send thread; neither is called with
//    a lock held.
//  - Push, Pop, Size and Clear may be called on any thread. m_lock is a leaf lock held only to
//    add, take or count snapshots, and while the stop flag is set, so that the send thread is
//    either before its check of the flag or waiting on m_ready when Stop wakes it: never missed.
#include "mixing/ZvFramePair.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class ZvBusThreads {
public:
    // Called with the 64-bit millisecond clock; returns how long to wait before the next call
    // (0 or less: at once). A wait is cut to one clock period, so a stop is seen within one.
    using ClockTick = std::function<int(uint64_t nowMs)>;
    // Composes and sends the oldest snapshot; false when none was waiting.
    using SendStep = std::function<bool()>;

    explicit ZvBusThreads(size_t capacity) : m_capacity(capacity) {}
    // Stops both threads. An owner whose steps use its own members stops them first.
    ~ZvBusThreads();
    ZvBusThreads(const ZvBusThreads&) = delete;
    ZvBusThreads& operator=(const ZvBusThreads&) = delete;

    // Starts the send and the clock thread, each when it is not running.
    void Start(int clockPeriodMs, ClockTick tick, SendStep send);
    // Stops and joins the clock, then the send thread. Waiting snapshots stay.
    void Stop();

    // A tick that runs `step` once a period, the period counted from the start of one step to the
    // start of the next (a step that takes longer is followed by the next at once).
    static ClockTick EveryPeriod(int periodMs, std::function<void()> step);

    // Queues a snapshot and wakes the send thread; false (nothing queued) when `capacity` wait.
    bool Push(ZvFramePair snapshot);
    // Takes the oldest snapshot; false when none waits.
    bool Pop(ZvFramePair& snapshot);
    int Size();
    void Clear();

private:
    void ClockLoop(int periodMs, const ClockTick& tick);
    void SendLoop(const SendStep& send);

    const size_t m_capacity;
    std::thread m_clockThread;
    std::thread m_sendThread;
    std::atomic<bool> m_stop{false};

    std::mutex m_lock;
    std::deque<ZvFramePair> m_snapshots;  // at most m_capacity
    std::condition_variable m_ready;      // a snapshot was queued, or the threads stop
};
