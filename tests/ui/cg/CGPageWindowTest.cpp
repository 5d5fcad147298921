// The CG page window with the real CG thread, real overlay filters of both buses, page files
// written to disk and a remote title client over loopback TCP: pages from files and from a
// client enter the list, go on and off PGM and PVW by id, are removed one by one, by their
// client or all at once, and their texts are edited in the edit dialog and sent again.
#include "cg/CGBinaryJson.h"
#include "cg/MyZVCGGlobalThread.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGPageFile.h"
#include "cg/ZVCGSubItem.h"
#include "cg/ZVCGWord.h"
#include "cg/ZvCGProcessFilter.h"
#include "cg/ZvCGRemoteServer.h"
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"
#include "core/ZvProtectedIni.h"
#include "tests/support/CgTestEnvironment.h"
#include "tests/support/EventCatch.h"
#include "tests/support/HoldGate.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/RemoteTitleClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/cg/ZVCGEditDlg.h"
#include "ui/cg/ZVCGFileChildWidget.h"
#include "ui/cg/ZVCGWindow.h"
#include "ui/cg/ZVServerCGShowWindow.h"

#include <QDir>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QFile>
#include <QJsonArray>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using zvtest::WaitFor;

namespace {

// Each layer is written with Layer_Index 1. A page with several layers depends on the reader
// numbering them by their place in "LayerS", as the edit dialog test shows.
QJsonObject TextLayer(const QString& name, const QString& word)
{
    return QJsonObject{
        {"BaseSet", QJsonObject{{"Layer_Name", name}, {"Layer_Index", 1}, {"type", 2}, {"x", 40}, {"y", 40},
                                {"hide", true}}},
        {"AdvancedSet", QJsonObject{{"colour", "#ffff00"}, {"zt", "宋体"}, {"bondsize", 40}, {"alignment", 132},
                                    {"Word", word}, {"direction", true}}},
        {"CartoonArray", QJsonArray()}};
}

// Names no image. It serves as a layer that takes up a number on the page but is not offered for
// text editing.
QJsonObject PictureLayer(const QString& name)
{
    return QJsonObject{{"BaseSet", QJsonObject{{"Layer_Name", name}, {"Layer_Index", 1}, {"type", 1}, {"x", 0},
                                               {"y", 0}, {"width", 100}, {"height", 50}, {"hide", true}}},
                       {"AdvancedSet", QJsonObject()},
                       {"CartoonArray", QJsonArray()}};
}

// Used both inside page files and, with a "cmd" added, as the request of a remote client, so the
// two ways in are tested with the same page object.
QJsonObject Page(const QString& name, const QString& word = QStringLiteral("标题"))
{
    return QJsonObject{{"CG_Name", name}, {"LayerS", QJsonArray{TextLayer(QStringLiteral("text"), word)}}};
}

// A page file as the window reads it; `width` < 0 leaves "width" out.
QByteArray PageFileBytes(int width, int height, const QList<QJsonObject>& pages)
{
    QJsonArray list;
    for (const QJsonObject& page : pages)
        list.append(page);
    QJsonObject root{{"height", height}, {"CGS", list}};
    // With the key missing the window takes the width as 0, which a case below finds in the text
    // of the question.
    if (width >= 0)
        root.insert("width", width);
    return CGBinaryJsonFromObject(root);
}

// Keeps the order of the pages, so comparing the result also checks the order in which a bus holds
// them.
QStringList Names(const QList<ZVCG*>& pages)
{
    QStringList names;
    for (ZVCG* page : pages)
        names << page->GetName();
    return names;
}

// Each test gets its own project model, one overlay filter for each bus and a window. Clicks and
// signals act on the window at once, while resolving a page and putting it on a bus also involve
// the CG thread; tests therefore check window state directly and wait for the rest with WaitFor or
// OnAir.
class CGPageWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zvtest::ResetCgStore();
        m_previous = ZvProjectModel::Instance();
        {
            // The size is written under the project's mutex, and the inner block releases it
            // before the model is made the current one.
            QMutexLocker lock(&m_model.ProjectMutex());
            m_model.GetMedia().SetWidth(1920);
            m_model.GetMedia().SetHeight(1080);
        }
        // Installed before the filters and the window are built, so whatever they read from the
        // current project already has the 1920 x 1080 size.
        ZvProjectModel::SetInstance(&m_model);
        m_programme = std::make_unique<ZvCGProcessFilter>("PGM", 1920, 1080, 4, 25, true, false, 0);
        m_preview = std::make_unique<ZvCGProcessFilter>("PVM", 1920, 1080, 4, 25, false, false, 0);
        m_window = std::make_unique<ZVCGWindow>();
    }
    void TearDown() override
    {
        // The window goes before the filters it sends pages to. The earlier model is put back
        // last, because m_model dies with the fixture and must not stay behind as the current
        // project.
        m_window.reset();
        m_programme.reset();
        m_preview.reset();
        ZvProjectModel::SetInstance(m_previous);
    }

    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files.FilePath(name);
        // `name` may contain a folder, as in "VIP/pages.zv", which has to exist before the file
        // can be opened for writing.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile is closed, and so flushed, when it leaves scope; the window therefore reads
        // complete bytes. Opening with WriteOnly empties an existing file, which lets a test use
        // one name repeatedly.
        file.write(bytes);
        return path;
    }
    // Loads pages named `names` from a file of the project's size and waits until resolved.
    void Load(const QStringList& names, const QString& file = QStringLiteral("pages.zv"))
    {
        QList<QJsonObject> pages;
        for (const QString& name : names)
            pages << Page(name);
        ASSERT_TRUE(m_window->LoadPageFile(WriteFile(file, PageFileBytes(1920, 1080, pages))));
        // LoadPageFile returns while its pages may still be waiting for the CG thread. An ASSERT
        // that fails in this helper leaves only the helper, so the calling test still goes on.
        ASSERT_TRUE(WaitFor([&] { return m_window->UnresolvedCount() == 0; }, 20000));
    }
    // Gives the first match in list order, or null. The callers use the result unchecked, so ask
    // only for names that were loaded.
    ZVLuboCG* PageNamed(const QString& name) const
    {
        for (ZVLuboCG* page : m_window->Pages())
            if (page->strName == name)
                return page;
        return nullptr;
    }
    // The buttons as "send PGM, cancel PGM, send PVW, cancel PVW": E enabled, C checked.
    QString Buttons() const
    {
        // A page on neither bus reads "E- -C E- -C": for each bus sending is possible, and the
        // cancel button is checked and disabled. Once it is on PGM, the first two become "-C E-".
        QStringList states;
        for (QPushButton* b : {m_window->m_pbSendPGMButton, m_window->m_pbCanclePGMButton,
                               m_window->m_pbSendPVMButton, m_window->m_pbCanclePVMButton})
            states << QString(b->isEnabled() ? "E" : "-") + (b->isChecked() ? "C" : "-");
        return states.join(' ');
    }
    bool OnAir(ZvCGProcessFilter& bus, const QStringList& names)
    {
        // Polls, because a bus changes some time after the click or signal. Both the count and the
        // names in order must fit in the same round, so {"A", "C"} does not match a bus holding C
        // before A.
        return WaitFor([&] { return bus.GetPageCount() == names.size() && Names(bus.GetPages()) == names; }, 20000);
    }

    ZvProjectModel m_model;
    ZvProjectModel* m_previous = nullptr;
    zvtest::TempFolder m_files;
    std::unique_ptr<ZvCGProcessFilter> m_programme;
    std::unique_ptr<ZvCGProcessFilter> m_preview;
    std::unique_ptr<ZVCGWindow> m_window;
};

} // namespace

