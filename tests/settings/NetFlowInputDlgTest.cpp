// The network-stream dialog's value rules: what is shown, what is accepted, what cancel keeps.
#include "settings/ZVNetFlowInputDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Checks the split between what the dialog's fields show and the results a caller reads: GetUrl,
// m_iBufferTime and m_iStreamType. SetUrl, SetBufferTime and SetStreamType fill only the fields;
// the results change when the OK button accepts them. Since exec() blocks until the dialog closes,
// the tests queue their clicks with a zero timer, which fires inside exec()'s own event loop. A
// fresh dialog has a buffer of 1500 and type 1, and the tests use these values to detect an
// unwanted change.
TEST(NetFlowInputDlg, StartsWithTheDefaultsAndCancelKeepsThem)
{
    ZVNetFlowInputDlg dialog(nullptr);
    EXPECT_EQ(dialog.size(), QSize(415, 565));
    EXPECT_EQ(dialog.m_pTimeLineEdit->text(), QStringLiteral("1500"));
    EXPECT_EQ(dialog.m_ptypeComboBox->currentText(), QStringLiteral("质量"));
    EXPECT_EQ(dialog.m_ptypeComboBox->itemText(0), QStringLiteral("速度"));
    EXPECT_TRUE(dialog.m_pInputLineEdit->text().isEmpty());
    EXPECT_EQ(dialog.m_pInputLineEdit->placeholderText(), QStringLiteral("请输入视频网络流地址"));
    EXPECT_TRUE(dialog.textEdit->toPlainText().startsWith(QStringLiteral("1.泽沃截屏服务器地址：zvdc://ip:port")));
    EXPECT_FALSE(dialog.textEdit->isEnabled());
    // Both ways out run on the same dialog. The second round therefore also shows that the first
    // one left the results alone.
    for (const char* button : {"m_pCancleButton", "netFlowInputDlgClosePushButton"}) {
        dialog.SetUrl(QStringLiteral("rtmp://h/live/a"));
        dialog.m_pTimeLineEdit->setText(QStringLiteral("300"));
        dialog.m_ptypeComboBox->setCurrentIndex(0);
        QTimer::singleShot(0, [&] { dialog.findChild<QPushButton*>(QLatin1String(button))->click(); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected) << button;
        EXPECT_EQ(dialog.m_iBufferTime, 1500);
        EXPECT_EQ(dialog.m_iStreamType, 1);
        EXPECT_TRUE(dialog.GetUrl().isEmpty());
    }
}

TEST(NetFlowInputDlg, PresetsShowWithoutChangingTheResults)
{
    // A preset below 500 is shown as 500, so 300, 499 and -5 all read "500", while 2000 is shown
    // as it is.
    const struct {
        int bufferMs;
        const char* shown;
    } buffers[] = {{300, "500"}, {499, "500"}, {500, "500"}, {2000, "2000"}, {-5, "500"}};
    for (const auto& b : buffers) {
        ZVNetFlowInputDlg dialog(nullptr);
        dialog.SetBufferTime(b.bufferMs);
        EXPECT_EQ(dialog.m_pTimeLineEdit->text(), QLatin1String(b.shown)) << b.bufferMs;
        // The raised or copied preset is only on display. The result keeps its default until the
        // dialog is confirmed.
        EXPECT_EQ(dialog.m_iBufferTime, 1500);
    }
    const struct {
        int type;
        const char* shown;
    } types[] = {{1, "质量"}, {0, "速度"}, {5, "速度"}, {-1, "速度"}};
    // Only type 1 selects the second entry. Any other number tried here, negative or too large,
    // falls back to the first.
    for (const auto& t : types) {
        ZVNetFlowInputDlg dialog(nullptr);
        dialog.SetStreamType(t.type);
        EXPECT_EQ(dialog.m_ptypeComboBox->currentText(), QString::fromUtf8(t.shown)) << t.type;
        EXPECT_EQ(dialog.m_iStreamType, 1);
    }
}

TEST(NetFlowInputDlg, ConfirmTakesTheValuesAsTyped)
{
    // Blanks and tabs around the address are removed. A typed 300 is kept, although SetBufferTime
    // would show it as 500, and an empty field counts as 0.
    const struct {
        const char* url;
        const char* buffer;
        int type;
        const char* expectUrl;
        int expectBuffer;
    } cases[] = {
        {"  rtmp://h/live/a \t", "1500", 1, "rtmp://h/live/a", 1500},
        {"http://h/a.flv", "", 0, "http://h/a.flv", 0},                 // emptied field
        {"zvdc://10.0.0.2:6000", "300", 0, "zvdc://10.0.0.2:6000", 300}, // no lower limit here
        {"", "2000", 1, "", 2000},                                       // an empty address is accepted
        {"rtmp://h/b", "10000", 1, "rtmp://h/b", 10000},                 // the longest buffer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ZVNetFlowInputDlg dialog(nullptr);
        dialog.SetUrl(QString::fromUtf8(c.url));
        dialog.m_pTimeLineEdit->setText(QLatin1String(c.buffer));
        dialog.m_ptypeComboBox->setCurrentIndex(c.type);
        QTimer::singleShot(0, [&] { dialog.m_pSureButton->click(); });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetUrl(), QString::fromUtf8(c.expectUrl));
        EXPECT_EQ(dialog.m_iBufferTime, c.expectBuffer);
        EXPECT_EQ(dialog.m_iStreamType, c.type);
    }
}

