// The Quick Sync encoder and its Media SDK pipeline, driven through a session that answers as the
// hardware would: encoder set-up, the NV12 repacking, the task ring and its lag, the collection of
// the stream's tail at Stop, and the recovery from a lost device.
#include "FakeMfxSession.h"

#include "encoder/CEncodingPipeline.h"
#include "encoder/CIntelEncoder.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

using enctest::FakeMfxSession;
using enctest::FakeMfxState;

namespace {

// What the Quick Sync filter asks for (its first, constant-bit-rate attempt).
IntelEncodeParams Params(int width, int height, int fps = 25, int gopSeconds = 2)
{
    IntelEncodeParams p;
    p.targetUsage = 7;
    p.codecId = MFX_CODEC_AVC;
    p.colourFourCC = MFX_FOURCC_YV12;
    p.picStruct = MFX_PICSTRUCT_PROGRESSIVE;
    p.width = p.dstWidth = width;
    p.height = p.dstHeight = height;
    p.frameRate = fps;
    p.bitRateKbps = 900;
    p.profile = 100;
    p.gopSeconds = gopSeconds;
    p.memoryType = IntelEncodeParams::kSystemMemory;
    p.useHardware = true;
    p.asyncDepth = 4;
    p.rateControl = 1;
    p.cbr = true;
    return p;
}

// An I420 picture whose luma rows count up from `base` and whose U and V planes hold u and v.
HWEncodeBufferPtr Picture(int width, int height, int64_t ts, uint8_t base = 16, uint8_t u = 60, uint8_t v = 190)
{
    std::vector<uint8_t> bytes(size_t(width) * height * 3 / 2);
    for (int row = 0; row < height; ++row)
        std::fill_n(bytes.begin() + row * width, width, uint8_t(base + row));
    std::fill_n(bytes.begin() + width * height, width * height / 4, u);
    std::fill_n(bytes.begin() + width * height * 5 / 4, width * height / 4, v);
    return std::make_unique<HWEncodeBuffer>(bytes.data(), int32_t(bytes.size()), ts);
}

std::vector<HWEncodeBufferPtr> Collect(CIntelEncoder& encoder)
{
    std::vector<HWEncodeBufferPtr> out;
    while (HWEncodeBufferPtr b = encoder.GetOutput())
        out.push_back(std::move(b));
    return out;
}

struct Encoder {
    Encoder() : state(std::make_shared<FakeMfxState>()), encoder(std::make_unique<FakeMfxSession>(state)) {}
    std::shared_ptr<FakeMfxState> state;
    CIntelEncoder encoder;
};

struct SetUpCase {
    int width, height, fps, gopSeconds;
    bool cbr, retry;
    mfxU16 alignedHeight, gopPicSize, rateControl;
    bool codingOption2;
};

TEST(CIntelEncoderTest, EncoderSetUpFollowsTheParameters)
{
    const SetUpCase cases[] = {
        {1280, 720, 25, 2, true, false, 720, 50, MFX_RATECONTROL_CBR, false},
        {1920, 1080, 30, 6, true, true, 1088, 180, MFX_RATECONTROL_CBR, false},
        {960, 540, 25, 1, false, false, 544, 25, MFX_RATECONTROL_AVBR, true},  // extra limits only here
        {960, 540, 25, 1, false, true, 544, 25, MFX_RATECONTROL_AVBR, false},
    };
    for (const SetUpCase& c : cases) {
        Encoder e;
        IntelEncodeParams p = Params(c.width, c.height, c.fps, c.gopSeconds);
        p.cbr = c.cbr;
        p.retry = c.retry;
        ASSERT_TRUE(e.encoder.Init(p)) << c.width;
        std::lock_guard<std::mutex> lock(e.state->mutex);
        const mfxInfoMFX& mfx = e.state->encodeParams.mfx;
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(mfx.CodecId, mfxU32(MFX_CODEC_AVC));
        EXPECT_EQ(mfx.CodecLevel, 40);
        EXPECT_EQ(mfx.CodecProfile, 100);
        EXPECT_EQ(mfx.TargetUsage, 7);
        EXPECT_EQ(mfx.FrameInfo.FourCC, mfxU32(MFX_FOURCC_NV12));
        EXPECT_EQ(mfx.FrameInfo.Width, c.width);  // all multiples of 16 already
        EXPECT_EQ(mfx.FrameInfo.Height, c.alignedHeight);
        EXPECT_EQ(mfx.FrameInfo.CropW, c.width);
        EXPECT_EQ(mfx.FrameInfo.CropH, c.height);
        EXPECT_EQ(mfx.FrameInfo.FrameRateExtN, mfxU32(c.fps));
        EXPECT_EQ(mfx.GopPicSize, c.gopPicSize);
        EXPECT_EQ(mfx.GopRefDist, 1);
        EXPECT_EQ(mfx.GopOptFlag, MFX_GOP_CLOSED);
        EXPECT_EQ(mfx.RateControlMethod, c.rateControl);
        EXPECT_EQ(mfx.TargetKbps, 900);
        EXPECT_EQ(e.state->encodeParams.AsyncDepth, 4);
        EXPECT_EQ(e.state->encodeParams.IOPattern, MFX_IOPATTERN_IN_SYSTEM_MEMORY);
        EXPECT_EQ(e.state->extBufferIds,
                  c.codingOption2 ? std::vector<mfxU32>{MFX_EXTBUFF_CODING_OPTION2} : std::vector<mfxU32>{});
    }
}

TEST(CIntelEncoderTest, HardwareSessionFallsBackToTheFirstAdapterAndSurfacesMustCoverTheTasks)
{
    Encoder e;
    e.state->hardwareAnyStatus = MFX_ERR_UNSUPPORTED;
    ASSERT_TRUE(e.encoder.Init(Params(640, 480)));
    EXPECT_EQ(e.state->initImpls, (std::vector<mfxIMPL>{MFX_IMPL_HARDWARE_ANY, MFX_IMPL_HARDWARE}));

    Encoder few;
    few.state->suggestedSurfaces = 3;  // fewer than the four tasks
    EXPECT_FALSE(few.encoder.Init(Params(640, 480)));
    EXPECT_FALSE(few.encoder.IsInitialized());
    EXPECT_FALSE(few.encoder.Start());
}

TEST(CIntelEncoderTest, OutputTrailsByThreePicturesAndStopCollectsTheTail)
{
    Encoder e;
    ASSERT_TRUE(e.encoder.Init(Params(320, 240)));
    ASSERT_TRUE(e.encoder.Start());
    for (int i = 0; i < 3; ++i)
        e.encoder.InputFrame(Picture(320, 240, 1000 + i * 40));
    ASSERT_TRUE(zvtest::WaitFor([&] { return e.state->Pictures() == 3; }, 10000));
    // Three tasks in flight and a free fourth: nothing is waited for, nothing comes out.
    EXPECT_EQ(e.encoder.GetOutputCount(), 0);
    {
        std::lock_guard<std::mutex> lock(e.state->mutex);
        EXPECT_EQ(e.state->syncs, 0);
    }

    e.encoder.InputFrame(Picture(320, 240, 1120));
    // The fourth fills the ring: the next step collects the first picture before it waits for a fifth.
    ASSERT_TRUE(zvtest::WaitFor([&] { return e.encoder.GetOutputCount() == 1; }, 10000));
    HWEncodeBufferPtr first = e.encoder.GetOutput();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->timestamp, 1000);
    EXPECT_EQ(first->frameType, 0xC1);
    ASSERT_EQ(first->length, 9);  // the delimiter is gone: start code, IDR slice byte, number
    EXPECT_EQ(std::vector<uint8_t>(first->data.get(), first->data.get() + 5), (std::vector<uint8_t>{0, 0, 0, 1, 0x65}));

