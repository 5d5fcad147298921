#include "framework/ZvFrameBufferPool.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Kept {
    std::mutex lock;
    std::unordered_map<size_t, std::vector<uint8_t*>> bySize;
    size_t bytes = 0;
};

Kept& TheKept()
{
    // Never destroyed: frames may still be freed by threads that outlive static destruction.
    static Kept* kept = new Kept;
    return *kept;
}

} // namespace

uint8_t* ZvFrameBufferPool::Take(size_t bytes)
{
    if (bytes >= kMinPooledBytes) {
        Kept& kept = TheKept();
        std::lock_guard<std::mutex> guard(kept.lock);
        auto it = kept.bySize.find(bytes);
        if (it != kept.bySize.end() && !it->second.empty()) {
            uint8_t* data = it->second.back();
            it->second.pop_back();
            kept.bytes -= bytes;
            return data;
        }
    }
    return new uint8_t[bytes];
}

void ZvFrameBufferPool::Give(uint8_t* data, size_t bytes)
{
    if (!data)
        return;
    if (bytes >= kMinPooledBytes) {
        Kept& kept = TheKept();
        std::lock_guard<std::mutex> guard(kept.lock);
        std::vector<uint8_t*>& same = kept.bySize[bytes];
        if (same.size() < kMaxKeptPerSize && kept.bytes + bytes <= kMaxKeptBytes) {
            same.push_back(data);
            kept.bytes += bytes;
            return;
        }
    }
    delete[] data;
}

size_t ZvFrameBufferPool::KeptBytes()
{
    Kept& kept = TheKept();
    std::lock_guard<std::mutex> guard(kept.lock);
    return kept.bytes;
}
