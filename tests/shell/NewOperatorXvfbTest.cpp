// A new operator's first run, on a real X server with the mouse (xdotool): the console logs in to
// the service stand-in, takes two files from its file dialog's list into channels 1 and 2, cuts
// channel 2 to the programme, pushes the programme to the activity that is live, records the
// programme channel's sound, and everything lands where the console says: the push (channel 2's
// pictures) on nginx, the sound file in the folder the console names, below its program folder.
//
// The points clicked are those of the console's fixed layout on a 1920 x 1080 screen (the main
// window at the top left, dialogs centred over it).
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbConsole.h"
#include "tests/support/XvfbServer.h"
#include "tools/standin/ServiceStandIn.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

const QString kLogin = QStringLiteral("ZVLogInDlg");
const QString kMainWindow = QStringLiteral("ZVCorvanta");
const QString kFileDialog = QStringLiteral("打开视频文件");
const QString kEncoderDialog = QStringLiteral("selectcoderdialog");

// Points of the main window (maximised on the 1920 x 1080 screen).
const QPoint kStripMenu[] = {QPoint(269, 448), QPoint(552, 448)};    // the strips' source menu arrows
const QPoint kFileEntry(71, 59);                                     // "音视频文件输入", from the arrow
const QPoint kHardCut(1720, 922);                                    // "硬切"
const QPoint kActivityCombo(411, 918);                               // "选择活动"
const QPoint kLiveActivityItem(419, 951);                            // its first activity
const QPoint kLiveButton(153, 918);                                  // "视频直播" start / stop
const QPoint kAudioSource(235, 1025);                                // "选择音频"
const QPoint kAudioChannel2(222, 935);                               // its entry "通道2"
const QPoint kAudioButton(153, 1025);                                // "音频录制" start / stop
// Points of the file dialog: its list (folders first, then the files by name), and of the
// encoder choice ("编码器选择", its first encoder chosen when it opens).
const QPoint kListRow[] = {QPoint(183, 92), QPoint(183, 111)};       // rows 2 and 3
const QPoint kEncoderOk(361, 81);

// All files below `folder`, relative paths.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

class NewOperatorXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(ConsoleFolder::BuiltProgram())) << "the program is built with this test program";
        ASSERT_TRUE(folder.Ok());
        x.Start();
    }

    XvfbServer x{QSize(1920, 1080)};
    ConsoleFolder folder;
};

