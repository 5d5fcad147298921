// The small dialogs: project attributes from the project model, the about box's version, the
// encoder parameter form with its picture-size menu, the bare audio output form and the update
// offer.
#include "core/ZvProjectModel.h"
#include "core/ZvVersionInfo.h"
#include "shell/ZvCheckVersionDlg.h"
#include "shell/ZVAboutSoftwareDlg.h"
#include "shell/ZVAudioOutputSetDlg.h"
#include "shell/ZVCodingParameterSetDlg.h"
#include "shell/ZVProjectAttributeDlg.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives each dialog as an operator would: build it, read the child widgets directly, click its
// buttons, and compare texts and visibility. Dialogs take their content from different places: the
// project attributes from a process-wide model, the about box from a global version string, and
// the update offer from a call made after construction. The first two must therefore be set before
// the dialog is built. Model() creates the model on first use, and SetProject() rewrites its
// values for each case. WhenMenuOpens() lets a test answer a menu that blocks the click opening
// it.
ZvProjectModel& Model()
{
    // The instance outlives the test that created it, so size, rate and path stay in force until
    // the next SetProject().
    if (!ZvProjectModel::Instance())
        ZvProjectModel::SetInstance(new ZvProjectModel);
    return *ZvProjectModel::Instance();
}

void SetProject(int width, int height, int fps, const QString& path)
{
    ZvProjectModel& model = Model();
    // GetMedia() gives access to the model's own media, so these assignments change the shared
    // project in place.
    model.GetMedia().Width = width;
    model.GetMedia().Height = height;
    model.GetMedia().Fps = fps;
    model.SetProjectPath(path);
}

// Runs `act` on the pop-up menu once it is open (the menu's exec() blocks the caller).
void WhenMenuOpens(std::function<void(QMenu*)> act)
{
    // Polls every 10 ms, because the caller is stuck inside the menu's event loop and only an
    // event such as this timeout can still run code. It has to be armed before the click that
    // opens the menu.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Stopping first keeps the action to a single run, even if it lets further events
            // through. Deletion is deferred because the timer is still emitting the signal that
            // runs this lambda.
            timer->stop();
            timer->deleteLater();
            act(menu);
        }
    });
    timer->start(10);
}

TEST(ProjectAttributeDlgTest, ShowsTheProjectWithItsReducedAspect)
{
    // Expected aspects are the size divided by its greatest common divisor: 1920 X 1080 shares 120
    // and gives 16 : 9, 720 X 576 shares 144 and gives 5 : 4, 1024 X 600 shares 8 and gives 128 :
    // 75. A zero or negative side cannot be reduced and yields the fixed text "1:1" without
    // spaces, which sets it apart from the computed "1 : 1" of a real square.
    struct Case {
        int width, height, fps;
        const char* size;
        const char* aspect;
    } cases[] = {
        {1920, 1080, 25, "1920 X 1080", "16 : 9"}, {1080, 1920, 30, "1080 X 1920", "9 : 16"},
        {720, 576, 25, "720 X 576", "5 : 4"},      {1280, 720, 50, "1280 X 720", "16 : 9"},
        {0, 720, 25, "0 X 720", "1:1"},            {1280, 0, 25, "1280 X 0", "1:1"},
        {-4, 3, 25, "-4 X 3", "1:1"},              {600, 600, 25, "600 X 600", "1 : 1"},
        {1024, 600, 25, "1024 X 600", "128 : 75"},
    };
    for (const Case& c : cases) {
        // The model is filled before construction because the dialog receives no arguments and
        // already shows these values when first read.
        SetProject(c.width, c.height, c.fps, QStringLiteral("/projects/演播室.xml"));
        ZVProjectAttributeDlg dialog;
        EXPECT_EQ(dialog.m_labmedia->text(), c.size);
        EXPECT_EQ(dialog.m_labratio->text(), c.aspect) << c.size;
        EXPECT_EQ(dialog.m_labfps->text(), QString::number(c.fps));
        EXPECT_EQ(dialog.m_labcxsx->text(), "逐行");
        EXPECT_EQ(dialog.m_labaudio->text(), "48kHz stereo 16bits");
        EXPECT_EQ(dialog.m_filenameplainTextEdit->toPlainText(), "/projects/演播室.xml");
    }
}

