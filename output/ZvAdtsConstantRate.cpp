/*
 * Evens out the size of ADTS frames by rewriting each one with filler in front of its end element.
 * Add collects frames until the head is complete, PadHead then fixes the rate from them, and from
 * there each frame passes through PadNext, which works out a target size from running totals.
 * PadTo does the bit work and returns the frame unchanged when it does not recognise the layout.
 * The totals count what PadTo really returned, so a frame left short is made up by later ones.
 * Flush belongs at the end, or a short recording would lose its head.
 */
#include "output/ZvAdtsConstantRate.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kHeaderBytes = 7;
constexpr int kMaxFrameBytes = (1 << 13) - 1;  // the ADTS length field has 13 bits
constexpr int kIdFill = 6;
constexpr int kIdEnd = 7;
// A fill element: 3 bits of id, 4 of count, with a count of 15 an 8-bit escape, then count bytes.
constexpr int kShortCountMax = 14;
// The escape byte holds count - 14, so its highest value, 255, stands for 269 bytes.
constexpr int kLongCountMax = 15 + 255 - 1;
constexpr int64_t kSmallestFillBits = 7;

int64_t FillBits(int count)
{
    // Going from 14 to 15 bytes costs 16 bits, 119 against 135, because the escape byte comes in.
    return count <= kShortCountMax ? 7 + 8 * count : 15 + 8 * count;
}

// The largest fill element of at most `bits`, as its byte count (-1 when none fits).
int LargestFill(int64_t bits)
{
    if (bits >= FillBits(kLongCountMax))
        return kLongCountMax;
    if (bits >= FillBits(kShortCountMax + 1))
        return int((bits - 15) / 8);
    // The cap covers rooms of 120 to 134 bits. With 130, (130 - 7) / 8 gives 15, which would need
    // the escape, so 14 is taken; the 11 bits left then hold an empty element of 7, and 4 remain
    // for alignment.
    if (bits >= kSmallestFillBits)
        return int(std::min<int64_t>((bits - 7) / 8, kShortCountMax));
    return -1;
}

class BitWriter {
public:
    BitWriter(std::vector<uint8_t>& bytes, int64_t at) : m_bytes(bytes), m_at(at) {}
    void Put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i, ++m_at) {
            // Each bit is replaced and its neighbours kept, so writing can begin in the middle of
            // a copied byte. The vector is never grown here; the caller sizes it first.
            uint8_t& byte = m_bytes[size_t(m_at / 8)];
            const int shift = 7 - int(m_at % 8);
            byte = uint8_t((byte & ~(1 << shift)) | (((value >> i) & 1) << shift));
        }
    }
    int64_t At() const { return m_at; }

private:
    std::vector<uint8_t>& m_bytes;
    int64_t m_at;
};

void PutFill(BitWriter& w, int count)
{
    w.Put(kIdFill, 3);
    if (count <= kShortCountMax) {
        w.Put(uint32_t(count), 4);
    } else {
        w.Put(15, 4);
        w.Put(uint32_t(count - 15 + 1), 8);
    }
    // The type byte is part of count: a count of 1 writes only that byte, a count of 3 adds two
    // filler bytes.
    if (count > 0) {
        w.Put(0, 8);  // extension type EXT_FILL, fill nibble 0000
        for (int i = 1; i < count; ++i)
            w.Put(0xA5, 8);
    }
}

} // namespace

// Scaled by 1000 to keep the fraction: 128000 bit/s at 48000 Hz gives 160000 with the headroom, or
// 426666 thousandths of a byte per frame. Unusable input gives 0, which leaves the rate to the
// largest head frame.
ZvAdtsConstantRate::ZvAdtsConstantRate(int sampleRate, int bitRate)
    : m_llNominal1000(sampleRate > 0 && bitRate > 0
                          ? int64_t(bitRate) * kHeadroomPercent / 100 * kSamplesPerFrame * 1000 / 8 / sampleRate
                          : 0)
{
}

ZvAdtsConstantRate::Frames ZvAdtsConstantRate::Add(const uint8_t* frame, int length)
{
    if (m_llRate1000 == 0) {
        m_head.emplace_back(frame, frame + std::max(length, 0));
        return int(m_head.size()) < kHeadFrames ? Frames() : PadHead();
    }
    return Frames{PadNext(std::vector<uint8_t>(frame, frame + std::max(length, 0)))};
}

