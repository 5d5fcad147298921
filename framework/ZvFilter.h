#pragma once
// ZvFilter: the base of every media node (input filters, players, mixers, the
// audio mixer, the delay filter, CG overlays, encoders and outputs). A filter
// receives frames through InputData and pushes what it produces to its next
// filters. Filters find each other by name through ZvTotalFilterMap: Start
// registers the filter under its name (refused, with a warning, while another
// filter holds it), Stop removes this filter's own entry and never another's.
//
// Name: prefix + "-" + index in lower-case hexadecimal ("input-64", "PIP-b",
// "rtmp-1a"); a negative index is written as its 64-bit two's complement in
// sixteen digits ("dbaudio-ffffffffff000000").
//
// Usage: construct, SetName, Start (registers), link; to remove: unlink (or clear
// the lists holding it), Stop, delete.
//
// Threads and locks:
// - m_mutexNext (non-recursive) guards m_listNext. AddNext/RemoveNext/ClearNext
//   and snapshots take it briefly. The list itself is copy-on-write: a change
//   installs a new vector, so a snapshot is one reference-count increment and a
//   delivery in progress keeps iterating the list it started with.
// - Lock order: the registry mutex (ZvTotalFilterMap) first, then a filter's
//   m_mutexNext. Never start a registry operation (Start, Stop, any
//   ZvTotalFilterMap call) while holding any filter's m_mutexNext -- which
//   includes code running inside a delivery made under that mutex.
// - InputData runs on the thread of whichever filter or source delivers to it;
//   each subclass guards its own queues and slots.
// - Delivery: DeliverToNext sends to a snapshot of the list, without the mutex
//   (links changed meanwhile take effect with the next frame). A subclass that
//   must make an unlink wait for the delivery in progress (the players) uses
//   DeliverToNextLocked, which holds m_mutexNext while the next filters run.
// - Name, kind and index are set by the owner before Start and read afterwards;
//   the private-copy flag is atomic because upstream fan-out reads it from its
//   own thread.
//
// Deleting a filter that is still registered (Stop forgotten) removes its own
// registry entry, so the registry never points at freed memory. The destructor
// does not unlink the filter from other filters' next lists: that stays the
// owner's duty.
#include "framework/CFrameHolder.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ZvFilter;
using ZvFilterList = std::vector<ZvFilter*>;

class ZvFilter : public QObject {
public:
    explicit ZvFilter(bool bPrivateCopy = false);
    ~ZvFilter() override;

    // Registers the filter (ZvTotalFilterMap::AddFilter; refused while another filter holds
    // the name); returns 0. Subclasses start their own threads first, then call this.
    virtual int Start();
    // Removes this filter's registry entry (none under another filter's name); returns 0.
    // Subclasses stop their threads first, then call this.
    virtual int Stop();
    virtual void OutputData(ZvFrameHolder& frame);
    virtual void SetPrivateCopy(bool bPrivateCopy);
    virtual bool IsPrivateCopy();
    // Accepts one frame; returns 0 (a filter that refuses a frame may return -1).
    virtual int InputData(ZvFrameHolder& frame) = 0;
    virtual int ProcessFrame(ZvFrameHolder& frame);
    virtual bool HasPendingData();
    virtual ZvFrameHolder PopVideoFrame();
    virtual ZvFrameHolder PopAudioFrame();
    virtual bool IsVideoQueueEmpty();
    virtual bool IsAudioQueueEmpty();

    // The name rule shared by SetName and the registry.
    static QString MakeName(const QString& prefix, int32_t index);

    void SetName(const QString& prefix, int32_t index);
    // Sets the name unchanged; the index member stays.
    void SetFilterName(const QString& name);
    QString GetName() const;
    int32_t GetKind() const;
    int64_t GetIndex() const;

    // Appends f unless already listed (a filter is listed at most once).
    void AddNext(ZvFilter* f);
    // Removes the first occurrence of f; nothing when absent. A filter that waits for its
    // deliveries (see AwaitDeliveriesUsing) returns only once no delivery still reaches f.
    void RemoveNext(ZvFilter* f);
    void ClearNext();
    // The next list as it is now, in list order. The snapshot never changes;
    // later links and unlinks install a new list.
    std::shared_ptr<const ZvFilterList> GetNextSnapshot() const;

protected:
    // Calls InputData of every filter of a snapshot of the next list, in list
    // order, with the same handle; m_mutexNext is not held while they run.
    void DeliverToNext(ZvFrameHolder& frame);
    // The same while holding m_mutexNext, so an unlink returns only after the
    // delivery in progress. The next filters must not touch the registry.
    void DeliverToNextLocked(ZvFrameHolder& frame);
    // Called by RemoveNext and ClearNext, outside m_mutexNext, with the list just replaced. A
    // filter that delivers from snapshots on several threads at once and whose next filters are
    // deleted right after their unlink (the input filters: a channel's recording writers) waits
    // here until no delivery still uses that list. Nothing by default.
    virtual void AwaitDeliveriesUsing(const ZvFilterList* replaced) { (void)replaced; }

    // A subclass that must iterate its next filters under the lock does
    //     std::lock_guard<std::mutex> lock(m_mutexNext);
    //     for (ZvFilter* next : *m_listNext) ...
    // and must not touch the registry meanwhile.
    mutable std::mutex m_mutexNext;               // guards the m_listNext pointer
    std::shared_ptr<const ZvFilterList> m_listNext; // never null; not owned, in the order added
    int32_t m_iKind = 1;                          // free tag (ZVInputFilter stores its kind here)

private:
    QString m_strName;
    int64_t m_llIndex = -1;
    std::atomic<bool> m_bPrivateCopy;
};
