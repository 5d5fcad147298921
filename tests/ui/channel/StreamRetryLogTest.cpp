// What the log says of network streams that keep failing: three strips retry side by side, at an
// RTMP port that refuses (a private nginx that was stopped, and later comes back with a
// publisher), at a server that takes the connection and never answers, and at an RTSP port that
// refuses. The platform clock runs in real time and the test moves it ahead, so that the retries
// span several log periods in half a minute.
#include "BusEnd.h"
#include "PictureTap.h"
#include "SmallProject.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "core/events/PlayControlEvents.h"
#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "input/ZvStreamRetryLog.h"
#include "platform/ZvClock.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/ScriptedTcpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVChannel.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

using zvtest::WaitFor;

namespace {

// The monotonic clock, which the test moves ahead: it never goes back, so threads that read it
// before it was installed keep their order.
class ClockAhead : public platform::ClockSource
{
public:
    uint64_t NowMs() override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + m_ahead.load();
    }
    void Advance(uint64_t ms) { m_ahead += ms; }

private:
    std::atomic<uint64_t> m_ahead{0};
};

QStringList LinesWith(const QStringList& lines, const QString& text)
{
    QStringList out;
    for (const QString& line : lines)
        if (line.contains(text))
            out << line;
    return out;
}

// Opens a network stream on `strip` the way a reload does (the strip's own retries reload too).
void OpenStream(ZVChannel& strip, const QString& url)
{
    ZvInputSourceInfo info;
    info.m_iSourceType = ZV_SOURCE_URL;
    info.m_strPath = url;
    strip.SetSourceInfoForTesting(info);
    strip.SlotsReloadSource();
}

} // namespace

class StreamRetryLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        channeltest::UseSmallProject(m_records.Path());
        m_ends = std::make_unique<BusEnds>();
        for (int i = 1; i <= 3; ++i) {
            m_strips.push_back(std::make_unique<ZVChannel>(i));
            m_strips.back()->InitFilterGraph();
        }
        ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("player"), 1, &m_tap);
    }
    void TearDown() override
    {
        ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("player"), 1, &m_tap);
        m_strips.clear();
        m_ends.reset();
    }

    // Installed before the strips start and removed after they are gone.
    ClockAhead m_clock;
    platform::ScopedTestClock m_useClock{&m_clock};
    zvtest::TempFolder m_records;
    zvtest::MediaFixtures m_media;
    std::unique_ptr<BusEnds> m_ends;
    PictureTap m_tap;
    std::vector<std::unique_ptr<ZVChannel>> m_strips;
};

