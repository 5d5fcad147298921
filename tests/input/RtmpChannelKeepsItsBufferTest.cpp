// A network channel with a buffer plays at its buffer behind its publisher, against nginx's RTMP
// module and a publisher whose clock is in its pictures (ClockPublisher): after its player was
// held up by the filter after it, after a publisher that restarts, after a slow phase of its
// publisher and after its buffer was changed, the channel comes back to its buffer within 10 s,
// and its player's output is steady from then on. The log tells each correction with the lag
// before and after it.
#include "NetworkChannel.h"

#include "core/ZvLogging.h"
#include "framework/ZVInputFilter.h"
#include "input/CInputRtmpUrlSource.h"
#include "input/CZVInputSourceInterface.h"
#include "mixing/ZVPlayerFilter.h"
#include "platform/ZvClock.h"
#include "tests/support/ClockPublisher.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/WaitFor.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What the channel's player handed on, without the frames: when each picture came and when its
// publisher made it, when each sound block came. Armed, it holds the player's thread once as a
// busy filter after the player would.
class PlayedProbe : public ZvFilter {
public:
    struct Picture {
        uint32_t at;
        int64_t lag;  // ms behind the moment its publisher made it
    };

    int InputData(ZvFrameHolder& frame) override
    {
        const int hold = m_iHoldMs.exchange(0);
        if (hold > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(hold));
            m_bHeld = true;
        }
        const uint32_t now = platform::timeGetTime();
        if (frame->m_iMediaType == ZV_MEDIA_VIDEO) {
            const int code = nettest::FrameCode(frame);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (code >= 0)
                m_pictures.push_back({now, int64_t(now) - int64_t(zvtest::ClockPublisher::MadeAt(code, now))});
        } else if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sounds.push_back(now);
            m_samples.push_back(frame->m_iLength / 4);
        }
        return 0;
    }

    void HoldOnce(int ms)
    {
        m_bHeld = false;
        m_iHoldMs = ms;
    }
    bool Held() const { return m_bHeld; }

    std::vector<Picture> Pictures() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures;
    }
    std::vector<uint32_t> Sounds() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sounds;
    }
    // Seconds of sound (48 kHz) handed on from `from` to `to`.
    double SoundSeconds(uint32_t from, uint32_t to) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int64_t samples = 0;
        for (size_t i = 0; i < m_sounds.size(); ++i)
            if (int32_t(m_sounds[i] - from) >= 0 && int32_t(to - m_sounds[i]) > 0)
                samples += m_samples[i];
        return double(samples) / 48000.0;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Picture> m_pictures;
    std::vector<uint32_t> m_sounds;
    std::vector<int> m_samples;
    std::atomic<int> m_iHoldMs{0};
    std::atomic<bool> m_bHeld{false};
};

// How the channel came back after an event.
struct Recovery {
    bool settled = false;
    int64_t settledAfterMs = -1;  // from the event's end to the moment it stayed within its buffer
    int64_t lagMs = 0;            // where it played at the end
    int64_t longestGapMs = 0;     // the longest wait for a picture or a sound block once settled
    int64_t leastLagMs = 0;       // and how far behind its publisher it played then, at least and most
    int64_t mostLagMs = 0;
};

std::ostream& operator<<(std::ostream& os, const Recovery& r)
{
    return os << "back within its buffer after " << r.settledAfterMs << " ms, then " << r.leastLagMs << "..."
              << r.mostLagMs << " ms behind its publisher, longest gap " << r.longestGapMs << " ms, at the end "
              << r.lagMs << " ms behind";
}

class RtmpChannelKeepsItsBufferTest : public ::testing::Test, private nettest::PulseReady {
protected:
    static constexpr int64_t kWithinMs = 10000;     // back within its buffer this soon
    static constexpr int64_t kSteadyForMs = 3000;   // and seen steady this long
    static constexpr int64_t kLongestGapMs = 200;
    static constexpr int64_t kBelowMs = 300;        // the buffer's window around the publisher
    static constexpr int64_t kBeyondMs = 1000;
    // A burst beyond the buffer and its margin is dropped from when this much of it was decoded.
    static constexpr uint32_t kDecodedSoonMs = 700;
    static constexpr uint32_t kDropAtOnceMs = 1500 + CInputRtmpUrlSource::kLiveMarginMs;

