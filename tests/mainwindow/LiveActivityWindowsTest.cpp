// The main window's live-activity windows with real peers: the create-activity button and a
// double-click on an activity open their dialogs, whose requests go to the service stand-in and
// refresh the ready list; the live-information button opens the push panel, whose status, rate,
// connection count and copy buttons follow a real push to nginx and clear when it stops.
#include "core/ZvIniConfig.h"
#include "dialog/mp4_config/selectcoderdialog.h"
#include "mainwindow/ZVCorvanta.h"
#include "platform/ZvInstanceMutex.h"
#include "service/ZvJavaGlobal.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/ProgrammeFeed.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "tools/standin/ServiceStandIn.h"
#include "ui/guest/ZvActivityInfoDlg.h"
#include "ui/guest/ZvCreateActivityDlg.h"
#include "ui/guest/ZvRtmpLiveInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LiveActivityWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        ZVCorvanta::SetProcessExitForTesting([](int) {});
        servicetest::ResetSession();
        ASSERT_TRUE(m_standIn.Start());
        m_standIn.Service().AddAccount("abc", "pw-abc-1");
        const QString ini = m_program.FilePath("config.ini");
        WriteIniValue(ini, "config", "service_host", m_standIn.HostPort());
        WriteIniValue(ini, "config", "service_ca_file", m_standIn.CaFile());
    }
    void TearDown() override
    {
        // The window goes first, while the session, the exit hook and the program folder it was
        // built with are still in place; the rest is then undone.
        m_window.reset();
        servicetest::ResetSession();
        ZVCorvanta::SetProcessExitForTesting(nullptr);
        SetExeDirectoryForTesting("");
    }
    // The console, logged in to the stand-in as the login dialog's button would.
    ZVCorvanta& StartLoggedIn()
    {
        m_window = std::make_unique<ZVCorvanta>(&m_mutex, 1280, 720, 25, m_program.FilePath("default.xml"));
        m_window->hide();
        m_window->InitChannels();
        ZvJavaGlobal* session = ZvJavaGlobal::instance();
        session->SetAccount("abc");
        session->SetPassword("pw-abc-1");
        session->SetAutoLogin(true);
        session->SetLoginRequested(true);
        // The login is requested through session flags and finishes later, so this polls for up to
        // 20 seconds. It is an EXPECT because gtest's ASSERT macros need a function returning
        // void; after a failed login the test carries on with the window.
        EXPECT_TRUE(zvtest::WaitFor([session] { return session->IsLoggedIn(); }, 20000));
        return *m_window;
    }
    static QString Cell(ZVCorvanta& w, int row)
    {
        // item() returns null for a row that does not exist yet. Answering with an empty string
        // lets callers poll a cell before the list has been filled.
        QTableWidgetItem* item = w.ui.liveListTabTableWidget->item(row, 0);
        return item ? item->text() : QString();
    }

    zvtest::TempFolder m_program;
    zvstandin::ServiceStandIn m_standIn;
    ZvInstanceMutex m_mutex{QStringLiteral("ZvLiveActivityWindowsTest")};
    // Declared after m_mutex because the window is given that object's address: members are
    // destroyed in reverse order, so the window goes before the mutex.
    std::unique_ptr<ZVCorvanta> m_window;
};

} // namespace

