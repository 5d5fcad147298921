// The bus mixers' picture fitter writing into a buffer that was never cleared: every byte must be
// the picture or black, whatever the source, and a failed scale must not send garbage on.
#include "mixing/ZvPictureFitter.h"

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

namespace {

constexpr int kBusWidth = 64;
constexpr int kBusHeight = 36;
constexpr uint8_t kGarbage = 0xAB;

// A uniform mid-grey I420 picture; `bytes` < 0 means the whole picture, otherwise a cut-short one.
ZvFrameHolder GreyI420(int width, int height, int bytes = -1, int32_t format = ZV_PIXFMT_YUV420P)
{
    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_VIDEO;
    frame->m_iPictureKind = ZV_PICTURE_YUV;
    frame->m_iPixelFormat = format;
    frame->m_iWidth = width;
    frame->m_iHeight = height;
    const int whole = width * height * 3 / 2;
    frame->AllocData(bytes < 0 ? whole : bytes);
    const int luma = std::min(width * height, frame->m_iLength);
    std::memset(frame->m_pData, 128, size_t(luma));
    if (frame->m_iLength > luma)
        std::memset(frame->m_pData + luma, 128, size_t(frame->m_iLength - luma));
    return frame;
}

ZvFrameHolder GarbageBus()
{
    ZvFrameHolder bus = CreateFrameHolder();
    bus->m_iWidth = kBusWidth;
    bus->m_iHeight = kBusHeight;
    bus->m_iPixelFormat = ZV_PIXFMT_BGRA;
    bus->AllocDataUncleared(kBusWidth * kBusHeight * 4);
    std::memset(bus->m_pData, kGarbage, size_t(bus->m_iLength));
    return bus;
}

bool IsBlack(const uint8_t* pixel)
{
    return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0 && pixel[3] == 0;
}

bool IsGrey(const uint8_t* pixel)
{
    // Mid-grey in video range comes out near 130 on every colour; the scaler sets alpha opaque.
    for (int c = 0; c < 3; ++c)
        if (pixel[c] < 115 || pixel[c] > 145)
            return false;
    return pixel[3] == 255;
}

struct FreshCase {
    const char* name;
    int width;
    int height;
    int bytes;       // -1: whole picture
    int32_t format;
    ZvPictureFitter::Result expected;
    int pictureLeft; // columns of the bus the picture covers: [pictureLeft, pictureRight)
    int pictureRight;
};

void PrintTo(const FreshCase& c, std::ostream* os)
{
    *os << c.name;
}

class FitFreshTest : public ::testing::TestWithParam<FreshCase> {};

TEST_P(FitFreshTest, WritesEveryByteAsPictureOrBlack)
{
    const FreshCase& c = GetParam();
    ZvPictureFitter fitter(kBusWidth, kBusHeight, SWS_BICUBIC);
    ZvFrameHolder bus = GarbageBus();

    EXPECT_EQ(fitter.FitFresh(*GreyI420(c.width, c.height, c.bytes, c.format), *bus), c.expected);

    for (int y = 0; y < kBusHeight; ++y) {
        for (int x = 0; x < kBusWidth; ++x) {
            const uint8_t* pixel = bus->m_pData + (size_t(y) * kBusWidth + size_t(x)) * 4;
            const bool inPicture = x >= c.pictureLeft && x < c.pictureRight;
            ASSERT_TRUE(inPicture ? IsGrey(pixel) : IsBlack(pixel))
                << "pixel " << x << "," << y << " = " << int(pixel[0]) << " " << int(pixel[1]) << " "
                << int(pixel[2]) << " " << int(pixel[3]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, FitFreshTest,
    ::testing::Values(
        // Fills the bus: scaled straight into the destination.
        FreshCase{"LargerSameShape", 128, 72, -1, ZV_PIXFMT_YUV420P, ZvPictureFitter::Result::kDone, 0, kBusWidth},
        FreshCase{"SameSize", 64, 36, -1, ZV_PIXFMT_YUV420P, ZvPictureFitter::Result::kDone, 0, kBusWidth},
        // 4:3 into 16:9: 48 columns centred, black pillars of 8 on each side.
        FreshCase{"Narrower", 96, 72, -1, ZV_PIXFMT_YUV420P, ZvPictureFitter::Result::kDone, 8, 56},
        // Nothing usable: the whole picture black, never the buffer's old bytes.
        FreshCase{"CutShortFilling", 128, 72, 100, ZV_PIXFMT_YUV420P, ZvPictureFitter::Result::kScaleFailed, 0, 0},
        FreshCase{"CutShortNarrower", 96, 72, 100, ZV_PIXFMT_YUV420P, ZvPictureFitter::Result::kScaleFailed, 0, 0},
        FreshCase{"UnknownFormat", 128, 72, -1, 999, ZvPictureFitter::Result::kNoScaler, 0, 0},
        FreshCase{"NoSize", 0, 72, 0, ZV_PIXFMT_YUV420P, ZvPictureFitter::Result::kSkipped, 0, 0}),
    [](const ::testing::TestParamInfo<FreshCase>& info) { return std::string(info.param.name); });

TEST(PictureFitterTest, AFailedScaleIsFollowedByAGoodPictureAndFitKeepsTheDestination)
{
    ZvPictureFitter fitter(kBusWidth, kBusHeight, SWS_BICUBIC);
    ZvFrameHolder bus = GarbageBus();

    // Fit (into a picture the caller prepared) leaves it untouched when the scale fails...
    EXPECT_EQ(fitter.Fit(*GreyI420(128, 72, 100), *bus), ZvPictureFitter::Result::kScaleFailed);
    for (int k = 0; k < bus->m_iLength; ++k)
        ASSERT_EQ(bus->m_pData[k], kGarbage) << "byte " << k;

    // ...and the scaler forgotten after the failure is built again for the next good picture,
    // by either call.
    EXPECT_EQ(fitter.FitFresh(*GreyI420(128, 72), *bus), ZvPictureFitter::Result::kDone);
    EXPECT_TRUE(IsGrey(bus->m_pData));
    EXPECT_EQ(fitter.FitFresh(*GreyI420(128, 72, 100), *bus), ZvPictureFitter::Result::kScaleFailed);
    EXPECT_EQ(fitter.Fit(*GreyI420(96, 72), *bus), ZvPictureFitter::Result::kDone);
    EXPECT_TRUE(IsGrey(bus->m_pData + (size_t(kBusHeight / 2) * kBusWidth + kBusWidth / 2) * 4));
}

} // namespace
