// The input-format dialog: which page buttons each kind of source shows, and what closing the
// dialog takes over from its pages (only the confirmed changes, and only those for the source's
// own kind, deinterlacing always), with the deinterlace page starting from the channel's own
// setting.
#include "settings/ZVInputFormatSetDlg.h"

#include "core/ZvProjectModel.h"
#include "dialog/BlackMagicConfigDialog.h"
#include "dialog/DeviceConfigDialog.h"
#include "dialog/InputSourceConfigDialog.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/VirtualCaptureDevices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// Opens the input-format dialog on a filled-in source description, works its pages and then reads
// two results: m_bChanged, which tells whether the last closing took anything over, and
// m_stSourceInfo, which holds the values. Source supplies the same starting values for every kind,
// so any difference afterwards comes from the dialog. The fixture supplies the project model and
// the virtual capture devices, which must exist before a dialog is built. A page's own confirm
// button closes the whole dialog, so tests that use several pages show it again in between.
ZvInputSourceInfo Source(int type)
{
    ZvInputSourceInfo info;
    info.m_iSourceType = type;
    info.m_uiIndex = 2;
    info.m_strPath = type == ZV_SOURCE_DECKLINK ? QStringLiteral("Blackmagic DeckLink Mini Recorder")
                                                : QStringLiteral("ZV Virtual Capture Card");
    info.m_strDeckLinkMode = QStringLiteral("HD 1080i 50");
    info.m_iWidth = 1280;
    info.m_iHeight = 720;
    info.m_iFrameRate = 25;
    info.m_strVideoFormat = QStringLiteral("自动");
    info.m_strCaptureOption = QStringLiteral("自动");
    return info;
}

// Gives the project a frame rate of 30 while Source says 25, so a test can see which of the two a
// confirmed page has written.
class InputFormatSetDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The model is created once and then shared by the tests that follow, which is why the
        // frame rate is set again for each test.
        if (!ZvProjectModel::Instance())
            ZvProjectModel::SetInstance(new ZvProjectModel);
        // The project's media settings are written under its mutex. The lock ends with SetUp,
        // before any test builds a dialog.
        QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
        ZvProjectModel::Instance()->GetMedia().Fps = 30;
    }
    zvtest::VirtualCaptureDevices m_devices;
};

TEST_F(InputFormatSetDlgTest, PageButtonsFollowTheKindOfSource)
{
    // The last two fields say whether the device button and the DeckLink button are expected.
    // Files, images and addresses get neither, and kind 4 and guests get both.
    const struct {
        int type;
        bool device, deckLink;
    } cases[] = {
        {ZV_SOURCE_DEVICE, true, false}, {ZV_SOURCE_DECKLINK, false, true}, {ZV_SOURCE_IMAGE, false, false},
        {ZV_SOURCE_FILE, false, false},  {ZV_SOURCE_URL, false, false},      {4, true, true},
        {ZV_SOURCE_GUEST, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ZVInputFormatSetDlg dialog(Source(c.type), nullptr);
        // The dialog is never shown in this loop, so isVisible() would be false for every button.
        // isHidden() tells what was hidden on purpose.
        EXPECT_FALSE(dialog.m_pbDecline->isHidden());
        EXPECT_TRUE(dialog.m_pbDecline->isChecked());
        EXPECT_EQ(!dialog.m_pbColorSpace->isHidden(), c.device);
        EXPECT_EQ(!dialog.m_pbBalckMagic->isHidden(), c.deckLink);
        EXPECT_TRUE(dialog.m_pbVidiconDelay->isHidden());
        EXPECT_EQ(dialog.stackedWidget->currentIndex(), 0);
        EXPECT_FALSE(dialog.m_bChanged);
    }
    ZVInputFormatSetDlg dialog(Source(ZV_SOURCE_DEVICE), nullptr);
    EXPECT_EQ(dialog.inputFormatSetLabel->text(), QStringLiteral("输入格式设置"));
    dialog.m_pbColorSpace->click();
    EXPECT_EQ(dialog.stackedWidget->currentWidget(), dialog.DevicePage());
    EXPECT_TRUE(dialog.m_pbColorSpace->isChecked());
    EXPECT_FALSE(dialog.m_pbDecline->isChecked());
    // The slot is called directly because its button is hidden for every kind. It must leave the
    // current page as it is.
    dialog.SlotVidiconDelay();
    EXPECT_EQ(dialog.stackedWidget->currentWidget(), dialog.DevicePage());
    dialog.m_pbDecline->click();
    EXPECT_EQ(dialog.stackedWidget->currentWidget(), dialog.DeinterlacePage());
}

TEST_F(InputFormatSetDlgTest, ConfirmingTheDeinterlacePageUntouchedKeepsTheChannelsSetting)
{
    // Runs with both values, so a page that always started ticked or always unticked would fail in
    // one of the rounds.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        ZvInputSourceInfo info = Source(ZV_SOURCE_DEVICE);
        info.m_bDeinterlace = on;
        ZVInputFormatSetDlg dialog(info, nullptr);
        dialog.show();
        EXPECT_EQ(dialog.DeinterlacePage()->m_pstDeinterlaceCheckBox->isChecked(), on);
        zvtest::MessageBoxAnswerer boxes;
        dialog.DeinterlacePage()->m_pstAcceptButton->click();
        EXPECT_FALSE(dialog.isVisible()) << "the page's OK closes the dialog";
        // Confirming counts as a change even when the value is the same as before.
        EXPECT_TRUE(dialog.m_bChanged);
        EXPECT_EQ(dialog.m_stSourceInfo.m_bDeinterlace, on);
        // The page's own flag is cleared once the dialog has taken the value, so a later closing
        // does not report it a second time.
        EXPECT_FALSE(dialog.DeinterlacePage()->m_bChanged);
    }
}

