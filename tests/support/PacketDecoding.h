#pragma once
// Decoding of encoded packets with libavcodec -- a real decoder, not our own parser -- for tests
// that check what an encoder or a publisher produced. Pulls in the FFmpeg headers: include it
// from .cpp files only. A decoder belongs to one thread.
#include "input/ZvFFmpegPtr.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zvtest {

// The decoder for `id`, opened with `extradata` as its configuration (none when empty). Throws
// std::runtime_error when there is no such decoder or it does not open.
zvff::CodecContextPtr OpenDecoder(AVCodecID id, const std::vector<uint8_t>& extradata = {});

// Sends every packet and then the end of the stream, calling onFrame for each frame the decoder
// returns. Throws std::runtime_error when the decoder refuses a packet.
void DecodePackets(AVCodecContext* ctx, const std::vector<std::vector<uint8_t>>& packets,
                   const std::function<void(const AVFrame&)>& onFrame);

} // namespace zvtest
