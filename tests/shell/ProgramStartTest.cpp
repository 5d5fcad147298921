// The program itself, copied into a temporary program folder and started there:
// it must find "config.ini", make its "log" folder and its first project
// "default.xml" beside itself (not in the working folder), then wait at the login.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramStartTest, StartsBesideItsConfigAndWaitsAtTheLogin)
{
    const QString built = QCoreApplication::applicationDirPath() + "/ZVCorvanta";
    ASSERT_TRUE(QFileInfo::exists(built)) << "the program is built with this test program";

    QTemporaryDir programFolder, workFolder;
    const QString program = programFolder.filePath("ZVCorvanta");
    ASSERT_TRUE(QFile::copy(built, program));
    QFile config(programFolder.filePath("config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[config]\nmin_log_level=nonsense\n");
    config.close();

    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(workFolder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", workFolder.path());
    process.setProcessEnvironment(env);
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
    // The first start writes the default project once the main window is built.
    EXPECT_TRUE(zvtest::WaitFor([&] { return QFileInfo::exists(programFolder.filePath("default.xml")); }, 60000, 100));
    EXPECT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    process.kill();
    process.waitForFinished(10000);

    EXPECT_TRUE(QFileInfo(programFolder.filePath("log")).isDir());
    EXPECT_FALSE(QFileInfo::exists(workFolder.filePath("log")));
    // A readable config.ini: no parse-error line.
    EXPECT_FALSE(process.readAllStandardError().contains("reader.ParseError"));
}

} // namespace
