// The program itself on a real X server, driven with xdotool: it starts straight at the login
// with the recent project, a second copy beside a running one is refused with its message box and
// exit code, and an operator who types the account into the login dialog gets the main window,
// logged in against the service stand-in over TLS. The start page comes only when asked for.
//
// Each program runs from a temporary program folder of its own (its config.ini, log folder and
// default.xml live there); copies started with the same environment share the per-user lock.
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbConsole.h"
#include "tests/support/XvfbServer.h"
#include "tools/standin/ServiceStandIn.h"

#include "core/ZvIniConfig.h"
#include "core/ZvProjectData.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <memory>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

using ProgramFolder = ConsoleFolder;
using Console = XvfbConsole;

QString BuiltProgram()
{
    return ConsoleFolder::BuiltProgram();
}

const QString kLogin = QStringLiteral("ZVLogInDlg");
const QString kMessageBox = QStringLiteral("ZVMessageBoxDlg");
const QString kMainWindow = QStringLiteral("ZVCorvanta");
const QString kStartPage = QStringLiteral("CFirstOpenDialog");
const QString kNewProject = QStringLiteral("新建项目");

class ConsoleStartXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(BuiltProgram())) << "the program is built with this test program";
        ASSERT_TRUE(folder.Ok());
        x.Start();
    }

    XvfbServer x;
    ProgramFolder folder;
};

TEST_F(ConsoleStartXvfbTest, SecondCopyIsRefusedWhileTheFirstRuns)
{
    const QProcessEnvironment env = x.ClientEnvironment();
    auto first = std::make_unique<Console>(x, folder, env);
    ASSERT_TRUE(first->Started());
    ASSERT_FALSE(first->WaitForWindow(kLogin).isEmpty()) << "the first copy never showed its login";

    {
        Console second(x, folder, env);
        ASSERT_TRUE(second.Started());
        const QString box = second.WaitForWindow(kMessageBox);
        ASSERT_FALSE(box.isEmpty()) << "the second copy showed no refusal";
        // It shows no window of the console and waits for the operator's answer.
        EXPECT_TRUE(second.Windows(kLogin).isEmpty());
        EXPECT_TRUE(second.Running());
        second.Keys(box, {{QStringLiteral("key"), QStringLiteral("Return")}});
        ASSERT_TRUE(second.Process().WaitForExit(30000));
        EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.Process().exitCode(), 1);
    }
    EXPECT_TRUE(first->Running());
    EXPECT_EQ(first->Windows(kLogin).size(), 1);

    // A copy that was killed leaves no lock behind: the next one starts normally.
    first->Process().kill();
    ASSERT_TRUE(first->Process().WaitForExit(10000));
    first.reset();
    Console third(x, folder, env);
    ASSERT_TRUE(third.Started());
    EXPECT_FALSE(third.WaitForWindow(kLogin).isEmpty());
    EXPECT_TRUE(third.Windows(kMessageBox).isEmpty());
}

TEST_F(ConsoleStartXvfbTest, LockThatCannotBeMadeEndsTheStartWithCodeZero)
{
    // A folder where the lock file should be: the lock cannot be opened at all.
    TempFolder runtime(QStringLiteral("zv-runtime"));
    runtime.SubFolder(QStringLiteral("ZelvoStudio5.lock"));
    QProcessEnvironment env = x.ClientEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.Path());
    Console console(x, folder, env);
    ASSERT_TRUE(console.Started());
    const QString box = console.WaitForWindow(kMessageBox);
    ASSERT_FALSE(box.isEmpty()) << "no failure message";
    EXPECT_TRUE(console.Windows(kLogin).isEmpty());
    console.Keys(box, {{QStringLiteral("key"), QStringLiteral("Return")}});
    ASSERT_TRUE(console.Process().WaitForExit(30000));
    EXPECT_EQ(console.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(console.Process().exitCode(), 0);
}

TEST_F(ConsoleStartXvfbTest, TypedLoginOpensTheMainWindow)
{
    zvstandin::ServiceStandIn standIn;
    QString error;
    ASSERT_TRUE(standIn.Start({}, &error)) << error.toStdString();
    standIn.Service().AddAccount(QStringLiteral("operator"), QStringLiteral("zv-standin"));
    folder.SetConfig(QStringLiteral("service_host"), standIn.HostPort());
    folder.SetConfig(QStringLiteral("service_ca_file"), standIn.CaFile());

    Console console(x, folder, x.ClientEnvironment());
    ASSERT_TRUE(console.Started());
    const QString login = console.WaitForWindow(kLogin);
    ASSERT_FALSE(login.isEmpty());
    // The main window stays hidden until the login succeeds.
    EXPECT_TRUE(console.Windows(kMainWindow).isEmpty());

    // Account, password, then past the two check boxes to the login button.
    console.Keys(login, {{QStringLiteral("type"), QStringLiteral("operator")},
                         {QStringLiteral("key"), QStringLiteral("Tab")},
                         {QStringLiteral("type"), QStringLiteral("zv-standin")},
                         {QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                          QStringLiteral("space")}});

    EXPECT_FALSE(console.WaitForWindow(kMainWindow).isEmpty()) << "no main window after the login";
    EXPECT_TRUE(WaitFor([&] { return console.Windows(kLogin).isEmpty(); }, 10000, 100)) << "the login stayed";
    EXPECT_TRUE(console.Running());

    const QList<zvstandin::StandInRecord> logins = standIn.Requests("/cloud/services/client/auth/loginByPC");
    ASSERT_EQ(logins.size(), 1);
    EXPECT_TRUE(logins.first().tls);
    EXPECT_TRUE(logins.first().body.contains("operator"));
}

