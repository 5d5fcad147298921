// The AMD VCE plug-in loader, with a stand-in plug-in copied into the program's folder under the
// plug-in's file names: which variant loads, the fallback to the AMF file, the switch between
// variants, and what each failure tells.
#include "VcePluginFolder.h"

#include "encoder/HardwareProbes.h"
#include "encoder/VcePlugin.h"

#include <gtest/gtest.h>

using enctest::VcePluginFolder;

namespace {

// Asks for an encoder with fixed settings that the last test reads back from the plug-in; the
// final 6 in the colour is the matrix. The caller owns the result, so tests that expect an encoder
// wrap it in VceEncoderPtr.
ZvVceEncoder* Create(bool mft = true, void* reserved = nullptr)
{
    const ZvVceColour colour{0, 1, 13, 6};
    return CreateVceEncoder(25, 1024, 576, 8, "high", false, &colour, 900, 900, false, reserved, mft, 2, true, true);
}

// The folder stays empty, so both the probe and the creation have to fail. Output is captured
// across the two calls, and the messages are looked for in their combined text.
TEST(VcePluginTest, WithoutAPluginThereIsNoHardwareAndNoEncoder)
{
    VcePluginFolder folder;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(hwprobe::HasVceHardware(true, false));
    EXPECT_EQ(Create(), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed to load zvvce-amf.so"), std::string::npos);
    EXPECT_NE(out.find("zvvce-amf.so initialization failed"), std::string::npos);
    EXPECT_NE(out.find("VCE encoding with AMF."), std::string::npos);
    EXPECT_NE(out.find("Encoder.VCE.DllNotFound"), std::string::npos);
    EXPECT_TRUE(LoadedVcePlugin().empty());
}

// The probe asks for the plain variant and Create for the MFT one, each falling back to AMF. With
// plain and AMF installed, the probe loads plain; Create then finds no MFT file and must replace
// plain by AMF. With MFT alone the probe finds nothing it can use, yet Create still succeeds.
TEST(VcePluginTest, EachUserLoadsItsVariantOrTheAmfOne)
{
    struct Case {
        std::vector<const char*> files;
        const char* probeLoads;   // nullptr: nothing
        const char* createLoads;  // nullptr: nothing
    };
    const Case cases[] = {
        {{ZV_VCE_PLUGIN_PLAIN, ZV_VCE_PLUGIN_MFT}, ZV_VCE_PLUGIN_PLAIN, ZV_VCE_PLUGIN_MFT},
        {{ZV_VCE_PLUGIN_AMF}, ZV_VCE_PLUGIN_AMF, ZV_VCE_PLUGIN_AMF},
        {{ZV_VCE_PLUGIN_PLAIN, ZV_VCE_PLUGIN_AMF}, ZV_VCE_PLUGIN_PLAIN, ZV_VCE_PLUGIN_AMF},
        {{ZV_VCE_PLUGIN_MFT}, nullptr, ZV_VCE_PLUGIN_MFT},
    };
    for (const Case& c : cases) {
        // A fresh folder for each row, so files of an earlier row cannot satisfy a later lookup.
        VcePluginFolder folder;
        for (const char* file : c.files)
            folder.Install(file);
        SCOPED_TRACE(c.files.front());
        testing::internal::CaptureStdout();
        EXPECT_EQ(hwprobe::HasVceHardware(true, false), c.probeLoads != nullptr);
        EXPECT_EQ(LoadedVcePlugin(), c.probeLoads ? folder.PathOf(c.probeLoads).toStdString() : std::string());
        VceEncoderPtr encoder(Create());
        EXPECT_NE(encoder, nullptr);
        EXPECT_EQ(LoadedVcePlugin(), folder.PathOf(c.createLoads).toStdString());
        const std::string out = testing::internal::GetCapturedStdout();
        // The same text is expected for each row, whichever variant was loaded.
        EXPECT_NE(out.find("Successfully loaded zvvce-amf.so"), std::string::npos);
        EXPECT_NE(out.find("zvvce-amf.so initialized successfully"), std::string::npos);
        // The encoder goes first, so that its release is counted. Control then opens the same path
        // again; dlopen hands back the module already loaded, with its counters, and not a new
        // copy.
        encoder.reset();
        EXPECT_EQ(folder.Control(c.createLoads)->released, 1);
    }
}

TEST(VcePluginTest, PluginFailuresLeaveNoEncoder)
{
    {
        VcePluginFolder folder;  // the plug-in is there, the hardware is not
        folder.Install(ZV_VCE_PLUGIN_PLAIN);
        folder.Install(ZV_VCE_PLUGIN_MFT);
        // Control loads the module before the loader does. The folder's reference keeps it in
        // memory, so the loader gets the same instance and sees the changed answer.
        folder.Control(ZV_VCE_PLUGIN_PLAIN)->hasHardware = false;
        folder.Control(ZV_VCE_PLUGIN_MFT)->hasHardware = false;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(hwprobe::HasVceHardware(true, false));
        EXPECT_EQ(Create(), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Encoder.VCE.NoHardwareSupport"), std::string::npos);
        // The refusal comes before the plug-in is asked to make an object.
        EXPECT_EQ(folder.Control(ZV_VCE_PLUGIN_MFT)->created, 0);
    }
    {
        VcePluginFolder folder;  // an export is missing: the module is not kept
        folder.Install(ZV_VCE_PLUGIN_PLAIN, false);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(hwprobe::HasVceHardware(true, false));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Failed loading all symbols from zvvce-amf.so"), std::string::npos);
        EXPECT_NE(out.find("zvvce-amf.so initialization failed"), std::string::npos);
        // Empty here means that a half-resolved module is not left behind as the loaded one.
        EXPECT_TRUE(LoadedVcePlugin().empty());
    }
    {
        VcePluginFolder folder;  // the plug-in fails its own self-test
        folder.Install(ZV_VCE_PLUGIN_PLAIN);
        folder.Control(ZV_VCE_PLUGIN_PLAIN)->selfTestPasses = false;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(hwprobe::HasVceHardware(true, false));
        testing::internal::GetCapturedStdout();
        // All exports resolve in this case, but a failed self-test must still leave nothing
        // loaded.
        EXPECT_TRUE(LoadedVcePlugin().empty());
    }
    {
        VcePluginFolder folder;  // the plug-in refuses the object it made: it is released again
        folder.Install(ZV_VCE_PLUGIN_MFT);
        // The pointer stays valid after the failed creation, because the folder holds its own
        // reference to the module until the end of the block.
        FakeVceControl* control = folder.Control(ZV_VCE_PLUGIN_MFT);
        control->acceptsEncoder = false;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Create(), nullptr);
        testing::internal::GetCapturedStdout();
        // One made and one released: the failing path must give the object back itself, since the
        // caller gets only a null pointer.
        EXPECT_EQ(control->created, 1);
        EXPECT_EQ(control->released, 1);
    }
}

TEST(VcePluginTest, CreationPassesItsArgumentsButNotTheReservedPointer)
{
    VcePluginFolder folder;
    folder.Install(ZV_VCE_PLUGIN_MFT);
    FakeVceControl* control = folder.Control(ZV_VCE_PLUGIN_MFT);
    // Any non-null address will do; the plug-in must receive null in its place.
    int unrelated = 0;
    testing::internal::CaptureStdout();
    VceEncoderPtr encoder(Create(true, &unrelated));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(control->fps, 25);
    EXPECT_EQ(control->width, 1024);
    EXPECT_EQ(control->height, 576);
    EXPECT_EQ(control->depth, 8);
    EXPECT_STREQ(control->profile, "high");
    EXPECT_EQ(control->colour.matrix, 6);
    EXPECT_EQ(control->kbps, 900);
    EXPECT_EQ(control->maxKbps, 900);
    EXPECT_EQ(control->keySeconds, 2);
    EXPECT_EQ(control->reserved, nullptr);
    EXPECT_TRUE(control->zeroLatency);
    EXPECT_FALSE(control->flag1);
    EXPECT_FALSE(control->flag2);
    EXPECT_TRUE(control->flag3);
}

} // namespace
