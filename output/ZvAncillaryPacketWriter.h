#pragma once
// ZvAncillaryPacketWriter: writes one ancillary data packet (flag words 0x000 0x3FF 0x3FF, DID,
// SDID, data count, user data words, checksum) into the start of a vertical-blanking line buffer
// in the packed 10-bit 4:2:2 layout (32-bit little-endian words of three 10-bit samples; words
// carry Cb Y Cr, Y Cb Y, Cr Y Cb, Y Cr Y in turn). The packet's samples take the luma positions:
// sample p goes into word 2 x (p div 3), bits 10-19, when p mod 3 is 0, and into word
// 2 x (p div 3) + 1, bits 0-9 or 20-29, when p mod 3 is 1 or 2. Every word written holds nothing
// else; the rest of the buffer is not touched.
//
// Each DID, SDID, count and data word is its 8-bit value with bit 8 the value's parity (1 for an
// odd number of set bits) and bit 9 the inverse of bit 8; the checksum is the sum of bits 0-8 of
// those words modulo 512, with bit 9 the inverse of bit 8.
//
// Pure functions; any thread.
#include <cstddef>
#include <cstdint>

class ZvAncillaryPacketWriter {
public:
    // The packet every programme picture carries in line 16.
    static constexpr uint8_t kDid = 0x51;
    static constexpr uint8_t kSdid = 0x53;
    static constexpr uint8_t kUserData[9] = {0x00, 0x07, 0x00, 0x00, 0x01, 0x07, 0x01, 0x00, 0x00};

    // Words a packet of `count` data bytes occupies.
    static size_t WordsFor(int count);
    // Writes the packet; the number of words written, or 0 (nothing written) when the count is
    // not 1 to 255 or the buffer holds fewer words than the packet needs.
    static size_t Write(uint32_t* words, size_t bufferWords, uint8_t did, uint8_t sdid, const uint8_t* data,
                        int count);
    // The 10-bit word of an 8-bit value: parity in bit 8, its inverse in bit 9.
    static uint16_t WithParity(uint8_t value);
};
