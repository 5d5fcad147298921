// The program itself, copied into a temporary program folder and started there:
// it must find "config.ini" and make its "log" folder beside itself (not in the
// working folder) and end with exit code 0.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ProgramStartTest, StartsBesideItsConfigAndExitsWithZero)
{
    const QString built = QCoreApplication::applicationDirPath() + "/ZVCorvanta";
    if (!QFileInfo::exists(built))
        GTEST_SKIP() << "the program is not built";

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
    process.setProcessEnvironment(env);
    process.start();
    ASSERT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    EXPECT_TRUE(QFileInfo(programFolder.filePath("log")).isDir());
    EXPECT_FALSE(QFileInfo::exists(workFolder.filePath("log")));
    // A readable config.ini: no parse-error line.
    EXPECT_FALSE(process.readAllStandardError().contains("reader.ParseError"));
}

} // namespace
