// Reading and writing project files: every failure with its reason, the value forms, the
// defaults the reader adds, the round trip, and saves that fail without harming the old file.
#include "tests/core/ProjectFixtures.h"
#include "tests/support/TempFolder.h"

#include "core/ZvProjectData.h"
#include "core/ZvProjectFileReader.h"
#include "core/ZvProjectFileWriter.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using zvtest::EditedXml;
using zvtest::ProjectEdit;
using zvtest::ProjectXml;

namespace {

// Short names for the edit kinds keep each row of the tables below on one line. Remove takes out a
// single element; RemoveAll is used where the element repeats, as Subscript does.
constexpr auto Remove = ProjectEdit::Remove;
constexpr auto RemoveAll = ProjectEdit::RemoveAll;
constexpr auto SetText = ProjectEdit::SetText;
constexpr auto Rename = ProjectEdit::Rename;

// Googletest builds a new fixture object for each test, so every test gets its own folder member
// and no test depends on a file that another one wrote.
class ProjectFile : public ::testing::Test {
protected:
    // Returns the full path, so that a call can sit directly in the argument list of a read. Load
    // uses the same name every time, so tests that load in a loop rely on the earlier text being
    // replaced.
    QString Write(const QString& name, const QString& xml)
    {
        const QString path = m_dir.FilePath(name);
        zvtest::WriteTextFile(path, xml);
        return path;
    }

    // Loads into a fresh project and fails the test when the load fails.
    ZvProjectData Load(const QString& xml)
    {
        ZvProjectData d;
        QString reason;
        // The reader is called directly because it gives the reason, which LoadProject does not
        // take. EXPECT lets the function go on and return the project even after a failed read, so
        // callers should assert a list's size before they index it.
        EXPECT_TRUE(ZvProjectFileReader::Read(d, Write("p.xml", xml), &reason)) << qPrintable(reason);
        return d;
    }