// Leaving the login (Escape) ends the program: the window and its whole graph are destroyed
// without the close sequence, and the process ends normally with code 0, lock released.
TEST_F(ConsoleStartXvfbTest, LeavingTheLoginEndsTheProgramCleanly)
{
    const QProcessEnvironment env = x.ClientEnvironment();
    {
        Console console(x, folder, env);
        ASSERT_TRUE(console.Started());
        const QString login = console.WaitForWindow(kLogin);
        ASSERT_FALSE(login.isEmpty());
        console.Keys(login, {{QStringLiteral("key"), QStringLiteral("Escape")}});
        ASSERT_TRUE(console.Process().WaitForExit(60000)) << "still running after the login was left";
        EXPECT_EQ(console.Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(console.Process().exitCode(), 0);
    }
    Console next(x, folder, env);
    ASSERT_TRUE(next.Started());
    EXPECT_FALSE(next.WaitForWindow(kLogin).isEmpty());
    EXPECT_TRUE(next.Windows(kMessageBox).isEmpty());
}

// A new installation and one with a recent project both go straight to the login: no start page,
// no new-project dialog, no other window before it. The recent project is the one opened (no
// default project is made beside it); without one the default project is written.
TEST_F(ConsoleStartXvfbTest, StartGoesStraightToTheLoginWithTheRecentProject)
{
    const QString recent = folder.FilePath(QStringLiteral("晚会.xml"));
    {
        ZvProjectData project;
        project.InitNewProject(4, 2, 960, 540, 25);
        ASSERT_TRUE(project.SaveProject(recent));
    }
    const QString ini = folder.FilePath(QStringLiteral("config.ini"));
    WriteIniValue(ini, QStringLiteral("RecentFile"), QStringLiteral("RecentOpenCount"), QStringLiteral("1"));
    WriteIniValue(ini, QStringLiteral("RecentFile"), QStringLiteral("file1"), recent);
    {
        Console console(x, folder, x.ClientEnvironment());
        ASSERT_TRUE(console.Started());
        const QString login = console.WaitForWindow(kLogin);
        ASSERT_FALSE(login.isEmpty()) << "no login";
        EXPECT_EQ(console.AllWindows(), QStringList{login}) << "a window before the login";
        EXPECT_TRUE(console.Windows(kStartPage).isEmpty());
        EXPECT_TRUE(console.Windows(kNewProject).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder.FilePath(QStringLiteral("default.xml"))));
        ZvProjectData opened;
        ASSERT_TRUE(opened.LoadProject(recent));
        EXPECT_EQ(opened.GetMedia().GetWidth(), 960) << "the recent project is left as it was";
    }

    // The recent project is gone: the default project is made, still without a page.
    ASSERT_TRUE(QFile::remove(recent));
    Console console(x, folder, x.ClientEnvironment());
    ASSERT_TRUE(console.Started());
    const QString login = console.WaitForWindow(kLogin);
    ASSERT_FALSE(login.isEmpty()) << "no login";
    EXPECT_EQ(console.AllWindows(), QStringList{login});
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(folder.FilePath(QStringLiteral("default.xml"))); }, 10000, 100));
}

// With the start page on: "新建" opens the new-project dialog, Return saves its proposal
// ("untitled.xml" in the program folder, 640 x 360 at 25 frames), and the console goes on to its
// login with that project written.
TEST_F(ConsoleStartXvfbTest, StartPageNewProjectLeadsToTheLoginWithTheProjectWritten)
{
    folder.SetConfig(QStringLiteral("start_page"), QStringLiteral("1"));
    Console console(x, folder, x.ClientEnvironment());
    ASSERT_TRUE(console.Started());
    const QString page = console.WaitForWindow(kStartPage);
    ASSERT_FALSE(page.isEmpty()) << "no start page";
    EXPECT_TRUE(console.Windows(kLogin).isEmpty()) << "the login waits for the start page";
    // "新建" is the middle one of the three round buttons along the bottom of the page (50 px
    // margins, 160 px pictures): click its centre.
    const ToolResult geometry = x.XdoTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), page});
    QMap<QString, int> g;
    for (const QString& line : QString::fromLatin1(geometry.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        g[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1).toInt();
    ASSERT_GT(g.value(QStringLiteral("HEIGHT")), 260);
    x.XdoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), page,
               QString::number(g.value(QStringLiteral("WIDTH")) / 2),
               QString::number(g.value(QStringLiteral("HEIGHT")) - 50 - 80), QStringLiteral("click"),
               QStringLiteral("1")});
    const QString settings = console.WaitForWindow(kNewProject);
    ASSERT_FALSE(settings.isEmpty()) << "no new-project dialog";
    EXPECT_TRUE(console.Windows(kStartPage).isEmpty()) << "the page is gone";
    console.Keys(settings, {{QStringLiteral("key"), QStringLiteral("Return")}});
    EXPECT_FALSE(console.WaitForWindow(kLogin).isEmpty()) << "no login after the new project";
    const QString project = folder.FilePath(QStringLiteral("untitled.xml"));
    ZvProjectData written;
    ASSERT_TRUE(written.LoadProject(project));
    EXPECT_EQ(written.GetMedia().GetWidth(), 640);
    EXPECT_EQ(written.GetMedia().GetHeight(), 360);
    EXPECT_EQ(written.GetMedia().GetFps(), 25);
    EXPECT_FALSE(QFileInfo::exists(folder.FilePath(QStringLiteral("default.xml"))));
}

} // namespace
