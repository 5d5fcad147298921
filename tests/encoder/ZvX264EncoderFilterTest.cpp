// The software encoder filter: scaling and orientation, input checks, packet order, drain
// accounting and its start/stop life, with real x264 and AAC codecs and a recording output.
#include "CodecTestSupport.h"

#include "encoder/ZvX264EncoderFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "tests/support/HeldEncoderFilter.h"
#include "tests/support/PacketSink.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>

using enctest::Bytes;
using zvtest::PacketSink;

namespace {

ZvVideoEncoderParam VideoParam(int width, int height, const char* profile = "main")
{
    ZvVideoEncoderParam v;
    v.Width = width;
    v.Height = height;
    v.BitRate = 600000;
    v.Fps = 25;
    v.KeyFrameInterval = 2000;
    v.ZeroLatency = true;
    v.H264Profile = profile;
    return v;
}

ZvAudioEncoderParam AudioParam(int channels = 2)
{
    ZvAudioEncoderParam a;
    a.SampleRate = 48000;
    a.Channels = channels;
    a.Bitrate = 96000;
    return a;
}

std::vector<Bytes> Payloads(const std::vector<ZvFrameHolder>& packets)
{
    std::vector<Bytes> out;
    for (const auto& p : packets)
        out.emplace_back(p->m_pData, p->m_pData + p->m_iLength);
    return out;
}

std::string FormatName(int32_t format)
{
    return format == ZV_PIXFMT_BGRA ? "BGRA" : format == ZV_PIXFMT_YUYV422 ? "YUYV" : "I420";
}

// Serial comparison of 32-bit millisecond stamps.
bool NotLater(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) <= 0; }

// ---------------------------------------------------------------------------------------------
// Scale
// ---------------------------------------------------------------------------------------------

struct ScaleCase {
    int inWidth, inHeight;
    int32_t format;
    int fittedWidth, fittedHeight, x0, y0;
};

void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << FormatName(c.format) << " " << c.inWidth << "x" << c.inHeight;
}

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTest, FitsCentredOnBlackAndKeepsTheMarkUpright)
{
    const ScaleCase c = GetParam();
    const int W = 1280, H = 720;
    ZvX264EncoderFilter filter(VideoParam(W, H), AudioParam());
    ZvFrameHolder out;
    filter.Scale(enctest::MarkerPicture(c.inWidth, c.inHeight, c.format, 0), out);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->m_iLength, W * H * 3 / 2);
    const uint8_t* y = out->m_pData;
    const uint8_t* u = y + W * H;

    for (int row = 0; row < H; ++row) {
        const bool inside = row >= c.y0 && row < c.y0 + c.fittedHeight;
        if (c.x0 > 0) {
            EXPECT_EQ(y[row * W + c.x0 - 1], 0) << "left bar, row " << row;
            EXPECT_EQ(y[row * W + c.x0 + c.fittedWidth], 0) << "right bar, row " << row;
        }
        if (inside) {
            ASSERT_GT(y[row * W + c.x0], 0) << "row " << row;
            ASSERT_GT(y[row * W + c.x0 + c.fittedWidth - 1], 0) << "row " << row;
        }
    }
    if (c.x0 > 0) {
        EXPECT_EQ(u[(H / 4) * (W / 2) + c.x0 / 2 - 1], 128);  // chroma of a bar is neutral
    }

    // The mark: the top-left quarter of the fitted picture is bright, the bottom-right dark.
    const int markX = c.x0 + c.fittedWidth / 4, markY = c.y0 + c.fittedHeight / 4;
    const int darkX = c.x0 + c.fittedWidth * 3 / 4, darkY = c.y0 + c.fittedHeight * 3 / 4;
    EXPECT_GT(y[markY * W + markX], 200);
    EXPECT_LT(y[darkY * W + darkX], 80);
    EXPECT_LT(y[darkY * W + markX], 80);
    EXPECT_LT(y[markY * W + darkX], 80);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ScaleTest,
    ::testing::Values(ScaleCase{1920, 1080, ZV_PIXFMT_BGRA, 1280, 720, 0, 0},     // both ratios 2/3
                      ScaleCase{640, 480, ZV_PIXFMT_BGRA, 960, 720, 160, 0},      // bars of 160 columns
                      ScaleCase{720, 576, ZV_PIXFMT_BGRA, 900, 720, 190, 0},
                      ScaleCase{1280, 720, ZV_PIXFMT_BGRA, 1280, 720, 0, 0},      // same size
                      ScaleCase{1280, 720, ZV_PIXFMT_YUYV422, 1280, 720, 0, 0},
                      ScaleCase{640, 480, ZV_PIXFMT_YUYV422, 960, 720, 160, 0},
                      ScaleCase{960, 540, ZV_PIXFMT_YUV420P, 1280, 720, 0, 0}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) {
        return FormatName(info.param.format) + "_" + std::to_string(info.param.inWidth) + "x" +
               std::to_string(info.param.inHeight);
    });

