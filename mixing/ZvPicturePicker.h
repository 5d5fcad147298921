#pragma once
// ZvPicturePicker: which of one source's pictures each tick of a bus mixer shows, chosen by time.
//
// A bus mixer ticks on its own cadence (ZvFrameCadence) while a source delivers on its own clock
// (a channel player releases each picture when it is due, stamped with that due time). Taking the
// newest picture at each tick lets jitter decide whenever a release and a tick fall within a few
// milliseconds of each other: the same picture twice, then one skipped. The picker keeps the
// source's last pictures with their stamps and the time each came, and gives each tick the picture
// whose age at the tick (tick time less stamp) is nearest the age it has locked on:
//  - The first tick after a (re)start locks on the picture nearest `centreMs` old among those that
//    have come by the tick (centreMs is how late the programme's sound is placed, so a picture's
//    sound comes with it, and far enough from 0 that a picture's release jitter does not decide
//    whether it has come), once that picture is no more than kYoungReach source periods younger
//    than the centre (until then, for as long as the centre at most, the tick shows none: see
//    Shown). From then on the locked age follows the ages of what it picks slowly,
//    so a source at the bus's rate is shown one picture per tick with its stamps anywhere within
//    half a source period of the locked age: the phase between the source and the ticks no longer
//    matters, nor jitter below half a period.
//  - A source at another rate gets an even cadence: each tick takes the picture within half a
//    source period of the locked age (50 pictures a second: every second one; 30: one in six is
//    left out, evenly).
//  - A picture that has not come by its tick (its source released it late) leaves the tick with the
//    picture before; the locked age moves one source picture older at once, so the late picture is
//    shown at the next tick instead of being skipped, and the ticks after stay one picture behind:
//    one repeat, no skip.
//  - Locked more than half a bus period older than the centre (after such a late picture, or for
//    a source that drifts against the ticks), the picker aims one source picture newer (one is
//    left out) once a picture that much newer has come at least kComfortMs before each of the last
//    kComfortTicks ticks: it goes back towards the centre only where it will not miss again. A
//    stall that leaves it more than kRelockMs older than the centre locks it anew at once.
// Ticks are given by their due time, so a tick a busy machine made late still takes the picture
// that was due at its time, and pictures that came after that time wait for the next tick. Once a
// tick has taken a picture the older ones can never be shown (ticks never go back): they are let
// go, so that only the picture shown and those after it are held.
//
// Thread safety: none. The mixer that owns it guards it with the lock of its slot.
#include "framework/CFrameHolder.h"

#include <cstddef>
#include <cstdint>
#include <deque>

class ZvPicturePicker {
public:
    // A newer picture has come comfortably when it came at least this long before its tick, at
    // this many ticks in a row.
    static constexpr int32_t kComfortMs = 8;
    static constexpr int kComfortTicks = 12;
    // The first lock waits while the picture nearest the centre is more than this many source
    // periods younger than it (a source that has just started has only its newest pictures). Not
    // half a period: locked at the edge where the ticks aim one newer, stamp jitter alone would
    // bring it back with a skip.
    static constexpr double kYoungReach = 0.75;
    // Locked this much older than the centre, the picker locks on the centre again at once.
    static constexpr double kRelockMs = 250.0;
    // The pictures kept by default: as many (a tick made late still finds the one of its time),
    // and at most kKeptMs older than the newest.
    static constexpr size_t kKeptPictures = 8;
    static constexpr int32_t kKeptMs = 400;
    // The locked age follows the age of each picture picked by this share of the difference.
    static constexpr double kFollow = 1.0 / 16.0;

    // How the ticks treat a picture that had not come by its tick.
    enum class Late {
        // The ticks go on one picture behind (see above): a source on its own clock.
        ShowNext,
        // Each tick takes the picture of its own time or, where that has not come, shows the one
        // before again; a late picture is left out once the next one has come in time. For
        // pictures made for the ticks (a compositor's, of channel pictures whose sound is placed
        // by their own time): one behind, they would stay later than their sound.
        LeaveOut,
    };

    // `periodMs`: the bus's tick period; `centreMs`: the age a picture should have at its tick;
    // `kept`: how many pictures are kept at most (at least 2).
    ZvPicturePicker(double periodMs, double centreMs, size_t kept = kKeptPictures, Late late = Late::ShowNext);

    // A picture of the source came, at `arrival` on the console's clock. A picture of another
    // channel than those kept, or stamped before them (a new time line), starts the source anew.
    void Add(const ZvFrameHolder& picture, uint32_t arrival);
    // The picture for the tick due at `tick`: see above. Empty when none has come by then.
    ZvFrameHolder Pick(uint32_t tick);
    // The newest picture (empty when none).
    ZvFrameHolder Latest() const;
    // What a bus shows at `tick`: for a tick on the cadence (`atDueTime`) Pick, or where none had
    // come by the tick's time (a tick made late) the newest picture at least half a source period
    // older than the centre that has come since (none when there is none: never one ahead of its
    // sound); for a tick off the cadence, the latest.
    ZvFrameHolder Shown(uint32_t tick, bool atDueTime);
    // Forgets what was picked: the next tick locks anew (the source came back on the bus).
    void Restart();
    // Forgets everything.
    void Clear();

    bool IsEmpty() const { return m_pictures.empty(); }
    // The age the picker is locked on (ms; negative before a lock).
    double LockedAge() const { return m_locked ? m_lockedAge : -1.0; }

private:
    struct Kept {
        ZvFrameHolder picture;
        uint32_t stamp;
        uint32_t arrival;
    };

    // The source's spacing of pictures: the median of its last steps between the stamps of
    // pictures that had come by `tick` (the bus's period before it has made one).
    double SourcePeriod(uint32_t tick) const;
    // Index of the kept picture that has come by `tick`, is not older than the last picked, and
    // whose age at `tick` is nearest `age`; -1 when none.
    int Nearest(uint32_t tick, double age) const;
    // Counts the ticks at which a picture half a source period or more newer than the locked age
    // had come at least kComfortMs before `tick`.
    void CountComfort(uint32_t tick, double sourcePeriod);
    // Index of the newest kept picture, whenever it came, not older than the last picked and at
    // least half a source period older than the centre at `tick`; -1 when none.
    int CaughtUp(uint32_t tick) const;
    // Takes the kept picture at `index` as the one shown, letting the older ones go.
    ZvFrameHolder Picked(size_t index);
    static double AgeAt(uint32_t tick, uint32_t stamp) { return double(int32_t(tick - stamp)); }

    const double m_period;
    const double m_centre;
    const size_t m_kept;
    const Late m_late;
    std::deque<Kept> m_pictures;  // oldest first
    struct Step {
        int32_t ms;               // from the picture before
        uint32_t arrival;         // of the later picture
    };
    static constexpr size_t kSteps = 7;
    std::deque<Step> m_steps;     // the last steps between the source's stamps, oldest first
    bool m_locked = false;
    bool m_waiting = false;       // the first lock waits for a picture old enough (kYoungReach)
    uint32_t m_waitingSince = 0;  // the tick it began to wait
    double m_lockedAge = 0.0;
    int m_comfortTicks = 0;       // consecutive ticks a picture a source period newer came comfortably
    bool m_picked = false;
    uint32_t m_pickedStamp = 0;   // stamp of the last picture picked
};
