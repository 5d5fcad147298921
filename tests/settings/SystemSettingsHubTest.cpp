// The system settings window and its delayed-live and shortcut pages on a published project:
// page switching, the save question for an edited encoder table, the delay page's limits worked
// out by hand, what Confirm stores and signals, the refusal of a folder that is not on a
// solid-state disk, and Cancel putting the last confirmed state back.
#include "core/ZvDisk.h"
#include "dialog/cdn/ccdntestdlg.h"
#include "core/ZvIniConfig.h"
#include "settings/ZVDelayLiveDlg.h"
#include "settings/ZVEncoderDlg.h"
#include "settings/ZVKeyboardSetDlg.h"
#include "settings/ZVShortcutKeyDlg.h"
#include "settings/ZVSystemConfigDlg.h"
#include "settings/ZVVeidoDlg.h"
#include "ui/cg/ZVCGSubtitleDlg.h"
#include "shell/ZVBlackFrame.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/PublishedProject.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVTuneDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSettings>
#include <QSlider>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <sys/statvfs.h>

// The spies read the mode argument back from the signal.
Q_DECLARE_METATYPE(DelaySaveType)

namespace {

// The constant exists for its initialiser, which registers the type before the tests run.
// QSignalSpy needs the registered type to store the signal's first argument.
const int kDelayTypeRegistered = qRegisterMetaType<DelaySaveType>("DelaySaveType");

void SetDelay(zvtest::PublishedProject& project, int type, int ms, const QString& path)
{
    // The three values are set under one lock, so a reader that takes the mutex cannot see a new
    // type with an old time or path. The time is in milliseconds, while the page's fields show
    // seconds.
    QMutexLocker lock(&project.Model().ProjectMutex());
    project.Model().GetDelay().SetDelayType(type);
    project.Model().GetDelay().SetDelayTime(ms);
    project.Model().GetDelay().SetPath(path);
}

ZvDelayConfig StoredDelay(zvtest::PublishedProject& project)
{
    QMutexLocker lock(&project.Model().ProjectMutex());
    // The copy is made before the lock is released, so the caller can read it without holding the
    // mutex.
    return project.Model().GetDelay();
}

// A settings window over a project with the given delay settings, shown on the delay page.
struct DelayPageOnHub {
    DelayPageOnHub(int type, int ms, const QString& path) : project(true)
    {
        // The project gets its delay settings before the hub is built, so the pages find them from
        // the start. The spy is connected before the page is shown and would also catch a signal
        // sent by the showing itself.
        SetDelay(project, type, ms, path);
        hub = std::make_unique<ZVSystemConfigDlg>();
        page = hub->DelayLivePage();
        spy = std::make_unique<QSignalSpy>(page, &ZVDelayLiveDlg::delayTypeAndTimeSignal);
        hub->show();
        hub->delayLivePushButton->click();
    }
    // Members are destroyed in reverse order: first the spy, then the hub with its page, and the
    // project last, so the pages never outlive the project they work on.
    zvtest::PublishedProject project;
    std::unique_ptr<ZVSystemConfigDlg> hub;
    ZVDelayLiveDlg* page = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

TEST(SystemSettingsHubTest, FreshHubShowsTheShortcutPageAndSevenButtonsSwitchTheirPages)
{
    zvtest::PublishedProject project(true);
    ZVSystemConfigDlg hub;
    hub.show();
    EXPECT_EQ(hub.stackedWidget->count(), 9);
    EXPECT_EQ(hub.stackedWidget->currentWidget(), hub.ShortcutPage());
    EXPECT_TRUE(hub.shortcutPushButton->isChecked());

    struct Case {
        QPushButton* button;
        QWidget* page;
    };
    // Pairs each visible button with the page it has to bring up. The shortcut button comes last,
    // so its click has to switch back from another page.
    const std::vector<Case> visible = {
        {hub.delayLivePushButton, hub.DelayLivePage()}, {hub.soundConsolePushButton, hub.SoundConsolePage()},
        {hub.encoderPushButton, hub.EncoderPage()},     {hub.vedioPushButton, hub.RecordingPage()},
        {hub.blackFrameButton, hub.BlackFramePage()},   {hub.routeSetPushButton, hub.RouteSetPage()},
        {hub.shortcutPushButton, hub.ShortcutPage()},
    };
    for (const Case& c : visible) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        EXPECT_TRUE(c.button->isVisible());
        c.button->click();
        EXPECT_EQ(hub.stackedWidget->currentWidget(), c.page);
        EXPECT_EQ(hub.stackedWidget->indexOf(c.page), hub.stackedWidget->currentIndex());
        // Exactly one button is checked.
        int checked = 0;
        // The search covers the buttons' common parent, hidden buttons included, so a hidden
        // button left checked would fail the count as well.
        for (QPushButton* b : hub.shortcutPushButton->parentWidget()->findChildren<QPushButton*>())
            checked += b->isChecked();
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(c.button->isChecked());
    }
    // The hub itself is on screen here, so a false isVisible() means that the button is hidden and
    // not merely that its window is.
    for (QPushButton* hidden : {hub.cgSubtitlePushButton, hub.uiKeyboardSet})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // The recording page sits where the main window looks for it; pages close the hub through
    // their grandparent.
    EXPECT_EQ(hub.stackedWidget->widget(5), hub.RecordingPage());
    EXPECT_EQ(hub.stackedWidget->widget(2), hub.CGSubtitlePage());
    EXPECT_EQ(hub.stackedWidget->widget(6), hub.RouteSetPage());
    // A stacked widget becomes the parent of its pages, and its own parent is the hub. Another
    // container in between would make a page's close reach the wrong widget.
    EXPECT_EQ(hub.DelayLivePage()->parentWidget()->parentWidget(), &hub);
    hub.close();
}

TEST(SystemSettingsHubTest, ALentPushLinePageOutlivesTheHub)
{
    zvtest::PublishedProject project(true);
    CCDNTestDlg page;
    // Turns null if the page is deleted. The page lives on the stack, so a hub that deleted it
    // like its own pages would be destroying an object it does not own.
    QPointer<CCDNTestDlg> watch(&page);
    // The second round lends the same page again, so the first hub has to hand it back in a state
    // that another hub can take in.
    for (int round = 0; round < 2; ++round) {
        auto hub = std::make_unique<ZVSystemConfigDlg>(nullptr, &page);
        EXPECT_EQ(hub->RouteSetPage(), &page);
        EXPECT_EQ(hub->stackedWidget->widget(ZVSystemConfigDlg::kRouteSetPage), &page);
        hub->show();
        hub->routeSetPushButton->click();
        EXPECT_TRUE(page.isVisible());
        // The hub is destroyed while the lent page is the one on show. Qt deletes a widget's
        // children along with it, so the hub has to detach the page before that happens; the null
        // parent below is the sign that it did.
        hub.reset();
        ASSERT_FALSE(watch.isNull());
        EXPECT_EQ(page.parentWidget(), nullptr);
    }
    // A page the hub built goes with it.
    auto hub = std::make_unique<ZVSystemConfigDlg>();
    QPointer<CCDNTestDlg> own(hub->RouteSetPage());
    ASSERT_FALSE(own.isNull());
    EXPECT_NE(own.data(), &page);
    hub.reset();
    EXPECT_TRUE(own.isNull());
}

TEST(SystemSettingsHubTest, ClosingAsksToSaveOnlyAnEditedEncoderTable)
{
    zvtest::PublishedProject project(true);
    ZVSystemConfigDlg hub;
    hub.show();
    {
        zvtest::MessageBoxAnswerer boxes;
        hub.systemConfigDlgClosePushButton->click();
        EXPECT_TRUE(boxes.Texts().isEmpty());
        EXPECT_FALSE(hub.isVisible());
    }
    // "No" has to come first: it leaves the project's two encoder settings as they are, so the
    // second round starts with two rows again. "Yes" then stores the shortened table, and one is
    // left.
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        hub.show();
        hub.encoderPushButton->click();  // showing the page reloads it from the project
        ASSERT_EQ(hub.EncoderPage()->encoderTableWidget->rowCount(), 2);
        // Changes the table alone. The project still has both settings, and this difference is
        // what the question at closing is about.
        hub.EncoderPage()->encoderTableWidget->removeRow(1);
        // The answerer has to exist before the close, because the question is modal and close()
        // does not return until it is answered.
        zvtest::MessageBoxAnswerer boxes({answer});
        hub.close();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("没有进行编码器保存，是否保存？")});
        EXPECT_FALSE(hub.isVisible());
        EXPECT_EQ(project.Settings().size(), QString(answer) == "Yes" ? 1 : 2);
    }
}

