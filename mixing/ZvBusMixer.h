#pragma once
// ZvBusMixer: what the bus mixers (the programme mixer, the preview mixer and the
// picture-in-picture compositors) have in common: the bus's path name and index, the project's
// picture size and frame rate, the header of every picture the bus makes, the bus's CG layer, and
// the clock and send threads with the snapshots passed between them (ZvBusThreads). A mixer files
// a snapshot in ClockStep and composes the oldest in SendStep.
//
// Threads and locks:
//  - Start and Stop run on the owner's thread. With Threads::Own, Start starts the clock thread,
//    which runs ClockTick on the frame-rate cadence (ZvFrameCadence: exactly `frame rate`
//    snapshots a second on average, each stamped with its due time, so that the buses' pictures
//    step by exactly one period and a tick made late still shows what was due at its time), and
//    the send thread, which sleeps until a snapshot waits and runs SendStep. With Threads::Manual
//    neither thread exists and the owner calls the steps (tests drive them with an injected
//    clock).
//  - m_cadence belongs to the clock thread (or the test driving ClockTick); Stop drops it once the
//    clock thread has ended, so that the next start begins a new cadence.
//  - The steps use the mixer's own members, so a mixer's destructor stops the threads
//    (m_busThreads.Stop()) before anything else; this class's destructor then stops the CG layer.
//  - m_template belongs to the send thread. m_pCGOverlay is set by the mixer's constructor and
//    the other members by this one; all are only read afterwards (m_busThreads has its own lock).
#include "framework/ZvFilter.h"
#include "mixing/ZvBgraConverter.h"
#include "mixing/ZvBusThreads.h"
#include "mixing/ZvPictureFitter.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class ZvFrameCadence;

class ZvBusMixer : public ZvFilter {
public:
    enum class Threads { Own, Manual };

    // Starts the send and clock threads (each when not running), registers.
    int Start() override;
    // Stops and joins the clock, then the send thread, unregisters. Waiting snapshots stay.
    int Stop() override;

    // One clock tick: snapshots what the bus shows now; false when nothing was queued.
    virtual bool ClockStep() = 0;
    // The clock thread's step at `now` (ms of the 64-bit clock): makes the tick due by then with
    // SnapshotAt(its due time on the frame-rate cadence) and returns how long to wait for the next
    // one (0: call again at once). A tick that finds the snapshot queue full waits for the send
    // thread to make room (a send thread held up for a moment on a busy machine costs no picture);
    // ticks more than a second behind are given up, so a long stall does not turn into a burst.
    int ClockTick(uint64_t now);
    // Composes and sends the oldest snapshot; false when none was waiting.
    virtual bool SendStep() = 0;

    int ClockPeriodMs() const { return 1000 / m_iFrameRate; }
    int32_t Width() const { return m_iWidth; }
    int32_t Height() const { return m_iHeight; }
    int32_t FrameRate() const { return m_iFrameRate; }

protected:
    // Logged when a snapshot is given up (the queue full, or the clock too far behind).
    static constexpr const char* kSnapshotDropped =
        "PGM ERROR---------------------------------------------------------------";

    // A frame rate of 0 or less is 25. At most `maxSnapshots` snapshots wait for the send thread.
    ZvBusMixer(const QString& pathName, int32_t index, int32_t width, int32_t height, int32_t frameRate,
               Threads threads, size_t maxSnapshots);
    ~ZvBusMixer() override;

    // What the clock thread runs: ClockTick.
    virtual ZvBusThreads::ClockTick ClockThreadTick();
    enum class SnapshotResult { kQueued, kFull, kNothing };
    // Files the snapshot of the tick due at `due`: what the bus shows at that time.
    virtual SnapshotResult SnapshotAt(uint32_t due) = 0;
    // Where a new cadence begins when the clock thread makes one at `now` (by default at once);
    // the clock thread's.
    virtual uint64_t CadenceStart(uint64_t now) { return now; }
    // True when the cadence must begin again (the grid it follows moved); the clock thread's.
    virtual bool CadenceMoved() { return false; }

    // Logs a picture the fitter or the converter could not make (no scaler, or the scale failed).
    static void WarnIfFailed(ZvPictureFitter::Result result);
    static void WarnIfFailed(ZvBgraConverter::Result result);

    const QString m_strPathName;
    const int32_t m_iIndex;
    const int32_t m_iWidth;
    const int32_t m_iHeight;
    const int32_t m_iFrameRate;
    const int32_t m_iFrameBytes;
    const Threads m_threads;

    // The bus's CG layer (see ZvBusCGOverlay.h), made by the mixer's constructor; null while the
    // CG engine is not built.
    std::unique_ptr<ZvFilter> m_pCGOverlay;
    // Header of every output picture: BGRA of the project size, stamped with the bus index.
    ZvFrameHolder m_template;
    ZvBusThreads m_busThreads;
    std::unique_ptr<ZvFrameCadence> m_cadence;  // clock thread only; made by its first tick
};