TEST_F(CGPageWindowTest, FilePagesGoOnAndOffEachBusByIdWithButtonsLampsAndLooksFollowing)
{
    Load({"A", "B", "C"});
    ASSERT_EQ(m_window->Pages().size(), 3);
    ASSERT_EQ(m_window->m_pContainerLayout->count(), 3);
    // The first page resolved becomes current.
    m_window->show();
    ASSERT_EQ(m_window->CurrentPage(), m_window->Pages().at(0));
    EXPECT_TRUE(m_window->CurrentButton()->isChecked());
    EXPECT_EQ(Buttons(), "E- -C E- -C");

    QSignalSpy lampsPGM(m_window.get(), &ZVCGWindow::signalPGM_CG);
    QSignalSpy sends(EventManager::instance(), &EventManager::inputPGMCGSend);
    ZVLuboCG* a = PageNamed("A");
    ZVLuboCG* b = PageNamed("B");
    ZVLuboCG* c = PageNamed("C");
    m_window->m_pbSendPGMButton->click();
    ASSERT_EQ(sends.count(), 1);
    // Argument 1 of the send signal is the page's id, which is what the buses know a page by.
    EXPECT_EQ(sends.at(0).at(1).toUuid(), a->uuid);
    // Read straight after the click with no waiting: the buttons follow the window's own record of
    // the page, not the filter's answer.
    EXPECT_EQ(Buttons(), "-C E- E- -C");
    // The third page: its lamp is number 3; A stays on PGM beside it.
    c->pButton->click();
    EXPECT_EQ(m_window->CurrentPage(), c);
    EXPECT_FALSE(a->pButton->isChecked());
    // The buttons describe the current page. C is on neither bus, so they go back to the idle
    // state although A is still on PGM.
    EXPECT_EQ(Buttons(), "E- -C E- -C");
    m_window->m_pbSendPGMButton->click();
    ASSERT_TRUE(OnAir(*m_programme, {"A", "C"}));
    ASSERT_EQ(lampsPGM.count(), 2);
    // A lamp signal carries the page's number in the list, counted from 1, and whether it is on.
    // The first of the two signals belongs to A.
    EXPECT_EQ(lampsPGM.at(1), (QList<QVariant>{3, true}));
    // A page on both buses is framed red; off PGM it turns green.
    m_window->m_pbSendPVMButton->click();
    ASSERT_TRUE(OnAir(*m_preview, {"C"}));
    EXPECT_EQ(c->pButton->GetLook(), ZVServerCGShowWindow::Look::OnPGM);
    // Cancel acts on the current page and on one bus only: C leaves PGM but stays on PVW, and A
    // stays on PGM.
    m_window->m_pbCanclePGMButton->click();
    EXPECT_EQ(c->pButton->GetLook(), ZVServerCGShowWindow::Look::OnPVM);
    EXPECT_EQ(Buttons(), "E- -C -C E-");
    ASSERT_TRUE(OnAir(*m_programme, {"A"}));
    EXPECT_EQ(lampsPGM.at(2), (QList<QVariant>{3, false}));
    EXPECT_EQ(a->pButton->GetLook(), ZVServerCGShowWindow::Look::OnPGM);
    EXPECT_EQ(b->pButton->GetLook(), ZVServerCGShowWindow::Look::None);

    // Clearing PGM takes A off and leaves every page listed and C on PVW.
    emit EventManager::instance()->inputPGMCGClear();
    ASSERT_TRUE(OnAir(*m_programme, {}));
    EXPECT_EQ(m_window->Pages().size(), 3);
    EXPECT_EQ(a->pButton->GetLook(), ZVServerCGShowWindow::Look::None);
    // Only A was still on PGM, so the last lamp to go out is number 1.
    EXPECT_EQ(lampsPGM.last(), (QList<QVariant>{1, false}));
    EXPECT_EQ(Names(m_preview->GetPages()), QStringList{"C"});
}

