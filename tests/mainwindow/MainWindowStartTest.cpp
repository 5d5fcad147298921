// The main window built as the program builds it, in a temporary program folder: the start-up
// project, the graph in the filter registry for a table of channel-role layouts, the project
// commands with their refusals, what a save and the next start give back, the close sequence,
// and a title port another program holds.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/events/SoundConsoleEvents.h"
#include "core/ZvProjectModel.h"
#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "platform/ZvInstanceMutex.h"
#include "shell/ZVNewProjectDlg.h"
#include "shell/ZVPushButton.h"
#include "shell/ZvStartProject.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/FilterLinks.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NoticeLine.h"
#include "tests/support/PacketSink.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVChannel.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using zvtest::NextOf;

// Threads of this process.
int ThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

QString WriteProject(const QString& path, const QStringList& roles, int channels = 4)
{
    ZvProjectData data;
    data.InitNewProject(channels, 2, 1280, 720, 25);
    for (int i = 0; i < roles.size() && i < data.GetChannels().size(); ++i)
        data.GetChannels()[i].SetRole(roles[i]);
    EXPECT_TRUE(data.SaveProject(path));
    return path;
}

// A channel slot as the project file holds it.
QString SlotText(const ZvChannelSlot& slot)
{
    return QStringLiteral("type %1 video %2 audio %3 list %4 audio list %5 role %6")
        .arg(slot.Type)
        .arg(slot.VideoName, slot.AudioName, slot.VideoList.join(QLatin1Char('|')),
             slot.AudioList.join(QLatin1Char('|')), slot.ConnectionType);
}

QStringList SlotsInFile(const QString& path)
{
    ZvProjectData data;
    EXPECT_TRUE(data.LoadProject(path)) << path.toStdString();
    QStringList out;
    for (const ZvChannelSlot& slot : data.GetChannels())
        out << SlotText(slot);
    return out;
}

class MainWindowStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        ZVCorvanta::SetProcessExitForTesting([this](int code) { m_exitCodes << code; });
    }
    void TearDown() override
    {
        m_window.reset();
        ZVCorvanta::SetProcessExitForTesting(nullptr);
        SetExeDirectoryForTesting("");
    }
    ZVCorvanta& Start(const QString& path)
    {
        m_window = std::make_unique<ZVCorvanta>(&m_mutex, 1280, 720, 25, path);
        m_window->hide();
        m_window->InitChannels();
        return *m_window;
    }
    QString Recent(const QString& key) const
    {
        return ReadIniValue(m_program.FilePath("config.ini"), "RecentFile", key);
    }

    zvtest::TempFolder m_program;
    ZvInstanceMutex m_mutex{QStringLiteral("ZvMainWindowTest")};
    std::unique_ptr<ZVCorvanta> m_window;
    QList<int> m_exitCodes;
};

TEST_F(MainWindowStartTest, FirstStartCreatesTheDefaultProjectAndListsIt)
{
    const QString path = m_program.FilePath("default.xml");
    ZVCorvanta& w = Start(path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(w.ProjectPath(), path);
    EXPECT_EQ(Recent("RecentOpenCount"), "1");
    EXPECT_EQ(Recent("file1"), path);
    EXPECT_EQ(w.ui.m_pbProject->toolTip(), "default");
    ZvProjectData saved;
    ASSERT_TRUE(saved.LoadProject(path));
    EXPECT_EQ(saved.GetMedia().GetWidth(), 1280);
    EXPECT_EQ(saved.GetMedia().GetHeight(), 720);
    EXPECT_EQ(saved.GetMedia().GetFps(), 25);
    EXPECT_EQ(saved.GetChannels().size(), 4);
    // Fixed parts of the window whatever the project holds.
    EXPECT_EQ(w.m_listChannels.size(), 4);
    EXPECT_EQ(w.m_listPGMButtons.size(), 4);
    EXPECT_EQ(w.m_listPVMButtons.size(), 4);
    EXPECT_EQ(w.ui.saftyChannelComboBox->count(), 4);
    EXPECT_EQ(w.ui.selectLiveComboBox->count(), 1);
    EXPECT_EQ(w.ui.selectLiveComboBox->itemText(0), "选择活动");
    EXPECT_EQ(g_listEffectIcons.size(), 36);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.IsReady());
}

