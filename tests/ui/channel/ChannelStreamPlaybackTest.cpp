// The channel strip playing a network stream through nginx: a stream failure told only while the
// strip still has the stream, a publisher that goes away and comes back, every reopen logged with
// its cause, a publisher killed and published again at once, a stream slower than real time, and a
// buffer changed while the stream plays.

#include "tests/ui/channel/ChannelPlaybackFixture.h"

#include "input/CInputRtmpUrlSource.h"

#include <QTime>

namespace {

using namespace channeltest;

// The thread ids of the log lines of `log` that hold `statement` ("W20261215 14:03:07.123456  4321
// File:Class::Method:33] text").
QStringList StoppingThreads(const QString& log, const QString& statement)
{
    static const QRegularExpression kPrefix(QStringLiteral("^[IWEF]\\d+ \\S+ +(\\d+) "));
    QStringList threads;
    for (const QString& line : log.split(QLatin1Char('\n')))
        if (line.contains(statement)) {
            const QRegularExpressionMatch m = kPrefix.match(line);
            threads << (m.hasMatch() ? m.captured(1) : QStringLiteral("?"));
        }
    return threads;
}

// The monitor sees a stream fail off the GUI thread, and the notice goes to the GUI thread to be
// told. Had the strip let the stream go before it got there (the GUI thread busy until after a
// close), it would tell of a source the strip no longer has, and stand on the notice line for
// good: it is not told.
TEST_F(ChannelPlayback, AStreamFailureThatComesThroughAfterTheStreamWasLetGoIsNotTold)
{
    const QString nobody = QStringLiteral("rtmp://127.0.0.1:%1/live/gone").arg(zvtest::LoopbackPort::Pick());
    zvtest::ProgramLog log;
    zvtest::NoticeLine notices;
    RunMenu(3, nobody);
    // No event runs on the GUI thread from here to the close: the monitor's log line of the failure
    // comes just before its notice.
    const QString failed = QStringLiteral("channel 1: network stream %1 failed").arg(MaskUrl(nobody));
    QElapsedTimer waited;
    waited.start();
    while (log.Count(failed, ZV_LOG_WARNING) == 0 && waited.elapsed() < 30000)
        QThread::msleep(10);
    ASSERT_EQ(log.Count(failed, ZV_LOG_WARNING), 1) << "the stream never failed";
    m_strip->SlotsCloseSource();
    ASSERT_TRUE(WaitFor([&] { return m_strip->RetiredSourceCount() == 0; }, 10000));
    EXPECT_EQ(notices.Starting(QStringLiteral("通道1：网络流")), 0) << notices.Texts().join('|').toStdString();
}

TEST_F(ChannelPlayback, NetworkStreamPlaysAgainWhenItsPublisherReturns)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    const QString clip = Clip(QStringLiteral("live.mp4"), 4);
    zvtest::FfmpegStreamer publisher;
    publisher.Start(clip, nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam1")));
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam1"), 10000));
    const QString url = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam1"));

    // Reloads run on the GUI thread, whoever asked for them.
    std::atomic<int> reloadsOffGui{0}, reloads{0};
    QObject receiver;
    QObject::connect(
        EventManager::instance(), &EventManager::NotifyMixAudioClearData, &receiver,
        [&](qlonglong, qlonglong) {
            ++reloads;
            if (QThread::currentThread() != qApp->thread())
                ++reloadsOffGui;
        },
        Qt::DirectConnection);

    zvtest::NoticeLine notices;
    RunMenu(3, url);
    EXPECT_EQ(m_strip->GetSourceType(), 3);
    EXPECT_EQ(m_strip->PlayList(), QList<QString>{url});
    EXPECT_TRUE(m_strip->RecordButton()->isEnabled());
    ASSERT_TRUE(PicturesFlow(15000));
    EXPECT_TRUE(notices.Texts().isEmpty()) << notices.Texts().join('|').toStdString();

    // The publisher goes away: nothing comes any more.
    publisher.Stop();
    ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), QStringLiteral("cam1"), 10000));
    // The strip tries to reconnect while nothing comes (a reload at most every few seconds):
    // between its first and its second try no picture arrives.
    const int reloadsAtStop = reloads.load();
    ASSERT_TRUE(WaitFor([&] { return reloads.load() > reloadsAtStop; }, 20000)) << "the strip never tried again";
    const int stalled = m_tap.pictures;
    ASSERT_TRUE(WaitFor([&] { return reloads.load() > reloadsAtStop + 1; }, 20000)) << "the strip tried only once";
    EXPECT_LE(m_tap.pictures - stalled, 2);
    // Told once, not at every try, as a stream that broke off.
    const QString failing = QStringLiteral("通道1：网络流中断，正在重新连接：") + url.section(QLatin1Char('/'), 0, -2);
    EXPECT_EQ(notices.Starting(failing), 1) << notices.Texts().join('|').toStdString();
    EXPECT_EQ(notices.Texts().size(), 1);

    // It comes back: the strip reconnects by itself within a few reload periods.
    zvtest::FfmpegStreamer again;
    again.Start(clip, url);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam1"), 10000));
    EXPECT_TRUE(PicturesFlow(20000));
    // And once that it is back.
    EXPECT_TRUE(WaitFor([&] { return notices.Starting(QStringLiteral("通道1：网络流已连接：")) == 1; }, 10000))
        << notices.Texts().join('|').toStdString();
    EXPECT_EQ(notices.Starting(failing), 1);
    EXPECT_GE(reloads.load(), 1);
    EXPECT_EQ(reloadsOffGui.load(), 0);
    EXPECT_EQ(m_strip->GetSourceType(), 3);
    EXPECT_EQ(m_strip->SourceInfo().m_strPath, url);

    // The record button only switches the stream's own recording: no encoder is built.
    m_strip->RecordButton()->click();
    EXPECT_TRUE(m_strip->IsRecording());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("mp4-1")), nullptr);
    m_strip->RecordButton()->click();
    EXPECT_FALSE(m_strip->IsRecording());

    // Opening the same address with the same settings keeps the stream running.
    RunMenu(3, url);
    EXPECT_FALSE(m_strip->IsSourceEmpty());
    EXPECT_TRUE(PicturesFlow());
    // Closing a network source hands it to the retire thread, which stops it: the stop, which
    // may wait on the network, never runs on the GUI thread (the log line of each statement
    // names the thread that wrote it).
    zvtest::ProgramLog log;
    m_strip->SlotsCloseSource();
    EXPECT_TRUE(m_strip->IsSourceEmpty());
    EXPECT_TRUE(WaitFor([&] { return m_strip->RetiredSourceCount() == 0; }, 10000));
    const QStringList stops = StoppingThreads(log.Text(), QStringLiteral("CInputRtmpUrlSource StopService"));
    ASSERT_FALSE(stops.isEmpty()) << "the source was never stopped";
    EXPECT_FALSE(stops.contains(QString::number(::syscall(SYS_gettid)))) << "stopped on the GUI thread";
}

