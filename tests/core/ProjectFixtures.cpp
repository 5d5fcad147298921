/*
 * Builds XML project files and in-memory projects for tests, and checks that two projects hold the
 * same data. ProjectXml assembles a complete document from small per-item snippets, and EditedXml
 * then applies a list of path-addressed changes to such text so a test can drop, rename or alter
 * single elements. WriteTextFile and ReadTextFile move the text to and from disk as UTF-8.
 * FullyEditedProject sets up the same kind of content through the ZvProjectData accessors, and
 * ExpectSameFileContent compares two projects field by field, reporting differences through
 * googletest.
 */
#include "tests/core/ProjectFixtures.h"

#include "core/ZvProjectData.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

namespace zvtest {

namespace {

// Every name carries the id, so swapped channels show up in a comparison: id 2 gives clip2.mp4,
// other2.mp4, mic2 and PVM. From id 3 on, ConnectionType is an empty element. The selected
// VideoName and AudioName repeat entries of the lists above them.
QString ChannelXml(int id)
{
    return QStringLiteral(
               "<Channel><Type>3</Type><Id>%1</Id>"
               "<VideoList><VideoName>clip%1.mp4</VideoName><VideoName>other%1.mp4</VideoName></VideoList>"
               "<AudioList><AudioName>mic%1</AudioName></AudioList>"
               "<VideoName>clip%1.mp4</VideoName><AudioName>mic%1</AudioName>"
               "<ConnectionType>%2</ConnectionType></Channel>\n")
        .arg(id)
        .arg(id == 1 ? "PGM" : id == 2 ? "PVM" : "");
}

// Gain is the id plus 4, so fader 1 has gain 5 and the two numbers can't be mistaken for each
// other.
QString FaderXml(int id)
{
    return QStringLiteral("<AudioChannel><Id>%1</Id><Gain>%2</Gain><Exclusive>false</Exclusive>"
                          "<Enabled>true</Enabled></AudioChannel>\n")
        .arg(id)
        .arg(id + 4);
}

// Each field has its own base plus the panel index, which makes a mixed-up field or panel visible.
// Index 3 gives X 13, Y 23, Width 303, Height 203 and Show 1; Show is 0 for even indexes.
QString PanelXml(const char* name, int i)
{
    return QStringLiteral("<%1><X>%2</X><Y>%3</Y><Width>%4</Width><Height>%5</Height><Show>%6</Show></%1>\n")
        .arg(QLatin1String(name))
        .arg(10 + i)
        .arg(20 + i)
        .arg(300 + i)
        .arg(200 + i)
        .arg(i % 2);
}

// Walks a slash-separated path from the given element, whose own name is not part of the path. An
// index in brackets counts from zero among siblings of that tag, so Channels/Channel[1] is the
// second Channel, and a part without brackets means the first. Returns a null element when a step
// finds nothing or the index is too high. The result is a handle to the live node, so changes made
// through it alter the document.
QDomElement Resolve(QDomElement parent, const QString& path)
{
    // Splits Channel[2] into Channel and 2; a part that doesn't match is used whole as the tag
    // name.
    static const QRegularExpression indexed(QStringLiteral("^(.+)\\[(\\d+)\\]$"));
    if (path.isEmpty())
        return parent;  // the root itself
    for (const QString& part : path.split('/')) {
        QString name = part;
        int index = 0;
        const QRegularExpressionMatch m = indexed.match(part);
        if (m.hasMatch()) {
            name = m.captured(1);
            index = m.captured(2).toInt();
        }
        QDomElement e = parent.firstChildElement(name);
        // Stops at the first null sibling, so an index past the end yields null rather than a
        // wrong element.
        for (int i = 0; i < index && !e.isNull(); ++i)
            e = e.nextSiblingElement(name);
        parent = e;
        if (parent.isNull())
            break;
    }
    return parent;
}

}  // namespace

// Channels and faders get ids 1 to channelCount, while the rest of the document is fixed. A count
// of zero leaves Channels empty and AudioConsole with only its master and flags.
QString ProjectXml(int channelCount)
{
    QString channels;
    QString faders;
    for (int id = 1; id <= channelCount; ++id) {
        channels += ChannelXml(id);
        faders += FaderXml(id);
    }
    // The position in this array is the index given to PanelXml, so reordering names changes their
    // rectangles: Output, at 5, gets X 15 and Show 1. The loop below runs to a literal 10 and has
    // to follow the array's length.
    const char* panels[] = {"AudioConsole", "Monitor", "Channel",  "Control",  "PlayControl",
                            "Output",       "Effect",  "Surface",  "Realtime", "UserInfo"};
    QString window;
    for (int i = 0; i < 10; ++i)
        window += PanelXml(panels[i], i);

    // RecordPath has spaces on both sides and the DelayInfo Path has one in front; they belong to
    // the element text that a reader gets. The third Subscript has an empty Path, so its place
    // among the four is kept.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Project>\n"
               "<Media><Width>1280</Width><Height>720</Height><Fps>30</Fps>"
               "<ChannelCount>%1</ChannelCount><ChannelRows>2</ChannelRows>"
               "<RecordPath> /rec/video </RecordPath><AudioRecordPath>/rec/audio</AudioRecordPath></Media>\n"
               "<Function>\n"
               "<Channels>\n%2</Channels>\n"
               "<AudioConsole>\n%3"
               "<MChannel><Gain>11</Gain><Enabled>true</Enabled></MChannel>"
               "<AgcEnabled>true</AgcEnabled><AutoSwitchToMaster>false</AutoSwitchToMaster></AudioConsole>\n"
               "<Output><AudioCardOutput><DeviceName>Speakers</DeviceName><MaxBufferedFrame>3</MaxBufferedFrame>"
               "<Enabled>true</Enabled></AudioCardOutput>"
               "<VideoCardOutput><DisplayId>1</DisplayId><Enabled>true</Enabled></VideoCardOutput></Output>\n"
               "<Surface>\n"
               "<Subtitle><Font><Name>宋体</Name><Size>30</Size><Bold>false</Bold><Italic>true</Italic>"
               "<Color>#ff0000</Color></Font><Alignment>top_center</Alignment><MoveSpeed>12</MoveSpeed>"
               "<MoveDuration>50.250000</MoveDuration><FadeDuration>1.500000</FadeDuration>"
               "<LoopStatus>false</LoopStatus></Subtitle>\n"
               "<ClockSubtitle><Font><Name>Consolas</Name><Size>18</Size><Bold>true</Bold><Italic>true</Italic>"
               "<Color>#00ff00</Color></Font></ClockSubtitle>\n"
               "<Subscript><Path>/logo/a.png</Path><DrawToPgm>true</DrawToPgm><DrawToPvm>false</DrawToPvm></Subscript>\n"
               "<Subscript><Path>/logo/b.png</Path><DrawToPgm>false</DrawToPgm><DrawToPvm>true</DrawToPvm></Subscript>\n"
               "<Subscript><Path></Path><DrawToPgm>false</DrawToPgm><DrawToPvm>false</DrawToPvm></Subscript>\n"
               "<Subscript><Path>/logo/d.png</Path><DrawToPgm>true</DrawToPgm><DrawToPvm>true</DrawToPvm></Subscript>\n"
               "</Surface>\n"
               "<DelayLive><Path>/delay/live</Path></DelayLive>\n"
               "</Function>\n"
               "<Window>\n%4</Window>\n"
               "<LogInfo><WidthMax>256</WidthMax><HeightMax>144</HeightMax></LogInfo>\n"
               "<ClockInfo><ClockType>1</ClockType></ClockInfo>\n"
               "<DelayInfo><DelayType>1</DelayType><DelayTime>5000</DelayTime><Path> /ssd/buffer</Path></DelayInfo>\n"
               "<CoderList>\n"
               "<Encoder><codername>enc-a</codername><showname>主编码器</showname><encodertype>3</encodertype>"
               "<VideoEncoder><Width>1920</Width><Height>1080</Height><BitRate>4000000</BitRate><Fps>30</Fps>"
               "<ZeroLatency>false</ZeroLatency><KeyFrameInterval>1500</KeyFrameInterval>"
               "<H264Profile>baseline</H264Profile></VideoEncoder>"
               "<AudioEncoder><SampleRate>44100</SampleRate><Bitrate>128000</Bitrate><Channels>1</Channels>"
               "</AudioEncoder></Encoder>\n"
               "</CoderList>\n"
               "<SaveMP4Path><Encoder-0>/mp4/main</Encoder-0><Encoder-1>/mp4/sub</Encoder-1></SaveMP4Path>\n"
               "</Project>\n")
        .arg(channelCount)
        .arg(channels, faders, window);
}