TEST(SystemSettingsHubTest, ShortcutTablesAreReadOnlyAndListTheKeys)
{
    ZVShortcutKeyDlg page;
    page.show();
    EXPECT_EQ(page.m_pShortcutTable->item(0, 0)->text(), QStringLiteral("快捷键"));
    EXPECT_EQ(page.m_pShortcutTable->item(1, 0)->text(), QStringLiteral("Ctrl+Alt+Esc"));
    ASSERT_EQ(page.m_pPGMOrPVMTable->columnCount(), 5);
    EXPECT_EQ(page.m_pPGMOrPVMTable->item(0, 4)->text(), QStringLiteral("通道4"));
    EXPECT_EQ(page.m_pPGMOrPVMTable->item(1, 2)->text(), QStringLiteral("F2"));
    EXPECT_EQ(page.m_pPGMOrPVMTable->item(2, 3)->text(), QStringLiteral("3"));
    EXPECT_EQ(page.m_pVolumeTable->item(1, 1)->text(), QStringLiteral("Ctrl+↓(下方向键)"));
    EXPECT_EQ(page.m_pEffectTable->item(1, 5)->text(), QStringLiteral("?"));

    QTableWidget* table = page.m_pTPoleTable;
    // The cell's rectangle is in viewport coordinates, and the page has been shown, so the click
    // lands on the cell. A double click and F2 are the usual ways to open an in-place editor, and
    // neither may do so.
    const QRect cell = table->visualItemRect(table->item(1, 0));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClick(table->viewport(), Qt::Key_F2);
    EXPECT_TRUE(table->findChildren<QLineEdit*>().isEmpty());  // no editor was opened
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("空格"));
}

