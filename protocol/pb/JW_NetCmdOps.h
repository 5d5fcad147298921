#pragma once
// JW_NetCmd_Header: the 24-byte header in front of every message of the private stream, in
// both directions. Wire layout, all integers big-endian, no padding:
//
//   offset 0   4  m_uiPacketLen     bytes that follow this field: 20 + body length
//   offset 4   4  m_uiMagicNumber   MAGIC_NUMBER (CA FE DE AD)
//   offset 8   4  m_usCmdId         a netcmd_id_en value (3001, 3002, 3003)
//   offset 12  4  m_uiSequenceNo
//   offset 16  8  m_ullRequesterId
//   offset 24     body (m_uiPacketLen - 20 bytes, none when m_uiPacketLen is 20)
//
// A whole message is m_uiPacketLen + 4 bytes; m_uiPacketLen lies in 20 ... 1,048,596, so a
// body holds at most 1 MiB. The fields are written and read with ACE's CDR streams in
// big-endian order over ACE message blocks.
//
// A plain value, built on the stack for each message; any thread.
#include <cstdint>

class ACE_Message_Block;

constexpr uint32_t MAGIC_NUMBER = 0xCAFEDEAD;

class JW_NetCmd_Header {
public:
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kMinPacketLen = 20;
    static constexpr uint32_t kMaxPacketLen = 1048596; // 20 + 1 MiB of body

    JW_NetCmd_Header() = default;

    // Writes the five fields at the write position of an empty block with room for 24 bytes and
    // moves the write position on by 24: 0, or -2 when a field cannot be written. The caller sets
    // m_uiPacketLen (20 + body length) and m_usCmdId first.
    int Encode(ACE_Message_Block* mb);
    // Reads and checks the header at the read position and moves it on by 24, so the block's
    // readable bytes are then the body: 0, or -3 (the block is left as it was).
    int Decode(ACE_Message_Block* mb);
    // Reads only m_uiPacketLen at the read position, without moving it: 0 when it lies in
    // 20 ... 1,048,596, else -1.
    static int peekPakcetLen(ACE_Message_Block* mb, uint32_t& length);

    uint32_t getPacketLen() const { return m_uiPacketLen; }
    void setPacketLen(uint32_t v) { m_uiPacketLen = v; }
    uint32_t getMagicNumber() const { return m_uiMagicNumber; }
    uint32_t getCmdId() const { return m_usCmdId; }
    void setCmdId(uint32_t v) { m_usCmdId = v; }
    uint32_t getSequenceNo() const { return m_uiSequenceNo; }
    void setSequenceNo(uint32_t v) { m_uiSequenceNo = v; }
    uint64_t getRequesterId() const { return m_ullRequesterId; }
    void setRequesterId(uint64_t v) { m_ullRequesterId = v; }

private:
    uint32_t m_uiPacketLen = kMinPacketLen;
    uint32_t m_uiMagicNumber = MAGIC_NUMBER;
    uint32_t m_usCmdId = 0;
    uint32_t m_uiSequenceNo = 0;
    uint64_t m_ullRequesterId = 0;
};
