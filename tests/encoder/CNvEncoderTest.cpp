// The NVENC back-end against a driver that answers as an NVIDIA card would: the encoder set-up it
// asks for, the CUDA checks, the ring of buffers and its lag, the NV12 packing, and the stream's
// tail handed out when it closes.
#include "FakeNvidiaDriver.h"

#include "encoder/CNvEncoder.h"

#include <gtest/gtest.h>

#include <cstring>

using enctest::FakeNvencState;

namespace {

// Entry i of `bytes` and entry i of `pts` describe the same packet, since Collect appends to both
// on each call.
struct Delivered {
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<int64_t> pts;
};

// The callback owns the packet: it copies the bytes and then frees them with delete[], so the
// encoder has to hand over an array made with new[] and must not touch it afterwards. `context`
// must be the Delivered given to SetOutputCallback.
int Collect(uint8_t* data, int32_t length, int64_t pts, void* context)
{
    auto* delivered = static_cast<Delivered*>(context);
    delivered->bytes.emplace_back(data, data + length);
    delivered->pts.push_back(pts);
    delete[] data;
    return 0;
}

// A packed I420 picture: luma rows count up from 10, U and V constant.
struct I420 {
    // The planes lie back to back: for 320x180 luma takes bytes 0 to 57599, U starts at 57600 and
    // V at 57600 * 5 / 4 = 72000, with 86400 bytes in all. The arithmetic needs even sizes.
    I420(int width, int height) : w(width), h(height), bytes(size_t(width) * height * 3 / 2)
    {
        // The remainder keeps luma within 10 to 209, so it fits a byte in tall pictures too; row
        // 200 starts again at 10.
        for (int row = 0; row < h; ++row)
            memset(bytes.data() + size_t(row) * w, 10 + row % 200, size_t(w));
        memset(bytes.data() + size_t(w) * h, 70, size_t(w) * h / 4);
        memset(bytes.data() + size_t(w) * h * 5 / 4, 180, size_t(w) * h / 4);
    }
    // The planes point into `bytes` without a copy, so this object has to outlive each use of the
    // result. Repeated calls give the same pixels and differ in pts alone.
    ZvVideoPicture Picture(int64_t pts)
    {
        ZvVideoPicture p;
        p.planes[0] = bytes.data();
        p.planes[1] = bytes.data() + size_t(w) * h;
        p.planes[2] = bytes.data() + size_t(w) * h * 5 / 4;
        p.strides[0] = w;
        p.strides[1] = p.strides[2] = w / 2;
        p.pts = pts;
        return p;
    }
    int w, h;
    std::vector<uint8_t> bytes;
};

// A GUID is 16 bytes without padding, so comparing the raw memory compares exactly its fields.
bool SameGuid(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof(GUID)) == 0; }

TEST(CNvEncoderTest, SetUpFollowsTheSetting)
{
    struct Case {
        const char* profile;
        GUID expected;
        int fps, intervalMs;
        uint32_t gop;
    };
    // The GOP length is the interval cut to whole seconds, times the frame rate: 1500 ms at 30 fps
    // gives 1 * 30 = 30 and not 45, and 500 ms gives 0.
    const Case cases[] = {
        {"high", NV_ENC_H264_PROFILE_HIGH_GUID, 25, 2000, 50},
        {"baseline", NV_ENC_H264_PROFILE_BASELINE_GUID, 30, 1500, 30},  // whole seconds first
        {"main", NV_ENC_H264_PROFILE_MAIN_GUID, 25, 500, 0},
        {"Main", NV_ENC_H264_PROFILE_MAIN_GUID, 25, 2000, 50},
        {"High", NV_ENC_H264_PROFILE_MAIN_GUID, 25, 2000, 50},  // exact texts only
        {"", NV_ENC_H264_PROFILE_MAIN_GUID, 25, 2000, 50},
    };
    for (const Case& c : cases) {
        FakeNvencState state;
        // The state is declared before the encoder and so outlives it; the destructor can still
        // reach the driver's records.
        CNvEncoder encoder(enctest::FakeNvidiaDriver(state));
        ASSERT_TRUE(encoder.open(640, 360, c.fps, 900000, c.intervalMs, c.profile, true, true)) << c.profile;
        SCOPED_TRACE(std::string("profile '") + c.profile + "'");
        // Declared after the encoder, the lock is released before the encoder's destructor runs
        // and calls the driver again.
        std::lock_guard<std::mutex> lock(state.mutex);
        EXPECT_TRUE(SameGuid(state.config.profileGUID, c.expected));
        EXPECT_TRUE(SameGuid(state.init.encodeGUID, NV_ENC_CODEC_H264_GUID));
        const GUID hp = {0x60e4c59f, 0xe846, 0x4484, {0xa5, 0x6d, 0xcd, 0x45, 0xbe, 0x9f, 0xdd, 0xf6}};
        EXPECT_TRUE(SameGuid(state.init.presetGUID, hp));
        EXPECT_EQ(state.config.gopLength, c.gop);
        // The IDR period equals the GOP length, so a decoder can join at the start of each GOP.
        // Both are 0 in the 500 ms case.
        EXPECT_EQ(state.config.encodeCodecConfig.h264Config.idrPeriod, c.gop);
        // An interval of 1 means P pictures without B pictures, so packets leave in the order the
        // pictures went in.
        EXPECT_EQ(state.config.frameIntervalP, 1);
        EXPECT_EQ(state.config.rcParams.rateControlMode, NV_ENC_PARAMS_RC_CBR);
        EXPECT_EQ(state.config.rcParams.averageBitRate, 900000u);
        EXPECT_EQ(state.config.rcParams.maxBitRate, 900000u);
        EXPECT_EQ(state.config.rcParams.vbvBufferSize, 0u);
        EXPECT_EQ(state.config.encodeCodecConfig.h264Config.chromaFormatIDC, 1u);
        EXPECT_EQ(state.init.encodeWidth, 640u);
        EXPECT_EQ(state.init.maxEncodeHeight, 360u);
        EXPECT_EQ(state.init.frameRateNum, uint32_t(c.fps));
        EXPECT_EQ(state.init.frameRateDen, 1u);
        // With picture type decision enabled, NVENC itself chooses which pictures become IDR or P.
        EXPECT_EQ(state.init.enablePTD, 1u);
    }
}

