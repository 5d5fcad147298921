#pragma once
// ZVPGMFilter: the programme bus mixer ("PGM-0"). Channel players deliver their
// pictures to it, and so does the preview bus (its pictures arrive as channel 5
// through player-5). At the project frame rate it makes the programme picture: a
// BGRA picture of the project size into which the programme channel's picture is
// fitted (bicubic, aspect kept, centred on black), deinterlaced on request, with
// the programme CG layer on top and, while a transition runs, one step of the
// transition effect between it and the preview bus picture. Each picture goes to
// every next filter (the programme bus player, encoders and outputs).
//
// The programme keeps its frame rate whatever its sources do, and shows only what the
// switching chose: every tick makes a picture of the programme source (the programme
// channel, or the layout bus) -- its latest picture, its own last picture when it brings
// no new one, black when it has never delivered here. A source cut to the programme from
// neither bus is given kSourceWaitMs for its first picture before black shows (the picture
// before the cut stands in), so a cut does not flash black. A channel's pictures belong to the
// source that made them: when the channel's source is replaced, does not open or is closed
// (NotifyChannelSourceChanged), the mixer forgets them, so that the channel shows black until
// its new source delivers; a source that only stalls or pauses keeps its last picture.
//
// Transitions: a timed transition (inputAutoCutStart without the T-bar flag) is
// timed on the programme pictures' own timestamps (the ticks') and ends when its duration has
// passed; a T-bar transition follows the T-bar positions and ends at the end
// position, after which the next travel runs the other way; a picture-in-picture
// effect stays until switched off. A T-bar stroke starts from an end of the lever: a lever
// left part way when no stroke runs (one moved while a timed transition ran, or a physical
// lever the window cannot move) draws nothing until it reaches an end, and the end it reaches
// sets the next stroke's direction, as the window counts strokes. A timed transition started
// while a stroke stands part way takes the stroke over: it goes on from the stroke's picture to
// its end in the share of the duration that is left, and the next stroke runs the other way. A
// cut made during a transition drops it (DropTransition); a stroke part way counts as made.
// After a cut or a transition's end the window puts the T-bar's handle where the mixer takes the
// lever to rest (RestLever), so that both agree and the next full stroke takes. At the end of a
// timed or T-bar transition the mixer swaps the programme and preview channels in the switching
// state, has the channel players' links to PGM-0 and PVM-5 brought to the state (ZvBusLinks, on
// its own thread, the window's, queued ahead of the announcements: a cut the window handles before
// it is kept, and both buses end fed as the state names), and emits InputAutoCutEnd (and
// NotifyPGMChanged when a layout was on the programme, once the players are re-linked) and
// ProgrammeChannelExchanged, on which the programme sound follows the state (see ZvAudioMixFilter).
// The picture composed on the tick that ends a transition
// is not sent; the new programme's picture goes out in its slot instead, and so does every
// snapshot taken before the end, so the outputs get a picture every tick through the switch.
// While black screen is on it sends a fresh black (or still) picture in place of each composed one
// stamped from the moment it was switched at on (ZvBlackSwitch): a snapshot taken before the switch
// and composed after it keeps its picture, as the programme bus player keeps the sound of its time.
//
// The tick whose programme picture shows another source than the tick before announces it
// (ProgrammePictureChanged, on the clock thread): a cut's picture changes on the first tick due
// after the new channel's first picture, which on a busy machine may be a frame or more after
// the cut was made, and the programme sound switches on that picture, not on the command (see
// ZvAudioMixFilter).
//
// Frames handed on are never written again: every output picture and every black
// picture is a new frame. A programme picture that is the channel's I420 picture of the
// project size with nothing drawn over it (no CG, deinterlacing or transition step) carries
// that picture as its I420 form (m_i420Picture), which I420 encoders queue instead of
// converting the BGRA bytes back.
//
// Threads and locks:
//  - Players call InputData on their threads; it takes one slot lock briefly.
//  - The clock thread runs ClockTick (see ZvBusMixer): exactly `frame rate` snapshots per
//    second on average, each stamped with its due time on that cadence; a late tick, or one
//    that finds three snapshots waiting, is made late, not lost, unless the clock has fallen a
//    second behind. Which of a source's pictures a tick shows is chosen by time
//    (ZvPicturePicker, one per channel or bus delivering here): the picture about as old at
//    the tick's due time as the programme's sound is delayed (ZvAudioMixFilter::kMixDelayMs),
//    locked on so that a source at the programme's rate shows each picture once, whatever the
//    phase between its release and the ticks, and one at another rate an even cadence; a tick
//    made late takes the picture of its due time. The send thread sleeps until a snapshot is
//    queued and composes it at once. Both threads and the snapshot queue are the bus's (see
//    ZvBusMixer). With Threads::Manual neither thread exists and the owner calls the steps
//    (tests drive them with an injected clock); ClockStep then takes each source's latest
//    picture.
//  - The slots run on the thread the mixer lives on (the GUI thread), except
//    slotChannelSourceChanged, which runs on the thread that announces the change (connected
//    directly, so the next source's first picture cannot come before it) and takes
//    m_programmeLock, then m_previewLock, one at a time.
//  - m_programmeLock, m_secondLock, m_previewLock and the snapshot queue's lock: leaf
//    locks held only to store, pick or copy a handle (the snapshot takes m_secondLock inside
//    m_programmeLock, nothing else nests).
//  - m_transitionLock guards the transition state and the effect holder. SendStep
//    holds it while it draws the transition step, not while it delivers; the end of a
//    transition runs under it, takes the slot locks and queues the re-linking of the
//    players to the mixer's own thread: neither the clock nor the send thread ever calls
//    the filter registry, so neither waits for a lock the window may hold.
//  - m_blackLock guards the black picture; the black mode is an atomic; the black switch has its
//    own leaf lock.
//  - The switching state of ZvMainConfiguration is read and written through its
//    atomics.
#include "core/events/CutControlEvents.h"
#include "mixing/ZvBgraConverter.h"
#include "mixing/ZvBlackSwitch.h"
#include "mixing/ZvBusMixer.h"
#include "mixing/ZvFramePair.h"
#include "mixing/ZvPictureFitter.h"
#include "mixing/ZvPicturePicker.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class ZvEffectHolder;

