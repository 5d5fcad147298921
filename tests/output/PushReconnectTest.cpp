// A live push whose server goes away: how often it tries again, what it reports and what it logs,
// and that it comes back. The pace is driven with a manual platform clock (no waiting on real
// time); the server is a private nginx or a refused loopback port; the log is the program's own,
// read back from its files.
#include "LoopbackRtmpServer.h"
#include "RecordTestMedia.h"
#include "RtmpTestMedia.h"
#include "ScopedPushProject.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/events/OutputEvents.h"
#include "output/RtmpFilePusher.h"
#include "output/ZvReconnectPacer.h"
#include "output/ZvRtmpAudioOutputFilter.h"
#include "output/ZvRtmpAudioPusher.h"
#include "output/ZvRtmpAudioSendThread.h"
#include "output/ZvRtmpOutputFilter.h"
#include "output/ZvRtmpPusher.h"
#include "output/ZvRtmpSendThread.h"
#include "platform/ZvClock.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/NoticeLine.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/WaitFor.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

using namespace rtmptest;

namespace {

void FeedAll(ZvFilter& filter, const std::vector<ZvFrameHolder>& packets)
{
    for (auto p : packets)
        filter.InputData(p);
}

QString RefusedUrl()
{
    return QString("rtmp://127.0.0.1:%1/live/key").arg(zvtest::LoopbackPort::Pick());
}

// Connect reports and activity checks of the push, on whichever thread emits them.
class AttemptReports {
public:
    AttemptReports()
    {
        auto* bus = EventManager::instance();
        QObject::connect(bus, &EventManager::inputRtmpConnectInfo, &m_context,
                         [this](const OutputEvents::RtmpConnectInfo& info) {
                             std::lock_guard<std::mutex> lock(m_mutex);
                             m_counts.push_back(info.iReconnectCount);
                         }, Qt::DirectConnection);
        QObject::connect(bus, &EventManager::inputCheckoutActivity, &m_context, [this] { ++m_checks; },
                         Qt::DirectConnection);
    }
    // The attempt counts the reports carried, each once, in order.
    std::vector<int> ReportedAttempts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> out;
        for (int c : m_counts)
            if (out.empty() || out.back() != c)
                out.push_back(c);
        return out;
    }
    int Checks() const { return m_checks.load(); }

private:
    QObject m_context;
    std::mutex m_mutex;
    std::vector<int> m_counts;
    std::atomic<int> m_checks{0};
};

// Lets the push make every attempt that falls due until the clock reaches `until`: after each
// attempt the clock moves to the next one due. Returns the waits between attempts (from the
// first immediate retry on). The push must be failing when called.
template <typename Push>
std::vector<uint64_t> DriveAttempts(platform::ManualClock& clock, Push& push, uint64_t until)
{
    std::vector<uint64_t> waits;
    for (;;) {
        // The attempt due now is made when the next one lies in the future.
        if (!zvtest::WaitFor([&] { return push.NextConnectAttemptMs() > clock.NowMs(); }, 10000)) {
            ADD_FAILURE() << "no attempt at " << clock.NowMs();
            return waits;
        }
        const uint64_t next = push.NextConnectAttemptMs();
        waits.push_back(next - clock.NowMs());
        if (next >= until)
            return waits;
        clock.Set(next);
    }
}

// The WARNING lines of the log after the first `from` characters.
QStringList LinesAfter(const zvtest::ProgramLog& log, int from)
{
    return log.Text(ZV_LOG_WARNING).mid(from).split('\n', Qt::SkipEmptyParts);
}

int CountContaining(const QStringList& lines, const QString& text)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(text);
    return n;
}

} // namespace

TEST(PushReconnectTest, RetriesWaitLongerAndLongerUpToTwoSeconds)
{
    // The first retry at once, then doubling from 250 ms, never more than 2 s.
    const std::vector<std::pair<int, uint64_t>> table = {
        {1, 0}, {2, 250}, {3, 500}, {4, 1000}, {5, 2000}, {6, 2000}, {1000, 2000}};
    for (const auto& [failures, delay] : table)
        EXPECT_EQ(ZvReconnectPacer::DelayAfter(failures), delay) << failures << " failures";

    // A working connection ends the run: the next loss retries at once again.
    ZvReconnectPacer pacer;
    pacer.Failed(1000);
    pacer.Failed(1000);
    EXPECT_FALSE(pacer.AttemptDue(1249));
    EXPECT_TRUE(pacer.AttemptDue(1250));
    EXPECT_EQ(pacer.Succeeded(), 2);
    EXPECT_TRUE(pacer.AttemptDue(0));
    EXPECT_TRUE(pacer.LogAttempt());
}

