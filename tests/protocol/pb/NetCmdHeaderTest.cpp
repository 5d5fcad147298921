// The private stream's header and message bodies: the exact bytes on the wire, the length
// bounds, and the checks that refuse broken headers and bodies.
#include "protocol/pb/JW_NetCmdOps.h"
#include "protocol/pb/JW_ObjsBuilder.h"
#include "protocol/pb/zelvo_screenshot.pb.h"

#include <ace/Message_Block.h>

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// Spaces in the literals only separate the fields for reading and are removed before conversion.
// Two digits make one byte in the order written, so "00000014" becomes 00 00 00 14, the big-endian
// form of 20, and "000014" gives just three bytes.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A block whose readable bytes are `bytes`, starting `offset` bytes into its buffer.
struct Block {
    // Both pointers move past the offset before the copy, because copy() appends at the write
    // pointer and advances it. If only the write pointer moved, length() would count the skipped
    // bytes as data. The extra byte keeps the buffer from having size 0 when `bytes` is empty. An
    // odd offset puts the 32-bit fields at unaligned addresses.
    explicit Block(const QByteArray& bytes, size_t offset = 0) : mb(bytes.size() + offset + 1)
    {
        mb.rd_ptr(offset);
        mb.wr_ptr(offset);
        mb.copy(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    // Takes a deep copy of what lies between the read and write pointers, so a snapshot made
    // before a call can be compared with the block afterwards.
    QByteArray Readable() const { return QByteArray(mb.rd_ptr(), static_cast<int>(mb.length())); }
    ACE_Message_Block mb;
};

TEST(NetCmdHeader, EncodesTheExactBytes)
{
    struct Case {
        uint32_t packetLen;
        uint32_t cmd;
        uint32_t sequence;
        uint64_t requester;
        const char* bytes;
    };
    // The length field does not count its own four bytes: a bare header takes 24 bytes and says
    // 20. The last row is the largest length allowed, 1048576 bytes of body plus 20, or
    // 0x00100014. Its sequence and requester values have a different byte in each place, so a
    // swapped byte order would show.
    const Case cases[] = {
        {20, 3002, 0, 0, "00000014 CAFEDEAD 00000BBA 00000000 0000000000000000"},
        {20, 3001, 0, 0, "00000014 CAFEDEAD 00000BB9 00000000 0000000000000000"},
        {1048596, 3003, 0x01020304, 0x1122334455667788ull, "00100014 CAFEDEAD 00000BBB 01020304 1122334455667788"},
    };
    for (const Case& c : cases) {
        // Exactly the size of a header, 4 + 4 + 4 + 4 + 8 bytes, so Encode must manage without any
        // spare room.
        ACE_Message_Block* mb = JW_ObjsBuilder::createMsgBlock(24);
        ASSERT_NE(mb, nullptr);
        JW_NetCmd_Header header;
        header.setPacketLen(c.packetLen);
        header.setCmdId(c.cmd);
        header.setSequenceNo(c.sequence);
        header.setRequesterId(c.requester);
        EXPECT_EQ(header.Encode(mb), 0);
        EXPECT_EQ(QByteArray(mb->rd_ptr(), static_cast<int>(mb->length())).toHex(), Hex(c.bytes).toHex()) << c.cmd;

        // And back.
        JW_NetCmd_Header decoded;
        EXPECT_EQ(decoded.Decode(mb), 0);
        EXPECT_EQ(decoded.getPacketLen(), c.packetLen);
        EXPECT_EQ(decoded.getCmdId(), c.cmd);
        EXPECT_EQ(decoded.getSequenceNo(), c.sequence);
        EXPECT_EQ(decoded.getRequesterId(), c.requester);
        // ACE message blocks are reference counted and are given back with release(), not with
        // delete.
        mb->release();
    }
    // A fresh header: length 20, the magic number, the rest 0.
    JW_NetCmd_Header fresh;
    EXPECT_EQ(fresh.getPacketLen(), 20u);
    EXPECT_EQ(fresh.getMagicNumber(), 0xCAFEDEADu);
    EXPECT_EQ(fresh.getCmdId(), 0u);
    // No room for 24 bytes: nothing is written.
    ACE_Message_Block small(23);
    // One byte too few. The length of 0 checked next shows that the room is tested before the
    // first field goes in, so a failed Encode leaves no half header behind.
    EXPECT_EQ(fresh.Encode(&small), -2);
    EXPECT_EQ(small.length(), 0u);
}

TEST(NetCmdHeader, PeekAcceptsOnlyLengthsOfWholeMessages)
{
    struct Case {
        const char* bytes;
        int expected;
        uint32_t length;
    };
    // The limits are tested from both sides: 20 and 1048596 pass, 19 and 1048597 do not.
    // "00100014" stands alone because peeking needs the length field only and does not look for
    // the magic number.
    const Case cases[] = {
        {"00000013 CAFEDEAD", -1, 19},
        {"00000014 CAFEDEAD", 0, 20},
        {"00100014", 0, 1048596},
        {"00100015", -1, 1048597},
        {"00000000", -1, 0},
        {"FFFFFFFF", -1, 0xFFFFFFFF},
        {"000014", -1, 0}, // not even four bytes
    };
    for (const Case& c : cases) {
        Block block(Hex(c.bytes), 3);
        const QByteArray before = block.Readable();
        uint32_t length = 0;
        EXPECT_EQ(JW_NetCmd_Header::peekPakcetLen(&block.mb, length), c.expected) << c.bytes;
        // A refused length is still handed back, so the caller can report it. With fewer than four
        // bytes there is no length to read, and the value is not checked.
        if (before.size() >= 4) {
            EXPECT_EQ(length, c.length) << c.bytes;
        }
        EXPECT_EQ(block.Readable(), before) << "the read position moved";
    }
}

TEST(NetCmdHeader, DecodeRefusesBrokenHeadersAndLeavesTheBlockAsItWas)
{
    // The length 0x1A is 26: the 20 header bytes after the length field plus the six body bytes
    // AABBCCDDEEFF. The whole message is therefore 30 bytes long.
    const char* good = "0000001A CAFEDEAD 00000BBB 00000007 0000000000000009 AABBCCDDEEFF";
    struct Case {
        const char* name;
        QByteArray bytes;
        int expected;
        QByteArray body; // readable after a successful decode
    };
    const Case cases[] = {
        {"whole message, read from an odd address", Hex(good), 0, Hex("AABBCCDDEEFF")},
        {"header only", Hex("00000014 CAFEDEAD 00000BBA 00000000 0000000000000000"), 0, QByteArray()},
        {"23 bytes", Hex(good).left(23), -3, QByteArray()},
        {"magic the wrong way round", Hex("00000014 DEADCAFE 00000BBA 00000000 0000000000000000"), -3, QByteArray()},
        {"length above the limit", Hex("00100015 CAFEDEAD 00000BBA 00000000 0000000000000000"), -3, QByteArray()},
    };
    for (const Case& c : cases) {
        Block block(c.bytes, 1);
        JW_NetCmd_Header header;
        EXPECT_EQ(header.Decode(&block.mb), c.expected) << c.name;
        // Success moves the read position 24 bytes on, to the start of the body. Failure must
        // leave every byte readable, whichever check refused the header.
        EXPECT_EQ(block.Readable(), c.expected == 0 ? c.body : c.bytes) << c.name;
    }
    Block block(Hex(good), 5);
    JW_NetCmd_Header header;
    ASSERT_EQ(header.Decode(&block.mb), 0);
    EXPECT_EQ(header.getPacketLen(), 26u);
    EXPECT_EQ(header.getCmdId(), 3003u);
    EXPECT_EQ(header.getSequenceNo(), 7u);
    EXPECT_EQ(header.getRequesterId(), 9u);
}

TEST(PrivateStreamMessages, BodiesParseOnlyWithEveryRequiredField)
{
    zelvo::screenshot::packet_response response;
    response.set_decode_type("h264");
    response.set_frame_type(0);
    response.set_frame_time(40);
    // The size is passed explicitly because the data starts with zero bytes; as a plain C string
    // it would be empty.
    response.set_frame_body("\x00\x00\x00\x01\x09\xF0", 6);
    response.set_frame_length(6);
    // Every field the client reads is there, but frame_class is required too.
    const std::string partial = response.SerializePartialAsString();
    zelvo::screenshot::packet_response parsed;
    // In proto2 a missing required field makes parsing fail even when the bytes are well formed.
    // SerializePartialAsString is used above because it skips that same check when writing.
    EXPECT_FALSE(parsed.ParseFromArray(partial.data(), static_cast<int>(partial.size())));
    response.set_frame_class(0);
    const std::string whole = response.SerializeAsString();
    ASSERT_TRUE(parsed.ParseFromArray(whole.data(), static_cast<int>(whole.size())));
    EXPECT_EQ(parsed.frame_body().size(), 6u);
    EXPECT_EQ(parsed.frame_time(), 40u);

    zelvo::screenshot::packet_codeinfo info;
    info.set_video_code_type(27);
    info.set_audio_code_type(86018);
    info.set_audio_channels(2);
    info.set_audio_sample_rate(48000);
    info.set_audio_bit_rate(128000);
    info.set_audio_channel_layout(3);
    const std::string noProfile = info.SerializePartialAsString();
    zelvo::screenshot::packet_codeinfo parsedInfo;
    EXPECT_FALSE(parsedInfo.ParseFromArray(noProfile.data(), static_cast<int>(noProfile.size())));
    info.set_audio_profile(1);
    const std::string complete = info.SerializeAsString();
    EXPECT_TRUE(parsedInfo.ParseFromArray(complete.data(), static_cast<int>(complete.size())));
    // Here the bytes themselves are broken: 0xFF means that the number goes on in the next byte,
    // and the data ends before the first field tag does.
    EXPECT_FALSE(parsedInfo.ParseFromArray("\xFF\xFF\xFF", 3));
    // The command numbers.
    EXPECT_EQ(zelvo::screenshot::REGISTER_REQUEST, 3001);
    EXPECT_EQ(zelvo::screenshot::PACKET_CODEINFO, 3002);
    EXPECT_EQ(zelvo::screenshot::PACKET_RESPONSE, 3003);
}

} // namespace
