// FLV tag bodies built from the encoder's packets: how an Annex-B frame is taken apart (within its
// bounds), the AVC sequence header and its size limit, the AudioSpecificConfig read from ADTS, and
// the onMetaData body.
#include "LoopbackRtmpServer.h"

#include "output/ZvFlvTags.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>

using rtmptest::AmfValue;
using Bytes = std::vector<uint8_t>;

namespace {

// Reads whitespace-separated tokens, so the double spaces that group bytes in the cases have no
// effect, and "" gives an empty vector, which is how a case says that nothing is expected. A token
// that does not parse as hex makes std::stoul throw and so fails the test.
Bytes Hex(const std::string& text)
{
    Bytes out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte)
        out.push_back(uint8_t(std::stoul(byte, nullptr, 16)));
    return out;
}

// Bytes placed flush against an inaccessible page: reading or writing one byte past them crashes
// the test instead of passing unnoticed.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size) : m_page(size_t(sysconf(_SC_PAGESIZE)))
    {
        // Rounds the size up to whole pages and adds one page for the guard. With 4096-byte pages,
        // 1024 bytes take a span of 8192 and the data starts at offset 3072, ending exactly where
        // the guard page begins. A size of 0 leaves the guard page alone, so even the first byte
        // is out of bounds.
        m_span = ((size + m_page - 1) / m_page + 1) * m_page;
        m_base = static_cast<uint8_t*>(mmap(nullptr, m_span, PROT_READ | PROT_WRITE,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(m_base + m_span - m_page, m_page, PROT_NONE);
        // The data is pushed to the end of the accessible pages, so its start is generally
        // unaligned and bytes before it are usually still accessible: overruns are caught,
        // underruns mostly are not.
        m_data = m_base + m_span - m_page - size;
        m_size = size;
    }
    explicit GuardedBuffer(const Bytes& bytes) : GuardedBuffer(bytes.size())
    {
        // An empty vector may return a null data(), which memcpy must not be given even for a
        // length of 0.
        if (!bytes.empty())
            memcpy(m_data, bytes.data(), bytes.size());
    }
    ~GuardedBuffer() { munmap(m_base, m_span); }
    uint8_t* data() { return m_data; }
    size_t size() const { return m_size; }

private:
    size_t m_page;
    size_t m_span = 0;
    uint8_t* m_base = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

Bytes UnitBytes(const GuardedBuffer& buffer, const uint8_t* base, const ZvFlvTags::H264FrameLayout& layout, int index)
{
    // A negative index means the scan found no such unit. The empty result then equals Hex("") of
    // a case that expects none.
    if (index < 0)
        return Bytes();
    const auto& unit = layout.units[size_t(index)];
    return Bytes(base + unit.offset, base + unit.offset + unit.length);
}

// One input frame with the expected scan and body. When annexB is false the test stops after
// checking that flag, so the remaining expectations of such a case are not looked at.
struct FrameCase {
    const char* name;
    const char* frame;
    bool key;
    bool annexB;
    const char* sps;   // "" when the frame gives none
    const char* pps;
    const char* body;  // the AVC frame body; "" when nothing is sent
};

class H264FrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(H264FrameTest, TakesTheFrameApartWithinItsBounds)
{
    const FrameCase c = GetParam();
    GuardedBuffer frame(Hex(c.frame));
    const auto layout = ZvFlvTags::ScanH264Frame(frame.data(), int(frame.size()));
    // The unit indexes and the body are only compared for a frame recognised as Annex-B, so a
    // mismatch here ends the test.
    ASSERT_EQ(layout.annexB, c.annexB);
    if (!c.annexB)
        return;
    EXPECT_EQ(UnitBytes(frame, frame.data(), layout, layout.spsIndex), Hex(c.sps));
    EXPECT_EQ(UnitBytes(frame, frame.data(), layout, layout.ppsIndex), Hex(c.pps));
    // The body is five bytes, 17 for a key frame or 27 otherwise, then 01 and three zero bytes of
    // composition time, followed by each sent unit behind a four-byte big-endian length. Two
    // slices of 3 and 2 bytes thus give 00 00 00 03 41 aa bb 00 00 00 02 41 cc.
    EXPECT_EQ(ZvFlvTags::BuildAvcFrameBody(frame.data(), layout, c.key), Hex(c.body));
}

// The frame must open with a four-byte start code, while later ones may have three bytes.
// Parameter sets and SEI ahead of a slice stay out of the body, but a PPS that ends the frame is
// sent as its payload and not reported as a PPS. Trailing 00 00 01 ends the unit before it,
// leaving 41 9a with length 2; trailing 00 00 alone is no start code and stays in the unit, giving
// length 4.
INSTANTIATE_TEST_SUITE_P(
    Frames, H264FrameTest,
    ::testing::Values(
        FrameCase{"IdrWithParameterSetsAndSei",
                  "00 00 00 01 67 4d 00 1f aa  00 00 00 01 68 ee 3c 80  00 00 00 01 06 05 01  00 00 00 01 65 88 84",
                  true, true, "67 4d 00 1f aa", "68 ee 3c 80",
                  "17 01 00 00 00  00 00 00 03 65 88 84"},
        FrameCase{"PFrame", "00 00 00 01 41 9a 02", false, true, "", "",
                  "27 01 00 00 00  00 00 00 03 41 9a 02"},
        FrameCase{"ThreeByteStartCodesKeepTheLastByteOfAUnit",
                  "00 00 00 01 67 4d 00 1f 00 00 01 68 ee 00 00 01 65 88", true, true, "67 4d 00 1f", "68 ee",
                  "17 01 00 00 00  00 00 00 02 65 88"},
        FrameCase{"ParameterSetsOnlySendThePps",
                  "00 00 00 01 67 4d 00 1f  00 00 00 01 68 ee 3c 80", true, true, "67 4d 00 1f", "",
                  "17 01 00 00 00  00 00 00 04 68 ee 3c 80"},
        FrameCase{"StartCodeInTheLastBytes", "00 00 00 01 41 9a 00 00 01", false, true, "", "",
                  "27 01 00 00 00  00 00 00 02 41 9a"},
        FrameCase{"PartialStartCodeAtTheEnd", "00 00 00 01 41 9a 00 00", false, true, "", "",
                  "27 01 00 00 00  00 00 00 04 41 9a 00 00"},
        FrameCase{"EverySliceKeepsItsOwnLength",
                  "00 00 00 01 41 aa bb  00 00 00 01 41 cc", false, true, "", "",
                  "27 01 00 00 00  00 00 00 03 41 aa bb  00 00 00 02 41 cc"},
        FrameCase{"StartCodeAloneSendsNothing", "00 00 00 01", true, true, "", "", ""},
        FrameCase{"ThreeByteStartCodeIsNotAFrame", "00 00 01 65 88 84", true, false, "", "", ""},
        FrameCase{"TooShort", "00 00 00", true, false, "", "", ""}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

struct SequenceHeaderCase {
    int spsLength;
    int ppsLength;
    bool fits;
};

class SequenceHeaderTest : public ::testing::TestWithParam<SequenceHeaderCase> {};

TEST_P(SequenceHeaderTest, RefusesWhatDoesNotFitWithoutWritingPastTheBuffer)
{
    const auto c = GetParam();
    // Different fill values make a mix-up of the two sets visible. The first SPS byte differs from
    // the rest too, so copying the profile and level bytes from offset 0 instead of 1 would show
    // up as 67 in the header.
    Bytes sps(size_t(c.spsLength), 0x5A), pps(size_t(c.ppsLength), 0xA5);
    if (!sps.empty())
        sps[0] = 0x67;
    GuardedBuffer out(ZvFlvTags::kSequenceHeaderCapacity);
    const int length = ZvFlvTags::BuildAvcSequenceHeader(sps.data(), c.spsLength, pps.data(), c.ppsLength,
                                                         out.data(), out.size());
    if (!c.fits) {
        EXPECT_EQ(length, -1);
        return;
    }
    // The fixed part is 16 bytes: 11 up to the SPS count, 2 for the SPS length, 1 for the PPS
    // count and 2 for the PPS length. Sets of 1000 and 8 bytes therefore make 1024.
    ASSERT_EQ(length, 16 + c.spsLength + c.ppsLength);
    const uint8_t* b = out.data();
    // Five tag bytes with packet type 0, then version 1 and SPS bytes 1 to 3, which is why a
    // 3-byte SPS is refused. The low two bits of FF announce four-byte unit lengths, matching the
    // frame bodies, and the low five bits of E1 announce one SPS.
    EXPECT_EQ(Bytes(b, b + 11), Bytes({0x17, 0x00, 0, 0, 0, 0x01, 0x5A, 0x5A, 0x5A, 0xFF, 0xE1}));
    EXPECT_EQ((b[11] << 8) | b[12], c.spsLength);
    EXPECT_EQ(Bytes(b + 13, b + 13 + c.spsLength), sps);
    EXPECT_EQ(b[13 + c.spsLength], 0x01);
    EXPECT_EQ((b[14 + c.spsLength] << 8) | b[15 + c.spsLength], c.ppsLength);
    EXPECT_EQ(Bytes(b + 16 + c.spsLength, b + length), pps);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SequenceHeaderTest,
                         ::testing::Values(SequenceHeaderCase{25, 4, true},
                                           SequenceHeaderCase{1000, 8, true},   // exactly 1024 bytes
                                           SequenceHeaderCase{1000, 9, false},  // one byte too many
                                           SequenceHeaderCase{3, 4, false},     // no profile/level bytes
                                           SequenceHeaderCase{4, 0, false}));

TEST(AudioSpecificConfigTest, ComesFromTheAdtsHeader)
{
    struct Case {
        uint8_t byte2, byte3;
        uint8_t config0, config1;
    } cases[] = {
        {0x4C, 0x80, 0x11, 0x90},  // AAC LC, 48000 Hz, 2 channels
        {0x50, 0x40, 0x12, 0x08},  // AAC LC, 44100 Hz, 1 channel
        {0x4D, 0x80, 0x11, 0xB0},  // AAC LC, 48000 Hz, 6 channels (bit 2 of the configuration in byte 2)
        {0x0C, 0x80, 0x09, 0x90},  // AAC Main, 48000 Hz, 2 channels
    };
    // Worked through for 4C 80: the profile bits 01 become object type 2, the rate index is 3 and
    // the channel bits give 2. Packed as 00010 0011 0010 000 that is 11 90. With 4D the extra
    // channel bit makes 6, hence 11 B0.
    for (const auto& c : cases) {
        GuardedBuffer adts(Bytes{0xFF, 0xF1, c.byte2, c.byte3, 0x00, 0x1F, 0xFC});
        uint8_t config[2] = {0, 0};
        ASSERT_TRUE(ZvFlvTags::AudioSpecificConfigFromAdts(adts.data(), int(adts.size()), config));
        EXPECT_EQ(config[0], c.config0) << std::hex << int(c.byte2);
        EXPECT_EQ(config[1], c.config1) << std::hex << int(c.byte2);
    }
    // Six bytes are one short of the smallest ADTS header, so the call must refuse them without
    // touching the guard page behind them.
    GuardedBuffer shortFrame(Bytes{0xFF, 0xF1, 0x4C, 0x80, 0x00, 0x1F});
    uint8_t config[2];
    EXPECT_FALSE(ZvFlvTags::AudioSpecificConfigFromAdts(shortFrame.data(), int(shortFrame.size()), config));
}

TEST(MetadataBodyTest, CarriesTheSettingInOrder)
{
    ZvFlvTags::MetadataFields f;
    f.creationDate = "Wed Jun 30 21:49:08 1993\n";
    f.width = 1280;
    f.height = 720;
    f.frameRate = 25;
    f.videoDataRate = 900;
    f.keyFrameFrequency = 2;
    f.audioSampleRate = 48000;
    f.audioChannels = 2;
    f.audioDataRate = 96;
    Bytes body(ZvFlvTags::kMetadataCapacity);
    const int length = ZvFlvTags::BuildMetadataBody(f, body.data(), body.size());
    // Checked before the resize, because a refusal of -1 cast to size_t would ask for an enormous
    // vector.
    ASSERT_GT(length, 0);
    body.resize(size_t(length));
    // An empty property name (00 00) and the end marker 09 close the AMF0 object.
    ASSERT_EQ(Bytes(body.end() - 3, body.end()), Bytes({0, 0, 9}));

    const auto values = rtmptest::DecodeAmf0(body);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].text, "@setDataFrame");
    EXPECT_EQ(values[1].text, "onMetaData");
    ASSERT_EQ(values[2].type, AmfValue::Object);
    std::vector<std::string> names;
    for (const auto& p : values[2].properties)
        names.push_back(p.first);
    // Compared as a whole list, so a missing, extra or reordered property fails as well.
    EXPECT_EQ(names, (std::vector<std::string>{"creationdate", "videodevice", "width", "height", "framerate",
                                               "videocodecid", "videodatarate", "videokeyframe_frequency",
                                               "avclevel", "avcprofile", "audiodevice", "audiosamplerate",
                                               "audiochannels", "audiocodecid", "audiodatarate"}));
    const AmfValue& o = values[2];
    EXPECT_EQ(o.Find("creationdate")->text, f.creationDate);
    EXPECT_EQ(o.Find("videodevice")->text, "pc video");
    EXPECT_EQ(o.Find("width")->number, 1280);
    EXPECT_EQ(o.Find("height")->number, 720);
    EXPECT_EQ(o.Find("framerate")->number, 25);
    EXPECT_EQ(o.Find("videocodecid")->text, "avc1");
    EXPECT_EQ(o.Find("videodatarate")->number, 900);
    EXPECT_EQ(o.Find("videokeyframe_frequency")->number, 2);
    // The level and the profile are not set in the fields above; the body carries these values all
    // the same.
    EXPECT_EQ(o.Find("avclevel")->number, 41);
    EXPECT_EQ(o.Find("avcprofile")->number, 77);
    EXPECT_EQ(o.Find("audiodevice")->text, "pc audio");
    EXPECT_EQ(o.Find("audiosamplerate")->number, 48000);
    EXPECT_EQ(o.Find("audiochannels")->number, 2);
    EXPECT_EQ(o.Find("audiocodecid")->text, "mp4a");
    EXPECT_EQ(o.Find("audiodatarate")->number, 96);

    // The same body refused by a buffer one byte too small.
    Bytes small(size_t(length) - 1);
    // A body that does not fit is reported as -1, not as a shortened length.
    EXPECT_EQ(ZvFlvTags::BuildMetadataBody(f, small.data(), small.size()), -1);
}

TEST(MetadataBodyTest, AudioOnlyFormHasNoVideoProperties)
{
    ZvFlvTags::MetadataFields f;
    f.creationDate = ZvFlvTags::CreationDateNow();
    f.video = false;
    f.audioSampleRate = 48000;
    f.audioChannels = 2;
    f.audioDataRate = 96;
    Bytes body(ZvFlvTags::kMetadataCapacity);
    const int length = ZvFlvTags::BuildMetadataBody(f, body.data(), body.size());
    ASSERT_GT(length, 0);
    body.resize(size_t(length));
    const auto values = rtmptest::DecodeAmf0(body);
    ASSERT_EQ(values.size(), 3u);
    std::vector<std::string> names;
    for (const auto& p : values[2].properties)
        names.push_back(p.first);
    // Turning video off drops all nine video properties, from videodevice to avcprofile, and
    // leaves the other six in their usual order.
    EXPECT_EQ(names, (std::vector<std::string>{"creationdate", "audiodevice", "audiosamplerate",
                                               "audiochannels", "audiocodecid", "audiodatarate"}));
    // Must hold before back() is called, which is undefined on an empty string.
    ASSERT_FALSE(f.creationDate.empty());
    EXPECT_EQ(f.creationDate.back(), '\n');  // ctime() form
}

} // namespace