    e.encoder.Stop();
    EXPECT_TRUE(e.encoder.IsFinished());
    std::vector<HWEncodeBufferPtr> tail = Collect(e.encoder);
    ASSERT_EQ(tail.size(), 3u);
    for (size_t i = 0; i < tail.size(); ++i) {
        EXPECT_EQ(tail[i]->timestamp, int64_t(1040 + 40 * i));
        EXPECT_EQ(tail[i]->frameType, MFX_FRAMETYPE_P | MFX_FRAMETYPE_REF);
    }
    std::lock_guard<std::mutex> lock(e.state->mutex);
    EXPECT_EQ(e.state->flushes, 1);  // asked once for pictures held back
    EXPECT_EQ(e.state->sessionCloses, 1);
}

TEST(CIntelEncoderTest, StopEncodesPicturesStillQueued)
{
    Encoder e;
    ASSERT_TRUE(e.encoder.Init(Params(320, 240)));
    for (int i = 0; i < 6; ++i)
        e.encoder.InputFrame(Picture(320, 240, i * 40));
    // Stopped before it could start its loop: the queue is encoded all the same.
    e.encoder.Start();
    e.encoder.Stop();
    std::vector<HWEncodeBufferPtr> out = Collect(e.encoder);
    ASSERT_EQ(out.size(), 6u);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i]->timestamp, int64_t(40 * i));
}

