// Copy semantics of the encoder records: the partial assignments that the encoder factory and
// the recording dialogs rely on, and the whole copies everything else relies on.
#include "core/ZvEncoderSetting.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds the source record for the copy tests. Several values are picked to differ from a fresh
// record: bEnableA is false and bEnableB true, QualityLimits is false and the encoder type is
// ZV_NVENC, the reverse of what the tests below expect of defaults. A field that an assignment
// leaves out therefore shows up as the old value in the destination, and one that it carries over
// shows up as the value set here.
ZvEncoderSetting ChosenSetting()
{
    // A new field in the record should be given a non-default value here, or the copy checks
    // cannot tell whether it was carried over.
    ZvEncoderSetting s;
    s.bMp4Use = true;
    s.bRtmpUse = true;
    s.bEnableA = false;
    s.bEnableB = true;
    s.encodertype = ZV_NVENC;
    s.codername = QStringLiteral("1700000000");
    s.showname = QStringLiteral("高清");
    s.videoParam.Width = 1920;
    s.videoParam.Height = 1080;
    s.videoParam.BitRate = 4000000;
    s.videoParam.Fps = 30;
    s.videoParam.KeyFrameInterval = 1500;
    s.videoParam.ZeroLatency = true;
    s.videoParam.H264Profile = "high";
    s.videoParam.EncoderType = ZV_NVENC;
    s.videoParam.QualityLimits = false;
    s.audioParam = ZvAudioEncoderParam{44100, 1, 128000};
    s.target = QStringLiteral("/chosen/folder");
    return s;
}

}  // namespace

TEST(EncoderSetting, VideoAssignmentKeepsTheTargetsTypeAndQualityFlag)
{
    const ZvVideoEncoderParam source = ChosenSetting().videoParam;

    // Declared first and assigned on the next line on purpose. Written as one initialisation, the
    // copy constructor would run instead of operator=, and the two behave differently.
    ZvVideoEncoderParam assigned;
    assigned = source;
    EXPECT_EQ(assigned.Width, 1920);
    EXPECT_EQ(assigned.Height, 1080);
    EXPECT_EQ(assigned.BitRate, 4000000);
    EXPECT_EQ(assigned.Fps, 30);
    EXPECT_EQ(assigned.KeyFrameInterval, 1500);
    EXPECT_TRUE(assigned.ZeroLatency);
    EXPECT_EQ(assigned.H264Profile, "high");
    // The assignment leaves out EncoderType and QualityLimits, so the destination keeps its own 0
    // and true although the source holds ZV_NVENC and false.
    EXPECT_EQ(assigned.EncoderType, 0);
    EXPECT_TRUE(assigned.QualityLimits);

    // The copy constructor, unlike the assignment above, takes the two left-out fields along as
    // well.
    const ZvVideoEncoderParam copied(source);
    EXPECT_EQ(copied.EncoderType, ZV_NVENC);
    EXPECT_FALSE(copied.QualityLimits);
    EXPECT_EQ(copied.H264Profile, "high");
}

TEST(EncoderSetting, SettingAssignmentKeepsTheRowsFolder)
{
    const ZvEncoderSetting chosen = ChosenSetting();
    ZvEncoderConfig row;
    // The row gets its folder before the assignment, so the check on target can tell a kept folder
    // from a copied one: "/row/folder" against "/chosen/folder".
    row.recordSetting.target = QStringLiteral("/row/folder");
    // Assigns the inner setting alone, which runs the setting's own operator= and not that of the
    // row.
    row.recordSetting = chosen;

    const ZvEncoderSetting& r = row.recordSetting;
    EXPECT_EQ(r.target, QStringLiteral("/row/folder"));
    EXPECT_TRUE(r.bMp4Use);
    EXPECT_TRUE(r.bRtmpUse);
    EXPECT_FALSE(r.bEnableA);
    EXPECT_TRUE(r.bEnableB);
    EXPECT_EQ(r.encodertype, ZV_NVENC);
    EXPECT_EQ(r.codername, chosen.codername);
    EXPECT_EQ(r.showname, chosen.showname);
    EXPECT_EQ(r.videoParam.Width, 1920);
    EXPECT_EQ(r.videoParam.H264Profile, "high");
    // The outer encodertype was copied but the nested one was not, so after this assignment one
    // record holds ZV_NVENC outside and 0 inside. Code that needs the type after an assignment has
    // to choose the field deliberately.
    EXPECT_EQ(r.videoParam.EncoderType, 0);  // the video record's own assignment
    EXPECT_TRUE(r.videoParam.QualityLimits);
    EXPECT_EQ(r.audioParam.SampleRate, 44100);
    EXPECT_EQ(r.audioParam.Channels, 1);
    EXPECT_EQ(r.audioParam.Bitrate, 128000);

    // Copy construction is the way to get a complete duplicate, folder and nested encoder type
    // included.
    const ZvEncoderSetting copied(chosen);
    EXPECT_EQ(copied.target, QStringLiteral("/chosen/folder"));
    EXPECT_EQ(copied.videoParam.EncoderType, ZV_NVENC);
    EXPECT_FALSE(copied.videoParam.QualityLimits);
}

