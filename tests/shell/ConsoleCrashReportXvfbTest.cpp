// The console's crash reporter on the program itself, under a real X server: a console sent
// SIGSEGV while it waits at its login leaves a text report in the dump folder below its program
// folder, whose backtrace leads from the handler (named by addr2line) through the login's modal
// loop to the program's entry; so does one sent SIGSEGV at a message box early in its start,
// before its window is made; a console closed normally leaves the dump folder empty.
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbConsole.h"
#include "tests/support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

using namespace zvtest;

namespace {

const QString kLogin = QStringLiteral("ZVLogInDlg");
const QString kMessageBox = QStringLiteral("ZVMessageBoxDlg");

class ConsoleCrashReportXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(ConsoleFolder::BuiltProgram())) << "the program is built with this test program";
        ASSERT_TRUE(folder.Ok());
        x.Start();
    }

    QString DumpFolder() const { return folder.FilePath(QStringLiteral("dumps/zelvo5/64")); }
    QStringList Reports() const { return QDir(DumpFolder()).entryList(QDir::Files); }

    // The function and source line addr2line finds for each frame of the program that the
    // backtrace gives as an offset into the program (frames of exported symbols name them).
    QString Symbolise(const QString& backtrace) const
    {
        QStringList offsets;
        const QRegularExpression frame(QStringLiteral("^(.*)\\(\\+(0x[0-9a-f]+)\\) ?\\[0x[0-9a-f]+\\]$"));
        for (const QString& line : backtrace.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = frame.match(line);
            if (m.hasMatch() && m.captured(1) == folder.Program())
                offsets << m.captured(2);
        }
        const ToolResult r = ToolProcess::Run(
            QStringLiteral("addr2line"), QStringList{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"),
                                                     folder.Program()} + offsets, 60000);
        return QString::fromUtf8(r.out);
    }

    XvfbServer x;
    ConsoleFolder folder;
};

TEST_F(ConsoleCrashReportXvfbTest, ASegmentationFaultLeavesAReportWithTheBacktrace)
{
    XvfbConsole console(x, folder, x.ClientEnvironment());
    ASSERT_TRUE(console.Started());
    ASSERT_FALSE(console.WaitForWindow(kLogin).isEmpty());
    const qint64 pid = console.Process().processId();

    // The fault arrives on the main thread, where the console sits in its login dialog.
    ASSERT_EQ(syscall(SYS_tgkill, pid_t(pid), pid_t(pid), SIGSEGV), 0);
    ASSERT_TRUE(console.Process().WaitForExit(30000));
    EXPECT_EQ(console.Process().exitStatus(), QProcess::CrashExit);

    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1) << reports.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^crash-\\d+-%1\\.txt$").arg(pid)).match(reports[0]).hasMatch())
        << reports[0].toStdString();
    QFile file(QDir(DumpFolder()).filePath(reports[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("prod=ZelvoStudio5\nver=1.0\nsignal=11 SIGSEGV\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\npid=%1\n").arg(pid))) << text.toStdString();

    // The backtrace leads from the handler, whose frames addr2line finds in its source, back
    // through the login dialog's modal loop to the program's entry.
    const QString backtrace = text.section(QStringLiteral("backtrace:\n"), 1);
    const QString where = Symbolise(backtrace);
    EXPECT_TRUE(where.contains(QStringLiteral("ZvCrashHandler.cpp:"))) << backtrace.toStdString() << where.toStdString();
    EXPECT_TRUE(backtrace.contains(QStringLiteral("(_ZN7QDialog4execEv+"))) << backtrace.toStdString();
    EXPECT_TRUE(backtrace.contains(folder.Program() + QStringLiteral("(main+"))) << backtrace.toStdString();
}

// The reporter is in place from the start of the program's entry, before anything that may take
// long on a busy machine: a console that stops at a message box of its own before its window is
// made (its single-instance lock cannot be made, or another copy holds it) and crashes there
// leaves its report too.
TEST_F(ConsoleCrashReportXvfbTest, ASegmentationFaultEarlyInTheStartLeavesAReport)
{
    std::unique_ptr<XvfbConsole> first;  // the copy that holds the lock, for the second row
    TempFolder runtime(QStringLiteral("zv-runtime"));
    struct Case {
        const char* what;
        std::function<QProcessEnvironment()> environment;
    };
    const Case cases[] = {
        {"its lock cannot be made",
         [&] {
             // A folder where the lock file should be.
             runtime.SubFolder(QStringLiteral("ZelvoStudio5.lock"));
             QProcessEnvironment env = x.ClientEnvironment();
             env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.Path());
             return env;
         }},
        {"another copy runs",
         [&] {
             first = std::make_unique<XvfbConsole>(x, folder, x.ClientEnvironment());
             EXPECT_FALSE(first->WaitForWindow(kLogin).isEmpty()) << "the first copy never showed its login";
             return x.ClientEnvironment();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QProcessEnvironment env = c.environment();
        ConsoleFolder own;
        ASSERT_TRUE(own.Ok());
        XvfbConsole console(x, own, env);
        ASSERT_TRUE(console.Started());
        ASSERT_FALSE(console.WaitForWindow(kMessageBox).isEmpty()) << "no message box";
        ASSERT_TRUE(console.Windows(kLogin).isEmpty());
        const qint64 pid = console.Process().processId();
        ASSERT_EQ(syscall(SYS_tgkill, pid_t(pid), pid_t(pid), SIGSEGV), 0);
        ASSERT_TRUE(console.Process().WaitForExit(30000));
        EXPECT_EQ(console.Process().exitStatus(), QProcess::CrashExit);
        const QString dumps = own.FilePath(QStringLiteral("dumps/zelvo5/64"));
        const QStringList reports = QDir(dumps).entryList(QDir::Files);
        EXPECT_EQ(reports.size(), 1) << "no report in " << dumps.toStdString();
        if (reports.size() != 1)
            continue;
        QFile file(QDir(dumps).filePath(reports[0]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.startsWith(QStringLiteral("prod=ZelvoStudio5\nver=1.0\nsignal=11 SIGSEGV\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\npid=%1\n").arg(pid))) << text.toStdString();
    }
}

TEST_F(ConsoleCrashReportXvfbTest, AConsoleClosedNormallyLeavesNoReport)
{
    XvfbConsole console(x, folder, x.ClientEnvironment());
    ASSERT_TRUE(console.Started());
    const QString login = console.WaitForWindow(kLogin);
    ASSERT_FALSE(login.isEmpty());
    // The reporter is in place (its folder made) before the login shows.
    EXPECT_TRUE(QFileInfo(DumpFolder()).isDir());

    // Leaving the login ends the program through its whole shutdown.
    console.Keys(login, {{QStringLiteral("key"), QStringLiteral("Escape")}});
    ASSERT_TRUE(console.Process().WaitForExit(30000));
    EXPECT_EQ(console.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(console.Process().exitCode(), 0);
    EXPECT_TRUE(Reports().isEmpty()) << Reports().join(QLatin1Char(' ')).toStdString();
}

} // namespace
