// The encoder factory: which filter each type gets, and the answers of a handle without one.
#include "encoder/CZvEncoderInterface.h"
#include "encoder/ZvEncoderFilter.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Video and audio settings are both filled in, so one record serves whichever filter the type
// selects. EncoderType is left alone here, which lets a test see the factory set it.
ZvEncoderCreateParam Param(int32_t type)
{
    ZvEncoderCreateParam p;
    p.type = type;
    p.video.Width = 320;
    p.video.Height = 240;
    p.video.BitRate = 300000;
    p.video.Fps = 25;
    p.video.KeyFrameInterval = 2000;
    p.video.ZeroLatency = true;
    p.video.H264Profile = "main";
    p.audio.SampleRate = 48000;
    p.audio.Channels = 2;
    p.audio.Bitrate = 96000;
    return p;
}

TEST(CZvEncoderInterfaceTest, SoftwareTypesGetTheX264FilterKeepingTheirType)
{
    for (int32_t type : {0, 2, 5, 7}) {
        ZvEncoderCreateParam p = Param(type);
        CZvEncoderInterface encoder(p);
        EXPECT_EQ(p.video.EncoderType, type);  // the factory writes the type into the record
        ASSERT_NE(encoder.GetFilter(), nullptr) << type;
        EXPECT_EQ(encoder.GetFilter()->EncoderType(), type);
        EXPECT_TRUE(encoder.SetName("encode-t", 1));
        // The filter's name is the given text and the number joined by a hyphen.
        EXPECT_EQ(encoder.GetFilter()->GetName(), "encode-t-1");
        EXPECT_EQ(encoder.Start(), 0) << type;
        EXPECT_TRUE(encoder.IsRunning());
        encoder.Stop();
        EXPECT_FALSE(encoder.IsRunning());
    }
}

TEST(CZvEncoderInterfaceTest, HardwareTypesGetTheirFiltersWhichCannotStartHere)
{
    // The filter objects exist whatever the machine; without the hardware their Start fails.
    const std::pair<int32_t, const char*> types[] = {
        {ZV_INTEL, "ZvIntelQsvEncoderFilter"}, {ZV_NVENC, "ZvNvencEncoderFilter"}, {ZV_AMD_VCE, "ZvIAMDVCEEncoderFilter"}};
    for (const auto& [type, filterClass] : types) {
        ZvEncoderCreateParam p = Param(type);
        CZvEncoderInterface encoder(p);
        ASSERT_NE(encoder.GetFilter(), nullptr) << type;
        // Dereferencing the pointer makes typeid report the object's real class rather than the
        // base. The name may be mangled, depending on the compiler, so the test searches for the
        // class name within it.
        EXPECT_NE(std::string(typeid(*encoder.GetFilter()).name()).find(filterClass), std::string::npos);
        EXPECT_EQ(encoder.GetFilter()->EncoderType(), type);
        EXPECT_TRUE(encoder.SetName("encode-hw", 1));
        EXPECT_EQ(encoder.Start(), -1) << type;
        EXPECT_FALSE(encoder.IsRunning());
        ZvFrameHolder frame = CreateFrameHolder();
        frame->m_iMediaType = ZV_MEDIA_VIDEO;
        // After a failed Start the filter refuses data, and the Stop that follows must cope with a
        // filter that was never running.
        EXPECT_EQ(encoder.InputData(frame), -1);
        encoder.Stop();
    }
}

// What memory exhaustion leaves: a handle without filter.
class FilterlessHandle : public CZvEncoderInterface {
public:
    // Deriving gives the tests a handle built by the base's default constructor, which creates no
    // filter.
    FilterlessHandle() = default;
};

TEST(CZvEncoderInterfaceTest, HandleWithoutFilterGivesFixedAnswers)
{
    FilterlessHandle encoder;
    EXPECT_EQ(encoder.GetFilter(), nullptr);
    // Drained is the answer that lets a caller waiting for the handle to empty finish at once.
    EXPECT_TRUE(encoder.IsDrained());
    EXPECT_FALSE(encoder.IsRunning());
    EXPECT_EQ(encoder.Start(), -1);
    ZvFrameHolder frame = CreateFrameHolder();
    EXPECT_EQ(encoder.InputData(frame), -1);
    EXPECT_FALSE(encoder.SetName("encode-x", 1));
    encoder.SetDrain(true);  // no effect, no crash
    encoder.AddOutput(nullptr);
    encoder.RemoveOutput(nullptr);
    encoder.Stop();
}

} // namespace