TEST(ProjectAttributeDlgTest, ALongPathScrollsAndCannotBeSelected)
{
    // A path of 346 characters, far more than the box can show within its 64-pixel height limit,
    // so the vertical scroll bar has to appear.
    SetProject(1280, 720, 25, QStringLiteral("/srv/") + QString(40, QChar('d')) + "/" + QString(300, QChar('p')));
    ZVProjectAttributeDlg dialog;
    dialog.show();
    // Layout and scroll bar visibility settle only once the pending show and resize events have
    // been handled.
    QApplication::processEvents();
    QPlainTextEdit* box = dialog.m_filenameplainTextEdit;
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_LE(box->height(), 64);
    EXPECT_TRUE(box->verticalScrollBar()->isVisible());
    EXPECT_EQ(dialog.objectName(), "ZVProjectAttributeDlg");
    EXPECT_LE(dialog.width(), 385);
    dialog.findChild<QPushButton*>("projectAttributeDlgClosePushButton")->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(AboutSoftwareDlgTest, ShowsTheProgramVersion)
{
    // The version is a global shared with the rest of the process, so it is put back after the
    // loop.
    const QString saved = g_strProductVersion;
    // The empty version checks that the label is then blank, with no substitute text, while the
    // product name still shows.
    for (const QString& version : {QStringLiteral("5.2.0.17"), QString()}) {
        g_strProductVersion = version;
        ZVAboutSoftwareDlg dialog;
        EXPECT_EQ(dialog.m_labSoftWareVersion->text(), version);
        EXPECT_FALSE(dialog.m_labProductName->text().isEmpty());
        EXPECT_EQ(dialog.findChild<QLabel*>("softWareVersionCaptionLabel")->text(), "软件版本：");
    }
    g_strProductVersion = saved;
}

TEST(CodingParameterSetDlgTest, StartsWithTheFirstChoiceOfEveryList)
{
    ZVCodingParameterSetDlg dialog;
    EXPECT_EQ(dialog.lineEdit->text(), "");
    EXPECT_EQ(dialog.lineEdit_2->text(), "");
    EXPECT_EQ(dialog.widthLineEdit->text(), "1280");
    EXPECT_EQ(dialog.heightLineEdit->text(), "720");
    // The last entry is read at count - 1, so length and end are pinned together: 24 bit rates put
    // "6000" at index 23.
    struct Box {
        QComboBox* box;
        int count;
        const char* first;
        const char* last;
    } boxes[] = {{dialog.vedioCodingRatioComboBox, 24, "100", "6000"},
                 {dialog.frameRatioComboBox, 16, "1", "60"},
                 {dialog.frameIntervalComboBox, 8, "0.5", "4.0"},
                 {dialog.codingLevelComboBox, 3, "baseline", "high"},
                 {dialog.audioSampleComboBox, 5, "8000", "48000"},
                 {dialog.audioCodingRatioComboBox, 10, "48", "320"}};
    for (const Box& b : boxes) {
        EXPECT_EQ(b.box->count(), b.count) << qPrintable(b.box->objectName());
        EXPECT_EQ(b.box->currentText(), b.first);
        EXPECT_EQ(b.box->itemText(b.count - 1), b.last);
        EXPECT_TRUE(b.box->isEditable());
    }
    EXPECT_EQ(dialog.audioSampleComboBox->itemText(3), "44100");
    EXPECT_FALSE(dialog.zeroDelayCodingCheckBox->isChecked());
    EXPECT_EQ(ZVCodingParameterSetDlg::ResolutionEntries().size(), 39);

    // A typed value that is not in the list stays as typed.
    dialog.vedioCodingRatioComboBox->setEditText("750");
    EXPECT_EQ(dialog.vedioCodingRatioComboBox->currentText(), "750");
}

TEST(CodingParameterSetDlgTest, MenuEntriesSplitIntoWidthAndHeight)
{
    // The bracketed note may hold digits of its own, which must not leak into the height: "640 x
    // 1136 (iPhone5)" gives 1136.
    struct Case {
        const char* entry;
        const char* width;
        const char* height;
    } cases[] = {{"1280 x 1024 (5:4)", "1280", "1024"}, {"640 x 1136 (iPhone5)", "640", "1136"},
                 {"750 x 1334 (iPhone6)", "750", "1334"}, {"1242 x 2208 (iPhone6p)", "1242", "2208"},
                 {"160 x 120 (4:3)", "160", "120"}};
    for (const Case& c : cases) {
        QString w, h;
        ZVCodingParameterSetDlg::SplitResolution(c.entry, w, h);
        EXPECT_EQ(w, c.width) << c.entry;
        EXPECT_EQ(h, c.height) << c.entry;
    }
    for (const QString& entry : ZVCodingParameterSetDlg::ResolutionEntries()) {
        QString w, h;
        ZVCodingParameterSetDlg::SplitResolution(entry, w, h);
        // toInt() returns 0 for text that is not entirely a number, so an entry split in the wrong
        // place fails here.
        EXPECT_GT(w.toInt(), 0) << qPrintable(entry);
        EXPECT_GT(h.toInt(), 0) << qPrintable(entry);
    }
}

TEST(CodingParameterSetDlgTest, ChoosingFromTheMenuFillsTheSizeAndDismissingKeepsIt)
{
    ZVCodingParameterSetDlg dialog;
    dialog.show();
    WhenMenuOpens([](QMenu* menu) {
        ASSERT_EQ(menu->actions().size(), 39);
        EXPECT_EQ(menu->actions().at(37)->text(), "750 x 1334 (iPhone6)");
        // Return triggers the menu's active action, so the entry has to be made active before the
        // key is sent.
        menu->setActiveAction(menu->actions().at(37));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // click() returns only after the menu has closed, so the fields can be checked straight away.
    dialog.resolutionRatioPushButton->click();
    EXPECT_EQ(dialog.widthLineEdit->text(), "750");
    EXPECT_EQ(dialog.heightLineEdit->text(), "1334");

    // Escape closes the menu without a choice. The fields hold 750 and 1334 from the first round,
    // not the initial 1280 and 720, so a reset to the defaults would show up too.
    WhenMenuOpens([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    dialog.resolutionRatioPushButton->click();
    EXPECT_EQ(dialog.widthLineEdit->text(), "750");
    EXPECT_EQ(dialog.heightLineEdit->text(), "1334");
}

TEST(CodingParameterSetDlgTest, SaveDoesNothingAndCancelHides)
{
    ZVCodingParameterSetDlg dialog;
    dialog.show();
    // A width other than the initial 1280 shows that pressing save neither closes the form nor
    // restores its values.
    dialog.widthLineEdit->setText("1920");
    dialog.codingParameterSetDlgConfirmPushButton->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.widthLineEdit->text(), "1920");
    dialog.codingParameterSetDlgCancelPushButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(AudioOutputSetDlgTest, IsAnEmptyFormThatConfirmLeavesOpen)
{
    ZVAudioOutputSetDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.comboBox->count(), 0);
    EXPECT_EQ(dialog.tableWidget->rowCount(), 0);
    EXPECT_EQ(dialog.tableWidget->columnCount(), 0);
    EXPECT_EQ(dialog.findChild<QLabel*>("audioOutputSetLabel")->text(), "音频输出设置");
    dialog.audioOutputSetDlgConfirmPushButton->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.comboBox->count(), 0);
    dialog.audioOutputSetDlgCancelPushButton->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(CheckVersionDlgTest, FillingShowsTheOfferWithoutShowingTheDialog)
{
    ZvCheckVersionDlg dialog;
    // The first two versions make up the current and new parts of the text. The file name is what
    // follows the last slash of the address, without the query: "?x=1" is dropped. The remark
    // comes back with its markup intact.
    dialog.SetDlgInfo("5.2.0.1", "5.3.0.0", "5.2.0.1", "https://updates.example/pkg/ZVSetup-5.3.exe?x=1",
                      "<b>修复</b>", true);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.VersionText(), "当前版本：5.2.0.1, 检测到新版本:5.3.0.0");
    EXPECT_EQ(dialog.RemarkText(), "<b>修复</b>");
    EXPECT_EQ(dialog.FileNameText(), "ZVSetup-5.3.exe");
    EXPECT_TRUE(dialog.IsForced());
}

} // namespace