// A buffer longer than a channel plays is refused: the dialog stays open, says the range under
// the field and takes a buffer within it.
TEST(NetFlowInputDlg, ABufferBeyondTheRangeIsRefusedAndTheRangeShown)
{
    // 10001 is the first value past the limit. 99999999999 does not fit an int, so it must be
    // refused as well and not slip through as the 0 that an empty field gives.
    for (const char* typed : {"10001", "45000", "99999999999"}) {
        SCOPED_TRACE(typed);
        ZVNetFlowInputDlg dialog(nullptr);
        dialog.SetUrl(QStringLiteral("rtmp://h/live/a"));
        dialog.m_pTimeLineEdit->setText(QLatin1String(typed));
        bool stayedOpen = false;
        bool rangeShown = false;
        QTimer::singleShot(0, [&] {
            dialog.m_pSureButton->click();
            // Visibility has to be read here, between the two clicks. Once exec() returns the
            // dialog is closed, and neither it nor the label could be seen any more.
            stayedOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
            rangeShown = dialog.m_pBufferRangeLabel->isVisible();
            dialog.m_pTimeLineEdit->setText(QStringLiteral("8000"));
            dialog.m_pSureButton->click();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(rangeShown);
        EXPECT_TRUE(dialog.m_pBufferRangeLabel->text().contains(
            QString::number(ZVNetFlowInputDlg::kLongestBufferMs)))
            << dialog.m_pBufferRangeLabel->text().toStdString();
        EXPECT_EQ(dialog.m_iBufferTime, 8000);
        // The accepted second try must also take the range message away.
        EXPECT_TRUE(dialog.m_pBufferRangeLabel->isHidden());
    }
}

TEST(NetFlowInputDlg, TheBufferFieldTakesDigitsOnly)
{
    ZVNetFlowInputDlg dialog(nullptr);
    // The field starts with 1500, and typed digits would be added to it.
    dialog.m_pTimeLineEdit->clear();
    // Real key events are needed, because setText() does not pass through a line edit's input
    // check. Of these keys only 8, 0 and 0 get in, which gives "800".
    QTest::keyClicks(dialog.m_pTimeLineEdit, QStringLiteral("8a0-0 x"));
    EXPECT_EQ(dialog.m_pTimeLineEdit->text(), QStringLiteral("800"));
}

} // namespace
