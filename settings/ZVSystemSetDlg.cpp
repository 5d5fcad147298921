/*
 * Builds a title bar above a tab widget with two pages and fills the first page's table. The
 * constructor drives everything: it creates the tab widget, lets BuildShortcutTab and
 * BuildReservedTab each add a page to it, then calls FillTable, which needs the table made by the
 * first of them. The widgets are kept in public members, so they are null until the constructor
 * has reached them. Both pages use GreyPage for their background and put their content into the
 * child widget it returns.
 */
#include "settings/ZVSystemSetDlg.h"

#include "settings/ZvFormParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ZvFormParts;

namespace {

// The tab width is fixed at 99 pixels, so a longer caption than the present ones needs a larger
// value here.
const char* const kTabStyle =
    "QTabWidget::pane{border:none;border-top:1px solid #636363;}"
    "QTabBar::tab{width:99px;min-height:30px;color:#cbcbcb;font:12pt \"宋体\";background-color:#777777;"
    "border:none;border-right:1px groove #535353;}"
    "QTabBar::tab:selected{color:rgb(255,100,32);background-color:#636363;}";

// The add-line and sub-line rules shrink the scroll bars' arrow buttons to nothing, which leaves
// only the handle.
const char* const kTableStyle =
    "QTableWidget{background-color:#3a3a3a;border:none;color:#ffffff;font:12pt \"宋体\";"
    "selection-background-color:rgb(0,170,255);}"
    "QTableWidget::item{border:none;}"
    "QScrollBar:vertical{width:10px;background:#4b4b4b;border:none;}"
    "QScrollBar:horizontal{height:10px;background:#4b4b4b;border:none;}"
    "QScrollBar::handle{background:#6f6f6f;border-radius:4px;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;border:none;}";

// A tab page whose only content is a grey child widget filling it.
QWidget* GreyPage(QWidget* tab, const char* layoutName, const char* childName)
{
    // The layout is installed on the tab and the child is parented to it, so both are deleted with
    // the tab.
    auto* layout = new QVBoxLayout(tab);
    layout->setObjectName(QLatin1String(layoutName));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget(tab);
    child->setObjectName(QLatin1String(childName));
    child->setAttribute(Qt::WA_StyledBackground, true);
    // The child's own name goes into the selector, which keeps the grey off the widgets placed
    // inside it. With "shortcutKeyTabChildWidget" the rule becomes
    // "QWidget#shortcutKeyTabChildWidget{...}".
    child->setStyleSheet(QStringLiteral("QWidget#%1{background-color:#636363;}").arg(QLatin1String(childName)));
    layout->addWidget(child);
    return child;
}

} // namespace

ZVSystemSetDlg::ZVSystemSetDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    // A name that is already set is kept. The style sheet below is built from objectName(), so the
    // name must be settled before that and must not change afterwards.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVSystemSetDlg"));
    setWindowTitle(tr("ZVSystemSetDlg"));
    resize(400, 300);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("QDialog#%1{background-color:#777777;border:1px groove #4d4d4d;}").arg(objectName()));

    auto* verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    // The one pixel on the right keeps the title bar and the tabs off the border drawn along that
    // edge.
    verticalLayout_2->setContentsMargins(0, 0, 1, 0);
    const TitleBar title = MakeTitleBar(this, QStringLiteral("systemSetDlgChildWidget"), QStringLiteral("verticalLayout"),
                                        QStringLiteral("systemSetLabel"), tr("系统设置"),
                                        QStringLiteral("systemSetDlgClosePushButton"), 31,
                                        QStringLiteral("background-color:#535353;border-bottom:1px groove #4d4d4d;"));
    // The helper returns the bar, its caption and its close button together; they are copied to
    // the members so that callers can reach them.
    systemSetDlgChildWidget = title.bar;
    systemSetLabel = title.caption;
    systemSetDlgClosePushButton = title.close;
    verticalLayout_2->addWidget(title.bar);

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setStyleSheet(QLatin1String(kTabStyle));
    verticalLayout_2->addWidget(tabWidget);
    // The order of these calls decides the tab positions: the shortcut tab becomes index 0, which
    // is selected below.
    BuildShortcutTab();
    BuildReservedTab();
    tabWidget->setCurrentIndex(0);
    FillTable();

    // These calls need all the named widgets, so they come after the build functions. FillTable
    // has given the table Qt::NoFocus, so the Tab key does not stop on it.
    setTabOrder(shortcutKeyTabConfirmPushButton, shortcutKeyTabCancelPushButton);
    setTabOrder(shortcutKeyTabCancelPushButton, tabWidget);
    setTabOrder(tabWidget, tableWidget);
    setTabOrder(tableWidget, systemSetDlgClosePushButton);
}