TEST(CIntelEncoderTest, PicturesAreRepackedIntoNv12AndShortOnesDropped)
{
    const int W = 1920, H = 1080;  // stored in surfaces 1088 rows high
    Encoder e;
    ASSERT_TRUE(e.encoder.Init(Params(W, H)));
    HWEncodeBufferPtr shortPicture = Picture(W, H, 10);
    shortPicture->length = W * H;  // claims the size but holds luma only
    e.encoder.InputFrame(std::move(shortPicture));
    e.encoder.InputFrame(Picture(W, H, 20, 16, 60, 190));
    ASSERT_TRUE(e.encoder.Start());
    e.encoder.Stop();

    std::lock_guard<std::mutex> lock(e.state->mutex);
    ASSERT_EQ(e.state->nv12.size(), 1u);
    EXPECT_EQ(e.state->timestamps, std::vector<uint64_t>{20});
    const std::vector<uint8_t>& nv12 = e.state->nv12[0];
    ASSERT_EQ(nv12.size(), size_t(W) * H * 3 / 2);
    for (int row : {0, 1, 539, 1079})
        EXPECT_EQ(nv12[size_t(row) * W + 7], uint8_t(16 + row)) << "luma row " << row;
    const uint8_t* uv = nv12.data() + size_t(W) * H;
    for (int row : {0, 539})
        for (int k : {0, 1, 959}) {
            EXPECT_EQ(uv[size_t(row) * W + 2 * k], 60) << row << "," << k;
            EXPECT_EQ(uv[size_t(row) * W + 2 * k + 1], 190) << row << "," << k;
        }
}

TEST(CIntelEncoderTest, BusyDeviceAndSmallBitstreamAreRetried)
{
    zvtest::ProgramLog log;
    Encoder e;
    e.state->scripted = {MFX_WRN_DEVICE_BUSY, MFX_ERR_NOT_ENOUGH_BUFFER};
    e.state->bufferSizeInKB = 8000;
    ASSERT_TRUE(e.encoder.Init(Params(320, 240)));
    e.encoder.InputFrame(Picture(320, 240, 5));
    ASSERT_TRUE(e.encoder.Start());
    e.encoder.Stop();
    ASSERT_EQ(Collect(e.encoder).size(), 1u);
    {
        std::lock_guard<std::mutex> lock(e.state->mutex);
        EXPECT_EQ(e.state->lastMaxLength, 8000000u);  // enlarged from 320 × 240 × 4
    }
    EXPECT_EQ(log.Count("intel Device is busy."), 1);
    EXPECT_EQ(log.Count("intel Device AllocateSufficientBuffer."), 1);
}

TEST(CIntelEncoderTest, ErrorEndsTheThreadAndTheInstanceRunsOnce)
{
    zvtest::ProgramLog log;
    Encoder e;
    e.state->scripted = {MFX_ERR_NOT_ENOUGH_BUFFER};
    e.state->bufferSizeInKB = 1;  // no larger than what the task has: cannot be mended
    ASSERT_TRUE(e.encoder.Init(Params(320, 240)));
    e.encoder.InputFrame(Picture(320, 240, 5));
    ASSERT_TRUE(e.encoder.Start());
    ASSERT_TRUE(zvtest::WaitFor([&] { return e.encoder.IsFinished(); }, 10000));
    e.encoder.Stop();  // returns at once
    EXPECT_FALSE(e.encoder.Start());
    EXPECT_EQ(log.Count("intel Device  Middle."), 1);
    EXPECT_EQ(log.Count("ERROR: MSDK_CHECK_RESULT the intelret is:-3"), 1);
}

TEST(CIntelEncoderTest, LostDeviceIsResetAndEncodingGoesOn)
{
    zvtest::ProgramLog log;
    Encoder e;
    e.state->deviceLostAt = 5;
    ASSERT_TRUE(e.encoder.Init(Params(320, 240)));
    for (int i = 0; i < 10; ++i)
        e.encoder.InputFrame(Picture(320, 240, 100 + i));
    ASSERT_TRUE(e.encoder.Start());
    ASSERT_TRUE(zvtest::WaitFor([&] { return e.state->Pictures() == 10; }, 10000));
    e.encoder.Stop();

    // Pictures 0 and 1 were collected before the loss; 2 to 4 were in flight and 5 failed: lost.
    std::vector<int64_t> stamps;
    for (const HWEncodeBufferPtr& b : Collect(e.encoder))
        stamps.push_back(b->timestamp);
    EXPECT_EQ(stamps, (std::vector<int64_t>{100, 101, 106, 107, 108, 109}));
    {
        std::lock_guard<std::mutex> lock(e.state->mutex);
        EXPECT_EQ(e.state->encodeInits, 2);
    }
    EXPECT_EQ(log.Count("ERROR: MFX_ERR_DEVICE_LOST the intelret is:"), 1);
    EXPECT_EQ(log.Count("ERROR: ResetDevice"), 1);
}

} // namespace