TEST_F(NewOperatorXvfbTest, TwoFilesCutPushedAndRecordedWhereTheConsoleSays)
{
    // The peers: nginx takes the push and keeps it; the stand-in offers an activity live now.
    NginxRtmpServer nginx;
    nginx.Start();
    zvstandin::ServiceStandIn standIn;
    QString error;
    ASSERT_TRUE(standIn.Start({}, &error)) << error.toStdString();
    standIn.Service().AddAccount(QStringLiteral("operator"), QStringLiteral("zv-standin"));
    standIn.Service().SetAddressBases(nginx.RtmpUrl(QStringLiteral("live"), QString()).chopped(1),
                                      QStringLiteral("http://127.0.0.1/live"));
    zvstandin::StandInActivity live;
    live.name = QStringLiteral("本地直播活动");
    live.startTime = QDateTime::currentMSecsSinceEpoch() - 60000;
    live.endTime = QDateTime::currentMSecsSinceEpoch() + 3600000;
    const quint64 id = standIn.Service().AddActivity(live);
    const QString stream = QStringLiteral("act%1").arg(id);
    folder.SetConfig(QStringLiteral("service_host"), standIn.HostPort());
    folder.SetConfig(QStringLiteral("service_ca_file"), standIn.CaFile());

    // The operator's files, in the folder the console starts in; the picture is not offered.
    MediaFixtures media;
    MediaFixtures::VideoParams clip;
    clip.width = 320;
    clip.height = 180;
    clip.seconds = 90;
    clip.gop = 25;
    // Red on channel 1, blue on channel 2: the push shows which channel the cut put on air.
    const QString clips[] = {media.Video(QStringLiteral("one.mp4"), clip.Solid(Qt::red)),
                             media.Video(QStringLiteral("two.mp4"), clip.Solid(Qt::blue))};
    media.Image(QStringLiteral("c.png"), 16, 16, Qt::red);

    XvfbConsole console(x, folder, x.ClientEnvironment(), media.Folder());
    ASSERT_TRUE(console.Started());
    const QString login = console.WaitForWindow(kLogin);
    ASSERT_FALSE(login.isEmpty());
    console.Keys(login, {{QStringLiteral("type"), QStringLiteral("operator")},
                         {QStringLiteral("key"), QStringLiteral("Tab")},
                         {QStringLiteral("type"), QStringLiteral("zv-standin")},
                         {QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                          QStringLiteral("space")}});
    const QString window = console.WaitForWindow(kMainWindow);
    ASSERT_FALSE(window.isEmpty()) << "no main window after the login";
    ASSERT_EQ(console.Geometry(window).topLeft(), QPoint(0, 0));

    // The dialog lists the folder the console started in: the folder of the dispatch messages'
    // log it makes there ("MsgLogFile"), then the two files; the rows clicked are the files'.
    ASSERT_TRUE(QFileInfo(media.Folder() + QStringLiteral("/MsgLogFile")).isDir());
    // Channel n takes the n-th file of the dialog's list.
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n + 1);
        ASSERT_TRUE(console.ClickToOpen(window, kStripMenu[n])) << "no source menu";
        console.Click(window, kStripMenu[n] + kFileEntry);
        const QString dialog = console.WaitForWindow(kFileDialog, 20000);
        ASSERT_FALSE(dialog.isEmpty()) << "no file dialog";
        // The list is read on a thread of the dialog: the row is there once the program has
        // taken its file.
        ASSERT_TRUE(WaitFor(
            [&] {
                if (console.Windows(kFileDialog).isEmpty())
                    return true;
                console.Click(dialog, kListRow[n], 2);
                return console.Windows(kFileDialog).isEmpty();
            },
            20000, 500))
            << "the dialog did not take a file from its list";
        ASSERT_TRUE(WaitFor([&] { return folder.LogText().contains("open video file is:" + clips[n]); },
                            20000, 200))
            << "channel " << n + 1 << " did not open " << clips[n].toStdString();
    }

    // Channel 1 is on the programme, channel 2 on the preview: the cut swaps them.
    console.Click(window, kHardCut);

    // The live activity, the first encoder, and the push reaches nginx under the activity's name.
    ASSERT_TRUE(console.ClickToOpen(window, kActivityCombo)) << "no activity list";
    ASSERT_TRUE(console.ClickToClose(window, kLiveActivityItem));
    console.Click(window, kLiveButton);
    const QString encoders = console.WaitForWindow(kEncoderDialog, 20000);
    ASSERT_FALSE(encoders.isEmpty()) << "no encoder choice";
    console.Click(encoders, kEncoderOk);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), stream, 30000)) << "no push on nginx";

    // The programme channel's sound, recorded for a few seconds.
    ASSERT_TRUE(console.ClickToOpen(window, kAudioSource)) << "no sound source menu";
    ASSERT_TRUE(console.ClickToClose(window, kAudioChannel2));
    console.Click(window, kAudioButton);
    const QRegularExpression said(QStringLiteral("mp3 Record path:(\\S+)"));
    QString sayFolder;
    ASSERT_TRUE(WaitFor(
        [&] {
            const QRegularExpressionMatch m = said.match(folder.LogText());
            sayFolder = m.captured(1);
            return m.hasMatch();
        },
        20000, 200))
        << "the recording did not start";
    const QString recordFolder = folder.Path() + QStringLiteral("/record/audio/2");
    EXPECT_EQ(QDir::cleanPath(sayFolder), recordFolder);
    ASSERT_TRUE(WaitFor([&] { return !QDir(recordFolder).entryList(QDir::Files).isEmpty() &&
                                      QFileInfo(recordFolder + "/" + QDir(recordFolder).entryList(QDir::Files)
                                                                             .first()).size() > 20000; },
                        30000, 200));
    console.Click(window, kAudioButton);
    console.Click(window, kLiveButton);
    ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), stream, 20000)) << "the push did not stop";

    // The sound file is the only recording, in the folder the console named, made for it.
    const QStringList recordings = FilesBelow(folder.Path() + QStringLiteral("/record"));
    ASSERT_EQ(recordings.size(), 1) << recordings.join(',').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^audio/2/\\d{14}_3\\.mp3$")).match(recordings.first()).hasMatch())
        << recordings.first().toStdString();
    FfprobeReader sound(folder.Path() + QStringLiteral("/record/") + recordings.first());
    EXPECT_EQ(sound.Audio().codec, QStringLiteral("mp3"));
    EXPECT_GT(sound.Duration(), 1.0);

    QString pushed;
    for (const QString& file : nginx.RecordedFiles())
        if (QFileInfo(file).fileName().startsWith(stream))
            pushed = file;
    ASSERT_FALSE(pushed.isEmpty());
    FfprobeReader push(pushed);
    EXPECT_EQ(push.Video().codec, QStringLiteral("h264"));
    EXPECT_EQ(push.Audio().codec, QStringLiteral("aac"));
    // Pushed after the cut: channel 2's blue is on air.
    const QVector<QImage> pictures = MediaDecoder::VideoFrames(pushed, 50);
    ASSERT_FALSE(pictures.isEmpty());
    const QImage& last = pictures.last();
    const QColor centre = last.pixelColor(last.width() / 2, last.height() / 2);
    EXPECT_GT(centre.blue(), 150) << centre.name().toStdString();
    EXPECT_LT(centre.red(), 100) << centre.name().toStdString();
    EXPECT_TRUE(console.Running());
}

} // namespace
