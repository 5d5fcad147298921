/*
 * Builds a panel with a three-column table above a row that holds a location label and two
 * buttons. The constructor works in a set order: BuildForm creates the widgets, SetUpTable fixes
 * the columns and the selection behaviour, and FillPlaceholderRows adds the rows. The later two
 * steps use the table pointer that BuildForm stores, and the rows need the columns to exist. The
 * file-level style strings and the two small helpers give the labels and buttons a common look.
 */
#include "workspace/ZVRouteSetDlg.h"

#include "shell/ZVComboBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const int kPlaceholderRows = 10;

const char* const kLabelStyle = "QLabel{font: 12pt \"宋体\"; color:#cbcbcb;}";

// The :horizontal and :vertical header rules each drop one side of the general section border, so
// adjoining lines are not drawn twice. Zero height for add-line and sub-line removes the scroll
// bar's arrow buttons.
const char* const kTableStyle =
    "QTableWidget{font: 12pt \"宋体\"; color:#cbcbcb; background-color:#404040;"
    " gridline-color:#626262; border:1px inset #626262;}"
    "QTableWidget::item{padding-left:10px; padding-right:10px;}"
    "QTableWidget::item:selected{color:white; background-color:rgb(0,170,255);}"
    "QHeaderView::section{font: 12pt \"宋体\"; color:#cbcbcb; background-color:#4d4d4d;"
    " width:32px; height:32px; border:1px solid #626262;}"
    "QHeaderView::section:horizontal{padding-left:10px; border-left:none;}"
    "QHeaderView::section:vertical{border-top:none;}"
    "QScrollBar:vertical{width:10px; background:#4b4b4b; border:none;}"
    "QScrollBar::handle:vertical{background:#6f6f6f; border-radius:4px;}"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{height:0px;}";

const char* const kConfirmStyle =
    "QPushButton{font: 12pt \"宋体\"; color:white; background-color:rgb(255,100,32);"
    " border:1px groove #434343; border-radius:3px;}";

// While pressed, the button takes the same orange that kConfirmStyle uses all the time.
const char* const kCancelStyle =
    "QPushButton{font: 12pt \"宋体\"; color:rgb(203,203,203); background-color:#787878;"
    " border:1px groove #434343; border-radius:3px;}"
    "QPushButton:pressed{color:white; background-color:rgb(255,100,32);}";

QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFixedHeight(32);
    label->setStyleSheet(kLabelStyle);
    return label;
}

QPushButton* NewButton(const QString& name, const QString& text, const char* style, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(72, 30);
    button->setStyleSheet(style);
    return button;
}

} // namespace

ZVRouteSetDlg::ZVRouteSetDlg(QWidget* parent)
    : QWidget(parent)
{
    BuildForm();
    SetUpTable();
    FillPlaceholderRows();
}

void ZVRouteSetDlg::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVRouteSetDlg"));
    setWindowTitle(QStringLiteral("ZVRouteSetDlg"));
    resize(831, 336);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    inner->setSpacing(20);
    outer->addLayout(inner);

    routeTableWidget = new QTableWidget(this);
    routeTableWidget->setObjectName(QStringLiteral("routeTableWidget"));
    routeTableWidget->setMinimumHeight(240);
    routeTableWidget->setStyleSheet(kTableStyle);
    inner->addWidget(routeTableWidget);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    auto* place = new QHBoxLayout;
    place->addWidget(NewLabel(QStringLiteral("label_8"), QStringLiteral("你上次的测速地点："), this));
    lastTestLocationLabel = NewLabel(QStringLiteral("lastTestLocationLabel"), QString(), this);
    // The text starts empty, so the minimum width reserves the label's place in the row.
    lastTestLocationLabel->setMinimumWidth(400);
    place->addWidget(lastTestLocationLabel);
    bottom->addLayout(place);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* buttons = new QHBoxLayout;
    routeSetTabConfirmPushButton = NewButton(QStringLiteral("routeSetTabConfirmPushButton"),
                                             QStringLiteral("开始测速"), kConfirmStyle, this);
    routeSetTabCancelPushButton =
        NewButton(QStringLiteral("routeSetTabCancelPushButton"), QStringLiteral("取消"), kCancelStyle, this);
    buttons->addWidget(routeSetTabConfirmPushButton);
    buttons->addWidget(routeSetTabCancelPushButton);
    bottom->addLayout(buttons);
    inner->addLayout(bottom);
    // Takes up spare height below the button row, sharing it with the table, which keeps at least
    // 240 pixels.
    inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void ZVRouteSetDlg::SetUpTable()
{
    // The column count comes first because header labels are applied only to columns that exist,
    // and setItem ignores a cell outside the table.
    routeTableWidget->setColumnCount(3);
    routeTableWidget->setHorizontalHeaderLabels(
        {QStringLiteral("线路名"), QStringLiteral("测试评分"), QStringLiteral("选择")});
    // Blocks typing into the text cells only; the pickers placed as cell widgets still respond.
    routeTableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    routeTableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The corner button would otherwise select the whole table. The headers are made unclickable
    // below for a similar reason, so a click there does not select a row or column.
    routeTableWidget->setCornerButtonEnabled(false);
    QHeaderView* top = routeTableWidget->horizontalHeader();
    // The three columns share the width equally and follow the panel's size, which also means the
    // user cannot drag them wider.
    top->setSectionResizeMode(QHeaderView::Stretch);
    top->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    top->setSectionsClickable(false);
    QHeaderView* side = routeTableWidget->verticalHeader();
    side->setDefaultAlignment(Qt::AlignCenter);
    side->setSectionsClickable(false);
}

// Placeholders until the routes and their scores come from the live platform.
void ZVRouteSetDlg::FillPlaceholderRows()
{
    // Each insert lands at the end because the table starts with no rows, giving rows 0 to 9. A
    // second call would insert from index 0 again and put ten new rows ahead of the old ones, so
    // clear the table before refilling it.
    for (int row = 0; row < kPlaceholderRows; ++row) {
        routeTableWidget->insertRow(row);
        // The table takes ownership of each item. The repeated characters only give the cell
        // visible text: 21 plus signs here and 27 minus signs in the next column.
        routeTableWidget->setItem(row, 0, new QTableWidgetItem(QString(21, QLatin1Char('+'))));
        routeTableWidget->setItem(row, 1, new QTableWidgetItem(QString(27, QLatin1Char('-'))));
        auto* choice = new ZVComboBox;
        choice->addItems({QStringLiteral("1"), QStringLiteral("2")});
        // The picker is created without a parent; this call hands it to the table, which then owns
        // it. Its choice lives in the widget, not in a table item, so item(row, 2) returns null
        // and code must read it through cellWidget.
        routeTableWidget->setCellWidget(row, 2, choice);
    }
}
