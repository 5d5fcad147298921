// The main window's small commands and the notices it mirrors into its form, on the window built
// as the program builds it in a temporary program folder: notice line, channel names, level bars,
// silence, the control keyboard's monitor keys and knobs, help, about, project information, the
// update offer, the title editor and the dispatch panel.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/events/SoundConsoleEvents.h"
#include "core/events/VersionEvents.h"
#include "mainwindow/ZVCorvanta.h"
#include "mixing/ZVPGMChannel.h"
#include "platform/ZvInstanceMutex.h"
#include "shell/ZvCheckVersionDlg.h"
#include "service/ZvJavaGlobal.h"
#include "shell/ZVDispatchMsgDlg.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "ui/channel/ZVTuneSubWidget.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // setUrlHandler finds this method by its name through the meta-object system, so it must stay
    // a slot taking one QUrl, and the class needs Q_OBJECT and the moc include at the end of the
    // file.
    void Open(const QUrl& url) { urls << url; }
};

// Each test works on a fresh, hidden window. Most of them emit a signal on the shared EventManager
// or call a window command, then read the form at once, so they rely on the handlers running
// before the emit returns. The bus is a singleton that outlives the window, which is why tests
// disconnect their own lambdas: these capture local variables.
class MainWindowCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old working directory is saved before the switch, so TearDown can leave the
        // temporary folder again once the window is gone.
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(m_program.Path()); // the dispatch panel's log folder goes here
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        ZVCorvanta::SetProcessExitForTesting([](int) {});
        m_window = std::make_unique<ZVCorvanta>(&m_mutex, 1280, 720, 25, m_program.FilePath("default.xml"));
        m_window->hide();
        m_window->InitChannels();
    }
    void TearDown() override
    {
        m_window.reset();
        ZVCorvanta::SetProcessExitForTesting(nullptr);
        SetExeDirectoryForTesting("");
        QDir::setCurrent(m_previousFolder);
    }
    ZVCorvanta& W() { return *m_window; }
    static EventManager* Bus() { return EventManager::instance(); }
    // Runs `command`, which opens a modal dialog, and returns the dialog's object name once closed.
    static QString ModalOpenedBy(const std::function<void()>& command)
    {
        QString name;
        // The timer is armed before the command runs because a modal dialog keeps command() from
        // returning. It fires inside the dialog's own event loop, records the name and closes the
        // dialog, which lets command() finish.
        QTimer::singleShot(20, [&name] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                name = modal->objectName();
                modal->close();
            }
        });
        command();
        return name;
    }

    zvtest::TempFolder m_program;
    QString m_previousFolder;
    ZvInstanceMutex m_mutex{QStringLiteral("ZvMainWindowCommandsTest")};
    std::unique_ptr<ZVCorvanta> m_window;
};

TEST_F(MainWindowCommandsTest, OnlyNonEmptyPlainNoticesReachTheNoticeLine)
{
    // "shown" is the text expected after that row, so the rows run in order: the second (type 1)
    // and the third (empty) are dropped and the first notice must still stand.
    struct Case {
        const char* text;
        int type;
        const char* shown;
    } cases[] = {{"导播键盘插入并开启", 0, "导播键盘插入并开启"},
                 {"嘉宾上线", 1, "导播键盘插入并开启"},
                 {"", 0, "导播键盘插入并开启"},
                 {"<img src=x>工程已保存", 0, "<img src=x>工程已保存"}};
    for (const Case& c : cases) {
        emit Bus()->NotifyMsg(c.text, c.type);
        EXPECT_EQ(W().ui.m_pbNotifyMsg->text(), c.shown) << c.text << c.type;
    }
    // Plain text format makes the markup in the last notice appear literally instead of being
    // rendered as an image.
    EXPECT_EQ(W().ui.m_pbNotifyMsg->textFormat(), Qt::PlainText);
    emit Bus()->setBtnText("operator");
    EXPECT_EQ(W().ui.m_pbLoginEx->text(), "operator");
}

