// An RTMP channel keeps to live, against nginx's RTMP module with ffmpeg publishers: a publisher
// that starts again on the same name (its times go back to 0) or one whose times leap forward is
// played on at once, sound and picture, never frozen or waited out; a stream that arrives faster
// than real time is dropped down to the buffer instead of played ever further behind live; a
// channel that a busy machine held up comes back to live.
#include "LiveStreams.h"
#include "NetworkChannel.h"

#include "input/CInputRtmpUrlSource.h"
#include "core/ZvLogging.h"
#include "tests/support/HoldGate.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

using nettest::LiveStream;
using nettest::NetworkChannel;
using nettest::Peer;
using zvtest::Arrival;

namespace {

// A red picture (the second publisher's) rather than the first one's colour bars: the mean V of
// the picture's top half, above the frame counter.
bool IsRed(const ZvFrameHolder& picture)
{
    const int w = picture->m_iWidth;
    const int h = picture->m_iHeight;
    const uint8_t* v = picture->m_pData + w * h + (w / 2) * (h / 2);
    long sum = 0;
    for (int y = 0; y < h / 4; ++y)
        for (int x = 0; x < w / 2; ++x)
            sum += v[y * (w / 2) + x];
    return sum / ((h / 4) * (w / 2)) > 190;
}

int CountRed(const std::vector<Arrival>& all)
{
    return int(std::count_if(all.begin(), all.end(), [](const Arrival& a) {
        return a.frame->m_iMediaType == ZV_MEDIA_VIDEO && a.phase == 1 && IsRed(a.frame);
    }));
}

// The sound played since the first red picture.
QByteArray SoundAfterFirstRed(const std::vector<Arrival>& all)
{
    QByteArray pcm;
    bool red = false;
    for (const Arrival& a : all) {
        if (a.frame->m_iMediaType == ZV_MEDIA_VIDEO && a.phase == 1)
            red = red || IsRed(a.frame);
        else if (red && a.frame->m_iMediaType == ZV_MEDIA_AUDIO)
            pcm.append(reinterpret_cast<const char*>(a.frame->m_pData), a.frame->m_iLength);
    }
    return pcm;
}

class RtmpKeepsToLiveTest : public ::testing::Test {
protected:
    zvtest::MediaFixtures m_media;
};

TEST_F(RtmpKeepsToLiveTest, APublisherWhoseTimesGoBackOrLeapPlaysOnAtOnce)
{
    nettest::Clip bars = nettest::ClipParams();
    const QString first = m_media.Video(QStringLiteral("bars.mp4"), bars);
    nettest::Clip red = bars.Solid(Qt::red);
    red.toneHz = 440;
    const QString second = m_media.Video(QStringLiteral("red.mp4"), red);
    struct Case {
        const char* what;
        QString firstStart;   // where the first publisher's times start, in seconds
        QString secondStart;  // and the second one's
        const char* step;     // how the log tells the one step of the times
    } cases[] = {
        // A reader that joined a stream well into it: the times that start again from 0 lie far
        // before its first ones.
        {"a publisher that starts again from 0", QStringLiteral("100"), QStringLiteral("0"), "went back by"},
        // The times of the stream the channel reads leap ten minutes ahead.
        {"times that leap forward", QStringLiteral("0"), QStringLiteral("600"), "leapt forward by"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::ProgramLog log;
        zvtest::FfmpegStreamer::Options firstOptions;
        firstOptions.outputArgs << QStringLiteral("-output_ts_offset") << c.firstStart;
        LiveStream stream(Peer::Rtmp, first, firstOptions);
        NetworkChannel ch(NetworkChannel::Player::Paced);
        ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
        ASSERT_TRUE(ch.played.WaitUntil([](const std::vector<Arrival>& all) { return all.size() > 100; }, 30000))
            << "the first publisher was never played";

        // The second publisher takes the name over at once: the channel stays connected, and its
        // stream goes on with the second publisher's times.
        stream.StopSending();
        zvtest::FfmpegStreamer again;
        zvtest::FfmpegStreamer::Options secondOptions;
        secondOptions.outputArgs << QStringLiteral("-output_ts_offset") << c.secondStart;
        ch.played.SetPhase(1);
        again.Start(second, stream.Url(), secondOptions);
        ASSERT_TRUE(stream.Nginx()->WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam"), 10000));

        // Two seconds of the second publisher's pictures, each played on time, with its tone.
        const bool moves = ch.played.WaitUntil(
            [](const std::vector<Arrival>& all) { return CountRed(all) >= 50; }, 15000);
        EXPECT_TRUE(moves) << "pictures of the second publisher played: " << CountRed(ch.played.All())
                           << (ch.handle->NeedReload() ? ", reload asked: " : "")
                           << ch.handle->ReloadReason().toStdString();
        if (moves) {
            const QByteArray pcm = SoundAfterFirstRed(ch.played.All());
            EXPECT_GE(pcm.size(), 48000 * 4) << "less than a second of sound";
            EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 440), 0.05);
        }
        EXPECT_FALSE(ch.handle->NeedReload()) << ch.handle->ReloadReason().toStdString();
        ch.Stop();
        // One new time line, told for what happened (FFmpeg's overflow rule, left on, took times
        // that start again a minute or more before the reader's first for a 32-bit wrap: a leap of
        // 49 days, and another step when they pass that minute).
        const QString text = log.Text(ZV_LOG_WARNING);
        EXPECT_EQ(log.Count(QStringLiteral("the stream's times "), ZV_LOG_WARNING), 1) << text.toStdString();
        EXPECT_EQ(log.Count(QStringLiteral("the stream's times %1").arg(c.step), ZV_LOG_WARNING), 1);
    }
}

// Twenty seconds of stream sent in two: a channel that plays what arrives in real time would be
// eighteen seconds behind live at the end of it. It drops what arrives beyond its buffer and
// margin instead, so once the publisher has sent everything, the channel plays at most that much
// more, ending on the newest pictures.
TEST_F(RtmpKeepsToLiveTest, ABurstIsDroppedDownToTheBufferNotPlayedBehindLive)
{
    nettest::Clip clip = nettest::ClipParams(20);
    const QString burst = m_media.Video(QStringLiteral("burst.mp4"), clip);
    nettest::EmptyRtmpName name;
    const QString url = name.Url();
    NetworkChannel ch(NetworkChannel::Player::Paced);
    CInputRtmpUrlSource* source = ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, url)));
    // The channel waits on the name before anything is published, so it gets the whole burst.
    ASSERT_TRUE(name.WaitForReader());
    zvtest::FfmpegStreamer publisher;
    zvtest::FfmpegStreamer::Options fast;
    fast.loop = false;
    fast.readRate = 10;
    publisher.Start(burst, url, fast);
    ASSERT_TRUE(zvtest::WaitFor([&] { return !publisher.IsRunning(); }, 30000, 20)) << "the burst never ended";
    ch.recorder.SetPhase(1);

    // What the channel plays from now on is what it kept: the buffer and the margin at most.
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->NeedReload(); }, 40000))
        << "the channel never ran out of the burst";
    const std::vector<Arrival> after = ch.recorder.Of(ZV_MEDIA_VIDEO, 1);
    const int kept = (source->BufferMs() + CInputRtmpUrlSource::kLiveMarginMs + 500) / 40;
    EXPECT_LE(int(after.size()), kept) << "pictures played after the burst was sent";
    const std::vector<Arrival> pictures = ch.Pictures();
    ASSERT_FALSE(pictures.empty());
    EXPECT_GE(nettest::FrameCode(pictures.back().frame), 500 - 5) << "the newest pictures were not played";
    EXPECT_GT(source->SkippedMs(), 10000);
    // The player after the source played them too, by the time the source stood still: what the
    // source skipped is no wait for the player (its frames leave stamped on its release clock).
    const std::vector<Arrival> played = ch.played.Of(ZV_MEDIA_VIDEO);
    ASSERT_FALSE(played.empty());
    EXPECT_GE(nettest::FrameCode(played.back().frame), 500 - 5) << "the player held the newest pictures back";
    ch.Stop();
}