// Whoever has a stream reopened, the log says why: the operator (the menu's reload), the
// channel's player (its sound came far too late, again and again), the source itself (its
// stream ended). The notice line names the cause too: the stream came late, or broke off.
TEST_F(ChannelPlayback, EveryReopenOfAStreamIsLoggedWithItsCause)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    const QString url = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam1"));
    zvtest::FfmpegStreamer publisher;
    publisher.Start(Clip(QStringLiteral("live.mp4"), 4), url);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam1"), 10000));
    zvtest::ProgramLog log;
    RunMenu(3, url);
    ASSERT_TRUE(PicturesFlow(15000));

    const QString reopening = QStringLiteral("channel 1: reopening its source %1: ").arg(MaskUrl(url));
    auto lastCause = [&] {
        const QString text = log.Text(ZV_LOG_WARNING);
        const int at = text.lastIndexOf(reopening);
        return at < 0 ? QString() : text.mid(at + reopening.size()).section(QLatin1Char('\n'), 0, 0);
    };
    struct Case {
        const char* who;
        std::function<void()> act;
        QStringList causes; // one of them
        QString notice;     // empty: none
    };
    const QString where = QStringLiteral("：") + MaskUrl(url).section(QLatin1Char('/'), 0, -2);
    const Case cases[] = {
        {"operator", [&] { m_strip->SlotsReloadSourceHand(); }, {QStringLiteral("the operator asked for it")}, {}},
        {"player", [] { emit EventManager::instance()->NotifyReloadUrl(1); },
         {QStringLiteral("its sound came more than 500 ms late 201 times in a row")},
         QStringLiteral("通道1：网络流延迟过大，正在重新连接")},
        {"source",
         [&] {
             publisher.Stop();
             ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), QStringLiteral("cam1"), 10000));
         },
         {QStringLiteral("the server sent nothing for "), QStringLiteral("the stream ended"),
          QStringLiteral("reading failed: ")},
         QStringLiteral("通道1：网络流中断，正在重新连接")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        ASSERT_TRUE(PicturesFlow(15000)) << "the stream plays before";
        zvtest::NoticeLine notices;
        const int before = log.Count(reopening, ZV_LOG_WARNING);
        c.act();
        ASSERT_TRUE(WaitFor([&] { return log.Count(reopening, ZV_LOG_WARNING) > before; }, 20000))
            << "reopened without a word";
        const QString cause = lastCause();
        EXPECT_TRUE(std::any_of(c.causes.begin(), c.causes.end(), [&](const QString& k) { return cause.startsWith(k); }))
            << cause.toStdString();
        if (c.notice.isEmpty())
            EXPECT_TRUE(notices.Texts().isEmpty()) << notices.Texts().join('|').toStdString();
        else
            EXPECT_TRUE(WaitFor([&] { return notices.Starting(c.notice + where) == 1; }, 5000))
                << notices.Texts().join('|').toStdString();
    }
}