    zvtest::TempFolder m_dir;
};

// Restores the quick-sync probe after a test that installs one.
struct ScopedQuickSyncProbe {
    // The probe is set through a static call and so is shared by all projects in the process. It
    // has to be in place before the load that chooses the default encoders.
    explicit ScopedQuickSyncProbe(ZvProjectData::QuickSyncProbe probe) { ZvProjectData::SetQuickSyncProbe(probe); }
    // Sets null and not the probe that was there before. Two of these must not be nested: the
    // inner one would also switch off the outer one's probe when it ends.
    ~ScopedQuickSyncProbe() { ZvProjectData::SetQuickSyncProbe(nullptr); }
};

// One way to break a valid two-channel file. The name becomes part of the test's name, so it must
// stay unique after its punctuation has been replaced.
struct FailureCase {
    const char* name;
    // Paths start below the root element. An index in brackets counts from 0 and a step without
    // one means the first match: Channel[1] is the second channel, Channel the first.
    std::vector<ProjectEdit> edits;
    // Compared as a whole and character for character, so a change to a message in the reader
    // needs the same change here.
    const char* reason;
};

// Where the value matters, it lies just outside what is accepted: with two channels, Id 3 is above
// the count, and counts of 0 and 101 surround the range 1 to 100. Text that is no number fails the
// same range check. The window rows expect no field name, which leaves two spaces in the message,
// and a missing Enabled in the audio console is reported as Enable.
const FailureCase kFailures[] = {
    {"no Media", {{Remove, "Media"}}, "missing Media field."},
    {"no Width", {{Remove, "Media/Width"}}, "missing Width field."},
    {"no Height", {{Remove, "Media/Height"}}, "missing Height field."},
    {"no Fps", {{Remove, "Media/Fps"}}, "missing Fps field."},
    {"no ChannelRows", {{Remove, "Media/ChannelRows"}}, "missing ChannelRows field."},
    {"no ChannelCount", {{Remove, "Media/ChannelCount"}}, "missing ChannelCount field."},
    // Media is read Width, Height, Fps, ChannelRows, ChannelCount: the first gap names the reason.
    {"rows read before count", {{Remove, "Media/ChannelCount"}, {Remove, "Media/ChannelRows"}}, "missing ChannelRows field."},
    {"count 0", {{SetText, "Media/ChannelCount", "0"}}, "channel out of range."},
    {"count 101", {{SetText, "Media/ChannelCount", "101"}}, "channel out of range."},
    {"count not a number", {{SetText, "Media/ChannelCount", "two"}}, "channel out of range."},
    // A rate the mixers cannot run (a 0 ms clock above 1000) is no project to open.
    {"fps 0", {{SetText, "Media/Fps", "0"}}, "Fps out of range."},
    {"fps 61", {{SetText, "Media/Fps", "61"}}, "Fps out of range."},
    {"fps 99999", {{SetText, "Media/Fps", "99999"}}, "Fps out of range."},
    {"fps not a number", {{SetText, "Media/Fps", "fast"}}, "Fps out of range."},
    // Nor is a picture size the buses cannot hold.
    {"width 0", {{SetText, "Media/Width", "0"}}, "Width out of range."},
    {"width 9999999", {{SetText, "Media/Width", "9999999"}}, "Width out of range."},
    {"height -720", {{SetText, "Media/Height", "-720"}}, "Height out of range."},
    {"height 8193", {{SetText, "Media/Height", "8193"}}, "Height out of range."},
    {"no Function", {{Remove, "Function"}}, "missing Function field."},
    {"no Channels", {{Remove, "Function/Channels"}}, "missing Channels field."},
    {"channel without Type", {{Remove, "Function/Channels/Channel/Type"}}, "missing Type field."},
    {"channel without Id", {{Remove, "Function/Channels/Channel[1]/Id"}}, "missing Id field."},
    {"channel Id 0", {{SetText, "Function/Channels/Channel/Id", "0"}}, "Chanel Id out of range while parsing Channels."},
    {"channel Id above count", {{SetText, "Function/Channels/Channel[1]/Id", "3"}}, "Chanel Id out of range while parsing Channels."},
    {"no VideoList", {{Remove, "Function/Channels/Channel/VideoList"}}, "missing VideoList field."},
    {"no AudioList", {{Remove, "Function/Channels/Channel/AudioList"}}, "missing AudioList field."},
    {"no VideoName", {{Remove, "Function/Channels/Channel/VideoName"}}, "missing VideoName field."},
    {"no AudioName", {{Remove, "Function/Channels/Channel/AudioName"}}, "missing AudioName field."},
    {"no ConnectionType", {{Remove, "Function/Channels/Channel/ConnectionType"}}, "missing ConnectionType field."},
    {"duplicate channel Ids", {{SetText, "Function/Channels/Channel[1]/Id", "1"}}, "channel count mismatch."},
    {"one channel short", {{Remove, "Function/Channels/Channel[1]"}}, "channel count mismatch."},
    {"no AudioConsole", {{Remove, "Function/AudioConsole"}}, "missing AudioConsole field."},
    {"fader without Id", {{Remove, "Function/AudioConsole/AudioChannel/Id"}}, "missing Id field."},
    {"fader Id above count", {{SetText, "Function/AudioConsole/AudioChannel/Id", "9"}}, "Chanel Id out of range while parsing AudioChannel."},
    {"fader without Gain", {{Remove, "Function/AudioConsole/AudioChannel/Gain"}}, "missing Gain field."},
    {"fader without Exclusive", {{Remove, "Function/AudioConsole/AudioChannel/Exclusive"}}, "missing Exclusive field."},
    {"fader without Enabled", {{Remove, "Function/AudioConsole/AudioChannel/Enabled"}}, "missing Enable field."},
    {"duplicate fader Ids", {{SetText, "Function/AudioConsole/AudioChannel[1]/Id", "1"}}, "audio channel count mismatch."},
    {"no MChannel", {{Remove, "Function/AudioConsole/MChannel"}}, "missing MChannel field."},
    {"master without Gain", {{Remove, "Function/AudioConsole/MChannel/Gain"}}, "missing Gain field."},
    {"master without Enabled", {{Remove, "Function/AudioConsole/MChannel/Enabled"}}, "missing Enable field."},
    {"no AgcEnabled", {{Remove, "Function/AudioConsole/AgcEnabled"}}, "missing AgcEnabled field."},
    {"no AutoSwitchToMaster", {{Remove, "Function/AudioConsole/AutoSwitchToMaster"}}, "missing AutoSwitchToMaster field."},
    {"no Output", {{Remove, "Function/Output"}}, "missing Output field."},
    {"no AudioCardOutput", {{Remove, "Function/Output/AudioCardOutput"}}, "Audio Encoder is null."},
    {"no DeviceName", {{Remove, "Function/Output/AudioCardOutput/DeviceName"}}, "missing DeviceName field."},
    {"no MaxBufferedFrame", {{Remove, "Function/Output/AudioCardOutput/MaxBufferedFrame"}}, "missing MaxBufferedFrame field."},
    {"no audio card Enabled", {{Remove, "Function/Output/AudioCardOutput/Enabled"}}, "missing Enabled field."},
    {"no VideoCardOutput", {{Remove, "Function/Output/VideoCardOutput"}}, "missing VideoCardOutput field."},
    {"no DisplayId", {{Remove, "Function/Output/VideoCardOutput/DisplayId"}}, "missing DisplayId field."},
    {"no video card Enabled", {{Remove, "Function/Output/VideoCardOutput/Enabled"}}, "missing Enabled field."},
    {"no Surface", {{Remove, "Function/Surface"}}, "missing Surface field."},
    {"no Subtitle", {{Remove, "Function/Surface/Subtitle"}}, "missing Subtitle field."},
    {"no MoveSpeed", {{Remove, "Function/Surface/Subtitle/MoveSpeed"}}, "missing MoveSpeed field."},
    {"no MoveDuration", {{Remove, "Function/Surface/Subtitle/MoveDuration"}}, "missing MoveDuration field."},
    {"no FadeDuration", {{Remove, "Function/Surface/Subtitle/FadeDuration"}}, "missing FadeDuration field."},
    {"no LoopStatus", {{Remove, "Function/Surface/Subtitle/LoopStatus"}}, "missing LoopStatus field."},
    {"no Alignment", {{Remove, "Function/Surface/Subtitle/Alignment"}}, "missing Alignment field."},
    // The subtitle's own values are checked before its Font.
    {"values before Font", {{Remove, "Function/Surface/Subtitle/Font"}, {Remove, "Function/Surface/Subtitle/LoopStatus"}}, "missing LoopStatus field."},
    {"no Font", {{Remove, "Function/Surface/Subtitle/Font"}}, "missing Font field."},
    {"no font Name", {{Remove, "Function/Surface/Subtitle/Font/Name"}}, "missing Name field."},
    {"no font Size", {{Remove, "Function/Surface/Subtitle/Font/Size"}}, "missing Size field."},
    {"no font Bold", {{Remove, "Function/Surface/Subtitle/Font/Bold"}}, "missing Bold field."},
    {"no font Italic", {{Remove, "Function/Surface/Subtitle/Font/Italic"}}, "missing Italic field."},
    {"no font Color", {{Remove, "Function/Surface/Subtitle/Font/Color"}}, "missing Color field."},
    {"no ClockSubtitle", {{Remove, "Function/Surface/ClockSubtitle"}}, "missing ClockSubtitle field."},
    {"no clock Font", {{Remove, "Function/Surface/ClockSubtitle/Font"}}, "missing clock Font field."},
    {"no clock Name", {{Remove, "Function/Surface/ClockSubtitle/Font/Name"}}, "missing clock Name field."},
    {"no clock Size", {{Remove, "Function/Surface/ClockSubtitle/Font/Size"}}, "missing clock Size field."},
    {"no clock Bold", {{Remove, "Function/Surface/ClockSubtitle/Font/Bold"}}, "missing clock Bold field."},
    {"no clock Italic", {{Remove, "Function/Surface/ClockSubtitle/Font/Italic"}}, "missing clock Italic field."},
    {"no clock Color", {{Remove, "Function/Surface/ClockSubtitle/Font/Color"}}, "missing clock Color field."},
    {"no Subscript", {{RemoveAll, "Function/Surface/Subscript"}}, "missing Subscript field."},
    {"logo without Path", {{Remove, "Function/Surface/Subscript[2]/Path"}}, "missing Subscript Path field."},
    {"logo without DrawToPgm", {{Remove, "Function/Surface/Subscript[3]/DrawToPgm"}}, "missing Subscript DrawToPgm field."},
    {"logo without DrawToPvm", {{Remove, "Function/Surface/Subscript/DrawToPvm"}}, "missing Subscript DrawToPvm field."},
    {"no DelayLive", {{Remove, "Function/DelayLive"}}, "missing DelayLive field."},
    {"no DelayLive Path", {{Remove, "Function/DelayLive/Path"}}, "missing DelayLive Path field."},
    {"window without a panel", {{Remove, "Window/Realtime"}}, "missing  field."},
    {"window panel without Show", {{Remove, "Window/UserInfo/Show"}}, "missing  field."},
    {"window panel without X", {{Remove, "Window/AudioConsole/X"}}, "missing  field."},
};

// Googletest finds this overload by the argument's namespace, so it has to stay in the same
// unnamed namespace as FailureCase. Without it a failing case would be shown as the raw bytes of
// the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the file helpers with the parameter access that TEST_P needs. ProjectFile already derives
// from testing::Test, so only the parameter interface is added here.
class ProjectFileFailure : public ProjectFile, public ::testing::WithParamInterface<FailureCase> {};

}  // namespace

