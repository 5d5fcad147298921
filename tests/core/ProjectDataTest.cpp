// Project data: defaults, new-project set-up, the resolution table, copying and the
// modification test.
#include "tests/core/ProjectFixtures.h"
#include "tests/support/TempFolder.h"

#include "core/ZvProjectData.h"

#include <gtest/gtest.h>

#include <functional>

// Builds project records in memory and checks them through their accessors; one helper loads a
// file to get a starting point. A record keeps a working and a loaded copy of sections such as
// media, channels and encoders, and ModifiedGroups compares the two and returns an unsigned value,
// 0 when nothing compared differs. Set-up, copying and the change table all depend on which of the
// two copies a step writes. In the change table the load comes first, then the clock types are
// aligned, and only then is a fresh copy changed for each row.
TEST(ProjectData, DefaultsOfAFreshProject)
{
    const ZvProjectData d;
    EXPECT_TRUE(d.GetChannels().isEmpty());
    EXPECT_TRUE(d.GetAudioConsole().Channels.isEmpty());
    EXPECT_TRUE(d.GetEncoderSettings().isEmpty());
    EXPECT_TRUE(d.GetWorkingEncoderConfigs().empty());
    EXPECT_EQ(d.GetMedia().Width, 640);
    EXPECT_EQ(d.GetMedia().Height, 360);
    EXPECT_EQ(d.GetMedia().Fps, 25);
    // The default count is 12 although the channel list above is empty, so the count can't be used
    // to index the list before a set-up or a load has filled it.
    EXPECT_EQ(d.GetMedia().ChannelCount, 12);
    EXPECT_EQ(d.GetMedia().ChannelRows, 0);
    EXPECT_EQ(d.GetMedia().GetAudioRecordFormat(), QStringLiteral("mp3"));
    EXPECT_EQ(d.GetClockType(), 2);
    EXPECT_EQ(d.GetLoadedClockType(), 2);
    EXPECT_EQ(d.GetLogInfo().WidthMax, 320);
    EXPECT_EQ(d.GetLogInfo().HeightMax, 240);
    EXPECT_EQ(d.GetDelay().DelayType, 0);
    EXPECT_EQ(d.GetDelay().DelayTime, 10000);
    EXPECT_TRUE(d.GetDelay().Path.isEmpty());
    // A record only counts as valid after a successful set-up or load; the defaults alone don't
    // make it so.
    EXPECT_FALSE(d.IsValid());
    for (int i = 0; i < ZvPanelCount; ++i) {
        const ZvWindowRect r = d.GetWindowLayout().Get(static_cast<ZvWindowPanel>(i));
        if (i == ZvPanelUserInfo) {
            EXPECT_EQ(r.X, 300);
            EXPECT_EQ(r.Y, 200);
            EXPECT_EQ(r.Width, 300);
            EXPECT_EQ(r.Height, 280);
        } else {
            // The index is streamed into the message because the loop runs over several panels,
            // and a bare "-1 expected" would not say which one failed.
            EXPECT_EQ(r.X, -1) << i;
            EXPECT_EQ(r.Y, -1) << i;
        }
        EXPECT_TRUE(r.Show) << i;
    }
    const ZvOutputConfig& o = d.GetOutput();
    EXPECT_EQ(o.AudioMaxBufferedFrame, 2);
    EXPECT_EQ(o.VideoDisplayId, -1);
    const ZvSubtitleConfig& s = d.GetSurface().Subtitle;
    EXPECT_EQ(s.GetFontName(), QStringLiteral("Arial"));
    EXPECT_TRUE(s.Bold);
    EXPECT_EQ(s.Size, 22);
    EXPECT_EQ(s.GetAlignment(), QStringLiteral("bottom_left"));
    EXPECT_EQ(s.GetColor(), QStringLiteral("#ffffff"));
    EXPECT_DOUBLE_EQ(s.MoveDuration, 100.5);
    EXPECT_TRUE(s.LoopStatus);
    EXPECT_EQ(s.Direction, QStringLiteral("left"));
    EXPECT_EQ(s.MoveSpeed, 10);

    // Grown vectors hold unnumbered entries until the caller numbers them.
    QVector<ZvChannelRoleEntry> channels;
    // resize() default-constructs the new entries. Real channels are numbered from 1, so an Id of
    // -1 can't be taken for one of them.
    channels.resize(4);
    for (const ZvChannelRoleEntry& c : channels) {
        EXPECT_EQ(c.Id, -1);
        EXPECT_EQ(c.Type, -1);
    }
}

