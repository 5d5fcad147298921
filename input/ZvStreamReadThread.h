#pragma once
// ZvStreamReadThread: the read thread of a network input (the network-stream input and the
// guest-link input). Each successful open starts it; it runs the input's read steps until a step
// ends the reading, or End asks it to finish (before the next open, or when the input stops).
//
// Threads: Start and End run on the input's open thread, End also on its owner's thread
// (StopService); Ending is read from any thread, also by FFmpeg's interrupt callback on the read
// thread itself. m_mutex guards the thread object only: it may be taken under the input's read
// lock and is never held while that lock is taken, nor during a join.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class ZvStreamReadThread {
public:
    ZvStreamReadThread() = default;
    ~ZvStreamReadThread();  // End
    ZvStreamReadThread(const ZvStreamReadThread&) = delete;
    ZvStreamReadThread& operator=(const ZvStreamReadThread&) = delete;

    // Starts the thread unless `stopped` is set (read under the lock, so an input that is
    // stopping, and has already ended the thread, does not get a new one). It runs `step` while
    // that returns true and End has not been asked for.
    void Start(const std::atomic<bool>& stopped, std::function<bool()> step);
    // Asks a running thread to finish and waits for it; Ending() is true meanwhile.
    void End();
    // True while a started thread has not been ended (it may have finished its steps).
    bool IsStarted();
    bool Ending() const { return m_bEnding.load(); }

private:
    std::mutex m_mutex;
    std::thread m_thread;  // guarded by m_mutex
    std::atomic<bool> m_bEnding{false};
};
