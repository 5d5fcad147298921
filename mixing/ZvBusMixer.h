#pragma once
// ZvBusMixer: what the bus mixers (the programme mixer, the preview mixer and the
// picture-in-picture compositors) have in common: the bus's path name and index, the project's
// picture size and frame rate, the header of every picture the bus makes, the bus's CG layer, and
// the clock and send threads with the snapshots passed between them (ZvBusThreads). A mixer files
// a snapshot in ClockStep and composes the oldest in SendStep.
//
// Threads and locks:
//  - Start and Stop run on the owner's thread. With Threads::Own, Start starts the clock thread,
//    which runs the mixer's clock tick (by default ClockStep once every 1000 / frame rate ms),
//    and the send thread, which sleeps until a snapshot waits and runs SendStep. With
//    Threads::Manual neither thread exists and the owner calls the steps (tests drive them with
//    an injected clock).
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

class ZvBusMixer : public ZvFilter {
public:
    enum class Threads { Own, Manual };

    // Starts the send and clock threads (each when not running), registers.
    int Start() override;
    // Stops and joins the clock, then the send thread, unregisters. Waiting snapshots stay.
    int Stop() override;

    // One clock tick: snapshots what the bus shows now; false when nothing was queued.
    virtual bool ClockStep() = 0;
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

    // What the clock thread runs: ClockStep once every clock period.
    virtual ZvBusThreads::ClockTick ClockThreadTick();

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
};