    RtmpChannelKeepsItsBufferTest()
        : m_nginx(NoRecording()),
          m_input(nettest::kChannel, 1),
          m_player(nettest::kChannel, nullptr, ZVPlayerFilter::kSystemClockMode)
    {
        m_nginx.Start();
        m_url = m_nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam"));
        m_publisher = std::make_unique<zvtest::ClockPublisher>(m_url);
        m_input.AddNext(&m_player);
        m_player.AddNext(&m_probe);
        m_player.SetDropLateAudio(true);  // as a channel strip plays a network stream
    }
    ~RtmpChannelKeepsItsBufferTest() override
    {
        CloseSource();
        m_publisher.reset();
        m_player.RemoveNext(&m_probe);
    }

    static zvtest::NginxRtmpServer::Options NoRecording()
    {
        zvtest::NginxRtmpServer::Options o;
        o.record = false;
        return o;
    }

    void Publish()
    {
        ASSERT_TRUE(m_publisher->Start()) << m_publisher->Error().toStdString();
        ASSERT_TRUE(m_nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam"), 10000));
    }

    // A new source on the channel, as the channel strip opens one (its player cleared).
    CInputRtmpUrlSource* OpenSource(int bufferMs)
    {
        CloseSource();
        m_player.ClearData();
        ZvInputSourceInfo info;
        info.m_iSourceType = ZV_SOURCE_URL;
        info.m_uiIndex = nettest::kChannel;
        info.m_strPath = m_url;
        info.m_iBufferMode = 1;
        info.m_iBufferMs = bufferMs;
        info.m_pInputFilter = &m_input;
        info.m_pPlayerFilter = &m_player;
        auto* source = new CInputRtmpUrlSource(info);
        m_handle = std::make_unique<CZVInputSourceInterface>(std::unique_ptr<ZVInputSource>(source));
        m_handle->StartService();
        m_iBufferMs = bufferMs;
        return source;
    }

    void CloseSource()
    {
        if (m_handle)
            m_handle->StopService();
        m_handle.reset();
    }

    // Waits until the channel, from `since` on (an event's end), has played within its buffer's
    // window of its publisher without a gap for kSteadyForMs, or until that can no longer come
    // within `withinMs`. The lag as of a picture is the least of the pictures of the 400 ms up to
    // it: a picture handed on late by a busy moment says nothing of where the channel plays.
    Recovery WaitUntilSteady(uint32_t since, int64_t withinMs = kWithinMs)
    {
        Recovery r;
        const int64_t low = m_iBufferMs - kBelowMs;
        const int64_t high = m_iBufferMs + kBeyondMs;
        for (;;) {
            const uint32_t now = platform::timeGetTime();
            const std::vector<PlayedProbe::Picture> pictures = m_probe.Pictures();
            const std::vector<uint32_t> sounds = m_probe.Sounds();
            // The last picture whose lag was out of the window or that came after a gap, and the
            // last sound block that came after a gap: the channel settled after them.
            uint32_t settledAt = since;
            int64_t lag = 0;
            for (size_t i = 0; i < pictures.size(); ++i) {
                if (int32_t(pictures[i].at - since) < 0)
                    continue;
                lag = pictures[i].lag;
                for (size_t j = i; j > 0 && int32_t(pictures[i].at - pictures[j - 1].at) <= 400; --j)
                    lag = std::min(lag, pictures[j - 1].lag);
                const bool gap = i > 0 && int32_t(pictures[i].at - pictures[i - 1].at) > kLongestGapMs;
                if (lag < low || lag > high || gap)
                    settledAt = pictures[i].at;
            }
            for (size_t i = 1; i < sounds.size(); ++i) {
                if (int32_t(sounds[i] - since) > 0 && int32_t(sounds[i] - sounds[i - 1]) > kLongestGapMs &&
                    int32_t(sounds[i] - settledAt) > 0)
                    settledAt = sounds[i];
            }
            // Nothing played for a while is no steady play either.
            const bool playing = !pictures.empty() && int32_t(now - pictures.back().at) <= kLongestGapMs &&
                                 !sounds.empty() && int32_t(now - sounds.back()) <= kLongestGapMs;
            if (!playing)
                settledAt = now;
            r.lagMs = lag;
            r.settledAfterMs = int32_t(settledAt - since);
            if (playing && int32_t(now - settledAt) >= kSteadyForMs) {
                r.settled = r.settledAfterMs <= withinMs;
                break;
            }
            if (int32_t(now - since) > withinMs + kSteadyForMs)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Measure(since + uint32_t(std::max<int64_t>(0, r.settledAfterMs)), r);
        return r;
    }

    // How many pictures played from `from` on had been made from `madeFrom` to `madeTo` (none when
    // the span is empty).
    int PlayedMadeBetween(uint32_t from, uint32_t madeFrom, uint32_t madeTo) const
    {
        int played = 0;
        for (const PlayedProbe::Picture& p : m_probe.Pictures()) {
            const uint32_t made = p.at - uint32_t(p.lag);
            if (int32_t(p.at - from) >= 0 && int32_t(made - madeFrom) >= 0 && int32_t(madeTo - made) > 0)
                ++played;
        }
        return played;
    }

    // The figures of what was played from `from` on.
    void Measure(uint32_t from, Recovery& r) const
    {
        const std::vector<PlayedProbe::Picture> pictures = m_probe.Pictures();
        const std::vector<uint32_t> sounds = m_probe.Sounds();
        r.leastLagMs = INT64_MAX;
        r.mostLagMs = INT64_MIN;
        for (size_t i = 1; i < pictures.size(); ++i) {
            if (int32_t(pictures[i - 1].at - from) < 0)
                continue;
            r.longestGapMs = std::max<int64_t>(r.longestGapMs, int32_t(pictures[i].at - pictures[i - 1].at));
            r.leastLagMs = std::min(r.leastLagMs, pictures[i].lag);
            r.mostLagMs = std::max(r.mostLagMs, pictures[i].lag);
        }
        for (size_t i = 1; i < sounds.size(); ++i) {
            if (int32_t(sounds[i - 1] - from) >= 0)
                r.longestGapMs = std::max<int64_t>(r.longestGapMs, int32_t(sounds[i] - sounds[i - 1]));
        }
        if (r.leastLagMs > r.mostLagMs)
            r.leastLagMs = r.mostLagMs = 0;  // nothing played since
    }

    zvtest::NginxRtmpServer m_nginx;
    QString m_url;
    std::unique_ptr<zvtest::ClockPublisher> m_publisher;
    ZVInputFilter m_input;
    PlayedProbe m_probe;  // declared before the player: it outlives the player's thread
    ZVPlayerFilter m_player;
    std::unique_ptr<CZVInputSourceInterface> m_handle;
    int m_iBufferMs = 0;
};

// The figures of a log line's "lag behind ...: A ms before, B ms after", for each line with `what`.
struct LoggedLag {
    int64_t before, after;
};
std::vector<LoggedLag> LoggedLags(const QString& log, const QString& what)
{
    std::vector<LoggedLag> lags;
    const QRegularExpression figures(QStringLiteral("lag behind [a-z ]+: (-?\\d+) ms before, (-?\\d+) ms after"));
    for (const QString& line : log.split('\n')) {
        if (!line.contains(what))
            continue;
        const QRegularExpressionMatch m = figures.match(line);
        if (m.hasMatch())
            lags.push_back({m.captured(1).toLongLong(), m.captured(2).toLongLong()});
    }
    return lags;
}

// The player's thread held by the filter after it (a busy programme mixer), the reader reading on
// and the publisher sending in real time: once 0.65 s, then three times 2 s. The player skips what
// it fell behind; the source's buffer is not touched.
TEST_F(RtmpChannelKeepsItsBufferTest, ComesBackToItsBufferAfterItsPlayerIsHeldUp)
{
    zvtest::ProgramLog log;
    Publish();
    CInputRtmpUrlSource* source = OpenSource(1500);
    const Recovery start = WaitUntilSteady(platform::timeGetTime());
    ASSERT_TRUE(start.settled) << "at its start: " << start;
    const QString sourceLines = QStringLiteral("lag behind what has arrived");
    const int sourceLinesAtStart = log.Text(ZV_LOG_WARNING).count(sourceLines);
    std::vector<int64_t> lags;
    for (const int holdMs : {650, 2000, 2000, 2000}) {
        SCOPED_TRACE(holdMs);
        m_probe.HoldOnce(holdMs);
        ASSERT_TRUE(zvtest::WaitFor([&] { return m_probe.Held(); }, 10000, 5));
        const Recovery r = WaitUntilSteady(platform::timeGetTime());
        std::cout << "[ figures  ] player held " << holdMs << " ms: " << r << std::endl;
        EXPECT_TRUE(r.settled) << r;
        // Where it plays is the least lag of its steady play: a picture handed on late by a busy
        // moment only ever adds to its lag.
        lags.push_back(r.leastLagMs);
    }
    // Each hold leaves it where the first left it, not a little further behind.
    EXPECT_LE(lags.back() - lags.front(), 25) << "after the first hold " << lags.front() << " ms, after the last "
                                              << lags.back() << " ms behind its publisher";
    EXPECT_FALSE(source->NeedReload()) << source->ReloadReason().toStdString();
    CloseSource();
    // The player says what it skipped and that it is back at its source; the source, whose
    // stream kept coming, had nothing to correct.
    const QString text = log.Text(ZV_LOG_WARNING);
    const std::vector<LoggedLag> skipped = LoggedLags(text, QStringLiteral("that came while it played late skipped"));
    EXPECT_GE(skipped.size(), 3u) << text.toStdString();
    for (const LoggedLag& l : skipped) {
        EXPECT_GE(l.before, 500) << text.toStdString();
        EXPECT_LE(l.after, ZVPlayerFilter::kTakeBackSlackMs) << text.toStdString();
    }
    EXPECT_EQ(text.count(sourceLines), sourceLinesAtStart) << text.toStdString();
}

// The server stands still with the connection open (the reader waits on it, the publisher sends
// on) for longer than the buffer, then sends what it held all at once: the channel ran dry and
// played on from the stream as it came again, and what then came at once beyond its buffer is
// skipped, so it plays at its buffer again rather than that much further behind.
TEST_F(RtmpChannelKeepsItsBufferTest, ComesBackToItsBufferAfterTheServerStoodStill)
{
    zvtest::ProgramLog log;
    Publish();
    CInputRtmpUrlSource* source = OpenSource(1500);
    const Recovery start = WaitUntilSteady(platform::timeGetTime());
    ASSERT_TRUE(start.settled) << "at its start: " << start;
    // Beyond the buffer by less than its margin, and by more.
    for (const int stillMs : {2500, 5500}) {
        SCOPED_TRACE(stillMs);
        const uint32_t pausedAt = platform::timeGetTime();
        m_nginx.Pause();
        std::this_thread::sleep_for(std::chrono::milliseconds(stillMs));
        m_nginx.Resume();
        const uint32_t resumedAt = platform::timeGetTime();
        const Recovery r = WaitUntilSteady(resumedAt);
        const int played = PlayedMadeBetween(resumedAt, pausedAt + kDecodedSoonMs, resumedAt - kDropAtOnceMs);
        std::cout << "[ figures  ] server still " << stillMs << " ms: " << r << "; " << played
                  << " pictures played of those beyond its buffer and margin" << std::endl;
        EXPECT_TRUE(r.settled) << r;
        // What came more than the buffer and its margin before the newest is dropped as it comes,
        // not played for a while first: only the oldest pictures, played while the rest was
        // still being decoded, are seen.
        EXPECT_EQ(played, 0);
    }
    EXPECT_FALSE(source->NeedReload()) << source->ReloadReason().toStdString();
    CloseSource();
    const QString text = log.Text(ZV_LOG_WARNING);
    // Each skip said how far behind it played, and none went into the buffer; the last left it
    // at its buffer.
    const std::vector<LoggedLag> skips = LoggedLags(text, QStringLiteral("beyond its buffer of 1500 ms"));
    ASSERT_FALSE(skips.empty()) << text.toStdString();
    for (const LoggedLag& l : skips) {
        EXPECT_GT(l.before, l.after) << text.toStdString();
        EXPECT_GE(l.after, 1500) << text.toStdString();
    }
    EXPECT_LE(skips.back().after, 1500 + CInputRtmpUrlSource::kExcessSlackMs) << text.toStdString();
}

// A publisher that restarts ten times on the same name, after 0 to 2.5 s away (its queue runs dry
// after 1.5 s): the channel plays the new stream at once and rebuilds its buffer by playing slower,
// and says so with the lag before and after.
TEST_F(RtmpChannelKeepsItsBufferTest, ComesBackToItsBufferAfterItsPublisherRestarts)
{
    zvtest::ProgramLog log;
    Publish();
    CInputRtmpUrlSource* source = OpenSource(1500);
    const Recovery start = WaitUntilSteady(platform::timeGetTime());
    ASSERT_TRUE(start.settled) << "at its start: " << start;
    const int awayMs[] = {0, 500, 1000, 2500};
    for (int restart = 0; restart < 10; ++restart) {
        const int away = awayMs[restart % 4];
        SCOPED_TRACE(::testing::Message() << "restart " << restart + 1 << ", away " << away << " ms");
        m_publisher->Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(away));
        Publish();
        const Recovery r = WaitUntilSteady(platform::timeGetTime());
        std::cout << "[ figures  ] publisher restart " << restart + 1 << " after " << away << " ms: " << r << std::endl;
        EXPECT_TRUE(r.settled) << r;
    }
    EXPECT_FALSE(source->NeedReload()) << source->ReloadReason().toStdString();
    CloseSource();
    // Each rebuild ends at the buffer: the log's figure is the lag behind what has arrived, which
    // the measured lag behind the publisher exceeds only by the way from publisher to channel.
    const QString text = log.Text(ZV_LOG_WARNING);
    const std::vector<LoggedLag> rebuilt = LoggedLags(text, QStringLiteral("is back after"));
    EXPECT_GE(rebuilt.size(), 5u) << text.toStdString();
    for (const LoggedLag& l : rebuilt) {
        EXPECT_LT(l.before, 1500 - CInputRtmpUrlSource::kShortMs) << text.toStdString();
        EXPECT_GE(l.after, 1500) << text.toStdString();
        EXPECT_LE(l.after, 1500 + CInputRtmpUrlSource::kExcessSlackMs) << text.toStdString();
    }
}

// A publisher that sends at 0.8x for a minute (an encoder that cannot keep real time): the
// channel plays slower with it, its sound stretched to fill the time (0.8 s of it a second
// would leave a gap after every block), its buffer kept, and is steady at its buffer once the
// publisher is back at real time.
TEST_F(RtmpChannelKeepsItsBufferTest, KeepsItsBufferThroughASlowPublisher)
{
    Publish();
    CInputRtmpUrlSource* source = OpenSource(1500);
    const Recovery start = WaitUntilSteady(platform::timeGetTime());
    ASSERT_TRUE(start.settled) << "at its start: " << start;
    const uint32_t slowFrom = platform::timeGetTime();
    m_publisher->SetRate(0.8);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    m_publisher->SetRate(1.0);
    const uint32_t slowTo = platform::timeGetTime();
    Recovery during;
    Measure(slowFrom + uint32_t(kWithinMs), during);
    const double seconds = double(int32_t(slowTo - slowFrom) - kWithinMs) / 1000.0;
    const double sound = m_probe.SoundSeconds(slowFrom + uint32_t(kWithinMs), slowTo);
    const Recovery r = WaitUntilSteady(slowTo);
    std::cout << "[ figures  ] publisher at 0.8x, from its 10th second: " << during.leastLagMs << "..."
              << during.mostLagMs << " ms behind, " << sound << " s of sound in " << seconds
              << " s, longest gap " << during.longestGapMs << " ms; after: " << r << std::endl;
    EXPECT_NEAR(sound, seconds, seconds * 0.03) << "the sound was not stretched to the slower pace";
    EXPECT_TRUE(r.settled) << r;
    EXPECT_FALSE(source->NeedReload()) << source->ReloadReason().toStdString();
}

// A publisher a little slower than real time (0.9x) for 30 s: the channel changes its pace seldom
// (at most three rebuilds, where rebuilding the moment it fell a little short switched between
// 0.8x and 1x every few seconds) and is steady at its buffer again once the publisher keeps real
// time.
TEST_F(RtmpChannelKeepsItsBufferTest, ChangesPaceSeldomBehindAPublisherALittleSlow)
{
    Publish();
    CInputRtmpUrlSource* source = OpenSource(1500);
    const Recovery start = WaitUntilSteady(platform::timeGetTime());
    ASSERT_TRUE(start.settled) << "at its start: " << start;
    const int before = source->Rebuilds();
    m_publisher->SetRate(0.9);
    std::this_thread::sleep_for(std::chrono::seconds(30));
    const int rebuilds = source->Rebuilds() - before;
    m_publisher->SetRate(1.0);
    // A little short of its buffer it may wait out the rest after its last rebuild first.
    const Recovery r =
        WaitUntilSteady(platform::timeGetTime(), kWithinMs + CInputRtmpUrlSource::kRebuildRestMs);
    std::cout << "[ figures  ] publisher at 0.9x for 30 s: " << rebuilds << " rebuilds; after: " << r << std::endl;
    EXPECT_GE(rebuilds, 1);
    EXPECT_LE(rebuilds, 3);
    EXPECT_TRUE(r.settled) << r;
    EXPECT_FALSE(source->NeedReload()) << source->ReloadReason().toStdString();
}

// A publisher at half speed (an encoder far from keeping real time): the channel cannot keep its
// buffer and plays the stream as it comes, its stretched sound stamped where each frame is due
// after a wait for it rather than ever further behind, so the player plays its pictures on time
// instead of moving them later. It is back at its buffer once the publisher keeps real time.
TEST_F(RtmpChannelKeepsItsBufferTest, PlaysCloseBehindAPublisherAtHalfSpeed)
{
    Publish();
    CInputRtmpUrlSource* source = OpenSource(1500);
    const Recovery start = WaitUntilSteady(platform::timeGetTime());
    ASSERT_TRUE(start.settled) << "at its start: " << start;
    const uint32_t slowFrom = platform::timeGetTime();
    m_publisher->SetRate(0.5);
    std::this_thread::sleep_for(std::chrono::seconds(20));
    Recovery during;
    Measure(slowFrom + 5000, during);
    m_publisher->SetRate(1.0);
    const Recovery r = WaitUntilSteady(platform::timeGetTime());
    std::cout << "[ figures  ] publisher at 0.5x, from its 5th second: " << during.leastLagMs << "..."
              << during.mostLagMs << " ms behind, longest gap " << during.longestGapMs << " ms; after: " << r
              << std::endl;
    EXPECT_LE(during.mostLagMs, 1500 + kBeyondMs);
    EXPECT_LE(during.longestGapMs, 500);
    EXPECT_TRUE(r.settled) << r;
    EXPECT_FALSE(source->NeedReload()) << source->ReloadReason().toStdString();
}

// The buffer set in the network dialog while the channel plays takes effect on the open source in
// full and without a hold: 1500 -> 500 ms brings the channel a second nearer its publisher (what
// is beyond the new buffer is dropped), 500 -> 1500 ms a second further (rebuilt by playing slower).
TEST_F(RtmpChannelKeepsItsBufferTest, ABufferChangedAsItPlaysTakesEffectInFullWithoutAHold)
{
    Publish();
    CInputRtmpUrlSource* source = OpenSource(1500);
    const Recovery start = WaitUntilSteady(platform::timeGetTime());
    ASSERT_TRUE(start.settled) << "at its start: " << start;
    std::cout << "[ figures  ] buffer 1500 ms at its start: " << start << std::endl;
    int64_t lags[3] = {start.lagMs};
    const int buffers[] = {500, 1500};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(buffers[i]);
        const uint32_t changed = platform::timeGetTime();
        ASSERT_TRUE(m_handle->SetBufferTime(buffers[i]));
        m_iBufferMs = buffers[i];
        const Recovery r = WaitUntilSteady(changed);
        Recovery through;
        Measure(changed, through);
        std::cout << "[ figures  ] buffer changed to " << buffers[i] << " ms: " << r << "; longest gap from the change "
                  << through.longestGapMs << " ms" << std::endl;
        ASSERT_TRUE(r.settled) << r;
        EXPECT_LE(through.longestGapMs, kLongestGapMs);
        lags[i + 1] = r.lagMs;
    }
    // Each change lands at the new buffer, as the start settled at its own.
    EXPECT_NEAR(lags[0] - lags[1], 1000, 200);
    EXPECT_NEAR(lags[2] - lags[1], 1000, 200);
    EXPECT_FALSE(source->NeedReload()) << source->ReloadReason().toStdString();
}

// A buffer longer than the 8 s a pre-buffer is given at least (12 s: the server sends its newest
// two seconds or so at once, and a 10 s buffer would fill within 8 s) fills from a stream that comes
// in real time and plays that far behind its publisher, without the source asking to be reopened
// while it fills.
TEST_F(RtmpChannelKeepsItsBufferTest, ALongBufferFillsAndPlaysThatFarBehind)
{
    constexpr int kLongBufferMs = 12000;
    Publish();
    CInputRtmpUrlSource* source = OpenSource(kLongBufferMs);
    const Recovery r = WaitUntilSteady(platform::timeGetTime(), kWithinMs + kLongBufferMs);
    std::cout << "[ figures  ] buffer " << kLongBufferMs << " ms: " << r << std::endl;
    EXPECT_TRUE(r.settled) << r;
    EXPECT_FALSE(source->NeedReload()) << source->ReloadReason().toStdString();
}

} // namespace
