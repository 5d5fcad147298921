#include "framework/ZvNextLinks.h"

#include "core/ZvLogging.h"

#include <algorithm>
#include <utility>

namespace {

bool Listed(const ZvNextLinks::List& list, const ZvFilter* f)
{
    return std::find(list.begin(), list.end(), f) != list.end();
}

} // namespace

ZvNextLinks::ZvNextLinks() : m_list(std::make_shared<const List>()) {}

bool ZvNextLinks::Add(ZvFilter* f)
{
    if (!f)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Listed(*m_list, f))
        return false;
    auto changed = std::make_shared<List>(*m_list);
    changed->push_back(f);
    m_list = std::move(changed);
    return true;
}

ZvNextLinks::Unlinked ZvNextLinks::Remove(ZvFilter* f, const QString& what)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const List& current = *m_list;
    const auto at = std::find(current.begin(), current.end(), f);
    if (at == current.end())
        return Unlinked();
    auto changed = std::make_shared<List>(current);
    changed->erase(changed->begin() + (at - current.begin()));
    return Replace(std::move(changed), {f}, what);
}

ZvNextLinks::Unlinked ZvNextLinks::Clear(const QString& what)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_list->empty())
        return Unlinked();
    std::vector<ZvFilter*> gone(m_list->begin(), m_list->end());
    return Replace(std::make_shared<const List>(), std::move(gone), what);
}

ZvNextLinks::Unlinked ZvNextLinks::Replace(std::shared_ptr<const List> list, std::vector<ZvFilter*> gone,
                                           const QString& what)
{
    m_list = std::move(list);
    Unlinked unlinked;
    unlinked.m_links = shared_from_this();
    unlinked.m_gone = std::move(gone);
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
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deliveries.push_back(&delivery);
    return m_list;
}

bool ZvNextLinks::Enter(Delivery& delivery, const List* taken, ZvFilter* next)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked and entered in one step: an unlink either comes first and is seen here, or comes
    // after and finds this delivery inside `next` and waits for it.
    if (m_list.get() != taken && !Listed(*m_list, next))
        return false;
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

std::shared_ptr<const ZvNextLinks::List> ZvNextLinks::EndUnlessChanged(Delivery& delivery, const List* taken)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_list.get() != taken)
        return m_list;
    m_deliveries.erase(std::find(m_deliveries.begin(), m_deliveries.end(), &delivery));
    return nullptr;
}

bool ZvNextLinks::AnotherInsideLocked(const std::vector<ZvFilter*>& gone) const
{
    const std::thread::id self = std::this_thread::get_id();
    for (const Delivery* delivery : m_deliveries) {
        // This thread's own delivery cannot leave while it waits here; it skips what was taken
        // out from now on, so it is not waited for.
        if (delivery->thread != self && delivery->inside && Listed(gone, delivery->inside))
            return true;
    }
    return false;
}

void ZvNextLinks::AwaitLeft(const std::vector<ZvFilter*>& gone, const QString& what)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!AnotherInsideLocked(gone))
        return;
    ++m_waiting;
    const auto since = std::chrono::steady_clock::now();
    while (AnotherInsideLocked(gone)) {
        if (m_left.wait_for(lock, kReportEvery) == std::cv_status::timeout && AnotherInsideLocked(gone)) {
            const auto waited =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since);
            ZVLOG_WARNING("%s has waited %lld s for a delivery still inside the filter taken out",
                          qPrintable(what), static_cast<long long>(waited.count()));
        }
    }
    --m_waiting;
}

void ZvNextLinks::Unlinked::Wait() const
{
    if (m_links && !m_gone.empty())
        m_links->AwaitLeft(m_gone, m_what);
}