TEST(PushReconnectTest, AServerThatStaysDownIsTriedEveryTwoSecondsAndLoggedEveryTenSeconds)
{
    platform::ManualClock clock(1000000);
    platform::ScopedTestClock useClock(&clock);
    zvtest::ProgramLog log;
    AttemptReports reports;
    zvtest::NoticeLine notices;
    ZvRtmpOutputFilter filter(1, RefusedUrl(), "enc1", "", "", "");
    ASSERT_EQ(filter.Start(), 0);
    ZvRtmpSendThread& push = *filter.SendThread();

    // A minute of a server that refuses every connection.
    const uint64_t start = clock.NowMs();
    const std::vector<uint64_t> waits = DriveAttempts(clock, push, start + 60000);
    const int attempts = push.ReconnectCount();
    filter.Stop();

    ASSERT_GE(waits.size(), 5u);
    EXPECT_EQ(std::vector<uint64_t>(waits.begin(), waits.begin() + 5), (std::vector<uint64_t>{250, 500, 1000, 2000, 2000}));
    // 0, 0, 0.25, 0.75, 1.75, 3.75 s and then every 2 s: 34 attempts in 60 s, not 20000.
    EXPECT_EQ(attempts, 34);
    // Every attempt is reported and checks the live activity first.
    std::vector<int> expected;
    for (int i = 1; i <= attempts; ++i)
        expected.push_back(i);
    EXPECT_EQ(reports.ReportedAttempts(), expected);
    EXPECT_EQ(reports.Checks(), attempts);

    // The log: the first attempt in full, then one summary per 10 s.
    const QStringList lines = LinesAfter(log, 0);
    EXPECT_EQ(CountContaining(lines, "RTMP_Connect failed!"), 1);
    EXPECT_EQ(CountContaining(lines, "fireInputCheckoutActivity"), 1);
    EXPECT_EQ(CountContaining(lines, "connect failed, rtmp://127.0.0.1:"), 6);  // at 0, 10, 20, ... 50 s
    EXPECT_EQ(CountContaining(lines, "still failing"), 5);
    EXPECT_EQ(CountContaining(lines, "(still failing: 10 attempts in 11 s, retrying every 2000 ms)"), 1)
        << log.Text(ZV_LOG_WARNING).toStdString();
    EXPECT_LE(lines.size(), 15) << log.Text(ZV_LOG_WARNING).toStdString();
    // The operator is told once, with the address, not at each of the 34 attempts.
    ASSERT_EQ(notices.Texts().size(), 1) << notices.Texts().join('|').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^推流1连接失败，正在重试：rtmp://127\\.0\\.0\\.1:\\d+/live/\\*\\*\\*\\*$"))
                    .match(notices.Texts().first())
                    .hasMatch())
        << notices.Texts().first().toStdString() << " (the key masked)";
}

