// The start form: of its four buttons only "退出" acts, closing the form; the others leave it
// open and showing the same single recent-project entry.
#include "workspace/ZVInitDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(InitDlgTest, OnlyExitClosesTheForm)
{
    const struct {
        const char* button;
        const char* text;
        bool closes;
    } cases[] = {
        {"pushButton", "PushButton", false},
        {"InitDlgOpenObjectFilePushButton", "打开", false},
        {"InitDlgNewProjectPushButton", "新建", false},
        {"InitDlgClosePushButton", "退出", true},
    };
    for (const auto& c : cases) {
        ZVInitDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* button = dialog.findChild<QPushButton*>(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(dialog.isVisible(), !c.closes) << c.button;
        EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 4) << c.button;
        EXPECT_EQ(dialog.findChild<QLabel*>("label")->text(), "最近打开的工程：");
    }
}

} // namespace
