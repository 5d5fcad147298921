/*
 * Builds the packet as a list of 10-bit samples and then packs them into the luma positions of the
 * line, with all checks made before the buffer is touched.
 */
#include "output/ZvAncillaryPacketWriter.h"

#include <cstring>
#include <vector>

size_t ZvAncillaryPacketWriter::WordsFor(int count)
{
    // Three flag words, then DID, SDID and count, the data and the checksum. Nine data bytes make
    // 16 samples; the last, number 15, falls on word 10, so 11 words are needed.
    const int samples = 3 + 3 + count + 1;
    const int last = samples - 1;
    return size_t(2 * (last / 3) + (last % 3 == 0 ? 1 : 2));
}

uint16_t ZvAncillaryPacketWriter::WithParity(uint8_t value)
{
    int ones = 0;
    // Each step clears the lowest set bit. 0x51 has three, so bit 8 is set and the result is
    // 0x151.
    for (uint8_t v = value; v; v &= uint8_t(v - 1)) ++ones;
    const uint16_t bit8 = (ones & 1) ? 1 : 0;
    return uint16_t(value | (bit8 << 8) | ((bit8 ^ 1) << 9));
}

size_t ZvAncillaryPacketWriter::Write(uint32_t* words, size_t bufferWords, uint8_t did, uint8_t sdid,
                                      const uint8_t* data, int count)
{
    if (!words || !data || count < 1 || count > 255) return 0;
    const size_t needed = WordsFor(count);
    if (bufferWords < needed) return 0;

    std::vector<uint16_t> samples = {0x000, 0x3FF, 0x3FF, WithParity(did), WithParity(sdid),
                                     WithParity(uint8_t(count))};
    for (int i = 0; i < count; ++i) samples.push_back(WithParity(data[i]));
    uint32_t sum = 0;
    // Starts at 3 because the flag words are not part of the sum.
    for (size_t i = 3; i < samples.size(); ++i) sum += samples[i] & 0x1FF;
    sum %= 512;
    samples.push_back(uint16_t(sum | (((sum >> 8) & 1) ^ 1) << 9));

    // The samples are merged in with OR, so old contents must go first.
    std::memset(words, 0, needed * sizeof(uint32_t));
    for (size_t p = 0; p < samples.size(); ++p) {
        const uint32_t s = samples[p] & 0x3FF;
        switch (p % 3) {
        case 0: words[2 * (p / 3)] |= s << 10; break;
        case 1: words[2 * (p / 3) + 1] |= s; break;
        default: words[2 * (p / 3) + 1] |= s << 20; break;
        }
    }
    return needed;
}
