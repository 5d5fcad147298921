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
// - The next list is a ZvNextLinks (see there): copy-on-write, changed under a leaf lock of its
//   own that is never held while a next filter runs. AddNext/RemoveNext/ClearNext/MoveNext and
//   snapshots never wait for a delivery to change it.
// - Delivery: DeliverToNext calls InputData of each next filter in list order; a filter unlinked
//   while it runs gets nothing more from it, and one linked meanwhile gets the frame too, after
//   the others. An output moved from one filter to another with MoveNext gets each frame once,
//   each thread's in order, and none lost across the move.
//   DeliverToNextLocked does the same one delivery at a time: deliveries made through it never
//   overlap (a filter that delivers from two threads keeps its next filters' calls in turn).
// - An unlink returns once no delivery of another thread is still inside the filter taken out
//   (also when another unlink had taken it out first), so the owner may delete that filter then.
//   An unlink made from inside a delivery still inside that filter (on the same thread) cannot
//   wait for it: it says so in its result (false) and in the log, and the filter must outlive
//   that delivery. The registry changes lists under its lock and waits after releasing it
//   (DetachNext/DetachAllNext), so a next filter may call into the registry. A move waits for
//   nothing: the filter moved stays linked.
// - InputData runs on the thread of whichever filter or source delivers to it; each subclass
//   guards its own queues and slots.
// - Name, kind and index are set by the owner before Start and read afterwards; the private-copy
//   flag is atomic because upstream fan-out reads it from its own thread.
//
// Deleting a filter that is still registered (Stop forgotten) removes its own
// registry entry, so the registry never points at freed memory. The destructor
// does not unlink the filter from other filters' next lists: that stays the
// owner's duty.
#include "framework/CFrameHolder.h"
#include "framework/ZvNextLinks.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ZvFilter;
using ZvFilterList = ZvNextLinks::List;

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
    // Removes the first occurrence of f (nothing when absent), and returns once no delivery of
    // another thread is still inside f: true then; false when a delivery of the calling thread
    // is still inside f (see above).
    bool RemoveNext(ZvFilter* f);
    bool ClearNext();
    // The same unlinks without their wait, for a caller that must wait after releasing a lock of
    // its own (the registry): Wait() on the result before deleting what was taken out.
    ZvNextLinks::Unlinked DetachNext(ZvFilter* f);
    ZvNextLinks::Unlinked DetachAllNext();
    // Moves f from this filter's next list to that of `to` as one step (ZvNextLinks::Move); never
    // waits for a delivery.
    void MoveNext(ZvFilter* f, ZvFilter* to);
    // The next list as it is now, in list order. The snapshot never changes;
    // later links and unlinks install a new list.
    std::shared_ptr<const ZvFilterList> GetNextSnapshot() const;

protected:
    // Calls InputData of every next filter, in list order, with the same handle (see above).
    void DeliverToNext(ZvFrameHolder& frame);
    // The same, one delivery at a time: a delivery through this call waits for the one before it
    // to finish, so next filters get this filter's frames in turn even when two of its threads
    // deliver. Links and unlinks are not held up by it.
    void DeliverToNextLocked(ZvFrameHolder& frame);
    // One delivery with a step of the subclass's own per next filter (the input filters give
    // private copies first): step(next) for each filter listed now, those `first` takes before
    // the others, skipping any unlinked before its turn (see ZvNextLinks::ForEach). `first` runs
    // under the list's lock and may only read a flag of the filter.
    template <class Step>
    void ForEachNext(Step&& step, ZvNextLinks::FirstRound first = nullptr)
    {
        m_next->ForEach(std::forward<Step>(step), first);
    }

    int32_t m_iKind = 1;                          // free tag (ZVInputFilter stores its kind here)

private:
    QString m_strName;
    int64_t m_llIndex = -1;
    std::atomic<bool> m_bPrivateCopy;
    // Shared with unlinks still waiting, so that their wait outlives this filter safely.
    const std::shared_ptr<ZvNextLinks> m_next;
    std::mutex m_deliveryMutex;                   // DeliverToNextLocked's turn; held while next filters run
};
