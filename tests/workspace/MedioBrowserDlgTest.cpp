// The media browser form: its buttons in their row order, the empty media tree, and the title
// bar's close button as the one control that acts.
#include "workspace/ZVMedioBrowserDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

TEST(MedioBrowserDlgTest, ButtonsInRowOrderAndOnlyCloseActs)
{
    const struct {
        const char* button;
        const char* text;
        bool closes;
    } cases[] = {
        {"browsePushButton", "浏览", false},
        {"modifyPushButton", "修改", false},
        {"deletePushButton", "删除", false},
        {"medioBrowserDlgConfimPushButton", "确定", false},
        {"medioBrowserDlgCancelPushButton", "取消", false},
        {"medioBrowerDlgClosePushButton", "", true},
    };
    int lastX = -1;
    for (const auto& c : cases) {
        ZVMedioBrowserDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.findChild<QLabel*>("label")->text(), "媒体浏览器");
        auto* button = dialog.findChild<QPushButton*>(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        if (!c.closes) { // the bottom row runs left to right in table order
            const int x = button->mapTo(&dialog, QPoint(0, 0)).x();
            EXPECT_GT(x, lastX) << c.button;
            lastX = x;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(dialog.isVisible(), !c.closes) << c.button;
        auto* tree = dialog.findChild<QTreeWidget*>("treeWidget");
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        EXPECT_EQ(tree->headerItem()->text(0), "1");
    }
}

} // namespace
