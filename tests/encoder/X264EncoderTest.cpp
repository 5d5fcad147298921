// The x264 back-end, checked by decoding its bitstream and reading the options x264 records in it.
#include "CodecTestSupport.h"

#include "encoder/X264Encoder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

using enctest::Bytes;

namespace {

struct Encoded {
    std::vector<Bytes> packets;
    std::vector<bool> keys;
    std::vector<int64_t> pts;
};

// Encodes `count` marker pictures (I420, first row first) at 1000/fps ms apart.
Encoded EncodePictures(X264Encoder& encoder, int width, int height, int fps, int count)
{
    ZvFrameHolder picture = enctest::MarkerPicture(width, height, ZV_PIXFMT_YUV420P, 0);
    Encoded out;
    for (int i = 0; i < count; ++i) {
        ZvVideoPicture in;
        in.planes[0] = picture->m_pData;
        in.planes[1] = picture->m_pData + width * height;
        in.planes[2] = in.planes[1] + width * height / 4;
        in.strides[0] = width;
        in.strides[1] = in.strides[2] = width / 2;
        in.pts = int64_t(i) * 1000 / fps;
        ZvEncodedVideo encoded;
        if (encoder.encode(in, encoded) == 0) {
            out.packets.emplace_back(encoded.data, encoded.data + encoded.length);
            out.keys.push_back(encoded.key);
            out.pts.push_back(encoded.pts);
        }
    }
    return out;
}

// The option string x264 writes into its SEI ("... bitrate=878 ... keyint=50 ...").
std::string X264Options(const std::vector<Bytes>& packets)
{
    for (const Bytes& p : packets) {
        const std::string text(p.begin(), p.end());
        const size_t at = text.find("x264 - core");
        if (at != std::string::npos)
            return text.substr(at, text.find('\0', at) - at);
    }
    return {};
}

struct SettingCase {
    int width, height, fps, bitRate, keyMs;
    const char* profile;
    const char* rateOption;  // what x264 records for bitrate, vbv_maxrate and vbv_bufsize
    int keyint;
    int profileIdc, level, matrix;
};

void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " " << c.bitRate << " bit/s " << c.profile;
}

class X264SettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(X264SettingTest, BitstreamCarriesTheSettingsValues)
{
    const SettingCase c = GetParam();
    X264Encoder encoder;
    ASSERT_TRUE(encoder.open(c.width, c.height, c.fps, c.bitRate, c.keyMs, c.profile, true, true));
    // x264's frame threads hold a few pictures back; enough pictures let some through.
    Encoded out = EncodePictures(encoder, c.width, c.height, c.fps, 40);
    ASSERT_FALSE(out.packets.empty());

    const std::string options = X264Options(out.packets);
    EXPECT_NE(options.find(std::string(" bitrate=") + c.rateOption + " "), std::string::npos) << options;
    EXPECT_NE(options.find(std::string(" vbv_maxrate=") + c.rateOption + " "), std::string::npos) << options;
    EXPECT_NE(options.find(std::string(" vbv_bufsize=") + c.rateOption + " "), std::string::npos) << options;
    EXPECT_NE(options.find(" keyint=" + std::to_string(c.keyint) + " "), std::string::npos) << options;
    EXPECT_NE(options.find(" bframes=0 "), std::string::npos) << options;