TEST(CNvEncoderTest, RingSizeFollowsThePictureSize)
{
    struct Case {
        int width, height, buffers;
    };
    // The sizes sit close to the steps: 1904x1072 still gets 32 buffers while 1920x1080 gets 16,
    // and 3840x2160 gets 8 while 4096x2304 gets 4.
    const Case cases[] = {{1280, 720, 32}, {1904, 1072, 32}, {1920, 1080, 16}, {1920, 1088, 16},
                          {2560, 1600, 16}, {3840, 2160, 8}, {4096, 2304, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CNvEncoder::BufferCountFor(c.width, c.height), c.buffers) << c.width << "x" << c.height;

    FakeNvencState state;
    CNvEncoder encoder(enctest::FakeNvidiaDriver(state));
    ASSERT_TRUE(encoder.open(1920, 1080, 25, 4000000, 2000, "main", false, true));
    EXPECT_EQ(encoder.BufferCount(), 16);
    std::lock_guard<std::mutex> lock(state.mutex);
    // Each place in the ring has its own input buffer and its own bitstream buffer, hence 16 of
    // both.
    EXPECT_EQ(state.inputsAlive, 16);
    EXPECT_EQ(state.bitstreamsAlive, 16);
}

TEST(CNvEncoderTest, CardsWithoutNvencOrFailingDriverCallsDoNotOpen)
{
    // Each failure point gets a fresh state. Comparing the two context counters covers both
    // outcomes: no context was made (0 and 0), or one was made and released again.
    for (int failing = 0; failing <= 5; ++failing) {
        FakeNvencState state;
        state.failingCall = failing;
        CNvEncoder encoder(enctest::FakeNvidiaDriver(state));
        EXPECT_FALSE(encoder.open(640, 360, 25, 900000, 2000, "main", true, true)) << failing;
        // A context made before the failing call does not outlive it.
        EXPECT_EQ(state.contextsCreated, state.contextsDestroyed) << failing;
    }
    FakeNvencState old;
    old.major = 2;
    old.minor = 1;
    CNvEncoder encoder(enctest::FakeNvidiaDriver(old));
    // Capturing has to begin before open() writes its message; GetCapturedStderr() then ends it
    // and returns the text.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(encoder.open(640, 360, 25, 900000, 2000, "main", true, true));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GPU 0 does not have NVENC capabilities exiting"),
              std::string::npos);

    FakeNvencState refused;
    refused.openStatus = NV_ENC_ERR_OUT_OF_MEMORY;
    // The session is refused when the CUDA context already exists, so open() has to destroy that
    // context on its way out.
    CNvEncoder noSession(enctest::FakeNvidiaDriver(refused));
    EXPECT_FALSE(noSession.open(640, 360, 25, 900000, 2000, "main", true, true));
    EXPECT_EQ(refused.contextsDestroyed, 1);

    // With a default-made set of driver calls, open() has to report failure instead of calling
    // into the driver.
    CNvEncoder noDriver{platform::NvidiaDriverCalls{}};
    EXPECT_FALSE(noDriver.open(640, 360, 25, 900000, 2000, "main", true, true));
}