// A server that stands still is reopened with the silence it waited out: its buffer plays out,
// the source waits until nothing has been played for 5 s, and the channel gives a stream that
// comes again on the open connection a while before it reopens. The figure of the reopen's line is
// the time since the server last sent anything, whatever the buffer, not the 5 s of the rule.
TEST_F(ChannelPlayback, TheReopenOfAServerThatStandsStillSaysHowLongItSentNothing)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    const QString url = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam1"));
    zvtest::FfmpegStreamer publisher;
    publisher.Start(Clip(QStringLiteral("live.mp4"), 4), url);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam1"), 10000));
    static const QRegularExpression kLine(
        QStringLiteral("^W\\d+ (\\d\\d:\\d\\d:\\d\\d\\.\\d{3})\\d* .*channel 1: reopening its source \\S+: "
                       "the server sent nothing for (\\d+) ms"),
        QRegularExpression::MultilineOption);
    for (const int bufferMs : {500, 3000}) {
        SCOPED_TRACE(bufferMs);
        zvtest::ProgramLog log;
        RunMenuWith(3, [&](QWidget* modal) {
            auto* dialog = qobject_cast<ZVNetFlowInputDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->SetUrl(url);
            dialog->SetBufferTime(bufferMs);
            dialog->SetStreamType(1);
            dialog->m_pSureButton->click();
        });
        ASSERT_EQ(m_strip->SourceInfo().m_iBufferMs, bufferMs);
        ASSERT_TRUE(PicturesFlow(15000));
        const QTime still = QTime::currentTime();
        nginx.Pause();
        QRegularExpressionMatch line;
        const bool reopened = WaitFor([&] { return (line = kLine.match(log.Text(ZV_LOG_WARNING))).hasMatch(); }, 30000);
        nginx.Resume();
        ASSERT_TRUE(reopened) << log.Text(ZV_LOG_WARNING).toStdString();
        // The line's time of day (a midnight between counts a day).
        const QTime at = QTime::fromString(line.captured(1), QStringLiteral("HH:mm:ss.zzz"));
        const qint64 waited = (still.msecsTo(at) + 86400000) % 86400000;
        const qint64 said = line.captured(2).toLongLong();
        EXPECT_NEAR(double(said), double(waited), 250.0) << line.captured(0).toStdString();
        // The buffer played out first; nothing was played for 5 s after it.
        EXPECT_GT(said, bufferMs + CInputRtmpUrlSource::kStandStillMs) << line.captured(0).toStdString();
        m_strip->SlotsCloseSource();
        ASSERT_TRUE(WaitFor([&] { return m_strip->RetiredSourceCount() == 0; }, 10000));
    }
}

