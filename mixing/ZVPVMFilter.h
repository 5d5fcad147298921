#pragma once
// ZVPVMFilter: the preview bus mixer ("PVM-5"). The player of the preview channel delivers to it.
// At the project frame rate it makes the preview picture: the picture of the preview channel that
// its picker (ZvPicturePicker) chooses for the tick's time, as the programme mixer chooses its
// source's, fitted into a BGRA picture of the project size (fast bilinear, aspect kept, centred on
// black), deinterlaced on request, with the preview CG layer on top. Each picture is a new frame
// stamped with the bus index (5) and its tick's due time on the frame-rate cadence, which lies a
// fixed lead before the programme's ticks (ZvCadenceAnchor), as the layout bus's does (so its
// pictures step by exactly one period; a tick off the cadence, ClockStep, stamps it when it is
// composed); it goes to every next filter (the preview
// bus player, which shows it and passes it to the programme mixer, where it is the incoming
// picture of the transitions). Audio passes straight through to the next filters as it arrives.
//
// Unlike the programme mixer it takes whatever picture is linked to it (no routing by channel),
// keeps at most 2 snapshots waiting (a full queue skips the snapshot without a message), and has
// no transitions, black screen or remote-CG server.
//
// Threads and locks:
//  - Senders call InputData on their threads. Audio is delivered at once, holding the next-list
//    mutex; a picture is stored under m_currentLock.
//  - The clock thread runs ClockTick (see ZvBusMixer); the send thread sleeps until a
//    snapshot waits (or Stop), runs SendStep and delivers holding the next-list mutex, so audio and picture deliveries are
//    serialised with each other and with re-linking. Both threads and the snapshot queue are
//    the bus's (see ZvBusMixer). With Threads::Manual neither thread exists
//    and the owner calls the steps (tests drive them with an injected clock).
//  - m_currentLock and the snapshot queue's lock are leaf locks held only to store, pick, copy
//    or pop a handle.
//  - The fitter is used by the send thread alone.
#include "mixing/ZvBusMixer.h"
#include "mixing/ZvCadenceAnchor.h"
#include "mixing/ZvPictureFitter.h"
#include "mixing/ZvPicturePicker.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class ZVPVMFilter : public ZvBusMixer {
    Q_OBJECT
public:
    static constexpr int kMaxQueued = 2;
    // How long before the programme's tick the preview bus makes the picture a transition brings
    // in at that tick (the programme mixer aims at pictures of this bus this old), and how much
    // younger than the programme's sound its picker aims: a channel's picture reaches the
    // programme through the preview bus as old as it does on its own, and stays with its sound.
    static constexpr int kProgrammeLeadMs = ZvCadenceAnchor::kLeadMs;

    // pathName "PVM", index 5, the project's size and frame rate (0 or less: 25), 4 CG layers
    // (the preview CG layer, "PVM-CG" 5).
    ZVPVMFilter(const QString& pathName, int32_t index, int32_t width, int32_t height, int32_t frameRate,
                int32_t cgLayers, Threads threads = Threads::Own);
    ~ZVPVMFilter() override;

    // Audio goes on at once; a picture becomes the current one. Always 0.
    int InputData(ZvFrameHolder& frame) override;

    // One clock tick now: queues the latest picture, stamped with the clock, when there is one and
    // fewer than 2 wait.
    bool ClockStep() override;
    // Composes and sends the oldest waiting picture; false when none was waiting.
    bool SendStep() override;

    int Queued();

protected:
    // The tick due at `due`, with the picture chosen for that time; a full queue skips it.
    SnapshotResult SnapshotAt(uint32_t due) override;
    // The cadence lies kProgrammeLeadMs before the programme's ticks while the programme mixer
    // publishes them, and follows them anew when they move.
    uint64_t CadenceStart(uint64_t now) override;
    bool CadenceMoved() override;

private:
    bool Queue(ZvFrameHolder picture, uint32_t timestamp, bool atDueTime);
    void SendFrame(const ZvFrameHolder& picture, uint32_t timestamp);
    void Scale(const CFrameHolder& source, CFrameHolder& destination);

    ZvPictureFitter m_fitter;            // send thread only

    std::mutex m_currentLock;
    ZvPicturePicker m_pictures;          // the pictures received, guarded by m_currentLock
    uint64_t m_anchorGeneration = 0;     // clock thread only: the programme grid the cadence follows
};