TEST(ZvX264EncoderFilterTest, I420OfTheEncodeSizeIsCopiedUnchanged)
{
    ZvX264EncoderFilter filter(VideoParam(320, 240), AudioParam());
    ZvFrameHolder in = enctest::MarkerPicture(320, 240, ZV_PIXFMT_YUV420P, 0);
    ZvFrameHolder out;
    filter.Scale(in, out);
    ASSERT_EQ(out->m_iLength, in->m_iLength);
    EXPECT_EQ(memcmp(out->m_pData, in->m_pData, size_t(in->m_iLength)), 0);
}

TEST(ZvX264EncoderFilterTest, UnreadablePictureLeavesThePreviousOne)
{
    ZvX264EncoderFilter filter(VideoParam(320, 240), AudioParam());
    ZvFrameHolder out;
    filter.Scale(enctest::MarkerPicture(320, 240, ZV_PIXFMT_YUV420P, 0), out);
    const Bytes before(out->m_pData, out->m_pData + out->m_iLength);

    ZvFrameHolder shortPicture = enctest::MarkerPicture(640, 480, ZV_PIXFMT_BGRA, 0);
    shortPicture->m_iLength = 1000;  // claims 640x480 BGRA but holds far less
    filter.Scale(shortPicture, out);
    ZvFrameHolder unknown = enctest::MarkerPicture(320, 240, ZV_PIXFMT_BGRA, 0);
    unknown->m_iPixelFormat = 9999;
    filter.Scale(unknown, out);
    EXPECT_EQ(Bytes(out->m_pData, out->m_pData + out->m_iLength), before);
}

// ---------------------------------------------------------------------------------------------
// Running filter
// ---------------------------------------------------------------------------------------------

struct RunningEncoder {
    explicit RunningEncoder(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio = AudioParam())
        : filter(video, audio)
    {
        filter.SetName("encode-test", 1);
        filter.AddNext(&sink);
    }
    ~RunningEncoder() { filter.Stop(); }

    void Video(uint32_t ts, int width, int height, int32_t format = ZV_PIXFMT_BGRA, int64_t channel = 0)
    {
        ZvFrameHolder f = enctest::MarkerPicture(width, height, format, ts, channel);
        ASSERT_EQ(filter.InputData(f), 0);
    }

    // Audio leaves only behind a picture that is not earlier, and the audio worker may run behind
    // the video worker: feeds further pictures from `ts` on until `count` audio packets are out.
    bool FlushAudio(uint32_t ts, int count)
    {
        for (int i = 0; i < 600; ++i) {
            if (sink.WaitForAudio(count, 100))
                return true;
            ZvFrameHolder f = enctest::MarkerPicture(filter.EncodeWidth(), filter.EncodeHeight(), ZV_PIXFMT_BGRA, ts);
            ts += 40;
            filter.InputData(f);
        }
        return false;
    }

    ZvX264EncoderFilter filter;
    PacketSink sink;
};

struct OrientationCase {
    int32_t format;
    int width, height;
    int64_t channel;
};

void PrintTo(const OrientationCase& c, std::ostream* os)
{
    *os << FormatName(c.format) << " " << c.width << "x" << c.height << " channel " << c.channel;
}

class OrientationTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(OrientationTest, EncodedPictureShowsTheMarkUpright)
{
    const OrientationCase c = GetParam();
    RunningEncoder enc(VideoParam(320, 240));
    ASSERT_EQ(enc.filter.Start(), 0);
    for (int i = 0; i < 40; ++i)
        enc.Video(uint32_t(i * 40), c.width, c.height, c.format, c.channel);
    ASSERT_TRUE(enc.sink.WaitForVideo(5));
    enc.filter.Stop();

