/*
 * Maps names to filters and changes which filter feeds which, resolving names and editing next
 * lists under one lock. Public calls build names from prefix and index, take the lock, then use
 * the helpers ending in Locked, which take no lock themselves because the mutex is not recursive.
 * Linking and moving finish under the lock. Unlinking has two phases: the detach under the lock
 * yields an Unlinked token, and the token is waited on once the lock is released. The map holds
 * plain pointers, so a filter must be removed here before it is deleted.
 */
#include "framework/ZvTotalFilterMap.h"

#include "core/ZvLogging.h"
#include "framework/ZvFilter.h"



ZvTotalFilterMap* ZvTotalFilterMap::GetInstance()
{
    // Deliberately never deleted: the registry lives until the process ends.
    static ZvTotalFilterMap* const s_instance = new ZvTotalFilterMap();
    return s_instance;
}

ZvTotalFilterMap::~ZvTotalFilterMap() = default;

int ZvTotalFilterMap::AddFilter(ZvFilter* f)
{
    // A filter without a name is linked by pointer only; nobody can find it by name.
    if (!f || f->GetName().isEmpty())
        return 0;
    // The key is the name as it stands now; a later rename of the filter does not move its entry.
    const QString name = f->GetName();
    std::lock_guard<std::mutex> lock(m_mutex);
    // emplace leaves an existing entry untouched and returns an iterator to it, so the pointer
    // comparison below tells a repeated registration (0) from a name clash (-1).
    const auto inserted = m_mapFilters.emplace(name, f);
    if (inserted.second || inserted.first->second == f)
        return 0;
    ZVLOG_WARNING("have the filter : %s (another filter holds the name; this one stays unregistered)",
                  qPrintable(name));
    return -1;
}

int ZvTotalFilterMap::RemoveFilter(ZvFilter* f)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int erased = 0;
    // Searches by pointer through the whole map, since the key may differ from the filter's
    // present name. erase hands back the following iterator, so only the other branch advances.
    for (auto it = m_mapFilters.begin(); it != m_mapFilters.end();) {
        if (it->second == f) {
            it = m_mapFilters.erase(it);
            ++erased;
        } else {
            ++it;
        }
    }
    return erased;
}

void ZvTotalFilterMap::RemoveFilterIfSame(const QString& name, ZvFilter* f)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapFilters.find(name);
    if (it != m_mapFilters.end() && it->second == f)
        m_mapFilters.erase(it);
}

ZvFilter* ZvTotalFilterMap::GetFilter(const QString& prefix, int32_t index)
{
    // No lock here: the overload called takes it, and locking twice on one thread would deadlock.
    return GetFilter(ZvFilter::MakeName(prefix, index));
}

// The lock ends with the return, so the pointer is not protected afterwards; the caller must know
// that the filter stays alive while using it.
ZvFilter* ZvTotalFilterMap::GetFilter(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return FindLocked(name);
}

// Only one end is named: with both missing the message blames nameA, and nameB is blamed only when
// nameA is found.
void ZvTotalFilterMap::LogUnmade(const QString& nameA, const QString& nameB) const
{
    // A link asked for by name that cannot be made leaves the graph other than the switching
    // believes it is: say which end is missing. (An unlink of what is not there changes nothing,
    // and resets unlink every kind of source a row may have had: those go unlogged.)
    const bool hasA = FindLocked(nameA) != nullptr;
    ZVLOG_WARNING("addFilterNext %s , %s failed: %s is not registered", qPrintable(nameA), qPrintable(nameB),
                  qPrintable(hasA ? nameB : nameA));
}

ZvFilter* ZvTotalFilterMap::FindLocked(const QString& name) const
{
    auto it = m_mapFilters.find(name);
    return it == m_mapFilters.end() ? nullptr : it->second;
}

// Accepts a null f, so callers can pass a lookup result straight in and get false for either
// missing end.
bool ZvTotalFilterMap::LinkLocked(const QString& nameA, ZvFilter* f)
{
    ZvFilter* a = FindLocked(nameA);
    if (!a || !f)
        return false;
    a->AddNext(f);
    return true;
}

// On false, `unlinked` is left as the caller made it and no list has changed.
bool ZvTotalFilterMap::UnlinkLocked(const QString& nameA, ZvFilter* f, ZvNextLinks::Unlinked& unlinked)
{
    ZvFilter* a = FindLocked(nameA);
    if (!a || !f)
        return false;
    unlinked = a->DetachNext(f);
    return true;
}

int ZvTotalFilterMap::AddFilterNext(const QString& prefixA, int32_t indexA, const QString& prefixB,
                                    int32_t indexB)
{
    const QString nameA = ZvFilter::MakeName(prefixA, indexA);
    const QString nameB = ZvFilter::MakeName(prefixB, indexB);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!LinkLocked(nameA, FindLocked(nameB))) {
        LogUnmade(nameA, nameB);
        return -1;
    }
    ZVLOG_WARNING("addFilterNext %s , %s", qPrintable(nameA), qPrintable(nameB));
    return 0;
}

int ZvTotalFilterMap::AddFilterNext(const QString& prefixA, int32_t indexA, ZvFilter* f)
{
    return AddFilterNext(ZvFilter::MakeName(prefixA, indexA), f);
}

