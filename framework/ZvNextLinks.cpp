#include "framework/ZvNextLinks.h"

#include "core/ZvLogging.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

template <class T>
bool Holds(const std::vector<T>& items, const T& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

bool Listed(const ZvNextLinks::List& list, const ZvFilter* f)
{
    return std::find(list.begin(), list.end(), f) != list.end();
}

template <class T>
void Drop(std::vector<T>& items, const T& item)
{
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

// The frame a thread's deliveries hand on: a new one for each delivery the thread starts while
// none of its own runs, kept by those nested in it. The thread's cell holds it while it is on its
// way (0 between them), shared so that a record may outlive the thread.
std::atomic<uint64_t> g_lastFrame{0};
struct ThreadFrame {
    uint64_t frame = 0;
    int depth = 0;
    ZvNextLinks::FrameCell cell = std::make_shared<std::atomic<uint64_t>>(0);
};
thread_local ThreadFrame t_frame;

} // namespace

ZvNextLinks::ZvNextLinks() : m_list(std::make_shared<const List>()) {}

ZvNextLinks::Record* ZvNextLinks::RecordLocked(const ZvFilter* f)
{
    for (Record& r : m_records)
        if (r.filter == f)
            return &r;
    return nullptr;
}

bool ZvNextLinks::Handed(const Record& r, const Delivery& delivery, bool elsewhereToo)
{
    for (const HandedFrame& h : r.handed)
        if (h.order ? h.order == delivery.order : elsewhereToo && h.frame == delivery.frame)
            return true;
    return false;
}

void ZvNextLinks::Forget(Record& r)
{
    r.handed.erase(std::remove_if(r.handed.begin(), r.handed.end(), [](const HandedFrame& h) { return !h.OnItsWay(); }),
                   r.handed.end());
    r.movedFrom.erase(std::remove_if(r.movedFrom.begin(), r.movedFrom.end(),
                                     [](const MovedFrom& m) { return !m.OnItsWay() || m.list.expired(); }),
                      r.movedFrom.end());
}

void ZvNextLinks::Remember(std::vector<MovedFrom>& lists, MovedFrom m)
{
    if (!m.OnItsWay() || m.list.expired())
        return;
    for (const MovedFrom& l : lists)
        if (l.frame == m.frame && !l.list.owner_before(m.list) && !m.list.owner_before(l.list))
            return;
    lists.push_back(std::move(m));
}

void ZvNextLinks::AddLocked(ZvFilter* f, Record record)
{
    auto changed = std::make_shared<List>(*m_list);
    changed->push_back(f);
    m_list = std::move(changed);
    record.filter = f;
    Forget(record);
    m_records.push_back(std::move(record));
}

bool ZvNextLinks::Add(ZvFilter* f)
{
    if (!f)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Listed(*m_list, f))
        return false;
    AddLocked(f, Record());
    return true;
}

ZvNextLinks::Record ZvNextLinks::TakeOutLocked(ZvFilter* f)
{
    auto changed = std::make_shared<List>(*m_list);
    changed->erase(std::find(changed->begin(), changed->end(), f));
    m_list = std::move(changed);
    const auto at = std::find_if(m_records.begin(), m_records.end(), [f](const Record& r) { return r.filter == f; });
    Record record = std::move(*at);
    m_records.erase(at);
    return record;
}

bool ZvNextLinks::RemoveLocked(ZvFilter* f, std::vector<MovedFrom>& movedFrom)
{
    for (Delivery* delivery : m_deliveries)
        Drop(delivery->kept, f);
    if (!Listed(*m_list, f))
        return false;
    Record record = TakeOutLocked(f);
    for (MovedFrom& m : record.movedFrom)
        Remember(movedFrom, std::move(m));
    return true;
}

void ZvNextLinks::LeavingLocked(ZvFilter* f, std::vector<MovedFrom>& movedFrom)
{
    for (Delivery* delivery : m_deliveries)
        if (delivery->inside == f || Holds(delivery->kept, f))
            Remember(movedFrom, MovedFrom{shared_from_this(), delivery->frame, *delivery->cell});
}