TEST_F(CGPageWindowTest, PageFilesThatCannotBeReadOrAreDeclinedAddNothing)
{
    // One good page is listed first, so each case can show that a refused file neither adds a page
    // nor disturbs those already there.
    Load({"kept"});
    QByteArray truncated = PageFileBytes(1920, 1080, {Page("x")});
    // Cutting the tail leaves a plausible beginning, so the reader has to notice the missing end.
    truncated.chop(9);
    QJsonObject badLayer = Page("bad");
    // The type is the string "2" where a number belongs; the rest of the page is well formed.
    badLayer.insert("LayerS", QJsonArray{QJsonObject{{"BaseSet", QJsonObject{{"type", "2"}}}}});
    const QString incompatible = QStringLiteral("文件格式不兼容或者地址错误，您可以联系客服获取帮助！");
    // `answer` is the button pressed in the box that opens, and `box` is the full text that box
    // must show.
    struct Case {
        const char* what;
        QByteArray bytes;
        QString answer;
        QString box;
    } cases[] = {
        {"missing file", {}, "Ok", QStringLiteral("当前CG模板不支持当前工程分辨率，您可以联系客服获取帮助！")},
        {"truncated", truncated, "Ok", incompatible},
        {"text JSON", QJsonDocument(QJsonObject{{"CGS", QJsonArray{Page("x")}}}).toJson(), "Ok", incompatible},
        {"empty object", CGBinaryJsonFromObject(QJsonObject()), "Ok", incompatible},
        {"a damaged page among good ones", PageFileBytes(1920, 1080, {Page("x"), badLayer}), "Ok", incompatible},
        {"another size, No", PageFileBytes(1280, 720, {Page("x")}), "No",
         QStringLiteral("当前CG字幕页尺寸（1280 X 720）跟目标工程尺寸（1920 X 1080)不一致，发布可能会出现拉伸,是否继续加载")},
        {"no width, closed", PageFileBytes(-1, 1080, {Page("x")}), "Close",
         QStringLiteral("当前CG字幕页尺寸（0 X 1080）跟目标工程尺寸（1920 X 1080)不一致，发布可能会出现拉伸,是否继续加载")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool noFile = QByteArray(c.what) == "missing file";
        // The missing file case passes a path that was not written; the others overwrite one file
        // in turn.
        const QString path = noFile ? m_files.FilePath("none.zv") : WriteFile("case.zv", c.bytes);
        // Has to exist before the load, because the box opens and is answered inside LoadPageFile.
        zvtest::MessageBoxAnswerer boxes({c.answer});
        EXPECT_FALSE(m_window->LoadPageFile(path));
        // Comparing the whole list also proves that exactly one box appeared.
        EXPECT_EQ(boxes.Texts(), QStringList{c.box});
        // In the damaged page case the good page "x" is not added either: a file is taken whole or
        // not at all.
        EXPECT_EQ(m_window->Pages().size(), 1);
        EXPECT_EQ(m_window->Pages().front()->strName, "kept");
    }
    // Another size answered Yes adds its pages; an empty page list adds nothing and asks nothing.
    zvtest::MessageBoxAnswerer yes({"Yes"});
    EXPECT_TRUE(m_window->LoadPageFile(WriteFile("hd.zv", PageFileBytes(1280, 720, {Page("hd")}))));
    EXPECT_EQ(m_window->Pages().size(), 2);
    EXPECT_FALSE(m_window->LoadPageFile(WriteFile("empty.zv", PageFileBytes(1920, 1080, {}))));
    // One text in total: the size question for the first file, and nothing for the empty one.
    EXPECT_EQ(yes.Texts().size(), 1);
    EXPECT_EQ(m_window->Pages().size(), 2);
}

TEST_F(CGPageWindowTest, APageFileUnderAFolderNamedWithIPIsALocalPage)
{
    // The folder name contains the letters IP, and the source of a remote page ends in "(IP)". A
    // loose search for those letters would take this file for a remote client's page, which has no
    // button and goes on PGM by itself.
    Load({"local"}, QStringLiteral("VIP/pages.zv"));
    ASSERT_EQ(m_window->Pages().size(), 1);
    ZVLuboCG* page = m_window->Pages().front();
    EXPECT_FALSE(page->bRemote);
    EXPECT_FALSE(page->bOnPGM);
    EXPECT_NE(page->pButton, nullptr);
    EXPECT_EQ(m_programme->GetPageCount(), 0);
}

TEST_F(CGPageWindowTest, RemotePagesGoOnAirReplaceTheirOwnAndLeaveByTheirClient)
{
    zvtest::TempFolder keys;
    // Moves the credential key into a temporary folder before the password is saved, so the save
    // and the logins work with the same test key.
    SetCredentialKeyFileForTesting(keys.FilePath("credential.key").toStdString());
    ASSERT_TRUE(ZvCGRemoteServer::SavePassword("page-window-1"));
    ZvCGRemoteServer server(1920, 1080);
    ASSERT_TRUE(server.Listen(zvtest::LoopbackPort::Pick()));
    zvtest::RemoteTitleClient one, two;
    // Both clients use the same login, so only their connections can tell their pages apart.
    for (zvtest::RemoteTitleClient* client : {&one, &two}) {
        ASSERT_TRUE(client->Connect(server.Port()));
        client->Send(QJsonObject{{"cmd", "login"}, {"username", "editor"}, {"pwd", "page-window-1"}});
        ASSERT_TRUE(client->ExpectReply(zvtest::RemoteTitleClient::Reply(
            R"({"cmd":"login","height":1080,"msg":"ok","width":1920})")));
    }
    // The request is the page object itself with the command added beside its name and layers.
    auto init = [](const QString& name, const QString& word) {
        QJsonObject request = Page(name, word);
        request.insert("cmd", "init");
        return request;
    };
    // The source string includes the client's own port, which separates two clients running on one
    // machine.
    const QString peerOne = QStringLiteral("127.0.0.1:%1(IP)").arg(one.LocalPort());

    one.Send(init("A", "first"));
    // Nobody clicks a send button: a remote page goes on PGM as soon as it is resolved.
    ASSERT_TRUE(OnAir(*m_programme, {"A"}));
    ASSERT_EQ(m_window->Pages().size(), 1);
    ZVLuboCG* first = m_window->Pages().front();
    EXPECT_TRUE(first->bRemote);
    EXPECT_TRUE(first->bOnPGM);
    EXPECT_EQ(first->strSource, peerOne);
    // A remote page is listed without a thumbnail, so the layout stays empty.
    EXPECT_EQ(first->pButton, nullptr);
    EXPECT_EQ(m_window->m_pContainerLayout->count(), 0);
    // Copied, because the page object behind `first` is replaced by the next request and must not
    // be read after it.
    const QUuid firstId = first->uuid;

    // The same name again over the same connection replaces the page; another client's A stays.
    one.Send(init("A", "second"));
    // The list still has one page after the replacement, so its size cannot show that the new one
    // arrived; the changed id does.
    ASSERT_TRUE(WaitFor([&] { return m_window->UnresolvedCount() == 0 && m_window->Pages().front()->uuid != firstId; },
                        20000));
    ASSERT_EQ(m_window->Pages().size(), 1);
    two.Send(init("A", "other"));
    ASSERT_TRUE(WaitFor([&] { return m_window->Pages().size() == 2 && m_window->UnresolvedCount() == 0; }, 20000));
    ASSERT_TRUE(OnAir(*m_programme, {"A", "A"}));
    EXPECT_NE(m_window->Pages().at(0)->uuid, firstId);
    EXPECT_EQ(m_window->Pages().at(0)->strSource, peerOne);
    // Both pages are named A, so only their words tell them apart. The cast holds because Page()
    // puts a single text layer on each page.
    auto words = [&] {
        QStringList texts;
        for (ZVCG* page : m_programme->GetPages())
            texts << static_cast<ZVCGWord*>(page->GetItems().front())->GetText();
        return texts;
    };
    EXPECT_EQ(words(), (QStringList{"second", "other"}));

    // A damaged page is refused with a notice; the client's page stays listed and on air.
    zvtest::EventCatch<QString> notices(&EventManager::NotifyMsg);
    QJsonObject damaged = init("A", "x");
    // "LayerS" is a string instead of a list, so the page cannot be built, although its name
    // matches a page already on air.
    damaged.insert("LayerS", "not a list");
    one.Send(damaged);
    ASSERT_TRUE(WaitFor([&] { return notices.count() == 1; }, 10000));
    EXPECT_TRUE(notices.at(0).contains(peerOne)) << notices.at(0).toStdString();
    EXPECT_EQ(m_window->Pages().size(), 2);
    EXPECT_EQ(words(), (QStringList{"second", "other"}));

    // A delete of a name the client never sent changes nothing; its own A leaves the air.
    one.Send(QJsonObject{{"cmd", "delete"}, {"CG_Name", "B"}});
    one.Send(QJsonObject{{"cmd", "delete"}, {"CG_Name", "A"}});
    ASSERT_TRUE(WaitFor([&] { return m_window->Pages().size() == 1; }, 10000));
    ASSERT_TRUE(OnAir(*m_programme, {"A"}));
    // The client `two` has a page of the same name, and it stays: a delete reaches only pages from
    // the sender's own source.
    EXPECT_EQ(words(), QStringList{"other"});
    // Removes the saved password file and ends the use of the temporary key file, so later tests
    // do not find this login.
    QFile::remove(ZvCGRemoteServer::ConfigPath());
    SetCredentialKeyFileForTesting(std::string());
}

TEST_F(CGPageWindowTest, APageDeletedWhileBeingResolvedNeverReachesTheProgramme)
{
    QSignalSpy sends(EventManager::instance(), &EventManager::inputPGMCGSend);
    // The CG thread is held, so the page stays unresolved until the test lets it go.
    zvtest::HoldGate gate;
    // An object that lives on the CG thread makes the queued call below run there, where Hold()
    // blocks that thread's event loop.
    auto* onCgThread = new QObject;
    onCgThread->moveToThread(MyZVCGGlobalThread::GetInstance()->GetThread());
    QMetaObject::invokeMethod(onCgThread, [&gate] { gate.Hold(); }, Qt::QueuedConnection);
    // The deletion is queued behind the call, so the object is destroyed on its own thread after
    // Hold() has returned.
    onCgThread->deleteLater();
    // Without this wait the page could be resolved before the thread is blocked, and the test
    // would not reach the case it is about.
    ASSERT_TRUE(gate.WaitUntilHeld());
    const QString peer = QStringLiteral("10.0.0.9:4000(IP)");
    emit EventManager::instance()->SignalSignalAddCG(peer, CGBinaryJsonFromObject(Page("late")));
    // The emit has run the window's slot by the time it returns, so the page is already counted as
    // unresolved.
    ASSERT_EQ(m_window->UnresolvedCount(), 1);
    emit EventManager::instance()->SignalSignalDelCG(peer, QStringLiteral("late"));
    EXPECT_TRUE(m_window->Pages().isEmpty());
    gate.Release();
    // A page listed after it resolves only once the first one has come back and been destroyed.
    emit EventManager::instance()->SignalSignalAddCG(peer, CGBinaryJsonFromObject(Page("after")));
    ASSERT_TRUE(OnAir(*m_programme, {"after"}));
    // Only "after" was sent. "late" left the list before it was resolved, so its result found no
    // page to put on air.
    EXPECT_EQ(sends.count(), 1);
}

TEST_F(CGPageWindowTest, RemovingPagesTakesThemOffAirRemotePagesIncluded)
{
    Load({"A", "B"});
    m_window->show();
    m_window->m_pbSendPGMButton->click();
    m_window->m_pbSendPVMButton->click();
    // Emits the signal directly in place of a server and a client; the source string alone marks
    // the page as remote.
    emit EventManager::instance()->SignalSignalAddCG(QStringLiteral("10.0.0.9:4000(IP)"),
                                                     CGBinaryJsonFromObject(Page("remote")));
    ASSERT_TRUE(OnAir(*m_programme, {"A", "remote"}));
    ASSERT_TRUE(OnAir(*m_preview, {"A"}));

    {
        // Deleting the current page asks; No keeps it.
        zvtest::MessageBoxAnswerer no({"No"});
        m_window->onDelCGFile();
        EXPECT_EQ(no.Texts(), QStringList{QStringLiteral("删除页面将会下架此CG,确认是否删除！")});
        // A, B and the remote page are all still listed.
        EXPECT_EQ(m_window->Pages().size(), 3);
    }
    {
        zvtest::MessageBoxAnswerer yes({"Yes"});
        m_window->onDelCGFile();
        EXPECT_EQ(m_window->Pages().size(), 2);
        // No neighbour is selected in place of the deleted page, so B has to be clicked before it
        // can be sent.
        EXPECT_EQ(m_window->CurrentPage(), nullptr);
        // Deleting the page takes it off both buses and leaves the remote page on PGM.
        ASSERT_TRUE(OnAir(*m_programme, {"remote"}));
        ASSERT_TRUE(OnAir(*m_preview, {}));
    }
    PageNamed("B")->pButton->click();
    m_window->m_pbSendPVMButton->click();
    ASSERT_TRUE(OnAir(*m_preview, {"B"}));
    // Created only now, so it counts just the lamps changed by clearing the list.
    QSignalSpy lamps(m_window.get(), &ZVCGWindow::signalPGM_CG);
    zvtest::MessageBoxAnswerer yes({"Yes"});
    m_window->onDelAllCGFile();
    EXPECT_EQ(yes.Texts(), QStringList{QStringLiteral("清除页面将会下架所有CG,确认是否清除")});
    EXPECT_TRUE(m_window->Pages().isEmpty());
    EXPECT_EQ(m_window->m_pContainerLayout->count(), 0);
    // The remote page (number 2) went off PGM too: nothing could take it off later.
    ASSERT_TRUE(OnAir(*m_programme, {}));
    ASSERT_TRUE(OnAir(*m_preview, {}));
    ASSERT_EQ(lamps.count(), 1);
    // With A deleted the list is B, remote, so the remote page has moved from number 3 to number
    // 2. B was only on PVW and sends no PGM lamp.
    EXPECT_EQ(lamps.at(0), (QList<QVariant>{2, false}));
    // Emptied, the next page to arrive is selected again.
    Load({"C"});
    EXPECT_EQ(m_window->CurrentPage(), m_window->Pages().front());
}

TEST_F(CGPageWindowTest, PageKeysToggleThumbnailsAndUnknownNumbersAreAnnounced)
{
    ZvMainConfiguration switcher;
    Load({"A", "B"});
    zvtest::EventCatch<QString> notices(&EventManager::NotifyMsg);
    // Pages are numbered from 1, so with two pages both 0 and 3 are out of range. Each gives a
    // notice and changes no page.
    m_window->slotPGM_CG(0);
    m_window->slotPVM_CG(3);
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices.at(0), QStringLiteral("当前没有第0张CG页面"));
    EXPECT_EQ(notices.at(1), QStringLiteral("当前没有第3张CG页面"));

    m_window->show();
    ZVServerCGShowWindow* first = PageNamed("A")->pButton;
    ZVServerCGShowWindow* second = PageNamed("B")->pButton;
    // Shortcuts off: the keys do nothing here.
    switcher.SetShortcutEnabled(false);
    // Covers the keys for PGM and PVW alike; the flags are read straight afterwards because a key
    // that worked would set them at once.
    for (int key : {Qt::Key_G, Qt::Key_H, Qt::Key_J, Qt::Key_K, Qt::Key_L, Qt::Key_Semicolon})
        QTest::keyClick(first, Qt::Key(key));
    for (ZVLuboCG* page : m_window->Pages())
        EXPECT_FALSE(page->bOnPGM || page->bOnPVM) << page->strName.toStdString();
    // Shortcuts on: G twice puts the first page on PGM and takes it off; K puts the second on PVW.
    switcher.SetShortcutEnabled(true);
    QTest::keyClick(first, Qt::Key_G);
    EXPECT_TRUE(PageNamed("A")->bOnPGM);
    ASSERT_TRUE(OnAir(*m_programme, {"A"}));
    QTest::keyClick(first, Qt::Key_G);
    EXPECT_FALSE(PageNamed("A")->bOnPGM);
    // The key goes to the first thumbnail but acts on the second page and makes it current: the
    // key picks the page, not the button that has the focus.
    QTest::keyClick(first, Qt::Key_K);
    EXPECT_TRUE(PageNamed("B")->bOnPVM);
    EXPECT_EQ(m_window->CurrentButton(), second);
    ASSERT_TRUE(OnAir(*m_programme, {}));
    ASSERT_TRUE(OnAir(*m_preview, {"B"}));
}

