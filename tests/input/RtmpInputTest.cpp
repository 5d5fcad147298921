// The RTMP input against nginx's RTMP module, with ffmpeg publishing a clip in a loop. The
// release clock is the injected millisecond clock, so what is released when can be checked
// exactly; the stream itself arrives in real time.
#include "LiveStreams.h"
#include "NetworkChannel.h"

#include "input/CInputRtmpUrlSource.h"
#include "platform/ZvClock.h"
#include "tests/support/ToneDetector.h"

#include "tests/support/WaitFor.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

using nettest::LiveStream;
using nettest::NetworkChannel;
using nettest::Peer;
using zvtest::Arrival;

namespace {

constexpr uint64_t kClockStart = 5000000;

class RtmpInputTest : public ::testing::Test {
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

    // The latest timestamp of the kind among the arrivals (-1: none).
    static int64_t Reached(const std::vector<Arrival>& all, int mediaType)
    {
        int64_t reached = -1;
        for (const Arrival& a : all) {
            if (a.frame->m_iMediaType == mediaType)
                reached = std::max<int64_t>(reached, a.frame->m_uiTimestamp);
        }
        return reached;
    }

    static zvtest::MediaFixtures* s_media;
    static QString s_clip;
};
zvtest::MediaFixtures* RtmpInputTest::s_media = nullptr;
QString RtmpInputTest::s_clip;

TEST_F(RtmpInputTest, ReleasesFramesOnItsOwnClockOnceThePreBufferIsFull)
{
    platform::ManualClock clock(kClockStart);
    platform::ScopedTestClock useClock(&clock);
    LiveStream stream(Peer::Rtmp, s_clip);
    NetworkChannel ch(NetworkChannel::Player::Held);
    CInputRtmpUrlSource* source = ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url())));

    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->IsStarted(); }));
    // One queue spanned the buffer time (less the frames stamped 0, which are due at once).
    EXPECT_GE(std::max(source->AudioQueueSpan(), source->VideoQueueSpan()), 1500u - 40);
    EXPECT_EQ(source->GetFrameRate(), 25);
    EXPECT_EQ(source->GetSampleRate(), 48000);
    EXPECT_EQ(source->GetChannels(), 2);

    // Step the clock: every frame comes when its time has come, not before. The clock keeps with
    // the stream, which comes in real time: it moves once the stream has brought the next 40 ms
    // beyond the buffer, and by as much more as the stream brought, so the channel plays at its
    // buffer (neither short of it, which slows its clock, nor beyond it, which drops frames).
    for (int64_t elapsed = 0;;) {
        ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) {
            return source->NextVideoTimestamp() > elapsed && source->NextAudioTimestamp() > elapsed &&
                   (elapsed > 2000 || source->LagMs() >= 1500 + 40);
        })) << "frames due at " << elapsed << " ms never came";
        if (elapsed > 2000)
            break;
        const int64_t step = std::max<int64_t>(40, source->LagMs() - 1500);
        clock.Advance(uint64_t(step));
        elapsed += step;
    }
    ch.Stop();
    const std::vector<Arrival> pictures = ch.Pictures();
    ASSERT_FALSE(pictures.empty());
    ASSERT_FALSE(ch.Audio().empty());
    // Both kinds count from the first frame of either: the one that starts later starts later.
    EXPECT_EQ(std::min(pictures.front().frame->m_uiTimestamp, ch.Audio().front().frame->m_uiTimestamp), 0u);
    EXPECT_GE(Reached(ch.recorder.All(), ZV_MEDIA_VIDEO), 2000 - 40);
    EXPECT_GE(Reached(ch.recorder.All(), ZV_MEDIA_AUDIO), 2000 - 22);
    for (const Arrival& a : ch.recorder.All())
        ASSERT_LE(a.frame->m_uiTimestamp, a.clock - kClockStart) << "released before its time";
    for (size_t i = 0; i < pictures.size(); ++i) {
        const CFrameHolder& p = *pictures[i].frame;
        ASSERT_EQ(p.m_iWidth, 320);
        ASSERT_EQ(p.m_iHeight, 240);
        ASSERT_EQ(p.m_iPixelFormat, ZV_PIXFMT_YUV420P);
        ASSERT_EQ(p.m_iPictureKind, ZV_PICTURE_YUV);
        if (i > 0) {
            ASSERT_EQ(nettest::FrameCode(pictures[i].frame), (nettest::FrameCode(pictures[i - 1].frame) + 1) % 100);
        }
    }
    for (const Arrival& a : ch.Audio()) {
        ASSERT_EQ(a.frame->m_iSampleRate, 48000);
        ASSERT_EQ(a.frame->m_iAudioChannels, 2);
    }
    EXPECT_GT(zvtest::ToneDetector::Amplitude(nettest::Pcm(ch.Audio()), 2, 0, 48000, 1000), 0.05);
}

