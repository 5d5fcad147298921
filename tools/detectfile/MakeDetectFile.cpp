// zv_make_detectfile <file>: writes the recorded stream of the push-line speed test
// ("detectfile.h264" beside the program), made with the console's own H.264 and AAC encoders:
// 16 s of a bar moving over a grey 640 x 360 picture (25 fps, 1000 kbit/s, a key frame every
// second, parameter sets in front of each) and a 1 kHz stereo tone (48 kHz AAC-LC in ADTS frames),
// interleaved by time stamp, in the layout the page reads (dialog/cdn/DetectFileFrames.h).
// A run pushes one frame every 40 ms, so 16 s of media outlast the longest test (30 s + 1).
#include "encoder/FaacEncoder.h"
#include "encoder/X264Encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFps = 25;
constexpr int kSeconds = 16;

struct Frame {
    int64_t kind;   // 2 AAC, 1 H.264
    int64_t flag;   // 0 key frame
    int64_t ms;
    std::vector<uint8_t> data;
};

void PutInt64(std::vector<uint8_t>& out, int64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
}

std::vector<uint8_t> Picture(int index)
{
    std::vector<uint8_t> yuv(size_t(kWidth) * kHeight * 3 / 2, 128);
    std::memset(yuv.data(), 90, size_t(kWidth) * kHeight);
    const int bar = (index * 8) % kWidth;
    for (int y = 0; y < kHeight; ++y)
        for (int x = bar; x < std::min(kWidth, bar + 32); ++x)
            yuv[size_t(y) * kWidth + x] = 235;
    return yuv;
}

bool Encode(std::vector<Frame>& frames)
{
    X264Encoder video;
    FaacEncoder audio;
    if (!video.open(kWidth, kHeight, kFps, 1000000, 1000, "main", true, true) || !audio.open(48000, 2, 128000))
        return false;
    const int samplesPerFrame = 48000 / kFps;
    int64_t sample = 0;
    int64_t aacUnits = 0;
    for (int i = 0; i < kSeconds * kFps; ++i) {
        std::vector<uint8_t> yuv = Picture(i);
        ZvVideoPicture in;
        in.planes[0] = yuv.data();
        in.planes[1] = yuv.data() + size_t(kWidth) * kHeight;
        in.planes[2] = in.planes[1] + size_t(kWidth) * kHeight / 4;
        in.strides[0] = kWidth;
        in.strides[1] = in.strides[2] = kWidth / 2;
        in.pts = i * 1000 / kFps;
        ZvEncodedVideo encoded;
        if (video.encode(in, encoded) == 0)
            frames.push_back({1, encoded.key ? 0 : 1, int64_t(encoded.pts),
                              std::vector<uint8_t>(encoded.data, encoded.data + encoded.length)});

        std::vector<int16_t> pcm(size_t(samplesPerFrame) * 2);
        for (int s = 0; s < samplesPerFrame; ++s, ++sample)
            pcm[size_t(s) * 2] = pcm[size_t(s) * 2 + 1] =
                int16_t(8000 * std::sin(2 * M_PI * 1000.0 * double(sample) / 48000.0));
        EncodedAudioFrameList units;
        audio.encode(reinterpret_cast<const uint8_t*>(pcm.data()), int(pcm.size() * 2), units);
        for (const auto& unit : units)
            frames.push_back({2, 0, aacUnits++ * 1024 * 1000 / 48000,
                              std::vector<uint8_t>(unit->data, unit->data + unit->length)});
    }
    std::stable_sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.ms < b.ms; });
    return !frames.empty();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zv_make_detectfile <file>\n");
        return 2;
    }
    std::vector<Frame> frames;
    if (!Encode(frames)) {
        std::fprintf(stderr, "zv_make_detectfile: the encoders did not open\n");
        return 1;
    }
    std::vector<uint8_t> out(72, 0);  // file header, not read by the test
    for (const Frame& f : frames) {
        PutInt64(out, f.kind);
        PutInt64(out, f.flag);
        PutInt64(out, int64_t(f.data.size()));  // 32-bit length, then four zero bytes
        PutInt64(out, f.ms);
        out.insert(out.end(), f.data.begin(), f.data.end());
    }
    FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "zv_make_detectfile: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