TEST(SystemSettingsHubTest, DiskDelayLimitIsWorkedOutFromFreeSpaceAndPictureSize)
{
    // YUV 4:2:0: a full luma plane and two chroma planes of half size, halves rounded up.
    EXPECT_EQ(ZVDelayLiveDlg::FrameBytes(1280, 720), 1382400);
    // Odd sizes show the rounding: 641 x 361 is 231401 bytes of luma, and each chroma plane is 321
    // x 181 = 58101 bytes, which makes 347603 in all. Rounding the halves down would give less.
    EXPECT_EQ(ZVDelayLiveDlg::FrameBytes(641, 361), 231401 + 2 * 321 * 181);
    // One missing side is enough to make the size 0, which MaxDiskDelaySeconds has to catch before
    // it divides.
    EXPECT_EQ(ZVDelayLiveDlg::FrameBytes(0, 720), 0);

    struct Case {
        const char* name;
        int64_t freeMiB;
        int width, height, fps;
        int expected;
    };
    // Part seconds are cut off, not rounded: the first case comes to about 2427.3 and the second
    // to about 2696.95, which still gives 2696. The free space is in units of 1048576 bytes. A
    // zero or negative rate and an empty picture give 0, where a plain division would fail or turn
    // negative.
    const std::vector<Case> cases = {
        // 100000 MiB x 0.8 = 83886080000 bytes; 1382400 bytes x 25 = 34560000 bytes a second.
        {"720p at 25", 100000, 1280, 720, 25, 2427},
        // 1920 x 1080: 3110400 bytes x 50 = 155520000; 500000 MiB x 0.8 = 419430400000 bytes.
        {"1080p at 50", 500000, 1920, 1080, 50, 2696},
        {"no free space", 0, 1280, 720, 25, 0},
        {"no frame rate", 100000, 1280, 720, 0, 0},
        {"no picture", 100000, 0, 0, 25, 0},
        {"negative rate", 100000, 1280, 720, -25, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVDelayLiveDlg::MaxDiskDelaySeconds(c.freeMiB, c.width, c.height, c.fps), c.expected) << c.name;

    // A folder that cannot be looked up counts as having no space, which leads to a maximum of 0
    // seconds.
    EXPECT_EQ(ZVDelayLiveDlg::GetDiskFreeSpaceW(QStringLiteral("/no/such/folder")), 0);
    EXPECT_GT(ZVDelayLiveDlg::GetDiskFreeSpaceW(QDir::tempPath()), 0);
}

TEST(SystemSettingsHubTest, DelayPageShowsTheProjectsModeAndSeconds)
{
    struct Case {
        int type, ms;
        bool memory;
        QString memoryText, diskText;
    };
    // The project holds milliseconds and the page shows whole seconds, so 8500 reads as "8". In
    // disk mode the memory field shows 10 and not the disk's time.
    const std::vector<Case> cases = {
        {0, 15000, true, "15", "0"},
        {1, 8500, false, "10", "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        zvtest::PublishedProject project;
        SetDelay(project, c.type, c.ms, QStringLiteral("/srv/delay"));
        ZVDelayLiveDlg page;
        page.show();
        EXPECT_EQ(page.memoryCheckBox->isChecked(), c.memory);
        EXPECT_EQ(page.diskCheckBox->isChecked(), !c.memory);
        EXPECT_EQ(page.memoryDelayTimeLineEdit->text(), c.memoryText);
        // In memory mode the disk field is empty, whatever the case's diskText says.
        EXPECT_EQ(page.diskDelayTimeLineEdit->text(), c.type == 1 ? c.diskText : QString());
        // The field of the mode that is not chosen is locked, so the two flags are opposites in
        // both cases.
        EXPECT_EQ(page.memoryDelayTimeLineEdit->isReadOnly(), !c.memory);
        EXPECT_EQ(page.diskDelayTimeLineEdit->isReadOnly(), c.memory);
        EXPECT_EQ(page.m_pstDiskPathEdit->text(), QStringLiteral("/srv/delay"));
    }
}

TEST(SystemSettingsHubTest, DelayFieldsAcceptOnlyTheirRanges)
{
    zvtest::PublishedProject project;
    ZVDelayLiveDlg page;
    struct Case {
        QLineEdit* field;
        QString text;
        bool accepted;
    };
    // Memory takes 1 to 60 seconds and disk 0 to 86400, a whole day. Leading zeros are refused in
    // both fields, as "007" and "05" show, though their values lie in range.
    const std::vector<Case> cases = {
        {page.memoryDelayTimeLineEdit, "1", true},   {page.memoryDelayTimeLineEdit, "60", true},
        {page.memoryDelayTimeLineEdit, "59", true},  {page.memoryDelayTimeLineEdit, "0", false},
        {page.memoryDelayTimeLineEdit, "61", false}, {page.memoryDelayTimeLineEdit, "007", false},
        {page.diskDelayTimeLineEdit, "0", true},     {page.diskDelayTimeLineEdit, "86400", true},
        {page.diskDelayTimeLineEdit, "05", false},   {page.diskDelayTimeLineEdit, "-1", false},
    };
    for (const Case& c : cases) {
        // The validator takes its text by reference and may change it, so it gets a copy and the
        // case stays as written.
        QString text = c.text;
        int pos = 0;
        // An intermediate result, which a validator gives for a text that could still become
        // right, counts as not accepted here.
        EXPECT_EQ(c.field->validator()->validate(text, pos) == QValidator::Acceptable, c.accepted)
            << c.field->objectName().toStdString() << " " << c.text.toStdString();
    }
}

TEST(SystemSettingsHubTest, MemoryDelayIsStoredSignalledAndClosesTheHub)
{
    // The project starts in disk mode, so the click on the memory box is a real change of mode and
    // has to unlock the memory field.
    DelayPageOnHub on(1, 8000, QStringLiteral("/srv/delay"));
    ZVDelayLiveDlg* page = on.page;
    QSignalSpy& spy = *on.spy;
    page->memoryCheckBox->click();
    EXPECT_FALSE(page->memoryDelayTimeLineEdit->isReadOnly());
    page->memoryDelayTimeLineEdit->setText(QStringLiteral("25"));
    page->delayLiveTabConfirmPushButton->click();

    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<DelaySaveType>(), kDelaySaveMemory);
    // The signal carries milliseconds, like the project: 25 seconds typed become 25000.
    EXPECT_DOUBLE_EQ(spy.at(0).at(1).toDouble(), 25000);
    // The folder travels with the signal and stays in the project in memory mode too, so the disk
    // setting is not lost by the switch.
    EXPECT_EQ(spy.at(0).at(2).toString(), QStringLiteral("/srv/delay"));
    const ZvDelayConfig stored = StoredDelay(on.project);
    EXPECT_EQ(stored.DelayType, 0);
    EXPECT_EQ(stored.DelayTime, 25000);
    EXPECT_EQ(stored.Path, QStringLiteral("/srv/delay"));
    EXPECT_FALSE(on.hub->isVisible());
}

TEST(SystemSettingsHubTest, DiskDelayOutsideASolidStateDiskIsRefusedAndNothingStored)
{
    // tmpfs has no block device, so it never counts as a solid-state disk.
    const QString folder = QStringLiteral("/dev/shm");
    // Checks the precondition first: the refusals below mean something just when the probe really
    // says no for this folder.
    ASSERT_FALSE(checkoutSSDDisk(folder.toStdString()));
    DelayPageOnHub on(0, 5000, QString());
    ZVDelayLiveDlg* page = on.page;
    QSignalSpy& spy = *on.spy;
    page->diskCheckBox->click();
    page->diskDelayTimeLineEdit->setText(QStringLiteral("30"));

    const QString refusal = QStringLiteral("路径硬盘不是SSD硬盘，请使用选择SSD硬盘所在的路径或内存延时");
    {
        zvtest::MessageBoxAnswerer boxes;
        // The answer has to be arranged before the click, because the file dialog is modal.
        zvtest::AnswerFileDialog(folder);
        page->diskDirPushButton->click();
        EXPECT_EQ(boxes.Texts(), QStringList{refusal});
        // A refused folder never reaches the field, and the maximum shown is 0 seconds.
        EXPECT_TRUE(page->m_pstDiskPathEdit->text().isEmpty());
        EXPECT_EQ(page->m_labSSDMaxTime->text(), QStringLiteral("s（最多0秒）"));
    }
    // A path set straight into the field goes round the check made after the folder dialog, so
    // Confirm has to check again. An empty path gets the same refusal.
    for (const QString& typed : {folder, QString()}) {
        zvtest::MessageBoxAnswerer boxes;
        page->m_pstDiskPathEdit->setText(typed);
        page->delayLiveTabConfirmPushButton->click();
        EXPECT_EQ(boxes.Texts(), QStringList{refusal});
    }
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(StoredDelay(on.project).DelayType, 0);
    EXPECT_EQ(StoredDelay(on.project).DelayTime, 5000);
    // A refused Confirm leaves the window open so that the operator can choose again; the test
    // therefore closes it itself.
    EXPECT_TRUE(on.hub->isVisible());
    on.hub->close();
}

TEST(SystemSettingsHubTest, DiskDelayIsCutToWhatTheFolderHolds)
{
    zvtest::TempFolder folder;
    // The folder counts as a solid-state disk whatever this machine has; others keep the real probe.
    const std::string solid = folder.Path().toStdString();
    // The lambda holds its own copy of the path and says yes to that exact text, so the page must
    // hand the folder to the probe unchanged.
    SetSolidStateProbeForTesting([solid](const std::string& path) { return path == solid; });
    struct RealProbeAgain {
        // The destructor puts the real probe back even when an ASSERT leaves the test early. The
        // guard is declared before the page, so it runs after the page is gone and the page sees
        // the same probe all its life.
        ~RealProbeAgain() { SetSolidStateProbeForTesting({}); }
    } restore;
    DelayPageOnHub on(0, 10000, QString());
    ZVDelayLiveDlg* page = on.page;
    QSignalSpy& spy = *on.spy;
    page->diskCheckBox->click();
    zvtest::AnswerFileDialog(folder.Path());
    page->diskDirPushButton->click();
    ASSERT_EQ(page->m_pstDiskPathEdit->text(), folder.Path());
    // The project is 1280 x 720 at 25 fps: 34560000 bytes a second; 80 % of the volume's free
    // space (all of it, the blocks kept for root too) holds the delay.
    struct statvfs volume {};
    ASSERT_EQ(statvfs(QFile::encodeName(folder.Path()).constData(), &volume), 0);
    // The factors are turned into doubles first, so the product cannot overflow an integer type.
    const double freeBytes = double(volume.f_bfree) * double(volume.f_frsize);
    const int maximum = page->DiskMaximum();
    // The volume is in use by others, so the free space may change between the page's look and
    // this one. The tolerance of 2 seconds stands for about 69 million bytes.
    EXPECT_NEAR(double(maximum), freeBytes * 0.8 / 34560000, 2.0);
    EXPECT_EQ(page->m_labSSDMaxTime->text(), QStringLiteral("(最多%1秒)").arg(maximum));

    // Asks for more than fits: with a maximum of 2427 the field gets 3427, and Confirm has to cut
    // it back to 2427. The sum is made in 64 bits so that a huge volume cannot overflow an int.
    page->diskDelayTimeLineEdit->setText(QString::number(int64_t(maximum) + 1000));
    page->delayLiveTabConfirmPushButton->click();
    EXPECT_EQ(page->diskDelayTimeLineEdit->text(), QString::number(maximum));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<DelaySaveType>(), kDelaySaveDisk);
    // What is signalled is the cut value in milliseconds, not the one typed; 2427 seconds would be
    // 2427000. The factor is a double, so the product does not overflow either.
    EXPECT_DOUBLE_EQ(spy.at(0).at(1).toDouble(), maximum * 1000.0);
    EXPECT_EQ(spy.at(0).at(2).toString(), folder.Path());
    const ZvDelayConfig stored = StoredDelay(on.project);
    EXPECT_EQ(stored.DelayType, 1);
    EXPECT_EQ(stored.Path, folder.Path());
    {
        QMutexLocker lock(&on.project.Model().ProjectMutex());
        // The folder is also read back through the project's own getter for the delay path, not
        // just from the delay settings.
        EXPECT_EQ(on.project.Model().GetDelayLivePath(), folder.Path());
    }
    EXPECT_FALSE(on.hub->isVisible());
}