// Each strip's first attempt is logged in full; its later attempts write one count at most every
// 10 s of the clock, in lines that name the strip and its address; the return is one line with the
// number of failed attempts, and so is a close while it fails.
TEST_F(StreamRetryLog, FirstAttemptInFullThenOneCountAPeriodPerChannelAndOneLineWhenBack)
{
    zvtest::ProgramLog log;
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    const QString refused = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam1"));
    nginx.Stop();
    zvtest::ScriptedTcpServer silent({{}, true});
    struct Case {
        int channel;
        QString url;
        int attempts;                 // made before the end of the test's failures
        QStringList firstAttemptOnly; // lines of this channel's first attempt, logged once
        QString why;                  // the first failure's cause, as its line gives it
    } cases[] = {
        {1, refused, 8,
         {QStringLiteral("ConnectRtmp url = ") + MaskUrl(refused), QStringLiteral("ZvMediaUrlPlayer ( channal : 1 )stop")},
         QStringLiteral("it could not connect to the server")},
        {2, QStringLiteral("rtmp://127.0.0.1:%1/live/cam2").arg(silent.Port()), 3, {},
         QStringLiteral("it could not connect to the server")},
        {3, QStringLiteral("rtsp://127.0.0.1:%1/live/cam3").arg(zvtest::LoopbackPort::Pick()), 6,
         {QStringLiteral("open fmtctx error ( channal : 3 )"), QStringLiteral("url close. the index is: 3,"),
          QStringLiteral("url open. index 3")},
         QStringLiteral("the stream could not be opened")},
    };
    cases[1].firstAttemptOnly = QStringList{QStringLiteral("ConnectRtmp url = ") + MaskUrl(cases[1].url),
                                            QStringLiteral("ZvMediaUrlPlayer ( channal : 2 )stop")};
    // Lines every first attempt of their kind writes: two RTMP channels, one other stream.
    const std::pair<const char*, int> kindLines[] = {
        {"CInputRtmpUrlSource StartService", 2}, {"Connect Err", 2}, {"CInputRtmpUrlSource StopService", 2},
        {"URLOPENSTART", 1}, {"clear data begin", 1}, {"clear data end", 1}};

    // Every attempt is a reload, which announces the strip's source; the clock goes 4 s further at
    // each of channel 1's.
    std::atomic<int> attempts[4] = {{0}, {0}, {0}, {0}};
    QObject context;
    QObject::connect(
        EventManager::instance(), &EventManager::inputSetChannelType, &context,
        [&](const PlayControlEvents::SetControlType& announce) {
            const qlonglong channel = announce.nChannel;
            if (channel < 1 || channel > 3)
                return;
            ++attempts[channel];
            if (channel == 1)
                m_clock.Advance(4000);
        },
        Qt::DirectConnection);
    for (const Case& c : cases)
        OpenStream(*m_strips[c.channel - 1], c.url);
    // Refused ports are tried again about every 3 s, the silent server every 8 s (an attempt waits
    // 5 s for an answer).
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const Case& c : cases)
                if (attempts[c.channel] < c.attempts)
                    return false;
            return true;
        },
        90000))
        << attempts[1] << ", " << attempts[2] << " and " << attempts[3] << " attempts";

    // Channel 1's server comes back, with a stream.
    zvtest::MediaFixtures::VideoParams params;
    params.seconds = 4;
    params.width = 160;
    params.height = 90;
    params.gop = 25;
    const QString clip = m_media.Video(QStringLiteral("live.mp4"), params);
    nginx.Start();
    zvtest::FfmpegStreamer publisher;
    publisher.Start(clip, refused);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam1"), 10000));
    const QString back = QStringLiteral("channel 1: network stream %1 connected again after ").arg(MaskUrl(refused));
    ASSERT_TRUE(WaitFor([&] { return log.Text(ZV_LOG_WARNING).contains(back); }, 30000));
    const int failedOn1 = attempts[1] - 1; // all but the one that connected
    const int before = m_tap.pictures;
    EXPECT_TRUE(WaitFor([&] { return m_tap.pictures > before + 5; }, 15000));

    // The others are closed while they still fail.
    int tried[4] = {0, 0, 0, 0};
    for (int channel : {2, 3}) {
        m_strips[channel - 1]->SlotsCloseSource();
        ASSERT_TRUE(WaitFor([&] { return m_strips[channel - 1]->RetiredSourceCount() == 0; }, 10000));
        tried[channel] = attempts[channel];
    }
    EXPECT_GE(silent.Received().size(), 2) << "the silent server was not reached again";

    const QStringList lines = log.Text(ZV_LOG_WARNING).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::string all = lines.join(QLatin1Char('\n')).toStdString();
    for (const auto& [text, count] : kindLines)
        EXPECT_EQ(LinesWith(lines, QString::fromLatin1(text)).size(), count) << text << "\n" << all;
    static const QRegularExpression kCount(QStringLiteral("still failing: (\\d+) attempts in (\\d+) s$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        const QString stream = QStringLiteral("channel %1: network stream %2 ").arg(c.channel).arg(MaskUrl(c.url));
        // The first attempt in full, with one line that names the channel.
        for (const QString& text : c.firstAttemptOnly)
            EXPECT_EQ(LinesWith(lines, text).size(), 1) << text.toStdString() << "\n" << all;
        const QStringList failedLines = LinesWith(lines, stream + QStringLiteral("failed; retrying"));
        ASSERT_EQ(failedLines.size(), 1) << all;
        EXPECT_TRUE(failedLines.first().endsWith(QStringLiteral("(%1)").arg(c.why))) << failedLines.first().toStdString();
        // The retries reopen the source without a line of their own: only the test's opening says
        // that the strip reopens its source.
        const QString reopening = QStringLiteral("channel %1: reopening its source %2: ").arg(c.channel).arg(MaskUrl(c.url));
        EXPECT_EQ(LinesWith(lines, reopening).size(), 1) << all;
        // Then a count at most every 10 s, each further on than the one before.
        const QStringList counts = LinesWith(lines, stream + QStringLiteral("still failing: "));
        EXPECT_GE(counts.size(), 1) << all;
        int lastAttempts = 1;
        int lastSeconds = -10;
        for (const QString& line : counts) {
            const QRegularExpressionMatch m = kCount.match(line);
            ASSERT_TRUE(m.hasMatch()) << line.toStdString();
            EXPECT_GT(m.captured(1).toInt(), lastAttempts) << line.toStdString();
            EXPECT_GE(m.captured(2).toInt(), lastSeconds + 10) << line.toStdString();
            lastAttempts = m.captured(1).toInt();
            lastSeconds = m.captured(2).toInt();
        }
        if (c.channel == 1) {
            // One line when it is back, with every failed attempt.
            EXPECT_EQ(LinesWith(lines, back + QStringLiteral("%1 failed attempts in ").arg(failedOn1)).size(), 1) << all;
            continue;
        }
        // One line at the close, with every failed attempt (the one running then may not have
        // failed yet).
        const QString left = stream + QStringLiteral("left after ");
        const QStringList leaving = LinesWith(lines, left);
        ASSERT_EQ(leaving.size(), 1) << all;
        const int failed = leaving.first().mid(leaving.first().indexOf(left) + left.size()).section(' ', 0, 0).toInt();
        EXPECT_TRUE(failed == tried[c.channel] || failed == tried[c.channel] - 1) << failed << " of " << tried[c.channel];
    }
}

