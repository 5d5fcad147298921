/*
 * Builds the bytes of a looping GIF in memory and, on request, stores them in a file. `Encode`
 * writes the header, the palette and the loop block, then turns each frame into palette indices
 * and hands them to `CompressIndices`, whose codes reach the output through `CodeWriter`.
 * `PaletteColour` is the single definition of the palette: the colour table is written from it and
 * the nearest-colour search measures against it, so the two cannot drift apart. The static methods
 * share no state and can be called in any order.
 */
#include "tools/assets/GifWriter.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

// The literals 36, 6 and 51 further down follow from these six levels (6 * 6, 6 and 255 / 5), so
// changing this value means changing them too.
constexpr int kCubeLevels = 6;
constexpr int kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels;  // 216
constexpr int kGreyCount = 256 - kCubeSize;                         // 40

// Rounds a channel value from 0 to 255 to the nearest of the six levels. Adding 127 makes the
// division round: 25 gives 252 / 255 = 0 and 26 gives 257 / 255 = 1.
int CubeLevel(int value)
{
    return (value * (kCubeLevels - 1) + 127) / 255;
}

// GIF stores words low byte first. Bits above the sixteenth are dropped, so values must stay
// within 65535.
void PutWord(QByteArray& out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// Packs codes LSB first and cuts the stream into data sub-blocks of at most 255 bytes.
class CodeWriter
{
public:
    explicit CodeWriter(QByteArray& out) : m_out(out) {}

    // `code` must fit in `bits`. At most 7 bits remain from the call before, so with codes of up
    // to 12 bits the accumulator holds at most 19. Code 256 in 9 bits emits the byte 0 and keeps a
    // single 1 bit, and the next code starts right above it.
    void Put(int code, int bits)
    {
        m_acc |= uint32_t(code) << m_accBits;
        m_accBits += bits;
        while (m_accBits >= 8) {
            PutByte(uint8_t(m_acc & 0xff));
            m_acc >>= 8;
            m_accBits -= 8;
        }
    }

    // Must be called once after the last `Put`, since nothing else writes the leftover bits and
    // the open block. The last byte is filled up with zero bits.
    void Finish()
    {
        if (m_accBits > 0)
            PutByte(uint8_t(m_acc & 0xff));
        FlushBlock();
        m_out.append('\0');  // block terminator
    }

private:
    void PutByte(uint8_t b)
    {
        m_block.push_back(b);
        if (m_block.size() == 255)
            FlushBlock();
    }
    void FlushBlock()
    {
        // An empty block would be written as length 0, which a decoder reads as the end of the
        // data.
        if (m_block.empty())
            return;
        m_out.append(char(m_block.size()));
        m_out.append(reinterpret_cast<const char*>(m_block.data()), int(m_block.size()));
        m_block.clear();
    }

    QByteArray& m_out;
    std::vector<uint8_t> m_block;
    uint32_t m_acc = 0;
    int m_accBits = 0;
};

// Variable-length LZW of 8-bit indices, as GIF decoders expect: the code width grows when the
// next free code no longer fits, and the table starts over (clear code) when it is full.
void CompressIndices(const std::vector<uint8_t>& indices, QByteArray& out)
{
    // Codes 0 to 255 stand for single indices, 256 is clear and 257 is end. New strings therefore
    // start at 258 and the first codes are 9 bits wide.
    constexpr int kMinCodeSize = 8;
    constexpr int kClear = 1 << kMinCodeSize;
    constexpr int kEnd = kClear + 1;
    out.append(char(kMinCodeSize));
    CodeWriter writer(out);

    std::unordered_map<uint32_t, int> table;
    int codeSize = kMinCodeSize + 1;
    int next = kEnd + 1;
    writer.Put(kClear, codeSize);
    // Needs at least one index. `prefix` is the code of the longest known string that ends at the
    // current pixel and has not been written yet.
    int prefix = indices.front();
    for (size_t i = 1; i < indices.size(); ++i) {
        // A prefix is below 4096, so the key takes at most 20 bits and each pair of prefix and
        // index has its own.
        const uint32_t key = (uint32_t(prefix) << 8) | indices[i];
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        writer.Put(prefix, codeSize);
        table.emplace(key, next++);
        // The decoder adds each entry one code later than this loop. The width therefore grows
        // only when `next` reaches 513, after entry 512 was added, and not already at 512.
        if (next > (1 << codeSize) && codeSize < 12)
            ++codeSize;
        if (next == 4096) {
            // The clear code still goes out at the old width, because the decoder narrows its
            // codes only after reading it.
            writer.Put(kClear, codeSize);
            table.clear();
            codeSize = kMinCodeSize + 1;
            next = kEnd + 1;
        }
        prefix = indices[i];
    }
    writer.Put(prefix, codeSize);
    writer.Put(kEnd, codeSize);
    writer.Finish();
}

} // namespace