class ZVPGMFilter : public ZvBusMixer {
    Q_OBJECT
public:
    static constexpr int kMaxPairs = 3;
    static constexpr int kPreviewBusChannel = 5;
    static constexpr int kPipBusChannel = 10;
    static constexpr int kBlackModeBlack = 1;
    static constexpr int kBlackModeBuiltIn = 2;
    static constexpr int kBlackModeCustom = 3;
    // Pictures of the preview bus kept for its picker: they come on the preview mixer's cadence.
    static constexpr size_t kPreviewBusPictures = 4;
    // A source switched to the programme that has never delivered here (a channel cut to it from
    // neither bus) has this long to bring its first picture; the picture before the switch stands
    // in meanwhile, then black. As long as the programme sound waits for that picture.
    static constexpr int32_t kSourceWaitMs = 300;

    // pathName "PGM", index 0, the project's size and frame rate (0 or less: 25),
    // 4 CG layers. The CG layer is "PGM-CG" 0; without one (the CG engine not built),
    // pictures are composed as when no CG page is listed.
    ZVPGMFilter(const QString& pathName, int32_t index, int32_t width, int32_t height, int32_t frameRate,
                int32_t cgLayers, Threads threads = Threads::Own);
    ~ZVPGMFilter() override;

    // Connects the cut signals, starts the send and clock threads (each when not running), registers.
    int Start() override;
    // Stops and joins the clock, then the send thread, drops the waiting snapshots, disconnects
    // the cut signals, unregisters.
    int Stop() override;
    // Files a picture by channel (preview bus, programme, preview); always 0.
    int InputData(ZvFrameHolder& frame) override;

    // Black screen from the first picture of the clock's cadence stamped now or later on, whose
    // stamp is returned (the programme bus player switches the sound there: picture and sound then
    // change at one picture's boundary). Before the first tick: from now on.
    uint32_t SetBlackScreen(bool black);
    bool IsBlackScreen() const { return m_black.IsOn(); }
    int BlackMode() const { return m_iBlackMode.load(); }

    // One clock tick now: snapshots the programme source's and the preview bus's latest
    // pictures, stamped with the clock. False when nothing was queued (3 waiting).
    bool ClockStep() override;
    // Composes and sends the oldest snapshot; false when none was waiting.
    bool SendStep() override;

