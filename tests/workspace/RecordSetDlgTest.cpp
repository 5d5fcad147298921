// The recording-format dialog: its three formats in order with their two buttons each, all
// unchecked at first, and its close button closing it.
#include "workspace/ZVRecordSetDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Walks the formats from top to bottom and checks that each row is complete: a check box followed
// by two buttons to its right, with the rows in table order.
TEST(RecordSetDlgTest, ThreeFormatsInOrderEachWithTwoButtons)
{
    ZVRecordSetDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.findChild<QLabel*>("recordSetLabel")->text(), "录制设置");
    const struct {
        const char* check;
        const char* text;
        const char* first;
        const char* second;
    } formats[] = {
        {"AVICheckBox", "AVI", "AVISetPushButton", "AVISetPushButton1"},
        {"MPEG2CheckBox", "MPEG2", "MPEG2PushButton", "MPEG2PushButton1"},
        {"MP4CheckBox", "MP4", "MP4PushButton", "MP4PushButton1"},
    };
    // Starts below any valid position, so the first format passes even at y 0.
    int lastY = -1;
    for (const auto& f : formats) {
        auto* check = dialog.findChild<QCheckBox*>(f.check);
        ASSERT_NE(check, nullptr) << f.check;
        EXPECT_EQ(check->text(), f.text);
        EXPECT_FALSE(check->isChecked()) << f.check;
        const int y = check->mapTo(&dialog, QPoint(0, 0)).y();
        EXPECT_GT(y, lastY) << f.check << " is not below the format before it";
        lastY = y;
        auto* first = dialog.findChild<QPushButton*>(f.first);
        auto* second = dialog.findChild<QPushButton*>(f.second);
        // These checks end the test before a missing button is dereferenced and print the object
        // name that was looked up.
        ASSERT_NE(first, nullptr) << f.first;
        ASSERT_NE(second, nullptr) << f.second;
        EXPECT_EQ(first->size(), QSize(72, 30));
        // Both buttons sit on the format's row, right of its check box, the first one first.
        const QPoint a = first->mapTo(&dialog, QPoint(0, 0)), b = second->mapTo(&dialog, QPoint(0, 0));
        EXPECT_LT(check->mapTo(&dialog, QPoint(0, 0)).x(), a.x()) << f.first;
        EXPECT_LT(a.x(), b.x()) << f.second;
        // Compares vertical centres, since the button and the check box may differ in height.
        // Integer halving drops half a pixel for odd heights, for example 17 / 2 = 8, and the
        // tolerance of 1 absorbs that.
        EXPECT_NEAR(a.y() + first->height() / 2, y + check->height() / 2, 1) << f.first;
    }
}

TEST(RecordSetDlgTest, CloseButtonClosesTheDialog)
{
    ZVRecordSetDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The click goes to the widget as mouse events, so the whole path from button to dialog is
    // exercised, not only a slot.
    QTest::mouseClick(dialog.findChild<QPushButton*>("recordSetDlgClosepushButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
