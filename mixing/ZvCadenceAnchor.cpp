/*
 * Keeps one process-wide tick grid behind a mutex and works out from it where a bus that runs
 * ahead of that grid begins ticking. Publish and Withdraw change the grid and raise its
 * generation. LeadingStartNow works on a copy fetched through Current and hands back that copy's
 * generation, which MovedSince later compares with the live one to tell whether the start has gone
 * stale.
 */
#include "mixing/ZvCadenceAnchor.h"

#include <mutex>

namespace {

std::mutex g_lock;
const void* g_owner = nullptr;
ZvCadenceAnchor::Grid g_grid;

} // namespace

void ZvCadenceAnchor::Publish(const void* owner, uint64_t originMs, int rate)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_owner = owner;
    g_grid.originMs = originMs;
    g_grid.rate = rate;
    ++g_grid.generation;
}

void ZvCadenceAnchor::Withdraw(const void* owner)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!owner || g_owner != owner)
        return;
    g_owner = nullptr;
    g_grid.originMs = 0;
    g_grid.rate = 0;
    ++g_grid.generation;
}

bool ZvCadenceAnchor::Current(Grid& out)
{
    std::lock_guard<std::mutex> lock(g_lock);
    out = g_grid;
    return g_owner != nullptr;
}

uint64_t ZvCadenceAnchor::LeadingStartNow(int rate, uint64_t now, uint64_t& generation)
{
    Grid grid;
    const bool published = Current(grid);
    generation = grid.generation;
    return published ? LeadingStart(grid, rate, now, kLeadMs) : now;
}

bool ZvCadenceAnchor::MovedSince(uint64_t generation)
{
    Grid grid;
    Current(grid);
    return grid.generation != generation;
}

uint64_t ZvCadenceAnchor::LeadingStart(const Grid& grid, int rate, uint64_t now, uint64_t leadMs)
{
    if (rate <= 0 || grid.rate != rate || grid.originMs < leadMs)
        return now;
    const uint64_t origin = grid.originMs - leadMs;
    if (now <= origin)
        return origin;
    // The grid's tick k is due at origin + k * 1000 / rate (as ZvFrameCadence counts): the first
    // one not before `now`.
    uint64_t k = (now - origin) * uint64_t(rate) / 1000;
    // The division above rounds down, so tick k can still precede `now`: with origin 0, rate 30
    // and now 50, k begins at 1 (33 ms) and moves to 2 (66 ms).
    while (origin + k * 1000 / uint64_t(rate) < now)
        ++k;
    return origin + k * 1000 / uint64_t(rate);
}