TEST_P(ProjectFileFailure, FailsWithItsReasonAndLeavesTheTargetAlone)
{
    // Each file is read twice: directly, which gives the reason, and through LoadProject, which is
    // the way that also deals with the project path.
    const FailureCase& c = GetParam();
    const QString path = Write("broken.xml", EditedXml(ProjectXml(2), c.edits));

    QString reason;
    // A target full of edited values makes a partly applied read visible. With a fresh project, a
    // section that had been reset to its defaults would look untouched.
    ZvProjectData target = zvtest::FullyEditedProject();
    target.SetProjectPath(QStringLiteral("/earlier/project.xml"));
    // Taken after the path is set and before the first read, so the comparison at the end covers
    // both failed reads at once.
    const ZvProjectData before = target;
    EXPECT_FALSE(ZvProjectFileReader::Read(target, path, &reason));
    EXPECT_EQ(reason, QString::fromUtf8(c.reason));

    EXPECT_FALSE(target.LoadProject(path));
    EXPECT_EQ(target.GetProjectPath(), before.GetProjectPath());
    zvtest::ExpectSameFileContent(target, before);
}

// Turns each row into a test of its own, so one failing reason does not hide the others and a
// single row can be run by its name.
INSTANTIATE_TEST_SUITE_P(EveryReason, ProjectFileFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             std::string name = info.param.name;
                             // Googletest accepts only letters, digits and underscores here.
                             // "count 0" becomes "count_0" and "height -720" becomes
                             // "height__720". Two names that differ in punctuation alone would
                             // collide, and duplicate names are rejected.
                             for (char& ch : name) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char can hold for bytes above 127.
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

TEST_F(ProjectFile, FileAndDocumentFailuresNameTheirCause)
{
    QString reason;
    ZvProjectData d;
    const QString missing = m_dir.FilePath("absent.xml");
    EXPECT_FALSE(ZvProjectFileReader::Read(d, missing, &reason));
    // The start and the end are checked separately because the text between them is the system's
    // own error message, which depends on platform and language.
    EXPECT_TRUE(reason.startsWith(QStringLiteral("open file '%1' failed, error: ").arg(missing))) << qPrintable(reason);
    EXPECT_TRUE(reason.endsWith(QStringLiteral(" !\n")));

    // Media is never closed, so the document is not well formed. The text has a single line, which
    // fixes the line number at 1; the column is left to the parser.
    EXPECT_FALSE(ZvProjectFileReader::Read(d, Write("bad.xml", "<Project><Media></Project>"), &reason));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("parse file failed at line 1 column "))) << qPrintable(reason);

    // An empty file opens without trouble, so it fails in the parser and not with the "open file"
    // reason.
    EXPECT_FALSE(ZvProjectFileReader::Read(d, Write("empty.xml", ""), &reason));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("parse file failed"))) << qPrintable(reason);
    // The same project went through all three failures and is still in its fresh state, neither
    // valid nor holding a path.
    EXPECT_FALSE(d.IsValid());
    EXPECT_TRUE(d.GetProjectPath().isEmpty());
}

