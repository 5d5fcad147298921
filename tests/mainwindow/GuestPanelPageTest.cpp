// The guest-link panel in the main window: it is the guest-link page, a remote login puts a fresh
// panel in its place, the guest-link tab brings the page with its sound-card and hang-up buttons,
// and a guest that ffmpeg publishes is linked from the window's panel through the stand-in's
// interactive server and played on its guest channel.
#include "core/EventManager.h"
#include "framework/ZvTotalFilterMap.h"
#include "core/events/Activity.h"
#include "ui/guest/ZVConnectSubWidgetForChannel.h"
#include "ui/guest/ZVDBConnectionDlg.h"
#include "guest/ZVDBLXChannel.h"
#include "guest/ZvGuestAudioLink.h"
#include "mixing/ZvAudioMixFilter.h"
#include "mainwindow/ZVCorvantaClass.h"
#include "service/ZvJavaGlobal.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowFixture.h"
#include "tools/standin/StandInInteractServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace {

class GuestPanelPageTest : public zvtest::WindowFixture
{
protected:
    GuestPanelPageTest() : zvtest::WindowFixture(QStringLiteral("ZvGuestPanelPageTest")) {}
    void TearDown() override
    {
        zvtest::WindowFixture::TearDown();
        ZvJavaGlobal* s = ZvJavaGlobal::instance();
        s->SetLiveRunning(false);
        s->SetLoggedIn(false);
        s->SetToken(QString());
        s->SetInteractIp(QString());
        s->SetInteractPort(0);
    }
};

TEST_F(GuestPanelPageTest, AnFfmpegGuestIsLinkedFromTheWindowsPanelAndPlaysOnItsChannel)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::MediaFixtures media;
    zvtest::MediaFixtures::VideoParams params;
    params.seconds = 4;
    params.toneHz = 1000;
    zvtest::FfmpegStreamer guestApp;
    guestApp.Start(media.Video("guest.mp4", params), nginx.RtmpUrl("live", "guest7"));
    ASSERT_TRUE(nginx.WaitForPublishing("live", "guest7", 15000)) << guestApp.Log().toStdString();
    zvstandin::StandInInteractServer interact;
    ASSERT_TRUE(interact.Start());
    interact.SetTokenCheck([](const QString& token) { return token == QStringLiteral("window-token"); });
    interact.GuestOnline({7, QStringLiteral("嘉宾一"), nginx.RtmpUrl("live", "guest7"), true});

    ZvProjectData project;
    project.InitNewProject(4, 2, 1280, 720, 25);
    ZVCorvanta& w = OpenWindow(project, QStringLiteral("show.xml"), 1280, 720, 25);
    ZVDBConnectionDlg* first = w.m_pDBConnectionDlg;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.ui.stackedWidget->indexOf(w.ui.connectPage), 0);
    EXPECT_EQ(first->parentWidget(), w.ui.connectPage);
    EXPECT_TRUE(w.ui.connectPushButton->isHidden());

    // The login as the service worker leaves it; the window renews the panel and the guest
    // channel logs in to the interactive server.
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    session->SetToken(QStringLiteral("window-token"));
    session->SetInteractIp(QStringLiteral("127.0.0.1"));
    session->SetInteractPort(interact.Port());
    session->SetLoginName(QStringLiteral("小王"));
    session->SetLoggedIn(true);
    emit EventManager::instance()->inputRemoteLogin();
    ASSERT_NE(w.m_pDBConnectionDlg, nullptr);
    EXPECT_NE(w.m_pDBConnectionDlg, first);
    EXPECT_EQ(w.m_pDBConnectionDlg->parentWidget(), w.ui.connectPage);
    ASSERT_TRUE(interact.WaitForLogins(1));
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.m_pDBLXChannel->Interact()->IsLoggedIn(); }, 10000));

    // The guest-link tab shows the page with its two tool buttons.
    EXPECT_FALSE(w.ui.connectPushButton->isHidden());
    w.ui.connectPushButton->click();
    EXPECT_EQ(w.ui.stackedWidget->currentIndex(), 0);
    EXPECT_FALSE(w.ui.connectSetPushButton->isHidden());
    EXPECT_FALSE(w.ui.connectHandupPushButton->isHidden());

    // The activity's members arrive during a live push; the online guest's row turns green.
    session->SetLiveRunning(true);
    Activity member;
    member.id = 7;
    member.name = QStringLiteral("嘉宾一");
    QList<Activity> members{member};
    session->SetAllAppList(members);
    emit EventManager::instance()->signalSetAllApp();
    ZVConnectSubWidgetForChannel* row = w.m_pDBConnectionDlg->FindGuestRow(7);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(zvtest::WaitFor([&] { return row->GetLinkState() == 0; }, 10000));

    // Accepted from the panel: the guest's player runs and delivers its pictures and sound.
    row->findChild<QPushButton*>(QStringLiteral("m_connectPushButton"))->click();
    ASSERT_TRUE(zvtest::WaitFor([&] { return row->GetLinkState() == 2; }, 10000));
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.m_pDBLXChannel->HasLink(7); }, 10000));
    EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter(ZvGuestAudioLink::PlayerName(7)), nullptr);
    EXPECT_TRUE(zvtest::WaitFor([&] { return w.m_pDBLXChannel->DeliveredFrames(7) > 0; }, 15000));

    // The window's emergency hang-up button ends the link and asks the guest to hang up.
    const int before = interact.Received(1).size();
    w.ui.connectHandupPushButton->click();
    ASSERT_TRUE(interact.WaitForMessages(1, before + 1));
    const QJsonObject hangUp = QJsonDocument::fromJson(interact.Received(1).last().body).object();
    EXPECT_EQ(hangUp.value("type").toString(), "3");
    EXPECT_EQ(hangUp.value("liveId").toString(), "7");
    EXPECT_EQ(row->GetLinkState(), 0);
    EXPECT_FALSE(w.m_pDBLXChannel->HasLink(7));
}

} // namespace