TEST_F(MainWindowStartTest, AnUnreadableStartProjectIsKeptAndANewOneRunsInMemory)
{
    const QString path = m_program.FilePath("broken.xml");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("<Project><Media>");
    }
    zvtest::MessageBoxAnswerer boxes;
    ZVCorvanta& w = Start(path);
    // No box while the window is built (it would show it half made): the notice line tells.
    EXPECT_EQ(boxes.Texts(), QStringList{});
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("<Project><Media>"));
    EXPECT_TRUE(w.ProjectPath().isEmpty());
    ZvProjectModel* model = ZvProjectModel::Instance();
    EXPECT_TRUE(model->IsValid());
    EXPECT_EQ(model->GetMedia().GetWidth(), 1280);
    EXPECT_EQ(model->GetMedia().GetFps(), 25);
    EXPECT_EQ(model->GetChannels().size(), 4);
    EXPECT_TRUE(w.ui.m_pbNotifyMsg->text().contains("新建工程")) << w.ui.m_pbNotifyMsg->text().toStdString();
    EXPECT_EQ(NextOf("PGM-0"), QStringList{"player-0"}); // the buses were still built
}

TEST_F(MainWindowStartTest, GraphFollowsTheChannelRoles)
{
    struct Case {
        const char* name;
        QStringList roles;
        int channels;
        int programme;
        int preview;
    };
    const std::vector<Case> cases = {
        {"programme 2, preview 3", {"", "PGM", "PVM", ""}, 4, 2, 3},
        {"two programme roles: the later wins", {"PGM", "", "PGM", ""}, 4, 3, -1},
        {"no roles", {"", "", "", ""}, 4, -1, -1},
        {"fewer slots than strips", {"PVM", "PGM"}, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteProject(m_program.FilePath("roles.xml"), c.roles, c.channels);
        ZVCorvanta& w = Start(path);
        EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), c.programme);
        EXPECT_EQ(main_configuration()->m_iPVMIndex.load(), c.preview);
        for (int i = 1; i <= 4; ++i) {
            // Every channel feeds the titles overlays, whatever its role.
            QStringList expected = {"PGM-CG-0", "PIP-a", "PIP-b", "PVM-CG-5", "mix-0"};
            if (i == c.programme || i == c.preview)
                expected << "PGM-0";
            if (i == c.preview)
                expected << "PVM-5";
            expected.sort();
            EXPECT_EQ(NextOf(QStringLiteral("player-%1").arg(i)), expected) << "channel " << i;
            EXPECT_EQ(NextOf(QStringLiteral("input-%1").arg(i)), QStringList{QStringLiteral("player-%1").arg(i)});
            EXPECT_EQ(w.m_listPGMButtons[i - 1]->styleSheet().contains("#cc3232"), i == c.programme) << i;
        }
        EXPECT_EQ(NextOf("player-5"), QStringList{"PGM-0"});
        EXPECT_EQ(NextOf("PGM-0"), QStringList{"player-0"});
        EXPECT_EQ(NextOf("PVM-5"), QStringList{"player-5"});
        EXPECT_EQ(NextOf("input-6"), QStringList{"player-6"});
        EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter("mix-0"), nullptr);
        EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter("PIP-a"), nullptr);
        EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter("PIP-b"), nullptr);
        m_window.reset();
        EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("player-1"), nullptr);
    }
}

TEST_F(MainWindowStartTest, RecentListRulesOfNewAndOpen)
{
    ZVCorvanta& w = Start(WriteProject(m_program.FilePath("start.xml"), {}));
    auto files = [this](const QStringList& names) {
        QStringList paths;
        for (const QString& n : names) {
            const QString p = m_program.FilePath(n);
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            paths << p;
        }
        return paths;
    };
    auto store = [this](const QStringList& paths) {
        const QString ini = m_program.FilePath("config.ini");
        WriteIniValue(ini, "RecentFile", "RecentOpenCount", QString::number(paths.size()));
        for (int i = 0; i < paths.size(); ++i)
            WriteIniValue(ini, "RecentFile", QStringLiteral("file%1").arg(i + 1), paths[i]);
    };
    auto stored = [this] {
        QStringList out;
        const int n = Recent("RecentOpenCount").toInt();
        for (int i = 1; i <= n; ++i)
            out << Recent(QStringLiteral("file%1").arg(i));
        return out;
    };
    const QStringList p = files({"A.xml", "B.xml", "C.xml", "D.xml", "E.xml", "F.xml", "G.xml", "X.xml"});
    const QString A = p[0], B = p[1], C = p[2], D = p[3], E = p[4], F = p[5], G = p[6], X = p[7];

    store({A, B, C});
    ZVCorvanta::UpdateRecentList(D, 4);
    EXPECT_EQ(stored(), (QStringList{D, A, B, C}));
    ZVCorvanta::UpdateRecentList(E, 4);
    EXPECT_EQ(stored(), (QStringList{E, D, A, B}));

    store({A, B, C, D, E});
    ZVCorvanta::UpdateRecentList(X, 4);
    EXPECT_EQ(stored(), (QStringList{X, A, B, C, E}));

    store({A, B, C});
    ZVCorvanta::UpdateRecentList(B, 5);
    EXPECT_EQ(stored(), (QStringList{B, A, C}));
    store({A, B, C, D, E});
    ZVCorvanta::UpdateRecentList(X, 5);
    EXPECT_EQ(stored(), (QStringList{X, A, B, C, D}));

    store({A, B, C, D, E, F, G});
    ZVCorvanta::UpdateRecentList(X, 4);
    EXPECT_EQ(Recent("RecentOpenCount"), "5");
    EXPECT_EQ(Recent("file6"), F); // left in the file, no longer counted
    EXPECT_EQ(Recent("file7"), G);
    (void)w;
}

