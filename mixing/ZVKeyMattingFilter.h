#pragma once
// ZVKeyMattingFilter: the keying filter ("matting-8", after mattingorg-8). It keeps the newest
// picture of the keyed channel and, on a worker of its own, sends a fresh copy of it to its next
// filter (the fusion compositor) about every 10 ms, so the compositor gets a steady stream even
// when the keyed channel delivers slowly or stops. Audio goes on at once.
//
// Every copy has its own buffer: nothing downstream shares the held picture.
//
// Keying is off until EnableKeying: the copies are then colour-keyed (ZvChromaKeyer) with the
// parameters the keying parameter page sends on the bus (NotifyKeyMattingParam) and the key
// colour the keying panel hands in (SetKeyColour; pure green until then). The keyed
// picture is kept and only keyed again when the held picture or a parameter changes, so the
// 10 ms repeats stay cheap copies.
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
//  - ClearFrame, SetKeyingParameter, SetKeyColour: any thread (m_frameLock). Start, Stop,
//    EnableKeying, the destructor: the owner's thread; the bus signal arrives on the thread the
//    filter lives on.
//  - The keyer and the kept keyed picture belong to whoever runs RepeatStep.
#include "framework/ZvFilter.h"
#include "mixing/ZvChromaKeyer.h"

#include <atomic>
#include <mutex>
#include <thread>

class ZVKeyMattingFilter : public ZvFilter {
    Q_OBJECT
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
    // Sends a copy of the newest picture (keyed once keying is on); false when there is none.
    bool RepeatStep();
    // Keys every picture from now on and follows the parameters sent on the bus.
    void EnableKeying();
    // The colour keyed out from now on (the held picture is keyed again with it).
    void SetKeyColour(uint8_t red, uint8_t green, uint8_t blue);
    ZvKeyingParams KeyingParams();

public slots:
    // One keying parameter (ZvChromaKeyer's numbering); unknown indices are ignored.
    void SetKeyingParameter(int index, double value);

private:
    void WorkerLoop();

    const Threads m_threads;
    std::mutex m_frameLock;       // guards m_newest, m_params, m_bKeying
    ZvFrameHolder m_newest;
    ZvKeyingParams m_params;
    bool m_bKeying = false;
    bool m_bFollowing = false;    // owner's thread only

    // RepeatStep's thread only.
    ZvChromaKeyer m_keyer;
    ZvFrameHolder m_keyedSource;  // the picture m_keyed was made from
    ZvKeyingParams m_keyedParams;
    ZvFrameHolder m_keyed;
    std::thread m_worker;
    std::atomic<bool> m_bStop{false};
};