TEST_F(MainWindowCommandsTest, NameChangesReachTheSafeChannelListAndTheFaderStrip)
{
    ASSERT_EQ(W().m_listTuneWidgets.size(), 4u);
    const QString before = W().ui.saftyChannelComboBox->itemText(0);
    // Channels count from 1 and there are four strips, so 0, 5 and -1 all fall outside the range
    // and must change nothing.
    for (long long channel : {0LL, 5LL, -1LL})
        emit Bus()->NotifyNameChange(channel, "无效");
    // An empty name for a valid channel is ignored too, and the list entry keeps its earlier text.
    emit Bus()->NotifyNameChange(1, "");
    EXPECT_EQ(W().ui.saftyChannelComboBox->itemText(0), before);
    for (ZVTuneSubWidget* strip : W().m_listTuneWidgets)
        EXPECT_NE(strip->tuneSubWidgetNameLabel->text(), "无效");

    // Channel 2 sits at index 1 in both places. The list shows the full name, while the strip and
    // its tooltip show it without "通道": "机位通道2" becomes "机位2". Strip 0 keeps its default "1".
    emit Bus()->NotifyNameChange(2, "机位通道2");
    EXPECT_EQ(W().ui.saftyChannelComboBox->itemText(1), "机位通道2");
    EXPECT_EQ(W().m_listTuneWidgets[1]->tuneSubWidgetNameLabel->text(), "机位2");
    EXPECT_EQ(W().m_listTuneWidgets[1]->tuneSubWidgetNameLabel->toolTip(), "机位2");
    EXPECT_EQ(W().m_listTuneWidgets[0]->tuneSubWidgetNameLabel->text(), "1");
}

TEST_F(MainWindowCommandsTest, LevelReportsMoveTheBusBars)
{
    Ui::ZVCorvantaClass& ui = W().ui;
    auto bars = [&ui] {
        return QList<int>{ui.PGMLeftVerticalSlider->value(), ui.PGMRightVerticalSlider->value(),
                          ui.PVMLeftVerticalSlider->value(), ui.PVMRightVerticalSlider->value()};
    };
    ZvMainConfiguration* config = main_configuration();
    ASSERT_NE(config, nullptr);
    ASSERT_NE(W().m_pPGMChannel, nullptr);
    // Channel 2 becomes the preview, so its reports move the PVM bars, while channel 0 stands for
    // the programme and moves the PGM bars.
    config->m_iPVMIndex = 2;
    // Levels from 0 to 1 are scaled to bar positions, so 0.5 gives 50 and 0.25 gives 25. The
    // expected values carry over from row to row: the third report changes only the last two bars,
    // and the programme bars stay at 99.
    struct Case {
        long long channel;
        double left, right;
        QList<int> expected;
    } cases[] = {
        {0, 0.5, 0.25, {50, 25, 0, 0}},
        {0, 1.0, 1.0, {99, 99, 0, 0}},   // the bars end at 99
        {2, 0.3, 0.7, {99, 99, 30, 70}}, // preview channel: PVW bars only
        {3, 0.9, 0.9, {99, 99, 30, 70}}, // neither bus
    };
    for (const Case& c : cases) {
        emit Bus()->NotifyChannelVol(c.channel, c.left, c.right);
        EXPECT_EQ(bars(), c.expected) << c.channel;
    }
    // With the programme black, even a report for channel 2 brings the programme bars to 0, while
    // its own 0.4 puts the preview bars at 40. A programme report of 0.8 then leaves them at 0.
    W().m_pPGMChannel->SetBlackScreen(true);
    emit Bus()->NotifyChannelVol(2, 0.4, 0.4); // a blacked-out programme drops its bars whatever the report
    EXPECT_EQ(bars(), (QList<int>{0, 0, 40, 40}));
    emit Bus()->NotifyChannelVol(0, 0.8, 0.8);
    EXPECT_EQ(bars(), (QList<int>{0, 0, 40, 40}));
    // Black is switched off before silence is switched on, so silence alone must now account for
    // the bars staying at 0.
    W().m_pPGMChannel->SetBlackScreen(false);
    W().m_pPGMChannel->SetOutputSilence(true);
    emit Bus()->NotifyChannelVol(0, 0.8, 0.8);
    EXPECT_EQ(bars(), (QList<int>{0, 0, 40, 40}));
}

