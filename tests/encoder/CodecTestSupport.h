#pragma once
// Helpers of the encoder tests: pictures with a known mark, PCM tones, and decoding of what the
// encoders produce with libavcodec (a real decoder, not our own parser).
#include "framework/CFrameHolder.h"
#include "tests/support/SyntheticFrames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace enctest {

using Bytes = std::vector<uint8_t>;

// A picture that is dark grey everywhere except a white block over the top-left quarter (the
// mark), in the given pixel format (ZV_PIXFMT_BGRA, ZV_PIXFMT_YUV420P or ZV_PIXFMT_YUYV422),
// stored first row first.
ZvFrameHolder MarkerPicture(int width, int height, int32_t pixelFormat, uint32_t timestamp,
                            int64_t channel = 0);

// 16-bit interleaved PCM of a sine tone of amplitude 12000: `samples` samples per channel starting
// at sample `first`.
inline ZvFrameHolder TonePcm(int frequencyHz, int sampleRate, int channels, int64_t first, int samples,
                             uint32_t timestamp)
{
    return zvtest::TonePcm(frequencyHz, sampleRate, channels, first, samples, timestamp, 12000.0);
}

struct DecodedVideo {
    int width = 0;
    int height = 0;
    int profile = -1;      // libavcodec's profile number (66 baseline, 77 main, 100 high)
    int level = -1;        // level_idc (31 = 3.1)
    int colorspace = -1;   // matrix coefficients as coded (1 BT.709, 6 SMPTE 170M)
    std::vector<Bytes> lumaPlanes;  // one per decoded picture, width x height, first row first
};

// Decodes a sequence of Annex B packets. Throws std::runtime_error when the decoder rejects them.
DecodedVideo DecodeH264(const std::vector<Bytes>& packets);

// Mean luma of a rectangle given in fractions of the picture.
double MeanLuma(const DecodedVideo& video, size_t picture, double x0, double y0, double x1, double y1);

// True when the picture shows the mark upright: the top-left quarter bright, the other three dark.
bool MarkIsUpright(const DecodedVideo& video, size_t picture);

// NAL unit types of an Annex B buffer, in order.
std::vector<int> NalTypes(const Bytes& annexB);

struct DecodedAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> firstChannel;
};

// Decodes ADTS frames (each a whole frame with its header). Throws std::runtime_error on a frame
// the decoder rejects.
DecodedAudio DecodeAdts(const std::vector<Bytes>& frames);

// The strongest frequency of the signal in whole Hz, searched from 50 Hz to 5000 Hz.
int DominantFrequency(const std::vector<float>& signal, int sampleRate);

} // namespace enctest