    enctest::DecodedVideo decoded = enctest::DecodeH264(Payloads(enc.sink.Packets(ZV_MEDIA_VIDEO)));
    ASSERT_FALSE(decoded.lumaPlanes.empty());
    EXPECT_EQ(decoded.width, 320);
    EXPECT_EQ(decoded.height, 240);
    EXPECT_TRUE(enctest::MarkIsUpright(decoded, decoded.lumaPlanes.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(
    FormatsAndChannels, OrientationTest,
    ::testing::Values(OrientationCase{ZV_PIXFMT_BGRA, 320, 240, 0}, OrientationCase{ZV_PIXFMT_BGRA, 320, 240, 6},
                      OrientationCase{ZV_PIXFMT_BGRA, 640, 360, 6}, OrientationCase{ZV_PIXFMT_YUV420P, 320, 240, 0},
                      OrientationCase{ZV_PIXFMT_YUV420P, 320, 240, 6}, OrientationCase{ZV_PIXFMT_YUV420P, 400, 300, 0},
                      OrientationCase{ZV_PIXFMT_YUYV422, 320, 240, 0}, OrientationCase{ZV_PIXFMT_YUYV422, 640, 480, 6}),
    [](const ::testing::TestParamInfo<OrientationCase>& info) {
        return FormatName(info.param.format) + "_" + std::to_string(info.param.width) + "x" +
               std::to_string(info.param.height) + "_channel" + std::to_string(info.param.channel);
    });

// Feeds `pictures` video frames 40 ms apart from `start`, with 1024-sample PCM blocks between
// them at their own times (one 1 kHz tone throughout).
void FeedAudioAndVideo(RunningEncoder& enc, uint32_t start, int pictures)
{
    int64_t samples = 0;
    for (int i = 0; i < pictures; ++i) {
        enc.Video(start + uint32_t(i * 40), 320, 240);
        while (samples * 1000 / 48000 < int64_t(i + 1) * 40) {
            ZvFrameHolder pcm =
                enctest::TonePcm(1000, 48000, 2, samples, 1024, start + uint32_t(samples * 1000 / 48000));
            ASSERT_EQ(enc.filter.InputData(pcm), 0);
            samples += 1024;
        }
    }
}

// Every audio packet follows a video packet that is not earlier than it, except the sound after
// the last picture, which Stop sends behind the last video packet, in order.
void ExpectAudioBehindLaterVideo(const std::vector<ZvFrameHolder>& packets)
{
    size_t lastVideoAt = 0;
    for (size_t i = 0; i < packets.size(); ++i)
        if (packets[i]->m_iMediaType == ZV_MEDIA_VIDEO)
            lastVideoAt = i;
    bool haveVideo = false;
    uint32_t lastVideo = 0;
    uint32_t lastAudio = 0;
    for (size_t i = 0; i < packets.size(); ++i) {
        const CFrameHolder& p = *packets[i];
        if (p.m_iMediaType == ZV_MEDIA_VIDEO) {
            haveVideo = true;
            lastVideo = p.m_uiTimestamp;
            continue;
        }
        ASSERT_TRUE(haveVideo) << "audio packet " << i << " before any video";
        if (i < lastVideoAt) {
            EXPECT_TRUE(NotLater(p.m_uiTimestamp, lastVideo)) << "audio " << p.m_uiTimestamp << " after video " << lastVideo;
        } else if (!NotLater(p.m_uiTimestamp, lastVideo)) {
            EXPECT_TRUE(NotLater(lastAudio, p.m_uiTimestamp)) << "the tail's audio " << p.m_uiTimestamp << " in order";
        }
        lastAudio = p.m_uiTimestamp;
    }
}

TEST(ZvX264EncoderFilterTest, AudioFollowsTheFirstVideoPacketThatIsNotEarlier)
{
    RunningEncoder enc(VideoParam(320, 240));
    ASSERT_EQ(enc.filter.Start(), 0);
    FeedAudioAndVideo(enc, 5000, 100);
    ASSERT_TRUE(enc.FlushAudio(5000 + 100 * 40, 150));  // 4 s of audio
    enc.filter.Stop();

    const std::vector<ZvFrameHolder> packets = enc.sink.Packets();
    ExpectAudioBehindLaterVideo(packets);

    const std::vector<ZvFrameHolder> video = enc.sink.Packets(ZV_MEDIA_VIDEO);
    EXPECT_TRUE(video.front()->m_bKeyFrame);
    for (size_t i = 0; i < video.size(); ++i) {
        EXPECT_EQ(video[i]->m_uiTimestamp, 5000u + 40 * i);
        EXPECT_EQ(video[i]->m_iWidth, 320);
        EXPECT_EQ(video[i]->m_iHeight, 240);
    }
    const std::vector<ZvFrameHolder> audio = enc.sink.Packets(ZV_MEDIA_AUDIO);
    ASSERT_GE(audio.size(), 150u);
    for (size_t i = 0; i < audio.size(); ++i) {
        EXPECT_EQ(audio[i]->m_iAudioChannels, 2);
        EXPECT_EQ(audio[i]->m_iSampleRate, 48000);
        EXPECT_FALSE(audio[i]->m_bKeyFrame);
        if (i > 0) {  // whole access units of 1024 samples: 21 or 22 ms
            const uint32_t step = audio[i]->m_uiTimestamp - audio[i - 1]->m_uiTimestamp;
            EXPECT_TRUE(step == 21 || step == 22) << step;
        }
    }
}

TEST(ZvX264EncoderFilterTest, StopDeliversEveryPictureFedAndTheSoundAfterIt)
{
    // x264 holds pictures back (frame threads, and the look-ahead without zero latency): Stop
    // must encode what was queued and flush the codecs to the outputs, so that a recording ends
    // with the last picture fed and the sound that goes with it.
    for (bool zeroLatency : {true, false}) {
        SCOPED_TRACE(zeroLatency ? "zero latency" : "look-ahead");
        ZvVideoEncoderParam param = VideoParam(320, 240);
        param.ZeroLatency = zeroLatency;
        RunningEncoder enc(param);
        ASSERT_EQ(enc.filter.Start(), 0);
        constexpr int kPictures = 75;
        FeedAudioAndVideo(enc, 5000, kPictures);
        enc.filter.Stop();

        const std::vector<ZvFrameHolder> video = enc.sink.Packets(ZV_MEDIA_VIDEO);
        ASSERT_EQ(video.size(), size_t(kPictures));
        EXPECT_EQ(video.back()->m_uiTimestamp, 5000u + 40 * (kPictures - 1));
        const std::vector<ZvFrameHolder> audio = enc.sink.Packets(ZV_MEDIA_AUDIO);
        // 3 s of sound in whole units, the codec's first unit of silence and its tail.
        const size_t fedUnits = size_t((int64_t(kPictures) * 40 * 48 + 1023) / 1024);
        EXPECT_GE(audio.size(), fedUnits);
        ASSERT_FALSE(audio.empty());
        EXPECT_GE(int32_t(audio.back()->m_uiTimestamp - video.back()->m_uiTimestamp), 0)
            << "the sound runs to the end of the last picture";
        ExpectAudioBehindLaterVideo(enc.sink.Packets());
    }
}

TEST(ZvX264EncoderFilterTest, DrainWaitsForThePicturesTheCodecHoldsBack)
{
    // A recording that stops while the encoder goes on for a push: drained means the packet of
    // the newest picture accepted has gone out, not only that the queues were taken.
    ZvVideoEncoderParam video = VideoParam(320, 240);
    video.ZeroLatency = false;  // x264's look-ahead holds back dozens of pictures
    RunningEncoder enc(video);
    ASSERT_EQ(enc.filter.Start(), 0);
    uint32_t ts = 1000;
    for (int i = 0; i < 20; ++i, ts += 40)
        enc.Video(ts, 320, 240);
    const uint32_t last = ts - 40;
    enc.filter.SetDrain(true);
    ASSERT_TRUE(zvtest::WaitFor([&] { return enc.filter.PendingPictures() == 0; }, 30000));
    EXPECT_FALSE(enc.filter.IsDrained()) << "the picture stamped " << last << " is still inside x264";
    // The programme goes on: the held pictures come out as later ones push them.
    for (int i = 0; i < 400 && !enc.filter.IsDrained(); ++i, ts += 40) {
        enc.Video(ts, 320, 240);
        zvtest::WaitFor([&] { return enc.filter.PendingPictures() == 0; }, 30000);
    }
    ASSERT_TRUE(enc.filter.IsDrained());
    const std::vector<ZvFrameHolder> packets = enc.sink.Packets(ZV_MEDIA_VIDEO);
    ASSERT_FALSE(packets.empty());
    EXPECT_TRUE(std::any_of(packets.begin(), packets.end(),
                            [&](const ZvFrameHolder& p) { return p->m_uiTimestamp == last; }));
    enc.filter.SetDrain(false);
}

TEST(ZvX264EncoderFilterTest, MonoSettingStillSaysTwoChannels)
{
    RunningEncoder enc(VideoParam(320, 240), AudioParam(1));
    ASSERT_EQ(enc.filter.Start(), 0);
    for (int i = 0; i < 60; ++i) {
        ZvFrameHolder pcm = enctest::TonePcm(440, 48000, 1, int64_t(i) * 1024, 1024, uint32_t(i * 1024 / 48));
        ASSERT_EQ(enc.filter.InputData(pcm), 0);
    }
    ASSERT_TRUE(enc.FlushAudio(2000, 50));
    enc.filter.Stop();
    const std::vector<ZvFrameHolder> audio = enc.sink.Packets(ZV_MEDIA_AUDIO);
    for (const auto& a : audio)
        EXPECT_EQ(a->m_iAudioChannels, 2);
    EXPECT_EQ(enctest::DecodeAdts(Payloads(audio)).channels, 1);  // the stream itself is mono
}

TEST(ZvX264EncoderFilterTest, ProgrammeAudioIsConvertedToTheSettingsRate)
{
    ZvAudioEncoderParam audio = AudioParam();
    audio.SampleRate = 44100;
    RunningEncoder enc(VideoParam(320, 240), audio);
    ASSERT_EQ(enc.filter.Start(), 0);
    FeedAudioAndVideo(enc, 1000, 80);  // 48000 Hz stereo, 1 kHz
    ASSERT_TRUE(enc.FlushAudio(1000 + 80 * 40, 100));
    enc.filter.Stop();
    const std::vector<ZvFrameHolder> audioPackets = enc.sink.Packets(ZV_MEDIA_AUDIO);
    EXPECT_EQ(audioPackets.front()->m_iSampleRate, 44100);
    enctest::DecodedAudio decoded = enctest::DecodeAdts(Payloads(audioPackets));
    EXPECT_EQ(decoded.sampleRate, 44100);
    EXPECT_NEAR(enctest::DominantFrequency(decoded.firstChannel, 44100), 1000, 3);
}

TEST(ZvX264EncoderFilterTest, AudioWaitsWhileNoVideoComes)
{
    RunningEncoder enc(VideoParam(320, 240));
    ASSERT_EQ(enc.filter.Start(), 0);
    for (int i = 0; i < 20; ++i) {
        ZvFrameHolder pcm = enctest::TonePcm(1000, 48000, 2, int64_t(i) * 1024, 1024, uint32_t(i * 1024 / 48));
        ASSERT_EQ(enc.filter.InputData(pcm), 0);
    }
    ASSERT_TRUE(zvtest::WaitFor([&] { return enc.filter.PendingAudioCount() >= 10; }, 30000));
    EXPECT_TRUE(enc.sink.Packets().empty());
}

TEST(ZvX264EncoderFilterTest, TimestampsThatDoNotRiseAreDropped)
{
    RunningEncoder enc(VideoParam(320, 240));
    ASSERT_EQ(enc.filter.Start(), 0);
    std::vector<uint32_t> accepted;
    for (int i = 0; i < 60; ++i) {
        const uint32_t ts = uint32_t(1000 + i * 40);
        enc.Video(ts, 320, 240);
        accepted.push_back(ts);
        if (i % 10 == 5) {
            enc.Video(ts, 320, 240);       // the same time again
            enc.Video(ts - 20, 320, 240);  // and an earlier one
        }
    }
    ASSERT_TRUE(enc.sink.WaitForVideo(30));
    enc.filter.Stop();
    const std::vector<ZvFrameHolder> video = enc.sink.Packets(ZV_MEDIA_VIDEO);
    for (size_t i = 0; i < video.size(); ++i)
        EXPECT_EQ(video[i]->m_uiTimestamp, accepted[i]) << "packet " << i;
}

TEST(ZvX264EncoderFilterTest, KeepsEncodingAcrossTheClockWrap)
{
    RunningEncoder enc(VideoParam(320, 240));
    ASSERT_EQ(enc.filter.Start(), 0);
    const uint32_t start = 0xFFFFFFFFu - 400;  // wraps after ten pictures
    FeedAudioAndVideo(enc, start, 80);
    ASSERT_TRUE(enc.FlushAudio(start + 80 * 40, 140));
    enc.filter.Stop();

    const std::vector<ZvFrameHolder> video = enc.sink.Packets(ZV_MEDIA_VIDEO);
    for (size_t i = 0; i < video.size(); ++i)
        EXPECT_EQ(video[i]->m_uiTimestamp, start + uint32_t(40 * i));
    ExpectAudioBehindLaterVideo(enc.sink.Packets());
    size_t audioAfterWrap = 0;
    for (const auto& a : enc.sink.Packets(ZV_MEDIA_AUDIO))
        audioAfterWrap += a->m_uiTimestamp < 0x80000000u ? 1 : 0;
    EXPECT_GT(audioAfterWrap, 100u);
}

TEST(ZvX264EncoderFilterTest, RestartAcceptsEarlierTimestampsThanTheLastRun)
{
    RunningEncoder enc(VideoParam(320, 240));
    ASSERT_EQ(enc.filter.Start(), 0);
    for (int i = 0; i < 40; ++i)
        enc.Video(uint32_t(900000 + i * 40), 320, 240);
    ASSERT_TRUE(enc.sink.WaitForVideo(5));
    enc.filter.Stop();
    const int firstRun = enc.sink.VideoCount();

    // A new run on a new timeline (a restarted source, or the clock after its wrap).
    ASSERT_EQ(enc.filter.Start(), 0);
    for (int i = 0; i < 40; ++i)
        enc.Video(uint32_t(i * 40), 320, 240);
    ASSERT_TRUE(enc.sink.WaitForVideo(firstRun + 5));
    const std::vector<ZvFrameHolder> video = enc.sink.Packets(ZV_MEDIA_VIDEO);
    EXPECT_EQ(video[size_t(firstRun)]->m_uiTimestamp, 0u);
    EXPECT_TRUE(video[size_t(firstRun)]->m_bKeyFrame);  // fresh codecs start on a key picture
}

struct OpenFailureCase {
    const char* profile;
    int channels;
};

void PrintTo(const OpenFailureCase& c, std::ostream* os)
{
    *os << c.profile << " " << c.channels << " ch";
}

class OpenFailureTest : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailureTest, CodecThatDoesNotOpenMeansNotRunning)
{
    ZvX264EncoderFilter filter(VideoParam(320, 240, GetParam().profile), AudioParam(GetParam().channels));
    filter.SetName("encode-broken", 1);
    EXPECT_EQ(filter.Start(), -1);
    EXPECT_FALSE(filter.IsRunning());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("encode-broken", 1), nullptr);
    ZvFrameHolder f = enctest::MarkerPicture(320, 240, ZV_PIXFMT_BGRA, 40);
    EXPECT_EQ(filter.InputData(f), -1);  // nothing queues up behind a dead encoder
    filter.Stop();
}

INSTANTIATE_TEST_SUITE_P(Codecs, OpenFailureTest,
                         ::testing::Values(OpenFailureCase{"ultra", 2},  // x264 rejects the profile
                                           OpenFailureCase{"main", 7}), // AAC has no 7-channel mode
                         [](const ::testing::TestParamInfo<OpenFailureCase>& info) {
                             return info.index == 0 ? std::string("VideoCodec") : std::string("AudioCodec");
                         });

TEST(ZvX264EncoderFilterTest, StartRegistersAndStopUnregisters)
{
    ZvX264EncoderFilter filter(VideoParam(320, 240), AudioParam());
    filter.SetName("encode-life", 1);
    ASSERT_EQ(filter.Start(), 0);
    EXPECT_TRUE(filter.IsRunning());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("encode-life", 1), &filter);
    filter.Stop();
    EXPECT_FALSE(filter.IsRunning());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("encode-life", 1), nullptr);
    ZvFrameHolder f = enctest::MarkerPicture(320, 240, ZV_PIXFMT_BGRA, 40);
    EXPECT_EQ(filter.InputData(f), -1);
}