// Ten times, a publisher dies (SIGKILL) and another publishes again at once on the same name,
// its stream beginning a while later (an encoder starting on a busy machine: from 5 to 9.5 s after
// the kill, so that in some rounds it begins before the source says the server sends nothing,
// in some after the source said so and before the channel reopens it, in some after the reopen).
// The channel stays connected to the server, and the new stream comes on that connection: once it
// has come, the channel plays it without reopening its source (a reopen that the source asked for
// while nothing came is dropped when the new stream plays), and a reopen made before it came says
// that the stream stopped coming.
TEST_F(ChannelPlayback, APublisherKilledAndPublishedAgainAtOncePlaysOnTheOpenConnection)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    const QString url = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam1"));
    const QString clip = Clip(QStringLiteral("live.mp4"), 4);
    auto publisher = std::make_unique<zvtest::FfmpegStreamer>();
    publisher->Start(clip, url);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam1"), 10000));
    zvtest::ProgramLog log;
    RunMenu(3, url);
    ASSERT_TRUE(PicturesFlow(15000));

    const QString reopening = QStringLiteral("channel 1: reopening its source ");
    const QString cameAgain = QStringLiteral("channel 1: the stream's times went back");
    const QStringList stopped = {QStringLiteral("the server sent nothing for "),
                                 QStringLiteral("the stream ended"), QStringLiteral("reading failed: ")};
    for (int round = 0; round < 10; ++round) {
        const int startsAfterMs = 5000 + 500 * round;
        SCOPED_TRACE(startsAfterMs);
        const int logged = log.Text(ZV_LOG_WARNING).size();
        publisher->Kill();
        publisher = std::make_unique<zvtest::FfmpegStreamer>();
        QTest::qWait(startsAfterMs);
        publisher->Start(clip, url);
        // The new publisher plays, and goes on playing for longer than a reopen already asked
        // for would take to come.
        ASSERT_TRUE(PicturesFlow(30000)) << "the new publisher never played";
        const int playing = m_tap.pictures;
        ASSERT_TRUE(WaitFor([&] { return m_tap.pictures >= playing + (ZVChannel::kReloadWaitMs + 1000) / 40; }, 30000));
        const QString text = log.Text(ZV_LOG_WARNING).mid(logged);
        const int came = text.indexOf(cameAgain);
        for (int at = text.indexOf(reopening); at >= 0; at = text.indexOf(reopening, at + 1)) {
            EXPECT_TRUE(came < 0 || at < came) << "reopened after the new stream came on the open connection:\n"
                                               << text.toStdString();
            const QString cause = text.mid(at).section(QLatin1Char('\n'), 0, 0).section(QStringLiteral(": "), 2, -1);
            EXPECT_TRUE(std::any_of(stopped.begin(), stopped.end(), [&](const QString& s) { return cause.startsWith(s); }))
                << cause.toStdString();
        }
    }
}

