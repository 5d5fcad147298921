/*
 * Converts the private stream's message header between its fields and 24 big-endian bytes in an
 * ACE message block. Encode builds the bytes in a stream of its own and copies them to the block
 * at the end. A receiver first calls peekPakcetLen to learn how much to collect, then Decode,
 * which finishes its checks before it changes anything.
 */
#include "protocol/pb/JW_NetCmdOps.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"

#include <ace/CDR_Stream.h>
#include <ace/Message_Block.h>

#include <cstring>

namespace {

// CDR aligns each field to the memory address it is read from: the bytes are copied to an
// aligned place first, wherever they stand in the block.
struct alignas(8) HeaderBytes {
    char data[JW_NetCmd_Header::kHeaderSize];
};

// ACE's output streams write in the host's order unless the library was built to swap on
// write (Debian's is not): values are turned into network order before they are written.
ACE_CDR::ULong ToWire(uint32_t value)
{
    // On a little-endian host 20 (0x00000014) becomes 0x14000000, which the stream then stores as
    // the bytes 00 00 00 14.
    return ACE_CDR_BYTE_ORDER == ACE_CDR::BYTE_ORDER_BIG_ENDIAN ? value : __builtin_bswap32(value);
}

ACE_CDR::ULongLong ToWire(uint64_t value)
{
    return ACE_CDR_BYTE_ORDER == ACE_CDR::BYTE_ORDER_BIG_ENDIAN ? value : __builtin_bswap64(value);
}

} // namespace

int JW_NetCmd_Header::Encode(ACE_Message_Block* mb)
{
    ACE_OutputCDR cdr(static_cast<size_t>(ACE_CDR::DEFAULT_BUFSIZE));
    // A null block or one with too little room takes the first failure path below, log text
    // included.
    const bool room = mb && mb->space() >= kHeaderSize;
    if (!room || !cdr.write_ulong(ToWire(m_uiPacketLen))) {
        ZVLOG_WARNING_REPEATED("encode uiBodyLen failed");
        return -2;
    }
    if (!cdr.write_ulong(ToWire(m_uiMagicNumber))) {
        ZVLOG_WARNING_REPEATED("encode uiMagicNumber failed");
        return -2;
    }
    if (!cdr.write_ulong(ToWire(m_usCmdId))) {
        ZVLOG_WARNING_REPEATED("encode m_usCmdId failed");
        return -2;
    }
    if (!cdr.write_ulong(ToWire(m_uiSequenceNo))) {
        ZVLOG_WARNING_REPEATED("encode m_uiSequenceNo failed");
        return -2;
    }
    // The 8-byte field falls at offset 16, already a multiple of 8, so the stream adds no padding;
    // the length test would catch it if it did.
    if (!cdr.write_ulonglong(ToWire(m_ullRequesterId)) || cdr.total_length() != kHeaderSize) {
        ZVLOG_WARNING_REPEATED("encode m_ullRequesterId failed");
        return -2;
    }
    // The block is touched only now, so a failed Encode leaves it unchanged. The copy needs all 24
    // bytes in the stream's first block, which the default buffer size gives.
    memcpy(mb->wr_ptr(), cdr.begin()->rd_ptr(), kHeaderSize);
    mb->wr_ptr(kHeaderSize);
    return 0;
}

int JW_NetCmd_Header::Decode(ACE_Message_Block* mb)
{
    const size_t readable = mb ? mb->length() : 0;
    if (readable < kHeaderSize) {
        ZVLOG_WARNING_REPEATED("mb->length() is too small, len=%u", static_cast<unsigned>(readable));
        return -3;
    }
    HeaderBytes bytes;
    memcpy(bytes.data, mb->rd_ptr(), kHeaderSize);
    ACE_InputCDR cdr(bytes.data, kHeaderSize, ACE_CDR::BYTE_ORDER_BIG_ENDIAN);

    ACE_CDR::ULong packetLen = 0;
    if (!cdr.read_ulong(packetLen)) {
        ZVLOG_WARNING_REPEATED("parse m_uiPacketLen failed");
        return -3;
    }
    if (packetLen > kMaxPacketLen) {
        ZVLOG_WARNING_REPEATED("m_uiPacketLen too large, m_uiPacketLen=%u", static_cast<unsigned>(packetLen));
        return -3;
    }
    ACE_CDR::ULong magic = 0;
    if (!cdr.read_ulong(magic)) {
        ZVLOG_WARNING_REPEATED("parse m_uiMagicNumber failed");
        return -3;
    }
    // A mismatch means that the read position is not at the start of a header, so the fields after
    // it are not read.
    if (magic != MAGIC_NUMBER) {
        ZVLOG_WARNING_REPEATED("magic number not match, uiMagicNumber=%x, MAGIC_NUMBER=%x", static_cast<unsigned>(magic),
                      MAGIC_NUMBER);
        return -3;
    }
    ACE_CDR::ULong cmd = 0;
    if (!cdr.read_ulong(cmd)) {
        ZVLOG_WARNING_REPEATED("parse m_uiCmdId failed");
        return -3;
    }
    ACE_CDR::ULong sequence = 0;
    if (!cdr.read_ulong(sequence)) {
        ZVLOG_WARNING_REPEATED("parse m_uiSequenceNo failed");
        return -3;
    }
    ACE_CDR::ULongLong requester = 0;
    if (!cdr.read_ulonglong(requester)) {
        ZVLOG_WARNING_REPEATED("parse command m_ullRequesterId failed");
        return -3;
    }
    // Fields and read position change only after the last check, so a failed Decode leaves this
    // object as it was too.
    m_uiPacketLen = packetLen;
    m_uiMagicNumber = magic;
    m_usCmdId = cmd;
    m_uiSequenceNo = sequence;
    m_ullRequesterId = requester;
    mb->rd_ptr(kHeaderSize);
    return 0;
}

int JW_NetCmd_Header::peekPakcetLen(ACE_Message_Block* mb, uint32_t& length)
{
    if (!mb || mb->length() < sizeof(uint32_t))
        return -1;
    alignas(8) char bytes[sizeof(uint32_t)];
    memcpy(bytes, mb->rd_ptr(), sizeof(bytes));
    ACE_InputCDR cdr(bytes, sizeof(bytes), ACE_CDR::BYTE_ORDER_BIG_ENDIAN);
    ACE_CDR::ULong value = 0;
    if (!cdr.read_ulong(value))
        return -1;
    // Set before the range checks: after -1, length may hold a refused value, so a caller must
    // test the result first.
    length = value;
    if (length < kMinPacketLen) {
        ZVLOG_WARNING_REPEATED("ERROR, uiPacketLen too small, uiPacketLen=%u", static_cast<unsigned>(length));
        return -1;
    }
    if (length > kMaxPacketLen) {
        ZVLOG_WARNING_REPEATED("ERROR, uiPacketLen too large, uiPacketLen=%u", static_cast<unsigned>(length));
        return -1;
    }
    return 0;
}
