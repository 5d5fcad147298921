// The CPU meter over a stat file the test writes, with the test clock driving
// the 950 ms cache; and once over the real /proc.
#include "core/ZvCpuUsage.h"

#include "platform/ZvClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

class CpuUsageTest : public ::testing::Test
{
protected:
    // Two processors with the same counters; the aggregate line is their sum
    // unless `aggregateBusyExtra` makes it differ.
    void WriteStat(uint64_t user, uint64_t system, uint64_t idle, uint64_t iowait,
                   uint64_t aggregateBusyExtra = 0)
    {
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QString("cpu  %1 0 %2 %3 %4 0 0 0 0 0\n")
                       .arg(2 * user + aggregateBusyExtra).arg(2 * system).arg(2 * idle).arg(2 * iowait)
                       .toLatin1());
        for (int cpu = 0; cpu < 2; ++cpu)
            file.write(QString("cpu%1 %2 0 %3 %4 %5 0 0 0 0 0\n")
                           .arg(cpu).arg(user).arg(system).arg(idle).arg(iowait).toLatin1());
        file.write("intr 12345 0 0\nctxt 999\nbtime 1700000000\n");
    }
    std::string Path() const { return m_dir.filePath("stat").toStdString(); }
    QString FilePath() const { return m_dir.filePath("stat"); }

    QTemporaryDir m_dir;
    platform::ManualClock m_clock{100000};
    platform::ScopedTestClock m_scoped{&m_clock};
};

TEST_F(CpuUsageTest, ReadingsWithin950MsReturnTheCachedValue)
{
    WriteStat(50, 50, 400, 0); // busy 200 of 1000 over both processors
    ZvCpuUsage meter(Path());
    ASSERT_EQ(meter.Init(), 1);

    WriteStat(125, 75, 500, 50); // busy 400 of 1500: 200 of the last 500
    EXPECT_FLOAT_EQ(meter.GetSystemUsage(), 0.4f);

    WriteStat(300, 150, 500, 50); // busy 900 of 2000: 500 of the last 500
    m_clock.Advance(100);
    EXPECT_FLOAT_EQ(meter.GetSystemUsage(), 0.4f);
    m_clock.Advance(849);
    EXPECT_FLOAT_EQ(meter.GetSystemUsage(), 0.4f);
    m_clock.Advance(1);
    EXPECT_FLOAT_EQ(meter.GetSystemUsage(), 1.0f);
}

TEST_F(CpuUsageTest, CountersThatWentBackGiveZeroAndKeepTheStoredPair)
{
    WriteStat(50, 50, 400, 0); // 200 / 1000
    ZvCpuUsage meter(Path());
    ASSERT_EQ(meter.Init(), 1);

    WriteStat(10, 10, 100, 0); // smaller counters
    EXPECT_FLOAT_EQ(meter.GetSystemUsage(), 0.0f);

    WriteStat(100, 50, 450, 0); // 300 / 1200: measured against 200 / 1000
    m_clock.Advance(950);
    EXPECT_FLOAT_EQ(meter.GetSystemUsage(), 0.5f);

    // Unchanged counters: no time passed, no load.
    m_clock.Advance(950);
    EXPECT_FLOAT_EQ(meter.GetSystemUsage(), 0.0f);
}

TEST_F(CpuUsageTest, SkipFlagSumsTheProcessorLinesInstead)
{
    WriteStat(50, 50, 400, 0, 100);
    ZvCpuUsage meter(Path());
    meter.SetSkipSystemTimes(true);
    ASSERT_EQ(meter.Init(), 1);
    WriteStat(125, 75, 500, 50, 500); // the aggregate line would say 0.6+
    EXPECT_FLOAT_EQ(meter.GetSystemUsage(), 0.4f);
}

TEST_F(CpuUsageTest, UnreadableTimesGiveZero)
{
    ZvCpuUsage meter(m_dir.filePath("missing").toStdString());
    EXPECT_EQ(meter.Init(), 0);
    EXPECT_FLOAT_EQ(meter.GetSystemUsage(), 0.0f);

    QFile file(m_dir.filePath("garbled"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("cpu  x y z\n");
    file.close();
    ZvCpuUsage garbled(file.fileName().toStdString());
    EXPECT_EQ(garbled.Init(), 0);
}

TEST(CpuUsageRealTest, ProcessReadingFollowsTheCpuTimeThisProcessBurns)
{
    platform::ManualClock clock(5000);
    platform::ScopedTestClock scoped(&clock);
    ZvCpuUsage meter;
    ASSERT_EQ(meter.Init(), 1);
    meter.GetProcessUsage();

    // Burn at least 200 ms of CPU time on this thread.
    auto cpuMicros = [] {
        rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
               usage.ru_stime.tv_usec;
    };
    const long long start = cpuMicros();
    volatile unsigned sink = 0;
    while (cpuMicros() - start < 200000)
        for (int i = 0; i < 100000; ++i)
            sink = sink + unsigned(i);

    clock.Advance(1000);
    const float usage = meter.GetProcessUsage();
    EXPECT_GT(usage, 0.05f);
    EXPECT_LE(usage, 1.0f);
    const float system = meter.GetSystemUsage();
    EXPECT_GT(system, 0.0f);
    EXPECT_LE(system, 1.0f);
}

} // namespace