ZVSystemSetDlg::~ZVSystemSetDlg() = default;

void ZVSystemSetDlg::BuildShortcutTab()
{
    // Created without a parent; addTab at the end of this function hands it to the tab widget,
    // which then owns it.
    shortcutKeyTab = new QWidget;
    shortcutKeyTab->setObjectName(QStringLiteral("shortcutKeyTab"));
    shortcutKeyTabChildWidget = GreyPage(shortcutKeyTab, "verticalLayout_3", "shortcutKeyTabChildWidget");
    auto* verticalLayout_5 = new QVBoxLayout(shortcutKeyTabChildWidget);
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->setSpacing(6);
    verticalLayout_5->setContentsMargins(11, 11, 11, 11);
    auto* verticalLayout_4 = new QVBoxLayout;
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(6);
    // A nested layout with no widget of its own: it stacks the table over the button row inside
    // the 11 pixel margin of the outer one.
    verticalLayout_5->addLayout(verticalLayout_4);

    tableWidget = new QTableWidget(shortcutKeyTabChildWidget);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setStyleSheet(QLatin1String(kTableStyle));
    // Cells cannot be edited by the user, and a click selects the whole row.
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setShowGrid(false);
    // The header is only hidden. It still controls the column widths, which FillTable sets through
    // it.
    tableWidget->horizontalHeader()->setVisible(false);
    tableWidget->verticalHeader()->setVisible(false);
    tableWidget->horizontalHeader()->setCascadingSectionResizes(false);
    verticalLayout_4->addWidget(tableWidget);

    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    // The horizontal spacer comes first in the row and so pushes both buttons to the right.
    horizontalLayout_2->addSpacerItem(Spacer(Qt::Horizontal));
    shortcutKeyTabConfirmPushButton = MakeButton(shortcutKeyTabChildWidget, QStringLiteral("shortcutKeyTabConfirmPushButton"),
                                                 tr("应用"), ConfirmButtonStyle("groove"));
    shortcutKeyTabCancelPushButton = MakeButton(
        shortcutKeyTabChildWidget, QStringLiteral("shortcutKeyTabCancelPushButton"), tr("取消"),
        QStringLiteral("QPushButton{color:#ffffff;font:12pt \"宋体\";background-color:#787878;"
                       "border:1px groove #434343;border-radius:3px;}"
                       "QPushButton:pressed{background-color:rgb(255,100,32);}"));
    horizontalLayout_2->addWidget(shortcutKeyTabConfirmPushButton);
    horizontalLayout_2->addWidget(shortcutKeyTabCancelPushButton);
    verticalLayout_4->addLayout(horizontalLayout_2);
    // Cancel takes the ordinary close path of the dialog.
    connect(shortcutKeyTabCancelPushButton, &QPushButton::clicked, this, &QDialog::close);
    tabWidget->addTab(shortcutKeyTab, tr("快捷键"));
}

// Adds the second tab. Its grey child has no layout yet, so content for this page needs one
// installed on retainFunctionTabChildWidget.
void ZVSystemSetDlg::BuildReservedTab()
{
    retainFunctionTab = new QWidget;
    retainFunctionTab->setObjectName(QStringLiteral("retainFunctionTab"));
    retainFunctionTabChildWidget = GreyPage(retainFunctionTab, "verticalLayout_6", "retainFunctionTabChildWidget");
    tabWidget->addTab(retainFunctionTab, tr("预留功能"));
}

// Needs tableWidget, so it can run only after BuildShortcutTab.
void ZVSystemSetDlg::FillTable()
{
    // The size is set before the items because setItem needs an existing cell. Row 3 shows "3" in
    // both columns; rows 5 to 9 get no items, so item(7, 0) returns null and must be checked
    // before use.
    tableWidget->setColumnCount(2);
    tableWidget->setRowCount(10);
    // The first column is as wide as its content, and the last one takes the rest of the table's
    // width.
    tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    // The table takes no keyboard focus, but rows can still be selected with the mouse.
    tableWidget->setFocusPolicy(Qt::NoFocus);
    // Placeholder rows until the table carries real data: the lower half stays blank.
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 2; ++column)
            tableWidget->setItem(row, column, new QTableWidgetItem(QString::number(row)));
}
