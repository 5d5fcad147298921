// The output settings window: its pages and page buttons, and that hiding it (close button or a
// page's own buttons) keeps the page and the choices made on it.
#include "settings/ZVSetDlg.h"

#include "tests/support/PulseAudioServer.h"

#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

TEST(OutputSettingsWindowTest, PageButtonsSwitchPagesAndHidingKeepsPageAndChoice)
{
    const QString sink = zvtest::PulseAudioServer::Shared().SinkName();
    ZVSetDlg window;
    ASSERT_EQ(window.stackedWidget->count(), 3);
    EXPECT_EQ(window.stackedWidget->widget(0), &window.m_displayPage);
    EXPECT_EQ(window.stackedWidget->widget(1), &window.m_deckLinkPage);
    EXPECT_EQ(window.stackedWidget->widget(2), &window.m_audioPage);
    EXPECT_TRUE(window.m_audioPage.IsEmbedded());
    EXPECT_TRUE(window.m_audioPage.audioOutputSelectionDialogChildWidget->isHidden());
    EXPECT_EQ(window.stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(window.m_pbMultiScreenButton->isChecked());
    EXPECT_FALSE(window.m_pbAudioDevice->isChecked());

    window.show();
    window.m_pbAudioDevice->click();
    EXPECT_EQ(window.stackedWidget->currentIndex(), 2);
    EXPECT_FALSE(window.m_pbMultiScreenButton->isChecked());
    window.m_pbMultiScreenButton->click();
    EXPECT_EQ(window.stackedWidget->currentIndex(), 0);
    window.switchWindowSlot(); // called directly, with no sender button: nothing changes
    EXPECT_EQ(window.stackedWidget->currentIndex(), 0);

    // A choice applied on the sound page hides the window; the page and the choice stay.
    window.m_pbAudioDevice->click();
    window.m_audioPage.SetCurrent(sink, 3);
    window.m_audioPage.m_pstAcceptButton->click();
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_EQ(window.stackedWidget->currentIndex(), 2);
    window.setDlgClosePushButton->click();
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_EQ(window.stackedWidget->currentIndex(), 2);
    EXPECT_EQ(window.m_audioPage.GetDeviceName(), sink);
    EXPECT_EQ(window.m_audioPage.GetBufferFrames(), 3);
}

} // namespace