// Splits a cube index into its base 6 digits. Index 137 is 3 * 36 + 4 * 6 + 5, which gives the
// colour 153, 204, 255.
QRgb GifWriter::PaletteColour(int index)
{
    if (index < kCubeSize) {
        const int r = index / 36, g = (index / 6) % 6, b = index % 6;
        return qRgb(r * 51, g * 51, b * 51);
    }
    // Greys between the cube's own steps.
    const int level = (index - kCubeSize + 1) * 255 / (kGreyCount + 1);
    // Index 216 gives level 6 and index 255 gives 248, so pure black and white come from the cube
    // alone.
    return qRgb(level, level, level);
}

int GifWriter::PaletteIndex(QRgb colour)
{
    const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    // Rounding each channel on its own already finds the nearest cube colour, because the distance
    // is a plain sum over the channels.
    int best = CubeLevel(r) * 36 + CubeLevel(g) * 6 + CubeLevel(b);
    auto distance = [&](int index) {
        const QRgb c = PaletteColour(index);
        return std::abs(qRed(c) - r) + std::abs(qGreen(c) - g) + std::abs(qBlue(c) - b);
    };
    int bestDistance = distance(best);
    // Only nearly neutral colours search the greys. For 100, 100, 100 the cube offers 102 at
    // distance 6, while index 231 is grey 99 at distance 3 and wins. A tie keeps the cube colour.
    if (std::abs(r - g) < 24 && std::abs(g - b) < 24) {
        for (int i = kCubeSize; i < 256; ++i) {
            const int d = distance(i);
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
    }
    return best;
}

// An empty list gives an empty array. The first frame sets the canvas size, and frames of another
// size are stretched to it.
QByteArray GifWriter::Encode(const QVector<QImage>& frames, int delayCs)
{
    QByteArray out;
    if (frames.isEmpty())
        return out;
    const int width = frames.front().width(), height = frames.front().height();

    out.append("GIF89a");
    PutWord(out, width);
    PutWord(out, height);
    out.append(char(0xf7));  // global colour table of 256 entries, 8 bits per primary
    out.append('\0');        // background colour index
    out.append('\0');        // no aspect ratio
    for (int i = 0; i < 256; ++i) {
        const QRgb c = PaletteColour(i);
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    // Loop forever.
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
    // A loop count of 0 means repeating without end.
    PutWord(out, 0);
    out.append('\0');

    for (const QImage& source : frames) {
        // In RGB32 every pixel is one `QRgb`, which the cast of the scan line below relies on.
        const QImage frame = source.convertToFormat(QImage::Format_RGB32).scaled(width, height);
        out.append("\x21\xf9\x04", 3);
        out.append(char(0x04));  // leave the frame in place
        PutWord(out, delayCs);
        out.append('\0').append('\0');
        out.append(char(0x2c));
        PutWord(out, 0);
        PutWord(out, 0);
        PutWord(out, width);
        PutWord(out, height);
        out.append('\0');  // no local table, not interlaced
        std::vector<uint8_t> indices;
        indices.reserve(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < width; ++x)
                indices.push_back(uint8_t(PaletteIndex(line[x])));
        }
        CompressIndices(indices, out);
    }
    out.append(char(0x3b));
    return out;
}

// Returns false for an empty frame list, a file that cannot be opened or a short write. The data
// is tested first, so an empty list leaves an existing file untouched.
bool GifWriter::Write(const QString& path, const QVector<QImage>& frames, int delayCs)
{
    const QByteArray data = Encode(frames, delayCs);
    QFile file(path);
    return !data.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}