TEST(ProjectData, NewProjectSetUp)
{
    ZvProjectData d;
    d.GetLoadedMedia().Width = 111;  // the loaded media record is not touched
    // HeightMax comes first in ZvLogInfo, so this sets height 1 and width 2. Like the clock types
    // 7 and 8 below, these are values that set-up must replace, so the later checks can't pass on
    // leftovers.
    d.GetLogInfo() = ZvLogInfo{1, 2};
    d.SetClockType(7);
    d.SetLoadedClockType(8);
    ASSERT_TRUE(d.InitNewProject(4, 2, 1280, 720, 25));

    EXPECT_TRUE(d.IsValid());
    EXPECT_EQ(d.GetMedia().Width, 1280);
    EXPECT_EQ(d.GetMedia().Height, 720);
    EXPECT_EQ(d.GetMedia().Fps, 25);
    EXPECT_EQ(d.GetMedia().ChannelCount, 4);
    EXPECT_EQ(d.GetMedia().ChannelRows, 2);
    EXPECT_EQ(d.GetLoadedMedia().Width, 111);
    // The loaded media keeps its default count of 12 while the loaded channel list gets 4 entries.
    // After a set-up these two don't agree; only the working media matches the lists.
    EXPECT_EQ(d.GetLoadedMedia().ChannelCount, 12);
    // Set-up fills the working and the loaded list alike. Ids are one above the index: index 0
    // holds Id 1, index 3 holds Id 4.
    for (const auto* v : {&d.GetChannels(), &d.GetLoadedChannels()}) {
        ASSERT_EQ(v->size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((*v)[i].Id, i + 1);
    }
    for (const ZvAudioConsoleConfig* a : {&d.GetAudioConsole(), &d.GetLoadedAudioConsole()}) {
        ASSERT_EQ(a->Channels.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(a->Channels[i].Id, i + 1);
        EXPECT_EQ(a->Master.Gain, 11);
        EXPECT_TRUE(a->Master.Enabled);
    }
    // Set-up turns this on in the working copy only. It is a field the modification test compares,
    // so the two consoles differ straight after a set-up.
    EXPECT_TRUE(d.GetAudioConsole().AutoSwitchToMaster);
    EXPECT_FALSE(d.GetLoadedAudioConsole().AutoSwitchToMaster);
    // One fifth of the picture size: 1280 / 5 = 256 and 720 / 5 = 144.
    EXPECT_EQ(d.GetLogInfo().WidthMax, 256);
    EXPECT_EQ(d.GetLogInfo().HeightMax, 144);
    EXPECT_EQ(d.GetClockType(), 2);
    EXPECT_EQ(d.GetLoadedClockType(), 2);

    // 1000x1000 is not a listed size, so the limits read 320x240 as in a fresh project, and not
    // 200x200.
    ZvProjectData odd;
    odd.InitNewProject(4, 2, 1000, 1000, 25);
    EXPECT_EQ(odd.GetLogInfo().WidthMax, 320);
    EXPECT_EQ(odd.GetLogInfo().HeightMax, 240);
}

TEST(ProjectData, LogInfoLimitsAreOneFifthOfListedSizes)
{
    struct Case {
        int w, h, widthMax, heightMax;
    };
    // The division drops the fraction: 864 / 5 = 172.8 gives 172, and 486 / 5 = 97.2 gives 97. The
    // last two rows are not listed, so the starting limits stay. 1080x1920 shows that a listed
    // size turned on its side does not match.
    const Case cases[] = {{1920, 1080, 384, 216}, {864, 486, 172, 97}, {160, 120, 32, 24},
                          {1064, 600, 212, 120},  {1081, 1920, 5, 6},  {1080, 1920, 5, 6}};
    for (const Case& c : cases) {
        ZvProjectData d;
        // Height 6 and width 5, set for every row, are limits that no listed size in this table
        // yields. A row that still reads 5 and 6 was therefore left untouched by the look-up.
        d.GetLogInfo() = ZvLogInfo{6, 5};
        d.LookUpLogInfoSize(c.w, c.h);
        EXPECT_EQ(d.GetLogInfo().WidthMax, c.widthMax) << c.w << "x" << c.h;
        EXPECT_EQ(d.GetLogInfo().HeightMax, c.heightMax) << c.w << "x" << c.h;
    }
}

TEST(ProjectData, CopyTakesBothCopiesPathAndValidFlag)
{
    ZvProjectData source = zvtest::FullyEditedProject();
    source.SetProjectPath(QStringLiteral("/p/show.xml"));
    // The edits from here on go to the loaded side, so that a copy which carried over the working
    // side alone would fail the checks.
    source.GetLoadedMedia().RecordPath = QStringLiteral("/loaded");
    source.GetLoadedEncoderSettings().append(ZvEncoderSetting());
    source.GetLoadedEncoderConfigs().resize(1);
    source.GetLoadedEncoderConfigs()[0].pushSetting.target = QStringLiteral("rtmp://host/app");

    ZvProjectData copy;
    // The target starts with more elements than the source, so the assignment has to shrink the
    // list from 3 to 1 and can't just overwrite or append.
    copy.GetLoadedEncoderConfigs().resize(3);  // assignment over existing elements
    copy = source;
    EXPECT_EQ(copy.GetProjectPath(), QStringLiteral("/p/show.xml"));
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetLoadedMedia().RecordPath, QStringLiteral("/loaded"));
    EXPECT_EQ(copy.GetLoadedEncoderSettings().size(), 1);
    ASSERT_EQ(copy.GetLoadedEncoderConfigs().size(), 1u);
    EXPECT_EQ(copy.GetLoadedEncoderConfigs()[0].pushSetting.target, QStringLiteral("rtmp://host/app"));
    // This result depends on the differences between working and loaded data, so it is a
    // cross-check that both sides arrived together.
    EXPECT_EQ(copy.ModifiedGroups(), source.ModifiedGroups());
    zvtest::ExpectSameFileContent(copy, source);
}

namespace {

// A project whose working and loaded copies are equal: a file loaded, clock type aligned.
ZvProjectData LoadedProject()
{
    zvtest::TempFolder dir;
    const QString path = dir.FilePath("p.xml");
    zvtest::WriteTextFile(path, zvtest::ProjectXml(2));
    ZvProjectData d;
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns a project.
    EXPECT_TRUE(d.LoadProject(path));
    // Loading sets the working clock type only. Without this line the base would already report
    // ZvGroupClockAndDelay, and that group would turn up in rows that have nothing to do with it.
    d.SetLoadedClockType(d.GetClockType());
    EXPECT_EQ(d.ModifiedGroups(), 0u);
    return d;
}

// One row of the change table: an edit applied to a loaded project, and the exact ModifiedGroups
// value expected afterwards. 0 marks a field that the comparison leaves out.
struct ChangeCase {
    const char* name;
    std::function<void(ZvProjectData&)> change;
    unsigned groups;
};

}  // namespace

TEST(ProjectData, EachChangeShowsInItsGroup)
{
    const ChangeCase cases[] = {
        {"panel height", [](auto& d) { d.GetWindowLayout().Rects[ZvPanelRealtime].Height += 1; }, ZvGroupWindow},
        {"panel shown", [](auto& d) { d.GetWindowLayout().Rects[ZvPanelUserInfo].Show ^= true; }, ZvGroupWindow},
        {"rows", [](auto& d) { d.GetMedia().ChannelRows = 9; }, ZvGroupMedia},
        {"record path", [](auto& d) { d.GetMedia().RecordPath = "/other"; }, ZvGroupMedia},
        {"logo path", [](auto& d) { d.GetSurface().Subscript[3].Path = "/x.png"; }, ZvGroupSubscripts},
        {"logo on preview", [](auto& d) { d.GetSurface().Subscript[0].DrawToPvm = true; }, ZvGroupSubscripts},
        {"subtitle speed", [](auto& d) { d.GetSurface().Subtitle.MoveSpeed = 1; }, ZvGroupSubtitles},
        {"clock font", [](auto& d) { d.GetSurface().ClockSubtitle.Name = "Arial"; }, ZvGroupSubtitles},
        {"clock fade", [](auto& d) { d.GetSurface().ClockSubtitle.FadeDuration = 2; }, ZvGroupSubtitles},
        {"second MP4 path", [](auto& d) { d.GetWorkingEncoderConfigs()[1].recordSetting.target = "/new"; }, ZvGroupSavePaths},
        {"one config fewer", [](auto& d) { d.GetWorkingEncoderConfigs().pop_back(); }, ZvGroupSavePaths},
        {"channel role", [](auto& d) { d.GetChannels()[1].ConnectionType = ""; }, ZvGroupChannels},
        {"channel added", [](auto& d) { d.GetChannels().append(ZvChannelRoleEntry()); }, ZvGroupChannels},
        {"fader gain", [](auto& d) { d.GetAudioConsole().Channels[0].Gain = -3; }, ZvGroupAudioConsole},
        {"master on", [](auto& d) { d.GetAudioConsole().Master.Enabled = false; }, ZvGroupAudioConsole},
        {"auto switch", [](auto& d) { d.GetAudioConsole().AutoSwitchToMaster = true; }, ZvGroupAudioConsole},
        {"fader added", [](auto& d) { d.GetAudioConsole().Channels.append(ZvAudioChannelEntry()); }, ZvGroupAudioConsole},
        {"display", [](auto& d) { d.GetOutput().VideoDisplayId = 3; }, ZvGroupOutputs},
        {"sound buffer", [](auto& d) { d.GetOutput().AudioMaxBufferedFrame = 9; }, ZvGroupOutputs},
        {"encoder profile", [](auto& d) { d.GetEncoderSettings()[0].videoParam.H264Profile = "high"; }, ZvGroupEncoders},
        {"encoder channels", [](auto& d) { d.GetEncoderSettings()[0].audioParam.Channels = 1; }, ZvGroupEncoders},
        {"encoder added", [](auto& d) { d.GetEncoderSettings().append(ZvEncoderSetting()); }, ZvGroupEncoders},
        {"clock type", [](auto& d) { d.SetClockType(0); }, ZvGroupClockAndDelay},
        {"delay path", [](auto& d) { d.GetDelay().Path = "/elsewhere"; }, ZvGroupClockAndDelay},
        // Not compared:
        {"audio record path", [](auto& d) { d.GetMedia().AudioRecordPath = "/a"; }, 0},
        {"audio format", [](auto& d) { d.GetMedia().AudioRecordFormat = "aac"; }, 0},
        {"source list", [](auto& d) { d.GetChannels()[0].VideoList << "more.mp4"; }, 0},
        {"delay-live path", [](auto& d) { d.SetDelayLivePath("/dl"); }, 0},
        {"log limits", [](auto& d) { d.GetLogInfo().WidthMax = 1; }, 0},
        {"subtitle direction", [](auto& d) { d.GetSurface().Subtitle.Direction = "right"; }, 0},
        {"project path", [](auto& d) { d.SetProjectPath("/moved.xml"); }, 0},
        {"encoder renamed, same count", [](auto& d) {
             // The new name comes with a new width and still nothing is reported, while a changed
             // H264 profile under the old name is. With an equal count, a rename hides this
             // parameter change.
             d.GetEncoderSettings()[0].codername = "renamed";
             d.GetEncoderSettings()[0].videoParam.Width = 1;
         }, 0},
        {"encoder show name", [](auto& d) { d.GetEncoderSettings()[0].showname = "x"; }, 0},
    };
    const ZvProjectData base = LoadedProject();
    for (const ChangeCase& c : cases) {
        // Each row starts from its own copy, so edits don't pile up. This needs the copy to bring
        // the loaded side along, or every row would show differences of its own.
        ZvProjectData d = base;
        c.change(d);
        // The whole value is compared, so a change that also shows up in a second group fails the
        // row.
        EXPECT_EQ(d.ModifiedGroups(), c.groups) << c.name;
        EXPECT_EQ(d.IsModified(), c.groups != 0) << c.name;
    }
}
