#pragma once
// ZvTotalFilterMap: the process-wide registry of started filters, keyed by name
// (ordered as QString compares). The main window, bus hosts and channel strips
// link and unlink filters through it by (prefix, index) pairs; a cut or a change
// of source is a re-linking of named filters here. Filters are not owned.
//
// The instance: GetInstance creates it on first use (thread-safe) and it lives
// until the process ends; it is never destroyed, so filters deleted during
// static destruction can still reach it. The main window calls GetInstance in
// its constructor so the registry exists from then on; tests and tools without
// a main window simply call GetInstance (or start a filter).
//
// Threads and locks: every operation may be called from any thread. m_mutex (non-recursive)
// guards the map and is held only to find filters and change their next lists, which never
// waits for a delivery (see ZvNextLinks). An unlink waits for the deliveries still inside the
// filter taken out after releasing m_mutex: a delivery may therefore call into the registry, and
// no thread waiting for the registry waits for a delivery, a disk or a window. A move waits for
// nothing (the filter stays linked). An unlink made from inside a delivery still inside the
// filter it takes out cannot wait for it: its result says so (and the log), and that filter must
// outlive the delivery. Lock order: m_mutex first, then a filter's next-list lock (a leaf; a move
// takes two at once). Link operations log at WARNING, and so do a link that cannot be made (an
// end not registered) and a second filter refused under a held name. A filter without a name is
// not registered.
//
// A name belongs to the filter that registered it until that filter leaves: a second filter
// started under a held name stays unregistered (it would otherwise take links meant for the
// first, or drop the first's entry when it stops), and a filter's Stop or destruction removes
// only entries that point at it.
#include "framework/ZvNextLinks.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class ZvFilter;

class ZvTotalFilterMap {
public:
    static ZvTotalFilterMap* GetInstance();
    virtual ~ZvTotalFilterMap();
    ZvTotalFilterMap(const ZvTotalFilterMap&) = delete;
    ZvTotalFilterMap& operator=(const ZvTotalFilterMap&) = delete;

    // Inserts (f's name, f) when the name is free: 0. The same filter again: 0, nothing changes.
    // A name held by another filter: the entry stays, the refusal is logged at WARNING ("have
    // the filter : <name>"), and -1.
    int AddFilter(ZvFilter* f);
    // Erases every entry that points at f, whatever name f has now (a filter renamed after its
    // start still leaves). Returns the number erased. Filters leave through this.
    int RemoveFilter(ZvFilter* f);
    // Erases the entry under the name only when it points at f.
    void RemoveFilterIfSame(const QString& name, ZvFilter* f);
    // The filter registered under MakeName(prefix, index), or null.
    ZvFilter* GetFilter(const QString& prefix, int32_t index);
    ZvFilter* GetFilter(const QString& name);

    // Links B (or f) after A. 0 when linked (also when already linked),
    // -1 when A (or B) is not registered; then nothing changes and the failure is logged.
    int AddFilterNext(const QString& prefixA, int32_t indexA, const QString& prefixB, int32_t indexB);
    int AddFilterNext(const QString& prefixA, int32_t indexA, ZvFilter* f);
    int AddFilterNext(const QString& nameA, ZvFilter* f); // f need not be registered
    // Unlinks; 0 when both ends are registered (also when they were not linked), once no
    // delivery of another thread is inside B any more; kStillInUse when a delivery of the calling
    // thread still is (an unlink from inside B's own delivery: B must outlive it); -1 when an end
    // is not registered (not logged: nothing was linked).
    int RemoveFilterNext(const QString& prefixA, int32_t indexA, const QString& prefixB, int32_t indexB);
    int RemoveFilterNext(const QString& prefixA, int32_t indexA, ZvFilter* f);
    int RemoveFilterNext(const QString& nameA, ZvFilter* f);
    // Moves f from A's next list to B's as one step (ZvFilter::MoveNext): f gets each frame once
    // and in order across the move, also the frame on its way between A and B as it moves. An
    // output moves so between a filter and one further down its chain (delayed live switched on
    // and off). Waits for no delivery: one under way along A may still hand f its frame after
    // this returns. A not registered: f is only linked after B. 0 when done, -1 when B is not
    // registered (nothing changes; logged).
    int MoveFilterNext(const QString& prefixA, int32_t indexA, const QString& prefixB, int32_t indexB, ZvFilter* f);
    // Empties the next list of the filter registered under the name, if any. False when a
    // delivery of the calling thread is still inside a filter taken out.
    bool ClearNext(const QString& name);
    // Removes f from the next list of every registered filter; returns the names of the filters
    // that listed it, in name order. A filter about to be deleted is first cut off this way: when
    // this returns no registered filter delivers to it, nor is a delivery of another thread still
    // inside it. `stillInUse`, when given, tells whether a delivery of the calling thread is.
    QStringList UnlinkFromAll(ZvFilter* f, bool* stillInUse = nullptr);
    // Empties the next list of every registered filter, in name order. False as ClearNext.
    bool ClearAllNext();

    // What an unlink returns when the calling thread's own delivery is still inside the filter.
    static constexpr int kStillInUse = 1;

protected:
    ZvTotalFilterMap() = default;

private:
    // Callers hold m_mutex.
    ZvFilter* FindLocked(const QString& name) const;
    void LogUnmade(const QString& nameA, const QString& nameB) const;
    bool LinkLocked(const QString& nameA, ZvFilter* f);
    bool UnlinkLocked(const QString& nameA, ZvFilter* f, ZvNextLinks::Unlinked& unlinked);
    // The waits of unlinks made under m_mutex; called after releasing it. False when one of them
    // found a delivery of the calling thread still inside.
    static bool WaitForAll(const std::vector<ZvNextLinks::Unlinked>& unlinked);

    std::map<QString, ZvFilter*> m_mapFilters; // guarded by m_mutex; QString order
    mutable std::mutex m_mutex;
    // Tests hold m_mutex from a thread of their own to show that nothing else waits for it.
    friend class ZvRegistryLockHolder;
};
