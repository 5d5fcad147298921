// The page-switch bar and the work page it names agree whoever switches the page: a login (the
// service stand-in's real login over TLS), the start of a live push (to nginx) and the guest
// channel's renewal each bring the clip player back, and its tab "DDR" is then the one lit,
// whichever tab was lit before ("时钟", "连线调度", "角标").
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "dialog/mp4_config/selectcoderdialog.h"
#include "mainwindow/ZVCorvantaClass.h"
#include "service/ZvJavaGlobal.h"
#include "settings/ZVUserDefineLiveDlg.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowFixture.h"
#include "tools/standin/ServiceStandIn.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <functional>

namespace {

class WorkPageTabsTest : public zvtest::WindowFixture
{
protected:
    WorkPageTabsTest() : zvtest::WindowFixture(QStringLiteral("ZvWorkPageTabsTest")) {}
    void SetUp() override
    {
        zvtest::WindowFixture::SetUp();
        servicetest::ResetSession();
    }
    void TearDown() override
    {
        zvtest::WindowFixture::TearDown();
        servicetest::ResetSession();
    }

    // The page tabs, by page.
    static QList<QPushButton*> Tabs(ZVCorvanta& w)
    {
        return {w.ui.connectPushButton, w.ui.DDR2PushButton, w.ui.cgPushButton,
                w.ui.cornerMarkPushButton, w.ui.subtitlePushButton, w.ui.clockPushButton};
    }
    // The page shown and the tabs lit name the same page: `page`.
    static void ExpectPageAndTab(ZVCorvanta& w, int page)
    {
        EXPECT_EQ(w.ui.stackedWidget->currentIndex(), page);
        const QList<QPushButton*> tabs = Tabs(w);
        for (int i = 0; i < tabs.size(); ++i)
            EXPECT_EQ(tabs[i]->isChecked(), i == page) << tabs[i]->objectName().toStdString();
        EXPECT_EQ(!w.ui.connectSetPushButton->isHidden(), page == 0) << "the guest-link tools";
    }
};

TEST_F(WorkPageTabsTest, CodeThatShowsTheClipPlayerLightsItsTab)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvstandin::ServiceStandIn standIn;
    ASSERT_TRUE(standIn.Start());
    standIn.Service().AddAccount("abc", "pw-abc-1");
    const QString ini = m_program.FilePath("config.ini");
    WriteIniValue(ini, "config", "service_host", standIn.HostPort());
    WriteIniValue(ini, "config", "service_ca_file", standIn.CaFile());

    ZvProjectData project;
    project.InitNewProject(4, 2, 1280, 720, 25);
    ZVCorvanta& w = OpenWindow(project, QStringLiteral("show.xml"), 1280, 720, 25);
    ExpectPageAndTab(w, Ui::ZVCorvantaClass::kClipPlayerPage);

    // A push target of the operator's own, on nginx.
    {
        zvtest::DialogAnswerer<ZVUserDefineLiveDlg> typed([&nginx](ZVUserDefineLiveDlg* d) {
            d->m_LineRtmpPushName->setText(QStringLiteral("本地"));
            d->m_LineRtmpPushAddr->setText(nginx.RtmpUrl("live", "own"));
            d->m_pbApply->click();
        });
        w.SlotUserDefineFlowConfig();
    }
    w.ui.selectLiveComboBox->setCurrentText(QStringLiteral("本地"));
    zvtest::DialogAnswerer<selectcoderdialog> coder([](selectcoderdialog* d) {
        d->ChooseRow(0);
        for (QPushButton* button : d->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("确定"))
                button->click();
    });
    zvtest::MessageBoxAnswerer boxes;

    QSignalSpy logins(EventManager::instance(), &EventManager::inputRemoteLogin);
    const struct {
        const char* trigger;
        std::function<void()> run;
    } triggers[] = {
        {"login", [&] {
             const int before = logins.count();
             ZvJavaGlobal* session = ZvJavaGlobal::instance();
             session->SetAccount("abc");
             session->SetPassword("pw-abc-1");
             // What the login dialog's button sets; a login while logged in is a manual one.
             session->SetAutoLogin(true);
             session->SetManualLogin(true);
             session->SetLoginRequested(true);
             ASSERT_TRUE(zvtest::WaitFor([&] { return logins.count() > before; }, 20000)) << "no login";
             QCoreApplication::processEvents();  // the window's queued share of the login
         }},
        {"live push", [&] {
             w.StartLive();
             ASSERT_TRUE(w.m_bLiveRunning) << boxes.Texts().join('|').toStdString();
         }},
        {"guest channel renewed", [] { emit EventManager::instance()->inputSetUI(); }},
    };
    for (QPushButton* lit : {w.ui.clockPushButton, w.ui.connectPushButton, w.ui.cornerMarkPushButton}) {
        for (const auto& t : triggers) {
            SCOPED_TRACE(lit->objectName().toStdString() + " then " + t.trigger);
            lit->click();
            ExpectPageAndTab(w, Tabs(w).indexOf(lit));
            t.run();
            ExpectPageAndTab(w, Ui::ZVCorvantaClass::kClipPlayerPage);
            EXPECT_EQ(w.ui.stackedWidget->currentWidget(), w.ui.DDR2Page);
            if (w.m_bLiveRunning)
                w.StartLive();  // stops the push: the page stays
            ExpectPageAndTab(w, Ui::ZVCorvantaClass::kClipPlayerPage);
        }
    }
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
    EXPECT_EQ(coder.Count(), 3);
}

} // namespace