ZvAdtsConstantRate::Frames ZvAdtsConstantRate::Flush()
{
    return m_llRate1000 == 0 ? PadHead() : Frames();
}

ZvAdtsConstantRate::Frames ZvAdtsConstantRate::PadHead()
{
    int64_t largest = 0;
    for (const std::vector<uint8_t>& frame : m_head)
        largest = std::max<int64_t>(largest, int64_t(frame.size()));
    // At least 1, because 0 means that the rate is not set yet and Add would go on collecting.
    m_llRate1000 = std::max<int64_t>({m_llNominal1000, largest * 1000, 1});
    Frames padded;
    for (const std::vector<uint8_t>& frame : m_head)
        padded.push_back(PadNext(frame));
    m_head.clear();
    return padded;
}

std::vector<uint8_t> ZvAdtsConstantRate::PadNext(const std::vector<uint8_t>& frame)
{
    ++m_llFrames;
    // Taken from the total rather than per frame, so rounding does not pile up: at 426666 the
    // first three frames are due 426, 853 and 1279 bytes, which makes shares of 426, 427 and 426.
    const int64_t due = m_llFrames * m_llRate1000 / 1000;  // bytes the rate gives the frames so far
    const int length = int(frame.size());
    // A frame is never cut: one that is larger than its share keeps its length, and the excess
    // lowers the targets after it.
    const int64_t target = std::clamp<int64_t>(due - m_llBytes, length, kMaxFrameBytes);
    std::vector<uint8_t> padded = PadTo(frame.data(), length, int(target));
    m_llBytes += int64_t(padded.size());
    return padded;
}

std::vector<uint8_t> ZvAdtsConstantRate::PadTo(const uint8_t* frame, int length, int target)
{
    std::vector<uint8_t> out(frame, frame + std::max(length, 0));
    // Also makes sure that all seven header bytes are there before they are read below.
    if (length <= kHeaderBytes || target <= length || target > kMaxFrameBytes)
        return out;
    const bool noCrc = (frame[1] & 1) != 0;
    const int declared = ((frame[3] & 3) << 11) | (frame[4] << 3) | (frame[5] >> 5);
    // Besides the sync bits and the length, this demands a single raw data block, as the low two
    // bits of byte 6 count the additional ones.
    if (frame[0] != 0xFF || (frame[1] & 0xF0) != 0xF0 || !noCrc || declared != length || (frame[6] & 3) != 0)
        return out;
    // The end element is the last thing in the frame: its three set bits, then zeros to the byte.
    int64_t last = int64_t(length) * 8 - 1;
    while (last >= kHeaderBytes * 8 && !(frame[last / 8] & (0x80 >> (last % 8))))
        --last;
    const int64_t end = last - 2;
    if (end < kHeaderBytes * 8)
        return out;
    for (int64_t bit = end; bit <= last; ++bit)
        if (!(frame[bit / 8] & (0x80 >> (bit % 8))))
            return out;
    // Example: a 20-byte frame whose end element starts at bit 155, with a target of 40, has 320 -
    // 155 - 3 = 162 bits of room. An 18-byte fill takes 159, the end element then occupies bits
    // 314 to 316, and three zero bits complete byte 40.
    int64_t room = int64_t(target) * 8 - end - 3;  // for fill elements, before the end element
    if (room < kSmallestFillBits)
        return out;
    out.assign(size_t(target), 0);
    // Copies the byte in which the old end element starts too; the writer then overwrites the old
    // bits from there on.
    std::memcpy(out.data(), frame, size_t((end + 7) / 8));
    BitWriter w(out, end);
    // Whole elements, largest first; fewer than 7 bits left over become the byte alignment.
    for (int count = LargestFill(room); count >= 0; count = LargestFill(room)) {
        PutFill(w, count);
        room -= FillBits(count);
    }
    w.Put(kIdEnd, 3);
    while (w.At() % 8 != 0)
        w.Put(0, 1);
    out.resize(size_t(w.At() / 8));
    const int padded = int(out.size());
    // A reader finds the next frame through this length, so it must match the new size; the masks
    // keep the other header fields that share bytes 3 and 5.
    out[3] = uint8_t((out[3] & 0xFC) | ((padded >> 11) & 3));
    out[4] = uint8_t((padded >> 3) & 0xFF);
    out[5] = uint8_t((out[5] & 0x1F) | ((padded & 7) << 5));
    return out;
}
