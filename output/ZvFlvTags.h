#pragma once
// The FLV tag bodies a live push sends, one per RTMP message, and the parsing of the encoder's
// H.264 and AAC packets they are built from.
//
//  message              type  chunk stream  body
//  metadata              18       4         AMF0 "@setDataFrame", "onMetaData", object
//  AVC sequence header    9       4         17 00 000000, AVCDecoderConfigurationRecord
//  AVC frame              9       4         17|27 01 000000, then each NAL unit: 4-byte length + bytes
//  AAC sequence header    8       5         AF 00, AudioSpecificConfig (2 bytes)
//  AAC frame              8       5         AF 01, the raw frame without its 7-byte ADTS header
//
// Every function is pure and bounded by the lengths it is given; any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace ZvFlvTags {

constexpr int kVideoMessageType = 9;
constexpr int kAudioMessageType = 8;
constexpr int kDataMessageType = 18;
constexpr int kVideoChunkStream = 4;  // also the metadata
constexpr int kAudioChunkStream = 5;
constexpr int kAdtsHeaderLength = 7;  // ADTS without CRC, as the AAC encoder writes it
constexpr size_t kSequenceHeaderCapacity = 1024;
constexpr size_t kMetadataCapacity = 10240;

struct NalUnit {
    int offset = 0;  // first byte after the start code (the NAL header byte)
    int length = 0;
    int type = -1;   // nal_unit_type; -1 for an empty unit
};

// How a video packet (one access unit in Annex B form) is taken apart.
struct H264FrameLayout {
    bool annexB = false;        // begins with the 4-byte start code 00 00 00 01
    std::vector<NalUnit> units; // in frame order
    int spsIndex = -1;          // the frame's SPS / PPS: units before the first coded slice that
    int ppsIndex = -1;          //   a further start code closes (the frame's last unit never counts)
    int firstPayloadUnit = -1;  // the first coded slice (type 1 or 5), else the last unit
};

// Splits a frame at its 3-byte start codes 00 00 01; a zero byte right before one belongs to the
// start code (4-byte form), not to the unit before it. Never reads past `length`.
H264FrameLayout ScanH264Frame(const uint8_t* data, int length);

// The FLV body of one AVC frame: the units from layout.firstPayloadUnit to the end, each with its
// 4-byte length (empty units skipped). Empty result when there is nothing to send.
std::vector<uint8_t> BuildAvcFrameBody(const uint8_t* data, const H264FrameLayout& layout, bool key);

// The AVC sequence header into `out` (capacity bytes). Returns its length, or -1 when it does not
// fit (SPS and PPS together above capacity - 16 bytes) or the SPS is too short to carry profile
// and level (fewer than 4 bytes); nothing past `capacity` is written.
int BuildAvcSequenceHeader(const uint8_t* sps, int spsLength, const uint8_t* pps, int ppsLength,
                           uint8_t* out, size_t capacity);

// The 2-byte AudioSpecificConfig of an ADTS frame (object type, frequency index and channel
// configuration from ADTS bytes 2 and 3). False when the frame is shorter than its header.
bool AudioSpecificConfigFromAdts(const uint8_t* data, int length, uint8_t config[2]);

struct MetadataFields {
    std::string creationDate;  // ctime() text, trailing new-line included
    bool video = true;         // false: the audio-only form (no video properties)
    double width = 0;
    double height = 0;
    double frameRate = 0;
    double videoDataRate = 0;  // kbit/s
    double keyFrameFrequency = 0;  // seconds
    double audioSampleRate = 0;
    double audioChannels = 0;
    double audioDataRate = 0;  // kbit/s
};

// The AMF0 metadata body into `out`; its length, or -1 when it does not fit.
int BuildMetadataBody(const MetadataFields& fields, uint8_t* out, size_t capacity);

// The local time in ctime() form ("Wed Jun 30 21:49:08 1993\n").
std::string CreationDateNow();

} // namespace ZvFlvTags