// Edits run in order, and each path is resolved against the tree left by the earlier ones: after
// removing Channel[0], the same path names the former second channel. The output is serialised
// anew with one-space indentation, so its layout can differ from the input even with no edits.
QString EditedXml(const QString& xml, const std::vector<ProjectEdit>& edits)
{
    QDomDocument doc;
    // EXPECT is used because googletest's ASSERT macros need a void function. If parsing fails,
    // the root is null and each edit then reports its path as not found.
    EXPECT_TRUE(doc.setContent(xml));
    QDomElement root = doc.documentElement();
    for (const ProjectEdit& edit : edits) {
        QDomElement e = Resolve(root, edit.path);
        EXPECT_FALSE(e.isNull()) << "no element " << qPrintable(edit.path);
        // The failure is already recorded; skipping lets the remaining edits still apply.
        if (e.isNull())
            continue;
        switch (edit.kind) {
        case ProjectEdit::Remove:
            e.parentNode().removeChild(e);
            break;
        case ProjectEdit::RemoveAll: {
            // Parent and tag name are taken before the loop, since a removed element no longer has
            // a parent.
            QDomNode parent = e.parentNode();
            const QString name = e.tagName();
            // Removes the resolved element and the later siblings with its tag, but not earlier
            // ones: Channel[1] keeps the first channel. The next sibling is fetched before removal
            // because a detached node has none.
            for (QDomElement next; !e.isNull(); e = next) {
                next = e.nextSiblingElement(name);
                parent.removeChild(e);
            }
            break;
        }
        case ProjectEdit::SetText:
            // Child elements go as well as text, so the element ends up holding only the new
            // value.
            while (e.hasChildNodes())
                e.removeChild(e.firstChild());
            e.appendChild(doc.createTextNode(edit.value));
            break;
        case ProjectEdit::Rename:
            // Only the tag changes; children and position stay.
            e.setTagName(edit.value);
            break;
        }
    }
    return doc.toString(1);
}

