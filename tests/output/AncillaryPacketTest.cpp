// The ancillary packet of the DeckLink playout, word by word in the 10-bit line buffer.
#include "output/ZvAncillaryPacketWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the packed line buffer from three sides: a full nine-byte packet against literal words,
// the counts and buffer sizes that are refused, and the parity and checksum arithmetic. Samples
// sit in the luma positions, so words alternate between one sample in bits 10-19 and two in bits
// 0-9 and 20-29. The tests share no state and can run in any order.
TEST(AncillaryPacket, ProgrammePacketIsElevenWordsAndLeavesTheRestOfTheLine)
{
    std::vector<uint32_t> line(64, 0xDEADBEEF);
    const size_t written = ZvAncillaryPacketWriter::Write(line.data(), line.size(), ZvAncillaryPacketWriter::kDid,
                                                          ZvAncillaryPacketWriter::kSdid,
                                                          ZvAncillaryPacketWriter::kUserData, 9);
    // Three header words, DID, SDID, count, nine data bytes and the checksum make 16 samples; two
    // words carry three, so 15 fill ten words and the last needs an eleventh.
    ASSERT_EQ(written, 11u);
    // 0x00054400 is DID 0x151 shifted left by 10; 0x20900253 holds SDID 0x253 low and count 0x209
    // high.
    const std::vector<uint32_t> expected = {0x00000000, 0x3FF003FF, 0x00054400, 0x20900253, 0x00080000, 0x20000107,
                                            0x00080000, 0x10700101, 0x00040400, 0x20000200, 0x0006F400};
    EXPECT_EQ(std::vector<uint32_t>(line.begin(), line.begin() + 11), expected);
    for (size_t i = 11; i < line.size(); ++i) EXPECT_EQ(line[i], 0xDEADBEEFu) << "word " << i;
}

TEST(AncillaryPacket, CountsOutsideOneTo255AndShortBuffersWriteNothing)
{
    // Longer than the largest count tried, 256.
    const std::vector<uint8_t> data(300, 0x11);
    struct Case {
        int count;
        size_t bufferWords;
        size_t expected;
    };
    // One data byte makes 8 samples, hence 6 words: a buffer of 5 is refused, 6 just fits.
    for (const Case c : {Case{0, 512, 0}, Case{256, 512, 0}, Case{-1, 512, 0}, Case{1, 5, 0}, Case{1, 6, 6},
                         Case{255, 512, ZvAncillaryPacketWriter::WordsFor(255)}, Case{9, 10, 0}}) {
        SCOPED_TRACE(c.count);
        std::vector<uint32_t> line(512, 0xDEADBEEF);
        EXPECT_EQ(ZvAncillaryPacketWriter::Write(line.data(), c.bufferWords, 0x51, 0x53, data.data(), c.count),
                  c.expected);
        if (c.expected == 0) EXPECT_EQ(line[0], 0xDEADBEEFu) << "nothing written";
    }
    EXPECT_EQ(ZvAncillaryPacketWriter::WordsFor(255), 175u);
}

TEST(AncillaryPacket, ParityAndChecksumWords)
{
    struct Case {
        uint8_t value;
        uint16_t word;
    };
    // Bit 8 makes the ones in bits 0-8 even and bit 9 is its inverse: 0x01 gives 0x101, 0x03 gives
    // 0x203.
    for (const Case c : {Case{0x00, 0x200}, Case{0x01, 0x101}, Case{0x03, 0x203}, Case{0x51, 0x151},
                         Case{0x53, 0x253}, Case{0xFF, 0x2FF}, Case{0x80, 0x180}})
        EXPECT_EQ(ZvAncillaryPacketWriter::WithParity(c.value), c.word) << int(c.value);
    // One data byte 0x01 (sample 6, word 4) and the checksum (sample 7, word 5): bits 0-8 of
    // DID 0x151, SDID 0x253, DC 0x101 and 0x101 sum to 0x3A6, modulo 512 0x1A6; bit 8 set, so
    // bit 9 clear.
    std::vector<uint32_t> line(8, 0);
    const uint8_t one = 0x01;
    ASSERT_EQ(ZvAncillaryPacketWriter::Write(line.data(), line.size(), 0x51, 0x53, &one, 1), 6u);
    EXPECT_EQ(line[4], 0x101u << 10) << "the data word";
    EXPECT_EQ(line[5], 0x1A6u) << "the checksum word";
}

} // namespace
