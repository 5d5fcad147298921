// Statements that repeat per picture, packet or clock step: written once a second at most, with
// the count of what was not written, into the real log files of a temporary program folder.
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "platform/ZvClock.h"

#include "tests/support/ProgramLog.h"

#include <glog/logging.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// One fault, as a filter's step would log it.
void Fault(int value)
{
    ZVLOG_WARNING_REPEATED("scaler failed for picture %d", value);
}

// Another statement, to see that each one counts on its own.
void OtherFault()
{
    ZVLOG_ERROR_REPEATED("encoder refused a picture");
}

int g_evaluations = 0;
int Evaluated()
{
    return ++g_evaluations;
}

void FaultWithCostlyArgument()
{
    ZVLOG_WARNING_REPEATED("costly %d", Evaluated());
}

// The lines that hold `needle`, read from the WARNING file (it holds the warnings and errors and
// is written through at every line) without a flush: a flush writes every count at once.
QStringList LinesWith(const zvtest::ProgramLog&, const QString& needle)
{
    QFile file(QString::fromStdString(ZvLogFilePath(ZV_LOG_WARNING)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList found;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (line.contains(needle))
            found << line;
    return found;
}

// The same after a flush.
QStringList FlushedLinesWith(const zvtest::ProgramLog& log, const QString& needle)
{
    QStringList found;
    for (const QString& line : log.Text(ZV_LOG_WARNING).split('\n'))
        if (line.contains(needle))
            found << line;
    return found;
}

// The occurrences a line stands for: itself (unless it is a summary) plus its count.
uint64_t Occurrences(const QString& line)
{
    static const QRegularExpression counted(QStringLiteral("\\[(?:and )?(\\d+) more"));
    const QRegularExpressionMatch m = counted.match(line);
    const uint64_t more = m.hasMatch() ? m.captured(1).toULongLong() : 0;
    return more + (line.contains(QStringLiteral("] [")) ? 0 : 1);
}

class RepeatedLogTest : public ::testing::Test
{
protected:
    platform::ManualClock clock{100000};
    platform::ScopedTestClock scopedClock{&clock};
    zvtest::ProgramLog log;
};

TEST_F(RepeatedLogTest, AFaultRepeatedThousandsOfTimesInASecondWritesOneLineThenOneWithTheCount)
{
    for (int i = 0; i < 5000; ++i)
        Fault(i);
    QStringList lines = LinesWith(log, QStringLiteral("scaler failed"));
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] scaler failed for picture 0"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("RepeatedLogTest:{anonymous}::Fault:"))) << lines[0].toStdString();

    clock.Advance(999);
    Fault(5000);
    EXPECT_EQ(LinesWith(log, QStringLiteral("scaler failed")).size(), 1) << "still within the second";

    clock.Advance(1);
    Fault(5001);
    lines = LinesWith(log, QStringLiteral("scaler failed"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(
        QStringLiteral("scaler failed for picture 5001 [and 5000 more like it in the last 1000 ms, not logged]")))
        << lines[1].toStdString();
}

TEST_F(RepeatedLogTest, TheCountOfABurstThatStopsIsWrittenByTheNextLineAfterItsSecondOrAtTheFlush)
{
    struct Case {
        const char* what;
        int burst;
        bool anotherLineAfterTheSecond; // else only the flush writes it
    } cases[] = {
        {"a later line of the program", 300, true},
        {"the flush when the console closes", 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZvRepeatedLog::RestartAllForTesting();
        const int before = LinesWith(log, QStringLiteral("scaler failed")).size();
        for (int i = 0; i < c.burst; ++i)
            Fault(i);
        clock.Advance(250);
        ZVLOG_WARNING("an unrelated line within the second");
        EXPECT_EQ(LinesWith(log, QStringLiteral("scaler failed")).size(), before + 1)
            << "no summary while the second runs";
        clock.Advance(1000);
        if (c.anotherLineAfterTheSecond)
            ZVLOG_WARNING("an unrelated line after it");
        const QStringList lines = c.anotherLineAfterTheSecond ? LinesWith(log, QStringLiteral("more of this line"))
                                                              : FlushedLinesWith(log, QStringLiteral("more of this line"));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().contains(QStringLiteral("RepeatedLogTest:{anonymous}::Fault:")));
        EXPECT_TRUE(lines.last().endsWith(
            QStringLiteral("] [%1 more of this line in the last 1250 ms, not logged]").arg(c.burst - 1)))
            << lines.last().toStdString();
    }
}

TEST_F(RepeatedLogTest, EachStatementCountsOnItsOwnAndCountedOccurrencesDoNotEvaluateTheirArguments)
{
    g_evaluations = 0;
    for (int i = 0; i < 1000; ++i) {
        Fault(i);
        OtherFault();
        FaultWithCostlyArgument();
    }
    EXPECT_EQ(LinesWith(log, QStringLiteral("scaler failed")).size(), 1);
    EXPECT_EQ(LinesWith(log, QStringLiteral("encoder refused")).size(), 1);
    EXPECT_EQ(log.Count(QStringLiteral("encoder refused"), ZV_LOG_ERROR), 1) << "at the statement's severity";
    EXPECT_EQ(g_evaluations, 1) << "only the written occurrence formats its arguments";
}

TEST_F(RepeatedLogTest, AStatementBelowTheMinimumLevelIsNeitherWrittenNorCounted)
{
    ZvRepeatedLog::RestartAllForTesting();
    const int saved = FLAGS_minloglevel;
    FLAGS_minloglevel = ZV_LOG_ERROR;
    for (int i = 0; i < 100; ++i)
        Fault(i);
    FLAGS_minloglevel = saved;
    clock.Advance(5000);
    Fault(7);
    const QStringList lines = LinesWith(log, QStringLiteral("scaler failed"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("scaler failed for picture 7"))) << lines[0].toStdString();
}

// Many threads at full speed on the real clock: however long the run takes, the lines are
// bounded by its seconds and together stand for every occurrence.
TEST(RepeatedLogRealClockTest, ThreadsHammeringOneStatementWriteBoundedLinesThatAccountForEveryOccurrence)
{
    zvtest::ProgramLog log;
    constexpr int kThreads = 4;
    constexpr int kEach = 200000;
    const uint64_t start = platform::GetTickCount64();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kEach; ++i)
                Fault(i);
        });
    for (std::thread& t : threads)
        t.join();
    const uint64_t seconds = (platform::GetTickCount64() - start) / 1000 + 1;

    const QStringList lines = FlushedLinesWith(log, QStringLiteral("RepeatedLogTest:{anonymous}::Fault:"));
    EXPECT_LE(uint64_t(lines.size()), 2 * seconds + 2) << "over " << seconds << " s";
    uint64_t total = 0;
    for (const QString& line : lines)
        total += Occurrences(line);
    EXPECT_EQ(total, uint64_t(kThreads) * kEach) << lines.join('\n').toStdString();
}

} // namespace
