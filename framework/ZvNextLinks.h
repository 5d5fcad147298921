#pragma once
// ZvNextLinks: a filter's list of next filters and the deliveries under way along it.
//
// The list is copy-on-write: a change installs a new vector, so a delivery takes the list as it
// is with one reference-count increment, and a link or unlink never waits for a delivery to
// change it. A delivery (ForEach) calls its step for each next filter in list order, with no lock
// held while the next filter runs; before each step it makes sure that filter is still linked, so
// a filter unlinked while the delivery runs (on any thread, even from inside that delivery) gets
// nothing more from it.
//
// Frames and deliveries: a delivery hands on one frame. What a thread delivers from inside it (a
// next filter that passes the frame on at once, or stands in for it) belongs to the same frame:
// every delivery a thread starts while none of its own is under way begins a new frame, and the
// deliveries nested in it belong to that frame: what a filter hands on from inside a delivery
// stands for the frame it was handed (the delay's copy or stand-in), while queued frames go out
// from the filters' own threads. Each list also counts its deliveries in the order they begin.
//
// The guarantee, for a filter that stays linked: it gets each frame once, a thread's frames in
// the order that thread delivered them, and none is lost, across links and moves, in every
// interleaving of deliveries, links and moves. Frames of different threads have no order between
// them: a filter listed throughout gets them as they come, and so does one linked or moved in.
//
// A filter linked while a delivery runs gets that frame too, after the others (an output moved up
// a chain would otherwise miss the frame that was between the two ends as it moved), also when
// another thread's later frame has reached it meanwhile, as it would a filter listed throughout.
//
// Move takes a filter out of one list and into another as one step, so that the guarantee holds
// across the move, whichever way the two lists lie in a chain and wherever the filter stands in
// them: a frame that begins along either after the move reaches it along the new one only; a
// delivery under way along the old one as it moves still hands it that frame, unless it has done
// so already; and the new one skips for it every frame the old one handed it or still will. Each
// list remembers, per listed filter, every frame it handed that filter while that frame is still
// on its way (its thread's outermost delivery has not returned), and of which of its deliveries;
// a move hands these to the new list with the frames the old one still owes it. Frames on their
// way are few (one per delivering thread), so what is remembered stays small; a frame no longer
// on its way can reach no filter again and is forgotten. Linked to the new list first and
// unlinked from the old one after, the filter got the frame twice when the old list had already
// handed it on; unlinked first, it missed every frame that passed while the unlink waited. A
// move does not wait for any delivery (the filter stays linked): deliveries under way along the
// old list may still hand it their frame, or still be inside it, after it returns, and a later
// unlink from the new list waits for them too.
//
// An unlink (Remove, Clear) changes the list at once and hands back an Unlinked: its Wait returns
// once no delivery of another thread is still inside a filter taken out, and none still to hand it
// a frame since a move (those drop it) -- also when another thread had taken the filter out
// first, so of two unlinks of one filter neither returns before the deliveries inside it have
// left. The wait is made apart from the change so that a caller may change lists under a lock of
// its own and wait after releasing it (the registry does: a delivery may then call into the
// registry while an unlink waits for it). A delivery of the waiting thread itself cannot leave
// while that thread waits: an unlink made from inside a delivery still inside a filter it takes
// out (directly or further down the same thread's calls) does not wait for it, and Wait then
// returns false and logs an error: that filter is still in use and must outlive the delivery.
// Otherwise Wait returns true, nothing delivered along this list (nor along one the filter was
// moved from) reaches the filters taken out any more, and their owner may delete them. A wait
// that lasts says so in the log every few seconds, naming what it waits for, instead of hanging
// silently.
//
// Threads and locks: every method may be called on any thread: deliveries on the media threads
// (a source's reader, a player's or mixer's thread, the delay's), links, moves and unlinks on the
// window's thread or the registry's callers. m_mutex is a leaf lock, held only to read or change
// the list, its records and those of the deliveries under way, never while a next filter runs;
// only Move holds two of them, both taken at once (std::scoped_lock). A thread's frame cell is an
// atomic written only by that thread and read under any list's lock. The
// object is shared (std::shared_ptr) by its filter, by the unlinks still waiting and (weakly) by
// the lists a filter was moved to, so a wait stays safe even if the filter it unlinked from is
// deleted meanwhile.
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ZvFilter;