TEST(PushReconnectTest, APushBackFromATenSecondOutageRecordsCleanlyAfterFewAttemptsAndLines)
{
    platform::ManualClock clock(5000000);
    platform::ScopedTestClock useClock(&clock);
    zvtest::ProgramLog log;
    ScopedPushProject project("enc1", 320, 240);
    zvtest::NginxRtmpServer::Options options;
    options.recordUnique = true;
    zvtest::NginxRtmpServer nginx(options);
    nginx.Start();
    AttemptReports reports;
    zvtest::NoticeLine notices;

    const auto before = EncodePackets(320, 240, 25, 3.0, 10000);
    ZvRtmpOutputFilter filter(1, nginx.RtmpUrl("live", "cam"), "enc1", "", "", "");
    ASSERT_EQ(filter.Start(), 0);
    ZvRtmpSendThread& push = *filter.SendThread();
    FeedAll(filter, before);
    ASSERT_TRUE(nginx.WaitForPublishing("live", "cam", 10000));
    const qint64 firstPublishSecond = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(zvtest::WaitFor([&] { return filter.VideoQueueSize() == 0; }, 10000));

    // The server goes away; the push notices at its next sends.
    const int logMark = log.Text(ZV_LOG_WARNING).size();
    nginx.Stop();
    const int attemptsBefore = push.ReconnectCount();
    FeedAll(filter, Shifted(before, 3000));
    ASSERT_TRUE(zvtest::WaitFor([&] { return push.NextConnectAttemptMs() > clock.NowMs(); }, 10000));
    const uint64_t lost = clock.NowMs();

    // Ten seconds without a server.
    const std::vector<uint64_t> waits = DriveAttempts(clock, push, lost + 10000);
    const int outageAttempts = push.ReconnectCount() - attemptsBefore;
    EXPECT_LE(outageAttempts, 20);
    EXPECT_EQ(outageAttempts, 9);  // 0, 0, 0.25, 0.75, 1.75, 3.75, 5.75, 7.75, 9.75 s

    // The server is back: the push follows within the longest wait. (The outage runs on the test's
    // clock, in less than a real second: the second publish waits for the next wall-clock second,
    // which names its recording apart from the first.)
    ASSERT_TRUE(zvtest::WaitFor([&] { return QDateTime::currentSecsSinceEpoch() > firstPublishSecond; }, 3000));
    nginx.Start();
    clock.Set(lost + 10000);
    const uint64_t next = push.NextConnectAttemptMs();
    EXPECT_LE(next - clock.NowMs(), 2500u);
    clock.Set(next);
    ASSERT_TRUE(zvtest::WaitFor([&] { return push.ConnectionState() == 0; }, 10000));
    ASSERT_TRUE(nginx.WaitForPublishing("live", "cam", 10000));
    FeedAll(filter, Shifted(before, 6000));
    ASSERT_TRUE(zvtest::WaitFor([&] { return filter.VideoQueueSize() == 0; }, 10000));
    const QStringList lines = LinesAfter(log, logMark);
    // Read before the stop, which deletes the send thread.
    const int attemptsAfter = push.ReconnectCount();
    filter.Stop();
    ASSERT_TRUE(nginx.WaitForIdle("live", "cam", 10000));

    // Every failed attempt was reported.
    const std::vector<int> reported = reports.ReportedAttempts();
    for (int attempt = attemptsBefore + 1; attempt < attemptsAfter; ++attempt)
        EXPECT_NE(std::find(reported.begin(), reported.end(), attempt), reported.end()) << attempt;

    // Lost once, back once, and little in between.
    EXPECT_LE(lines.size(), 20) << lines.join('\n').toStdString();
    EXPECT_EQ(CountContaining(lines, "m_stRtmpPusher.sendH264Frame error.") +
                  CountContaining(lines, "m_stRtmpPusher.sendAacFrame error."),
              1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(CountContaining(lines, "RTMP_Connect failed!"), 1);
    EXPECT_EQ(CountContaining(lines, "connect failed, "), 1);
    EXPECT_EQ(CountContaining(lines, "reconnect succ, "), 1);
    EXPECT_EQ(CountContaining(lines, "(back after 9 failed attempts in 11 s)"), 1) << lines.join('\n').toStdString();
    // Told once that it is lost, once that it is back.
    EXPECT_EQ(notices.Starting(QStringLiteral("推流1连接失败，正在重试：rtmp://127.0.0.1:")), 1)
        << notices.Texts().join('|').toStdString();
    EXPECT_EQ(notices.Starting(QStringLiteral("推流1已连接：rtmp://127.0.0.1:")), 1);
    EXPECT_EQ(notices.Texts().size(), 2);

    // The stream after the outage is a clean recording of its own.
    const QStringList files = nginx.RecordedFiles("live");
    ASSERT_EQ(files.size(), 2);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        zvtest::FfprobeReader probe(file);
        EXPECT_EQ(probe.Video().codec, "h264");
        EXPECT_EQ(probe.Audio().codec, "aac");
        EXPECT_EQ(rectest::DecodeErrors(file), QString());
    }
    EXPECT_GT(zvtest::FfprobeReader(files[1]).Duration(), 2.0);
}

