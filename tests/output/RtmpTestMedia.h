#pragma once
// Media for the publisher tests: real H.264 and AAC packets made with the program's own x264 and
// AAC back-ends, ordered the way the encoder filters deliver them, and libavcodec decoders that
// check the FLV bodies a publisher sends (AVC decoder configuration + length-prefixed NAL units,
// AudioSpecificConfig + raw AAC) the way a receiving server's player reads them.
#include "framework/CFrameHolder.h"

#include <cstdint>
#include <vector>

namespace rtmptest {

using Bytes = std::vector<uint8_t>;

// `seconds` of a moving picture (width x height at fps, a key frame every keyIntervalMs) and a
// 1 kHz stereo tone at 48000 Hz: each video packet is followed by every AAC packet whose time
// stamp is not later than its own. Time stamps start at firstTs.
std::vector<ZvFrameHolder> EncodePackets(int width, int height, int fps, double seconds,
                                         uint32_t firstTs, int keyIntervalMs = 1000);
// AAC packets alone (48000 Hz stereo tone), time stamps from firstTs.
std::vector<ZvFrameHolder> EncodeAacPackets(double seconds, uint32_t firstTs);
// Deep copies with every time stamp moved by `offset`.
std::vector<ZvFrameHolder> Shifted(const std::vector<ZvFrameHolder>& packets, uint32_t offset);
// A packet of a media type with the given bytes (queue tests that only look at the header).
ZvFrameHolder MakePacket(int32_t mediaType, uint32_t timestamp, bool key, const Bytes& bytes = Bytes{1, 2, 3});

// Raw programme frames for an encoder filter: a BGRA picture with a bright bar at a position that
// moves with `index`, and 16-bit stereo PCM of a 1 kHz tone at 48000 Hz starting at sample `first`.
ZvFrameHolder BgraPicture(int width, int height, int index, uint32_t timestamp);
ZvFrameHolder TonePcm(int64_t first, int samples, uint32_t timestamp);

// Decodes FLV video tag bodies (a sequence header first). Returns the number of pictures decoded;
// throws std::runtime_error when the decoder rejects the configuration or a frame.
int DecodeFlvVideo(const std::vector<Bytes>& bodies, int* width = nullptr, int* height = nullptr);
// Decodes FLV audio tag bodies (a sequence header first); returns the samples per channel decoded.
int DecodeFlvAudio(const std::vector<Bytes>& bodies, int* sampleRate = nullptr, int* channels = nullptr);

} // namespace rtmptest