TEST_F(CGPageWindowTest, EditedTextsAreSentAgainUnderTheSameIdOnlyToTheBusesThePageIsOn)
{
    // The picture comes first so that rows and layer numbers differ: row 0 of the dialog is layer
    // 2 and row 1 is layer 3.
    QJsonObject page{{"CG_Name", "news"},
                     {"LayerS", QJsonArray{PictureLayer("logo"), TextLayer("A", "first"), TextLayer("B", "second")}}};
    ASSERT_TRUE(m_window->LoadPageFile(WriteFile("news.zv", PageFileBytes(1920, 1080, {page, Page("other")}))));
    ASSERT_TRUE(WaitFor([&] { return m_window->UnresolvedCount() == 0; }, 20000));
    m_window->show();
    m_window->m_pbSendPVMButton->click();
    ASSERT_TRUE(OnAir(*m_preview, {"news"}));
    // Kept to prove that the edited page goes out again as the same page and not as a new one.
    const QUuid id = m_window->CurrentPage()->uuid;

    m_window->m_pbCGEdit->click();
    ZVCGEditDlg* dialog = m_window->EditDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    // Read from a page object, layers are numbered 1, 2, 3 and their names take the number.
    ASSERT_EQ(dialog->m_pTextItem->rowCount(), 2);
    EXPECT_EQ(dialog->m_pTextItem->child(0, 0)->text(), QStringLiteral("-1、A_2"));
    EXPECT_EQ(dialog->m_pTextItem->child(1, 0)->text(), QStringLiteral("-2、B_3"));
    // Column 1 holds the layer's number on the page, which leads from a row back to its layer.
    EXPECT_EQ(dialog->m_pTextItem->child(1, 1)->text(), "3");

    dialog->slotItemClicked(dialog->m_pTextItem->child(0, 0)->index());
    ZVCGFileChildWidget* editor = dialog->m_pFileChildWidget;
    ASSERT_EQ(dialog->stackedWidget->currentWidget(), editor);
    EXPECT_EQ(editor->textEdit->toPlainText(), "first");

    // Created after the first send, so only what the editor sends is counted.
    QSignalSpy pgm(EventManager::instance(), &EventManager::inputPGMCGSend);
    QSignalSpy pvw(EventManager::instance(), &EventManager::inputPVMCGSend);
    // The space, line break and tab at the end are trimmed: the preview is expected to show
    // exactly "changed".
    editor->textEdit->setPlainText("changed \n\t");
    editor->m_apply->click();
    ASSERT_EQ(pvw.count(), 1);
    EXPECT_EQ(pvw.at(0).at(1).toUuid(), id);
    // The page is not on PGM, so applying an edit must not put it there.
    EXPECT_EQ(pgm.count(), 0);
    // The preview shows the new words under the one id: one page, not two.
    ASSERT_TRUE(WaitFor([&] {
        // The list is fetched once per round and its size checked before shown[0] is used. Item 0
        // is the picture, so the edited text layer is item 1, and the cast is right only for that
        // one.
        const QList<ZVCG*> shown = m_preview->GetPages();
        return m_preview->GetPageCount() == 1 && shown.size() == 1 &&
               static_cast<ZVCGWord*>(shown[0]->GetItems().at(1))->GetText() == "changed";
    }, 20000));
    // The same word again, or the layer's text unchanged, sends nothing.
    editor->textEdit->setPlainText("changed");
    editor->m_apply->click();
    // A send is emitted during the click, as the first apply showed, so the count can be checked
    // without waiting.
    EXPECT_EQ(pvw.count(), 1);
    m_window->m_pbCanclePVMButton->click();
    ASSERT_TRUE(OnAir(*m_preview, {}));
}

