// The multiview page: the window pickers filled for different entry counts, every window in the
// cell and size its layout gives it, the split buttons turning the pages, and the button row
// scrolling inside its area at the page's first size.
#include "workspace/ZVMultiviewTabChildWidget.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Returns the texts in index order, so comparing two lists also compares the order of the entries.
// An empty box gives an empty list.
QStringList Entries(const QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

// Collects every combo box below the page and drops the monitor picker, which does not choose a
// window. A combo box added to the page for another purpose would be counted here and must be
// removed in the same way.
QList<QComboBox*> WindowPickers(const QWidget& page)
{
    QList<QComboBox*> pickers = page.findChildren<QComboBox*>();
    pickers.removeOne(page.findChild<QComboBox*>("monitorComboBox"));
    return pickers;
}

// The constructor argument sets how many numbers each picker offers, with the keep entry after
// them. Zero and negative counts both leave only the keep entry, which is then also the current
// one.
TEST(MultiviewTabTest, WindowPickersListTheNumbersThenKeep)
{
    const QString keep = QStringLiteral("保留");
    const struct {
        int n;
        QStringList entries;
    } cases[] = {
        {4, {"1", "2", "3", "4", keep}},
        {1, {"1", keep}},
        {0, {keep}},
        {-3, {keep}},
    };
    for (const auto& c : cases) {
        ZVMultiviewTabChildWidget page(c.n);
        const QList<QComboBox*> pickers = WindowPickers(page);
        // 44 is one picker per window over all layouts: 1 + 4 + 10 + 13 + 16.
        ASSERT_EQ(pickers.size(), 44) << "N=" << c.n;
        for (const QComboBox* picker : pickers) {
            EXPECT_EQ(Entries(picker), c.entries) << "N=" << c.n << " " << picker->objectName().toStdString();
            EXPECT_EQ(picker->currentText(), c.entries.first()) << picker->objectName().toStdString();
        }
        // The monitor picker stays empty whatever count the page was built with.
        EXPECT_EQ(page.findChild<QComboBox*>("monitorComboBox")->count(), 0) << "N=" << c.n;
    }
}

// The table samples the first and last windows of the layouts and the places where the cell size
// changes. For example, window 2 of the ten-window page is medium and window 3 is small.
TEST(MultiviewTabTest, EveryWindowSitsInItsCellOnItsPage)
{
    ZVMultiviewTabChildWidget page(16);
    auto* stack = page.findChild<QStackedWidget*>("stackedWidget");
    // Each size is twice the next smaller one plus 12 in both directions: 2 * 78 + 12 = 168 and 2
    // * 168 + 12 = 348, 2 * 38 + 12 = 88 and 2 * 88 + 12 = 188.
    const QSize large(348, 188), medium(168, 88), small(78, 38);
    const struct {
        const char* picker;
        const char* cell;
        QSize size;
        const char* page;
    } cases[] = {
        {"oneSplitScreenComboBox", "widget1", large, "page"},
        {"fourSplitScreenComboBox1", "widget2", medium, "page_5"},
        {"fourSplitScreenComboBox4", "widget5", medium, "page_5"},
        {"tenSplitScreenComboBox1", "widget6", medium, "page_3"},
        {"tenSplitScreenComboBox2", "widget7", medium, "page_3"},
        {"tenSplitScreenComboBox3", "widget8", small, "page_3"},
        {"tenSplitScreenComboBox10", "widget15", small, "page_3"},
        {"thirteenSplitScreenComboBox1", "widget17", small, "page_4"},
        {"thirteenSplitScreenComboBox4", "widget20", small, "page_4"},
        {"thirteenSplitScreenComboBox5", "widget21", medium, "page_4"},
        {"thirteenSplitScreenComboBox6", "widget22", small, "page_4"},
        {"thirteenSplitScreenComboBox13", "widget29", small, "page_4"},
        {"sixteenSplitScreenComboBox1", "widget30", small, "page_6"},
        {"sixteenSplitScreenComboBox16", "widget45", small, "page_6"},
    };
    for (const auto& c : cases) {
        auto* picker = page.findChild<QComboBox*>(c.picker);
        ASSERT_NE(picker, nullptr) << c.picker;
        QWidget* cell = picker->parentWidget();
        EXPECT_EQ(cell->objectName(), c.cell) << c.picker;
        EXPECT_EQ(cell->size(), c.size) << c.picker;
        QWidget* owner = cell;
        // Climbs until the grandparent is the stack, so the parent of `owner` is then the page
        // itself. A cell placed directly on its page stops the loop at once, and deeper nesting
        // only adds steps.
        while (owner && owner->parentWidget() && owner->parentWidget()->parentWidget() != stack)
            owner = owner->parentWidget();
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->parentWidget()->objectName(), c.page) << c.picker;
    }
    // The ten-window cells end at widget15 and the thirteen-window cells begin at widget17. The
    // number between them is unused, and cell names cannot be computed by counting straight
    // through.
    EXPECT_EQ(page.findChild<QWidget*>("widget16"), nullptr);
}