// Replaces existing content. The ASSERT macros return from this helper only, so a calling test
// runs on after a failure unless it checks for one.
void WriteTextFile(const QString& path, const QString& text)
{
    // Opened without the Text flag, so line ends are written unchanged on each platform. The
    // destructor closes the file and flushes buffered data.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_GE(file.write(text.toUtf8()), 0);
}

// A file that can't be opened gives a null string, which compares equal to the text of an empty
// file.
QString ReadTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Field mismatches use EXPECT, so one run lists them together. List sizes use ASSERT, because the
// loops index both sides by the first list's size; a size mismatch ends the comparison and skips
// everything below it. The streamed index tells which entry differed.
void ExpectSameFileContent(const ZvProjectData& a, const ZvProjectData& b)
{
    const ZvProjectMedia& ma = a.GetMedia();
    const ZvProjectMedia& mb = b.GetMedia();
    EXPECT_EQ(ma.Width, mb.Width);
    EXPECT_EQ(ma.Height, mb.Height);
    EXPECT_EQ(ma.Fps, mb.Fps);
    EXPECT_EQ(ma.ChannelCount, mb.ChannelCount);
    EXPECT_EQ(ma.ChannelRows, mb.ChannelRows);
    EXPECT_EQ(ma.RecordPath, mb.RecordPath);
    EXPECT_EQ(ma.AudioRecordPath, mb.AudioRecordPath);

    ASSERT_EQ(a.GetChannels().size(), b.GetChannels().size());
    for (int i = 0; i < a.GetChannels().size(); ++i) {
        const ZvChannelRoleEntry& x = a.GetChannels()[i];
        const ZvChannelRoleEntry& y = b.GetChannels()[i];
        EXPECT_EQ(x.Id, y.Id) << i;
        EXPECT_EQ(x.Type, y.Type) << i;
        EXPECT_EQ(x.VideoList, y.VideoList) << i;
        EXPECT_EQ(x.AudioList, y.AudioList) << i;
        EXPECT_EQ(x.VideoName, y.VideoName) << i;
        EXPECT_EQ(x.AudioName, y.AudioName) << i;
        EXPECT_EQ(x.ConnectionType, y.ConnectionType) << i;
    }

    const ZvAudioConsoleConfig& ca = a.GetAudioConsole();
    const ZvAudioConsoleConfig& cb = b.GetAudioConsole();
    ASSERT_EQ(ca.Channels.size(), cb.Channels.size());
    for (int i = 0; i < ca.Channels.size(); ++i) {
        EXPECT_EQ(ca.Channels[i].Id, cb.Channels[i].Id) << i;
        EXPECT_EQ(ca.Channels[i].Gain, cb.Channels[i].Gain) << i;
        EXPECT_EQ(ca.Channels[i].Enabled, cb.Channels[i].Enabled) << i;
        EXPECT_EQ(ca.Channels[i].Exclusive, cb.Channels[i].Exclusive) << i;
    }
    EXPECT_EQ(ca.Master.Gain, cb.Master.Gain);
    EXPECT_EQ(ca.Master.Enabled, cb.Master.Enabled);
    EXPECT_EQ(ca.AgcEnabled, cb.AgcEnabled);
    EXPECT_EQ(ca.AutoSwitchToMaster, cb.AutoSwitchToMaster);

    const ZvOutputConfig& oa = a.GetOutput();
    const ZvOutputConfig& ob = b.GetOutput();
    EXPECT_EQ(oa.AudioDeviceName, ob.AudioDeviceName);
    EXPECT_EQ(oa.AudioMaxBufferedFrame, ob.AudioMaxBufferedFrame);
    EXPECT_EQ(oa.AudioEnabled, ob.AudioEnabled);
    EXPECT_EQ(oa.VideoDisplayId, ob.VideoDisplayId);
    EXPECT_EQ(oa.VideoEnabled, ob.VideoEnabled);

    const ZvSubtitleConfig& sa = a.GetSurface().Subtitle;
    const ZvSubtitleConfig& sb = b.GetSurface().Subtitle;
    EXPECT_EQ(sa.Name, sb.Name);
    EXPECT_EQ(sa.Size, sb.Size);
    EXPECT_EQ(sa.Bold, sb.Bold);
    EXPECT_EQ(sa.Italic, sb.Italic);
    EXPECT_EQ(sa.Color, sb.Color);
    EXPECT_EQ(sa.Alignment, sb.Alignment);
    EXPECT_EQ(sa.MoveSpeed, sb.MoveSpeed);
    // Allows a difference of up to four units in the last place, so the durations must survive
    // saving almost exactly.
    EXPECT_DOUBLE_EQ(sa.MoveDuration, sb.MoveDuration);
    EXPECT_DOUBLE_EQ(sa.FadeDuration, sb.FadeDuration);
    EXPECT_EQ(sa.LoopStatus, sb.LoopStatus);
    // Only the font fields are compared for the clock subtitle, matching what ProjectXml writes
    // for it.
    const ZvSubtitleConfig& ka = a.GetSurface().ClockSubtitle;
    const ZvSubtitleConfig& kb = b.GetSurface().ClockSubtitle;
    EXPECT_EQ(ka.Name, kb.Name);
    EXPECT_EQ(ka.Size, kb.Size);
    EXPECT_EQ(ka.Bold, kb.Bold);
    EXPECT_EQ(ka.Italic, kb.Italic);
    EXPECT_EQ(ka.Color, kb.Color);
    for (int i = 0; i < ZvSurfaceConfig::kSubscriptCount; ++i) {
        EXPECT_EQ(a.GetSurface().Subscript[i].Path, b.GetSurface().Subscript[i].Path) << i;
        EXPECT_EQ(a.GetSurface().Subscript[i].DrawToPgm, b.GetSurface().Subscript[i].DrawToPgm) << i;
        EXPECT_EQ(a.GetSurface().Subscript[i].DrawToPvm, b.GetSurface().Subscript[i].DrawToPvm) << i;
    }
    EXPECT_EQ(a.GetDelayLivePath(), b.GetDelayLivePath());

    for (int i = 0; i < ZvPanelCount; ++i) {
        const ZvWindowRect& ra = a.GetWindowLayout().Rects[i];
        const ZvWindowRect& rb = b.GetWindowLayout().Rects[i];
        EXPECT_EQ(ra.X, rb.X) << i;
        EXPECT_EQ(ra.Y, rb.Y) << i;
        EXPECT_EQ(ra.Width, rb.Width) << i;
        EXPECT_EQ(ra.Height, rb.Height) << i;
        EXPECT_EQ(ra.Show, rb.Show) << i;
    }
    EXPECT_EQ(a.GetLogInfo().WidthMax, b.GetLogInfo().WidthMax);
    EXPECT_EQ(a.GetLogInfo().HeightMax, b.GetLogInfo().HeightMax);
    EXPECT_EQ(a.GetClockType(), b.GetClockType());
    EXPECT_EQ(a.GetDelay().DelayType, b.GetDelay().DelayType);
    EXPECT_EQ(a.GetDelay().DelayTime, b.GetDelay().DelayTime);
    EXPECT_EQ(a.GetDelay().Path, b.GetDelay().Path);

    ASSERT_EQ(a.GetEncoderSettings().size(), b.GetEncoderSettings().size());
    for (int i = 0; i < a.GetEncoderSettings().size(); ++i) {
        const ZvEncoderSetting& x = a.GetEncoderSettings()[i];
        const ZvEncoderSetting& y = b.GetEncoderSettings()[i];
        EXPECT_EQ(x.codername, y.codername) << i;
        EXPECT_EQ(x.showname, y.showname) << i;
        EXPECT_EQ(x.encodertype, y.encodertype) << i;
        EXPECT_EQ(x.videoParam.Width, y.videoParam.Width) << i;
        EXPECT_EQ(x.videoParam.Height, y.videoParam.Height) << i;
        EXPECT_EQ(x.videoParam.BitRate, y.videoParam.BitRate) << i;
        EXPECT_EQ(x.videoParam.Fps, y.videoParam.Fps) << i;
        EXPECT_EQ(x.videoParam.ZeroLatency, y.videoParam.ZeroLatency) << i;
        EXPECT_EQ(x.videoParam.KeyFrameInterval, y.videoParam.KeyFrameInterval) << i;
        EXPECT_EQ(x.videoParam.H264Profile, y.videoParam.H264Profile) << i;
        EXPECT_EQ(x.audioParam.SampleRate, y.audioParam.SampleRate) << i;
        EXPECT_EQ(x.audioParam.Bitrate, y.audioParam.Bitrate) << i;
        EXPECT_EQ(x.audioParam.Channels, y.audioParam.Channels) << i;
    }
    // Of the working encoder configs, only the record target takes part in the comparison.
    ASSERT_EQ(a.GetWorkingEncoderConfigs().size(), b.GetWorkingEncoderConfigs().size());
    for (size_t i = 0; i < a.GetWorkingEncoderConfigs().size(); ++i) {
        EXPECT_EQ(a.GetWorkingEncoderConfigs()[i].recordSetting.target,
                  b.GetWorkingEncoderConfigs()[i].recordSetting.target)
            << i;
    }
}

