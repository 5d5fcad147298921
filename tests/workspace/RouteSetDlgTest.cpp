// The push-route chooser: the placeholder rows it is built with, whole-row selection without
// editing, and its header texts.
#include "workspace/ZVRouteSetDlg.h"

#include "shell/ZVComboBox.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The dialog is never shown here, so the rows, headers and pickers must already exist when the
// constructor returns.
TEST(RouteSetDlgTest, TenPlaceholderRowsWithAPickerEach)
{
    ZVRouteSetDlg dialog;
    auto* table = dialog.findChild<QTableWidget*>("routeTableWidget");
    // A wrong row or column count ends the test here, before the loops dereference items that
    // would not exist.
    ASSERT_EQ(table->rowCount(), 10);
    ASSERT_EQ(table->columnCount(), 3);
    const QStringList headers = {"线路名", "测试评分", "选择"};
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(table->horizontalHeaderItem(column)->text(), headers[column]);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(table->item(row, 0)->text(), QStringLiteral("+++++++++++++++++++++")) << row;
        EXPECT_EQ(table->item(row, 1)->text(), QStringLiteral("---------------------------")) << row;
        // The cast gives null both for a cell without a widget and for a widget of another type,
        // so the next check covers both cases.
        auto* choice = qobject_cast<ZVComboBox*>(table->cellWidget(row, 2));
        ASSERT_NE(choice, nullptr) << row;
        ASSERT_EQ(choice->count(), 2);
        EXPECT_EQ(choice->itemText(0), "1");
        EXPECT_EQ(choice->itemText(1), "2");
        EXPECT_EQ(choice->currentText(), "1") << row;
    }
    EXPECT_EQ(dialog.windowTitle(), "ZVRouteSetDlg");
    EXPECT_EQ(dialog.findChild<QPushButton*>("routeSetTabConfirmPushButton")->text(), "开始测速");
    EXPECT_EQ(dialog.findChild<QPushButton*>("routeSetTabCancelPushButton")->text(), "取消");
}

TEST(RouteSetDlgTest, ClickSelectsTheWholeRowAndEditsNothing)
{
    ZVRouteSetDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* table = dialog.findChild<QTableWidget*>("routeTableWidget");
    // First, middle and last row, clicked in either of the two text columns.
    const struct {
        int row;
        int column;
    } clicks[] = {{0, 0}, {3, 1}, {9, 0}};
    for (const auto& c : clicks) {
        // The scroll has to come first: the item's rectangle is in viewport coordinates, and the
        // last row may lie outside the visible part until then.
        table->scrollToItem(table->item(c.row, c.column));
        const QRect cell = table->visualItemRect(table->item(c.row, c.column));
        // A double click is used because it selects like a single click and is also one of Qt's
        // usual ways to open an editor. F2 below is another.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        // `selectedRows` lists a row only if all its columns are selected, so one entry proves
        // whole-row selection and that the previous row was released.
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        ASSERT_EQ(rows.size(), 1) << c.row;
        EXPECT_EQ(rows.first().row(), c.row);
        EXPECT_EQ(table->selectedItems().size(), 2) << c.row; // both text cells of the row
        QTest::keyClick(table->viewport(), Qt::Key_F2);
        // A text editor would appear as a line edit below the viewport. The pickers live there
        // too, so this also requires them to have no line edit.
        EXPECT_TRUE(table->viewport()->findChildren<QLineEdit*>().isEmpty()) << "an editor opened in row " << c.row;
    }
}

} // namespace