    int PendingPairs();

    // A cut or take made while a timed or T-bar transition runs has switched the buses itself:
    // the transition is dropped where it stands, without the switch of its end (which would put
    // the channel the cut left back on the programme). A picture-in-picture effect stays. A
    // T-bar stroke part way, or one a timed transition took over, counts as made: the next stroke
    // runs the other way; otherwise the T-bar keeps its direction. True when a transition was
    // dropped. Owner's thread.
    bool DropTransition();
    // When no T-bar stroke and no timed transition runs: the lever is taken to stand at the end
    // its next stroke starts from, which is returned (1, or 100 when the next stroke runs back);
    // the window puts its handle there. 0 while one runs (the handle stays with the operator).
    // Owner's thread.
    int RestLever();

signals:
    // The programme picture stamped `timestamp` is the first to show `channel` (a channel
    // player's index, or the layout bus). Emitted on the thread that runs the clock steps, when
    // the tick takes the picture; receivers connect directly.
    void ProgrammePictureChanged(qint64 channel, quint32 timestamp);
    // The end of a transition has exchanged the programme and preview channels in the switching
    // state; on the send thread (the owner's with Threads::Manual), under the transition's lock:
    // receivers connect directly and take no lock the window may hold while it drops a transition.
    void ProgrammeChannelExchanged();

public slots:
    void slotsAutoCutStart(const CutControlEvents::AutoCutStart& event);
    void slotsAutoCutStop(const CutControlEvents::AutoCutStop& event);
    // Type 0: black. Type 1 (built-in picture) or 2 (custom picture): the picture
    // at `path`, scaled to the programme size; black when it cannot be loaded.
    void slotSetBlackScreen(QString path, int type);
    // The channel's source was replaced, did not open or was closed: its pictures here are
    // forgotten (the programme shows black for it until it delivers again).
    void slotChannelSourceChanged(qlonglong channel);

protected:
    // The tick due at `due`, with the pictures its pickers choose for that time.
    SnapshotResult SnapshotAt(uint32_t due) override;
    // The programme's cadence begins at `now` and is published (ZvCadenceAnchor) for the layout
    // bus, which ticks just before it.
    uint64_t CadenceStart(uint64_t now) override;

private:
    // Queues a snapshot stamped `timestamp`, of the latest pictures or, `atDueTime`, of those the
    // pickers choose for the stamp; a full queue logs the drop when asked to.
    SnapshotResult Snapshot(uint32_t timestamp, bool dropWhenFull = true, bool atDueTime = false);
    // The source the programme shows now: the programme channel, or bus 10 with a layout on it.
    static int64_t ProgrammeSource();
    // The picture a tick stamped `timestamp` shows of `source`: the one its picker shows for
    // that time (ZvPicturePicker::Shown), else the picture before it where that was the source's
    // or the switch is less than kSourceWaitMs old, else none (black). A layout just put on the programme shows
    // the programme channel it lies over until its first picture comes in time for its tick.
    // Caller holds m_programmeLock.
    ZvFrameHolder SourcePicture(int64_t source, uint32_t timestamp, bool atDueTime);
    // The layout's picture for the tick, or while it has brought none in time since it came on
    // the programme, the programme channel's. Caller holds m_programmeLock.
    ZvFrameHolder LayoutPicture(ZvPicturePicker* layout, uint32_t timestamp, bool atDueTime);
    // The pictures `channel` has delivered here (null when none). Caller holds m_programmeLock.
    ZvPicturePicker* PickerOf(int64_t channel);
    // Composes the snapshot's picture and sends it; false when it was left out (the tick that
    // ended a transition).
    bool ComposeAndSend(const ZvFramePair& pair);
    // The snapshot shows the programme source as it is now (after a switch): its picture here, or
    // black; no preview bus picture. Caller holds no lock.
    void ShowCurrentProgramme(ZvFramePair& pair);
    // Tells who listens (the programme mix) that the picture stamped `timestamp` is the first to
    // show `shown`, once per change.
    void AnnounceShown(int64_t shown, uint32_t timestamp);
    // False when the picture was not sent (the transition ended on it).
    bool SendFrame(ZvFrameHolder& out, ZvFrameHolder& programme, ZvFrameHolder& second);
    // Fits `source` into `destination` (BGRA of the programme size, any bytes): true when the
    // picture was converted whole.
    bool Scale(const ZvFrameHolder& source, ZvFrameHolder& destination);
    // An I420 picture of exactly the bus size (one that fills it without scaling).
    bool IsBusSizeI420(const CFrameHolder& picture) const;
    // `source` as BGRA of its own size with opaque alpha, in the converter's own picture (valid
    // until the next call); empty when it cannot be converted.
    ZvFrameHolder Convert2RGB32(const ZvFrameHolder& source);
    // Swap and announce; the players are re-linked on the mixer's own thread. Caller holds
    // m_transitionLock.
    void EndTransition(bool timedForm);
    // Brings the players' links to the buses as the switching state names them now (ZvBusLinks),
    // whatever the window switched since the end, and tells a layout the end took off the
    // programme. The mixer's own thread.
    void RelinkAfterTransition(bool layoutOnProgramme);
    // The timed transition's progress at programme time `now`, in ms of its duration (the share
    // a stroke it took over had made counts). Caller holds m_transitionLock.
    uint32_t TimedElapsedLocked(uint32_t now) const;
    // A T-bar stroke stands part way (it draws). Caller holds m_transitionLock.
    bool StrokeUnderWayLocked() const;
    // The timed transition ends, or is dropped, on a stroke it took over: the stroke counts as
    // made. Caller holds m_transitionLock.
    void FinishTakenOverStrokeLocked();
    // Caller holds m_transitionLock.
    void ResetTransitionLocked();
    ZvFrameHolder MakeBlackFrame(uint32_t timestamp);
    void ConnectCutSignals();
    void DisconnectCutSignals();