TEST_F(ProjectFile, ReadsEverySectionIntoBothCopies)
{
    // Most checks below read the loaded copy. The ModifiedGroups check carries their result over
    // to the working copy for the compared fields, since any other difference would add a group.
    const ZvProjectData d = Load(ProjectXml(2));
    EXPECT_TRUE(d.IsValid());
    // ClockInfo sets the working clock type only, so a clock type other than 2 shows as a change.
    EXPECT_EQ(d.ModifiedGroups(), ZvGroupClockAndDelay);

    const ZvProjectMedia& m = d.GetLoadedMedia();
    EXPECT_EQ(m.Width, 1280);
    EXPECT_EQ(m.Height, 720);
    EXPECT_EQ(m.Fps, 30);
    EXPECT_EQ(m.ChannelCount, 2);
    EXPECT_EQ(m.ChannelRows, 2);
    EXPECT_EQ(m.RecordPath, QStringLiteral(" /rec/video "));  // paths are not trimmed
    EXPECT_EQ(m.AudioRecordPath, QStringLiteral("/rec/audio"));

    ASSERT_EQ(d.GetLoadedChannels().size(), 2);
    // Entries are placed by Id, with Id 2 at index 1. This second channel has values that differ
    // from the first one's, so a mix-up of the two would show.
    const ZvChannelRoleEntry& c2 = d.GetLoadedChannels()[1];
    EXPECT_EQ(c2.Id, 2);
    EXPECT_EQ(c2.Type, 3);
    EXPECT_EQ(c2.VideoList, (QStringList{"clip2.mp4", "other2.mp4"}));
    EXPECT_EQ(c2.AudioList, QStringList{"mic2"});
    EXPECT_EQ(c2.VideoName, QStringLiteral("clip2.mp4"));
    EXPECT_EQ(c2.AudioName, QStringLiteral("mic2"));
    EXPECT_EQ(c2.GetRole(), QStringLiteral("PVM"));

    const ZvAudioConsoleConfig& a = d.GetLoadedAudioConsole();
    ASSERT_EQ(a.Channels.size(), 2);
    EXPECT_EQ(a.Channels[1].Id, 2);
    EXPECT_EQ(a.Channels[1].Gain, 6);
    EXPECT_TRUE(a.Channels[1].Enabled);
    // A master needs only Gain and Enabled in the file, so its Id keeps the -1 of an unnumbered
    // entry.
    EXPECT_EQ(a.Master.Id, -1);
    EXPECT_EQ(a.Master.Gain, 11);
    EXPECT_TRUE(a.Master.Enabled);
    EXPECT_TRUE(a.AgcEnabled);
    EXPECT_FALSE(a.AutoSwitchToMaster);

    EXPECT_EQ(d.GetLoadedOutput().AudioDeviceName, QStringLiteral("Speakers"));
    EXPECT_EQ(d.GetLoadedOutput().AudioMaxBufferedFrame, 3);
    EXPECT_EQ(d.GetLoadedOutput().VideoDisplayId, 1);
    EXPECT_TRUE(d.GetLoadedOutput().VideoEnabled);

    const ZvSurfaceConfig& s = d.GetLoadedSurface();
    EXPECT_EQ(s.Subtitle.GetFontName(), QStringLiteral("宋体"));
    EXPECT_EQ(s.Subtitle.Size, 30);
    EXPECT_FALSE(s.Subtitle.Bold);
    EXPECT_EQ(s.Subtitle.GetAlignment(), QStringLiteral("top_center"));
    EXPECT_EQ(s.Subtitle.MoveSpeed, 12);
    EXPECT_DOUBLE_EQ(s.Subtitle.MoveDuration, 50.25);
    EXPECT_DOUBLE_EQ(s.Subtitle.FadeDuration, 1.5);
    EXPECT_FALSE(s.Subtitle.LoopStatus);
    EXPECT_EQ(s.ClockSubtitle.GetFontName(), QStringLiteral("Consolas"));
    EXPECT_EQ(s.ClockSubtitle.GetColor(), QStringLiteral("#00ff00"));
    EXPECT_EQ(s.ClockSubtitle.Alignment, QStringLiteral("bottom_left"));  // not in the file: default
    EXPECT_EQ(s.Subscript[1].GetPath(), QStringLiteral("/logo/b.png"));
    EXPECT_TRUE(s.Subscript[1].DrawToPvm);
    EXPECT_EQ(s.Subscript[3].GetPath(), QStringLiteral("/logo/d.png"));
    EXPECT_EQ(d.GetLoadedDelayLivePath(), QStringLiteral("/delay/live"));

    const ZvWindowRect monitor = d.GetLoadedWindowLayout().Get(ZvPanelMonitor);
    EXPECT_EQ(monitor.X, 11);
    EXPECT_EQ(monitor.Height, 201);
    EXPECT_TRUE(monitor.Show);  // "1"
    // Window panels use "1" and "0" for their flags, unlike the true and false of the other
    // sections.
    EXPECT_FALSE(d.GetLoadedWindowLayout().Get(ZvPanelAudioConsole).Show);  // "0"

    EXPECT_EQ(d.GetLogInfo().WidthMax, 256);
    EXPECT_EQ(d.GetLogInfo().HeightMax, 144);
    EXPECT_EQ(d.GetClockType(), 1);
    EXPECT_EQ(d.GetLoadedClockType(), 2);  // ClockInfo sets the working copy only
    EXPECT_EQ(d.GetLoadedDelay().DelayType, 1);
    EXPECT_EQ(d.GetLoadedDelay().DelayTime, 5000);
    EXPECT_EQ(d.GetLoadedDelay().Path, QStringLiteral(" /ssd/buffer"));

    ASSERT_EQ(d.GetLoadedEncoderSettings().size(), 1);
    const ZvEncoderSetting& e = d.GetLoadedEncoderSettings()[0];
    EXPECT_EQ(e.codername, QStringLiteral("enc-a"));
    EXPECT_EQ(e.showname, QStringLiteral("主编码器"));
    EXPECT_EQ(e.encodertype, 3);
    EXPECT_EQ(e.videoParam.Width, 1920);
    EXPECT_EQ(e.videoParam.BitRate, 4000000);
    EXPECT_FALSE(e.videoParam.ZeroLatency);
    EXPECT_EQ(e.videoParam.KeyFrameInterval, 1500);
    EXPECT_EQ(e.videoParam.H264Profile, "baseline");
    EXPECT_EQ(e.audioParam.SampleRate, 44100);
    EXPECT_EQ(e.audioParam.Bitrate, 128000);
    EXPECT_EQ(e.audioParam.Channels, 2);  // Channels is not read: always stereo
    // The number of configurations does not follow the number of encoders: this file has one
    // encoder setting and still gives two configurations, one for each stream's save path.
    ASSERT_EQ(d.GetLoadedEncoderConfigs().size(), 2u);
    EXPECT_EQ(d.GetLoadedEncoderConfigs()[0].recordSetting.target, QStringLiteral("/mp4/main"));
    EXPECT_EQ(d.GetWorkingEncoderConfigs()[1].recordSetting.target, QStringLiteral("/mp4/sub"));
}

TEST_F(ProjectFile, ChannelCountLimitsLoadWithAsManyChannels)
{
    // Both ends of the accepted range. Their neighbours 0 and 101 are rejected in the failure
    // table.
    for (int count : {1, 100}) {
        const ZvProjectData d = Load(ProjectXml(count));
        EXPECT_EQ(d.GetChannels().size(), count);
        EXPECT_EQ(d.GetAudioConsole().Channels.size(), count);
        // The last Id equals the count only if the entries are numbered from 1 without a gap: for
        // 100 channels, index 99 holds Id 100.
        EXPECT_EQ(d.GetChannels().last().Id, count);
    }
}

