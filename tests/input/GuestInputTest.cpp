// The guest-link stream input: a guest's stream on nginx (RTMP) or served by ffmpeg over HTTP,
// pulled the way the guest link pulls it.
#include "LiveStreams.h"
#include "NetworkChannel.h"

#include "input/CInputDBLXURLSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTcpServer.h"
#include "tests/support/ToneDetector.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using nettest::LiveStream;
using nettest::Peer;
using zvtest::Arrival;

namespace {

struct Guest {
    explicit Guest(const QString& url, bool record = false)
    {
        ZvInputSourceInfo info;
        info.m_iSourceType = ZV_SOURCE_GUEST;
        info.m_uiIndex = 7;
        info.m_strPath = url;
        info.m_bRecord = record;
        info.m_strRecordPath = record ? QStringLiteral("/guests") : QString();
        source = new CInputDBLXURLSource(info);
        handle = std::make_unique<CZVInputSourceInterface>(std::unique_ptr<ZVInputSource>(source));
        handle->StartService();
    }
    ~Guest() { handle->StopService(); }

    // Waits (letting the source run) until done holds.
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 30000)
    {
        return recorder.WaitUntil([&](const std::vector<Arrival>&) { return done(); }, timeoutMs);
    }

    CInputDBLXURLSource* source = nullptr;
    std::unique_ptr<CZVInputSourceInterface> handle;
    zvtest::FrameRecorder recorder; // only its waiting is used: the guest pushes nothing
};

class GuestInputTest : public ::testing::Test {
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
zvtest::MediaFixtures* GuestInputTest::s_media = nullptr;
QString GuestInputTest::s_clip;

TEST_F(GuestInputTest, RtmpGuestIsPulledWithBoundedQueues)
{
    LiveStream stream(Peer::Rtmp, s_clip);
    Guest guest(stream.Url(), true);

    // Nobody pulls: pictures stop at a second's worth, sound at three seconds' worth.
    ASSERT_TRUE(guest.WaitUntil([&] { return guest.source->AudioQueueSpan() >= 2900; }));
    EXPECT_FALSE(guest.WaitUntil([&] {
        return guest.source->VideoQueueSpan() > CInputDBLXURLSource::kMaxVideoQueueMs + 40
               || guest.source->AudioQueueSpan() > CInputDBLXURLSource::kMaxAudioQueueMs;
    }, 1500));
    EXPECT_GE(guest.source->VideoQueueSpan(), CInputDBLXURLSource::kMaxVideoQueueMs - 80);
    EXPECT_FALSE(guest.handle->NeedReload());
    // The descriptor asked for a recording: a file name is prepared.
    EXPECT_TRUE(QRegularExpression("^/guests//\\d+\\.mp4$").match(guest.source->RecordPath()).hasMatch())
        << guest.source->RecordPath().toStdString();

    // What the puller gets.
    QByteArray pcm;
    int pictures = 0;
    while (ZvFrameHolder audio = guest.handle->GetAudioFrame()) {
        ASSERT_EQ(audio->m_iSampleRate, 48000);
        ASSERT_EQ(audio->m_iAudioChannels, 2);
        ASSERT_EQ(audio->m_llChannel, 7);
        pcm.append(reinterpret_cast<const char*>(audio->m_pData), audio->m_iLength);
    }
    uint32_t last = 0;
    uint64_t queuedBeforePull = guest.source->PicturesQueued();
    while (ZvFrameHolder picture = guest.handle->GetVideoFrame()) {
        ASSERT_EQ(picture->m_iWidth, 320);
        ASSERT_EQ(picture->m_iPixelFormat, ZV_PIXFMT_YUV420P);
        ASSERT_EQ(picture->m_iLength, 320 * 240 * 3 / 2);
        if (pictures++ > 0) {
            ASSERT_GT(picture->m_uiTimestamp, last);
        }
        last = picture->m_uiTimestamp;
        queuedBeforePull = guest.source->PicturesQueued();
    }
    // The stream is live: pictures go on arriving after the pull found the queue empty (a busy
    // publisher's in a burst). What is queued now is at most what came since that last pull;
    // more means the pull left some.
    const int32_t left = guest.source->GetQueueSize();
    const uint64_t cameSince = guest.source->PicturesQueued() - queuedBeforePull;
    EXPECT_LE(uint64_t(left), cameSince) << "left in the queue after the pull";
    EXPECT_GE(pictures, 20);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000), 0.05);
}

TEST_F(GuestInputTest, HttpGuestGivesSoundOnly)
{
    LiveStream stream(Peer::HttpFlv, s_clip);
    Guest guest(stream.Url());
    ASSERT_TRUE(guest.WaitUntil([&] { return guest.source->AudioQueueSpan() >= 1500; }));
    EXPECT_EQ(guest.source->GetQueueSize(), 0);
    EXPECT_FALSE(guest.handle->GetVideoFrame());
    EXPECT_TRUE(guest.handle->GetAudioFrame());
}

TEST_F(GuestInputTest, GuestThatStopsSendingAsksForAReload)
{
    LiveStream stream(Peer::HttpFlv, s_clip);
    Guest guest(stream.Url());
    ASSERT_TRUE(guest.WaitUntil([&] { return guest.source->AudioQueueSpan() >= 500; }));
    stream.StopSending();
    EXPECT_TRUE(guest.WaitUntil([&] { return guest.handle->NeedReload(); }));
}

