// The log file stream: names by message time, replacement at the size limit,
// buffered lines and flushing. Timestamps are passed in, so nothing waits.
#include "core/ZvLogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include <unistd.h>

namespace {

// Turns wall-clock fields into a time_t in the process's time zone. struct tm counts years from
// 1900 and months from 0, so January 2021 is stored as 121 and 0.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime work out daylight saving for the date; a fixed 0 could shift summer times by
    // an hour, and the expected file names with them.
    t.tm_isdst = -1;
    return mktime(&t);
}

// Opens the path separately from the log object, so it sees only bytes that have left the log's
// buffer.
QByteArray ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string Pid() { return std::to_string(getpid()); }

class LogFileTest : public ::testing::Test
{
protected:
    // The trailing slash matters: the file name is appended to the prefix as it stands.
    std::string Prefix() const { return m_dir.path().toStdString() + "/"; }
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
};

TEST_F(LogFileTest, NamesFileByTimeOfFirstMessageAndProcessId)
{
    EXPECT_EQ(ZvLogFile::FileNameTime(LocalTime(2019, 5, 15, 14, 3, 7)), "2019_05_15-14_03_07");

    ZvLogFile file;
    // The arguments are the prefix, the size limit in bytes (10 << 20 = 10485760) and the flush
    // period in seconds.
    file.Configure(Prefix(), 10ull << 20, 900);
    // Configure opens nothing; the path stays empty until the first write supplies a time for the
    // name.
    EXPECT_EQ(file.CurrentPath(), "");
    const time_t t = LocalTime(2021, 1, 2, 3, 4, 5);
    file.Write(true, t, "one\n", 4);
    file.Write(true, t + 30, "two\n", 4);
    EXPECT_EQ(file.CurrentPath(), Prefix() + "2021_01_02-03_04_05." + Pid() + ".log");
    EXPECT_EQ(Files(), QStringList{QString::fromStdString("2021_01_02-03_04_05." + Pid() + ".log")});
    EXPECT_EQ(ReadAll(file.CurrentPath()), QByteArray("one\ntwo\n"));
}

TEST_F(LogFileTest, ReplacesFileAtTenMebibytesWithOneNamedByTheNewTime)
{
    const uint64_t limit = 10ull * 1048576;
    ZvLogFile file;
    file.Configure(Prefix(), limit, 900);
    const time_t t0 = LocalTime(2022, 6, 30, 23, 59, 58);
    // 1023 characters and a newline make 1024 bytes, so 10240 lines fill the limit exactly.
    const std::string line = std::string(1023, 'x') + "\n";

    uint64_t written = 0;
    while (written + line.size() <= limit) {
        file.Write(false, t0, line.data(), line.size());
        written += line.size();
    }
    ASSERT_EQ(written, limit); // the file now holds exactly 10 MiB
    const std::string first = file.CurrentPath();

    // Still the same second: the new name would be the same, so the file goes on.
    file.Write(false, t0, "same second\n", 12);
    EXPECT_EQ(file.CurrentPath(), first);

    // A second later the full file is closed and the next one carries the new time.
    file.Write(false, t0 + 1, "next file\n", 10);
    // The write was not forced, so without a flush the new file could still read as empty.
    file.Flush();
    const std::string second = file.CurrentPath();
    EXPECT_EQ(second, Prefix() + "2022_06_30-23_59_59." + Pid() + ".log");
    EXPECT_EQ(ReadAll(second), QByteArray("next file\n"));
    const QByteArray old = ReadAll(first);
    // The 12 extra bytes are "same second\n", written past the limit because no new name was
    // available yet.
    EXPECT_EQ(uint64_t(old.size()), limit + 12);
    EXPECT_TRUE(old.endsWith("same second\n"));
    EXPECT_EQ(Files().size(), 2);
}

