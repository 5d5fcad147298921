// Clock and countdown layers: the count texts tick by tick, restarts, the clock
// formats against an injected local time, their JSON, and their item windows
// redrawing on a tick.
#include "cg/ZVCG.h"
#include "cg/ZVCGClock.h"
#include "cg/ZVCGTimer.h"
#include "tests/support/CgTestEnvironment.h"
#include "tests/support/WaitFor.h"
#include "ui/cg/CZvCGTimerWindow.h"
#include "ui/cg/ZVCGClockWindow.h"

#include <QJsonDocument>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Texts after each of `ticks` ticks, driven by hand (the layer's own timer
// needs an event loop, which these tests do not run).
QStringList Ticks(ZVCGTimer& timer, int ticks)
{
    QStringList texts;
    for (int i = 0; i < ticks; ++i) {
        timer.onTimer();
        texts << timer.GetText();
    }
    return texts;
}

// The injected local time for every clock of a test.
class InjectedTime {
public:
    explicit InjectedTime(const QDateTime& start) : m_now(start)
    {
        ZVCGClock::SetTimeSourceForTesting([this] { return m_now; });
    }
    ~InjectedTime() { ZVCGClock::SetTimeSourceForTesting({}); }
    void Advance(int seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

class ClockTimerLayerTest : public ::testing::Test {
protected:
    void SetUp() override { zvtest::ResetCgStore(); }
};

} // namespace

TEST_F(ClockTimerLayerTest, CountsTickByTick)
{
    struct Case {
        int start;
        int type;
        QStringList expected;
    };
    const Case cases[] = {
        {1, 1, {"1", "0", "0", "0"}},
        {0, 0, {"0", "0", "1", "1", "2"}},
        {100, 1, {"100", "99", "99", "98", "98"}},
        {100, 0, {"100", "100", "101", "101", "102"}},
        {-5, 1, {"0", "0", "0"}},
        {7, 3, {"7", "6", "6"}},                          // any code but 0 counts down
        {3000000, 1, {"3000000", "2999999", "2999999"}}, // beyond 32-bit milliseconds
    };
    for (const Case& c : cases) {
        ZVCGTimer timer(1);
        timer.SetTimerType(c.type == 1 ? 0 : 1); // make the next call a real change
        timer.SetTimerType(c.type);
        timer.SetTimerStart(c.start);
        EXPECT_EQ(Ticks(timer, c.expected.size()), c.expected) << c.start << " type " << c.type;
    }
}

TEST_F(ClockTimerLayerTest, NewTimerShowsNothingUntilItsFirstTick)
{
    ZVCGTimer timer(1);
    EXPECT_EQ(timer.GetType(), 5);
    EXPECT_EQ(timer.GetTimerStart(), 100);
    EXPECT_EQ(timer.GetTimerType(), 1);
    EXPECT_EQ(timer.GetText(), "");
    timer.onTimer();
    EXPECT_EQ(timer.GetText(), "100");
}

TEST_F(ClockTimerLayerTest, RestartsOnANewStartButNotOnTheSameDirection)
{
    ZVCGTimer timer(1);
    timer.SetTimerStart(10);
    Ticks(timer, 5); // 10 9 9 8 8 shown; the next shows 7
    timer.SetTimerType(1);
    EXPECT_EQ(Ticks(timer, 1), QStringList{"7"});
    timer.SetTimerStart(10); // same value: still a restart
    EXPECT_EQ(timer.GetText(), "10");
    EXPECT_EQ(Ticks(timer, 3), (QStringList{"10", "9", "9"}));
    timer.SetPlaying(false); // the page's start and stop restart it too
    EXPECT_EQ(Ticks(timer, 2), (QStringList{"10", "9"}));
}

TEST_F(ClockTimerLayerTest, TimerTicksByItselfEveryHalfSecond)
{
    ZVCGTimer timer(1);
    QSignalSpy ticks(&timer, &ZVCGTimer::signalOnTimer);
    QElapsedTimer clock;
    clock.start();
    // A second timer of the same event loop ticks every whole second beside it: the layer ticks
    // about twice for each of its ticks, so a layer ticking once a second falls behind. Timers
    // of one loop that are overdue fire once each, so a stalled loop costs the layer a tick or
    // two at most, never the lead.
    QTimer seconds;
    QList<int> layerTicksAtSecond;
    QObject::connect(&seconds, &QTimer::timeout, [&] { layerTicksAtSecond << ticks.count(); });
    seconds.start(1000);
    ASSERT_TRUE(zvtest::WaitFor([&] { return ticks.count() >= 2; }, 5000));
    EXPECT_EQ(timer.GetText(), "99");
    // Five ticks take at least two seconds (four half-second steps after the first; a coarse
    // timer may fire up to 5 % early): the count never runs fast. Each second shows twice.
    ASSERT_TRUE(zvtest::WaitFor([&] { return ticks.count() >= 5; }, 10000));
    EXPECT_GE(clock.elapsed(), 4 * 475);
    EXPECT_EQ(timer.GetText(), "98");
    // Nor slow: by the third whole second the layer has ticked five or six times.
    ASSERT_TRUE(zvtest::WaitFor([&] { return layerTicksAtSecond.size() >= 3; }, 10000));
    EXPECT_GE(layerTicksAtSecond.at(2), 5) << "ticks by the first three seconds: " << layerTicksAtSecond.at(0) << " "
                                           << layerTicksAtSecond.at(1) << " " << layerTicksAtSecond.at(2);
}

TEST_F(ClockTimerLayerTest, TimerJsonNestsTheTextAndRestartsOnReading)
{
    ZVCGTimer timer(1);
    timer.SetTimerStart(42);
    timer.SetTimerType(0);
    timer.SetColor(QColor("#00ff00"));
    const QJsonObject layer = timer.ToLayerJson();
    const QJsonObject advanced = layer.value("AdvancedSet").toObject();
    EXPECT_EQ(advanced.value("timerstart").toInt(), 42);
    EXPECT_EQ(advanced.value("timertype").toInt(), 0);
    EXPECT_EQ(advanced.value("wordset").toObject().value("colour").toString(), "#00ff00");
    EXPECT_EQ(advanced.value("wordset").toObject().value("Word").toString(), "42");

    QJsonObject stored = layer;
    QJsonObject storedAdvanced = advanced;
    QJsonObject word = advanced.value("wordset").toObject();
    word.insert("Word", "stale text");
    storedAdvanced.insert("wordset", word);
    storedAdvanced.insert("timerstart", 5);
    stored.insert("AdvancedSet", storedAdvanced);
    ZVCGTimer read(2);
    Ticks(read, 3);
    read.FromLayerJson(stored);
    EXPECT_EQ(read.GetTimerStart(), 5);
    EXPECT_EQ(read.GetTimerType(), 0);
    EXPECT_EQ(read.GetColor(), QColor("#00ff00"));
    EXPECT_EQ(read.GetText(), "5");
    EXPECT_EQ(Ticks(read, 3), (QStringList{"5", "5", "6"}));

    ZVCGTimer empty(3);
    QJsonObject bare;
    bare.insert("AdvancedSet", QJsonObject{{"wordset", word}});
    empty.FromLayerJson(bare);
    EXPECT_EQ(empty.GetTimerStart(), 0);
    EXPECT_EQ(empty.GetTimerType(), 0);
}

TEST_F(ClockTimerLayerTest, ClockFormats)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(9, 5, 3));
    EXPECT_EQ(ZVCGClock::FormatClock(at, 0), "2026-03-04 09:05:03 ");
    EXPECT_EQ(ZVCGClock::FormatClock(at, 1), "2026-03-04 ");
    EXPECT_EQ(ZVCGClock::FormatClock(at, 2), " 09:05:03 ");
    EXPECT_EQ(ZVCGClock::FormatClock(at, 9), "2026-03-04 09:05:03 ");
    EXPECT_EQ(ZVCGClock::FormatClock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), 2), " 23:59:59 ");
}