TEST_F(ProjectFile, ValueFormsFollowTheFileRules)
{
    // A single element is given a new text, and the check then looks at the value it became. The
    // checks take a const project, so they can't change what they inspect.
    struct Case {
        const char* path;
        const char* text;
        std::function<void(const ZvProjectData&)> check;
    };
    // The forms differ by field. AgcEnabled takes "true" in mixed or upper case but not "1", while
    // Show takes "1" but not "true". A fraction is cut, so 2.9 gives 2, and 1e12 stops at INT_MAX.
    // Text that is no number gives 0 rows. Numbers, roles and device names lose their outer
    // spaces, but a save path keeps them. Roles must match in case: "pgm" gives none.
    const Case cases[] = {
        {"Function/AudioConsole/AgcEnabled", "TRUE", [](auto& d) { EXPECT_TRUE(d.GetAudioConsole().AgcEnabled); }},
        {"Function/AudioConsole/AgcEnabled", "True", [](auto& d) { EXPECT_TRUE(d.GetAudioConsole().AgcEnabled); }},
        {"Function/AudioConsole/AgcEnabled", "1", [](auto& d) { EXPECT_FALSE(d.GetAudioConsole().AgcEnabled); }},
        {"Function/AudioConsole/AgcEnabled", "yes", [](auto& d) { EXPECT_FALSE(d.GetAudioConsole().AgcEnabled); }},
        {"Window/Monitor/Show", "true", [](auto& d) { EXPECT_FALSE(d.GetWindowLayout().Get(ZvPanelMonitor).Show); }},
        {"Window/Output/Show", "1", [](auto& d) { EXPECT_TRUE(d.GetWindowLayout().Get(ZvPanelOutput).Show); }},
        {"CoderList/Encoder/VideoEncoder/KeyFrameInterval", "2.9",
         [](auto& d) { EXPECT_EQ(d.GetEncoderSettings()[0].videoParam.KeyFrameInterval, 2); }},
        {"CoderList/Encoder/VideoEncoder/KeyFrameInterval", "1e12",
         [](auto& d) { EXPECT_EQ(d.GetEncoderSettings()[0].videoParam.KeyFrameInterval, INT_MAX); }},
        {"Function/Channels/Channel/ConnectionType", "pgm", [](auto& d) { EXPECT_EQ(d.GetChannels()[0].GetRole(), ""); }},
        {"Function/Channels/Channel/ConnectionType", "other", [](auto& d) { EXPECT_EQ(d.GetChannels()[0].GetRole(), ""); }},
        {"Function/Channels/Channel/ConnectionType", " PVM ", [](auto& d) { EXPECT_EQ(d.GetChannels()[0].GetRole(), "PVM"); }},
        {"Media/ChannelRows", "two", [](auto& d) { EXPECT_EQ(d.GetMedia().ChannelRows, 0); }},
        {"Media/Width", " 720 ", [](auto& d) { EXPECT_EQ(d.GetMedia().Width, 720); }},
        {"Function/Output/AudioCardOutput/DeviceName", "  Card 2 ",
         [](auto& d) { EXPECT_EQ(d.GetOutput().AudioDeviceName, "Card 2"); }},
        {"SaveMP4Path/Encoder-0", " /keep spaces ",
         [](auto& d) { EXPECT_EQ(d.GetWorkingEncoderConfigs()[0].recordSetting.target, " /keep spaces "); }},
    };
    for (const Case& c : cases) {
        // The lambdas don't know which row they belong to, so the trace adds the path and the text
        // to any failure inside them.
        SCOPED_TRACE(std::string(c.path) + " = " + c.text);
        // The loaded project is a temporary that lives until the end of this statement. A check
        // may use its reference, but must not keep it for later.
        c.check(Load(EditedXml(ProjectXml(2), {{SetText, c.path, c.text}})));
    }
}

TEST_F(ProjectFile, ChannelListsAndRepeatedIds)
{
    // A channel saved without sources: the writer leaves one empty name in each list.
    ZvProjectData d = Load(EditedXml(ProjectXml(2), {{SetText, "Function/Channels/Channel/VideoList/VideoName", ""},
                                                     {Remove, "Function/Channels/Channel/VideoList/VideoName[1]"},
                                                     {SetText, "Function/Channels/Channel/AudioList/AudioName", ""}}));
    // The same input, one empty name, gives different results: the video list drops it and ends up
    // empty, while the audio list keeps it as a single empty entry.
    EXPECT_TRUE(d.GetChannels()[0].VideoList.isEmpty());
    EXPECT_EQ(d.GetChannels()[0].AudioList, QStringList{QString()});

    // Children of Channels count whatever their name; a later Id replaces an earlier one.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(ProjectXml(2)));
    QDomElement channels = doc.documentElement().firstChildElement("Function").firstChildElement("Channels");
    // A deep clone, because a QDomElement is only a handle to a node. Appending the first channel
    // itself would move it to the end and leave two channels instead of three.
    QDomElement extra = channels.firstChildElement().cloneNode(true).toElement();
    extra.setTagName("Slot");
    // The text of an element sits in a child node. Setting the value on the element itself would
    // have no effect.
    extra.firstChildElement("VideoName").firstChild().setNodeValue("replacement.mp4");
    // The children now carry the Ids 1, 2 and 1. The load still succeeds because both Ids of a
    // two-channel project occur. In the failure table the Ids are 1 and 1, so channel 2 is never
    // filled and the count does not match.
    channels.appendChild(extra);
    d = Load(doc.toString());
    EXPECT_EQ(d.GetChannels()[0].VideoName, QStringLiteral("replacement.mp4"));
    EXPECT_EQ(d.GetChannels()[1].VideoName, QStringLiteral("clip2.mp4"));
}

