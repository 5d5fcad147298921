// Every button and menu entry of the main window, tried on a fresh console (empty channels, no
// login, nothing configured) the way an operator new to it would try them: each one opens a menu,
// a window or a message, or visibly changes a state of the window. The window is shown (offscreen)
// and built as the program builds it.
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "mainwindow/ZVCorvanta.h"
#include "platform/ZvInstanceMutex.h"
#include "settings/ZVSetDlg.h"
#include "settings/ZVSystemConfigDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZVPushButton.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVChannel.h"
#include "ui/channel/ZVDDR2TabChildWidget.h"
#include "ui/layout/ZVEffectsDlg.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What a window that turned up looks like in the tables: its class, then for a message box its
// text and for a menu its entries, greyed ones marked "~" ("QMenu:新建,打开,~清空").
QString Describe(QWidget* window)
{
    // The class name comes from the object's own meta object, so a window held through a QWidget
    // pointer still reports its real class, such as "ZVSetDlg". The tables compare this string
    // exactly. Only message boxes and menus get a ":" and a suffix, so two different file choosers
    // both read "QFileDialog".
    QString text = QString::fromLatin1(window->metaObject()->className());
    if (auto* box = qobject_cast<ZVMessageBoxDlg*>(window))
        text += QLatin1Char(':') + box->m_pTextLabel->text();
    if (auto* menu = qobject_cast<QMenu*>(window)) {
        // Separators are left out, since they carry no text to compare. A menu with an enabled 新建,
        // a separator and a disabled 清空 gives "QMenu:新建,~清空". Entry order is kept, so moving an
        // entry changes the result.
        QStringList entries;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << (action->isEnabled() ? QString() : QStringLiteral("~")) + action->text();
        text += QLatin1Char(':') + entries.join(QLatin1Char(','));
    }
    return text;
}

// Writes down every menu and modal window that becomes active while it lives, and dismisses it
// (menus close, dialogs are rejected: nothing the test opens changes the project).
class Dismisser
{
public:
    // The timer is what makes blocking windows manageable: a dialog's exec() or a menu runs its
    // own event loop inside the click, and the 10 ms timer keeps firing in that loop. The lambda
    // uses this without a context object, which holds because the sender m_timer is a member and
    // dies with the Dismisser.
    Dismisser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(10);
    }
    // Descriptions in the order the windows turned up. It is public because the tests read it
    // directly, both to compare what opened and to check that nothing did.
    QStringList seen;

private:
    // One tick handles at most one window. The active popup is asked for before the modal window,
    // so a menu opened above a dialog is closed first and the dialog is found on a later tick.
    void Poll()
    {
        QWidget* active = QApplication::activePopupWidget();
        if (!active)
            active = QApplication::activeModalWidget();
        // The comparison with m_last stops one window from being recorded twice when it stays up
        // for several ticks. It also means that the same object shown twice in a row counts once
        // for the life of this Dismisser, which is why a new one is made for each act.
        if (!active || !active->isVisible() || active == m_last)
            return;
        m_last = active;
        // The description is taken before the dismissal, because the code that ran the window may
        // destroy it as soon as its loop returns.
        seen << Describe(active);
        // Rejecting makes exec() return Rejected, so the caller follows its cancel path: a close
        // question is answered with no and a file chooser yields no file. A menu is not a QDialog
        // and is closed instead.
        if (auto* dialog = qobject_cast<QDialog*>(active))
            dialog->reject();
        else
            active->close();
    }
    QTimer m_timer;
    // The QPointer turns null when the window is destroyed, so a new window that happens to get
    // the same address is still recorded.
    QPointer<QWidget> m_last;
};

