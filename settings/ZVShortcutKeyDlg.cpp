/*
 * Shows a read-only page of keyboard shortcuts as six titled tables in one scroll area. The
 * constructor sets up the scroll area and its vertical layout, has AddSection append each title
 * and table, and then writes the texts with Fill. The code here displays key names and registers
 * no shortcut, so a changed key binding needs its text changed here as well. Tables must exist
 * before they are filled, and their sizes must match the texts.
 */
#include "settings/ZVShortcutKeyDlg.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Selected cells get the same colours as normal ones, so a click on a cell leaves no visible mark.
const char kPageStyle[] =
    "QWidget#ZVShortcutKeyDlg{background-color:#636363;}"
    "QWidget#scrollAreaWidgetContents{background-color:#636363;}"
    "QScrollArea#scrollArea{border:1px solid #434343;background-color:#636363;}"
    "QLabel{color:#cbcbcb;font:bold 12pt \"宋体\";background-color:#636363;}"
    "QTableWidget{color:#cbcbcb;font:10pt \"宋体\";background-color:#404040;gridline-color:#626262;border:none;"
    "selection-background-color:#404040;selection-color:#cbcbcb;}"
    "QTableWidget::item{padding-left:5px;padding-right:5px;}"
    "QTableWidget::item:selected{background-color:#404040;color:#cbcbcb;}"
    "QScrollBar:vertical{background:#404040;width:10px;}"
    "QScrollBar:horizontal{background:#404040;height:10px;}"
    "QScrollBar::handle{background:#2b2b2b;border-radius:4px;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}";

// Writes the texts from column 0 onward. The table takes ownership of each item; the row must
// exist, and there may be no more texts than columns.
void Fill(QTableWidget* table, int row, const QStringList& texts)
{
    for (int column = 0; column < texts.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
}

} // namespace

ZVShortcutKeyDlg::ZVShortcutKeyDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVShortcutKeyDlg"));
    setWindowTitle(QStringLiteral("ZVShortcutKeyDlg"));
    setAttribute(Qt::WA_StyledBackground, true);
    resize(1283, 951);
    setStyleSheet(QString::fromUtf8(kPageStyle));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    // AddSection gets this layout back through layout() and casts it to QVBoxLayout without a
    // check, so it must be in place, and of this type, before the first section is added.
    auto* sections = new QVBoxLayout(scrollAreaWidgetContents);
    Q_UNUSED(sections);
    scrollArea->setWidget(scrollAreaWidgetContents);
    outer->addWidget(scrollArea);

    // The last three arguments are rows, columns and minimum height. The heights fit rows of 30
    // pixels: 2 * 30 + 2 is 62 and 3 * 30 + 2 is 92. If the header's default row height is larger,
    // say 40, AddSection raises the 62 to 82.
    m_pShortcutTable = AddSection(label_8, "label_8", QStringLiteral("快捷键（开启/关闭）"), "m_pShortcutTable", 2, 1, 62);
    m_pPGMOrPVMTable = AddSection(label, "label", QStringLiteral("PGM/PVW切换"), "m_pPGMOrPVMTable", 3, 5, 92);
    m_pTPoleTable = AddSection(label_2, "label_2", QStringLiteral("T杆切换控制"), "m_pTPoleTable", 2, 2, 62);
    m_pPlayControlTable = AddSection(label_3, "label_3", QStringLiteral("播出控制"), "m_pPlayControlTable", 2, 2, 62);
    m_pEffectTable = AddSection(label_7, "label_7", QStringLiteral("特效切换"), "m_pEffectTable", 2, 6, 62);
    m_pVolumeTable = AddSection(label_9, "label_9", QStringLiteral("主音量调节"), "m_pVolumeTable", 2, 2, 62);
    // The stretch goes in after the last section, so spare height collects at the bottom and the
    // tables stay together at the top.
    static_cast<QVBoxLayout*>(scrollAreaWidgetContents->layout())->addStretch();

    // In each table row 0 holds the headings and the rows below hold the keys.
    Fill(m_pShortcutTable, 0, {QStringLiteral("快捷键")});
    Fill(m_pShortcutTable, 1, {QStringLiteral("Ctrl+Alt+Esc")});
    // Each list starts with its row heading, empty for the channel row, so the four channels fill
    // columns 1 to 4 of the five.
    QStringList channels{QString()}, pgmKeys{QStringLiteral("PGM")}, pvwKeys{QStringLiteral("PVW")};
    // Channel 3, for example, adds its caption with the number 3, "F3" for PGM and "3" for PVW,
    // all in column 3.
    for (int channel = 1; channel <= 4; ++channel) {
        channels << QStringLiteral("通道") + QString::number(channel);
        pgmKeys << QStringLiteral("F") + QString::number(channel);
        pvwKeys << QString::number(channel);
    }
    Fill(m_pPGMOrPVMTable, 0, channels);
    Fill(m_pPGMOrPVMTable, 1, pgmKeys);
    Fill(m_pPGMOrPVMTable, 2, pvwKeys);
    Fill(m_pTPoleTable, 0, {QStringLiteral("AUTO"), QStringLiteral("CUT")});
    Fill(m_pTPoleTable, 1, {QStringLiteral("空格"), QStringLiteral("回车")});
    Fill(m_pPlayControlTable, 0, {QStringLiteral("网络直播"), QStringLiteral("PGM录制")});
    Fill(m_pPlayControlTable, 1, {QStringLiteral("Home"), QStringLiteral("PageUp")});
    Fill(m_pEffectTable, 0,
         {QStringLiteral("右擦除"), QStringLiteral("左擦除"), QStringLiteral("右滑行"), QStringLiteral("左滑行"),
          QStringLiteral("淡入"), QStringLiteral("淡出")});
    Fill(m_pEffectTable, 1,
         {QStringLiteral("B"), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("<"), QStringLiteral(">"),
          QStringLiteral("?")});
    Fill(m_pVolumeTable, 0, {QStringLiteral("增大"), QStringLiteral("减小")});
    Fill(m_pVolumeTable, 1,
         {QStringLiteral("Ctrl+↑(") + QStringLiteral("上方向键") + QStringLiteral(")"),
          QStringLiteral("Ctrl+↓(") + QStringLiteral("下方向键") + QStringLiteral(")")});
}

ZVShortcutKeyDlg::~ZVShortcutKeyDlg() = default;

// Appends to the end of the layout, so the call order is the order on the page. The title label is
// handed back through the reference, the table as the result.
QTableWidget* ZVShortcutKeyDlg::AddSection(QLabel*& title, const char* titleName, const QString& titleText,
                                           const char* tableName, int rows, int columns, int minimumHeight)
{
    auto* sections = static_cast<QVBoxLayout*>(scrollAreaWidgetContents->layout());
    auto* row = new QHBoxLayout;
    title = new QLabel(titleText, scrollAreaWidgetContents);
    title->setObjectName(QLatin1String(titleName));
    row->addWidget(title);
    row->addStretch();
    sections->addLayout(row);

    auto* table = new QTableWidget(rows, columns, scrollAreaWidgetContents);
    table->setObjectName(QLatin1String(tableName));
    // Both headers are hidden because the headings are ordinary cells; the hidden vertical header
    // still supplies the row height used below.
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // This blocks editing by the user, while setItem in Fill still works.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tall enough for every row without a scroll bar of its own.
    table->setMinimumHeight(qMax(minimumHeight, rows * table->verticalHeader()->defaultSectionSize() + 2));
    sections->addWidget(table);
    return table;
}
