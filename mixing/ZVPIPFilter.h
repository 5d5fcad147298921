#pragma once
// ZVPIPFilter: a picture-in-picture compositor ("PIP-a", bus 10, or "PIP-b", bus 11). Every
// channel player delivers to both. At the project frame rate a compositor fits the programme
// channel's picture into a BGRA picture of the project size as background and draws the small
// pictures of its bus's layout over it with the picture-in-picture effect:
//  - a layout of 2 pictures: picture B (role 2) shows its channel at B's place;
//  - a layout of 3 pictures: pictures A and B (roles 1 and 2) show their channels at their places;
//  - any other layout, or none: the background alone.
// Bus 10 shows the published layout and works only while the programme shows it (the
// picture-in-picture-on-programme flag); its bus player is then linked to the programme mixer.
// Bus 11 shows the layout being set up and works only while the set-up preview is shown.
// After a transition that started with the layout on the programme, PIP-a puts the layout back
// on the new programme channel 25 ms after NotifyPGMChanged: it sets the flag and has its player
// linked to the programme mixer by ZvBusLinks, as every switch does.
//
// The layouts are edited on the GUI thread while players file their pictures here: every read of
// a layout copies it under the switcher state's layout lock (ZvMainConfiguration::m_pipLock), and
// the copy is what the compositor works on.
//
// Threads and locks:
//  - Players call InputData on their threads; it takes one slot lock at a time, briefly.
//  - The clock thread runs ClockTick (see ZvBusMixer): each composed picture is stamped with its
//    tick's due time on the frame-rate cadence, and the background and small pictures are the
//    ones their pickers (ZvPicturePicker) choose for that time, as the programme mixer chooses
//    its source's: each picture of a channel at the project's rate once, whatever the phase
//    between the channel and the ticks. Bus 10 ticks kProgrammeLeadMs before the programme's
//    ticks (ZvCadenceAnchor), so each layout picture is composed just in time for the programme
//    tick that shows it, and its pickers aim kProgrammeLeadMs younger than the programme's: a
//    channel's picture reaches the programme through the layout about as old as it does alone,
//    and stays with its sound. The send thread sleeps until a snapshot waits (or Stop)
//    and runs SendStep. Both threads and the snapshot queue are the bus's (see ZvBusMixer). With
//    Threads::Manual neither thread exists and the owner calls the steps; ClockStep then takes
//    the latest pictures, stamped with the clock.
//  - The slots and the timer run on the thread the compositor lives on (the GUI thread).
//  - m_backgroundLock, m_firstLock, m_secondLock and the snapshot queue's lock: leaf locks held
//    only to store, pick or copy a handle (the frames themselves are never written once
//    received).
//  - m_drawLock is held by SendFrame from the small pictures to the end of the delivery; inside
//    it come the effect holder's own lock and the next-list mutex. Next filters must not call
//    into the registry or into this compositor's slots.
//  - SlotHandleTimeout calls the filter registry on the GUI thread.
//  - The switcher state is read through its atomics and its layout lock.
#include "config/ZvMainConfiguration.h"
#include "mixing/ZvBgraConverter.h"
#include "mixing/ZvBusMixer.h"
#include "mixing/ZvCadenceAnchor.h"
#include "mixing/ZvFramePair.h"
#include "mixing/ZvPictureFitter.h"
#include "mixing/ZvPicturePicker.h"

#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class QTimer;
class ZvEffectHolder;

class ZVPIPFilter : public ZvBusMixer {
    Q_OBJECT
public:
    static constexpr int kProgrammeBus = 10;  // PIP-a: the published layout on the programme
    static constexpr int kPreviewBus = 11;    // PIP-b: the layout being set up
    static constexpr int kMaxPairs = 3;
    static constexpr int kBackOnProgrammeMs = 25;
    // How long before the programme's tick bus 10 composes the picture that tick shows. The
    // programme mixer aims at pictures of this bus this old.
    static constexpr int kProgrammeLeadMs = ZvCadenceAnchor::kLeadMs;

    // pathName "PIP", index 10 or 11, the project's size and frame rate (0 or less: 25), 4 CG
    // layers (the CG layer, "PIP-CG" 10, is created and started but never drawn).
    ZVPIPFilter(const QString& pathName, int32_t index, int32_t width, int32_t height, int32_t frameRate,
                int32_t cgLayers, Threads threads = Threads::Own);
    ~ZVPIPFilter() override;

