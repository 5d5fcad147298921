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

// Adds `list` to `lists` once; lists gone meanwhile leave.
void Remember(std::vector<std::weak_ptr<ZvNextLinks>>& lists, const std::shared_ptr<ZvNextLinks>& list)
{
    lists.erase(std::remove_if(lists.begin(), lists.end(), [](const std::weak_ptr<ZvNextLinks>& l) { return l.expired(); }),
                lists.end());
    for (const std::weak_ptr<ZvNextLinks>& l : lists)
        if (l.lock() == list)
            return;
    lists.push_back(list);
}

// The frame a thread's deliveries hand on: a new one for each delivery the thread starts while
// none of its own runs, kept by those nested in it.
std::atomic<uint64_t> g_lastFrame{0};
struct ThreadFrame {
    uint64_t frame = 0;
    int depth = 0;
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

void ZvNextLinks::AddLocked(ZvFilter* f, Record record)
{
    auto changed = std::make_shared<List>(*m_list);
    changed->push_back(f);
    m_list = std::move(changed);
    record.filter = f;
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

bool ZvNextLinks::RemoveLocked(ZvFilter* f, std::vector<std::shared_ptr<ZvNextLinks>>& movedFrom)
{
    for (Delivery* delivery : m_deliveries)
        Drop(delivery->kept, f);
    if (!Listed(*m_list, f))
        return false;
    const Record record = TakeOutLocked(f);
    for (const std::weak_ptr<ZvNextLinks>& list : record.movedFrom)
        if (std::shared_ptr<ZvNextLinks> alive = list.lock())
            if (!Holds(movedFrom, alive))
                movedFrom.push_back(std::move(alive));
    return true;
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
    std::vector<std::shared_ptr<ZvNextLinks>> movedFrom;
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
    std::vector<std::shared_ptr<ZvNextLinks>> movedFrom;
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
        // Fed by both before: it only leaves `from`, as an unlink takes it out.
        std::vector<std::shared_ptr<ZvNextLinks>> movedFrom;
        from.RemoveLocked(f, movedFrom);
        for (const std::shared_ptr<ZvNextLinks>& list : movedFrom)
            Remember(already->movedFrom, list);
        return;
    }
    Record moved = from.TakeOutLocked(f);
    if (moved.lastFrame && !Holds(moved.handedElsewhere, moved.lastFrame))
        moved.handedElsewhere.push_back(moved.lastFrame);
    // A delivery under way along `from` that has not handed f its frame yet still does, wherever
    // it stands: its part along `to` may be over already (a next filter before f in `from`'s list
    // passed the frame on at once). One that keeps f from an earlier move still owes it.
    bool keeps = false;
    for (Delivery* delivery : from.m_deliveries) {
        const bool owes = Holds(delivery->kept, f) ||
                          (delivery->frame != moved.lastFrame && !Holds(moved.handedElsewhere, delivery->frame));
        if (!owes)
            continue;
        if (!Holds(delivery->kept, f))
            delivery->kept.push_back(f);
        if (!Holds(moved.handedElsewhere, delivery->frame))
            moved.handedElsewhere.push_back(delivery->frame);
        keeps = true;
    }
    if (keeps)
        Remember(moved.movedFrom, from.shared_from_this());
    // The newest frames only: those under way now are among them.
    std::sort(moved.handedElsewhere.begin(), moved.handedElsewhere.end());
    if (moved.handedElsewhere.size() > kFramesRemembered)
        moved.handedElsewhere.erase(moved.handedElsewhere.begin(), moved.handedElsewhere.end() - kFramesRemembered);
    moved.lastFrame = 0;
    moved.lastOrder = 0;
    to.AddLocked(f, std::move(moved));
}

ZvNextLinks::Unlinked ZvNextLinks::MakeUnlinked(std::vector<ZvFilter*> await, bool tookOut, const QString& what,
                                                const std::vector<std::shared_ptr<ZvNextLinks>>& movedFrom)
{
    // The lists it was moved from: their deliveries under way drop it, and are waited for.
    for (const std::shared_ptr<ZvNextLinks>& list : movedFrom)
        list->DropKept(await);
    Unlinked unlinked;
    unlinked.m_links.push_back(shared_from_this());
    unlinked.m_links.insert(unlinked.m_links.end(), movedFrom.begin(), movedFrom.end());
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
    if (t_frame.depth++ == 0)
        t_frame.frame = ++g_lastFrame;
    delivery.frame = t_frame.frame;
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
    if (r && r->lastOrder == delivery.order)
        return false;  // handed this frame already, in the other round
    if (!kept) {
        // Moved here from a list that handed it this frame already, or still will.
        if (Holds(r->handedElsewhere, delivery.frame))
            return false;
        // Linked while this delivery ran, and already reached by a later one: too late to be in
        // order.
        if (round == Round::Late && r->lastOrder > delivery.order)
            return false;
    }
    Drop(delivery.kept, next);
    if (r) {
        r->lastFrame = delivery.frame;
        r->lastOrder = std::max(r->lastOrder, delivery.order);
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
    --t_frame.depth;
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