    enctest::DecodedVideo decoded = enctest::DecodeH264(out.packets);
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.profile & 0xFF, c.profileIdc);  // the decoder adds a constraint flag to baseline
    EXPECT_EQ(decoded.level, c.level);
    EXPECT_EQ(decoded.colorspace, c.matrix);
    if (c.bitRate >= 100000) {  // at the 10 kbit/s floor the picture is too coarse to judge
        EXPECT_TRUE(enctest::MarkIsUpright(decoded, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, X264SettingTest,
    ::testing::Values(
        // 900000 / 1024 = 878 kbit/s; 25 fps x 2 s = 50; HD is tagged BT.709.
        SettingCase{1280, 720, 25, 900000, 2000, "main", "878", 50, 77, 31, 1},
        // The rate floor is 10 kbit/s; 30 fps x 1.5 s = 45; 1024x576 is tagged SMPTE 170M.
        SettingCase{1024, 576, 30, 5000, 1500, "baseline", "10", 45, 66, 30, 6},
        SettingCase{640, 360, 25, 600000, 1000, "high", "585", 25, 100, 41, 6}),
    [](const ::testing::TestParamInfo<SettingCase>& info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" + info.param.profile;
    });

// What follows "options: " in x264's SEI: every setting x264 ran with, frame threads included.
std::string OptionsPart(const std::string& x264Text)
{
    const size_t at = x264Text.find("options: ");
    return at == std::string::npos ? std::string() : x264Text.substr(at);
}

struct ReferenceCase {
    int width, height, bitRate;
};

void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " " << c.bitRate << " bit/s";
}

class X264LikeReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

// The programme encoder costs what ffmpeg's libx264 costs with the parameters bench/reference
// passes: x264 records the same settings for both, among them the thread counts the wrapper
// leaves to x264 (one more frame thread or a sliced set-up would show here).
TEST_P(X264LikeReferenceTest, RecordsTheSettingsFfmpegsLibx264RecordsWithTheReferenceParameters)
{
    const ReferenceCase c = GetParam();
    const int fps = 25;
    const int keyMs = 2000;
    X264Encoder encoder;
    ASSERT_TRUE(encoder.open(c.width, c.height, fps, c.bitRate, keyMs, "main", true, true));
    const std::string ours = OptionsPart(X264Options(EncodePictures(encoder, c.width, c.height, fps, 30).packets));
    ASSERT_FALSE(ours.empty());

    // bench/reference's line: kbit/s = bit/s / 1024, key interval = fps x ms / 1000.
    const QString kbps = QString::number(c.bitRate / 1024);
    zvtest::TempFolder folder;
    const QString file = folder.FilePath("reference.h264");
    zvtest::ToolProcess::RunChecked(
        "ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                   QStringLiteral("testsrc2=s=%1x%2:r=%3").arg(c.width).arg(c.height).arg(fps), "-frames:v", "30",
                   "-pix_fmt", "yuv420p", "-c:v", "libx264", "-profile:v", "main", "-x264-params",
                   QStringLiteral("bframes=0:rc-lookahead=0:sync-lookahead=0:sliced-threads=0:non-deterministic=1:"
                                  "keyint=%1:bitrate=%2:vbv-maxrate=%2:vbv-bufsize=%2:level=31:fps=%3")
                       .arg(fps * keyMs / 1000)
                       .arg(kbps)
                       .arg(fps),
                   "-f", "h264", file});
    QFile stream(file);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    const QByteArray bytes = stream.readAll();
    const std::string reference =
        OptionsPart(X264Options({Bytes(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                       reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size())}));
    ASSERT_FALSE(reference.empty());
    EXPECT_NE(ours.find(" threads="), std::string::npos) << ours;
    EXPECT_EQ(ours, reference);
}

INSTANTIATE_TEST_SUITE_P(
    ProgrammeSizes, X264LikeReferenceTest,
    ::testing::Values(ReferenceCase{1280, 720, 2304000}, ReferenceCase{1920, 1080, 5184000}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST(X264EncoderTest, KeyPicturesFollowTheIntervalAndCarryParameterSets)
{
    X264Encoder encoder;
    ASSERT_TRUE(encoder.open(320, 240, 25, 300000, 2000, "main", true, true));
    Encoded out = EncodePictures(encoder, 320, 240, 25, 200);
    ASSERT_GE(out.packets.size(), 120u);  // the frame threads' delay holds back only a few
    for (size_t i = 0; i < 120; ++i) {
        EXPECT_EQ(out.pts[i], int64_t(i) * 40);
        EXPECT_EQ(out.keys[i], i % 50 == 0) << "picture " << i;
        const std::vector<int> types = enctest::NalTypes(out.packets[i]);
        if (out.keys[i]) {
            // SPS and PPS ahead of the IDR slice, so an output can start here.
            ASSERT_GE(types.size(), 3u);
            EXPECT_EQ(types.front(), 7);
            EXPECT_EQ(types[1], 8);
            EXPECT_EQ(types.back(), 5);
        } else {
            EXPECT_EQ(types.back(), 1);
        }
    }
}

TEST(X264EncoderTest, DelayedPicturesComeOutLaterWithTheirOwnTimestamps)
{
    // Without zero latency x264 also looks ahead: more pictures are held back than with it, and
    // later calls give pictures stamped with the earlier inputs' times.
    X264Encoder lowDelay, lookahead;
    ASSERT_TRUE(lowDelay.open(320, 240, 25, 300000, 2000, "main", true, true));
    ASSERT_TRUE(lookahead.open(320, 240, 25, 300000, 2000, "main", false, true));
    Encoded fast = EncodePictures(lowDelay, 320, 240, 25, 80);
    Encoded slow = EncodePictures(lookahead, 320, 240, 25, 80);
    ASSERT_FALSE(slow.packets.empty());
    EXPECT_LT(slow.packets.size(), fast.packets.size());
    for (size_t i = 0; i < slow.pts.size(); ++i)
        EXPECT_EQ(slow.pts[i], int64_t(i) * 40);
}

TEST(X264EncoderTest, RejectedProfileFailsToOpen)
{
    X264Encoder encoder;
    EXPECT_FALSE(encoder.open(320, 240, 25, 300000, 2000, "ultra", true, true));
    EXPECT_FALSE(encoder.open(320, 240, 25, 300000, 2000, "", true, true));
    EXPECT_FALSE(encoder.IsOpen());
    ZvVideoPicture none;
    ZvEncodedVideo out;
    EXPECT_EQ(encoder.encode(none, out), -1);
    // A later open with a good profile works on the same object.
    EXPECT_TRUE(encoder.open(320, 240, 25, 300000, 2000, "baseline", true, true));
}

} // namespace