    ZvPictureFitter m_fitter;         // send thread only
    ZvBgraConverter m_converter;      // send thread only

    // The source the last queued snapshot's programme picture shows (-1: none yet). Written by
    // the clock thread; the end of a transition resets it, as it drops the queued snapshots.
    std::atomic<int64_t> m_shownChannel{-1};
    // The stamp of the last snapshot queued (-1: none yet); written by the clock thread.
    std::atomic<int64_t> m_lastTickStamp{-1};

    std::mutex m_secondLock;
    ZvPicturePicker m_second;         // pictures of the preview bus (channel 5)
    std::mutex m_programmeLock;       // guards the members down to m_sourceSince
    // The pictures of each channel (and of the layout bus) delivering here, of its current source.
    std::map<int64_t, ZvPicturePicker> m_pickers;
    ZvFrameHolder m_lastShown;        // the last snapshot's programme picture (none: black)
    int64_t m_shownSource = -1;       // the programme source of the last snapshot
    uint32_t m_sourceSince = 0;       // stamp of the first snapshot of m_shownSource
    bool m_layoutInTime = false;      // the layout has brought a picture in time since it came on
    // Programme switches made by the end of a transition; written under m_programmeLock.
    std::atomic<uint32_t> m_switches{0};
    std::mutex m_previewLock;
    ZvFrameHolder m_previewFrame;     // latest picture of the preview channel

    std::mutex m_transitionLock;      // guards the members down to m_bTakenOverReversed
    std::unique_ptr<ZvEffectHolder> m_pEffectHolder; // made at the first cut-start event
    uint32_t m_uiDuration = 0;        // ms; 0 = none
    uint32_t m_uiStartTime = 0;       // programme timestamp of the first step; 0 = not started
    bool m_bTBarMode = false;
    bool m_bRunning = false;
    int32_t m_iTBarPos = 0;
    bool m_bTBarFinishArmed = false;
    bool m_bTBarReversed = false;
    int32_t m_iLeverPos = 1;          // the lever's last position as sent (1..100), at rest at 1
    uint32_t m_uiLeadMs = 0;          // ms of the timed transition made before it started (a stroke's share)
    bool m_bStrokeTakenOver = false;  // the timed transition goes on from a T-bar stroke
    bool m_bTakenOverReversed = false; // that stroke ran from 100 back to 1

    ZvBlackSwitch m_black;
    std::atomic<int> m_iBlackMode{kBlackModeBlack};
    std::mutex m_blackLock;
    QImage m_blackPicture;            // RGB32 of the programme size; guarded by m_blackLock

    bool m_bCutConnected = false;     // owner's thread only
};