// Rows are copied whole, also by assignment: replacing a vector of rows element by element
// must not lose their folders and push addresses.
TEST(EncoderSetting, ConfigurationRowsCopyWhole)
{
    std::vector<ZvEncoderConfig> rows(2);
    rows[0].recordSetting = ChosenSetting();
    // Set after the line above because assigning a setting does not bring the source's target
    // along.
    rows[0].recordSetting.target = QStringLiteral("/main");
    rows[0].bFolderChanged = true;
    rows[1].pushSetting.target = QStringLiteral("rtmp://127.0.0.1/live/key");
    // This is a field that the video record's own assignment skips. If assigning a row simply
    // assigned its members one by one, held[1] would keep the default true, and the check further
    // down would fail.
    rows[1].pushSetting.videoParam.QualityLimits = false;
    rows[1].bRowFlag3 = true;

    std::vector<ZvEncoderConfig> held(2);  // existing elements: vector assignment assigns them
    held = rows;
    EXPECT_EQ(held[0].recordSetting.target, QStringLiteral("/main"));
    EXPECT_EQ(held[0].recordSetting.codername, QStringLiteral("1700000000"));
    EXPECT_TRUE(held[0].bFolderChanged);
    EXPECT_EQ(held[1].pushSetting.target, QStringLiteral("rtmp://127.0.0.1/live/key"));
    EXPECT_FALSE(held[1].pushSetting.videoParam.QualityLimits);
    EXPECT_TRUE(held[1].bRowFlag3);

    const ZvEncoderConfig fresh;
    EXPECT_FALSE(fresh.bRowFlag1 || fresh.bRowFlag6 || fresh.bFolderChanged || fresh.bSettingChosen);
    EXPECT_TRUE(fresh.recordSetting.bEnableA);
    EXPECT_FALSE(fresh.recordSetting.bEnableB);
    EXPECT_EQ(fresh.pushSetting.encodertype, ZV_CPU);
    EXPECT_TRUE(fresh.pushSetting.codername.isEmpty());
}

// Runs the same checks for both values of the flag. The differing fields are pinned first, then
// overwritten in a copy of the second preset, and both records go through one common list of
// expectations.
TEST(EncoderSetting, TwoDefaultsDifferOnlyInNamesSizeAndBitRate)
{
    for (bool quickSync : {false, true}) {
        const QList<ZvEncoderSetting> d = ZvDefaultEncoderSettings(quickSync);
        // An assertion that stops the test, since the lines below index d[0] and d[1].
        ASSERT_EQ(d.size(), 2);
        EXPECT_EQ(d[0].codername, QStringLiteral("1"));
        EXPECT_EQ(d[0].showname, QStringLiteral("编码器1"));
        // The name is compared with the literal and with the constant, so changing the constant
        // alone makes the test fail.
        EXPECT_EQ(d[0].showname, DefaultEncoderName1);
        EXPECT_EQ(d[1].codername, QStringLiteral("2"));
        EXPECT_EQ(d[1].showname, QStringLiteral("编码器2"));
        EXPECT_EQ(d[1].showname, DefaultEncoderName2);
        EXPECT_EQ(d[0].videoParam.Width, 1280);
        EXPECT_EQ(d[0].videoParam.Height, 720);
        EXPECT_EQ(d[0].videoParam.BitRate, 900000);
        EXPECT_EQ(d[1].videoParam.Width, 960);
        EXPECT_EQ(d[1].videoParam.Height, 540);
        EXPECT_EQ(d[1].videoParam.BitRate, 600000);

        // Make the differences equal; what is left must match.
        ZvEncoderSetting second(d[1]);
        // second came from the copy constructor, so its nested video record is complete and the
        // comparison below really looks at d[1]'s values. Only the five fields allowed to differ
        // are replaced from here on.
        second.codername = d[0].codername;
        second.showname = d[0].showname;
        second.videoParam.Width = d[0].videoParam.Width;
        second.videoParam.Height = d[0].videoParam.Height;
        second.videoParam.BitRate = d[0].videoParam.BitRate;
        // A braced list in a range-for needs one common element type. d is const, so its element
        // gives a pointer to const, while second gives a plain pointer and has to be cast.
        for (const ZvEncoderSetting* s : {&d.at(0), static_cast<const ZvEncoderSetting*>(&second)}) {
            // The flag moves two fields together: true expects ZV_INTEL with the "high" profile,
            // false expects ZV_CPU with "main".
            EXPECT_EQ(s->encodertype, quickSync ? ZV_INTEL : ZV_CPU);
            EXPECT_EQ(s->videoParam.H264Profile, quickSync ? "high" : "main");
            EXPECT_EQ(s->videoParam.Fps, 25);
            EXPECT_EQ(s->videoParam.KeyFrameInterval, 2000);
            EXPECT_TRUE(s->videoParam.ZeroLatency);
            EXPECT_EQ(s->audioParam.SampleRate, 48000);
            EXPECT_EQ(s->audioParam.Channels, 2);
            EXPECT_EQ(s->audioParam.Bitrate, 96000);
            EXPECT_TRUE(s->bEnableA);
            EXPECT_FALSE(s->bEnableB);
            EXPECT_FALSE(s->bMp4Use);
            EXPECT_FALSE(s->bRtmpUse);
            EXPECT_TRUE(s->target.isEmpty());
        }
    }
}
