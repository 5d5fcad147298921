// Recording of received streams: the network-stream input and the RTMP input save what they
// receive, without re-encoding, into MP4 files checked with ffprobe and decoded with ffmpeg.
#include "LiveStreams.h"
#include "NetworkChannel.h"

#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"
#include "input/CInputRtmpUrlSource.h"
#include "input/CInputURLSource.h"
#include "input/ZvReceivedStreamRecorder.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/ToolProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <algorithm>

using nettest::LiveStream;
using nettest::NetworkChannel;
using nettest::Peer;
using zvtest::Arrival;

namespace {

// A project whose recording folder is `folder`, published for the test's duration.
class ScopedRecordFolder {
public:
    explicit ScopedRecordFolder(const QString& folder)
    {
        {
            QMutexLocker lock(&m_model.ProjectMutex());
            m_model.GetMedia().SetRecordPath(folder);
        }
        m_previous = ZvProjectModel::Instance();
        ZvProjectModel::SetInstance(&m_model);
    }
    ~ScopedRecordFolder() { ZvProjectModel::SetInstance(m_previous); }

private:
    ZvProjectModel m_model;
    ZvProjectModel* m_previous = nullptr;
};

// The tone's amplitude in most 0.2-s windows of the sound (the median), so the joins of a
// looped clip, where the tone jumps, do not count.
double ToneInMostWindows(const QByteArray& pcm, double toneHz)
{
    const int window = 48000 / 5 * 4;
    std::vector<double> amplitudes;
    for (int at = 0; at + window <= pcm.size(); at += window)
        amplitudes.push_back(zvtest::ToneDetector::Amplitude(pcm.mid(at, window), 2, 0, 48000, toneHz));
    if (amplitudes.empty())
        return 0.0;
    std::sort(amplitudes.begin(), amplitudes.end());
    return amplitudes[amplitudes.size() / 2];
}

// What a recording must be: it starts at 0 on a video key frame, holds the stream's video and
// audio, and plays (its sound is the stream's tone).
void ExpectPlayableRecording(const QString& path, double toneHz, double minSeconds)
{
    SCOPED_TRACE(path.toStdString());
    zvtest::FfprobeReader::Options options;
    options.packets = true;
    const zvtest::FfprobeReader probe(path, options);
    ASSERT_EQ(probe.StreamCount("video"), 1);
    ASSERT_EQ(probe.StreamCount("audio"), 1);
    EXPECT_EQ(probe.Video().codec, QString("h264"));
    EXPECT_EQ(probe.Audio().codec, QString("aac"));
    EXPECT_EQ(probe.Video().width, 320);
    const QVector<zvtest::FfprobeReader::Packet> video = probe.Packets("video");
    ASSERT_FALSE(video.isEmpty());
    EXPECT_TRUE(video.front().key);
    EXPECT_NEAR(video.front().pts, 0.0, 0.001);
    double first = 1e9;
    for (const auto& p : probe.Packets())
        first = std::min(first, p.pts);
    EXPECT_GE(first, 0.0) << "a packet lies before the start of the file";
    EXPECT_NEAR(probe.StartTime(), 0.0, 0.001);
    EXPECT_GE(probe.Duration(), minSeconds);
    EXPECT_GT(ToneInMostWindows(zvtest::MediaDecoder::AudioPcm(path), toneHz), 0.05);
}

TEST(ReceivedStreamRecording, FilesAreNamedByTimeAndChannelAndNeverShared)
{
    zvtest::TempFolder dir;
    const QDateTime when(QDate(2024, 3, 9), QTime(7, 5, 30));
    const QString folder = dir.Path();
    const QString first = ZvReceivedStreamRecorder::GetMp4Path(2, folder, when, true);
    EXPECT_EQ(first, folder + "/2/20240309070530_3.mp4");
    EXPECT_TRUE(QFileInfo::exists(first)); // reserved
    // With the trailing separator, and a second and third recording in the same second.
    EXPECT_EQ(ZvReceivedStreamRecorder::GetMp4Path(2, folder + "/", when, true), folder + "/2/20240309070530_3-2.mp4");
    EXPECT_EQ(ZvReceivedStreamRecorder::GetMp4Path(2, folder, when, true), folder + "/2/20240309070530_3-3.mp4");
    EXPECT_EQ(ZvReceivedStreamRecorder::GetMp4Path(0, folder, when, true), folder + "/0/20240309070530_1.mp4");
    // Only the channel's folder is made: a recording folder that is missing stays missing.
    const QString missing = dir.FilePath("gone");
    EXPECT_EQ(ZvReceivedStreamRecorder::GetMp4Path(1, missing, when, false), missing + "/1/20240309070530_2.mp4");
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(ReceivedStreamRecording, RecordingFolderIsTheProjectsOrOneBesideTheProgram)
{
    zvtest::TempFolder dir;
    SetExeDirectoryForTesting(dir.Path().toStdString());
    {
        ScopedRecordFolder project(dir.FilePath("records"));
        EXPECT_EQ(ZvReceivedStreamRecorder::RecordFolder(), dir.FilePath("records"));
    }
    {
        ScopedRecordFolder project{QString()};
        EXPECT_EQ(ZvReceivedStreamRecorder::RecordFolder(), dir.FilePath("url_record"));
        EXPECT_TRUE(QFileInfo(dir.FilePath("url_record")).isDir());
    }
    SetExeDirectoryForTesting(std::string());
}

class RecordingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_media = new zvtest::MediaFixtures;
        s_clip = s_media->Video("clip.mp4", nettest::ClipParams());
    }
    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }
    static zvtest::MediaFixtures* s_media;
    static QString s_clip;
};
zvtest::MediaFixtures* RecordingTest::s_media = nullptr;
QString RecordingTest::s_clip;