TEST_F(LogFileTest, BelowTheLimitALaterSecondKeepsTheFile)
{
    ZvLogFile file;
    // Four bytes against a limit of 1000: time passing alone must not start a new file.
    file.Configure(Prefix(), 1000, 900);
    const time_t t0 = LocalTime(2022, 1, 1, 0, 0, 0);
    file.Write(false, t0, "a\n", 2);
    file.Write(false, t0 + 5, "b\n", 2);
    file.Flush();
    EXPECT_EQ(Files().size(), 1);
    EXPECT_EQ(ReadAll(file.CurrentPath()), QByteArray("a\nb\n"));
}

TEST_F(LogFileTest, BuffersLinesUntilForcedOrTheFlushPeriodHasPassed)
{
    ZvLogFile file;
    file.Configure(Prefix(), 10ull << 20, 900);
    const time_t t0 = LocalTime(2023, 3, 3, 10, 0, 0);
    file.Write(false, t0, "first\n", 6);
    const std::string path = file.CurrentPath();
    EXPECT_EQ(ReadAll(path), QByteArray()); // buffered
    // 899 seconds after the first line is still inside the 900-second period.
    file.Write(false, t0 + 899, "second\n", 7);
    EXPECT_EQ(ReadAll(path), QByteArray());
    // At exactly 900 seconds the period is over, and this line goes out together with the two
    // waiting ones.
    file.Write(false, t0 + 900, "third\n", 6);
    EXPECT_EQ(ReadAll(path), QByteArray("first\nsecond\nthird\n"));
    file.Write(false, t0 + 901, "fourth\n", 7);
    // 6 + 7 + 6 = 19 bytes, without "fourth". Although 901 seconds have passed since t0, the
    // period restarted with the flush at t0 + 900.
    EXPECT_EQ(ReadAll(path).size(), 19);
    file.Write(true, t0 + 902, "forced\n", 7);
    EXPECT_EQ(ReadAll(path), QByteArray("first\nsecond\nthird\nfourth\nforced\n"));
}

TEST_F(LogFileTest, ReconfiguringInTheSameSecondAppendsInsteadOfTruncating)
{
    const time_t t = LocalTime(2024, 2, 29, 12, 0, 0);
    ZvLogFile file;
    file.Configure(Prefix(), 10ull << 20, 900);
    file.Write(true, t, "before\n", 7);
    const std::string path = file.CurrentPath();
    // The same second and prefix give the same name again, so the next write must reopen the file
    // without emptying it.
    file.Configure(Prefix(), 10ull << 20, 900);
    file.Write(true, t, "after\n", 6);
    EXPECT_EQ(file.CurrentPath(), path);
    EXPECT_EQ(ReadAll(path), QByteArray("before\nafter\n"));
    // 7 + 6 = 13: the size counts what the reopened file already held, which the limit check
    // depends on.
    EXPECT_EQ(file.Size(), 13u);
}

TEST_F(LogFileTest, MissingFolderIsReportedOnceAndTheFileOpensWhenItExists)
{
    const std::string folder = m_dir.path().toStdString() + "/later";
    ZvLogFile file;
    file.Configure(folder + "/", 10ull << 20, 900);
    const time_t t = LocalTime(2020, 8, 8, 8, 8, 8);

    testing::internal::CaptureStderr();
    file.Write(true, t, "lost\n", 5);
    file.Write(true, t, "lost too\n", 9);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(file.CurrentPath(), "");
    EXPECT_NE(errors.find("Could not create log file"), std::string::npos);
    // The first and last occurrence coincide, so two failed writes produced one message; the check
    // above rules out that both searches found nothing.
    EXPECT_EQ(errors.find("Could not create log file"), errors.rfind("Could not create log file"));

    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    file.Write(true, t + 1, "kept\n", 5);
    // Lines written while the folder was missing are dropped, not kept for later.
    EXPECT_EQ(ReadAll(file.CurrentPath()), QByteArray("kept\n"));
}

} // namespace
