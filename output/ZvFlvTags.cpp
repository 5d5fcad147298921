/*
 * Turns encoder output into the bodies of FLV messages for a live push. A video packet goes
 * through ScanH264Frame first; the resulting layout says where SPS and PPS lie, for
 * BuildAvcSequenceHeader, and which units BuildAvcFrameBody copies behind length prefixes. Layouts
 * hold offsets, not bytes, so the same packet buffer must be passed to the scan and to the build.
 * The builders with a caller's buffer write through ZvFlvBodyWriter and test for overflow once, at
 * the end.
 */
#include "output/ZvFlvTags.h"

#include "output/ZvFlvBodyWriter.h"

#include <ctime>

namespace ZvFlvTags {

namespace {

bool IsSlice(int type) { return type == 1 || type == 5; }

// An empty unit gets type -1 without a look at its header byte: when a start code ends the frame,
// begin equals the frame length and data[begin] would lie outside it.
NalUnit MakeUnit(const uint8_t* data, int begin, int end)
{
    NalUnit unit;
    unit.offset = begin;
    unit.length = end > begin ? end - begin : 0;
    unit.type = unit.length > 0 ? (data[begin] & 0x1F) : -1;
    return unit;
}

} // namespace

H264FrameLayout ScanH264Frame(const uint8_t* data, int length)
{
    H264FrameLayout layout;
    if (!data || length < 4 || data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != 1)
        return layout;
    layout.annexB = true;

    int current = 4;
    // A start code at bytes i+1..i+3 must lie wholly inside the frame.
    for (int i = 3; i + 3 < length; ++i) {
        if (data[i + 1] != 0 || data[i + 2] != 0 || data[i + 3] != 1)
            continue;
        // Example: in 00 00 00 01 67 AA 00 00 00 01 68 BB the match comes at i = 6, where data[6]
        // is zero, so the first unit ends at 6 (offset 4, length 2, type 7) and the next begins at
        // 10 (type 8).
        const int end = data[i] == 0 ? i : i + 1;
        layout.units.push_back(MakeUnit(data, current, end));
        current = i + 4;
        i += 3;
    }
    layout.units.push_back(MakeUnit(data, current, length));

    const int last = int(layout.units.size()) - 1;
    for (int k = 0; k <= last; ++k) {
        const int type = layout.units[size_t(k)].type;
        if (IsSlice(type)) {
            layout.firstPayloadUnit = k;
            break;
        }
        if (k == last)
            break;  // not closed by a further start code
        if (type == 7)
            layout.spsIndex = k;
        else if (type == 8)
            layout.ppsIndex = k;
    }
    // Without a slice the last unit counts as payload, so a packet with a single unit of another
    // type still yields a body.
    if (layout.firstPayloadUnit < 0)
        layout.firstPayloadUnit = last;
    return layout;
}

std::vector<uint8_t> BuildAvcFrameBody(const uint8_t* data, const H264FrameLayout& layout, bool key)
{
    std::vector<uint8_t> body;
    if (!layout.annexB || layout.firstPayloadUnit < 0)
        return body;
    // Five header bytes, then prefix plus unit: a single 100-byte slice gives 5 + 4 + 100 = 109. A
    // sum still at 5 means that every payload unit was empty.
    size_t size = 5;
    for (size_t k = size_t(layout.firstPayloadUnit); k < layout.units.size(); ++k)
        if (layout.units[k].length > 0)
            size += 4 + size_t(layout.units[k].length);
    if (size == 5)
        return body;

    body.resize(size);
    ZvFlvBodyWriter w(body.data(), body.size());
    // 0x17 is a key frame and 0x27 an inter frame, both with codec 7 (AVC); 0x01 announces NAL
    // units, and the 24-bit zero is the composition time offset.
    w.PutByte(key ? 0x17 : 0x27).PutByte(0x01).PutBE24(0);
    for (size_t k = size_t(layout.firstPayloadUnit); k < layout.units.size(); ++k) {
        const NalUnit& unit = layout.units[k];
        if (unit.length > 0)
            w.PutBE32(uint32_t(unit.length)).PutBytes(data + unit.offset, size_t(unit.length));
    }
    return body;
}

int BuildAvcSequenceHeader(const uint8_t* sps, int spsLength, const uint8_t* pps, int ppsLength,
                           uint8_t* out, size_t capacity)
{
    if (!sps || !pps || spsLength < 4 || ppsLength < 1 || spsLength > 0xFFFF || ppsLength > 0xFFFF)
        return -1;
    ZvFlvBodyWriter w(out, capacity);
    w.PutByte(0x17).PutByte(0x00).PutBE24(0);
    w.PutByte(0x01).PutByte(sps[1]).PutByte(sps[2]).PutByte(sps[3]);
    // The low two bits of 0xFF state a length size of 4 bytes (stored as 3), which must agree with
    // the prefixes BuildAvcFrameBody writes. 0xE1 carries a count of one SPS.
    w.PutByte(0xFF).PutByte(0xE1);
    w.PutBE16(uint16_t(spsLength)).PutBytes(sps, size_t(spsLength));
    w.PutByte(0x01);
    w.PutBE16(uint16_t(ppsLength)).PutBytes(pps, size_t(ppsLength));
    return w.Overflowed() ? -1 : int(w.Length());
}

bool AudioSpecificConfigFromAdts(const uint8_t* data, int length, uint8_t config[2])
{
    if (!data || length < kAdtsHeaderLength)
        return false;
    // ADTS stores the object type less one. Example: bytes 2 and 3 of 50 80 give object type 2,
    // frequency index 4 and 2 channels, packed below into 12 10.
    const int objectType = ((data[2] >> 6) & 0x03) + 1;
    const int frequencyIndex = (data[2] >> 2) & 0x0F;
    const int channels = ((data[2] & 0x01) << 2) | ((data[3] >> 6) & 0x03);
    config[0] = uint8_t((objectType << 3) | (frequencyIndex >> 1));
    config[1] = uint8_t(((frequencyIndex & 1) << 7) | (channels << 3));
    return true;
}

int BuildMetadataBody(const MetadataFields& f, uint8_t* out, size_t capacity)
{
    ZvFlvBodyWriter w(out, capacity);
    w.PutAmfStringValue("@setDataFrame").PutAmfStringValue("onMetaData");
    w.PutByte(0x03);
    w.PutAmfString("creationdate").PutAmfStringValue(f.creationDate);
    if (f.video) {
        w.PutAmfString("videodevice").PutAmfStringValue("pc video");
        w.PutAmfString("width").PutAmfDouble(f.width);
        w.PutAmfString("height").PutAmfDouble(f.height);
        w.PutAmfString("framerate").PutAmfDouble(f.frameRate);
        w.PutAmfString("videocodecid").PutAmfStringValue("avc1");
        w.PutAmfString("videodatarate").PutAmfDouble(f.videoDataRate);
        w.PutAmfString("videokeyframe_frequency").PutAmfDouble(f.keyFrameFrequency);
        w.PutAmfString("avclevel").PutAmfDouble(41);
        w.PutAmfString("avcprofile").PutAmfDouble(77);
    }
    w.PutAmfString("audiodevice").PutAmfStringValue("pc audio");
    w.PutAmfString("audiosamplerate").PutAmfDouble(f.audioSampleRate);
    w.PutAmfString("audiochannels").PutAmfDouble(f.audioChannels);
    w.PutAmfString("audiocodecid").PutAmfStringValue("mp4a");
    w.PutAmfString("audiodatarate").PutAmfDouble(f.audioDataRate);
    // An empty key (00 00) and the marker 09 close the object that 0x03 opened.
    w.PutByte(0x00).PutByte(0x00).PutByte(0x09);
    return w.Overflowed() ? -1 : int(w.Length());
}

std::string CreationDateNow()
{
    const time_t now = time(nullptr);
    char text[64] = {0};
    if (!ctime_r(&now, text))
        return std::string();
    return std::string(text);
}

} // namespace ZvFlvTags
