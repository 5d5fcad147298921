#pragma once
// ZvNextLinks: a filter's list of next filters and the deliveries under way along it.
//
// The list is copy-on-write: a change installs a new vector, so a delivery takes the list as it
// is with one reference-count increment, and a link or unlink never waits for a delivery to
// change it. A delivery (ForEach) calls its step for each next filter in list order, with no lock
// held while the next filter runs; before each step it makes sure that filter is still linked, so
// a filter unlinked while the delivery runs (on any thread, even from inside that delivery) gets
// nothing more from it. A filter linked while the delivery runs gets it too, after the others: an
// output moved up a chain (linked to a filter before unlinked from one after it) would otherwise
// miss the frame that was between the two when it moved, linked too late for the pass of the one
// and unlinked too early for the pass of the other.
//
// An unlink (Remove, Clear) changes the list at once and hands back an Unlinked: its Wait returns
// once no delivery of another thread is still inside a filter taken out. After the wait, nothing
// delivered along this list reaches those filters, and their owner may delete them. The wait is
// made apart from the change so that a caller may change lists under a lock of its own and wait
// after releasing it (the registry does: a delivery may then call into the registry while an
// unlink waits for it). A delivery of the waiting thread itself (an unlink made from inside a
// delivery along the same list) is not waited for: it skips the filters taken out from then on.
// A wait that lasts says so in the log every few seconds, naming what it waits for, instead of
// hanging silently.
//
// Threads and locks: every method may be called on any thread. m_mutex is a leaf lock, held only
// to read or change the list and the records of the deliveries under way, never while a next
// filter runs. The object is shared (std::shared_ptr) by its filter and by the unlinks still
// waiting, so a wait stays safe even if the filter it unlinked from is deleted meanwhile.
#include <QString>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ZvFilter;

class ZvNextLinks : public std::enable_shared_from_this<ZvNextLinks> {
public:
    using List = std::vector<ZvFilter*>;

    // What one unlink took out, and the wait for the deliveries still inside it.
    class Unlinked {
    public:
        Unlinked() = default;
        // Returns once no delivery of another thread is inside a filter taken out; at once when
        // none was taken out.
        void Wait() const;
        bool Empty() const { return m_gone.empty(); }

    private:
        friend class ZvNextLinks;
        std::shared_ptr<ZvNextLinks> m_links;
        std::vector<ZvFilter*> m_gone;  // compared only, never called
        QString m_what;
    };

    ZvNextLinks();
    ZvNextLinks(const ZvNextLinks&) = delete;
    ZvNextLinks& operator=(const ZvNextLinks&) = delete;

    // Appends f unless it is listed already (false then, and for null).
    bool Add(ZvFilter* f);
    // Takes out the first occurrence of f (nothing when absent). `what` names the unlink in the
    // log, should its wait last.
    Unlinked Remove(ZvFilter* f, const QString& what);
    // Takes out every filter.
    Unlinked Clear(const QString& what);
    // The list as it is now; it never changes afterwards.
    std::shared_ptr<const List> Snapshot() const;

    // One delivery: step(next) for each filter listed now, in list order, skipping any unlinked
    // before its turn comes; then for each filter linked while it ran. No lock is held while step
    // runs.
    template <class Step>
    void ForEach(Step&& step)
    {
        Delivery delivery;
        std::shared_ptr<const List> list = Begin(delivery);
        for (ZvFilter* next : *list) {
            if (!Enter(delivery, list.get(), next))
                continue;
            step(next);
            Leave(delivery);
        }
        // Rare: the list changed meanwhile. Each filter is offered the frame once.
        std::vector<ZvFilter*> offered;
        for (std::shared_ptr<const List> newer; (newer = EndUnlessChanged(delivery, list.get()));) {
            if (offered.empty())
                offered.assign(list->begin(), list->end());
            list = std::move(newer);
            for (ZvFilter* next : *list) {
                if (std::find(offered.begin(), offered.end(), next) != offered.end())
                    continue;
                offered.push_back(next);
                if (!Enter(delivery, list.get(), next))
                    continue;
                step(next);
                Leave(delivery);
            }
        }
    }

    // How often a lasting wait logs.
    static constexpr std::chrono::seconds kReportEvery{2};

private:
    // One delivery under way: its thread, and the next filter it is inside (null between them).
    struct Delivery {
        std::thread::id thread = std::this_thread::get_id();
        ZvFilter* inside = nullptr;
    };

    std::shared_ptr<const List> Begin(Delivery& delivery);
    // False when `next` has been unlinked since `taken` was the list.
    bool Enter(Delivery& delivery, const List* taken, ZvFilter* next);
    void Leave(Delivery& delivery);
    // Ends the delivery when the list is still `taken`; otherwise the list as it is now.
    std::shared_ptr<const List> EndUnlessChanged(Delivery& delivery, const List* taken);
    Unlinked Replace(std::shared_ptr<const List> list, std::vector<ZvFilter*> gone, const QString& what);
    // Caller holds m_mutex.
    bool AnotherInsideLocked(const std::vector<ZvFilter*>& gone) const;
    void AwaitLeft(const std::vector<ZvFilter*>& gone, const QString& what);

    mutable std::mutex m_mutex;
    std::condition_variable m_left;            // a delivery left a next filter, or ended
    std::shared_ptr<const List> m_list;        // never null; not owned, in the order added
    std::vector<Delivery*> m_deliveries;       // under way, on any thread
    int m_waiting = 0;                         // unlinks waiting on m_left
};