TEST_F(MainWindowStartTest, ProjectCommandsAndTheirRefusals)
{
    const QString first = WriteProject(m_program.FilePath("a.b.xml"), {"PGM", "PVM"});
    ZVCorvanta& w = Start(first);
    EXPECT_EQ(w.ui.m_pbProject->toolTip(), "a");

    // Refusals: the first running thing wins; nothing changes.
    struct Refusal {
        bool live, recording, audio;
        QString text;
    };
    const std::vector<Refusal> refusals = {
        {true, true, true, "当前正在直播，请关闭直播后再打开工程"},
        {false, true, true, "当前PGM正在录像，请关闭PGM录像后再打开工程"},
        {false, false, true, "当前音频正在录制，请关闭音频录制后再打开工程"},
    };
    for (const Refusal& r : refusals) {
        w.m_bLiveRunning = r.live;
        w.m_bRecording = r.recording;
        w.m_bAudioRecording = r.audio;
        zvtest::MessageBoxAnswerer boxes;
        w.SlotOpenFile();
        EXPECT_EQ(boxes.Texts(), QStringList{r.text});
        EXPECT_EQ(w.ProjectPath(), first);
    }
    w.m_bLiveRunning = w.m_bRecording = false;
    w.m_bAudioRecording = true;
    {
        zvtest::MessageBoxAnswerer boxes;
        w.SlotCreateFile();
        EXPECT_EQ(boxes.Texts(), QStringList{"当前音频正在录制，请关闭音频录制后再新建工程"});
    }
    w.m_bAudioRecording = false;

    // Opening a project of five channels fails before anything is touched: the old project stays
    // current (nothing asked, nothing closed), and save still saves it.
    const QString five = WriteProject(m_program.FilePath("five.xml"), {}, 5);
    {
        zvtest::MessageBoxAnswerer boxes({"Ok"});
        w.OpenProjectFromMenu(five);
        EXPECT_EQ(boxes.Texts(), QStringList{"打开工程失败"});
    }
    EXPECT_EQ(w.ProjectPath(), first);
    EXPECT_EQ(ZvProjectModel::Instance()->GetChannels().at(0).GetRole(), "PGM");
    EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), 1);
    QFile::remove(first);
    w.SlotSaveFile();
    EXPECT_EQ(w.ProjectPath(), first);
    EXPECT_TRUE(QFileInfo::exists(first)) << "saved under its own name";

    // Opening a project with other roles relinks the players.
    const QString second = WriteProject(m_program.FilePath("second.xml"), {"", "", "PVM", "PGM"});
    {
        zvtest::MessageBoxAnswerer boxes({"No"});
        w.OpenProjectFromMenu(second);
        EXPECT_EQ(boxes.Texts(), QStringList{"是否需要保存当前配置"}) << "the project still open is offered for saving";
    }
    w.ProductionEpilogue();
    EXPECT_EQ(w.ProjectPath(), second);
    EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), 4);
    EXPECT_EQ(main_configuration()->m_iPVMIndex.load(), 3);
    EXPECT_EQ(NextOf("player-4"), (QStringList{"PGM-0", "PGM-CG-0", "PIP-a", "PIP-b", "PVM-CG-5", "mix-0"}));
    EXPECT_EQ(NextOf("player-3"), (QStringList{"PGM-0", "PGM-CG-0", "PIP-a", "PIP-b", "PVM-5", "PVM-CG-5", "mix-0"}));
    EXPECT_EQ(Recent("file1"), second);

    // New project: the old one is offered for saving; the new one is written, listed and current.
    const QString made = m_program.FilePath("made.xml");
    {
        zvtest::MessageBoxAnswerer boxes({"Yes"});
        w.CreateProjectFromMenu(made, 640, 360, 30);
        EXPECT_EQ(boxes.Texts(), QStringList{"是否需要保存当前配置"});
    }
    EXPECT_EQ(w.ProjectPath(), made);
    ZvProjectData saved;
    ASSERT_TRUE(saved.LoadProject(made));
    EXPECT_EQ(saved.GetMedia().GetWidth(), 640);
    EXPECT_EQ(saved.GetMedia().GetFps(), 30);
    EXPECT_EQ(Recent("file1"), made);
    EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), -1);

    // A new project whose file cannot be written stays in memory, is not reloaded from disk,
    // and is still listed.
    const QString unwritable = m_program.FilePath("no/such/folder/x.xml");
    {
        zvtest::MessageBoxAnswerer boxes({"No", "Ok"});
        w.CreateProjectFromMenu(unwritable, 1920, 1080, 50);
        EXPECT_EQ(boxes.Texts(), (QStringList{"是否需要保存当前配置", "文件保存失败"}));
    }
    EXPECT_TRUE(w.ProjectPath().isEmpty());
    EXPECT_EQ(ZvProjectModel::Instance()->GetMedia().GetWidth(), 1920);
    EXPECT_EQ(ZvProjectModel::Instance()->GetMedia().GetFps(), 50);

    // Save-as writes the model where it is told to.
    const QString copy = m_program.FilePath("copy.xml");
    w.SaveProjectTo(copy);
    EXPECT_EQ(w.ProjectPath(), copy);
    EXPECT_TRUE(saved.LoadProject(copy));
    EXPECT_EQ(saved.GetMedia().GetWidth(), 1920);
}

