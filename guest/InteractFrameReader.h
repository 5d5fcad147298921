#pragma once
// InteractFrameReader: cuts the interactive server's byte stream into frames.
//
// A server frame is a 6-byte header -- message type (signed 16-bit, big-endian) and body
// length (unsigned 32-bit, big-endian, the body only) -- followed by the body. Two zero bytes
// where a frame would begin are the server's heartbeat (so a frame of type 0 is never seen as a
// frame: its first two bytes are taken as a heartbeat). Bytes arrive in whatever pieces the
// socket hands over; a frame is handed out once its last byte is queued, and several frames in
// one piece come out in order.
//
// Bounds: the server's length field is not trusted. A frame announcing a body longer than
// kMaxBodyBytes, or a queue growing past kMaxQueueBytes, breaks the reader: Next answers Broken
// from then on and the caller drops the connection (the stream can no longer be followed) and
// calls Reset for the next one.
//
//   reader.Append(bytes, n);
//   QByteArray frame;
//   for (auto item = reader.Next(frame); item != Item::None; item = reader.Next(frame)) ...
//
// Not thread-safe: one reader belongs to the thread that reads the connection.
#include <QByteArray>
#include <QtGlobal>

class InteractFrameReader {
public:
    static constexpr int kHeaderBytes = 6;
    static constexpr quint32 kMaxBodyBytes = 1024 * 1024;
    // One frame of the largest size plus a few reads behind it.
    static constexpr int kMaxQueueBytes = int(kMaxBodyBytes) + kHeaderBytes + 64 * 1024;

    enum class Item { None, Heartbeat, Frame, Broken };

    // Queues received bytes. False (and the reader broken) when the queue would exceed its bound.
    bool Append(const char* data, int size);
    // The next complete item: a heartbeat, a whole frame (header included) in `frame`, None when
    // more bytes are needed, Broken after an oversized frame or queue.
    Item Next(QByteArray& frame);
    // Forgets everything queued and mends a broken reader (a new connection starts).
    void Reset();

    // The body length a server frame's header announces (bytes 2 to 5, big-endian).
    static quint32 AnnouncedLength(const char* header);

    int Queued() const { return m_queue.size() - m_offset; }
    bool IsBroken() const { return m_broken; }

private:
    QByteArray m_queue;
    int m_offset = 0;          // bytes of m_queue already handed out
    qint64 m_pending = -1;     // whole length of the frame being collected; -1 none
    bool m_broken = false;
};