namespace {

TEST_F(GuestPanelPageTest, ARenewedGuestBackEndTakesTheGuestMixAndLogsInAgain)
{
    zvstandin::StandInInteractServer interact;
    ASSERT_TRUE(interact.Start());
    interact.SetTokenCheck([](const QString& token) { return token == QStringLiteral("window-token"); });
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    session->SetToken(QStringLiteral("window-token"));
    session->SetInteractIp(QStringLiteral("127.0.0.1"));
    session->SetInteractPort(interact.Port());
    session->SetLoggedIn(true);

    ZvProjectData project;
    project.InitNewProject(4, 2, 1280, 720, 25);
    ZVCorvanta& w = OpenWindow(project, QStringLiteral("show.xml"), 1280, 720, 25);
    ASSERT_TRUE(interact.WaitForLogins(1));
    w.ui.clockPushButton->click();

    QPointer<ZVDBLXChannel> old = w.m_pDBLXChannel.get();
    emit EventManager::instance()->inputSetUI();
    ASSERT_NE(w.m_pDBLXChannel, nullptr);
    EXPECT_TRUE(old.isNull()) << "the old back end is gone";
    // One guest mix under its name, the fresh back end's.
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("mixapp"), ZVDBLXChannel::kGuestMixIndex),
              static_cast<ZvFilter*>(w.m_pDBLXChannel->GuestMix()));
    ASSERT_TRUE(interact.WaitForConnections(2));
    ASSERT_TRUE(interact.WaitForLogins(1)) << "the fresh back end logs in with the session's token";
    EXPECT_TRUE(zvtest::WaitFor([&] { return w.m_pDBLXChannel->Interact()->IsLoggedIn(); }, 10000));
    EXPECT_EQ(w.ui.stackedWidget->currentWidget(), w.ui.DDR2Page);
}

} // namespace
