#pragma once
// CEncTaskPool: the encode tasks of the Quick Sync pipeline — one bitstream buffer and one sync
// point each. A task is free while it has no sync point. Tasks are handed out and collected in a
// ring, so access units leave in the order their pictures were submitted; collecting the oldest
// task is the only way finished access units reach the output queue.
//
// An encoded picture starts with a 6-byte access-unit delimiter; it is dropped on the way out
// (checked first: bytes that are not a delimiter are kept).
//
// Thread safety: used by the pipeline's encode thread only; the output queue has its own lock.
#include "encoder/HWEncodeBufferQueue.h"

#include <mfx/mfxstructures.h>

#include <cstdint>
#include <vector>

namespace platform {
class MfxSession;
}

struct EncTask {
    mfxBitstream bs{};
    std::vector<mfxU8> buffer;  // bs.Data points into it
    mfxSyncPoint syncp = nullptr;
};

class CEncTaskPool {
public:
    // The longest wait for one task's picture.
    static constexpr mfxU32 kSyncWaitMs = 1500000;

    // `count` tasks of `bufferSize` bytes each; finished access units go to `output`.
    // -16 (undefined behaviour) for a count or size of 0.
    mfxStatus Init(platform::MfxSession* session, HWEncodeBufferQueue* output, int count, uint32_t bufferSize);
    // The first free task from the oldest one on: -8 without tasks, -9 when all are in flight.
    mfxStatus GetFreeTask(EncTask*& task);
    // Waits for the oldest task's picture and moves its access unit to the output queue: 0; -8
    // without tasks or session, -9 when no task is in flight, else the wait's own status.
    mfxStatus SyncOldestTask();
    // Tasks in flight.
    int InFlight() const;
    void Close();

    // Enlarges a task's buffer to `size` bytes keeping the bytes it holds: -3 when not larger.
    static mfxStatus EnlargeBitstream(EncTask& task, uint32_t size);

private:
    platform::MfxSession* m_session = nullptr;
    HWEncodeBufferQueue* m_output = nullptr;
    std::vector<EncTask> m_tasks;
    size_t m_start = 0;
};