TEST_F(ProjectFile, OptionalSectionsKeepTheTargetValues)
{
    ZvProjectData target;
    // The first value is HeightMax and the second WidthMax, which is why the checks below expect
    // 11 for the height and 22 for the width.
    target.GetLogInfo() = ZvLogInfo{11, 22};
    target.SetClockType(5);
    target.GetDelay() = ZvDelayConfig{1, 42, QStringLiteral("/kept")};
    // The two copies get different numbers, 77 and 78. Equal numbers would not show whether the
    // load had copied one side over the other.
    target.GetWindowLayout().Rects[ZvPanelEffect].X = 77;
    target.GetLoadedWindowLayout().Rects[ZvPanelEffect].X = 78;

    // Leaving out the whole Window section is allowed, but a Window that lacks a panel fails the
    // load, as the failure table shows. LogInfo and DelayInfo are more lenient: an incomplete one
    // is passed over.
    const QString xml = EditedXml(ProjectXml(2), {{Remove, "Window"},
                                                  {Remove, "ClockInfo"},
                                                  {Remove, "DelayInfo/DelayTime"},  // incomplete: ignored
                                                  {Remove, "LogInfo/HeightMax"},
                                                  {Rename, "", "Production"}});  // root name is free
    // Loads into the prepared target. The Load helper can't be used here because it starts from a
    // fresh project, which has no values to keep.
    ASSERT_TRUE(target.LoadProject(Write("p.xml", xml)));
    EXPECT_EQ(target.GetLogInfo().HeightMax, 11);
    // Only HeightMax is gone from the file, yet the width is not taken either. The section counts
    // as a whole or not at all, and the same goes for the delay below.
    EXPECT_EQ(target.GetLogInfo().WidthMax, 22);
    EXPECT_EQ(target.GetClockType(), 5);
    EXPECT_EQ(target.GetDelay().DelayTime, 42);
    EXPECT_EQ(target.GetDelay().Path, QStringLiteral("/kept"));
    EXPECT_EQ(target.GetWindowLayout().Rects[ZvPanelEffect].X, 77);
    EXPECT_EQ(target.GetLoadedWindowLayout().Rects[ZvPanelEffect].X, 78);
    EXPECT_EQ(target.GetMedia().Fps, 30);  // the required sections were read
}

TEST_F(ProjectFile, MissingEncodersGetTheTwoDefaultsAndTwoConfigurations)
{
    const QString xml = EditedXml(ProjectXml(2), {{Remove, "CoderList"}, {Remove, "SaveMP4Path"}});
    for (bool quickSync : {false, true}) {
        SCOPED_TRACE(quickSync ? "with Quick Sync" : "without Quick Sync");
        // The plus signs turn the two lambdas into plain function pointers. Each lambda has its
        // own type, so the conditional needs them brought to a common one.
        ScopedQuickSyncProbe probe(quickSync ? +[] { return true; } : +[] { return false; });
        const ZvProjectData d = Load(xml);
        ASSERT_EQ(d.GetEncoderSettings().size(), 2);
        // The defaults go into the working list only. The two lists then differ in length, which
        // the modification test reports as an encoder change.
        EXPECT_TRUE(d.GetLoadedEncoderSettings().isEmpty());
        const ZvEncoderSetting& first = d.GetEncoderSettings()[0];
        const ZvEncoderSetting& second = d.GetEncoderSettings()[1];
        EXPECT_EQ(first.codername, QStringLiteral("1"));
        EXPECT_EQ(first.showname, QStringLiteral("编码器1"));
        // The sizes belong to the two defaults: a larger picture with the higher bit rate first,
        // then a smaller one, both in the shape 16:9.
        EXPECT_EQ(first.videoParam.Width, 1280);
        EXPECT_EQ(first.videoParam.Height, 720);
        EXPECT_EQ(first.videoParam.BitRate, 900000);
        EXPECT_EQ(second.codername, QStringLiteral("2"));
        EXPECT_EQ(second.showname, QStringLiteral("编码器2"));
        EXPECT_EQ(second.videoParam.Width, 960);
        EXPECT_EQ(second.videoParam.Height, 540);
        EXPECT_EQ(second.videoParam.BitRate, 600000);
        for (const ZvEncoderSetting& s : d.GetEncoderSettings()) {
            // 25 is the defaults' own rate and does not follow the project, whose Media section in
            // this file says 30.
            EXPECT_EQ(s.videoParam.Fps, 25);
            EXPECT_EQ(s.videoParam.KeyFrameInterval, 2000);
            EXPECT_TRUE(s.videoParam.ZeroLatency);
            EXPECT_EQ(s.audioParam.SampleRate, 48000);
            EXPECT_EQ(s.audioParam.Channels, 2);
            EXPECT_EQ(s.audioParam.Bitrate, 96000);
            // Quick Sync decides the encoder type and the H264 profile together: ZV_INTEL goes
            // with "high" and ZV_CPU with "main". The other values are the same in both runs.
            EXPECT_EQ(s.encodertype, quickSync ? ZV_INTEL : ZV_CPU);
            EXPECT_EQ(s.videoParam.H264Profile, quickSync ? "high" : "main");
        }
        // Both copies get their two configurations even without a SaveMP4Path section, so code
        // that uses index 0 or 1 after a load finds an element there. The targets are empty.
        EXPECT_EQ(d.GetWorkingEncoderConfigs().size(), 2u);
        EXPECT_EQ(d.GetLoadedEncoderConfigs().size(), 2u);
        EXPECT_TRUE(d.GetWorkingEncoderConfigs()[0].recordSetting.target.isEmpty());
    }
}

TEST_F(ProjectFile, AnIncompleteEncoderEndsTheList)
{
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(ProjectXml(2)));
    QDomElement list = doc.documentElement().firstChildElement("CoderList");
    const QDomElement first = list.firstChildElement();
    QDomElement second = first.cloneNode(true).toElement();
    // A missing showname makes the middle entry incomplete. That does not fail the load, in
    // contrast to the gaps in the required sections.
    second.removeChild(second.firstChildElement("showname"));
    QDomElement third = first.cloneNode(true).toElement();
    // The third entry is complete and has a name of its own. It is there to tell "stop at the gap"
    // from "skip the gap": skipping would give two encoders, stopping gives one.
    third.firstChildElement("codername").firstChild().setNodeValue("enc-c");
    list.appendChild(second);
    list.appendChild(third);

    const ZvProjectData d = Load(doc.toString());
    ASSERT_EQ(d.GetEncoderSettings().size(), 1);
    EXPECT_EQ(d.GetEncoderSettings()[0].codername, QStringLiteral("enc-a"));
    EXPECT_EQ(d.GetLoadedEncoderSettings().size(), 1);

    // An entry without Channels is complete.
    const ZvProjectData noChannels =
        Load(EditedXml(ProjectXml(2), {{Remove, "CoderList/Encoder/AudioEncoder/Channels"}}));
    EXPECT_EQ(noChannels.GetEncoderSettings().size(), 1);
}