TEST_F(ClockTimerLayerTest, ClockTicksAgainstTheInjectedTime)
{
    InjectedTime time(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 3)));
    ZVCGClock clock(1);
    EXPECT_EQ(clock.GetType(), 6);
    EXPECT_EQ(clock.GetText(), "2026-03-04 09:05:03 ");
    clock.SetClockType(2);
    EXPECT_EQ(clock.GetText(), " 09:05:03 ");
    time.Advance(1);
    EXPECT_EQ(clock.GetText(), " 09:05:03 "); // until the tick
    QSignalSpy ticks(&clock, &ZVCGClock::signalOnTimer);
    clock.onTimer();
    EXPECT_EQ(clock.GetText(), " 09:05:04 ");
    EXPECT_EQ(ticks.count(), 1);
    time.Advance(86400);
    clock.SetClockType(1);
    EXPECT_EQ(clock.GetText(), "2026-03-05 ");
}

TEST_F(ClockTimerLayerTest, ReadingAClockReplacesItsStoredText)
{
    InjectedTime time(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 3)));
    ZVCGClock clock(1);
    QJsonObject word = ZVCGClock(9).ToLayerJson().value("AdvancedSet").toObject().value("wordset").toObject();
    word.insert("Word", "yesterday");
    QJsonObject layer;
    layer.insert("AdvancedSet", QJsonObject{{"clocktype", 2}, {"wordset", word}});
    clock.FromLayerJson(layer);
    EXPECT_EQ(clock.GetClockType(), 2);
    EXPECT_EQ(clock.GetText(), " 09:05:03 ");
    const QJsonObject written = clock.ToLayerJson().value("AdvancedSet").toObject();
    EXPECT_EQ(written.value("clocktype").toInt(), 2);
    EXPECT_EQ(written.value("wordset").toObject().value("Word").toString(), " 09:05:03 ");
}

TEST_F(ClockTimerLayerTest, WindowsRedrawOnEveryTick)
{
    InjectedTime time(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 3)));
    ZVCG page(1, "page");
    page.CreateCanvas();
    auto* clock = static_cast<ZVCGClock*>(page.AddLayer(6, ZVCGLayerParam()));
    auto* timer = static_cast<ZVCGTimer*>(page.AddLayer(5, ZVCGLayerParam()));
    ASSERT_TRUE(clock && timer);
    auto* clockWindow = qobject_cast<ZVCGClockWindow*>(clock->GetWindow());
    auto* timerWindow = qobject_cast<CZvCGTimerWindow*>(timer->GetWindow());
    ASSERT_TRUE(clockWindow && timerWindow);

    timer->onTimer();
    const QImage clockBefore = clockWindow->CopyImage();
    const QImage timerBefore = timerWindow->CopyImage();
    time.Advance(1);
    clock->onTimer();
    timer->onTimer();
    timer->onTimer();
    // The slots ran straight away (same thread): the rendered pictures are new.
    QImage clockAfter;
    QImage timerAfter;
    {
        clockAfter = clockWindow->CopyImage();
        timerAfter = timerWindow->CopyImage();
    }
    EXPECT_NE(clockBefore, clockAfter);
    EXPECT_NE(timerBefore, timerAfter);
    EXPECT_FALSE(clockAfter.isNull());
    page.DestroyCanvas();
}