TEST_F(RtmpInputTest, StreamWithoutAudioOrWithoutVideoIsRefused)
{
    zvtest::MediaFixtures media;
    nettest::Clip silent = nettest::ClipParams();
    silent.toneHz = 0;
    nettest::Clip blind = nettest::ClipParams();
    blind.video = false;
    const std::pair<QString, QString> cases[] = {{media.Video("silent.mp4", silent), "the stream has no sound"},
                                                 {media.Video("blind.m4a", blind), "the stream has no picture"}};
    for (const auto& [clip, reason] : cases) {
        LiveStream stream(Peer::Rtmp, clip);
        NetworkChannel ch(NetworkChannel::Player::Held);
        ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
        EXPECT_TRUE(ch.WaitForReload(30000)) << clip.toStdString();
        EXPECT_EQ(ch.handle->ReloadReason().toStdString(), reason.toStdString());
        ch.Stop();
        EXPECT_TRUE(ch.recorder.All().empty()) << clip.toStdString();
    }
}

// An encoder left at its defaults sends a key picture every 10 s; nginx starts a reader that
// joins between two of them at the next one, so the first seconds bring sound only.
TEST_F(RtmpInputTest, StreamWithKeyPicturesTenSecondsApartOpensAndPlays)
{
    zvtest::MediaFixtures media;
    nettest::Clip sparse = nettest::ClipParams(21);
    sparse.gop = 250;
    LiveStream stream(Peer::Rtmp, media.Video("sparse.mp4", sparse));
    // The reader joins two seconds after a key picture, as nginx's statistics tell.
    const QRegularExpression published(QStringLiteral("<name>cam</name>\\s*<time>(\\d+)</time>"));
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            const QRegularExpressionMatch m = published.match(QString::fromUtf8(stream.Nginx()->StatXml()));
            return m.hasMatch() && m.captured(1).toLongLong() >= 2000;
        },
        20000, 50));
    NetworkChannel ch(NetworkChannel::Player::Paced);
    ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
    ASSERT_TRUE(ch.WaitForFrames(50, 50, 40000)) << "never opened";
    EXPECT_FALSE(ch.handle->NeedReload());
    // The pictures start at the key picture of second 10 (each picture carries its number).
    const std::vector<Arrival> pictures = ch.Pictures();
    EXPECT_EQ(pictures.front().frame->m_iWidth, 320);
    EXPECT_GE(nettest::FrameCode(pictures.front().frame), 250);
    ch.Stop();
}

TEST_F(RtmpInputTest, BufferModeZeroTrimsTheQueuesAndJumpsAhead)
{
    platform::ManualClock clock(kClockStart); // never moves: only trimming lets frames out
    platform::ScopedTestClock useClock(&clock);
    LiveStream stream(Peer::Rtmp, s_clip);
    NetworkChannel ch(NetworkChannel::Player::Held);
    CInputRtmpUrlSource* source = ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url(), 0)));
    EXPECT_EQ(source->BufferMs(), 700);

    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->SkippedMs() > 0; }));
    // The channel was trimmed to 1 s behind what had arrived once it was more than 1.5 s behind
    // (the clock stands at the first frame: the kind that starts later waits that much longer).
    const int64_t skipped = source->SkippedMs();
    EXPECT_GE(skipped, 480);
    EXPECT_LE(source->LagMs(), 1500 + 100);
    // The release clock jumped by as much: a tenth of a second later the frames after the
    // trimmed ones are due, and they leave stamped with their time on the release clock, so the
    // player after the source has nothing to wait out.
    clock.Advance(100);
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) {
        const int64_t due = 100 + source->SkippedMs();
        return source->NextVideoTimestamp() > due && source->NextAudioTimestamp() > due;
    }));
    // And it goes on so while nothing is played: once both queues hold more than 1.5 s they are
    // trimmed, so the shorter one never holds much more (the other leads it by the stream's own
    // interleaving).
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->SkippedMs() > 2 * skipped; }));
    EXPECT_LE(std::min(source->VideoQueueSpan(), source->AudioQueueSpan()), 1600u);
    EXPECT_FALSE(source->NeedReload());
    ch.Stop();
    for (const Arrival& a : ch.recorder.All())
        ASSERT_LE(a.frame->m_uiTimestamp, 100u) << "released before its time";
}

