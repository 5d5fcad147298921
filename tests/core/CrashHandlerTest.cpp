// The crash reporter in a forked child that really crashes; the parent reads
// the report and the log file the child left behind.
#include "core/ZvExceptionHandler.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

// A writable array, because argv entries are char* and a string literal cannot be used as one.
char kProgramPath[] = "/opt/zv/ZVCorvanta";

// Gives each test a temporary folder that stands in for the program folder, so config.ini, the log
// folder and relative dump folders resolve inside it. A forked child inherits the override and
// writes to the same place, where the parent then looks.
class CrashHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetExeDirectoryForTesting(m_dir.path().toStdString());
    }
    // The override is process-wide, so it is replaced before m_dir is removed together with the
    // fixture.
    void TearDown() override { SetExeDirectoryForTesting(std::string()); }

    void WriteConfig(const QByteArray& text)
    {
        // Opening with WriteOnly truncates, so a second call replaces the earlier configuration.
        // The file is closed on leaving the function, which puts the text on disk before the code
        // under test reads it.
        QFile file(m_dir.filePath("config.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Gives an empty path for no file and also for several, so the callers' checks catch a stray
    // second report too.
    QString OnlyFileIn(const QString& folder) const
    {
        const QStringList files = QDir(folder).entryList(QDir::Files);
        return files.size() == 1 ? QDir(folder).filePath(files[0]) : QString();
    }

    static QString Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
};

// Runs in the child. Exit codes 3 and 4 stand for a handler that did not start and a write that
// did not crash; KilledBySignal accepts neither.
[[noreturn]] void CrashWithBadPointer()
{
    char* argv[] = {kProgramPath, nullptr};
    InitLogging(1, argv);
    ZVLOG_INFO("buffered before the crash");
    if (ZvExceptionHandler::instance()->start() != 0)
        _exit(3);
    // Both the pointer and what it points to are volatile, so the compiler must perform the null
    // write rather than reason it away.
    volatile int* volatile target = nullptr;
    *target = 1;
    _exit(4);
}

TEST_F(CrashHandlerTest, CrashWritesAReportWithBacktraceAndKeepsBufferedLogLines)
{
    // "fast" forks right here, so the child shares this test's folder. The "threadsafe" style
    // would run the test again from the start in a new process with a different temporary folder,
    // and the parent would find no report.
    GTEST_FLAG_SET(death_test_style, "fast");
    WriteConfig("[config]\nmin_log_level=info\n");
    EXPECT_EXIT(CrashWithBadPointer(), testing::KilledBySignal(SIGSEGV), "Crash report written to");

    const QString report = OnlyFileIn(m_dir.filePath("dumps/zelvo5/64"));
    ASSERT_FALSE(report.isEmpty());
    EXPECT_TRUE(QFileInfo(report).fileName().startsWith("crash-"));
    const QString text = Read(report);
    // The compared prefix stops at "pid=" because the number after it changes from run to run.
    EXPECT_TRUE(text.startsWith("prod=ZelvoStudio5\nver=1.0\nsignal=11 SIGSEGV\naddress=0x0\npid="))
        << text.toStdString();
    // Takes the text after the "backtrace:" heading and counts its non-empty lines as frames.
    const QStringList frames = text.section("backtrace:\n", 1).split('\n', Qt::SkipEmptyParts);
    EXPECT_GE(frames.size(), 3) << text.toStdString();
    EXPECT_TRUE(text.contains("test_core")) << text.toStdString();

    // The INFO file buffers for minutes; the handler flushed it before dying.
    const QString log = OnlyFileIn(m_dir.filePath("log"));
    EXPECT_TRUE(Read(log).contains("] buffered before the crash\n")) << log.toStdString();
}

TEST_F(CrashHandlerTest, ConfiguredFolderReceivesTheReportOfAnAbort)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    WriteConfig("[config]\ndump_folder=reports/crashes\n");
    EXPECT_EXIT(
        {
            if (ZvExceptionHandler::instance()->start() != 0)
                _exit(3);
            abort();
        },
        testing::KilledBySignal(SIGABRT), "Crash report written to");
    const QString report = OnlyFileIn(m_dir.filePath("reports/crashes"));
    ASSERT_FALSE(report.isEmpty());
    EXPECT_TRUE(Read(report).contains("\nsignal=6 SIGABRT\n"));
}

TEST_F(CrashHandlerTest, DumpFolderDefaultsBelowTheProgramFolder)
{
    const QString base = m_dir.path();
    // Three cases in turn: no config.ini gives the default, a relative folder is joined to the
    // program folder, and an absolute one is taken as it stands. Each call has to see the file
    // just written.
    EXPECT_EQ(QString::fromStdString(ZvExceptionHandler::DumpFolder()), base + "/dumps/zelvo5/64");
    WriteConfig("[config]\ndump_folder=crashes\n");
    EXPECT_EQ(QString::fromStdString(ZvExceptionHandler::DumpFolder()), base + "/crashes");
    WriteConfig("[config]\ndump_folder=/var/tmp/zv-dumps\n");
    EXPECT_EQ(ZvExceptionHandler::DumpFolder(), "/var/tmp/zv-dumps");
}

} // namespace