// Windows are numbered row by row, except the 2 x 2 block of the thirteen-window page counts
// first: on screen its window 5 (the medium cell) is right of window 2 and windows 6..9 run
// along the row under the block.
TEST(MultiviewTabTest, WindowsLieWhereTheirNumbersSay)
{
    ZVMultiviewTabChildWidget page(16);
    // Index 4 is the thirteen-window page, as the split button test also expects. It is selected
    // before the page is shown, so the cells measured below belong to the visible page.
    page.findChild<QStackedWidget*>("stackedWidget")->setCurrentIndex(4);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Gives the top left corner of the cell that holds the named picker, in page coordinates, so
    // cells with different parents can be compared.
    auto at = [&page](const char* name) {
        QWidget* cell = page.findChild<QComboBox*>(name)->parentWidget();
        return cell->mapTo(&page, QPoint(0, 0));
    };
    const QString p = QStringLiteral("thirteenSplitScreenComboBox");
    EXPECT_LT(at("thirteenSplitScreenComboBox1").x(), at("thirteenSplitScreenComboBox2").x());
    EXPECT_EQ(at("thirteenSplitScreenComboBox1").y(), at("thirteenSplitScreenComboBox2").y());
    // Windows 1 and 2 share the first row and window 3 starts the second, which makes windows 1 to
    // 4 the 2 x 2 block.
    EXPECT_LT(at("thirteenSplitScreenComboBox2").y(), at("thirteenSplitScreenComboBox3").y());
    EXPECT_GT(at("thirteenSplitScreenComboBox5").x(), at("thirteenSplitScreenComboBox2").x());
    // Compares the neighbours 6-7, 7-8 and 8-9. The loop ends at 8 because window 9 is the last
    // one in this row.
    for (int k = 6; k < 9; ++k) {
        // The byte arrays are named variables because `at` takes a raw pointer, which is valid
        // only while its array lives.
        const QByteArray left = (p + QString::number(k)).toUtf8(), right = (p + QString::number(k + 1)).toUtf8();
        EXPECT_LT(at(left.constData()).x(), at(right.constData()).x()) << k;
        EXPECT_EQ(at(left.constData()).y(), at(right.constData()).y()) << k;
    }
    EXPECT_GT(at("thirteenSplitScreenComboBox6").y(), at("thirteenSplitScreenComboBox4").y());
}

// Checks that the buttons act as an exclusive group and that each one leads to its own page index.
// At the start page 0 is showing although no button is checked, not even the one that leads to
// page 0.
TEST(MultiviewTabTest, SplitButtonsTurnThePages)
{
    ZVMultiviewTabChildWidget page(4);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* stack = page.findChild<QStackedWidget*>("stackedWidget");
    EXPECT_EQ(stack->currentIndex(), 0);
    for (QPushButton* button : page.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();

    // The four-window button comes twice in a row. The second click must leave it checked and its
    // page showing, where a plain toggle would uncheck it.
    const struct {
        const char* button;
        int page;
    } clicks[] = {
        {"sixteenSplitScreenPushButton", 5}, {"fourSplitScreenPushButton", 2},
        {"fourSplitScreenPushButton", 2},    {"tenSplitScreenPushButton", 3},
        {"thirteenSplitScreenPushButton", 4}, {"oneSplitScreenPushButton", 1},
        {"noneSplitScreenPushButton", 0},
    };
    for (const auto& c : clicks) {
        auto* button = page.findChild<QPushButton*>(c.button);
        button->click();
        EXPECT_EQ(stack->currentIndex(), c.page) << c.button;
        // The loop covers every push button on the page, so exactly the clicked one may be
        // checked. A push button added for another purpose would take part in this check as well.
        for (QPushButton* other : page.findChildren<QPushButton*>())
            EXPECT_EQ(other->isChecked(), other == button) << c.button << " " << other->objectName().toStdString();
    }
}

TEST(MultiviewTabTest, PickersKeepTheirChoiceAcrossPages)
{
    ZVMultiviewTabChildWidget page(4);
    auto* picker = page.findChild<QComboBox*>("fourSplitScreenComboBox3");
    page.findChild<QPushButton*>("fourSplitScreenPushButton")->click();
    // With a count of 4 the numbers take indexes 0 to 3, so index 4 is the keep entry. It differs
    // from the initial choice, which makes a reset on a page change visible.
    picker->setCurrentIndex(4);
    page.findChild<QPushButton*>("sixteenSplitScreenPushButton")->click();
    page.findChild<QPushButton*>("fourSplitScreenPushButton")->click();
    EXPECT_EQ(picker->currentText(), QStringLiteral("保留"));
}

TEST(MultiviewTabTest, ButtonRowScrollsAtTheFirstSize)
{
    ZVMultiviewTabChildWidget page(4);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The size matters for the checks below: at this width the button row does not fit and the
    // scroll bar has a range. A wider first size could make them fail.
    EXPECT_EQ(page.size(), QSize(531, 579));
    auto* area = page.findChild<QScrollArea*>("scrollArea");
    QScrollBar* bar = area->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    auto* last = page.findChild<QPushButton*>("sixteenSplitScreenPushButton");
    // At the far end of the range the whole last button must lie in the viewport, because
    // `contains` needs the full rectangle. A row cut short would fail even though the bar moves.
    EXPECT_TRUE(area->viewport()->rect().contains(
        QRect(last->mapTo(area->viewport(), QPoint(0, 0)), last->size())));
}

} // namespace