TEST(PushReconnectTest, AServerThatTakesTheConnectionButNotTheStreamIsPacedAndLoggedLikeOneThatIsDown)
{
    // The live push without its encoder's settings in the project, and the audio-only push
    // without a stream string, connect each time and cannot send their metadata.
    platform::ManualClock clock(2000000);
    platform::ScopedTestClock useClock(&clock);
    zvtest::ProgramLog log;
    {
        SCOPED_TRACE("live push");
        LoopbackRtmpServer server;
        ZvRtmpOutputFilter filter(1, server.Url("live", "key"), "enc1", "", "", "");
        ASSERT_EQ(filter.Start(), 0);
        ZvRtmpSendThread& push = *filter.SendThread();
        const uint64_t start = clock.NowMs();
        const int mark = log.Text(ZV_LOG_WARNING).size();
        const std::vector<uint64_t> waits = DriveAttempts(clock, push, start + 60000);
        EXPECT_EQ(push.ReconnectCount(), 34);
        EXPECT_EQ(server.Connections(), 34);
        ASSERT_GE(waits.size(), 5u);
        EXPECT_EQ(std::vector<uint64_t>(waits.begin(), waits.begin() + 5), (std::vector<uint64_t>{250, 500, 1000, 2000, 2000}));

        // The settings arrive: the next attempt publishes, and that is the return.
        ScopedPushProject project("enc1", 320, 240);
        clock.Set(push.NextConnectAttemptMs());
        // Connected once the metadata is out: the return is logged after it.
        ASSERT_TRUE(zvtest::WaitFor([&] { return push.ConnectionState() == 0 && push.NextConnectAttemptMs() == 0; }, 10000));
        ASSERT_TRUE(zvtest::WaitFor([&] { return log.Text(ZV_LOG_WARNING).contains("(back after "); }, 10000));
        const QStringList lines = LinesAfter(log, mark);
        filter.Stop();

        EXPECT_EQ(CountContaining(lines, "sendMetadate error.bFind == false"), 1) << lines.join('\n').toStdString();
        EXPECT_EQ(CountContaining(lines, "JRtmpPusher::connect succ"), 1);
        EXPECT_EQ(CountContaining(lines, "(metadata not sent; still failing: "), 5);
        EXPECT_EQ(CountContaining(lines, "reconnect succ, "), 2);  // the first attempt and the return
        EXPECT_EQ(CountContaining(lines, "(back after 34 failed attempts in 61 s)"), 1) << lines.join('\n').toStdString();
        EXPECT_LE(lines.size(), 15) << lines.join('\n').toStdString();
    }
    {
        SCOPED_TRACE("audio-only push");
        LoopbackRtmpServer server;
        ZvRtmpAudioOutputFilter filter(7, server.Url("live", "guest"), "");
        ASSERT_EQ(filter.Start(), 0);
        ZvRtmpAudioSendThread& push = *filter.SendThread();
        const uint64_t start = clock.NowMs();
        const int mark = log.Text(ZV_LOG_WARNING).size();
        DriveAttempts(clock, push, start + 60000);
        EXPECT_EQ(server.Connections(), 34);
        const QStringList lines = LinesAfter(log, mark);
        filter.Stop();

        EXPECT_EQ(CountContaining(lines, "sendMetadate error.strEncoderName.length <= 0"), 1) << lines.join('\n').toStdString();
        EXPECT_EQ(CountContaining(lines, "JRtmpPusher::connect succ"), 1);
        EXPECT_EQ(CountContaining(lines, "reconnect succ, "), 1);
        EXPECT_EQ(CountContaining(lines, "audio push connect failed, "), 5);
        EXPECT_EQ(CountContaining(lines, "(metadata not sent; still failing: "), 5);
        EXPECT_LE(lines.size(), 10) << lines.join('\n').toStdString();
    }
}

