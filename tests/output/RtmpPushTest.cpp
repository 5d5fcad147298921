// A whole live push against a real server: the software encoder filter turns synthetic programme
// pictures and a tone into H.264 and AAC, the RTMP output filter publishes them to a private nginx
// with the RTMP module, and ffprobe reads what nginx recorded. nginx is stopped and started again
// in the middle of a push: the push reconnects by itself and the new recording starts clean.
#include "RtmpTestMedia.h"
#include "ScopedPushProject.h"

#include "core/EventManager.h"
#include "core/events/OutputEvents.h"
#include "encoder/ZvX264EncoderFilter.h"
#include "output/ZvRtmpOutputFilter.h"
#include "output/ZvRtmpSendThread.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

using namespace rtmptest;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 25;

// The encoder setting of the push and the encoder built from it.
struct Encoder {
    Encoder()
    {
        ZvVideoEncoderParam video;
        video.Width = kWidth;
        video.Height = kHeight;
        video.Fps = kFps;
        video.BitRate = 600000;
        video.KeyFrameInterval = 1000;
        video.ZeroLatency = true;
        video.H264Profile = "main";
        ZvAudioEncoderParam audio;
        audio.SampleRate = 48000;
        audio.Channels = 2;
        audio.Bitrate = 96000;
        filter.reset(new ZvX264EncoderFilter(video, audio));
        filter->SetName("encode-push", 1);
    }
    ~Encoder() { filter->Stop(); }

    // `seconds` of pictures and tone from frame `first` on, each pair once the encoder has taken
    // the one before: a whole burst at once lets the picture worker finish far ahead of the sound
    // worker on a busy machine, and sound due after the last picture is never sent.
    void Feed(int first, double seconds)
    {
        const int frames = int(seconds * kFps);
        for (int i = first; i < first + frames; ++i) {
            const uint32_t ts = 50000 + uint32_t(i) * 1000 / kFps;
            ZvFrameHolder pcm = TonePcm(int64_t(i) * 48000 / kFps, 48000 / kFps, ts);
            ZvFrameHolder picture = BgraPicture(kWidth, kHeight, i, ts);
            filter->InputData(pcm);
            filter->InputData(picture);
            zvtest::WaitFor([&] { return Taken(); }, 10000, 1);
        }
    }
    // Both workers have taken every frame fed so far.
    bool Taken() { return filter->PendingPictures() == 0 && filter->PendingSound() == 0; }

    std::unique_ptr<ZvX264EncoderFilter> filter;
};

// The encoder has taken every frame it was fed and the push has sent what it can: a packet goes
// out only while a packet of each kind waits, so the push stops once one of its queues is empty.
bool Settled(ZvRtmpOutputFilter& push, Encoder& encoder)
{
    return encoder.Taken() && (push.VideoQueueSize() == 0 || push.AudioQueueSize() == 0);
}

void ExpectRecording(const QString& file, const char* what)
{
    SCOPED_TRACE(what);
    const zvtest::FfprobeReader probe(file);
    EXPECT_EQ(probe.FormatName(), "flv");
    const auto video = probe.Video();
    ASSERT_TRUE(video.Exists());
    EXPECT_EQ(video.codec, "h264");
    EXPECT_EQ(video.width, kWidth);
    EXPECT_EQ(video.height, kHeight);
    EXPECT_NEAR(video.frameRate, kFps, 0.5);
    const auto audio = probe.Audio();
    ASSERT_TRUE(audio.Exists());
    EXPECT_EQ(audio.codec, "aac");
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(probe.StreamCount(), 2);
    ASSERT_FALSE(std::isnan(probe.StartTime()));
    EXPECT_LT(probe.StartTime(), 0.1);
}

} // namespace

TEST(RtmpPushTest, PublishesTheEncodersStreamThatTheServerRecords)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    ScopedPushProject project("push", kWidth, kHeight, kFps);
    Encoder encoder;
    ASSERT_EQ(encoder.filter->Start(), 0);

    ZvRtmpOutputFilter push(1, nginx.RtmpUrl("live", "cam"), "push", "", "", "");
    push.SetName("rtmp", 1);
    ASSERT_EQ(push.Start(), 0);
    encoder.filter->AddNext(&push);
    ASSERT_TRUE(nginx.WaitForPublishing("live", "cam", 10000)) << nginx.ErrorLog().toStdString();

    encoder.Feed(0, 3.0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Settled(push, encoder); }, 30000));
    encoder.filter->RemoveNext(&push);
    push.Stop();
    ASSERT_TRUE(nginx.WaitForIdle("live", "cam", 10000));

    const QStringList files = nginx.RecordedFiles("live");
    ASSERT_EQ(files.size(), 1);
    ExpectRecording(files.first(), "the recorded push");
    zvtest::FfprobeReader::Options options;
    options.packets = true;
    const zvtest::FfprobeReader packets(files.first(), options);
    EXPECT_GE(packets.Packets("video").size(), 2 * kFps);
    ASSERT_FALSE(packets.Packets("video").isEmpty());
    EXPECT_TRUE(packets.Packets("video").first().key);
}

TEST(RtmpPushTest, ReconnectsWhenTheServerComesBackAndStartsANewRecording)
{
    zvtest::TempFolder kept;
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    ScopedPushProject project("push", kWidth, kHeight, kFps);

    std::mutex mutex;
    std::vector<OutputEvents::RtmpConnectInfo> reports;
    QObject context;
    QObject::connect(EventManager::instance(), &EventManager::inputRtmpConnectInfo, &context,
                     [&](const OutputEvents::RtmpConnectInfo& info) {
                         std::lock_guard<std::mutex> lock(mutex);
                         reports.push_back(info);
                     }, Qt::DirectConnection);
    auto lastReport = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return reports.empty() ? OutputEvents::RtmpConnectInfo() : reports.back();
    };

    Encoder encoder;
    ASSERT_EQ(encoder.filter->Start(), 0);
    ZvRtmpOutputFilter push(1, nginx.RtmpUrl("live", "cam"), "push", "", "", "");
    ASSERT_EQ(push.Start(), 0);
    encoder.filter->AddNext(&push);
    ASSERT_TRUE(nginx.WaitForPublishing("live", "cam", 10000));

    encoder.Feed(0, 2.0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Settled(push, encoder); }, 30000));

    // The server goes away: its recording of the first connection is complete. The next packet
    // fails and the push tries again and again while the stream goes on.
    nginx.Stop();
    encoder.Feed(2 * kFps, 1.0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return lastReport().iReconnectCount >= 2; }, 10000));
    const QString first = kept.FilePath("first.flv");
    ASSERT_TRUE(QFile::copy(nginx.RecordedFiles("live").value(0), first));

    // It comes back on the same port: the push connects again by itself.
    nginx.Start();
    ASSERT_TRUE(nginx.WaitForPublishing("live", "cam", 10000)) << nginx.ErrorLog().toStdString();
    // The server sees the publish before the send thread has marked itself connected.
    EXPECT_TRUE(zvtest::WaitFor([&] { return push.SendThread()->ConnectionState() == 0; }, 10000));
    encoder.Feed(3 * kFps, 2.0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Settled(push, encoder); }, 30000));
    encoder.filter->RemoveNext(&push);
    push.Stop();
    ASSERT_TRUE(nginx.WaitForIdle("live", "cam", 10000));

    ExpectRecording(first, "before the restart");
    // The second connection sent its metadata and sequence headers again and its own time line
    // from 0: the new file is a whole recording by itself.
    ExpectRecording(nginx.RecordedFiles("live").value(0), "after the restart");
}
