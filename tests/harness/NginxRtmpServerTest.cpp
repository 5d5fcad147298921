// The private nginx takes RTMP pushes, records what arrived, serves files
// over HTTP, survives restarts on the same port and leaves nothing behind.
#include "tests/support/ChildProcess.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// Copies the streams without encoding them again. In real time the file is paced at its own rate
// and repeated without end, so the push lasts until something breaks it; otherwise it is sent
// once, as fast as it goes. "-re" and "-stream_loop" are input options and must stand before "-i".
QStringList PushArgs(const QString& file, const QString& url, bool realTime)
{
    QStringList args{"-hide_banner", "-nostdin", "-v", "error"};
    if (realTime)
        args << "-re" << "-stream_loop" << "-1";
    args << "-i" << file << "-c" << "copy" << "-f" << "flv" << url;
    return args;
}

} // namespace

TEST(NginxRtmpServerTest, RecordsWhatIsPushedAndServesFiles)
{
    MediaFixtures media;
    MediaFixtures::VideoParams params;
    params.seconds = 1;
    const QString clip = media.Video("clip.mp4", params);

    NginxRtmpServer nginx;
    nginx.Start();
    ASSERT_TRUE(nginx.IsRunning());
    EXPECT_EQ(nginx.RtmpUrl("live", "cam1"), QString("rtmp://127.0.0.1:%1/live/cam1").arg(nginx.RtmpPort()));

    ToolProcess::RunChecked("ffmpeg", PushArgs(clip, nginx.RtmpUrl("live", "cam1"), false), 30000);
    // ffmpeg has ended by now, but nginx may still hold the stream; the recording is looked at
    // only once nginx has let go of it.
    ASSERT_TRUE(nginx.WaitForIdle("live", "cam1", 10000));
    const QStringList recorded = nginx.RecordedFiles();
    // Without recordUnique the file is named after the stream alone; the restart test sets it and
    // expects a name starting with "main-".
    ASSERT_EQ(recorded, QStringList{QDir(nginx.RecordFolder("live")).filePath("cam1.flv")}) << nginx.ErrorLog().toStdString();

    const FfprobeReader probe(recorded.first());
    EXPECT_EQ(probe.Video().codec, "h264");
    // The test sets neither size nor sample rate, so 320 and 48000 are the fixtures' defaults.
    EXPECT_EQ(probe.Video().width, 320);
    EXPECT_EQ(probe.Audio().codec, "aac");
    EXPECT_EQ(probe.Audio().sampleRate, 48000);
    // The pictures arrived in order: frame 20 still shows number 20.
    EXPECT_EQ(MediaFixtures::ReadFrameCode(MediaDecoder::VideoFrame(recorded.first(), 20)), 20);

    // The file is put there while nginx is running, so it must be served without a restart.
    ASSERT_TRUE(QFile::copy(clip, QDir(nginx.WwwFolder()).filePath("clip.mp4")));
    EXPECT_EQ(FfprobeReader(nginx.HttpUrl("clip.mp4")).Video().codec, "h264");
}

TEST(NginxRtmpServerTest, RestartCutsThePublisherAndKeepsThePort)
{
    MediaFixtures media;
    MediaFixtures::VideoParams params;
    params.seconds = 1;
    params.toneHz = 0;
    const QString clip = media.Video("loop.flv", params);

    // Both are declared outside the block, so they can still be checked after the server object is
    // gone.
    QString folder;
    quint16 port = 0;
    {
        NginxRtmpServer::Options options;
        options.applications = QStringList{"live", "backup"};
        options.recordUnique = true;
        NginxRtmpServer nginx(options);
        nginx.Start();
        port = nginx.RtmpPort();
        // The parent of the www folder, so the check at the end covers more than the served files.
        folder = QFileInfo(nginx.WwwFolder()).absolutePath();

        ChildProcess pusher;
        pusher.start("ffmpeg", PushArgs(clip, nginx.RtmpUrl("backup", "main"), true));
        ASSERT_TRUE(nginx.WaitForPublishing("backup", "main", 15000)) << nginx.ErrorLog().toStdString();
        // The same stream name under the other application must not count as published.
        EXPECT_FALSE(nginx.IsPublishing("live", "main"));
        // Some pictures have reached the recording.
        ASSERT_TRUE(WaitFor(
            [&] {
                const QStringList files = nginx.RecordedFiles("backup");
                // Waiting for more than 20000 bytes makes sure the restart cuts a recording that
                // already holds pictures to probe.
                return files.size() == 1 && QFileInfo(files.first()).size() > 20000;
            },
            15000));

        nginx.Restart();
        EXPECT_EQ(nginx.RtmpPort(), port);
        EXPECT_TRUE(LoopbackPort::Accepts(port));
        // The pusher lost its server; a looping push only ends on an error.
        EXPECT_TRUE(pusher.WaitForExit(15000));
        EXPECT_FALSE(nginx.IsPublishing("backup", "main"));

        // The interrupted recording is kept and readable.
        const QStringList files = nginx.RecordedFiles("backup");
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(QFileInfo(files.first()).fileName().startsWith("main-"));
        EXPECT_EQ(FfprobeReader(files.first()).Video().codec, "h264");

        // The port must outlast a kill as well as a restart, and the empty status page shows that
        // no server answers in between.
        nginx.Kill();
        EXPECT_FALSE(nginx.IsRunning());
        EXPECT_TRUE(nginx.StatXml().isEmpty());
        nginx.Start();
        EXPECT_EQ(nginx.RtmpPort(), port);
        EXPECT_FALSE(nginx.StatXml().isEmpty());
    }
    // The block's end has destroyed the server without a call to stop it, so the destructor alone
    // must free the port and remove the folder.
    EXPECT_FALSE(LoopbackPort::Accepts(port));
    EXPECT_FALSE(QDir(folder).exists());
}