TEST(PushReconnectTest, AnAudioOnlyPushWhoseServerIsDownIsPacedAndLoggedOnce)
{
    platform::ManualClock clock(3000000);
    platform::ScopedTestClock useClock(&clock);
    zvtest::ProgramLog log;
    zvtest::NoticeLine notices;
    ZvRtmpAudioOutputFilter filter(7, RefusedUrl(), "localaudio");
    ASSERT_EQ(filter.Start(), 0);
    ZvRtmpAudioSendThread& push = *filter.SendThread();
    const uint64_t start = clock.NowMs();
    const std::vector<uint64_t> waits = DriveAttempts(clock, push, start + 60000);
    filter.Stop();

    // 34 attempts in a minute, as the live push: an immediate retry, then doubling up to 2 s.
    EXPECT_EQ(waits.size(), 33u);
    ASSERT_GE(waits.size(), 5u);
    EXPECT_EQ(std::vector<uint64_t>(waits.begin(), waits.begin() + 5), (std::vector<uint64_t>{250, 500, 1000, 2000, 2000}));
    const QStringList lines = LinesAfter(log, 0);
    EXPECT_EQ(CountContaining(lines, "RTMP_Connect failed!"), 1);
    EXPECT_EQ(CountContaining(lines, "audio push connect failed, rtmp://127.0.0.1:"), 6);
    EXPECT_EQ(CountContaining(lines, "(still failing: 10 attempts in 11 s)"), 1) << lines.join('\n').toStdString();
    EXPECT_LE(lines.size(), 12) << lines.join('\n').toStdString();
    ASSERT_EQ(notices.Texts().size(), 1) << notices.Texts().join('|').toStdString();
    EXPECT_TRUE(notices.Texts().first().startsWith(QStringLiteral("音频推流连接失败，正在重试：rtmp://127.0.0.1:")));
}

// A push whose server is gone queues the programme and thins its queue every few seconds: the log
// has the first drop in full, then one count at most every 10 s, and one line once the server is
// back and 600 packets came without a drop.
TEST(PushReconnectTest, AQueueThinnedWhileThePushFailsIsLoggedOnceThenCountedAndItsEndOnce)
{
    platform::ManualClock clock(6000000);
    platform::ScopedTestClock useClock(&clock);
    zvtest::ProgramLog log;
    ScopedPushProject project("enc1", 320, 240);
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    const QString url = nginx.RtmpUrl("live", "cam");
    nginx.Stop();  // the port refuses until the server comes back
    std::atomic<int> drops{0};
    QObject context;
    QObject::connect(EventManager::instance(), &EventManager::BeginLostData, &context,
                     [&](bool lost) { drops += lost ? 1 : 0; }, Qt::DirectConnection);
    ZvRtmpOutputFilter filter(1, url, "enc1", "", "", "");
    ASSERT_EQ(filter.Start(), 0);

    // A minute of programme, a second at a time, while nothing is sent.
    const auto second = EncodePackets(320, 240, 25, 1.0, 0);
    for (int s = 0; s < 60; ++s) {
        FeedAll(filter, Shifted(second, uint32_t(s) * 1000));
        clock.Advance(1000);
    }
    ASSERT_GE(drops.load(), 8);
    const int dropsWhileDown = drops.load();

    // The server is back; the queue is sent and then keeps up.
    nginx.Start();
    clock.Advance(ZvReconnectPacer::kMaxDelayMs);
    ASSERT_TRUE(zvtest::WaitFor([&] { return filter.SendThread()->ConnectionState() == 0; }, 10000));
    const QString end = QStringLiteral("ZvRtmpOutputFilter push 1 loses no more packets, after ");
    for (int s = 60; s < 75 && !log.Text(ZV_LOG_WARNING).contains(end); ++s) {
        ASSERT_TRUE(zvtest::WaitFor([&] { return filter.VideoQueueSize() < 100; }, 10000));
        FeedAll(filter, Shifted(second, uint32_t(s) * 1000));
    }
    filter.Stop();
    EXPECT_EQ(drops.load(), dropsWhileDown);

    const QStringList lines = LinesAfter(log, 0);
    const QString all = lines.join('\n');
    EXPECT_EQ(CountContaining(lines, "ZvRtmpOutputFilter Begin lost video"), 1) << all.toStdString();
    EXPECT_EQ(CountContaining(lines, "ZvRtmpOutputFilter end lost video"), 1);
    EXPECT_LE(CountContaining(lines, "ZvRtmpOutputFilter Begin lost audio"), 1);
    // One count at most every 10 s, each with more drops than the one before.
    static const QRegularExpression kCount(QStringLiteral("push 1 still losing packets: (\\d+) drops in (\\d+) s$"));
    int counts = 0;
    int lastDrops = 1;
    int lastSeconds = -10;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = kCount.match(line);
        if (!m.hasMatch())
            continue;
        ++counts;
        EXPECT_GT(m.captured(1).toInt(), lastDrops) << line.toStdString();
        EXPECT_GE(m.captured(2).toInt(), lastSeconds + 10) << line.toStdString();
        lastDrops = m.captured(1).toInt();
        lastSeconds = m.captured(2).toInt();
    }
    EXPECT_GE(counts, 3) << all.toStdString();
    EXPECT_LE(counts, 6) << all.toStdString();
    EXPECT_EQ(CountContaining(lines, end + QString::number(dropsWhileDown) + " drops in "), 1) << all.toStdString();
}

