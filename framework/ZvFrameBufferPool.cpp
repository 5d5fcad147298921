#include "framework/ZvFrameBufferPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// The arrays of one size kept for reuse, and the window of takes that decides which stay.
struct OneSize {
    std::vector<uint8_t*> arrays;
    size_t lowWater = 0;  // fewest arrays kept at any moment of the window
    size_t takes = 0;     // takes of this size in the window
};

struct Kept {
    std::mutex lock;
    std::unordered_map<size_t, OneSize> bySize;
    size_t bytes = 0;
};

Kept& TheKept()
{
    // Never destroyed: frames may still be freed by threads that outlive static destruction.
    static Kept* kept = new Kept;
    return *kept;
}

std::atomic<size_t> g_liveBytes{0};
std::atomic<size_t> g_peakLiveBytes{0};

void CountTaken(size_t bytes)
{
    const size_t live = g_liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    size_t peak = g_peakLiveBytes.load(std::memory_order_relaxed);
    while (live > peak && !g_peakLiveBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

uint8_t* MapArray(size_t bytes)
{
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<uint8_t*>(data);
}

void UnmapAll(const std::vector<uint8_t*>& arrays, size_t bytes)
{
    for (uint8_t* data : arrays)
        munmap(data, bytes);
}

// Takes an array of `bytes` out of `same` when there is one (null otherwise), and at the end of a
// window moves the arrays that were never needed in it to `idle`.
uint8_t* TakeKept(Kept& kept, OneSize& same, size_t bytes, std::vector<uint8_t*>& idle)
{
    uint8_t* data = nullptr;
    if (!same.arrays.empty()) {
        data = same.arrays.back();
        same.arrays.pop_back();
        kept.bytes -= bytes;
    }
    same.lowWater = std::min(same.lowWater, same.arrays.size());
    if (++same.takes >= ZvFrameBufferPool::kTrimEveryTakes) {
        idle.assign(same.arrays.begin(), same.arrays.begin() + std::ptrdiff_t(same.lowWater));
        same.arrays.erase(same.arrays.begin(), same.arrays.begin() + std::ptrdiff_t(same.lowWater));
        kept.bytes -= idle.size() * bytes;
        same.takes = 0;
        same.lowWater = same.arrays.size();
    }
    return data;
}

} // namespace

uint8_t* ZvFrameBufferPool::Take(size_t bytes)
{
    if (bytes < kMinPooledBytes)
        return new uint8_t[bytes];
    CountTaken(bytes);
    uint8_t* data = nullptr;
    std::vector<uint8_t*> idle;
    {
        Kept& kept = TheKept();
        std::lock_guard<std::mutex> guard(kept.lock);
        data = TakeKept(kept, kept.bySize[bytes], bytes, idle);
    }
    UnmapAll(idle, bytes);  // outside the lock: the kernel's work, not the pool's
    if (data)
        return data;
    try {
        return MapArray(bytes);
    } catch (const std::bad_alloc&) {
        g_liveBytes.fetch_sub(bytes, std::memory_order_relaxed);
        throw;
    }
}

void ZvFrameBufferPool::Give(uint8_t* data, size_t bytes)
{
    if (!data)
        return;
    if (bytes < kMinPooledBytes) {
        delete[] data;
        return;
    }
    g_liveBytes.fetch_sub(bytes, std::memory_order_relaxed);
    {
        Kept& kept = TheKept();
        std::lock_guard<std::mutex> guard(kept.lock);
        std::vector<uint8_t*>& same = kept.bySize[bytes].arrays;
        if (same.size() < kMaxKeptPerSize && kept.bytes + bytes <= kMaxKeptBytes) {
            same.push_back(data);
            kept.bytes += bytes;
            return;
        }
    }
    munmap(data, bytes);  // outside the lock: the kernel's work, not the pool's
}

size_t ZvFrameBufferPool::KeptBytes()
{
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> guard(kept.lock);
    return kept.bytes;
}

size_t ZvFrameBufferPool::LiveBytes()
{
    return g_liveBytes.load(std::memory_order_relaxed);
}

size_t ZvFrameBufferPool::PeakLiveBytes()
{
    return g_peakLiveBytes.load(std::memory_order_relaxed);
}