class UrlRecordingTest : public RecordingTest, public ::testing::WithParamInterface<Peer> {};

// Switches recording on for `pictures` more pictures, then off, and waits until the file is done.
template <class Source>
void RecordFor(NetworkChannel& ch, Source* source, size_t pictures)
{
    ch.handle->SetRecordSwitch(true);
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->IsRecording(); }));
    ASSERT_TRUE(ch.WaitForFrames(ch.Pictures().size() + pictures, 0));
    ch.handle->SetRecordSwitch(false);
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return !source->IsRecording(); }));
}

TEST_P(UrlRecordingTest, EachSwitchOnMakesAFileThatStartsAtAKeyFrame)
{
    zvtest::TempFolder dir;
    ScopedRecordFolder project(dir.Path());
    LiveStream stream(GetParam(), s_clip);
    NetworkChannel ch(NetworkChannel::Player::Paced);
    CInputURLSource* source = ch.Start(new CInputURLSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
    // Switched on in the middle of a second (a group of pictures).
    ASSERT_TRUE(ch.WaitForFrames(30, 0));
    RecordFor(ch, source, 60);
    RecordFor(ch, source, 40);
    EXPECT_FALSE(source->NeedReload());
    ch.Stop();

    const QStringList files = source->RecordedFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_NE(files[0], files[1]);
    const double tone = GetParam() == Peer::Rtsp ? 1000 : 1000;
    for (const QString& file : files) {
        EXPECT_EQ(QFileInfo(file).path(), dir.FilePath(QString::number(nettest::kChannel)));
        EXPECT_TRUE(QFileInfo(file).fileName().contains(QRegularExpression("^\\d{14}_2(-\\d+)?\\.mp4$")))
            << file.toStdString();
        ExpectPlayableRecording(file, tone, 1.0);
    }
    EXPECT_EQ(QDir(dir.FilePath("1")).entryList(QDir::Files).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Peers, UrlRecordingTest, ::testing::Values(Peer::HttpFlv, Peer::Hls, Peer::Rtsp),
                         [](const ::testing::TestParamInfo<Peer>& info) { return nettest::PeerName(info.param); });

TEST_F(RecordingTest, OnlyTheCurrentStreamsAreRecordedWhereverTheyStand)
{
    zvtest::TempFolder dir;
    ScopedRecordFolder project(dir.Path());
    // Streams: a 440-Hz sound, the pictures, then a 1-kHz sound.
    const QString mixed = dir.FilePath("mixed.ts");
    zvtest::ToolProcess::RunChecked(
        "ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=8",
                   "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=8", "-f", "lavfi", "-i",
                   "sine=frequency=1000:duration=8", "-map", "0:a", "-map", "1:v", "-map", "2:a", "-c:v", "libx264",
                   "-preset", "veryfast", "-g", "25", "-c:a", "aac", "-ar", "48000", "-ac", "2", mixed});
    zvtest::NginxRtmpServer::Options o;
    o.record = false;
    zvtest::NginxRtmpServer nginx(o);
    nginx.Start();
    QFile::copy(mixed, nginx.WwwFolder() + "/mixed.ts");

    NetworkChannel ch(NetworkChannel::Player::Paced);
    CInputURLSource* source = ch.Start(new CInputURLSource(ch.Info(ZV_SOURCE_URL, nginx.HttpUrl("mixed.ts"))));
    ASSERT_TRUE(ch.WaitForFrames(10, 0));
    RecordFor(ch, source, 50);
    ch.Stop();
    ASSERT_EQ(source->RecordedFiles().size(), 1);
    ExpectPlayableRecording(source->RecordedFiles().front(), 440, 1.0);
    const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(source->RecordedFiles().front());
    EXPECT_LT(zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000), 0.01);
}

TEST_F(RecordingTest, RtmpRecordingMovesToANewFileAtAKeyFramePastTheSplitSize)
{
    zvtest::TempFolder dir;
    ScopedRecordFolder project(dir.Path());
    // A busy picture, so the files fill quickly: about 3 Mbit/s.
    const QString busy = dir.FilePath("busy.mp4");
    zvtest::ToolProcess::RunChecked(
        "ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                   "testsrc2=size=320x240:rate=25:duration=4,noise=alls=60:allf=t", "-f", "lavfi", "-i",
                   "sine=frequency=1000:duration=4", "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "3M", "-g",
                   "25", "-c:a", "aac", "-ar", "48000", "-ac", "2", busy});
    LiveStream stream(Peer::Rtmp, busy);
    NetworkChannel ch(NetworkChannel::Player::Held);
    auto* source = new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url()));
    // The muxer writes in blocks of a few hundred kilobytes: the split size must be larger.
    const uint64_t split = 1024 * 1024;
    source->SetSplitSizeForTesting(split);
    ch.Start(source);
    ASSERT_TRUE(ch.WaitForFrames(10, 0));
    ch.handle->SetRecordSwitch(true);
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->RecordedFiles().size() >= 3; },
                                      60000));
    ch.handle->SetRecordSwitch(false);
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return !source->IsRecording(); }));
    ch.Stop(); // StopService finishes an open file of the RTMP input
    // Every file but the last (cut short by the switch) was closed at a key frame once it had
    // reached the split size, and the next one starts on that key frame.
    const QStringList files = source->RecordedFiles();
    ASSERT_GE(files.size(), 3u);
    for (int i = 0; i + 1 < files.size(); ++i) {
        ExpectPlayableRecording(files[i], 1000, 1.0);
        EXPECT_GE(static_cast<uint64_t>(QFileInfo(files[i]).size()), split) << files[i].toStdString();
    }
}

} // namespace
