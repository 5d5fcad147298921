#pragma once
// ZVKeyMattingFilter: the keying filter ("matting-8", after mattingorg-8). It keeps the newest
// picture of the keyed channel and, on a worker of its own, sends a fresh copy of it to its next
// filter (the fusion compositor) about every 10 ms, so the compositor gets a steady stream even
// when the keyed channel delivers slowly or stops. Audio goes on at once.
//
// Every copy has its own buffer: nothing downstream shares the held picture.
//
// Life: Start starts the worker (unless one exists), Stop ends it for good -- the stop flag
// stays set, so a stopped keying filter never repeats again; the hosts build a new one.
//
// Threads and locks:
//  - InputData runs on the keyed channel's delivering thread; m_frameLock is held only to swap
//    the newest picture.
//  - The worker (Threads::Own) runs RepeatStep every 10 ms; with Threads::Manual the owner calls
//    RepeatStep. Delivery holds the next-list mutex while the next filters run, so an unlink
//    returns only after the delivery in progress; next filters must not call the registry.
//  - ClearFrame: any thread. Start, Stop, the destructor: the owner's thread.
#include "framework/ZvFilter.h"

#include <atomic>
#include <mutex>
#include <thread>

class ZVKeyMattingFilter : public ZvFilter {
public:
    enum class Threads { Own, Manual };
    static constexpr unsigned kRepeatMs = 10;

    explicit ZVKeyMattingFilter(Threads threads = Threads::Own);
    ~ZVKeyMattingFilter() override;

    int Start() override;
    int Stop() override;
    // Audio: delivered at once. Anything else becomes the newest picture. Returns 0.
    int InputData(ZvFrameHolder& frame) override;
    // Drops the newest picture (the operator cleared the keyed channel).
    void ClearFrame();
    // Sends a copy of the newest picture; false when there is none.
    bool RepeatStep();

private:
    void WorkerLoop();

    const Threads m_threads;
    std::mutex m_frameLock;       // guards m_newest
    ZvFrameHolder m_newest;
    std::thread m_worker;
    std::atomic<bool> m_bStop{false};
};