void ZvNextLinks::DropKept(const std::vector<ZvFilter*>& filters)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Delivery* delivery : m_deliveries)
        for (ZvFilter* f : filters)
            Drop(delivery->kept, f);
}

ZvNextLinks::Unlinked ZvNextLinks::Remove(ZvFilter* f, const QString& what)
{
    if (!f)
        return Unlinked();
    std::vector<MovedFrom> movedFrom;
    bool tookOut = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        tookOut = RemoveLocked(f, movedFrom);
    }
    // A filter already taken out by another unlink is waited for all the same.
    return MakeUnlinked({f}, tookOut, what, movedFrom);
}

ZvNextLinks::Unlinked ZvNextLinks::Clear(const QString& what)
{
    std::vector<MovedFrom> movedFrom;
    std::vector<ZvFilter*> await;
    bool tookOut = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        tookOut = !m_list->empty();
        const List listed = *m_list;
        for (ZvFilter* f : listed)
            RemoveLocked(f, movedFrom);
        // Every filter a delivery is still inside or keeps is unlisted from now on, whoever took
        // it out.
        await = listed;
        for (Delivery* delivery : m_deliveries) {
            if (delivery->inside && !Holds(await, delivery->inside))
                await.push_back(delivery->inside);
            delivery->kept.clear();
        }
    }
    if (await.empty())
        return Unlinked();
    return MakeUnlinked(std::move(await), tookOut, what, movedFrom);
}

void ZvNextLinks::Move(ZvNextLinks& from, ZvNextLinks& to, ZvFilter* f)
{
    if (!f || &from == &to)
        return;
    std::scoped_lock both(from.m_mutex, to.m_mutex);
    Record* already = to.RecordLocked(f);
    if (!from.RecordLocked(f)) {
        if (!already)
            to.AddLocked(f, Record());
        return;
    }
    if (already) {
        // Fed by both before: it only leaves `from`, as an unlink takes it out; a later unlink
        // still waits for the deliveries along `from` inside it now.
        std::vector<MovedFrom> movedFrom;
        from.RemoveLocked(f, movedFrom);
        from.LeavingLocked(f, movedFrom);
        for (MovedFrom& m : movedFrom)
            Remember(already->movedFrom, std::move(m));
        return;
    }
    Record moved = from.TakeOutLocked(f);
    // A delivery under way along `from` that has not handed f its frame yet still does, wherever
    // it stands: its part along `to` may be over already (a next filter before f in `from`'s list
    // passed the frame on at once). One that keeps f from an earlier move still owes it.
    for (Delivery* delivery : from.m_deliveries) {
        const bool keeps = Holds(delivery->kept, f);
        if (!keeps && Handed(moved, *delivery, true))
            continue;
        if (!keeps)
            delivery->kept.push_back(f);
        moved.handed.push_back(HandedFrame{delivery->frame, *delivery->cell, delivery->order});
    }
    // What `from` handed it, or still will, counts as handed elsewhere along `to`: its deliveries
    // of those frames pass f by.
    for (HandedFrame& h : moved.handed)
        h.order = 0;
    from.LeavingLocked(f, moved.movedFrom);
    to.AddLocked(f, std::move(moved));
}

ZvNextLinks::Unlinked ZvNextLinks::MakeUnlinked(std::vector<ZvFilter*> await, bool tookOut, const QString& what,
                                                const std::vector<MovedFrom>& movedFrom)
{
    Unlinked unlinked;
    unlinked.m_links.push_back(shared_from_this());
    // The lists it was moved from: their deliveries under way drop it, and are waited for.
    for (const MovedFrom& m : movedFrom) {
        std::shared_ptr<ZvNextLinks> list = m.list.lock();
        if (!list || Holds(unlinked.m_links, list))
            continue;
        list->DropKept(await);
        unlinked.m_links.push_back(std::move(list));
    }
    unlinked.m_await = std::move(await);
    unlinked.m_tookOut = tookOut;
    unlinked.m_what = what;
    return unlinked;
}