// How far behind its publisher the channel plays, in ms, as of each picture it played: a publisher
// that sends in real time sent picture n 40 n ms after its first, so the arrival time less that
// is the lag plus a constant (the publisher's start). Taken as the smallest of `count` pictures
// ending at `end`: a picture handed on late by a busy moment says nothing of where the channel is.
int64_t LagAt(const std::vector<Arrival>& pictures, size_t end, size_t count)
{
    int64_t lag = INT64_MAX;
    for (size_t i = end - std::min(end, count); i < end; ++i)
        lag = std::min(lag, int64_t(pictures[i].clock) - 40 * int64_t(nettest::FrameCode(pictures[i].frame)));
    return lag;
}

// A live channel that a busy machine held up (its player and its reader stood still while the
// publisher went on in real time) comes back to where it played at its start once nothing holds it
// any more, instead of playing ever further behind: what it played late when it went on, the
// player and the source skip once the stream has come again. A hold much longer than the buffer
// moves the source's release clock back by more than a second, less than the margin it may keep
// beyond the buffer.
TEST_F(RtmpKeepsToLiveTest, AChannelHeldUpComesBackToLive)
{
    // Every picture carries its number; a minute of them is never looped within the test.
    const QString clip = m_media.Video(QStringLiteral("minute.mp4"), nettest::ClipParams(60));
    const struct Case {
        const char* what;
        int holds;
        int holdMs;
    } cases[] = {
        {"three holds of two seconds", 3, 2000},
        {"one hold of four seconds", 1, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveStream stream(Peer::Rtmp, clip);
        NetworkChannel ch(NetworkChannel::Player::Paced);
        ch.player.SetDropLateAudio(true); // as a channel strip plays a network stream
        // Held up: the player's thread stops at a gate as it hands a frame on, with the queue that
        // frame came from locked, so the source's release stops too as it hands on a frame of that
        // kind; nothing reaches the source's reading meanwhile (the server stands still), and what
        // was sent meanwhile comes at once when all go on.
        zvtest::HoldGate holds[3];
        std::atomic<int> armed{-1};
        ch.played.SetArrivalProbe([&] {
            const int i = armed.exchange(-1);
            if (i >= 0)
                holds[i].Hold();
        });
        CInputRtmpUrlSource* source = ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
        auto played = [&](size_t n) {
            return ch.played.WaitUntil(
                [&](const std::vector<Arrival>& all) {
                    return size_t(std::count_if(all.begin(), all.end(), [](const Arrival& a) {
                               return a.frame->m_iMediaType == ZV_MEDIA_VIDEO;
                           })) >= n;
                },
                60000);
        };
        ASSERT_TRUE(played(75)) << "the channel never played";
        const int64_t live = LagAt(ch.played.Of(ZV_MEDIA_VIDEO), 75, 25);
        for (int i = 0; i < c.holds; ++i) {
            armed = i;
            ASSERT_TRUE(holds[i].WaitUntilHeld());
            stream.Nginx()->Pause();
            std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
            stream.Nginx()->Resume();
            holds[i].Release();
            // Four seconds of pictures played after each hold.
            const size_t before = ch.played.Of(ZV_MEDIA_VIDEO).size();
            ASSERT_TRUE(played(before + 100)) << "the channel stopped after hold " << i + 1;
        }
        // Ten seconds on, it is back.
        const size_t after = ch.played.Of(ZV_MEDIA_VIDEO).size();
        ASSERT_TRUE(played(after + 250));
        const std::vector<Arrival> pictures = ch.played.Of(ZV_MEDIA_VIDEO);
        const int64_t lag = LagAt(pictures, pictures.size(), 25);
        EXPECT_LE(lag - live, CInputRtmpUrlSource::kExcessSlackMs + 200)
            << "the channel played " << lag - live << " ms further behind its publisher than at its start";
        EXPECT_FALSE(source->NeedReload()) << source->ReloadReason().toStdString();
        ch.Stop();
    }
}

} // namespace
