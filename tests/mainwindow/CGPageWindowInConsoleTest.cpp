// The CG page window in the main window: it is the work page behind the "CG" button, takes the
// default page file of the project's size at start, puts a page on the programme bus from the
// window's page keys, lists and airs a page that a remote title editor sends to the console's
// own title server (loopback TCP), and empties itself -- taking every page off air -- when a new
// project is made.
#include "cg/CGBinaryJson.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGPageFile.h"
#include "cg/ZvCGProcessFilter.h"
#include "cg/ZvCGRemoteServer.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProtectedIni.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvantaClass.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/RemoteTitleClient.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowFixture.h"
#include "ui/cg/ZVCGWindow.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

using zvtest::WaitFor;

QJsonObject Page(const QString& name)
{
    const QJsonObject text{
        {"BaseSet", QJsonObject{{"Layer_Name", "text"}, {"Layer_Index", 1}, {"type", 2}, {"x", 20}, {"y", 20},
                                {"hide", true}}},
        {"AdvancedSet", QJsonObject{{"colour", "#ffffff"}, {"zt", "宋体"}, {"bondsize", 30}, {"alignment", 132},
                                    {"Word", name}, {"direction", true}}},
        {"CartoonArray", QJsonArray()}};
    return QJsonObject{{"CG_Name", name}, {"LayerS", QJsonArray{text}}};
}

QStringList Names(ZvCGProcessFilter* bus)
{
    QStringList names;
    for (ZVCG* page : bus->GetPages())
        names << page->GetName();
    return names;
}

class CGPageWindowInConsoleTest : public zvtest::WindowFixture
{
protected:
    CGPageWindowInConsoleTest() : zvtest::WindowFixture(QStringLiteral("ZvCGPageWindowInConsoleTest")) {}

    void TearDown() override
    {
        WindowFixture::TearDown();
        SetCredentialKeyFileForTesting(std::string());
    }
};

TEST_F(CGPageWindowInConsoleTest, DefaultPagesPageKeysRemotePagesAndANewProject)
{
    // The default page file for 1280 x 720 and the title server's port and password.
    ZVCGPageFile file;
    file.SetSize(1280, 720);
    file.AddPage(Page("opening"));
    file.AddPage(Page("lower third"));
    ASSERT_TRUE(QDir().mkpath(m_program.FilePath("cg_demo")));
    QFile out(m_program.FilePath("cg_demo/1280_720.zv"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.ToBytes());
    out.close();
    SetCredentialKeyFileForTesting(m_program.FilePath("credential.key").toStdString());
    const quint16 port = zvtest::LoopbackPort::Pick();
    WriteIniValue(m_program.FilePath("config.ini"), "config", "CG_PORT", QString::number(port));
    ASSERT_TRUE(ZvCGRemoteServer::SavePassword("console-titles-1"));

    ZvProjectData project;
    project.InitNewProject(4, 2, 1280, 720, 25);
    ZVCorvanta& w = OpenWindow(project, QStringLiteral("show.xml"), 1280, 720, 25);
    ZVCGWindow* pages = w.m_pCGWindow;
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(w.ui.CGpage->isAncestorOf(pages));
    w.ui.cgPushButton->click();
    EXPECT_EQ(w.ui.stackedWidget->currentWidget(), w.ui.CGpage);
    ASSERT_EQ(pages->Pages().size(), 2);
    ASSERT_TRUE(WaitFor([&] { return pages->UnresolvedCount() == 0; }, 20000));

    auto* programme = dynamic_cast<ZvCGProcessFilter*>(ZvTotalFilterMap::GetInstance()->GetFilter("PGM-CG", 0));
    ASSERT_NE(programme, nullptr);
    ASSERT_NE(programme->GetRemoteServer(), nullptr);
    ASSERT_EQ(programme->GetRemoteServer()->Port(), port);

    // The console's page key 2 puts the second thumbnail's page on the programme.
    emit w.signalPGM_CG(2);
    ASSERT_TRUE(WaitFor([&] { return Names(programme) == QStringList{"lower third"}; }, 20000));

    // A remote title editor logs in to the console's server and sends a page.
    zvtest::RemoteTitleClient editor;
    ASSERT_TRUE(editor.Connect(port));
    editor.Send(QJsonObject{{"cmd", "login"}, {"username", "editor"}, {"pwd", "console-titles-1"}});
    ASSERT_TRUE(editor.ExpectReply(
        zvtest::RemoteTitleClient::Reply(R"({"cmd":"login","height":720,"msg":"ok","width":1280})")));
    QJsonObject init = Page("breaking");
    init.insert("cmd", "init");
    editor.Send(init);
    ASSERT_TRUE(WaitFor([&] { return Names(programme) == QStringList({"lower third", "breaking"}); }, 20000));
    ASSERT_EQ(pages->Pages().size(), 3);
    EXPECT_TRUE(pages->Pages().at(2)->bRemote);

    // A new project of another size empties the list and takes both pages off the programme.
    zvtest::MessageBoxAnswerer boxes({"No"});
    w.CreateProjectFromMenu(m_program.FilePath(QStringLiteral("next.xml")), 640, 360, 25);
    EXPECT_TRUE(pages->Pages().isEmpty());
    auto* fresh = dynamic_cast<ZvCGProcessFilter*>(ZvTotalFilterMap::GetInstance()->GetFilter("PGM-CG", 0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(WaitFor([&] { return fresh->GetPageCount() == 0; }, 20000));
}

} // namespace
