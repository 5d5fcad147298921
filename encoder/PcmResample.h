#pragma once
// Brings a PCM frame to an encoder's sample rate and channel count, in place.
//
// The resampler is kept open between frames and rebuilt when either the target or the frame's
// own format changes. The frame's bytes and length are replaced by the converted ones; its rate
// and channel fields keep the values it arrived with. The frame must be the caller's private
// copy (16-bit interleaved PCM).
//
// Thread safety: none; the resampler and the frame belong to the caller's thread.
#include "framework/CFrameHolder.h"

#include <cstdint>

class FFmpegAudioResampler;

// 0 when the frame already had that format or was converted; -1 (with a log line) when the
// resampler cannot be opened or produced nothing.
int32_t ResamplePcmFrame(FFmpegAudioResampler& resampler, CFrameHolder& frame, int32_t sampleRate,
                         int32_t channels);
