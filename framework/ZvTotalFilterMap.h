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
// Threads and locks: every operation may be called from any thread and holds
// m_mutex (non-recursive) for its whole run. Lock order: m_mutex first, then a
// filter's next-list mutex (link/unlink/clear run inside registry operations).
// Code holding any filter's next-list mutex must not call into the registry.
// Link operations log at WARNING; a duplicate AddFilter logs at INFO.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <mutex>

class ZvFilter;

class ZvTotalFilterMap {
public:
    static ZvTotalFilterMap* GetInstance();
    virtual ~ZvTotalFilterMap();
    ZvTotalFilterMap(const ZvTotalFilterMap&) = delete;
    ZvTotalFilterMap& operator=(const ZvTotalFilterMap&) = delete;

    // Inserts (f's name, f) when the name is free; otherwise keeps the existing
    // entry and logs "have the filter : <name>". Returns 0.
    int AddFilter(ZvFilter* f);
    // Erases the entry under the name, whichever filter it points to. Returns 0.
    int RemoveFilter(const QString& name);
    // Erases the entry under the name only when it points at f (a filter's
    // destructor uses this so it never removes another filter's entry).
    void RemoveFilterIfSame(const QString& name, ZvFilter* f);
    // The filter registered under MakeName(prefix, index), or null.
    ZvFilter* GetFilter(const QString& prefix, int32_t index);
    ZvFilter* GetFilter(const QString& name);

    // Links B (or f) after A. 0 when linked (also when already linked),
    // -1 when A (or B) is not registered; then nothing changes.
    int AddFilterNext(const QString& prefixA, int32_t indexA, const QString& prefixB, int32_t indexB);
    int AddFilterNext(const QString& prefixA, int32_t indexA, ZvFilter* f);
    int AddFilterNext(const QString& nameA, ZvFilter* f); // f need not be registered
    // Unlinks; 0 when both ends are registered (also when they were not linked),
    // -1 otherwise.
    int RemoveFilterNext(const QString& prefixA, int32_t indexA, const QString& prefixB, int32_t indexB);
    int RemoveFilterNext(const QString& prefixA, int32_t indexA, ZvFilter* f);
    int RemoveFilterNext(const QString& nameA, ZvFilter* f);
    // Empties the next list of the filter registered under the name, if any.
    void ClearNext(const QString& name);
    // Removes f from the next list of every registered filter; returns the names of the filters
    // that listed it, in name order. A filter about to be deleted is first cut off this way, so
    // no registered filter delivers to it afterwards (a filter that delivers under its next-list
    // mutex has also finished any delivery to f when this returns).
    QStringList UnlinkFromAll(ZvFilter* f);
    // Empties the next list of every registered filter, in name order.
    void ClearAllNext();

protected:
    ZvTotalFilterMap() = default;

private:
    // Callers hold m_mutex.
    ZvFilter* FindLocked(const QString& name) const;
    bool LinkLocked(const QString& nameA, ZvFilter* f);
    bool UnlinkLocked(const QString& nameA, ZvFilter* f);

    std::map<QString, ZvFilter*> m_mapFilters; // guarded by m_mutex; QString order
    mutable std::mutex m_mutex;
};