TEST(SystemSettingsHubTest, CancelPutsBackTheLastConfirmedState)
{
    // The project's settings count as the last confirmed state here, as nothing has been confirmed
    // on the page yet.
    DelayPageOnHub on(0, 15000, QStringLiteral("/srv/delay"));
    ZVDelayLiveDlg* page = on.page;
    QSignalSpy& spy = *on.spy;
    page->diskCheckBox->click();
    page->memoryDelayTimeLineEdit->setText(QStringLiteral("40"));
    page->diskDelayTimeLineEdit->setText(QStringLiteral("99"));
    page->m_pstDiskPathEdit->setText(QStringLiteral("/elsewhere"));
    // The mode, both times and the folder have all been changed by now, so a Cancel that forgets
    // one of them fails below.
    page->delayLiveTabCancelPushButton->click();
    EXPECT_FALSE(on.hub->isVisible());

    on.hub->show();
    EXPECT_TRUE(page->memoryCheckBox->isChecked());
    EXPECT_EQ(page->memoryDelayTimeLineEdit->text(), QStringLiteral("15"));
    // Empty again and not "0" or "99", just as the page shows the disk field of a project in
    // memory mode.
    EXPECT_EQ(page->diskDelayTimeLineEdit->text(), QString());
    EXPECT_EQ(page->m_pstDiskPathEdit->text(), QStringLiteral("/srv/delay"));
    EXPECT_FALSE(page->memoryDelayTimeLineEdit->isReadOnly());
    EXPECT_TRUE(page->diskDelayTimeLineEdit->isReadOnly());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(StoredDelay(on.project).DelayTime, 15000);
    on.hub->close();
}