    // Stops and joins the clock, then the send thread, drops the waiting snapshots, unregisters.
    int Stop() override;
    // Files a picture as background and/or small picture by the layout; always 0.
    int InputData(ZvFrameHolder& frame) override;

    // The channels whose pictures the compositor draws small over the programme for `layout`:
    // picture B's of a layout of 2 pictures, A's and B's of one of 3, none for other layouts;
    // pictures without a channel are left out. Any thread.
    static QList<int32_t> SmallPictureChannels(const ZvPIPModel& layout);

    // Stored only: the compositor's pictures do not depend on it.
    void SetBlackScreen(bool black) { m_bBlack.store(black); }
    bool IsBlackScreen() const { return m_bBlack.load(); }
    bool IsShown() const { return m_bShown.load(); }

    // One clock tick now: snapshots the latest background when there is one and the bus works
    // (see above). False when nothing was queued.
    bool ClockStep() override;
    // Composes and sends the oldest snapshot; false when none was waiting.
    bool SendStep() override;

public slots:
    // A layout changed (type 1: its channels changed, the small pictures held are dropped first).
    void slotPIPValueChange(int type);
    // The set-up preview was shown or hidden (PIP-b only).
    void SlotShowOrHide(int x, int y, bool show);
    // The programme mixer ended a transition that had the layout on the programme (PIP-a only).
    void SlotPGMChange(bool changed);
    // Puts the layout back on the programme.
    void SlotHandleTimeout();

protected:
    // The tick due at `due`, with the background chosen for that time.
    SnapshotResult SnapshotAt(uint32_t due) override;
    // Bus 10 begins its cadence kProgrammeLeadMs before the programme's ticks when the programme
    // mixer has published them, and begins again when they move.
    uint64_t CadenceStart(uint64_t now) override;
    bool CadenceMoved() override;

private:
    SnapshotResult Snapshot(uint32_t timestamp, bool atDueTime);
    // The age at its tick its pickers aim for (see the threads above).
    static double PickerCentre(int32_t index);
    // A copy of this bus's layout; false (and `out` empty) when it has none.
    bool BusModel(ZvPIPModel& out) const;
    bool IsCompositorBus() const { return m_iIndex == kProgrammeBus || m_iIndex == kPreviewBus; }
    // Bus 11 while its set-up preview is shown, bus 10 while the programme shows the layout.
    bool PicturesGoOut() const;
    void SendFrame(ZvFrameHolder& out, const ZvFramePair& pair);
    // The small picture in `slot` for `timestamp` (see PictureAt) as opaque BGRA of its own size
    // (the converter's picture); empty when none.
    ZvFrameHolder SmallPicture(std::mutex& lock, ZvPicturePicker& slot, ZvBgraConverter& converter,
                               uint32_t timestamp, bool atDueTime);
    void Scale(const CFrameHolder& source, CFrameHolder& destination);
    void ClearSmallPictures();
    static void Store(std::mutex& lock, ZvPicturePicker& slot, const ZvFrameHolder& frame, uint32_t arrival);
    static void Clear(std::mutex& lock, ZvPicturePicker& slot);
    // The picture of `slot` chosen for `timestamp` (`atDueTime`), else its latest; empty when none.
    static ZvFrameHolder PictureAt(std::mutex& lock, ZvPicturePicker& slot, uint32_t timestamp, bool atDueTime);

    ZvPictureFitter m_fitter;            // send thread only
    ZvBgraConverter m_firstConverter;    // send thread only, under m_drawLock
    ZvBgraConverter m_secondConverter;

    std::mutex m_backgroundLock;
    ZvPicturePicker m_background;        // pictures of the programme channel
    std::mutex m_firstLock;
    ZvPicturePicker m_first;             // pictures for the first small picture
    std::mutex m_secondLock;
    ZvPicturePicker m_second;            // pictures for the second small picture

    std::unique_ptr<ZvEffectHolder> m_pEffectHolder; // the current layout's geometry
    std::mutex m_drawLock;

    std::atomic<bool> m_bBlack{false};
    std::atomic<bool> m_bShown{false};   // bus 11: the set-up preview is shown
    QTimer* m_pTimer = nullptr;          // child; the delay before the layout is back on the programme
    uint64_t m_anchorGeneration = 0;     // clock thread only: the programme grid the cadence follows
};