int ZvTotalFilterMap::AddFilterNext(const QString& nameA, ZvFilter* f)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!LinkLocked(nameA, f)) {
        LogUnmade(nameA, f ? f->GetName() : QStringLiteral("(none)"));
        return -1;
    }
    // f is not null here, because LinkLocked has refused a null one.
    ZVLOG_WARNING("addFilterNext %s , %s", qPrintable(nameA), qPrintable(f->GetName()));
    return 0;
}

int ZvTotalFilterMap::RemoveFilterNext(const QString& prefixA, int32_t indexA, const QString& prefixB,
                                       int32_t indexB)
{
    const QString nameA = ZvFilter::MakeName(prefixA, indexA);
    const QString nameB = ZvFilter::MakeName(prefixB, indexB);
    // Declared outside the inner block so that it outlives the lock guard and can be waited on
    // after the mutex is free.
    ZvNextLinks::Unlinked unlinked;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!UnlinkLocked(nameA, FindLocked(nameB), unlinked))
            return -1;
        ZVLOG_WARNING("removeFilterNext %s , %s", qPrintable(nameA), qPrintable(nameB));
    }
    return unlinked.Wait() ? 0 : kStillInUse;
}

int ZvTotalFilterMap::RemoveFilterNext(const QString& prefixA, int32_t indexA, ZvFilter* f)
{
    return RemoveFilterNext(ZvFilter::MakeName(prefixA, indexA), f);
}

int ZvTotalFilterMap::RemoveFilterNext(const QString& nameA, ZvFilter* f)
{
    ZvNextLinks::Unlinked unlinked;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!UnlinkLocked(nameA, f, unlinked))
            return -1;
        ZVLOG_WARNING("removeFilterNext %s , %s", qPrintable(nameA), qPrintable(f->GetName()));
    }
    return unlinked.Wait() ? 0 : kStillInUse;
}

int ZvTotalFilterMap::MoveFilterNext(const QString& prefixA, int32_t indexA, const QString& prefixB, int32_t indexB,
                                     ZvFilter* f)
{
    const QString nameA = ZvFilter::MakeName(prefixA, indexA);
    const QString nameB = ZvFilter::MakeName(prefixB, indexB);
    std::lock_guard<std::mutex> lock(m_mutex);
    ZvFilter* a = FindLocked(nameA);
    ZvFilter* b = FindLocked(nameB);
    // Only B and f are required. A is tested later, since without it there is no link to take over
    // and a plain link after B is enough.
    if (!b || !f) {
        LogUnmade(nameB, f ? f->GetName() : QStringLiteral("(none)"));
        return -1;
    }
    if (a) {
        a->MoveNext(f, b);
        ZVLOG_WARNING("moveFilterNext %s -> %s , %s", qPrintable(nameA), qPrintable(nameB), qPrintable(f->GetName()));
    } else {
        b->AddNext(f);
        ZVLOG_WARNING("addFilterNext %s , %s", qPrintable(nameB), qPrintable(f->GetName()));
    }
    return 0;
}

bool ZvTotalFilterMap::ClearNext(const QString& name)
{
    ZvNextLinks::Unlinked unlinked;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (ZvFilter* f = FindLocked(name))
            unlinked = f->DetachAllNext();
    }
    return unlinked.Wait();
}

QStringList ZvTotalFilterMap::UnlinkFromAll(ZvFilter* f, bool* stillInUse)
{
    QStringList feeders;
    // Set before the null check so that the caller's flag is defined on every return path.
    if (stillInUse)
        *stillInUse = false;
    if (!f)
        return feeders;
    std::vector<ZvNextLinks::Unlinked> unlinked;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_mapFilters) {
            // A list that no longer holds f is waited for all the same: another unlink may have
            // taken it out while a delivery along it is still inside f.
            ZvNextLinks::Unlinked one = entry.second->DetachNext(f);
            // Only filters that really listed f are reported, though the token is kept for waiting
            // in either case.
            if (one.TookOut()) {
                feeders.append(entry.first);
                ZVLOG_WARNING("removeFilterNext %s , %s", qPrintable(entry.first), qPrintable(f->GetName()));
            }
            unlinked.push_back(std::move(one));
        }
    }
    const bool free = WaitForAll(unlinked);
    if (stillInUse)
        *stillInUse = !free;
    return feeders;
}

bool ZvTotalFilterMap::ClearAllNext()
{
    std::vector<ZvNextLinks::Unlinked> unlinked;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The tokens are collected first and waited on together, so every list is already empty
        // when the first wait begins.
        for (const auto& entry : m_mapFilters)
            unlinked.push_back(entry.second->DetachAllNext());
    }
    return WaitForAll(unlinked);
}

bool ZvTotalFilterMap::WaitForAll(const std::vector<ZvNextLinks::Unlinked>& unlinked)
{
    bool free = true;
    // Wait stands left of && so that it runs for each token. With results true, false, true, free
    // goes true, false, false, yet the third wait still happens; the other order would skip it and
    // return with a delivery possibly still under way.
    for (const ZvNextLinks::Unlinked& one : unlinked)
        free = one.Wait() && free;
    return free;
}
