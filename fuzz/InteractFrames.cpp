// Random bytes as what the interactive server sends the console: cut into frames by the
// reader in blocks whose sizes the input chooses, each frame read as a server message. The
// reader's promises are checked on the way: every frame is its header plus the length it
// announces, never more than the bound; the queue never holds more than its bound; the same
// bytes in one block and in small blocks give the same frames and heartbeats.
//
// Input layout: byte 0 picks the block size (1..256), the rest is the stream.
#include "guest/InteractFrameReader.h"
#include "guest/InteractMessages.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Feeds the stream in blocks of `block` bytes; the items in order ("" for a heartbeat).
QList<QByteArray> Read(const char* bytes, size_t length, size_t block, bool& broken)
{
    InteractFrameReader reader;
    QList<QByteArray> items;
    broken = false;
    for (size_t at = 0; at < length && !broken; at += block) {
        const size_t n = std::min(block, length - at);
        if (!reader.Append(bytes + at, int(n))) {
            broken = true;
            break;
        }
        QByteArray frame;
        for (;;) {
            const InteractFrameReader::Item item = reader.Next(frame);
            if (item == InteractFrameReader::Item::None)
                break;
            if (item == InteractFrameReader::Item::Broken) {
                broken = true;
                break;
            }
            if (item == InteractFrameReader::Item::Heartbeat) {
                items << QByteArray();
                continue;
            }
            if (frame.size() < InteractFrameReader::kHeaderBytes)
                abort();
            const quint32 body = InteractFrameReader::AnnouncedLength(frame.constData());
            if (body > InteractFrameReader::kMaxBodyBytes ||
                quint32(frame.size()) != InteractFrameReader::kHeaderBytes + body)
                abort();
            InteractServerMessage message;
            if (!InteractMessages::ParseServerFrame(frame, message))
                abort();
            items << frame;
        }
        if (reader.Queued() > InteractFrameReader::kMaxQueueBytes)
            abort();
    }
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t block = size_t(data[0]) + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    bool brokenInBlocks = false;
    bool brokenWhole = false;
    const QList<QByteArray> inBlocks = Read(bytes, length, block, brokenInBlocks);
    const QList<QByteArray> whole = Read(bytes, length, length == 0 ? 1 : length, brokenWhole);
    // Whole, the reader stops at the first oversized frame; in blocks it got as far. Up to
    // there both saw the same items.
    const int common = std::min(inBlocks.size(), whole.size());
    for (int i = 0; i < common; ++i)
        if (inBlocks.at(i) != whole.at(i))
            abort();
    if (!brokenInBlocks && !brokenWhole && inBlocks.size() != whole.size())
        abort();
    return 0;
}