// Returns a project whose values vary by index and field, with non-ASCII text in several paths and
// names, so lost or swapped data can be seen.
ZvProjectData FullyEditedProject()
{
    ZvProjectData d;
    // Has to come first: the loop below writes to three existing channels and three existing
    // faders and adds none.
    d.InitNewProject(3, 1, 1920, 1080, 50);
    ZvProjectMedia& m = d.GetMedia();
    m.RecordPath = QStringLiteral("/录像/video");
    m.AudioRecordPath = QStringLiteral("/录像/audio");
    for (int i = 0; i < 3; ++i) {
        ZvChannelRoleEntry& c = d.GetChannels()[i];
        c.Type = i + 1;
        c.VideoList = QStringList{QStringLiteral("片%1.mp4").arg(i), QStringLiteral("b%1.mp4").arg(i)};
        c.AudioList = QStringList{QStringLiteral("mic%1").arg(i)};
        c.VideoName = c.VideoList.first();
        c.AudioName = c.AudioList.first();
        // The first channel is PVM and the second PGM, the reverse of ProjectXml; the third has no
        // connection type.
        c.ConnectionType = i == 0 ? QStringLiteral("PVM") : i == 1 ? QStringLiteral("PGM") : QString();
        ZvAudioChannelEntry& f = d.GetAudioConsole().Channels[i];
        // Gains are -5, -4 and -3, so negative values are covered. Only the middle fader is
        // disabled and only the last is exclusive.
        f.Gain = -5 + i;
        f.Enabled = i != 1;
        f.Exclusive = i == 2;
    }
    d.GetAudioConsole().Master.Gain = 7;
    d.GetAudioConsole().Master.Enabled = false;
    d.GetAudioConsole().AgcEnabled = true;
    d.GetAudioConsole().AutoSwitchToMaster = false;
    d.GetOutput() = ZvOutputConfig{QStringLiteral("声卡 1"), 5, true, 2, true};
    ZvSubtitleConfig& s = d.GetSurface().Subtitle;
    s.Name = QStringLiteral("微软雅黑");
    s.Size = 40;
    s.Bold = false;
    s.Italic = true;
    s.Color = QStringLiteral("#123456");
    s.Alignment = QStringLiteral("top_right");
    s.MoveSpeed = 3;
    // Six decimals, as in the durations in ProjectXml; further digits would be lost in a text form
    // of that precision.
    s.MoveDuration = 12.345678;
    s.FadeDuration = 0.5;
    s.LoopStatus = false;
    ZvSubtitleConfig& k = d.GetSurface().ClockSubtitle;
    k.Name = QStringLiteral("Consolas");
    k.Size = 9;
    k.Bold = false;
    k.Italic = true;
    k.Color = QStringLiteral("#abcdef");
    // The two flags take all four combinations over the entries: PGM only, neither, both, PVM
    // only.
    for (int i = 0; i < 4; ++i)
        d.GetSurface().Subscript[i] = ZvSubscriptInfo{QStringLiteral("/logo/%1.png").arg(i), i % 2 == 0, i > 1};
    d.SetDelayLivePath(QStringLiteral("/delay/live"));
    // Y goes negative from the second panel on, and Show is true for each third one. Index 2 gives
    // 6, -2, 102, 52 and false.
    for (int i = 0; i < ZvPanelCount; ++i)
        d.GetWindowLayout().Rects[i] = ZvWindowRect{i * 3, -i, 100 + i, 50 + i, i % 3 == 0};
    d.GetLogInfo() = ZvLogInfo{99, 77};
    d.SetClockType(4);
    d.GetDelay() = ZvDelayConfig{1, 3000, QStringLiteral("/ssd/延时")};

    ZvEncoderSetting e;
    e.codername = QStringLiteral("custom");
    e.showname = QStringLiteral("直播 编码");
    e.encodertype = 3;
    e.videoParam.Width = 640;
    e.videoParam.Height = 360;
    e.videoParam.BitRate = 800000;
    e.videoParam.Fps = 30;
    e.videoParam.ZeroLatency = false;
    e.videoParam.KeyFrameInterval = 1500;
    e.videoParam.H264Profile = "baseline";
    e.audioParam = ZvAudioEncoderParam{44100, 2, 64000};
    // The assignment replaces the whole list, so the custom encoder is appended after it and ends
    // up last. ExpectSameFileContent compares by position, which makes this order matter.
    d.GetEncoderSettings() = ZvDefaultEncoderSettings(false);
    d.GetEncoderSettings().append(e);
    // Sized first, so that both indexed writes below have an element to write to.
    d.GetWorkingEncoderConfigs().resize(2);
    d.GetWorkingEncoderConfigs()[0].recordSetting.target = QStringLiteral("/mp4/主码流");
    d.GetWorkingEncoderConfigs()[1].recordSetting.target = QStringLiteral("/mp4/sub");
    return d;
}

}  // namespace zvtest