// A live channel keeps to live: with nothing played (the clock stands still), what arrives beyond
// the buffer and its margin is dropped down to the buffer, never left waiting in the connection.
TEST_F(RtmpInputTest, BufferModeOneDropsWhatArrivesBeyondItsBufferAndMargin)
{
    platform::ManualClock clock(kClockStart);
    platform::ScopedTestClock useClock(&clock);
    LiveStream stream(Peer::Rtmp, s_clip);
    NetworkChannel ch(NetworkChannel::Player::Held);
    CInputRtmpUrlSource* source = ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url(), 1, 500)));
    const uint32_t above = 500 + CInputRtmpUrlSource::kLiveMarginMs;
    uint32_t longest = 0;
    auto both = [&] { return std::min(source->AudioQueueSpan(), source->VideoQueueSpan()); };
    // Three drops: the stream has come 3 x 2 s beyond the buffer while nothing was played.
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) {
        longest = std::max(longest, both());
        return source->SkippedMs() >= 3 * (above - 500);
    }, 15000)) << "skipped " << source->SkippedMs() << " ms";
    EXPECT_LE(longest, above + 100);
    EXPECT_FALSE(source->NeedReload());
    ch.Stop();
}

TEST_F(RtmpInputTest, OptionZeroReleasesOnTimeButPassesNothingOn)
{
    platform::ManualClock clock(kClockStart);
    platform::ScopedTestClock useClock(&clock);
    LiveStream stream(Peer::Rtmp, s_clip);
    NetworkChannel ch(NetworkChannel::Player::Held);
    CInputRtmpUrlSource* source = ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->IsStarted(); }));

    ch.handle->SetOption(0);
    clock.Advance(1000);
    // A second's frames leave the queues on time (sound and pictures: each kind leaves at its own
    // pace) ...
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) {
        return source->NextVideoTimestamp() > 960 && source->NextAudioTimestamp() > 960;
    }));
    ch.handle->SetOption(1);
    clock.Advance(200);
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>& all) { return Reached(all, ZV_MEDIA_VIDEO) >= 1160; }));
    ch.Stop();
    // ... but none of them reached the channel.
    for (const Arrival& a : ch.recorder.All())
        ASSERT_TRUE(a.frame->m_uiTimestamp == 0 || a.frame->m_uiTimestamp > 960)
            << "a frame released while delivery was off reached the channel: " << a.frame->m_uiTimestamp;
}

TEST_F(RtmpInputTest, PublisherThatStopsMakesTheSourceAskForAReload)
{
    LiveStream stream(Peer::Rtmp, s_clip);
    NetworkChannel ch(NetworkChannel::Player::Paced);
    ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
    ASSERT_TRUE(ch.WaitForFrames(25, 40));
    EXPECT_FALSE(ch.handle->NeedReload());
    stream.StopSending();
    EXPECT_TRUE(ch.WaitForReload(30000));
    // nginx keeps its readers connected when a publisher leaves: the stream just stops coming.
    const QString reason = ch.handle->ReloadReason();
    EXPECT_TRUE(reason.startsWith("the server sent nothing for ") || reason == "the stream ended" ||
                reason.startsWith("reading failed: "))
        << reason.toStdString();
    EXPECT_EQ(ch.handle->GetReloadCause(), ZVInputSource::ReloadCause::Interrupted);
}

// A server that stands still with the connection open (here nginx itself, stopped) brings nothing
// and lets nothing be played: the source asks to be reopened within seconds, and says why. Should
// the server go on before the channel reopens the source, the stream plays again on the open
// connection and the source no longer asks.
TEST_F(RtmpInputTest, AServerThatStandsStillIsReopenedWithItsCause)
{
    LiveStream stream(Peer::Rtmp, s_clip);
    NetworkChannel ch(NetworkChannel::Player::Paced);
    ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
    ASSERT_TRUE(ch.WaitForFrames(25, 40));
    stream.Nginx()->Pause();
    const bool reloaded = ch.WaitForReload(15000);
    const QString reason = ch.handle->ReloadReason();
    const ZVInputSource::ReloadCause cause = ch.handle->GetReloadCause();
    const size_t pictures = ch.Pictures().size();
    stream.Nginx()->Resume();
    ASSERT_TRUE(reloaded);
    EXPECT_TRUE(reason.startsWith("the server sent nothing for ")) << reason.toStdString();
    EXPECT_EQ(cause, ZVInputSource::ReloadCause::Interrupted);
    EXPECT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>& all) {
        const size_t now = size_t(std::count_if(all.begin(), all.end(), [](const Arrival& a) {
            return a.frame->m_iMediaType == ZV_MEDIA_VIDEO;
        }));
        return now > pictures + 25 && !ch.handle->NeedReload();
    })) << "still asks: " << ch.handle->ReloadReason().toStdString();
    EXPECT_TRUE(ch.handle->ReloadReason().isEmpty());
}