TEST(SystemSettingsHubTest, KeyboardPageChangesComeOutOfTheHubAndBuildingItSendsNothing)
{
    zvtest::TempFolder program;
    // Moves the program folder to a temporary one before the path of the ini file is asked for, so
    // the test neither reads nor changes a real configuration. It has to come before the hub is
    // built, as the keyboard page takes its start values from that file.
    SetExeDirectoryForTesting(program.Path().toStdString());
    {
        // The settings object is destroyed at the end of its block, which writes the values out
        // before the hub is built.
        QSettings ini(ZvProjectModel::ConfigIniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("config/Keyboard_Background"), QStringLiteral("1"));
        ini.setValue(QStringLiteral("config/Keyboard_Luminosity"), QStringLiteral("12"));
    }
    {
        zvtest::PublishedProject project;
        ZVSystemConfigDlg hub;
        QSignalSpy background(&hub, &ZVSystemConfigDlg::signalOpenBackground);
        QSignalSpy luminosity(&hub, &ZVSystemConfigDlg::signalChangeLuminosity);
        QSignalSpy adjust(&hub, &ZVSystemConfigDlg::signalAdjust);
        ZVKeyboardSetDlg* page = hub.KeyboardSetPage();
        EXPECT_EQ(hub.stackedWidget->widget(7), page);
        // Out of range in the file: the slider shows its end, and nothing is written back.
        EXPECT_EQ(page->m_uiLuminosity->value(), 9);
        EXPECT_TRUE(page->m_uiBackgroundBtn->isChecked());
        EXPECT_EQ(page->m_uiBackgroundBtn->text(), QStringLiteral("关闭"));
        // A new QSettings object reads the stored value: the slider was cut from 12 to 9, but the
        // 12 in the file must stay until the operator moves the slider.
        EXPECT_EQ(QSettings(ZvProjectModel::ConfigIniPath(), QSettings::IniFormat)
                      .value(QStringLiteral("config/Keyboard_Luminosity")).toString(),
                  QStringLiteral("12"));

        // The background was on, so this click turns it off: the signal carries false and the file
        // gets "0". The button's text names what the next click will do, so it changes from 关闭 to
        // 开启.
        page->m_uiBackgroundBtn->click();
        // One move from 9 to 3 has to give one signal with the new value.
        page->m_uiLuminosity->setValue(3);
        // Adjusting has no state to toggle, so two clicks must come out of the hub as two signals.
        page->m_uiAdjust->click();
        page->m_uiAdjust->click();
        ASSERT_EQ(background.count(), 1);
        EXPECT_FALSE(background.at(0).at(0).toBool());
        EXPECT_EQ(page->m_uiBackgroundBtn->text(), QStringLiteral("开启"));
        ASSERT_EQ(luminosity.count(), 1);
        EXPECT_EQ(luminosity.at(0).at(0).toInt(), 3);
        EXPECT_EQ(adjust.count(), 2);
        QSettings ini(ZvProjectModel::ConfigIniPath(), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("config/Keyboard_Background")).toString(), QStringLiteral("0"));
        EXPECT_EQ(ini.value(QStringLiteral("config/Keyboard_Luminosity")).toString(), QStringLiteral("3"));
    }
    // The hub and the project went with the inner block, so nothing of theirs is still alive when
    // the program folder changes.
    SetExeDirectoryForTesting("");
}

} // namespace