// A publisher that cannot keep real time (a loaded encoder sending four fifths or two fifths of
// real time) leaves a channel later and later behind the stream's own times. The channel plays on
// from where the stream is: its pictures keep coming, the player passes on all the sound the source
// hands it, and it is never reopened for coming late. An RTMP source meets the late frames itself
// (its release clock goes back to them, so the player gets them on time); a stream its player
// paces (HTTP-FLV) is met by the player (its time line moves later).
TEST_F(ChannelPlayback, AStreamSlowerThanRealTimePlaysOnWithoutBeingReopened)
{
    struct Case {
        const char* what;
        bool rtmp;    // else HTTP-FLV
        double rate;  // of real time
    } cases[] = {
        {"RTMP at four fifths", true, 0.8},
        {"RTMP at two fifths", true, 0.4},
        {"HTTP-FLV at four fifths", false, 0.8},
    };
    const QString clip = Clip(QStringLiteral("live.mp4"), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::FfmpegStreamer::Options slow;
        slow.readRate = c.rate;
        nettest::LiveStream stream(c.rtmp ? nettest::Peer::Rtmp : nettest::Peer::HttpFlv, clip, slow);
        zvtest::ProgramLog log;
        zvtest::NoticeLine notices;
        // What the source hands the channel, beside what its player passes on.
        channeltest::PictureTap delivered;
        struct OnInput {
            explicit OnInput(ZvFilter* tap) : tap(tap)
            {
                ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("input"), 1, tap);
            }
            ~OnInput() { ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("input"), 1, tap); }
            ZvFilter* tap;
        } onInput(&delivered);
        RunMenu(3, stream.Url());
        ASSERT_TRUE(PicturesFlow(15000));

        // Twenty seconds: the buffer runs out after a few, and from then on every frame comes late.
        QElapsedTimer watch;
        watch.start();
        int last = m_tap.pictures;
        qint64 lastMove = watch.elapsed();
        qint64 longestStill = 0;
        const int start = m_tap.pictures;
        const qint64 soundAtStart = m_tap.soundBytes;
        const qint64 deliveredAtStart = delivered.soundBytes;
        while (watch.elapsed() < 20000) {
            QTest::qWait(50);
            if (m_tap.pictures != last) {
                last = m_tap.pictures;
                lastMove = watch.elapsed();
            }
            longestStill = std::max(longestStill, watch.elapsed() - lastMove);
        }
        EXPECT_EQ(log.Count(QStringLiteral("channel 1: reopening its source"), ZV_LOG_WARNING), 0)
            << log.Text(ZV_LOG_WARNING).right(3000).toStdString();
        EXPECT_TRUE(notices.Texts().isEmpty()) << notices.Texts().join('|').toStdString();
        // The stream's rate of pictures (25 a second) on average, none held for long, and its sound.
        EXPECT_GE(m_tap.pictures - start, int(c.rate * 25 * 20 * 0.9));
        EXPECT_LT(longestStill, 1000);
        const double played = double(m_tap.soundBytes - soundAtStart) / (48000 * 4);
        const double handed = double(delivered.soundBytes - deliveredAtStart) / (48000 * 4);
        EXPECT_GE(handed, c.rate * 20 * 0.9) << "seconds of sound handed to the channel in 20 s";
        EXPECT_GE(played, handed * 0.95) << "seconds of sound played of " << handed << " handed on";
        m_strip->SlotsCloseSource();
        ASSERT_TRUE(WaitFor([&] { return m_strip->RetiredSourceCount() == 0; }, 10000));
    }
}

// The operator changes a playing stream's buffer in the network dialog: the strip keeps its source
// and hands it the new buffer, instead of closing and opening it again (which stood the programme
// still and silent for seconds).
TEST_F(ChannelPlayback, ABufferChangedOnAPlayingStreamKeepsItsSource)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    const QString url = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam1"));
    zvtest::FfmpegStreamer publisher;
    publisher.Start(Clip(QStringLiteral("live.mp4"), 4), url);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam1"), 10000));
    auto answer = [&](int bufferMs) {
        return [&url, bufferMs](QWidget* modal) {
            auto* dialog = qobject_cast<ZVNetFlowInputDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->SetUrl(url);
            dialog->SetBufferTime(bufferMs);
            dialog->SetStreamType(1);
            dialog->m_pSureButton->click();
        };
    };
    RunMenuWith(3, answer(1500));
    ASSERT_TRUE(PicturesFlow(15000));
    zvtest::ProgramLog log;
    RunMenuWith(3, answer(500));
    EXPECT_EQ(m_strip->SourceInfo().m_iBufferMs, 500);
    EXPECT_TRUE(PicturesFlow(2000));
    const QString text = log.Text(ZV_LOG_WARNING);
    EXPECT_TRUE(text.contains(QStringLiteral("channel 1: its buffer changes from 1500 to 500 ms"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("CInputRtmpUrlSource StopService"))) << text.toStdString();
    EXPECT_EQ(m_strip->RetiredSourceCount(), 0);
}

} // namespace