TEST_F(MainWindowCommandsTest, LevelBarButtonTogglesTheReports)
{
    QList<bool> shown;
    // The lambda writes to a local list, so the connection is cut before the test ends. The button
    // starts checked, hence two clicks report false and then true.
    auto c = QObject::connect(Bus(), &EventManager::NotifySlider, [&shown](bool on) { shown << on; });
    EXPECT_TRUE(W().ui.m_pbSliderShow->isChecked());
    W().ui.m_pbSliderShow->click();
    W().ui.m_pbSliderShow->click();
    QObject::disconnect(c);
    EXPECT_EQ(shown, (QList<bool>{false, true}));
    EXPECT_TRUE(W().ui.m_pbSliderShow->isChecked());
}

TEST_F(MainWindowCommandsTest, OnlyProgrammeSilenceReportsAreTaken)
{
    ZVPGMChannel* pgm = W().m_pPGMChannel;
    ASSERT_NE(pgm, nullptr);
    // Only channel 0 means the programme here; reports for 1 and 5 must leave its output audible.
    emit Bus()->signalUpdateChannelOutAudio(1, true);
    emit Bus()->signalUpdateChannelOutAudio(5, true);
    EXPECT_FALSE(pgm->IsOutputSilenced());
    emit Bus()->signalUpdateChannelOutAudio(0, true);
    EXPECT_TRUE(pgm->IsOutputSilenced());
    emit Bus()->signalUpdateChannelOutAudio(0, false);
    EXPECT_FALSE(pgm->IsOutputSilenced());
    // Monitor silence goes to the programme's local playback; a channel's own is not the window's.
    emit Bus()->signalUpdateChannelAudio(3, false);
    // This is a different signal from the one above: whether it sends false or true for channel 0,
    // the output silence flag must not change.
    emit Bus()->signalUpdateChannelAudio(0, false);
    emit Bus()->signalUpdateChannelAudio(0, true);
    EXPECT_FALSE(pgm->IsOutputSilenced());
}

TEST_F(MainWindowCommandsTest, KeyboardMonitorKeysAndKnobsDriveTheStripOfThatChannel)
{
    QList<QPair<int, bool>> monitors;
    QList<float> gains;
    auto c1 = QObject::connect(Bus(), &EventManager::signalMonitor,
                               [&monitors](int channel, bool on) { monitors << qMakePair(channel, on); });
    auto c2 = QObject::connect(Bus(), &EventManager::InputChannelVolume,
                               [&gains](const SoundConsoleEvents::ChannelVolume& v) {
                                   // The event type also carries a validity flag for the volume,
                                   // so only valid volumes for channel 2 are recorded.
                                   if (v.nChannel == 2 && v.bVolumeValid)
                                       gains << v.fVolume;
                               });
    // Each call toggles the headset button of strip index 2, first on and then off. Channel 9 has
    // no strip, so it adds nothing to the recorded monitor signals.
    W().slotMonitorChannel(3);
    EXPECT_TRUE(W().m_listTuneWidgets[2]->headsetPushButton->isChecked());
    W().slotMonitorChannel(3);
    EXPECT_FALSE(W().m_listTuneWidgets[2]->headsetPushButton->isChecked());
    W().slotMonitorChannel(9);
    for (ZVTuneSubWidget* strip : W().m_listTuneWidgets)
        EXPECT_FALSE(strip->headsetPushButton->isChecked());

    // Knob value -25 is sent as gain 0.5 and 10 as gain 2.0. Both gains are exact in binary
    // floating point, so the lists can be compared directly. Channel 7 has no strip, so no slider
    // moves for it.
    W().slotSetChannnelVol(2, -25);
    W().slotSetChannnelVol(2, 10);
    W().slotSetChannnelVol(7, 5);
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    EXPECT_EQ(monitors, (QList<QPair<int, bool>>{{3, true}, {3, false}}));
    EXPECT_EQ(W().m_listTuneWidgets[1]->verticalSlider->value(), 10);
    EXPECT_EQ(gains, (QList<float>{0.5f, 2.0f}));
    for (int i : {0, 2, 3})
        EXPECT_EQ(W().m_listTuneWidgets[i]->verticalSlider->value(), 0);
}

