// The wrapping layout of the editors' thumbnail lists, built as they build it (margin 20,
// spacings 24): where each widget lands, when a row wraps, and what taking an item out does.
#include "tests/support/QtPrinters.h"
#include "ui/widgets/FlowLayout.h"

#include <QWidget>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Lays fixed-size widgets out in a panel that is never shown, by calling setGeometry on the layout
// directly, and compares the resulting positions with figures worked out by hand. The panel owns
// both the layout and the widgets, so the raw pointers kept beside it are valid only while it
// lives. After a change the geometry has to be set again before positions are read.
struct Placed {
    std::unique_ptr<QWidget> panel;
    FlowLayout* layout;
    std::vector<QWidget*> widgets;
};

// A panel holding one fixed-size widget per entry of `sizes`, laid out `width` wide.
Placed Lay(const std::vector<QSize>& sizes, int width)
{
    Placed p{std::make_unique<QWidget>(), new FlowLayout(20, 24, 24), {}};
    p.panel->setLayout(p.layout);
    for (const QSize& s : sizes) {
        auto* w = new QWidget(p.panel.get());
        w->setFixedSize(s);
        p.layout->addWidget(w);
        p.widgets.push_back(w);
    }
    // The height is ample for the rows used here, so only the width decides where they wrap.
    p.layout->setGeometry(QRect(0, 0, width, 1000));
    return p;
}

} // namespace

TEST(FlowLayoutTest, PlacesWidgetsLeftToRightAndWrapsRows)
{
    // At width 400 boxes start at 20, 20+100+24=144 and 268, and may end at 400-20=380. A fourth
    // would end at 492, so it drops to y 20+50+24=94, and the total height becomes 94+50+20=164.
    const QSize box(100, 50);
    const struct {
        const char* what;
        std::vector<QSize> sizes;
        int width;
        std::vector<QPoint> expected; // top-left corner of each widget
        int height;                   // heightForWidth(width)
    } cases[] = {
        {"three fit in one row", {box, box, box}, 400, {{20, 20}, {144, 20}, {268, 20}}, 90},
        {"the fourth starts a second row", {box, box, box, box}, 400,
         {{20, 20}, {144, 20}, {268, 20}, {20, 94}}, 164},
        {"a widget ending on the right margin still fits", {box, box, box}, 264, {{20, 20}, {144, 20}, {20, 94}},
         164},
        {"one pixel less and it wraps", {box, box}, 263, {{20, 20}, {20, 94}}, 164},
        {"a row is as high as its highest widget", {QSize(100, 50), QSize(100, 80), QSize(100, 30)}, 264,
         {{20, 20}, {144, 20}, {20, 124}}, 174},
        {"a widget wider than the panel gets a row of its own", {QSize(300, 40), QSize(50, 40)}, 200,
         {{20, 20}, {20, 84}}, 144},
    };
    for (const auto& c : cases) {
        Placed p = Lay(c.sizes, c.width);
        ASSERT_EQ(p.layout->count(), int(c.sizes.size())) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(p.widgets[i]->geometry(), QRect(c.expected[i], c.sizes[i])) << c.what << ", widget " << i;
            EXPECT_EQ(p.layout->itemAt(int(i))->widget(), p.widgets[i]) << c.what << ": items keep the order added";
        }
        // The height is asked for separately from placing the widgets, and both must agree on
        // where rows break.
        EXPECT_EQ(p.layout->heightForWidth(c.width), c.height) << c.what;
    }
}

TEST(FlowLayoutTest, HiddenAndTakenOutWidgetsLeaveNoGap)
{
    const QSize box(100, 50);
    Placed p = Lay({box, box, box, box}, 400);

    p.widgets[1]->hide();
    // Hiding a widget does not move the others at once, so the layout is run again by hand.
    p.layout->setGeometry(QRect(0, 0, 400, 1000));
    EXPECT_EQ(p.widgets[2]->pos(), QPoint(144, 20));
    EXPECT_EQ(p.widgets[3]->pos(), QPoint(268, 20));
    p.widgets[1]->show();

    QLayoutItem* taken = p.layout->takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), p.widgets[0]);
    // A taken item belongs to the caller. Deleting it leaves its widget alive as a child of the
    // panel.
    delete taken;
    EXPECT_EQ(p.layout->count(), 3);
    p.layout->setGeometry(QRect(0, 0, 400, 1000));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.layout->itemAt(i)->widget(), p.widgets[size_t(i) + 1]);
        // With the first item gone, item i is widget i+1, and they stand at 20, 144 and 268.
        EXPECT_EQ(p.widgets[size_t(i) + 1]->pos(), QPoint(20 + 124 * i, 20)) << "widget " << i + 1;
    }
    // Three items remain, so 3 is the first index past the end. Indexes out of range give null.
    EXPECT_EQ(p.layout->takeAt(3), nullptr);
    EXPECT_EQ(p.layout->takeAt(-1), nullptr);
    EXPECT_EQ(p.layout->itemAt(3), nullptr);
}