// A stream that fails for a long time is counted, not logged: after the first attempt's line the
// count comes at growing intervals, never more than ten minutes apart while it fails, and the end
// of the run gives the whole count. Driven as the strip drives it (an attempt opens a source that
// the monitor then sees failing at each pass) against a clock the test sets.
TEST(StreamRetryLogCounts, ALongFailureWritesAFewCountsNotOneEveryTenSeconds)
{
    const QString url = QStringLiteral("rtmp://127.0.0.1:1/live/gone");
    struct Case {
        const char* what;
        int paceMs;      // an attempt every so often
        int seconds;     // for so long
        bool comesBack;  // the run ends with the stream opening, else with the strip closed
        int mostCounts;  // "still failing" lines
        int leastCounts;
    } cases[] = {
        {"a refused port for 25 s", 3000, 25, true, 1, 1},
        {"a refused port for 10 min", 3000, 600, true, 5, 4},
        {"a silent server for 10 min", 8000, 600, false, 5, 4},
        {"a refused port for 2 h", 3000, 7200, false, 16, 14},
    };
    platform::ManualClock clock(1000000);
    platform::ScopedTestClock useClock(&clock);
    static const QRegularExpression kCount(QStringLiteral("still failing: (\\d+) attempts in (\\d+) s$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::ProgramLog log;
        ZvStreamRetryLog retries(2);
        int attempts = 0;
        for (int at = 0; at < c.seconds * 1000; at += c.paceMs) {
            clock.Set(1000000 + uint64_t(at));
            EXPECT_EQ(retries.Opening(ZV_SOURCE_URL, url), attempts > 0) << "attempt " << attempts;
            ++attempts;
            retries.Observe(false, false);  // connecting
            for (int pass = 0; pass < 3; ++pass)
                retries.Observe(true, false, QStringLiteral("it could not connect to the server"));
        }
        clock.Set(1000000 + uint64_t(c.seconds) * 1000);
        if (c.comesBack) {
            retries.Opening(ZV_SOURCE_URL, url);
            retries.Observe(false, true);
        } else {
            retries.Closed();
        }
        EXPECT_EQ(retries.Failures(), 0);

        const QStringList lines = log.Text(ZV_LOG_WARNING).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const std::string all = lines.join(QLatin1Char('\n')).toStdString();
        const QString stream = QStringLiteral("channel 2: network stream %1 ").arg(MaskUrl(url));
        EXPECT_EQ(LinesWith(lines, stream + QStringLiteral("failed; retrying")).size(), 1) << all;
        const QStringList counts = LinesWith(lines, stream + QStringLiteral("still failing: "));
        EXPECT_LE(counts.size(), c.mostCounts) << all;
        EXPECT_GE(counts.size(), c.leastCounts) << all;
        int lastAttempts = 1;
        int lastSeconds = 0;
        for (const QString& line : counts) {
            const QRegularExpressionMatch m = kCount.match(line);
            ASSERT_TRUE(m.hasMatch()) << line.toStdString();
            EXPECT_GT(m.captured(1).toInt(), lastAttempts) << line.toStdString();
            EXPECT_LE(m.captured(2).toInt() - lastSeconds, 600 + c.paceMs / 1000) << "ten minutes without a line";
            lastAttempts = m.captured(1).toInt();
            lastSeconds = m.captured(2).toInt();
        }
        EXPECT_LE(c.seconds - lastSeconds, 600 + c.paceMs / 1000) << "ten minutes without a line at the end";
        const QString end = c.comesBack ? QStringLiteral("connected again after %1 failed attempts in %2 s")
                                        : QStringLiteral("left after %1 failed attempts in %2 s");
        EXPECT_EQ(LinesWith(lines, stream + end.arg(attempts).arg(c.seconds)).size(), 1) << all;
    }
}