TEST_F(CGPageWindowTest, WordHistoriesBelongToEachLayerOfEachPage)
{
    QJsonObject page{{"CG_Name", "news"}, {"LayerS", QJsonArray{TextLayer("A", "a"), TextLayer("B", "b")}}};
    ASSERT_TRUE(m_window->LoadPageFile(WriteFile("news.zv", PageFileBytes(1920, 1080, {page, Page("other")}))));
    ASSERT_TRUE(WaitFor([&] { return m_window->UnresolvedCount() == 0; }, 20000));
    m_window->show();
    m_window->m_pbCGEdit->click();
    ZVCGEditDlg* dialog = m_window->EditDialog();
    ZVCGFileChildWidget* editor = dialog->m_pFileChildWidget;
    ZVLuboCG* news = m_window->CurrentPage();
    // Selects a text layer by its row, the same way a click in the dialog's tree does. Here both
    // layers are texts, so row 0 is layer 1 and row 1 is layer 2.
    auto open = [&](int row) { dialog->slotItemClicked(dialog->m_pTextItem->child(row, 0)->index()); };

    open(0);
    // Long enough to be shortened in the list, where the shown text and the stored word then
    // differ.
    const QString longWord = QString(200, QChar('W'));
    for (const QString& word : {QStringLiteral("same"), QStringLiteral("same"), longWord}) {
        editor->textEdit->setPlainText(word);
        editor->addPushButton->click();
    }
    // The history is keyed by layer number. It keeps the order of adding, and a word added twice
    // is stored twice.
    EXPECT_EQ(news->mapWordHistory.value(1), (QStringList{"same", "same", longWord}));
    QListWidgetItem* longItem = editor->listWidget->item(2);
    EXPECT_TRUE(longItem->text().endsWith(QChar(0x2026))) << longItem->text().toStdString();
    EXPECT_LT(longItem->text().size(), longWord.size());
    // A double click puts the whole word in the box; deleting removes the whole word.
    editor->slotUseHistory(longItem);
    EXPECT_EQ(editor->textEdit->toPlainText(), longWord);
    // The long word is deleted by its row. Its shown text ends in an ellipsis and would not match
    // the stored word.
    editor->listWidget->setCurrentRow(2);
    editor->deletePushButton->click();
    editor->listWidget->setCurrentRow(0);
    editor->deletePushButton->click();
    // Of the two equal words only one is removed, so a delete takes out a single entry and not
    // every entry with that text.
    EXPECT_EQ(news->mapWordHistory.value(1), QStringList{"same"});
    // Delete with no current word does nothing.
    editor->listWidget->setCurrentRow(-1);
    editor->deletePushButton->click();
    EXPECT_EQ(news->mapWordHistory.value(1), QStringList{"same"});

    open(1);
    editor->textEdit->setPlainText("for B");
    editor->addPushButton->click();
    // Clears the history of the open layer only; the word kept for layer 1 is found again further
    // down.
    editor->cleanPushButton->click();
    EXPECT_TRUE(news->mapWordHistory.value(2).isEmpty());
    // Another page, then back: the first layer's words are still there.
    PageNamed("other")->pButton->click();
    m_window->m_pbCGEdit->click();
    // The one dialog is reused and switched to the page that is current when the edit button is
    // clicked.
    EXPECT_EQ(dialog->Page(), PageNamed("other"));
    news->pButton->click();
    m_window->m_pbCGEdit->click();
    open(0);
    ASSERT_EQ(editor->listWidget->count(), 1);
    // The words live in the page object, so they outlast the switch. The tooltip carries the whole
    // word even where the list shortens it.
    EXPECT_EQ(editor->listWidget->item(0)->toolTip(), "same");

    // The page leaves the list: the dialog lets go of it.
    zvtest::MessageBoxAnswerer yes({"Yes"});
    // "news" is the current page and is destroyed here, so the `news` pointer must not be used
    // from this point on.
    m_window->onDelCGFile();
    EXPECT_EQ(dialog->Page(), nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->m_pTextItem->rowCount(), 0);
}
