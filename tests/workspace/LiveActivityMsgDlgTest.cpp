// The live-activity information form: every caption beside its sample value in its group, only
// the first address selectable, a click on an address copying nothing, and the close button.
#include "workspace/ZVLiveActivityMsgDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each row of the table names a group box, a caption label with its text and a value label with
// its text. The test then checks text, parent and position for both labels of that row.
TEST(LiveActivityMsgDlgTest, CaptionsBesideTheirValues)
{
    ZVLiveActivityMsgDlg dialog;
    dialog.show();
    // Positions are compared below, so the dialog has to be laid out and on screen first. A failed
    // wait ends the test here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The expected address is read from the form itself and reused for label_14 to label_17. This
    // pins that all five addresses are equal and not empty without fixing their text.
    const QString address = dialog.findChild<QLabel*>("label_13")->text();
    EXPECT_FALSE(address.isEmpty());
    const struct {
        const char* group;
        const char* caption;
        const char* captionText;
        const char* value;
        QString valueText;
        bool selectable;
    } rows[] = {
        {"groupBox", "label_2", "RTMP状态：", "label_5", "开启", false},
        {"groupBox", "label_3", "连接次数：", "label_6", "1", false},
        {"groupBox", "label_4", "数据传输：", "label_7", "13.296kbps", false},
        {"groupBox_2", "label_8", "直播流hls：", "label_13", address, true},
        {"groupBox_2", "label_9", "直播流hdl：", "label_14", address, false},
        {"groupBox_2", "label_10", "录播流hls：", "label_15", address, false},
        {"groupBox_2", "label_11", "网页ifame地址：", "label_16", address, false},
        {"groupBox_2", "label_12", "REMP地址：", "label_17", address, false},
    };
    for (const auto& r : rows) {
        auto* caption = dialog.findChild<QLabel*>(r.caption);
        auto* value = dialog.findChild<QLabel*>(r.value);
        ASSERT_NE(caption, nullptr) << r.caption;
        ASSERT_NE(value, nullptr) << r.value;
        EXPECT_EQ(caption->text(), QString::fromUtf8(r.captionText));
        EXPECT_EQ(value->text(), r.valueText) << r.value;
        EXPECT_EQ(caption->parentWidget()->objectName(), r.group) << r.caption;
        EXPECT_EQ(value->parentWidget()->objectName(), r.group) << r.value;
        // Both labels are mapped into dialog coordinates, which makes their positions comparable.
        // Equal y and a smaller x for the caption mean it stands left of its value on the same
        // line.
        EXPECT_EQ(caption->mapTo(&dialog, QPoint(0, 0)).y(), value->mapTo(&dialog, QPoint(0, 0)).y()) << r.value;
        EXPECT_LT(caption->mapTo(&dialog, QPoint(0, 0)).x(), value->mapTo(&dialog, QPoint(0, 0)).x()) << r.value;
        EXPECT_EQ(bool(value->textInteractionFlags() & Qt::TextSelectableByMouse), r.selectable) << r.value;
    }
    EXPECT_EQ(dialog.findChild<QGroupBox*>("groupBox")->title(), "RTMP流输出");
    EXPECT_EQ(dialog.findChild<QGroupBox*>("groupBox_2")->title(), "直播信息(单击地址复制)");
    EXPECT_EQ(dialog.findChild<QLabel*>("label")->text(), "活动直播信息");
}

TEST(LiveActivityMsgDlgTest, ClickOnAnAddressCopiesNothingAndCloseCloses)
{
    ZVLiveActivityMsgDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The clipboard outlives the dialog, so known text is put there first. Any copy caused by the
    // clicks would replace it.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    for (const char* name : {"label_13", "label_14", "label_17"})
        QTest::mouseClick(dialog.findChild<QLabel*>(name), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    // The dialog must still be open here, so that its disappearance below can only come from the
    // close button.
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>("liveActivityMsgDlgClosePushButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