class ZvNextLinks : public std::enable_shared_from_this<ZvNextLinks> {
public:
    using List = std::vector<ZvFilter*>;
    // The frame a thread is delivering now, 0 between its deliveries; shared by what remembers it.
    using FrameCell = std::shared_ptr<std::atomic<uint64_t>>;
    // Whether a next filter has its turn in a delivery's first round (see ForEach); called under
    // m_mutex, so it may only read a flag of the filter.
    using FirstRound = bool (*)(ZvFilter*);

    // What one unlink took out, and the wait for the deliveries still inside it.
    class Unlinked {
    public:
        Unlinked() = default;
        // Returns once no delivery of another thread is inside a filter to wait for: true then,
        // or false (logged) when a delivery of the calling thread itself is still inside one.
        // At once when there is none.
        bool Wait() const;
        // Whether the unlink took a filter out of the list (one already gone is only waited for).
        bool TookOut() const { return m_tookOut; }

    private:
        friend class ZvNextLinks;
        std::vector<std::shared_ptr<ZvNextLinks>> m_links;  // the list changed, then those moved from
        std::vector<ZvFilter*> m_await;                     // compared only, never called
        bool m_tookOut = false;
        QString m_what;
    };

    ZvNextLinks();
    ZvNextLinks(const ZvNextLinks&) = delete;
    ZvNextLinks& operator=(const ZvNextLinks&) = delete;

    // Appends f unless it is listed already (false then, and for null).
    bool Add(ZvFilter* f);
    // Takes out the first occurrence of f; when it is not listed, only waits for the deliveries
    // still inside it. `what` names the unlink in the log, should its wait last.
    Unlinked Remove(ZvFilter* f, const QString& what);
    // Takes out every filter; the wait covers every filter a delivery is still inside.
    Unlinked Clear(const QString& what);
    // Takes f out of `from` and appends it to `to` (only links it there when `from` does not list
    // it; only unlinks it from `from`, as Remove does, when `to` lists it already) as one step, as
    // described above. Nothing when f is null or the two are one list.
    static void Move(ZvNextLinks& from, ZvNextLinks& to, ZvFilter* f);
    // The list as it is now; it never changes afterwards.
    std::shared_ptr<const List> Snapshot() const;

    // One delivery: step(next) for each filter listed now, in list order, skipping any unlinked
    // before its turn comes; then for each filter linked while it ran and each moved away that it
    // is still to hand its frame, as described above. With `first`, the listed filters it takes
    // have their turns in list order first, then the others. No lock is held while step runs.
    template <class Step>
    void ForEach(Step&& step, FirstRound first = nullptr)
    {
        Delivery delivery;
        std::shared_ptr<const List> list = Begin(delivery);
        for (Round round : {Round::First, Round::Second}) {
            if (round == Round::First && !first)
                continue;
            for (size_t at = 0; at < list->size(); ++at) {
                ZvFilter* next = (*list)[at];
                if (!Enter(delivery, list.get(), at, next, round, first))
                    continue;
                step(next);
                Leave(delivery);
            }
        }
        // Rare: the list changed meanwhile. Each filter is offered the frame once: those linked
        // since, and those moved away that this delivery is still to hand its frame.
        std::vector<ZvFilter*> offered(list->begin(), list->end());
        std::vector<ZvFilter*> kept;
        for (std::shared_ptr<const List> newer; (newer = EndUnlessChanged(delivery, list.get(), kept));) {
            list = std::move(newer);
            for (const List* filters : {list.get(), static_cast<const List*>(&kept)}) {
                for (ZvFilter* next : *filters) {
                    if (std::find(offered.begin(), offered.end(), next) != offered.end())
                        continue;
                    offered.push_back(next);
                    if (!Enter(delivery, list.get(), kNotListed, next, Round::Late, first))
                        continue;
                    step(next);
                    Leave(delivery);
                }
            }
        }
    }