// A stream that came later than its own times by more than the buffer (its publisher stood still
// or fell behind on a busy machine) restarts the release clock at the frame that came late: from
// then on the frames are handed on at their time on that clock, not late, so the player after the
// source has no late sound to drop; and the source does not ask to be reopened.
TEST_F(RtmpInputTest, AStreamThatComesLateRestartsTheReleaseClockAndIsNotReopened)
{
    platform::ManualClock clock(kClockStart);
    platform::ScopedTestClock useClock(&clock);
    LiveStream stream(Peer::Rtmp, s_clip);
    NetworkChannel ch(NetworkChannel::Player::Held);
    CInputRtmpUrlSource* source = ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->IsStarted(); }));

    // The delay: more than a second past the newest frame queued. Everything queued is due at
    // once and leaves at once; the frame that comes next is over a second late. (The stream keeps
    // coming in real time while the clock stands still: on a busy machine much more than the
    // buffer may have come by now, and a delay of the buffer alone would leave it hardly late.)
    const uint32_t newest = std::max(source->NextVideoTimestamp() + source->VideoQueueSpan(),
                                     source->NextAudioTimestamp() + source->AudioQueueSpan());
    clock.Advance(uint64_t(newest) + 1500);
    const uint32_t delayed = platform::timeGetTime();
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->SkippedMs() < -500; }))
        << "the release clock was not moved back";
    // What was queued at the delay leaves before the clock moves on: the clock stands for the
    // stream's own pace, not for how fast a busy machine lets the release thread run.
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return !source->HoldsDueFrames(); }));
    // Four seconds of the stream, the clock moving with it (never ahead of what has come).
    auto pictures = [&](const std::vector<Arrival>& all) {
        return std::count_if(all.begin(), all.end(), [&](const Arrival& a) {
            return a.frame->m_iMediaType == ZV_MEDIA_VIDEO && a.clock != delayed;
        });
    };
    for (int step = 0; step < 1000 && pictures(ch.recorder.All()) < 100; ++step) {
        const auto seen = pictures(ch.recorder.All());
        clock.Advance(40);
        ch.recorder.WaitUntil(
            [&](const std::vector<Arrival>& all) {
                return (pictures(all) > seen && !source->HoldsDueFrames()) || source->NeedReload();
            },
            200);
        ASSERT_FALSE(source->NeedReload()) << "asked to be reopened into a stream that keeps coming: "
                                           << source->ReloadReason().toStdString();
    }
    ASSERT_GE(pictures(ch.recorder.All()), 100);
    ch.Stop();
    // Once what was queued at the delay has left (at once: it is all late), what comes was never
    // late enough for the player to drop its sound.
    for (const Arrival& a : ch.recorder.All()) {
        if (int32_t(a.clock - delayed) < 400)
            continue;
        const int64_t late = int64_t(a.clock - kClockStart) - int64_t(a.frame->m_uiTimestamp);
        ASSERT_LT(late, ZVPlayerFilter::kLateAudioMs)
            << (a.frame->m_iMediaType == ZV_MEDIA_VIDEO ? "picture" : "sound") << " stamped "
            << a.frame->m_uiTimestamp << " handed on at " << (a.clock - kClockStart);
    }
}

TEST_F(RtmpInputTest, PreBufferThatDoesNotFillWithinEightSecondsAsksForAReload)
{
    platform::ManualClock clock(kClockStart);
    platform::ScopedTestClock useClock(&clock);
    zvtest::FfmpegStreamer::Options slow;
    slow.readRate = 0.25; // a quarter of real time: the 3-s pre-buffer takes 12 s
    LiveStream stream(Peer::Rtmp, s_clip, slow);
    NetworkChannel ch(NetworkChannel::Player::Held);
    CInputRtmpUrlSource* source = ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url(), 1, 3000)));
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->GetQueueSize() > 0; }, 60000));
    EXPECT_FALSE(source->NeedReload());
    clock.Advance(8000);
    bool reloaded = false;
    for (int i = 0; i < 100 && !reloaded; ++i) {
        clock.Advance(10);
        reloaded = ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->NeedReload(); }, 100);
    }
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(source->ReloadReason().toStdString(), "its pre-buffer did not fill within 8000 ms");
    EXPECT_FALSE(source->IsStarted());
    ch.Stop();
    EXPECT_TRUE(ch.recorder.All().empty());
}

} // namespace