std::shared_ptr<const ZvNextLinks::List> ZvNextLinks::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_list;
}

std::shared_ptr<const ZvNextLinks::List> ZvNextLinks::Begin(Delivery& delivery)
{
    delivery.thread = std::this_thread::get_id();
    if (t_frame.depth++ == 0) {
        t_frame.frame = ++g_lastFrame;
        t_frame.cell->store(t_frame.frame);
    }
    delivery.frame = t_frame.frame;
    delivery.cell = &t_frame.cell;
    std::lock_guard<std::mutex> lock(m_mutex);
    delivery.order = ++m_lastOrder;
    m_deliveries.push_back(&delivery);
    return m_list;
}

bool ZvNextLinks::Enter(Delivery& delivery, const List* taken, size_t at, ZvFilter* next, Round round,
                        FirstRound first)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked and entered in one step: an unlink either comes first and is seen here, or comes
    // after and finds this delivery inside `next` and waits for it.
    const bool kept = !delivery.kept.empty() && Holds(delivery.kept, next);
    Record* r = nullptr;
    if (m_list.get() == taken && at != kNotListed)
        r = &m_records[at];  // the records keep the list's order
    else if (Listed(*m_list, next))
        r = RecordLocked(next);
    if (!r && !kept)
        return false;
    if (first && round != Round::Late && first(next) != (round == Round::First))
        return false;
    // Handed this frame already in another round, or (unless this delivery owes it the frame)
    // moved here from a list that handed it this frame already, or still will.
    if (r && Handed(*r, delivery, !kept))
        return false;
    Drop(delivery.kept, next);
    if (r) {
        Forget(*r);
        r->handed.push_back(HandedFrame{delivery.frame, *delivery.cell, delivery.order});
    }
    delivery.inside = next;
    return true;
}

void ZvNextLinks::Leave(Delivery& delivery)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    delivery.inside = nullptr;
    if (m_waiting > 0)
        m_left.notify_all();
}

std::shared_ptr<const ZvNextLinks::List> ZvNextLinks::EndUnlessChanged(Delivery& delivery, const List* taken,
                                                                        std::vector<ZvFilter*>& kept)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_list.get() != taken) {
            kept = delivery.kept;
            return m_list;
        }
        m_deliveries.erase(std::find(m_deliveries.begin(), m_deliveries.end(), &delivery));
    }
    if (--t_frame.depth == 0)
        t_frame.cell->store(0);
    return nullptr;
}

bool ZvNextLinks::InsideLocked(const std::vector<ZvFilter*>& await, bool ofThisThread) const
{
    const std::thread::id self = std::this_thread::get_id();
    for (const Delivery* delivery : m_deliveries) {
        if ((delivery->thread == self) == ofThisThread && delivery->inside && Holds(await, delivery->inside))
            return true;
    }
    return false;
}

bool ZvNextLinks::AwaitLeft(const std::vector<ZvFilter*>& await, const QString& what)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (InsideLocked(await, false)) {
        ++m_waiting;
        const auto since = std::chrono::steady_clock::now();
        while (InsideLocked(await, false)) {
            if (m_left.wait_for(lock, kReportEvery) == std::cv_status::timeout && InsideLocked(await, false)) {
                const auto waited =
                    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since);
                ZVLOG_WARNING("%s has waited %lld s for a delivery still inside the filter taken out",
                              qPrintable(what), static_cast<long long>(waited.count()));
            }
        }
        --m_waiting;
    }
    // This thread's own delivery cannot leave while it waits here: the filter stays in use.
    if (!InsideLocked(await, true))
        return true;
    ZVLOG_ERROR("%s returns while a delivery of the same thread is still inside the filter taken out: it must "
                "not be deleted before that delivery returns",
                qPrintable(what));
    return false;
}

bool ZvNextLinks::Unlinked::Wait() const
{
    bool free = true;
    if (m_await.empty())
        return free;
    for (const std::shared_ptr<ZvNextLinks>& links : m_links)
        free = links->AwaitLeft(m_await, m_what) && free;
    return free;
}
