/*
 * Keeps a ring of bitstream buffers between the encoder and the output queue. GetFreeTask lends
 * out a task, the encode call gives it a sync point, and SyncOldestTask waits on that point,
 * copies the bytes out and frees the task. m_start marks the oldest task in flight, and both
 * methods work from it, which keeps the output in submission order.
 */
#include "encoder/CEncTaskPool.h"

#include "platform/MfxSession.h"

#include <cstring>

namespace {

constexpr int32_t kAudLength = 6;

// 00 00 00 01 09 xx: an access-unit delimiter NAL unit with its 4-byte start code.
bool StartsWithAud(const mfxU8* bytes, mfxU32 length)
{
    // The length is tested first, so no byte past the data is read. The mask keeps the five type
    // bits of the NAL header: 0x09 and 0x29 both give type 9.
    return length >= mfxU32(kAudLength) && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 1 &&
           (bytes[4] & 0x1F) == 9;
}

} // namespace

mfxStatus CEncTaskPool::Init(platform::MfxSession* session, HWEncodeBufferQueue* output, int count,
                             uint32_t bufferSize)
{
    if (count <= 0 || bufferSize == 0)
        return MFX_ERR_UNDEFINED_BEHAVIOR;
    m_session = session;
    m_output = output;
    m_tasks = std::vector<EncTask>(size_t(count));
    for (EncTask& task : m_tasks) {
        task.buffer.resize(bufferSize);
        task.bs.Data = task.buffer.data();
        task.bs.MaxLength = bufferSize;
    }
    m_start = 0;
    return MFX_ERR_NONE;
}

mfxStatus CEncTaskPool::GetFreeTask(EncTask*& task)
{
    task = nullptr;
    if (m_tasks.empty())
        return MFX_ERR_NOT_INITIALIZED;
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        // With four tasks, m_start 2 and tasks 2 and 3 in flight, the search tries 2, 3, then 0
        // and returns 0.
        EncTask& candidate = m_tasks[(m_start + i) % m_tasks.size()];
        if (!candidate.syncp) {
            task = &candidate;
            return MFX_ERR_NONE;
        }
    }
    return MFX_ERR_NOT_FOUND;
}

mfxStatus CEncTaskPool::SyncOldestTask()
{
    if (m_tasks.empty() || !m_session)
        return MFX_ERR_NOT_INITIALIZED;
    EncTask& task = m_tasks[m_start];
    if (!task.syncp)
        return MFX_ERR_NOT_FOUND;
    const mfxStatus sts = m_session->SyncOperation(task.syncp, kSyncWaitMs);
    // A failed wait leaves the sync point and m_start alone, so the task still counts as in
    // flight.
    if (sts != MFX_ERR_NONE)
        return sts;

    const mfxU8* bytes = task.bs.Data + task.bs.DataOffset;
    mfxU32 length = task.bs.DataLength;
    if (StartsWithAud(bytes, length)) {
        bytes += kAudLength;
        length -= kAudLength;
    }
    if (m_output)
        m_output->Push(std::make_unique<HWEncodeBuffer>(bytes, int32_t(length), int64_t(task.bs.TimeStamp),
                                                        int64_t(task.bs.FrameType)));
    task.bs.DataOffset = 0;
    task.bs.DataLength = 0;
    task.syncp = nullptr;
    // Moves on to the next task in flight. If there is none, the walk goes full circle and m_start
    // ends where it began.
    for (size_t step = 0; step < m_tasks.size(); ++step) {
        m_start = (m_start + 1) % m_tasks.size();
        if (m_tasks[m_start].syncp)
            break;
    }
    return MFX_ERR_NONE;
}

int CEncTaskPool::InFlight() const
{
    int n = 0;
    for (const EncTask& task : m_tasks)
        n += task.syncp ? 1 : 0;
    return n;
}

void CEncTaskPool::Close()
{
    // Frees the buffers too, so task pointers handed out earlier are invalid from here on.
    m_tasks.clear();
    m_start = 0;
}

mfxStatus CEncTaskPool::EnlargeBitstream(EncTask& task, uint32_t size)
{
    if (size <= task.bs.MaxLength)
        return MFX_ERR_UNSUPPORTED;
    std::vector<mfxU8> larger(size);
    // Copy before the swap, while bs.Data still points into the old buffer. The bytes move to the
    // front, which is why DataOffset becomes 0.
    if (task.bs.DataLength > 0)
        memcpy(larger.data(), task.bs.Data + task.bs.DataOffset, task.bs.DataLength);
    task.buffer.swap(larger);
    task.bs.Data = task.buffer.data();
    task.bs.DataOffset = 0;
    task.bs.MaxLength = size;
    return MFX_ERR_NONE;
}
