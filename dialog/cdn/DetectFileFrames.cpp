/*
 * Reads a recorded stream into memory, one heap-allocated frame at a time, and hands out pointers
 * to the records inside those frames. Load replaces what was held, and both Load and Release
 * invalidate pointers given out earlier.
 */
#include "dialog/cdn/DetectFileFrames.h"

#include "core/ZvLogging.h"

#include <QFile>

#include <cstring>

namespace {

// Builds the value from the highest byte down, whatever the byte order of the machine: 01 02
// followed by six zero bytes gives 513.
int64_t ReadInt64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return int64_t(v);
}

int32_t ReadInt32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace

size_t DetectFileFrames::Load(const QString& path)
{
    m_frames.clear();
    m_fileHeader.fill(0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ZVLOG_WARNING("the test stream %s cannot be opened", qPrintable(path));
        return 0;
    }
    // Read into a local first, so a file shorter than the header leaves the stored one all zero.
    std::array<uint8_t, kFileHeaderSize> header{};
    if (file.read(reinterpret_cast<char*>(header.data()), kFileHeaderSize) == kFileHeaderSize)
        m_fileHeader = header;
    for (;;) {
        auto frame = std::make_unique<Frame>();
        // The regular end of the file also leaves the loop here, with 0 bytes read.
        if (file.read(reinterpret_cast<char*>(frame->header.data()), kFrameHeaderSize) < kFrameHeaderSize)
            break;
        const int32_t length = ReadInt32(frame->header.data() + 16);
        // A length beyond the end of the file is a cut frame: checked before anything is allocated.
        if (length < 0 || length > file.size() - file.pos()) {
            ZVLOG_WARNING("the test stream %s ends in a cut frame (%d bytes announced)", qPrintable(path),
                          int(length));
            break;
        }
        frame->payload.resize(size_t(length));
        if (length > 0 && file.read(reinterpret_cast<char*>(frame->payload.data()), length) < length)
            break;
        frame->record.kind = ReadInt64(frame->header.data());
        frame->record.frameFlag = ReadInt64(frame->header.data() + 8);
        frame->record.size = length;
        frame->record.timestamp = ReadInt64(frame->header.data() + 24);
        // Taken after the resize, which may move the buffer. Moving the unique_ptr below leaves
        // the frame and its payload in place.
        frame->record.data = frame->payload.data();
        m_frames.push_back(std::move(frame));
    }
    return m_frames.size();
}

void DetectFileFrames::Release()
{
    m_frames.clear();
}

std::deque<const CdnTestPacket*> DetectFileFrames::Packets() const
{
    std::deque<const CdnTestPacket*> packets;
    for (const auto& frame : m_frames)
        packets.push_back(&frame->record);
    return packets;
}
