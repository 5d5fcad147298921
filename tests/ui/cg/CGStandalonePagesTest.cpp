// The four stand-alone CG setting pages: each carries its class name as title, its size, its
// captions and the grey page background.
#include "ui/cg/ZVCGChannelChildWidget.h"
#include "ui/cg/ZVCGClockChildWidget.h"
#include "ui/cg/ZVCGImage.h"
#include "ui/cg/ZVCGTabChildWidget.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

// Builds four setting pages without a parent and compares each one with a table row holding its
// title, size, child texts and background colour. The first test creates a page through the
// factory in its row, looks up children by object name and reads their text as a label or a
// button. The second test checks which controls can be toggled on the channel and tab pages. No
// page is shown: grab() renders it off-screen.
TEST(CGStandalonePagesTest, EachPageShowsItsFormOnGrey)
{
    struct Case {
        const char* title;
        std::function<std::unique_ptr<QWidget>()> make;
        QSize size;
        std::vector<std::pair<const char*, const char*>> texts;   // object name, text
    } cases[] = {
        {"ZVCGChannelChildWidget", [] { return std::make_unique<ZVCGChannelChildWidget>(nullptr); }, {600, 446},
         {{"label", "通道ID:"}, {"label_2", "左边："}, {"label_4", "上边："}, {"label_3", "右边："}, {"label_5", "下边："},
          {"label_6", "%"}, {"label_9", "%"}, {"addPushButton", ""}, {"cleanPushButton", ""}}},
        {"ZVCGClockChildWidget", [] { return std::make_unique<ZVCGClockChildWidget>(nullptr); }, {400, 300},
         {{"label", "预设格式："}, {"deletePushButton", ""}}},
        {"ZVCGImage", [] { return std::make_unique<ZVCGImage>(nullptr); }, {400, 300},
         {{"label", "替换图片："}, {"uploadPushButton", "上传"}, {"addPushButton", ""}}},
        {"ZVCGTabChildWidget", [] { return std::make_unique<ZVCGTabChildWidget>(nullptr); }, {936, 313},
         {{"pushButton", ""}, {"pushButton_4", ""}, {"pushButton_8", ""}}},
    };
    for (const Case& c : cases) {
        // The unique_ptr destroys the page at the end of each pass, so no two table pages exist
        // together.
        auto page = c.make();
        EXPECT_EQ(page->windowTitle(), QLatin1String(c.title));
        EXPECT_EQ(page->size(), c.size) << c.title;
        for (const auto& [name, text] : c.texts) {
            QObject* child = page->findChild<QObject*>(QLatin1String(name));
            // A missing child ends the test here, because the next statement calls through the
            // pointer.
            ASSERT_NE(child, nullptr) << c.title << " " << name;
            // Labels and buttons share no base class with text(), so the type found at run time
            // picks the cast.
            const QString shown = qobject_cast<QLabel*>(child) ? qobject_cast<QLabel*>(child)->text()
                                                               : qobject_cast<QAbstractButton*>(child)->text();
            EXPECT_EQ(shown, QString::fromUtf8(text)) << c.title << " " << name;
        }
        EXPECT_EQ(page->grab().toImage().pixelColor(1, 1), QColor(0x53, 0x53, 0x53)) << c.title;
    }
}

TEST(CGStandalonePagesTest, CropGroupAndToolToggleAreCheckable)
{
    ZVCGChannelChildWidget channel(nullptr);
    EXPECT_TRUE(channel.groupBox->isCheckable());
    EXPECT_EQ(channel.groupBox->title(), "启用剪裁");
    ZVCGTabChildWidget tools(nullptr);
    // Index 6 must be checkable and the other seven must not; the streamed index tells which
    // button failed.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tools.buttons[i]->isCheckable(), i == 6) << i;
}