// Looks an entry up by its exact text and returns the first match, or null when there is none. The
// button must have a menu. The tables trigger the result without a check, so their texts have to
// follow the menu's texts character for character.
QAction* Entry(QPushButton* menuButton, const QString& text)
{
    for (QAction* action : menuButton->menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// GoogleTest builds a new fixture object for each TEST_F, so every test starts with its own
// temporary folder and its own window. Inside one test the window is shared, and a state left by
// one table row is met by the next row.
class MainWindowEntriesTest : public ::testing::Test
{
protected:
    // The redirections come before the window is built, because the window already looks for its
    // files while it is constructed and initialised. With the current folder and the program
    // folder both pointing at the temporary folder, a project or help file is looked for there and
    // not beside the test program.
    void SetUp() override
    {
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(m_program.Path());
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        // The exit handler is replaced by one that does nothing, so window code that would end the
        // process through it leaves the test program running.
        ZVCorvanta::SetProcessExitForTesting([](int) {});
        m_window = std::make_unique<ZVCorvanta>(&m_mutex, 1280, 720, 25, m_program.FilePath("default.xml"));
        m_window->InitChannels();
        m_window->show();
        // Mouse clicks and visibility checks need a window that is really on screen. If the wait
        // fails, GoogleTest skips the test body but still runs TearDown, so the redirections are
        // undone in that case too.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // The window goes first, while the exit handler and the folders are still replaced, because
    // its destructor may still use them. The current folder is restored before m_program is
    // destroyed, so the process no longer stands inside the temporary folder by then.
    void TearDown() override
    {
        m_window.reset();
        ZVCorvanta::SetProcessExitForTesting(nullptr);
        SetExeDirectoryForTesting("");
        QDir::setCurrent(m_previousFolder);
    }

    // Runs `act` and returns what turned up: the menus and modal windows it ran (dismissed), then
    // the windows it left open (hidden again afterwards).
    QStringList WhatOpens(const std::function<void()>& act)
    {
        // Windows already on screen, the console among them, are noted first, so only windows that
        // the act itself brought up count as opened.
        QSet<QWidget*> before;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                before << top;
        // It has to exist before the act runs: if the act blocks in a modal loop, nothing after
        // the call would be reached until the window is dismissed.
        Dismisser dismisser;
        act();
        // A menu or a modal window started from a click runs inside it; one queued by the click
        // turns up on the next turns of the loop.
        zvtest::WaitFor([&] { return !dismisser.seen.isEmpty(); }, 300);
        // The wait above watches only dismissed windows. An act that opens just a modeless window,
        // or nothing, therefore uses the full 300 ms before this line is reached.
        QStringList opened = dismisser.seen;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !before.contains(top) && !qobject_cast<QMenu*>(top)) {
                // Menus are skipped in this pass because the Dismisser already lists them. Hiding
                // the window lets the next row report it again: "multi-screen" and "programme
                // output settings" both expect ZVSetDlg, and the second would find nothing new if
                // the first had left it visible.
                opened << Describe(top);
                top->hide();
            }
        return opened;
    }

    // Valid only between SetUp and TearDown, while m_window is set.
    ZVCorvanta& W() { return *m_window; }

    zvtest::TempFolder m_program;
    QString m_previousFolder;
    // The window is given this object's address, so it must outlive the window. TearDown resets
    // m_window before the members are destroyed.
    ZvInstanceMutex m_mutex{QStringLiteral("ZvMainWindowEntriesTest")};
    std::unique_ptr<ZVCorvanta> m_window;
};

TEST_F(MainWindowEntriesTest, EachEntryOpensItsMenuWindowOrMessage)
{
    using Ui = Ui::ZVCorvantaClass;
    // One row of the table: a label for failure messages, the act, and the exact list WhatOpens
    // must return. An empty list says that nothing may turn up, as for "delay stop".
    struct Case {
        const char* entry;
        std::function<void(ZVCorvanta&)> act;
        QStringList opens;
    };
    // Takes a pointer to a member of the form class and looks the button up only when the row
    // runs. The click goes through real mouse events, so the button must be shown; rows for
    // buttons hidden before a login call click() instead, which works on a hidden button.
    const auto click = [](QPushButton* Ui::*button) {
        return [button](ZVCorvanta& w) { QTest::mouseClick(w.ui.*button, Qt::LeftButton); };
    };
    // Triggers the action directly, without opening the menu, so no "QMenu" appears in the
    // expected list. The text pointer is kept in the lambda, which is fine for string literals
    // because they live as long as the program.
    const auto pick = [](QPushButton* Ui::*menuButton, const char* text) {
        return [menuButton, text](ZVCorvanta& w) { Entry(w.ui.*menuButton, QString::fromUtf8(text))->trigger(); };
    };
    // The audio recording menu also lists the machine's sound sources (a sound server that an
    // earlier test of this program started shows its null sink's monitor).
    std::vector<ZvAudioDeviceInfo> devices;
    ZvDShowDeviceDiscovery::Instance()->GetAudioDeviceList(devices);
    // Holds the tail of the expected audio menu. Devices named A and B give ",A,B", so the list
    // ends in "通道4,A,B"; with no device the tail is empty and the list ends in "通道4".
    QString soundSources;
    for (const ZvAudioDeviceInfo& device : devices)
        soundSources += QLatin1Char(',') + QString::fromStdString(device.name);
    // The rows run from top to bottom on one window, so order matters. "delay play" has to come
    // right before "delay stop", because both click the same button and the second click undoes
    // the first.
    const Case cases[] = {
        {"文件", click(&Ui::filePushButton), {"QMenu:新建,打开,保存,另存为,关闭"}},
        {"文件 / 新建", pick(&Ui::filePushButton, "新建"), {"ZVAddNewProjectDlg"}},
        {"文件 / 打开", pick(&Ui::filePushButton, "打开"), {"QFileDialog"}},
        {"文件 / 另存为", pick(&Ui::filePushButton, "另存为"), {"QFileDialog"}},
        {"文件 / 关闭", pick(&Ui::filePushButton, "关闭"), {"ZVMessageBoxDlg:是否确认关闭程序？"}},
        {"帮助", click(&Ui::helpPushButton), {"QMenu:关于,帮助信息"}},
        {"帮助 / 关于", pick(&Ui::helpPushButton, "关于"), {"ZVAboutSoftwareDlg"}},
        {"帮助 / 帮助信息 without a help file", pick(&Ui::helpPushButton, "帮助信息"),
         {"ZVMessageBoxDlg:无法打开帮助文件：" + m_program.FilePath("help.chm")}},
        {"project name", click(&Ui::m_pbProject), {"ZVProjectAttributeDlg"}},
        {"请登录", click(&Ui::m_pbLoginEx), {"ZVLogInDlg"}},
        {"login icon", [](ZVCorvanta& w) { w.ui.m_LoginButton->click(); }, {"ZVLogInDlg"}},
        {"settings", click(&Ui::setPushButton1), {"ZVSystemConfigDlg"}},
        {"close", click(&Ui::closePushButton), {"ZVMessageBoxDlg:是否确认关闭程序？"}},
        {"sound card", click(&Ui::m_PGMAudioButton), {"ZVMessageBoxDlg:未选择声卡输出设备"}},
        {"multi-screen", click(&Ui::m_pbMultiShow), {"ZVSetDlg"}},
        {"programme output settings", click(&Ui::PGMSetPushButton), {"ZVSetDlg"}},
        {"start live", click(&Ui::m_pStartLiveButton),
         {"selectcoderdialog", "ZVMessageBoxDlg:未选择编码器，请选择编码器后开始直播"}},
        {"live encoder settings", click(&Ui::m_pSettingLiveEncoderButton), {"ZVSystemConfigDlg"}},
        {"start recording", click(&Ui::m_pStartRecordingPushButton),
         {"ZVMessageBoxDlg:未设置编码器，请设置编码器后进行录像"}},
        {"recording information", click(&Ui::m_recordingMsgPushButton), {"ZVMP4OutputConfigDlg"}},
        {"recording settings", click(&Ui::m_pSettingRecordingButton), {"ZVSystemConfigDlg"}},
        {"start audio recording", click(&Ui::m_pStartAudioRecordingPushButton), {"ZVMessageBoxDlg:请选择音频源！"}},
        {"选择音频", click(&Ui::m_selectAudioRecordPushButton), {"QMenu:选择音频,通道1,通道2,通道3,通道4" + soundSources}},
        {"audio recording settings", click(&Ui::m_pSettingAudioRecordingButton), {"ZVSystemConfigDlg"}},
        {"delayed picture", click(&Ui::outputDelayDlgOpenPushButton), {"ZVOutputDelayDlg"}},
        // A new project keeps a delay (10 s in memory): the window takes it, so the delay runs.
        {"delay play", click(&Ui::m_pDelayButton), {"ZVOutputDelayDlg"}},
        {"delay stop", click(&Ui::m_pDelayButton), {}},
        {"delay settings", click(&Ui::outputDelaySetPushButton), {"ZVSystemConfigDlg"}},
        {"自定义", click(&Ui::m_userDefineFlowConfigPushButton), {"ZVUserDefineLiveDlg"}},
        {"transitions", click(&Ui::effectsPushButton), {"ZVEffectsDlg"}},
        {"创建直播", click(&Ui::createNewLivePushButton), {"ZvCreateActivityDlg"}},
        {"live information", click(&Ui::liveActivityMsgPushButton), {"ZvRtmpLiveInfo"}},
        // The guest-link tools, shown with the guest-link page after a login.
        {"guest sound card", [](ZVCorvanta& w) { w.ui.connectSetPushButton->click(); }, {"AudioOutputSelectionDialog"}},
        {"dispatch messages", [](ZVCorvanta& w) { w.ui.m_pDispatchMsgButton->click(); }, {"ZVDispatchMsgDlg"}},
        {"硬切", click(&Ui::PGMpushButton), {"ZVMessageBoxDlg:PGM通道为空，不能切换"}},
        {"自动", click(&Ui::PVMpushButton), {"ZVMessageBoxDlg:PGM通道为空，不能切换"}},
        {"PGM bus button 1", [](ZVCorvanta& w) { QTest::mouseClick(w.m_listPGMButtons[0], Qt::LeftButton); },
         {"ZVMessageBoxDlg:PGM通道为空，不能切换"}},
        {"PVW bus button 4", [](ZVCorvanta& w) { QTest::mouseClick(w.m_listPVMButtons[3], Qt::LeftButton); },
         {"ZVMessageBoxDlg:PVW通道为空，不能切换"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The whole list is compared, so an extra window fails the row just as a missing one does.
        // For "start live" two windows must come in this order: the encoder dialog, then the
        // message that none was chosen.
        EXPECT_EQ(WhatOpens([&] { c.act(W()); }), c.opens);
        EXPECT_TRUE(W().isVisible()); // nothing closed the console
    }
}

TEST_F(MainWindowEntriesTest, SourceMenuOfAnEmptyChannelOpensTheSourceChoosersAndGreysWhatNeedsASource)
{
    ZVChannel* channel = W().m_listChannels[0];
    QPushButton* button = channel->findChild<QPushButton*>("openSourcePushButton");
    ASSERT_TRUE(button);
    // The last three entries are greyed because the channel has no source yet. The text keeps its
    // keyboard mnemonic, so "(&F)" is part of the expected string.
    EXPECT_EQ(WhatOpens([&] { QTest::mouseClick(button, Qt::LeftButton); }),
              QStringList{"QMenu:设备输入,音视频文件输入,图片输入,网络流输入,~输入源配置(&F),~重新加载源,~清空"});
    const struct {
        const char* entry;
        const char* opens;
    } cases[] = {{"设备输入", "SourceSelectionDialog"},
                 {"音视频文件输入", "QFileDialog"},
                 {"图片输入", "QFileDialog"},
                 {"网络流输入", "ZVNetFlowInputDlg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        QAction* entry = nullptr;
        for (QAction* a : channel->SourceMenu()->actions())
            if (a->text() == QString::fromUtf8(c.entry))
                entry = a;
        // A missing entry ends the test here, since the next line triggers the pointer.
        ASSERT_TRUE(entry);
        EXPECT_EQ(WhatOpens([&] { entry->trigger(); }), QStringList{c.opens});
        EXPECT_EQ(channel->GetSourceType(), -1); // dismissed: still empty
    }

    // With a picture open, every entry can act.
    const QString picture = m_program.FilePath("still.png");
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    {
        // Installed before the trigger, because the file dialog runs inside it. The scope ends the
        // answerer before the next menu click, which is handled by a Dismisser again.
        zvtest::ModalAnswerer<QFileDialog> chooser({[&](QFileDialog* d) {
            zvtest::ChooseInFileDialog(d, picture);
            // accept() is protected in QFileDialog but public in QDialog. The call through the
            // base class is still virtual, so the file dialog's own accept runs.
            static_cast<QDialog*>(d)->accept();
        }});
        // Separators take the odd positions: 设备输入 is 0, 音视频文件输入 is 2 and 图片输入 is 4.
        channel->SourceMenu()->actions().at(4)->trigger(); // "图片输入" (entries and separators alternate)
        ASSERT_EQ(chooser.Count(), 1);
    }
    // The source type may change only after the dialog has returned, so the test gives the channel
    // up to 5 seconds to leave -1 before it looks at the menu again.
    ASSERT_TRUE(zvtest::WaitFor([&] { return channel->GetSourceType() >= 0; }, 5000));
    EXPECT_EQ(WhatOpens([&] { QTest::mouseClick(button, Qt::LeftButton); }),
              QStringList{"QMenu:设备输入,音视频文件输入,图片输入,网络流输入,输入源配置(&F),重新加载源,清空"});
}

TEST_F(MainWindowEntriesTest, SettingsButtonsOpenTheSettingsWindowOnTheirPage)
{
    struct Case {
        const char* entry;
        QPushButton* button;
        int page;
    } cases[] = {
        {"live encoder settings", W().ui.m_pSettingLiveEncoderButton, ZVSystemConfigDlg::kEncoderPage},
        {"delay settings", W().ui.outputDelaySetPushButton, ZVSystemConfigDlg::kDelayLivePage},
        {"recording settings", W().ui.m_pSettingRecordingButton, ZVSystemConfigDlg::kRecordingPage},
        {"audio recording settings", W().ui.m_pSettingAudioRecordingButton, ZVSystemConfigDlg::kRecordingPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        if (W().m_pSystemConfigDlg)
            W().m_pSystemConfigDlg->hide();
        // The settings window is hidden before this click if it already exists, so finding it
        // visible afterwards proves that this click showed it and not the one of an earlier row.
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_TRUE(W().m_pSystemConfigDlg);
        EXPECT_TRUE(W().m_pSystemConfigDlg->isVisible());
        EXPECT_EQ(W().m_pSystemConfigDlg->stackedWidget->currentIndex(), c.page);
    }
    // The settings button shows the window as it was left.
    W().m_pSystemConfigDlg->hide();
    // The last row left the window on the recording page, and this button must show it without
    // choosing a page of its own.
    QTest::mouseClick(W().ui.setPushButton1, Qt::LeftButton);
    EXPECT_TRUE(W().m_pSystemConfigDlg->isVisible());
    EXPECT_EQ(W().m_pSystemConfigDlg->stackedWidget->currentIndex(), int(ZVSystemConfigDlg::kRecordingPage));
}

TEST_F(MainWindowEntriesTest, MultiScreenWithoutALaidOutScreenStaysOffAndShowsTheScreenLayoutPage)
{
    // The spy is connected before the click, so the single report expected below is the one this
    // click caused.
    QSignalSpy told(&W(), &ZVCorvanta::signalGraphics);
    Dismisser dismisser;
    QTest::mouseClick(W().ui.m_pbMultiShow, Qt::LeftButton);
    ASSERT_TRUE(W().m_pSetDlg);
    EXPECT_TRUE(W().m_pSetDlg->isVisible());
    EXPECT_EQ(W().m_pSetDlg->stackedWidget->currentWidget(), &W().m_pSetDlg->m_displayPage);
    // The button is checkable, so the click itself checks it. Finding it unchecked means the
    // window took the click back after seeing that no screen is laid out, and the signal's first
    // argument reports the same "off".
    EXPECT_FALSE(W().ui.m_pbMultiShow->isChecked());
    EXPECT_FALSE(W().m_outputs.display);
    ASSERT_EQ(told.size(), 1);
    EXPECT_FALSE(told.at(0).at(0).toBool());

    // Even when the window was left on the sound-device page.
    W().m_pSetDlg->m_pbAudioDevice->click();
    W().m_pSetDlg->hide();
    QTest::mouseClick(W().ui.m_pbMultiShow, Qt::LeftButton);
    EXPECT_TRUE(W().m_pSetDlg->isVisible());
    EXPECT_EQ(W().m_pSetDlg->stackedWidget->currentWidget(), &W().m_pSetDlg->m_displayPage);
    // Here the Dismisser serves as a detector: it lists menus and modal windows only, so the
    // settings window may show while the list stays empty.
    EXPECT_TRUE(dismisser.seen.isEmpty()) << dismisser.seen.join(';').toStdString();
}

TEST_F(MainWindowEntriesTest, EntriesThatChangeAStateOfTheWindow)
{
    QSignalSpy refresh(EventManager::instance(), &EventManager::inputReadyActivityList);
    QSignalSpy levels(EventManager::instance(), &EventManager::NotifySlider);
    const QString project = m_program.FilePath("default.xml");
    // The file is removed first, so its existence after 保存 can only come from that entry.
    QFile::remove(project);

    // Each row pairs an act with a test of its result. The test must be false before the act and
    // turn true after it, so a state that already holds cannot pass as a success.
    struct Case {
        const char* entry;
        std::function<void(ZVCorvanta&)> act;
        std::function<bool(ZVCorvanta&)> happened;
    };
    const auto page = [](ZVCorvanta& w) { return w.ui.stackedWidget->currentIndex(); };
    // Rows inherit the page left by the row before. DDR expects page 1 and starts from page 0,
    // where 连线调度 left the window, so its precondition holds.
    const Case cases[] = {
        {"文件 / 保存", [](ZVCorvanta& w) { Entry(w.ui.filePushButton, "保存")->trigger(); },
         [&](ZVCorvanta&) { return QFile::exists(project); }},
        {"minimise", [](ZVCorvanta& w) { QTest::mouseClick(w.ui.hidePushButton, Qt::LeftButton); },
         [](ZVCorvanta& w) { return w.isMinimized(); }},
        {"VU", [](ZVCorvanta& w) { QTest::mouseClick(w.ui.m_pbSliderShow, Qt::LeftButton); },
         [&](ZVCorvanta& w) {
             // The VU button starts checked, so one click unchecks it and sends one NotifySlider
             // with false. The size is tested before at(0), which keeps the repeated polling from
             // reading an empty list.
             return !w.ui.m_pbSliderShow->isChecked() && levels.size() == 1 && !levels.at(0).at(0).toBool();
         }},
        {"刷新", [](ZVCorvanta& w) { QTest::mouseClick(w.ui.refreshPushButton, Qt::LeftButton); },
         [&](ZVCorvanta&) { return refresh.size() == 1; }},
        {"角标", [](ZVCorvanta& w) { QTest::mouseClick(w.ui.cornerMarkPushButton, Qt::LeftButton); },
         [&](ZVCorvanta& w) { return page(w) == 3 && w.ui.cornerMarkPushButton->isChecked(); }},
        {"字幕", [](ZVCorvanta& w) { QTest::mouseClick(w.ui.subtitlePushButton, Qt::LeftButton); },
         [&](ZVCorvanta& w) { return page(w) == 4 && w.ui.subtitlePushButton->isChecked(); }},
        {"时钟", [](ZVCorvanta& w) { QTest::mouseClick(w.ui.clockPushButton, Qt::LeftButton); },
         [&](ZVCorvanta& w) { return page(w) == 5 && w.ui.clockPushButton->isChecked(); }},
        {"连线调度 (shown after a login)", [](ZVCorvanta& w) { w.ui.connectPushButton->click(); },
         [&](ZVCorvanta& w) { return page(w) == 0 && w.ui.connectSetPushButton->isVisible(); }},
        {"DDR", [](ZVCorvanta& w) { QTest::mouseClick(w.ui.DDR2PushButton, Qt::LeftButton); },
         [&](ZVCorvanta& w) {
             return page(w) == 1 && w.m_pDDR2TabChildWidget->isVisible() && w.ui.DDR2PushButton->isChecked();
         }},
        {"调音 tab", [](ZVCorvanta& w) { w.ui.tabWidget1->setCurrentIndex(1); },
         [](ZVCorvanta& w) { return w.ui.scrollAreaWidgetContentsTune->isVisible(); }},
        {"黑场", [](ZVCorvanta& w) { QTest::mouseClick(w.ui.FTBpushButton, Qt::LeftButton); },
         [](ZVCorvanta& w) { return w.ui.FTBpushButton->isChecked(); }},
    };
    // Each round ends with showNormal(), which brings the window back after "minimise" so that the
    // following clicks reach a visible window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Dismisser dismisser;
        ASSERT_FALSE(c.happened(W()));
        c.act(W());
        // Some results need further turns of the event loop, such as the minimised state, so the
        // check is repeated for up to 2 seconds.
        EXPECT_TRUE(zvtest::WaitFor([&] { return c.happened(W()); }, 2000));
        EXPECT_TRUE(dismisser.seen.isEmpty()) << dismisser.seen.join(';').toStdString();
        W().showNormal();
    }
}

} // namespace