// A stream channel and a guest channel are not opened at the start; saving leaves their slots as
// the file has them (by "保存" and by the close's save), beside the slots the start did open,
// until the operator clears the channel or gives it a source.
TEST_F(MainWindowStartTest, SlotsTheStartLeavesUnopenedComeBackAfterSaves)
{
    const QString path = m_program.FilePath("slots.xml");
    const QString stream = QStringLiteral("rtmp://127.0.0.1:1/live/camera");
    const QString guest = QStringLiteral("http://127.0.0.1:1/live/guest1.flv");
    const QString missing = m_program.FilePath("gone.mp4");
    {
        // As the console saved them: a typed address with its playlist, a guest's live chosen
        // as device input (no playlist), a file that has gone since, an empty channel.
        ZvProjectData data;
        data.InitNewProject(4, 2, 1280, 720, 25);
        auto fill = [&](int i, int type, const QString& video, const QString& audio, const QStringList& list,
                        const QString& role) {
            ZvChannelSlot& slot = data.GetChannels()[i];
            slot.Type = type;
            slot.VideoName = video;
            slot.AudioName = audio;
            slot.VideoList = slot.AudioList = list;
            slot.ConnectionType = role;
        };
        fill(0, 3, stream, QString(), {stream}, "PGM");
        fill(1, 3, guest, guest, {}, "PVM");
        fill(2, 2, missing, QString(), {missing}, "");
        ASSERT_TRUE(data.SaveProject(path));
    }
    const QStringList written = SlotsInFile(path);

    {
        ZVCorvanta& w = Start(path);
        EXPECT_EQ(w.m_listChannels.at(0)->GetSourceType(), -1) << "a stream is not opened at the start";
        w.SlotSaveFile();
        EXPECT_EQ(SlotsInFile(path), written) << "saved untouched";
        zvtest::MessageBoxAnswerer boxes({"Yes", "Yes"});
        w.close();
        EXPECT_EQ(boxes.Texts(), (QStringList{"是否确认关闭程序？", "是否需要保存当前配置"}));
    }
    m_window.reset();
    EXPECT_EQ(SlotsInFile(path), written) << "saved by the close";

    // The next start: the operator clears the stream channel and gives the guest's a picture.
    ZVCorvanta& w = Start(path);
    const QString picture = m_program.FilePath("still.png");
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    {
        zvtest::MessageBoxAnswerer boxes({"Yes"});
        w.m_listChannels.at(0)->SlotsCloseSourceEx();
        EXPECT_EQ(boxes.Texts(), QStringList{"是否清空PGM通道？"});
    }
    zvtest::AnswerFileDialog(picture);
    w.m_listChannels.at(1)->SlotsOpenImageFile();
    ASSERT_EQ(w.m_listChannels.at(1)->GetSourceType(), 0);
    w.SlotSaveFile();
    const QStringList saved = SlotsInFile(path);
    ASSERT_EQ(saved.size(), 4);
    EXPECT_EQ(saved[0], QStringLiteral("type -1 video  audio  list  audio list  role PGM"));
    EXPECT_TRUE(saved[1].startsWith(QStringLiteral("type 0 video ") + picture)) << saved[1].toStdString();
    EXPECT_EQ(saved[2], written[2]);
    EXPECT_EQ(saved[3], written[3]);
}