// ---------------------------------------------------------------------------------------------
// Queue limit and drain accounting, with a member whose video worker the test holds.
// ---------------------------------------------------------------------------------------------

class HeldEncoderFilter : public zvtest::HeldEncoderFilter {
public:
    HeldEncoderFilter() : zvtest::HeldEncoderFilter(VideoParam(320, 240), AudioParam()) {}
};

TEST(ZvEncoderFilterQueueTest, RefusesPicturesOnceTooMuchVideoWaitsButNeverTheSound)
{
    // A picture queued in its I420 form counts as the picture it was handed: the limit refuses
    // at the same picture whatever form waits in the queue. The sound goes on being taken and
    // encoded: a busy encoder loses pictures, never the sound.
    auto own = std::make_shared<CFrameHolder>();
    own->m_iMediaType = ZV_MEDIA_VIDEO;
    own->m_iWidth = 1920;
    own->m_iHeight = 1080;
    own->m_iPixelFormat = ZV_PIXFMT_YUV420P;
    own->AllocData(1920 * 1080 * 3 / 2);
    for (const bool withI420Form : {false, true}) {
        SCOPED_TRACE(withI420Form ? "pictures with their I420 form" : "BGRA pictures");
        HeldEncoderFilter filter;
        ASSERT_EQ(filter.Start(), 0);
        ZvFrameHolder big = enctest::MarkerPicture(1920, 1080, ZV_PIXFMT_BGRA, 0);  // 8294400 bytes
        uint32_t ts = 0;
        big->m_uiTimestamp = ts += 40;
        ASSERT_EQ(filter.InputData(big), 0);
        ASSERT_TRUE(filter.WaitUntilHolding());  // the worker holds the first; the queue is empty

        // 150 MiB / 8294400 bytes: the 19th queued picture takes the total over the limit.
        const uint64_t droppedBefore = ZvEncoderFilter::DroppedPictures();
        int accepted = 0;
        int refused = 0;
        while (refused < 3) {
            ZvFrameHolder f = CloneFrameHolder(big);
            f->m_pData = nullptr;  // the queue only counts lengths; the bytes are never read here
            f->m_uiTimestamp = ts += 40;
            if (withI420Form)
                f->m_i420Picture = own;
            if (filter.InputData(f) != 0)
                ++refused;
            else
                ASSERT_LT(++accepted, 100);
        }
        EXPECT_EQ(accepted, 19);
        // Every refused picture is counted where the window reads it.
        EXPECT_EQ(ZvEncoderFilter::DroppedPictures() - droppedBefore, 3u);
        for (int block = 0; block < 4; ++block) {
            ZvFrameHolder pcm = enctest::TonePcm(1000, 48000, 2, 0, 1024, ts + uint32_t(block) * 21);
            EXPECT_EQ(filter.InputData(pcm), 0) << "sound block " << block;
        }
        // The codec gives out its first units after a block or two; they wait for a picture.
        EXPECT_TRUE(zvtest::WaitFor([&] { return filter.PendingAudioCount() >= 2; }, 30000));
    }
}

TEST(ZvEncoderFilterQueueTest, DrainCountsOnlyWhatWasQueuedWhenItBegan)
{
    HeldEncoderFilter filter;
    ASSERT_EQ(filter.Start(), 0);
    filter.SetDrain(true);
    EXPECT_TRUE(filter.IsDrained());  // nothing queued
    filter.SetDrain(false);

    for (uint32_t ts = 40; ts <= 120; ts += 40) {
        ZvFrameHolder f = enctest::MarkerPicture(320, 240, ZV_PIXFMT_BGRA, ts);
        ASSERT_EQ(filter.InputData(f), 0);
    }
    ASSERT_TRUE(filter.WaitUntilHolding());  // one taken, two waiting
    filter.SetDrain(true);
    EXPECT_FALSE(filter.IsDrained());
    filter.Release();
    EXPECT_TRUE(zvtest::WaitFor([&] { return filter.IsDrained(); }, 30000));
    filter.SetDrain(false);
    EXPECT_TRUE(filter.IsDrained());
}

} // namespace