TEST_F(InputFormatSetDlgTest, ClosingTakesOverWhatThePagesConfirmed)
{
    ZVInputFormatSetDlg dialog(Source(ZV_SOURCE_DEVICE), nullptr);
    // Closed with the title bar's button and nothing confirmed: nothing changes.
    dialog.show();
    dialog.m_pbColorSpace->click();
    // Changes the list but does not press the page's confirm button, so the choice must be lost on
    // closing.
    dialog.DevicePage()->m_pstResolutionList->setCurrentIndex(1);
    dialog.inputFormatSetDlgClosePushButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.m_bChanged);
    EXPECT_EQ(dialog.m_stSourceInfo.m_iWidth, 1280);

    dialog.show();
    DeviceConfigDialog* page = dialog.DevicePage();
    // The size is taken from the entry's text: "640 x 480(4:3)" becomes width 640 and height 480.
    page->m_pstResolutionList->setCurrentText(QStringLiteral("640 x 480(4:3)"));
    page->m_pstColorSpaceList->setCurrentText(QStringLiteral("RGB24"));
    page->m_pstSampleRateList->setCurrentText(QStringLiteral("44100"));
    // In place before the click, because a message box raised by it would otherwise wait for a
    // user.
    zvtest::MessageBoxAnswerer boxes;
    page->m_pstStartButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.m_bChanged);
    EXPECT_EQ(dialog.m_stSourceInfo.m_iWidth, 640);
    EXPECT_EQ(dialog.m_stSourceInfo.m_iHeight, 480);
    EXPECT_EQ(dialog.m_stSourceInfo.m_strVideoFormat, QStringLiteral("RGB24"));
    EXPECT_EQ(dialog.m_stSourceInfo.m_strCaptureOption, QStringLiteral("44100"));
    // This is the project's rate, not the source's 25: the page has no choice of its own for it in
    // this test.
    EXPECT_EQ(dialog.m_stSourceInfo.m_iFrameRate, 30);
    EXPECT_EQ(dialog.m_stSourceInfo.m_strDeckLinkMode, QStringLiteral("HD 1080i 50"));

    // Opened and closed again without confirming: no change reported.
    dialog.show();
    dialog.close();
    // m_bChanged speaks only of the latest closing, so it drops back to false, while the size
    // taken over earlier stays.
    EXPECT_FALSE(dialog.m_bChanged);
    EXPECT_EQ(dialog.m_stSourceInfo.m_iWidth, 640);
}

TEST_F(InputFormatSetDlgTest, ADeckLinkModeIsTakenOverWithTheProjectFrameRate)
{
    ZVInputFormatSetDlg dialog(Source(ZV_SOURCE_DECKLINK), nullptr);
    // The page starts from the mode stored in the source, before anything is clicked.
    EXPECT_EQ(dialog.DeckLinkPage()->GetDisplayMode(), QStringLiteral("HD 1080i 50"));
    dialog.show();
    dialog.m_pbBalckMagic->click();
    dialog.DeckLinkPage()->m_pstDeviceModeList->setCurrentText(QStringLiteral("HD 720p 50"));
    zvtest::MessageBoxAnswerer boxes({QStringLiteral("Yes")});
    dialog.DeckLinkPage()->m_pstStartButton->click();
    EXPECT_TRUE(dialog.m_bChanged);
    EXPECT_EQ(dialog.m_stSourceInfo.m_strDeckLinkMode, QStringLiteral("HD 720p 50"));
    EXPECT_EQ(dialog.m_stSourceInfo.m_iFrameRate, 30);
    EXPECT_EQ(dialog.m_stSourceInfo.m_iWidth, 1280) << "the device page is not the DeckLink's";
}

TEST_F(InputFormatSetDlgTest, OtherKindsTakeOverOnlyDeinterlacing)
{
    // These are the two kinds that show both extra buttons, so both pages can be confirmed
    // although neither belongs to the source.
    for (int type : {4, ZV_SOURCE_GUEST}) {
        SCOPED_TRACE(type);
        ZVInputFormatSetDlg dialog(Source(type), nullptr);
        zvtest::MessageBoxAnswerer boxes({}, QStringLiteral("Yes"));
        dialog.show();
        dialog.DevicePage()->m_pstResolutionList->setCurrentText(QStringLiteral("640 x 480(4:3)"));
        dialog.DevicePage()->m_pstStartButton->click();
        // The device page was confirmed and the dialog closed, yet nothing is taken over and no
        // change is reported.
        EXPECT_FALSE(dialog.m_bChanged);
        EXPECT_EQ(dialog.m_stSourceInfo.m_iWidth, 1280);
        // Each confirm closes the dialog, so it is shown again before the next page is tried.
        dialog.show();
        dialog.DeckLinkPage()->m_pstDeviceModeList->setCurrentText(QStringLiteral("PAL"));
        dialog.DeckLinkPage()->m_pstStartButton->click();
        EXPECT_FALSE(dialog.m_bChanged);
        EXPECT_EQ(dialog.m_stSourceInfo.m_strDeckLinkMode, QStringLiteral("HD 1080i 50"));
        dialog.show();
        dialog.DeinterlacePage()->m_pstDeinterlaceCheckBox->setChecked(true);
        dialog.DeinterlacePage()->m_pstAcceptButton->click();
        // After two ignored confirms the deinterlace page still gets through, and it is the only
        // one that sets the flag for these kinds.
        EXPECT_TRUE(dialog.m_bChanged);
        EXPECT_TRUE(dialog.m_stSourceInfo.m_bDeinterlace);
    }
}

} // namespace