TEST(CNvEncoderTest, FirstPictureComesOutWhenTheRingIsFullAndTheTailAtClose)
{
    FakeNvencState state;
    CNvEncoder encoder(enctest::FakeNvidiaDriver(state));
    Delivered delivered;
    ASSERT_TRUE(encoder.open(1280, 720, 25, 900000, 2000, "main", true, true));
    encoder.SetOutputCallback(Collect, &delivered);
    I420 picture(1280, 720);
    ZvEncodedVideo untouched;
    // 1280x720 has a ring of 32, so these pictures fill it exactly and encode() has no need to
    // collect a result yet.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(encoder.encode(picture.Picture(1000 + i * 40), untouched), 0);
    EXPECT_TRUE(delivered.pts.empty());
    // This picture needs the place of the first one, whose packet is therefore collected and
    // delivered before the place is used again.
    encoder.encode(picture.Picture(1000 + 32 * 40), untouched);  // the 33rd
    ASSERT_EQ(delivered.pts, std::vector<int64_t>{1000});
    EXPECT_EQ(delivered.bytes[0].size(), 11u);
    // Packets travel through the callback alone; the output argument of encode() stays as it was
    // constructed.
    EXPECT_EQ(untouched.data, nullptr);
    EXPECT_EQ(untouched.length, 0);

    // close() must deliver what the ring still holds before it releases the buffers: 1 packet came
    // earlier and 32 come now.
    encoder.close();
    ASSERT_EQ(delivered.pts.size(), 33u);  // the 32 still in the ring, in order
    for (size_t i = 0; i < delivered.pts.size(); ++i)
        EXPECT_EQ(delivered.pts[i], int64_t(1000 + 40 * i));
    std::lock_guard<std::mutex> lock(state.mutex);
    EXPECT_EQ(state.endsOfStream, 1);
    EXPECT_EQ(state.inputsAlive, 0);
    EXPECT_EQ(state.bitstreamsAlive, 0);
    EXPECT_EQ(state.encodersDestroyed, 1);
    EXPECT_EQ(state.contextsDestroyed, 1);
}

TEST(CNvEncoderTest, CloseRightAfterOpenReleasesEverythingQuietly)
{
    FakeNvencState state;
    Delivered delivered;
    {
        CNvEncoder encoder(enctest::FakeNvidiaDriver(state));
        ASSERT_TRUE(encoder.open(640, 360, 25, 900000, 2000, "main", true, true));
        encoder.SetOutputCallback(Collect, &delivered);
        encoder.close();
        encoder.close();  // twice is harmless, and so is the destructor after it
    }
    // The inner block has ended, so the checks below count two close() calls and the destructor
    // together.
    EXPECT_TRUE(delivered.pts.empty());
    // Without a single picture there is nothing to flush, so no end of stream is sent, unlike the
    // close after 33 pictures above.
    EXPECT_EQ(state.endsOfStream, 0);
    EXPECT_EQ(state.inputsAlive, 0);
    EXPECT_EQ(state.bitstreamsAlive, 0);
    EXPECT_EQ(state.encodersDestroyed, 1);
    EXPECT_EQ(state.contextsCreated, 1);
    EXPECT_EQ(state.contextsDestroyed, 1);
}

TEST(CNvEncoderTest, PicturesArePackedAsNv12WhateverThePitch)
{
    const int W = 320, H = 180;
    FakeNvencState state;
    CNvEncoder encoder(enctest::FakeNvidiaDriver(state));
    ASSERT_TRUE(encoder.open(W, H, 25, 900000, 2000, "main", true, true));
    I420 picture(W, H);
    ZvEncodedVideo unused;
    encoder.encode(picture.Picture(0), unused);
    std::lock_guard<std::mutex> lock(state.mutex);
    // The picture is on record as soon as encode() returns: submission happens within the call,
    // and only the output lags.
    ASSERT_EQ(state.nv12.size(), 1u);
    const std::vector<uint8_t>& nv12 = state.nv12[0];
    ASSERT_EQ(nv12.size(), size_t(W) * H * 3 / 2);
    for (int row : {0, 1, 90, 179})
        for (int x : {0, 160, 319})
            EXPECT_EQ(nv12[size_t(row) * W + x], uint8_t(10 + row)) << row << "," << x;
    for (int row : {0, 89})
        for (int k : {0, 80, 159}) {
            // A chroma row is W bytes of U,V pairs. The last pair, row 89 and k 159, has U at
            // 57600 + 28480 + 318 = 86398 and V at 86399, the final byte of the buffer.
            EXPECT_EQ(nv12[size_t(W) * H + size_t(row) * W + 2 * k], 70) << row << "," << k;
            EXPECT_EQ(nv12[size_t(W) * H + size_t(row) * W + 2 * k + 1], 180) << row << "," << k;
        }
}

} // namespace