TEST_F(LiveActivityWindowsTest, CreatingAndEditingAnActivityRefreshTheReadyList)
{
    ZVCorvanta& w = StartLoggedIn();
    ASSERT_EQ(w.ui.liveListTabTableWidget->rowCount(), 0);

    QSize shownSize;
    zvtest::DialogAnswerer<ZvCreateActivityDlg> create([&](ZvCreateActivityDlg* d) {
        // The answerer may call this again while the dialog's request is under way; returning then
        // keeps OK from being clicked a second time.
        if (d->IsWaiting())
            return;
        shownSize = d->size();
        d->findChild<QLineEdit*>("m_pActivityName")->setText(QStringLiteral("新品发布会"));
        d->findChild<QPushButton*>("m_pOK")->click();
    });
    zvtest::MessageBoxAnswerer boxes;
    // The checks below follow without a wait, so the dialog must have opened, sent its request and
    // closed by the time click() returns.
    w.ui.createNewLivePushButton->click();
    EXPECT_EQ(shownSize, QSize(320, 350));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
    ASSERT_EQ(m_standIn.Service().Activities().size(), 1);
    const zvstandin::StandInActivity made = m_standIn.Service().Activities().first();
    EXPECT_EQ(made.name, QStringLiteral("新品发布会"));
    // Times are in milliseconds: with the dialog's times left untouched, an activity lasts 1800 *
    // 1000 ms, which is 30 minutes.
    EXPECT_EQ(made.endTime - made.startTime, 1800 * 1000);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Cell(w, 0) == QStringLiteral("新品发布会"); }, 20000));

    // A double-click asks for the details; the information dialog renames the activity.
    QString shownName;
    int answered = 0;
    zvtest::DialogAnswerer<ZvActivityInfoDlg> info([&](ZvActivityInfoDlg* d) {
        // Only the first call sees 0 and acts. A later call would otherwise overwrite shownName
        // with the new name and submit again.
        if (answered++)
            return;
        auto* name = d->findChild<QLineEdit*>("m_strName");
        shownName = name->text();
        name->setText(QStringLiteral("新品发布会（改期）"));
        d->findChild<QPushButton*>("m_pOK")->click();
    });
    emit w.ui.liveListTabTableWidget->cellDoubleClicked(0, 0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Cell(w, 0) == QStringLiteral("新品发布会（改期）"); }, 20000));
    EXPECT_EQ(shownName, QStringLiteral("新品发布会"));
    EXPECT_EQ(m_standIn.Service().Activities().first().name, QStringLiteral("新品发布会（改期）"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LiveActivityWindowsTest, PushPanelFollowsARealPushToNginx)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    m_standIn.Service().SetAddressBases(nginx.RtmpUrl("live", "").chopped(1), QStringLiteral("http://127.0.0.1/live"));
    m_standIn.Service().SetCdnLines(QStringLiteral("127.0.0.1"),
                                    {{QStringLiteral("本地线路"), nginx.RtmpUrl("live", "cdn")}});
    zvstandin::StandInActivity activity;
    activity.name = QStringLiteral("开幕式");
    // The activity began a minute ago and ends in an hour, so the present moment lies inside it.
    // It is added before the login so that the window's list finds it.
    activity.startTime = QDateTime::currentMSecsSinceEpoch() - 60000;
    activity.endTime = QDateTime::currentMSecsSinceEpoch() + 3600000;
    const quint64 id = m_standIn.Service().AddActivity(activity);
    ZVCorvanta& w = StartLoggedIn();
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.ui.liveListTabTableWidget->rowCount() == 1; }, 20000));

    auto* panel = w.findChild<ZvRtmpLiveInfo*>();
    ASSERT_NE(panel, nullptr);
    auto* status = panel->findChild<QLabel*>("m_pRTMPStauts");
    auto* speed = panel->findChild<QLabel*>("m_pstSpeed");
    auto* count = panel->findChild<QLabel*>("m_pstConnectCount");
    auto* push = panel->findChild<QPushButton*>("m_pushButtonWeb_3");
    w.ui.liveActivityMsgPushButton->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(status->text(), "关闭");
    EXPECT_TRUE(push->text().isEmpty());

    // Entries read name, hyphen, id, so id 7 would give "开幕式-7". The id must be the one
    // AddActivity returned, or no entry matches.
    w.ui.selectLiveComboBox->setCurrentText(activity.name + "-" + QString::number(id));
    zvtest::DialogAnswerer<selectcoderdialog> coder([](selectcoderdialog* d) {
        d->ChooseRow(0);
        // The confirm button is found by its caption, so a changed caption would leave the dialog
        // unanswered.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("确定"))
                b->click();
    });
    zvtest::MessageBoxAnswerer boxes;
    w.ui.m_pStartLiveButton->click();
    ASSERT_TRUE(w.m_bLiveRunning) << boxes.Texts().join('|').toStdString();
    // The stream name is built from the activity's id, for example act7 for id 7; nginx and the
    // push address are both checked against it.
    const QString stream = QStringLiteral("act%1").arg(id);
    zvtest::FeedProgramme(1.0);
    ASSERT_TRUE(nginx.WaitForPublishing("live", stream, 20000));
    zvtest::FeedProgramme(3.0);

    // Running: the activity's addresses, one connection and a rate above zero.
    EXPECT_EQ(status->text(), "开启");
    Activity onAir;
    ZvJavaGlobal::instance()->GetActivity(onAir);
    // Both sides of the comparison with the panel could be empty and still be equal, so the
    // address is first required to have content.
    ASSERT_FALSE(onAir.urlGroup.pushUrl.isEmpty());
    EXPECT_TRUE(onAir.urlGroup.pushUrl.contains(stream));
    EXPECT_EQ(push->text(), onAir.urlGroup.pushUrl);
    EXPECT_EQ(panel->findChild<QPushButton*>("m_pushButtonHDL")->text(), onAir.urlGroup.hdlUrl);
    EXPECT_TRUE(zvtest::WaitFor([&] { return count->text() == "1"; }, 20000)) << count->text().toStdString();
    EXPECT_TRUE(zvtest::WaitFor(
        [&] {
            const QString t = speed->text();
            // For "812 kbps", chopped(5) removes " kbps" and leaves 812. Text that is not a number
            // converts to 0, so polling goes on until a real rate appears.
            return t.endsWith(" kbps") && t.chopped(5).toDouble() > 0;
        },
        20000))
        << speed->text().toStdString();
    push->click();
    EXPECT_EQ(QApplication::clipboard()->text(), onAir.urlGroup.pushUrl);

    // Stopping the push clears the panel.
    w.ui.m_pStartLiveButton->click();
    // The same button starts and stops the push; the panel is expected to be cleared as soon as
    // the second click returns.
    EXPECT_FALSE(w.m_bLiveRunning);
    EXPECT_EQ(status->text(), "关闭");
    EXPECT_TRUE(push->text().isEmpty());
    EXPECT_EQ(speed->text(), "0 kbps");
    EXPECT_EQ(count->text(), "0");
    ASSERT_TRUE(nginx.WaitForIdle("live", stream, 10000));
}