TEST(PushReconnectTest, LogLinesNameThePublishersOperations)
{
    zvtest::ProgramLog log;
    const QString refused = RefusedUrl();
    const char notH264[] = {0, 0, 1, 0x65, 0};
    const char adts[] = {char(0xFF), char(0xF1), 0x4C, char(0x80), 0x01, char(0xFF), char(0xFC), 0x21};
    {
        ZvRtmpPusher pusher;
        pusher.sendH264Frame(notH264, sizeof notH264, true, 0);
        pusher.sendAacFrame(adts, sizeof adts, 0);
        pusher.connect(refused.toStdString(), "", "", "");
    }
    {
        ZvRtmpAudioPusher audio;
        audio.connect(refused.toStdString());
    }
    {
        RtmpFilePusher speedTest;
        speedTest.sendH264Frame(notH264, sizeof notH264, true, 0);
    }
    {
        ZvRtmpOutputFilter filter(1, refused, "enc1", "", "", "");
        ASSERT_EQ(filter.Start(), 0);
        ASSERT_TRUE(zvtest::WaitFor([&] { return log.Text(ZV_LOG_WARNING).contains("connect failed, "); }, 10000));
        // More pictures than the line may hold: the queue is thinned.
        for (int i = 0; i < 202; ++i) {
            ZvFrameHolder p = MakePacket(ZV_MEDIA_VIDEO, uint32_t(i * 40), i == 150);
            filter.InputData(p);
        }
        filter.Stop();
    }

    // Source and operation of each line, as an operator searches for them.
    const struct {
        const char* text;
        const char* where;
    } table[] = {
        {"ERROR: not h264 frame", "ZvRtmpPusher:ZvRtmpPusher::sendH264Frame"},
        {"NULL == m_pstRtmp", "ZvRtmpPusher:ZvRtmpPusher::sendPacket"},
        {"sendPacket failed", "ZvRtmpPusher:ZvRtmpPusher::sendAacFrame"},
        {"ZvRtmpPusher::close", "ZvRtmpPusher:ZvRtmpPusher::close"},
        {"Push address is:127.0.0.1", "ZvRtmpPusher:LogInterfaceType"},
        {"RTMP_Connect failed!", "ZvRtmpPusher:ZvRtmpPusher::connect"},
        {"RTMP_Connect failed!", "ZvRtmpAudioPusher:ZvRtmpAudioPusher::connect"},
        {"ZvRtmpPusher::close", "ZvRtmpAudioPusher:ZvRtmpAudioPusher::close"},
        {"ERROR: not h264 frame", "RtmpFilePusher:RtmpFilePusher::sendH264Frame"},
        {"fireInputCheckoutActivity", "ZvRtmpSendThread:ZvRtmpSendThread::slotsSendFrame"},
        {"connect failed, rtmp://127.0.0.1:", "ZvRtmpSendThread:ZvRtmpSendThread::slotsSendFrame"},
        {"ZvRtmpOutputFilter Begin lost video", "ZvRtmpOutputFilter:ZvRtmpOutputFilter::InputData"},
        {"ZvRtmpOutputFilter end lost video", "ZvRtmpOutputFilter:ZvRtmpOutputFilter::InputData"},
    };
    const QString text = log.Text(ZV_LOG_WARNING);
    for (const auto& row : table) {
        const QRegularExpression line(QStringLiteral(" %1:\\d+\\] %2").arg(QRegularExpression::escape(row.where),
                                                                        QRegularExpression::escape(row.text)));
        EXPECT_TRUE(line.match(text).hasMatch()) << row.where << "] " << row.text << "\n" << text.toStdString();
    }
    // No line of a push carries the helper's name any more.
    EXPECT_FALSE(text.contains("ZvRtmpConnection")) << text.toStdString();
}