TEST_F(ProjectFile, RepeatedLoadsDoNotAddToEarlierEncoders)
{
    ZvProjectData d;
    const QString path = Write("p.xml", ProjectXml(2));
    ASSERT_TRUE(d.LoadProject(path));
    // The second load meets lists that are already filled. If the reader appended to them, there
    // would be two encoders and four configurations.
    ASSERT_TRUE(d.LoadProject(path));
    EXPECT_EQ(d.GetEncoderSettings().size(), 1);
    EXPECT_EQ(d.GetLoadedEncoderSettings().size(), 1);
    EXPECT_EQ(d.GetWorkingEncoderConfigs().size(), 2u);
    EXPECT_EQ(d.ModifiedGroups(), ZvGroupClockAndDelay);  // only the clock type, as after one load

    // A failed load in between changes nothing either.
    EXPECT_FALSE(d.LoadProject(Write("bad.xml", EditedXml(ProjectXml(2), {{Remove, "Function/DelayLive"}}))));
    EXPECT_EQ(d.GetEncoderSettings().size(), 1);
    // The path names the last file that was loaded successfully, not the last one that was tried.
    EXPECT_EQ(d.GetProjectPath(), path);
}

TEST_F(ProjectFile, SavedProjectLoadsBackEqual)
{
    const ZvProjectData saved = zvtest::FullyEditedProject();
    // A file name outside ASCII also checks that the path reaches the file system intact, both in
    // the save and in the load.
    const QString path = m_dir.FilePath("全部.xml");
    ASSERT_TRUE(saved.SaveProject(path));

    ZvProjectData loaded;
    ASSERT_TRUE(loaded.LoadProject(path));
    EXPECT_EQ(loaded.GetProjectPath(), path);
    EXPECT_TRUE(loaded.IsValid());

    // MoveDuration keeps six decimals.
    ZvProjectData expected = saved;
    // The writer rounds this value, so the expected project is adjusted instead of loosening the
    // comparison for all the other fields.
    expected.GetSurface().Subtitle.MoveDuration = 12.345678;
    zvtest::ExpectSameFileContent(loaded, expected);
    EXPECT_EQ(loaded.ModifiedGroups(), ZvGroupClockAndDelay);  // clock type 4 is held in the working copy only
    // After this the two copies agree in every compared group, so nothing else was lost or changed
    // on the way through the file.
    loaded.SetLoadedClockType(loaded.GetClockType());
    EXPECT_FALSE(loaded.IsModified());
}

TEST_F(ProjectFile, WrittenDocumentUsesTheFileForms)
{
    ZvProjectData d = zvtest::FullyEditedProject();
    // One more than the reader takes, to show that the writer follows the length of the vector
    // while the reader has a fixed number.
    d.GetWorkingEncoderConfigs().resize(3);
    d.GetWorkingEncoderConfigs()[2].recordSetting.target = QStringLiteral("/mp4/third");
    const QString path = m_dir.FilePath("forms.xml");
    ASSERT_TRUE(d.SaveProject(path));
    const QString text = zvtest::ReadTextFile(path);

    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project>\n"))) << qPrintable(text.left(80));
    // Checks the layout as well as the value: four spaces for each level, with a section at the
    // first level and its fields at the second.
    EXPECT_TRUE(text.contains(QStringLiteral("\n    <Media>\n        <Width>1920</Width>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<MoveDuration>12.345678</MoveDuration>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<FadeDuration>0.500000</FadeDuration>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<AgcEnabled>true</AgcEnabled>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Show>1</Show>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Show>0</Show>")));
    // The characters are written as they are in UTF-8 and not as numeric references, so the file
    // stays readable in an editor.
    EXPECT_TRUE(text.contains(QStringLiteral("<showname>编码器1</showname>")));
    // The number in the element name is the index, counted from 0, so the third configuration is
    // Encoder-2.
    EXPECT_TRUE(text.contains(QStringLiteral("<Encoder-2>/mp4/third</Encoder-2>")));

    // Sections in their order under the root.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(text));
    QStringList sections;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        sections << e.tagName();
    // The list is compared as a whole, so a section that is added, dropped or moved in the writer
    // fails here even when it still loads back.
    EXPECT_EQ(sections, (QStringList{"Media", "Function", "Window", "LogInfo", "ClockInfo", "DelayInfo",
                                     "CoderList", "SaveMP4Path"}));

    // Three configurations written; the reader takes the first two.
    ZvProjectData back;
    ASSERT_TRUE(back.LoadProject(path));
    ASSERT_EQ(back.GetWorkingEncoderConfigs().size(), 2u);
    EXPECT_EQ(back.GetWorkingEncoderConfigs()[0].recordSetting.target, QStringLiteral("/mp4/主码流"));
    EXPECT_EQ(back.GetWorkingEncoderConfigs()[1].recordSetting.target, QStringLiteral("/mp4/sub"));
}

