/*
 * Collects received bytes in one queue and hands them out as heartbeats or whole frames. Append
 * adds bytes at the end, and Next moves a read offset forward and remembers the length of a
 * half-received frame between calls. Once either of them hits a limit, both refuse work until
 * Reset.
 */
#include "guest/InteractFrameReader.h"

quint32 InteractFrameReader::AnnouncedLength(const char* header)
{
    const auto* u = reinterpret_cast<const uchar*>(header + 2);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

bool InteractFrameReader::Append(const char* data, int size)
{
    if (m_broken)
        return false;
    if (size <= 0)
        return true;
    if (qint64(Queued()) + size > kMaxQueueBytes) {
        m_broken = true;
        return false;
    }
    // Drop what was handed out before growing, so the queue holds only unread bytes.
    if (m_offset > 0 && m_offset >= m_queue.size() / 2) {
        // Waiting until at least half the queue is read keeps the cost of shifting the unread
        // bytes low.
        m_queue.remove(0, m_offset);
        m_offset = 0;
    }
    m_queue.append(data, size);
    return true;
}

InteractFrameReader::Item InteractFrameReader::Next(QByteArray& frame)
{
    if (m_broken)
        return Item::Broken;
    const char* head = m_queue.constData() + m_offset;
    const int queued = Queued();
    if (m_pending < 0 && queued >= 2 && head[0] == 0 && head[1] == 0) {
        m_offset += 2;
        return Item::Heartbeat;
    }
    if (m_pending < 0 && queued >= kHeaderBytes) {
        const quint32 body = AnnouncedLength(head);
        if (body > kMaxBodyBytes) {
            m_broken = true;
            return Item::Broken;
        }
        // Kept across calls, so the header is read once: an announced body of 3 gives 9, and Next
        // returns None until 9 bytes are queued.
        m_pending = qint64(body) + kHeaderBytes;
    }
    if (m_pending < 0 || queued < m_pending)
        return Item::None;
    frame = m_queue.mid(m_offset, int(m_pending));
    m_offset += int(m_pending);
    m_pending = -1;
    if (m_offset == m_queue.size()) {
        m_queue.clear();
        m_offset = 0;
    }
    return Item::Frame;
}

void InteractFrameReader::Reset()
{
    m_queue.clear();
    m_offset = 0;
    m_pending = -1;
    m_broken = false;
}