// A guest's publisher that stops leaves nginx holding the reader's connection open without a
// byte: the reader gives the stream up after its silence and says why, however long the stream
// played before (its sound reaches past the silence limit first).
TEST_F(GuestInputTest, RtmpGuestWhosePublisherStopsIsGivenUpWhileItsServerStays)
{
    LiveStream stream(Peer::Rtmp, s_clip);
    Guest guest(stream.Url());
    uint32_t heard = 0;
    ASSERT_TRUE(guest.WaitUntil([&] {
        while (ZvFrameHolder audio = guest.handle->GetAudioFrame())
            heard = std::max(heard, audio->m_uiTimestamp);
        return heard > CInputDBLXURLSource::kSilenceLimitMs + 1000 || guest.handle->NeedReload();
    }));
    ASSERT_FALSE(guest.handle->NeedReload()) << "a stream that plays was given up: "
                                             << guest.handle->ReloadReason().toStdString();

    stream.StopSending();
    ASSERT_TRUE(stream.Nginx()->WaitForIdle(QStringLiteral("live"), QStringLiteral("cam"), 10000));
    ASSERT_TRUE(guest.WaitUntil([&] { return guest.handle->NeedReload(); }));
    EXPECT_EQ(guest.handle->ReloadReason(), QStringLiteral("the stream stopped: it brought nothing for 5000 ms"));
}

// Servers that take the reader and then send nothing, or nothing more after the first moments
// of a stream: an open that waits on them gives up after the silence, says why, lets the
// connection go and hands nothing on (the guest link then tries again).
TEST_F(GuestInputTest, AnOpenThatBringsNothingIsGivenUp)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::ScriptedTcpServer mute({{}, true});
    const QByteArray flvHead("HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\n\r\n");
    zvtest::ScriptedTcpServer headOnly({{flvHead}, true});
    // A third of a second of pictures and sound: less than the open looks at before it starts.
    QFile start(s_media->Video("start.flv", nettest::ClipParams(0.3)));
    ASSERT_TRUE(start.open(QIODevice::ReadOnly));
    zvtest::ScriptedTcpServer startOnly({{flvHead, start.readAll()}, true});
    struct Case {
        const char* what;
        QString url;
        const zvtest::ScriptedTcpServer* server;  // null: nginx
    };
    const Case cases[] = {
        {"nginx, nobody publishing", nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("nobody")), nullptr},
        {"an RTMP port that never answers", QStringLiteral("rtmp://127.0.0.1:%1/live/a").arg(mute.Port()), &mute},
        {"an HTTP answer without a body", QStringLiteral("http://127.0.0.1:%1/live.flv").arg(headOnly.Port()),
         &headOnly},
        {"an HTTP stream that stops in its first second",
         QStringLiteral("http://127.0.0.1:%1/live.flv").arg(startOnly.Port()), &startOnly},
    };
    // All wait at once.
    std::vector<std::unique_ptr<Guest>> guests;
    for (const Case& c : cases)
        guests.push_back(std::make_unique<Guest>(c.url));
    for (size_t i = 0; i < guests.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        Guest& guest = *guests[i];
        const bool gaveUp = guest.WaitUntil([&] { return guest.handle->NeedReload(); });
        EXPECT_TRUE(gaveUp) << "the open still waits";
        if (!gaveUp)
            continue;
        EXPECT_EQ(guest.handle->ReloadReason(),
                  QStringLiteral("the stream could not be opened: it brought nothing for 5000 ms"));
        if (cases[i].server)
            EXPECT_TRUE(cases[i].server->WaitUntilEnded(1)) << "the connection is kept";
        EXPECT_FALSE(guest.handle->GetAudioFrame()) << "sound of a stream that was given up";
    }
}

TEST(GuestInput, AddressesThatReadLocalFilesAreRefused)
{
    zvtest::MediaFixtures media;
    const QString clip = media.Video("clip.flv", nettest::ClipParams(2));
    for (const QString& url : {"file:" + clip, clip, "concat:" + clip + "|" + clip}) {
        Guest guest(url);
        EXPECT_TRUE(guest.WaitUntil([&] { return guest.handle->NeedReload(); }, 10000)) << url.toStdString();
        EXPECT_FALSE(guest.handle->GetAudioFrame()) << url.toStdString();
    }
}

TEST(GuestInput, RecordingIsPreparedOnce)
{
    Guest guest{QString()}; // nothing to open: only the record requests are looked at
    EXPECT_EQ(guest.source->RecordPath(), QString());
    EXPECT_TRUE(guest.handle->StartRecord("/records"));
    const QString path = guest.source->RecordPath();
    EXPECT_TRUE(QRegularExpression("^/records//\\d+\\.mp4$").match(path).hasMatch()) << path.toStdString();
    EXPECT_FALSE(guest.handle->StartRecord("/elsewhere"));
    EXPECT_EQ(guest.source->RecordPath(), path);
    guest.handle->StopRecord();
    EXPECT_EQ(guest.source->RecordPath(), QString());
    EXPECT_TRUE(guest.handle->StartRecord("/elsewhere"));
}

} // namespace
