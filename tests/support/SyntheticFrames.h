#pragma once
// Raw frames made in code for tests that feed filters directly (the files made with the ffmpeg
// tool are in MediaFixtures). Each call returns a new frame; any thread.
#include "framework/CFrameHolder.h"

#include <cstdint>

namespace zvtest {

// A video frame of width x height BGRA pixels (picture kind RGB32, first row first), all bytes 0,
// for the caller to paint.
ZvFrameHolder BgraFrame(int width, int height, uint32_t timestamp);

// 16-bit interleaved PCM of a sine tone, every channel alike: `samples` samples per channel from
// sample `first` on, each amplitude * sin(2 pi f t) rounded to the nearest integer.
ZvFrameHolder TonePcm(int frequencyHz, int sampleRate, int channels, int64_t first, int samples,
                      uint32_t timestamp, double amplitude);

} // namespace zvtest