TEST_F(MainWindowCommandsTest, HelpOpensTheProgramFoldersHelpFile)
{
    QFile help(m_program.FilePath("help.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    UrlCatcher catcher;
    // While the handler is set, Qt passes file URLs to the catcher instead of the desktop. It is
    // removed before the catcher goes out of scope.
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    W().SlotGetHelpInfo();
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(m_program.FilePath("help.chm")));
    EXPECT_TRUE(QDir::isAbsolutePath(catcher.urls[0].toLocalFile()));
}

TEST_F(MainWindowCommandsTest, AboutAndProjectInformationOpenModally)
{
    // The object name identifies which dialog opened; an empty name would mean that no modal
    // dialog was active when the timer fired.
    EXPECT_EQ(ModalOpenedBy([this] { W().SlotAboutSoft(); }), "ZVAboutSoftwareDlg");
    EXPECT_EQ(ModalOpenedBy([this] { W().ui.m_pbProject->click(); }), "ZVProjectAttributeDlg");
}

TEST_F(MainWindowCommandsTest, TheUpdateOfferIsFilledThenShownOnlyWhenNotCurrent)
{
    VersionEvents::struCheckVersion offer;
    offer.strCurrentVersion = "5.2.0.1";
    offer.strServerVersion = "5.3.0.0";
    offer.strDownloadURL = "https://updates.example/ZVSetup.exe";
    offer.bForce = false;
    // The version report creates and fills the dialog without showing it, so the test can read its
    // text and size while it is still hidden.
    emit Bus()->inputCompeleteVersionCheck(offer);
    ZvCheckVersionDlg* dialog = W().m_pCheckVersionDlg;
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->size(), QSize(712, 480));   // fixed: the window's resize does not change it
    EXPECT_EQ(dialog->VersionText(), "当前版本：5.2.0.1, 检测到新版本:5.3.0.0");

    // With the current flag set, the command answers with a message box and the offer stays
    // hidden. The flag lives in the session singleton, so it is put back to false before
    // UpdateVersion is expected to show the dialog.
    ZvJavaGlobal::instance()->SetVersionIsCurrent(true);
    {
        zvtest::MessageBoxAnswerer boxes;
        W().slotsCheckVerison();
        EXPECT_EQ(boxes.Texts(), QStringList{"软件已是最新版本"});
    }
    EXPECT_FALSE(dialog->isVisible());
    ZvJavaGlobal::instance()->SetVersionIsCurrent(false);
    W().UpdateVersion();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainWindowCommandsTest, DispatchCommandShowsThePanelThatFollowedGuestsFromTheStart)
{
    EXPECT_FALSE(W().ui.m_pDispatchMsgButton->isVisible());
    ASSERT_NE(W().m_pDispatchMsgDlg, nullptr);
    // The guest comes online before the panel is first shown. Finding guest 4 in it afterwards
    // proves that the panel listens from the window's construction on.
    emit Bus()->NotifyApps(4, "嘉宾", true);
    EXPECT_FALSE(W().m_pDispatchMsgDlg->isVisible());
    W().slotsDispatchMsg();
    EXPECT_TRUE(W().m_pDispatchMsgDlg->isVisible());
    EXPECT_EQ(W().m_pDispatchMsgDlg->OnlineGuests().value(4), "嘉宾");
    EXPECT_TRUE(W().m_pDispatchMsgDlg->LogFilePath().startsWith(QDir(m_program.Path()).absolutePath()));
}

TEST_F(MainWindowCommandsTest, TitleEditorStartsFromTheProgramFolderAndClearAsksTheBus)
{
    const QString marker = m_program.FilePath("editor-ran");
    QDir().mkpath(m_program.FilePath("CG"));
    QFile script(m_program.FilePath("CG/Quorlen"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // A small shell script takes the editor's place and creates the marker file, whose appearance
    // proves that the program was started.
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    script.close();
    // The script needs the execute permission, or it could not be started as a program.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    W().CGEdit();
    QElapsedTimer t;
    t.start();
    // The editor runs as a separate process, so the test handles events for up to 10 seconds until
    // the marker appears.
    while (!QFile::exists(marker) && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(QFile::exists(marker));

    QFile::remove(script.fileName());
    W().CGEdit(); // a missing editor is not reported

    int clears = 0;
    auto c = QObject::connect(Bus(), &EventManager::inputPGMCGClear, [&clears] { ++clears; });
    W().CGClear();
    QObject::disconnect(c);
    EXPECT_EQ(clears, 1);
}

} // namespace

#include "MainWindowCommandsTest.moc"
