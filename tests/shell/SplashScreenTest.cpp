// The splash screen's progress steps, its process-wide step counter and its finish, on the real
// widget with short minimum display times.
#include "shell/ZVSplashScreen.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts as the program does: the step counter and the step interval belong to the
// process, and an earlier test's splash would have moved them on.
class SplashScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ZVSplashScreen::ResetProcessProgressForTesting(); }
};

// Lets timers run until the step counter reaches `count`; false when a minute passes first.
bool PumpUntilCounter(int count)
{
    QElapsedTimer t;
    t.start();
    while (ZVSplashScreen::StepCounter() < count && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return ZVSplashScreen::StepCounter() >= count;
}

// Lets timers run until a marker timer, started now and due after a step timer of up to
// `longestStepMs` would be, has fired: any such step has run by then, however busy the machine.
void PumpPastAStepOf(int longestStepMs)
{
    bool marked = false;
    QTimer::singleShot(longestStepMs * 11 / 10 + 50, Qt::PreciseTimer, [&] { marked = true; });
    while (!marked)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

TEST_F(SplashScreenTest, SplashesMadeInOneSecondDrawTheSameSortedSteps)
{
    std::unique_ptr<ZVSplashScreen> a, b;
    QTime before, after;
    do {
        before = QTime::currentTime();
        a = std::make_unique<ZVSplashScreen>(300);
        b = std::make_unique<ZVSplashScreen>(300);
        after = QTime::currentTime();
    } while (before.second() != after.second());
    EXPECT_EQ(a->ProgressSteps(), b->ProgressSteps());
    ASSERT_EQ(a->ProgressSteps().size(), 50);
    EXPECT_TRUE(std::is_sorted(a->ProgressSteps().begin(), a->ProgressSteps().end()));
    for (int step : a->ProgressSteps()) {
        EXPECT_GE(step, 0);
        EXPECT_LT(step, 100);
    }
    EXPECT_FALSE(a->IsShown());
    EXPECT_EQ(a->StatusText(), "正在加载中...");
}

TEST_F(SplashScreenTest, ARunCreepsThroughFortyEightStepsAndFinishShowsCompletion)
{
    ZVSplashScreen splash(200); // 2 ms per unit of progress
    const QList<int> steps = splash.ProgressSteps();
    splash.Start();
    EXPECT_TRUE(splash.IsShown());
    // The first step shows at once; steps of equal value may follow while the splash appears.
    ASSERT_GE(ZVSplashScreen::StepCounter(), 1);
    EXPECT_EQ(splash.ProgressValue(), steps.at(ZVSplashScreen::StepCounter() - 1));

    const qint64 waited = splash.WaitMinimumTime(-1);
    EXPECT_GE(waited, 200);
    ASSERT_TRUE(PumpUntilCounter(48)) << ZVSplashScreen::StepCounter();
    PumpPastAStepOf(200); // no 49th step follows (none waits longer than the minimum time)
    EXPECT_EQ(ZVSplashScreen::StepCounter(), 48);
    EXPECT_EQ(splash.ProgressValue(), steps.at(47));

    QElapsedTimer finish;
    finish.start();
    splash.Finish();
    EXPECT_GE(finish.elapsed(), 500);
    EXPECT_EQ(splash.ProgressValue(), 100);
    EXPECT_EQ(splash.StatusText(), "加载完成!");
    EXPECT_FALSE(splash.IsShown());
}

TEST_F(SplashScreenTest, AStepDueAfterFinishChangesNothing)
{
    ZVSplashScreen splash(3000); // 30 ms per unit: the second step is still pending at Finish
    splash.Start();
    EXPECT_EQ(splash.ProgressValue(), splash.ProgressSteps().first()); // the smallest value, at once
    const int counter = ZVSplashScreen::StepCounter();
    const int pendingStepMs = 30 * (splash.ProgressSteps().at(counter) - splash.ProgressSteps().at(counter - 1));
    splash.Finish();
    PumpPastAStepOf(pendingStepMs);
    EXPECT_EQ(ZVSplashScreen::StepCounter(), counter);
    EXPECT_EQ(splash.ProgressValue(), 100);
}

TEST_F(SplashScreenTest, TheStepCounterCarriesOverToTheNextRunAndStops)
{
    ZVSplashScreen first(100);
    first.Start();
    ASSERT_TRUE(PumpUntilCounter(48)) << ZVSplashScreen::StepCounter();
    first.Finish();
    ASSERT_EQ(ZVSplashScreen::StepCounter(), 48);

    ZVSplashScreen second(100);
    second.Start(); // continues at step 48: one value, no further step scheduled
    EXPECT_EQ(second.ProgressValue(), second.ProgressSteps().at(48));
    EXPECT_EQ(ZVSplashScreen::StepCounter(), 49);
    PumpPastAStepOf(100);
    EXPECT_EQ(ZVSplashScreen::StepCounter(), 49);
    second.Finish();
    second.Start();
    EXPECT_EQ(ZVSplashScreen::StepCounter(), 50);
    EXPECT_EQ(second.ProgressValue(), second.ProgressSteps().at(49));
    second.Start(); // past the 50 steps: only Start's reset shows, nothing reads beyond
    EXPECT_EQ(ZVSplashScreen::StepCounter(), 51);
    EXPECT_EQ(second.ProgressValue(), 0);
    second.Finish();
}

} // namespace