// The encoder chosen to record each programme stream is kept with the project; files written
// before it was kept, and names of settings the project no longer has, leave the stream off.
TEST_F(ProjectFile, TheRecordingEncoderChoiceIsKeptWithTheProject)
{
    ZvProjectData d;
    d.InitNewProject(4, 2, 1280, 720, 25);
    d.GetEncoderSettings() = ZvDefaultEncoderSettings(false);
    d.GetWorkingEncoderConfigs().resize(2);
    // A reference into the vector, taken after the resize. Resizing later could move the elements
    // and leave it dangling.
    ZvEncoderSetting& main = d.GetWorkingEncoderConfigs()[0].recordSetting;
    // This copies the entire setting, including its target and enable flags. The folder and the
    // flags therefore have to be set after it, or they would be overwritten.
    main = d.GetEncoderSettings()[1];  // "2" / "编码器2"
    main.target = QStringLiteral("/rec/主码流");
    main.bEnableA = main.bEnableB = true;
    // The second stream has a folder but no encoder, so the folder alone must not be enough to
    // switch on recording.
    d.GetWorkingEncoderConfigs()[1].recordSetting.target = QStringLiteral("/rec/子码流");
    const QString path = m_dir.FilePath("recording.xml");
    ASSERT_TRUE(d.SaveProject(path));
    const QString xml = zvtest::ReadTextFile(path);
    // Only the codername is stored for the choice. The size and other parameters are found again
    // through the encoder list of the same file.
    EXPECT_TRUE(xml.contains(QStringLiteral("<RecordEncoder-0>2</RecordEncoder-0>"))) << qPrintable(xml);
    // An empty element can be written in two ways that mean the same in XML, and either will do.
    EXPECT_TRUE(xml.contains(QStringLiteral("<RecordEncoder-1></RecordEncoder-1>")) ||
                xml.contains(QStringLiteral("<RecordEncoder-1/>")));

    // The edits are made to the text just saved, not to the standard fixture file, so each row
    // differs from a real save in nothing but the choice of encoder.
    struct Case {
        const char* what;
        std::vector<zvtest::ProjectEdit> edits;
        QString mainEncoder;  // empty: the main stream does not record
    } cases[] = {
        {"as saved", {}, QStringLiteral("2")},
        {"a file from before the choice was kept", {{zvtest::ProjectEdit::Remove, "SaveMP4Path/RecordEncoder-0"},
                                                     {zvtest::ProjectEdit::Remove, "SaveMP4Path/RecordEncoder-1"}}, {}},
        {"a setting the project no longer has", {{zvtest::ProjectEdit::SetText, "SaveMP4Path/RecordEncoder-0", "9"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZvProjectData back = Load(EditedXml(xml, c.edits));
        ASSERT_EQ(back.GetWorkingEncoderConfigs().size(), 2u);
        for (const std::vector<ZvEncoderConfig>* configs :
             {&back.GetWorkingEncoderConfigs(), &back.GetLoadedEncoderConfigs()}) {
            // The choice has to reach both copies. If it arrived in the working one alone, a
            // project would hold a difference right after loading.
            const ZvEncoderSetting& r0 = (*configs)[0].recordSetting;
            EXPECT_EQ(r0.bEnableA && r0.bEnableB, !c.mainEncoder.isEmpty());
            if (!c.mainEncoder.isEmpty()) {
                EXPECT_EQ(r0.codername, c.mainEncoder);
                EXPECT_EQ(r0.showname, QStringLiteral("编码器2"));
                // 960 is the width of the default setting "2", which shows that the reader looked
                // up the whole setting and did not just restore its name.
                EXPECT_EQ(r0.videoParam.Width, 960);
            }
            // The folder is stored apart from the encoder choice, so it survives even when the
            // chosen encoder can't be found.
            EXPECT_EQ(r0.target, QStringLiteral("/rec/主码流")) << "the folder stays the row's";
            EXPECT_FALSE((*configs)[1].recordSetting.bEnableB) << "the sub stream records nothing";
            EXPECT_EQ((*configs)[1].recordSetting.target, QStringLiteral("/rec/子码流"));
        }
    }
}

TEST_F(ProjectFile, AChannelWithoutSourcesReadsBackWithOneEmptyAudioName)
{
    ZvProjectData d;
    // A set-up channel has no sources, so this takes the writer's own output through the reader,
    // where an earlier test made the same form by editing the XML.
    d.InitNewProject(1, 1, 1280, 720, 25);
    const QString path = m_dir.FilePath("empty-lists.xml");
    ASSERT_TRUE(d.SaveProject(path));
    ZvProjectData back;
    ASSERT_TRUE(back.LoadProject(path));
    EXPECT_TRUE(back.GetChannels()[0].VideoList.isEmpty());
    // The round trip is not exact here: the audio list was saved empty and comes back with one
    // empty name. Code that asks for "no audio source" must allow for both.
    EXPECT_EQ(back.GetChannels()[0].AudioList, QStringList{QString()});
}

TEST_F(ProjectFile, SaveThatCannotOpenReportsFailure)
{
    const ZvProjectData d = zvtest::FullyEditedProject();
    QString reason;
    // The parent folders don't exist and the writer does not create them, so opening the file is
    // what fails.
    const QString path = m_dir.FilePath("no/such/folder/p.xml");
    EXPECT_FALSE(ZvProjectFileWriter::Write(d, path, &reason));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("open file '%1' failed, error: ").arg(path))) << qPrintable(reason);
    // SaveProject gives only the result, while the direct call above also gives the reason. Both
    // have to report the failure.
    EXPECT_FALSE(d.SaveProject(path));
    EXPECT_FALSE(QFile::exists(path));
}

// A write that fails part-way (here: the file size limit of the process, which holds for root
// too) reports false and leaves the earlier project file as it was, with no stray files beside it.
TEST_F(ProjectFile, SaveThatFailsWhileWritingKeepsTheEarlierFile)
{
    const QString path = m_dir.FilePath("project.xml");
    ZvProjectData small;
    small.InitNewProject(1, 1, 640, 360, 25);
    ASSERT_TRUE(small.SaveProject(path));
    const QString before = zvtest::ReadTextFile(path);
    // Measured in UTF-8 bytes because the limit counts bytes. The earlier file must be well below
    // the 8192 set later, so that the size of the new project alone causes the failure.
    ASSERT_LT(before.toUtf8().size(), 6000);

    ZvProjectData big;
    big.InitNewProject(100, 10, 1920, 1080, 25);
    // 100 channels with a name of 200 characters each give 20000 bytes for the names alone, more
    // than twice the limit, so the write has to break off part-way.
    for (ZvChannelRoleEntry& c : big.GetChannels())
        c.VideoList = QStringList{QString(200, QChar('x'))};

    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limited = old;
    // Only the soft limit is lowered. A process may raise that again up to its hard limit without
    // special rights, which the restore below depends on.
    limited.rlim_cur = 8192;
    // By default this signal ends the process when a write passes the limit. Once it is ignored,
    // the write returns an error instead, which is the path under test.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is stored and checked later because the limit holds for the whole process. Until
    // it is lifted, a long test log written to a file could hit it as well.
    const bool saved = big.SaveProject(path);
    // The limit is raised before the signal handler comes back. The other way round, a write in
    // between could still end the process.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(zvtest::ReadTextFile(path), before);
    // Hidden files are listed too, so a temporary file with a leading dot left behind by the
    // failed save would be noticed.
    EXPECT_EQ(QDir(m_dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"project.xml"});
}