    // How often a lasting wait logs.
    static constexpr std::chrono::seconds kReportEvery{2};

private:
    // One delivery under way: its thread, its frame and that thread's cell, its place in the
    // order of this list's deliveries, the next filter it is inside (null between them), and the
    // filters moved away from this list while it ran that it is still to hand its frame.
    struct Delivery {
        std::thread::id thread;
        uint64_t frame = 0;
        const FrameCell* cell = nullptr;
        uint64_t order = 0;
        ZvFilter* inside = nullptr;
        std::vector<ZvFilter*> kept;
    };
    // A frame a listed filter was handed while that frame is on its way: by the delivery `order`
    // along this list, or (order 0) along a list it was moved from, which handed it or still will.
    struct HandedFrame {
        uint64_t frame = 0;
        FrameCell cell;
        uint64_t order = 0;
        bool OnItsWay() const { return cell->load() == frame; }
    };
    // A list the filter was moved from whose delivery of `frame` may still hand it that frame or
    // be inside it: an unlink waits for that list's deliveries too, while the frame is on its way.
    struct MovedFrom {
        std::weak_ptr<ZvNextLinks> list;
        uint64_t frame = 0;
        FrameCell cell;
        bool OnItsWay() const { return cell->load() == frame; }
    };
    // What this list knows of one listed filter.
    struct Record {
        ZvFilter* filter = nullptr;
        std::vector<HandedFrame> handed;
        std::vector<MovedFrom> movedFrom;
    };

    // A delivery's turns: the listed filters `first` takes, the other listed ones (all of them
    // without `first`), then the filters linked or moved away meanwhile.
    enum class Round { First, Second, Late };

    static constexpr size_t kNotListed = size_t(-1);

    std::shared_ptr<const List> Begin(Delivery& delivery);
    // False when `next` (at `at` in `taken`, or kNotListed) has been unlinked since `taken` was
    // the list (and is not kept), does not have its turn in this round, or must not have this
    // frame (see above).
    bool Enter(Delivery& delivery, const List* taken, size_t at, ZvFilter* next, Round round, FirstRound first);
    void Leave(Delivery& delivery);
    // Ends the delivery when the list is still `taken`; otherwise the list as it is now, and in
    // `kept` the filters moved away that the delivery is still to hand its frame.
    std::shared_ptr<const List> EndUnlessChanged(Delivery& delivery, const List* taken, std::vector<ZvFilter*>& kept);
    // Whether r was handed the delivery's frame by that delivery, or (elsewhereToo) along a list
    // it was moved from.
    static bool Handed(const Record& r, const Delivery& delivery, bool elsewhereToo);
    // Drops what concerns frames no longer on their way.
    static void Forget(Record& r);
    // Adds m unless known already or no longer on its way.
    static void Remember(std::vector<MovedFrom>& lists, MovedFrom m);
    // Callers hold m_mutex.
    Record* RecordLocked(const ZvFilter* f);
    void AddLocked(ZvFilter* f, Record record);
    // Takes f out of the list and hands back its record; f is listed.
    Record TakeOutLocked(ZvFilter* f);
    // Takes f out (when listed), and out of what the deliveries under way keep; the lists it had
    // been moved from go to `movedFrom`, whose deliveries must drop it too.
    bool RemoveLocked(ZvFilter* f, std::vector<MovedFrom>& movedFrom);
    // This list, to `movedFrom`, for each delivery under way inside f or still to hand it its frame.
    void LeavingLocked(ZvFilter* f, std::vector<MovedFrom>& movedFrom);
    // The deliveries under way drop `filters` from what they keep (another list's unlink).
    void DropKept(const std::vector<ZvFilter*>& filters);
    Unlinked MakeUnlinked(std::vector<ZvFilter*> await, bool tookOut, const QString& what,
                          const std::vector<MovedFrom>& movedFrom);
    bool InsideLocked(const std::vector<ZvFilter*>& await, bool ofThisThread) const;
    bool AwaitLeft(const std::vector<ZvFilter*>& await, const QString& what);

    mutable std::mutex m_mutex;
    std::condition_variable m_left;            // a delivery left a next filter, or ended
    std::shared_ptr<const List> m_list;        // never null; not owned, in the order added
    std::vector<Record> m_records;             // one per listed filter, in list order
    std::vector<Delivery*> m_deliveries;       // under way, on any thread
    uint64_t m_lastOrder = 0;                  // of the latest delivery begun
    int m_waiting = 0;                         // unlinks waiting on m_left
};