// "另存为" puts the new file at the head of the recent list, as opening it would: the next start
// (which takes the head of that list) opens it.
TEST_F(MainWindowStartTest, SaveAsIsTheProjectTheNextStartOpens)
{
    const QString first = WriteProject(m_program.FilePath("first.xml"), {});
    const QString other = m_program.FilePath("other.xml");
    {
        ZVCorvanta& w = Start(first);
        zvtest::AnswerFileDialog(other);
        w.SlotSaveOther();
        EXPECT_EQ(w.ProjectPath(), other);
        EXPECT_EQ(Recent("file1"), other);
        EXPECT_EQ(Recent("file2"), first);
        zvtest::MessageBoxAnswerer boxes({"Yes", "Yes"});
        w.close();
    }
    m_window.reset();

    // The program's start: the recent list's head, or default.xml without one.
    ZVNewProjectDlg chooser(nullptr);
    ZvStartProject start(chooser.GetSelectedProject(), m_program.FilePath("default.xml"));
    ASSERT_TRUE(start.Run());
    EXPECT_EQ(start.Path(), other);
    ZVCorvanta& w = Start(start.Path());
    EXPECT_EQ(w.ProjectPath(), other);
    EXPECT_EQ(w.ui.m_pbProject->toolTip(), "other");
}

// With the title port held by another program the console says so once (notice line and log:
// which port, remote titles off), keeps running, and says nothing more when a project change
// rebuilds the buses on the same port.
TEST_F(MainWindowStartTest, ATitlePortHeldElsewhereIsToldOnceAndTheConsoleRunsOn)
{
    QTcpServer holder;
    quint16 port = 0;
    do {
        port = zvtest::LoopbackPort::Pick();
    } while (!holder.listen(QHostAddress::AnyIPv4, port));
    WriteIniValue(m_program.FilePath("config.ini"), "config", "CG_PORT", QString::number(port));
    const QString notice = QStringLiteral("远程CG端口%1被其他程序占用，远程CG已关闭").arg(port);
    zvtest::NoticeLine notices;

    const QString path = WriteProject(m_program.FilePath("p.xml"), {"PGM"});
    ZVCorvanta& w = Start(path);
    EXPECT_EQ(notices.Starting(notice), 1) << notices.Texts().join('|').toStdString();
    EXPECT_EQ(w.ui.m_pbNotifyMsg->text(), notice);

    // The console runs on: the programme sends pictures, a project opens and rebuilds its buses.
    zvtest::PacketSink programme;
    ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("player"), 0, &programme);
    EXPECT_TRUE(zvtest::WaitFor([&] { return programme.VideoCount() >= 3; }, 10000));
    ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("player"), 0, &programme);
    {
        zvtest::MessageBoxAnswerer boxes({"No"});
        w.OpenProjectFromMenu(WriteProject(m_program.FilePath("q.xml"), {"", "PGM"}));
    }
    EXPECT_EQ(w.ProjectPath(), m_program.FilePath("q.xml"));
    EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), 2);
    EXPECT_EQ(notices.Starting(notice), 1) << notices.Texts().join('|').toStdString();
    EXPECT_EQ(notices.Starting(QStringLiteral("远程CG端口")), 1);
}

TEST_F(MainWindowStartTest, NewProjectEmptiesTheProgrammeMix)
{
    ZVCorvanta& w = Start(WriteProject(m_program.FilePath("p.xml"), {"PGM"}));
    QList<SoundConsoleEvents::SetMixAudio> mixes;
    auto c = QObject::connect(EventManager::instance(), &EventManager::inputSetMixAudio,
                              [&](const SoundConsoleEvents::SetMixAudio& m) { mixes << m; });
    zvtest::MessageBoxAnswerer boxes({"No"});
    w.CreateProjectFromMenu(m_program.FilePath("n.xml"), 1280, 720, 25);
    QObject::disconnect(c);
    ASSERT_FALSE(mixes.isEmpty());
    EXPECT_EQ(mixes.first().nMixIndex, 0);
    EXPECT_EQ(QList<qlonglong>(mixes.first().listRemove.begin(), mixes.first().listRemove.end()),
              (QList<qlonglong>{1, 2, 3, 4}));
}

TEST_F(MainWindowStartTest, CloseAsksNamesWhatRunsAndEndsWithZero)
{
    const QString path = WriteProject(m_program.FilePath("c.xml"), {});
    ASSERT_EQ(m_mutex.Create(), ZvInstanceMutex::kCreated);
    ZVCorvanta& w = Start(path);
    struct Case {
        bool live, recording, audio;
        QString text;
    };
    const std::vector<Case> cases = {
        {false, false, false, "是否确认关闭程序？"},
        {true, false, true, "正在直播中，是否关闭程序"},
        {false, true, true, "视频录制中，是否关闭程序"},
        {false, false, true, "音频录制中，是否关闭程序"},
    };
    for (const Case& c : cases) {
        w.m_bLiveRunning = c.live;
        w.m_bRecording = c.recording;
        w.m_bAudioRecording = c.audio;
        for (const char* answer : {"No", "Close"}) {
            zvtest::MessageBoxAnswerer boxes({answer});
            EXPECT_FALSE(w.close());
            EXPECT_EQ(boxes.Texts(), QStringList{c.text});
        }
    }
    EXPECT_TRUE(m_exitCodes.isEmpty());
    EXPECT_TRUE(m_mutex.IsHeld());

    w.m_bLiveRunning = w.m_bRecording = w.m_bAudioRecording = false;
    QFile::remove(path);
    {
        zvtest::MessageBoxAnswerer boxes({"Yes", "No"});
        w.close();
        EXPECT_EQ(boxes.Texts(), (QStringList{"是否确认关闭程序？", "是否需要保存当前配置"}));
    }
    EXPECT_EQ(m_exitCodes, QList<int>{0});
    EXPECT_FALSE(QFile::exists(path)); // not saved
    EXPECT_FALSE(m_mutex.IsHeld());
    // Every link is cut; a new console could take the lock at once.
    EXPECT_TRUE(NextOf("player-5").isEmpty());
    ZvInstanceMutex next(QStringLiteral("ZvMainWindowTest"));
    EXPECT_EQ(next.Create(), ZvInstanceMutex::kCreated);
}

// A window destroyed without the close sequence (a cancelled login, the screenshot tool) takes
// its whole graph down while the players' pacing, render and mixer threads run: every filter
// leaves the registry and every thread it started has ended, window after window.
TEST_F(MainWindowStartTest, DestroyedWindowEndsEveryThreadItStarted)
{
    const QString path = WriteProject(m_program.FilePath("d.xml"), {"PGM", "PVM", "", ""});
    // The first window also starts what lives for the whole process (service worker pool, device
    // lists); the count is taken after it.
    Start(path);
    m_window.reset();
    QCoreApplication::processEvents();
    const int before = ThreadCount();
    const QStringList graph = {"input-1", "input-4", "input-6", "player-0", "player-1", "player-5", "player-6",
                               "player-a", "player-b", "PGM-0", "PVM-5", "PIP-a", "PIP-b", "mix-0"};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Start(path).show();
        for (const QString& name : graph)
            EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter(name), nullptr) << name.toStdString();
        EXPECT_GT(ThreadCount(), before);
        // The window goes while its threads run: the programme player is sending pictures.
        zvtest::PacketSink programme;
        ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("player"), 0, &programme);
        EXPECT_TRUE(zvtest::WaitFor([&] { return programme.VideoCount() >= 3; }, 10000))
            << "the programme player sends no pictures";
        ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("player"), 0, &programme);
        m_window.reset();
        QCoreApplication::processEvents();
        for (const QString& name : graph)
            EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(name), nullptr) << name.toStdString();
        EXPECT_TRUE(zvtest::WaitFor([&] { return ThreadCount() <= before; }, 5000)) << ThreadCount() << " > " << before;
    }
}

} // namespace
