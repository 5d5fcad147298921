/*
 * Lets the operator pick a monitor and a split mode, and keeps one list of cells per mode in
 * screen pixels together with a small preview page for each. The chosen monitor text is parsed
 * into a size, ClearGrids drops the previous pages and cells, and BuildGrids lays out all modes
 * anew through AddCell. Mode buttons, stacked pages and m_cells share one numbering: button and
 * page n belong to mode n - 1, with 0 meaning off. The combo box items inside the previews write
 * straight into the cells, so accepting just hands the current mode's list to the project model.
 */
#include "dialog/display/QDisplaySelectionDialog.h"

#include "core/ZvLogging.h"
#include "core/ZvMonitorInfo.h"
#include "core/ZvProjectModel.h"
#include "dialog/display/ZVDisplayViewItem.h"
#include "shell/ZvDialogParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

struct ModeButton {
    const char* name;
    const char* image; // "<image>1.png" normal, "<image>2.png" checked
};
// The order is fixed by use: entry i becomes m_pModeButtons[i], whose slot shows stacked page i
// and sets mode i - 1. Moving an entry means moving its connect call and its page in BuildGrids as
// well.
const ModeButton kModeButtons[6] = {
    {"noneSplitScreenPushButton_5", "studio381"},     {"oneSplitScreenPushButton_5", "studio379"},
    {"fourSplitScreenPushButton_5", "studio383"},     {"tenSplitScreenPushButton_5", "studio385"},
    {"thirteenSplitScreenPushButton_5", "studio387"}, {"sixteenSplitScreenPushButton_5", "studio389"},
};

// A stacked page that centres `content` with stretches on all four sides.
QWidget* CentredPage(QLayout* content)
{
    // The page starts without a parent and gets one when it is added to the stacked widget.
    // Nesting `content` in the page's layout makes the preview widgets children of the page, so
    // deleting the page also deletes its combo box items.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addLayout(content);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

QGridLayout* Grid()
{
    // The gap of 4 is matched by the extra sizes passed to AddCell for the large cells, so change
    // both together.
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    return grid;
}

} // namespace

// The order matters: BuildForm creates the widgets the later steps use, and the combo box is
// filled before its signal is connected, so the first entry becoming current does not build the
// grids a second time. ShowMode comes after the pages exist, because it selects one of them.
QDisplaySelectionDialog::QDisplaySelectionDialog(QWidget* owner, QWidget* parent) : QDialog(parent), m_pOwner(owner)
{
    BuildForm();
    m_pComboMonitor->addItems(MonitorTexts());
    InitFromCurrentMonitor();
    ShowMode(1);
    connect(m_pstAcceptButton, &QPushButton::clicked, this, &QDisplaySelectionDialog::onAccept);
    connect(m_pstRejectButton, &QPushButton::clicked, this, &QDisplaySelectionDialog::onReject);
    connect(m_pComboMonitor, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
            &QDisplaySelectionDialog::slotDisplayChange);
    for (int button : {0, 2, 3, 4, 5})
        m_pModeButtons[button]->hide();
}

// The cells are plain objects without a Qt parent, so they must be freed here. The body runs
// before the base class deletes the child widgets, so stackedWidget is still valid for ClearGrids.
QDisplaySelectionDialog::~QDisplaySelectionDialog()
{
    ZVLOG_WARNING("called");
    ClearGrids();
}

void QDisplaySelectionDialog::BuildForm()
{
    setObjectName(QStringLiteral("QDisplaySelectionDialog"));
    setWindowTitle(QStringLiteral("分屏显示设置"));
    resize(688, 698);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "QWidget#QDisplaySelectionDialog{background-color:#636363;}"
        "QLabel{color:#cbcbcb;font:12pt \"宋体\";}"
        "QComboBox#m_pComboMonitor{color:#ffffff;font:12pt \"宋体\";background-color:rgb(58,58,58);"
        "border:1px solid #434343;border-radius:3px;padding-left:5px;}"
        "QComboBox#m_pComboMonitor::drop-down{border:none;width:24px;}"
        "QComboBox#m_pComboMonitor::down-arrow{image:url(:/ZVCorvanta/Resources/studio260.png);}"
        "QComboBox#m_pComboMonitor QAbstractItemView{color:#ffffff;background-color:rgb(58,58,58);outline:0px;}"
        "QComboBox#m_pComboMonitor QAbstractItemView::item{min-height:30px;}"
        "QComboBox#m_pComboMonitor QAbstractItemView::item:selected{background-color:#ff6420;}"
        "QScrollArea#scrollArea{background:transparent;border:1px solid #4d4d4d;}"
        "QWidget#scrollAreaWidgetContents_3{background:transparent;}"
        "QScrollBar:horizontal{height:10px;background:#4d4d4d;border:none;}"
        "QScrollBar::handle:horizontal{background:#8a8a8a;border-radius:5px;min-width:20px;}"
        "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}"
        "QStackedWidget#stackedWidget{background-color:#535353;}"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->setSpacing(10);

    auto* monitorRow = new QHBoxLayout;
    label = new QLabel(QStringLiteral("监视器："), this);
    label->setObjectName(QStringLiteral("label"));
    monitorRow->addWidget(label);
    m_pComboMonitor = new QComboBox(this);
    m_pComboMonitor->setObjectName(QStringLiteral("m_pComboMonitor"));
    m_pComboMonitor->setFixedHeight(30);
    m_pComboMonitor->setMinimumWidth(102);
    m_pComboMonitor->setView(new QListView(m_pComboMonitor));
    monitorRow->addWidget(m_pComboMonitor, 1);
    outer->addLayout(monitorRow);

    label_2 = new QLabel(QStringLiteral("模式："), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    outer->addWidget(label_2);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setMinimumHeight(145);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents_3"));
    auto* buttons = new QHBoxLayout(contents);
    buttons->setContentsMargins(30, 0, 12, 0);
    const QString root = QStringLiteral(":/ZVCorvanta/Resources/multiview/");
    for (int i = 0; i < 6; ++i) {
        QPushButton* b = new QPushButton(contents);
        b->setObjectName(QLatin1String(kModeButtons[i].name));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        // The path is joined from root, image and suffix: button 1 uses multiview/studio3791.png
        // normally and multiview/studio3792.png when checked.
        b->setStyleSheet(QStringLiteral("QPushButton{min-width:124px;max-width:124px;min-height:93px;max-height:93px;"
                                        "border:none;border-image:url(%1%2%3);}"
                                        "QPushButton:checked{border-image:url(%1%2%4);}")
                             .arg(root, QLatin1String(kModeButtons[i].image), QStringLiteral("1.png"),
                                  QStringLiteral("2.png")));
        if (i <= 3) {
            b->setMinimumSize(130, 95);
            b->setMaximumSize(130, 95);
        }
        buttons->addWidget(b);
        m_pModeButtons[i] = b;
    }
    buttons->addStretch(1);
    scrollArea->setWidget(contents);
    outer->addWidget(scrollArea);
    connect(m_pModeButtons[0], &QPushButton::clicked, this, &QDisplaySelectionDialog::slotForbidden);
    connect(m_pModeButtons[1], &QPushButton::clicked, this, &QDisplaySelectionDialog::slotOneScreen);
    connect(m_pModeButtons[2], &QPushButton::clicked, this, &QDisplaySelectionDialog::slotFourScreen);
    connect(m_pModeButtons[3], &QPushButton::clicked, this, &QDisplaySelectionDialog::slotTenScreen);
    connect(m_pModeButtons[4], &QPushButton::clicked, this, &QDisplaySelectionDialog::slotThirteenScreen);
    connect(m_pModeButtons[5], &QPushButton::clicked, this, &QDisplaySelectionDialog::slotSixteenScreen);

    label_4 = new QLabel(QStringLiteral("显示选择："), this);
    label_4->setObjectName(QStringLiteral("label_4"));
    outer->addWidget(label_4);
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    outer->addWidget(stackedWidget, 1);

    auto* confirm = new QHBoxLayout;
    confirm->addStretch(1);
    confirm->setSpacing(10);
    m_pstAcceptButton = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pstAcceptButton"), QStringLiteral("确定"), true);
    m_pstRejectButton = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pstRejectButton"), QStringLiteral("取消"), false);
    confirm->addWidget(m_pstAcceptButton);
    confirm->addWidget(m_pstRejectButton);
    outer->addLayout(confirm);
}

// Writes the format ParseMonitorText reads back, so the two must change together. A first monitor
// of 1920 x 1080 at the origin gives "Display-1:0,0,1920,1080".
QStringList QDisplaySelectionDialog::MonitorTexts()
{
    std::vector<ZvMonitorInfo> monitors;
    EnumMonitors(monitors);
    QStringList texts;
    for (const ZvMonitorInfo& m : monitors)
        texts << QString::asprintf("Display-%d:%d,%d,%d,%d", m.index, m.left, m.top, m.right, m.bottom);
    return texts;
}

// The signs in the pattern matter because a monitor left of or above the primary one has negative
// coordinates: "Display-2:-1920,0,0,1080" gives index 2, width |0 - (-1920)| = 1920 and height
// 1080. An empty text, as from a combo box without entries, does not match.
bool QDisplaySelectionDialog::ParseMonitorText(const QString& text, int* index, int* width, int* height)
{
    static const QRegularExpression pattern(
        QStringLiteral("Display-(-?\\d+):(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    const int left = m.captured(2).toInt(), top = m.captured(3).toInt();
    const int right = m.captured(4).toInt(), bottom = m.captured(5).toInt();
    *index = m.captured(1).toInt();
    *width = std::abs(right - left);
    *height = std::abs(bottom - top);
    return true;
}

const QList<ZvDisplayView*>& QDisplaySelectionDialog::Cells(ZvDisplaySplitMode mode) const
{
    // Mode -1 (off) is a normal argument here, so out-of-range modes share one empty list instead
    // of indexing the array.
    static const QList<ZvDisplayView*> none;
    return mode >= 0 && mode < kModeCount ? m_cells[mode] : none;
}

// If no monitor text can be parsed, the sizes and the index stay 0 and no page or cell is made.
// Unlike slotDisplayChange, this also takes over the monitor number.
void QDisplaySelectionDialog::InitFromCurrentMonitor()
{
    int index = 0, width = 0, height = 0;
    if (!ParseMonitorText(m_pComboMonitor->currentText(), &index, &width, &height))
        return;
    ClearGrids();
    m_iScreenWidth = width;
    m_iScreenHeight = height;
    m_iDisplayIndex = index;
    BuildGrids();
}

// Frees every page and cell, leaving empty lists for BuildGrids to append to. Cell pointers
// obtained earlier through Cells() end here.
void QDisplaySelectionDialog::ClearGrids()
{
    // The pages go first: their items point at the cells.
    while (QWidget* page = stackedWidget->widget(0)) {
        // removeWidget only takes the page out of the stack and does not delete it. The next page
        // then moves to index 0, until widget(0) returns null.
        stackedWidget->removeWidget(page);
        delete page;
    }
    for (QList<ZvDisplayView*>& list : m_cells) {
        qDeleteAll(list);
        list.clear();
    }
}

// The cell's rectangle is in monitor pixels, while the preview size is the reduced size drawn in
// the dialog. The cell is owned by m_cells[mode]; the returned widget has no parent until the
// caller's layout is placed in a page.
QWidget* QDisplaySelectionDialog::AddCell(int mode, int x, int y, int width, int height, int previewWidth,
                                          int previewHeight, int extraWidth, int extraHeight)
{
    auto* cell = new ZvDisplayView;
    cell->X = x;
    cell->Y = y;
    cell->Width = width;
    cell->Height = height;
    cell->ScreenWidth = m_iScreenWidth;
    cell->ScreenHeight = m_iScreenHeight;
    m_cells[mode].append(cell);

    auto* preview = new QWidget;
    preview->setObjectName(QStringLiteral("widget"));
    preview->setAttribute(Qt::WA_StyledBackground, true);
    preview->setStyleSheet(QStringLiteral("QWidget#widget{background-color: #4E9DEF;}"));
    // The extra size widens only the blue frame, to make up for grid gaps; the item is still given
    // the plain preview size.
    preview->setFixedSize(previewWidth + extraWidth, previewHeight + extraHeight);
    auto* inside = new QHBoxLayout(preview);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(new ZVDisplayViewItem(previewWidth, previewHeight, cell, preview), 0, Qt::AlignCenter);
    return preview;
}

void QDisplaySelectionDialog::BuildGrids()
{
    const int W = m_iScreenWidth, H = m_iScreenHeight;
    // For 1920 x 1080 this gives a = 192, b = 108, c = 96 and d = 54. Previews are one fifth of
    // the real cells, hence the factor 5 in the rectangles. Division truncates: at a width of
    // 1366, a = 136 and c = 68, so the columns span 1360 pixels.
    const int a = W / 10, b = H / 10, c = (W / 4) / 5, d = (H / 4) / 5;

    // This empty page holds index 0, which keeps every page index at mode + 1.
    stackedWidget->addWidget(new QWidget); // off: no cells

    auto* one = new QHBoxLayout;
    one->addWidget(AddCell(0, 0, 0, W, H, W / 5, H / 5, 0, 0));
    stackedWidget->addWidget(CentredPage(one));

    // i is the column and j the row, while addWidget takes the row first. At 1920 x 1080 the list
    // runs (0,0), (0,540), (960,0), (960,540).
    QGridLayout* four = Grid();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            four->addWidget(AddCell(1, 5 * a * i, 5 * b * j, 5 * a, 5 * b, a, b, 0, 0), j, i);
    stackedWidget->addWidget(CentredPage(four));

    // The extra width of 4 aligns both rows: two upper previews take 2 * (192 + 4) + 4 = 396, and
    // four lower ones 4 * 96 + 3 * 4 = 396.
    QGridLayout* tenUpper = Grid();
    for (int i = 0; i < 2; ++i)
        tenUpper->addWidget(AddCell(2, 5 * a * i, 0, 5 * a, 5 * b, a, b, 4, 0), 0, i);
    // The small cells start below the large ones: at height 1080 their rows begin at 540 and 540 +
    // 5 * 54 = 810.
    QGridLayout* tenLower = Grid();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            tenLower->addWidget(AddCell(2, 5 * c * i, 5 * b + 5 * d * j, 5 * c, 5 * d, c, d, 0, 0), j, i);
    auto* ten = new QVBoxLayout;
    ten->setSpacing(4);
    ten->addLayout(tenUpper);
    ten->addLayout(tenLower);
    stackedWidget->addWidget(CentredPage(ten));

    QGridLayout* thirteen = Grid();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The large cell spans two rows and two columns, so its preview adds the gap inside
            // that span: 2 * 96 + 4 = 196 = a + 4. Of 16 positions three are skipped, which leaves
            // 13 cells. The large one follows the eight cells of the first two columns, so it is
            // at list index 8.
            if (i == 2 && j == 0)
                thirteen->addWidget(AddCell(3, 10 * c, 0, 5 * a, 5 * b, a, b, 4, 4), 0, 2, 2, 2);
            else if ((i == 2 && j == 1) || (i == 3 && j <= 1))
                continue; // covered by the large cell
            else
                thirteen->addWidget(AddCell(3, 5 * c * i, 5 * d * j, 5 * c, 5 * d, c, d, 0, 0), j, i);
        }
    }
    stackedWidget->addWidget(CentredPage(thirteen));

    // The list index is 4 * i + j: index 6 is column 1, row 2, at (480, 540) on a 1920 x 1080
    // monitor.
    QGridLayout* sixteen = Grid();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            sixteen->addWidget(AddCell(4, 5 * c * i, 5 * d * j, 5 * c, 5 * d, c, d, 0, 0), j, i);
    stackedWidget->addWidget(CentredPage(sixteen));
}

// setChecked does not emit clicked, so setting the buttons here does not call the mode slots
// again.
void QDisplaySelectionDialog::ShowMode(int button)
{
    for (int i = 0; i < 6; ++i) {
        // Auto-exclusive buttons cannot be unchecked one by one: lift it while setting them.
        m_pModeButtons[i]->setAutoExclusive(false);
        m_pModeButtons[i]->setChecked(i == button);
        m_pModeButtons[i]->setAutoExclusive(true);
    }
    stackedWidget->setCurrentIndex(button);
    m_splitMode = button - 1;
}

void QDisplaySelectionDialog::slotForbidden() { ShowMode(0); }
void QDisplaySelectionDialog::slotOneScreen() { ShowMode(1); }
void QDisplaySelectionDialog::slotFourScreen() { ShowMode(2); }
void QDisplaySelectionDialog::slotTenScreen() { ShowMode(3); }
void QDisplaySelectionDialog::slotThirteenScreen() { ShowMode(4); }
void QDisplaySelectionDialog::slotSixteenScreen() { ShowMode(5); }

// The monitor number is left alone until onAccept, so only the sizes and grids follow the
// selection at once. A text that does not parse keeps the present grids.
void QDisplaySelectionDialog::slotDisplayChange(const QString& text)
{
    int index = 0, width = 0, height = 0;
    if (!ParseMonitorText(text, &index, &width, &height))
        return;
    ClearGrids();
    m_iScreenWidth = width;
    m_iScreenHeight = height;
    BuildGrids();
    // After the rebuild the first page added, the empty one, is current. This call brings the
    // page, the buttons and m_splitMode back into step.
    slotOneScreen();
}

// Reads the monitor number from the combo box again, since slotDisplayChange does not store it; an
// unreadable text keeps the previous number.
void QDisplaySelectionDialog::onAccept()
{
    int index = 0, width = 0, height = 0;
    if (ParseMonitorText(m_pComboMonitor->currentText(), &index, &width, &height))
        m_iDisplayIndex = index;
    // Mode -1 must not index m_cells, so off is passed on as an empty list.
    if (ZvProjectModel* project = ZvProjectModel::Instance())
        project->SetDisplayViews(m_splitMode >= 0 ? m_cells[m_splitMode] : QList<ZvDisplayView*>());
    // With an owner, that window is closed instead, and accept() is not called on this dialog.
    if (m_pOwner)
        m_pOwner->close();
    else
        accept();
}

// Passes nothing to the project model and keeps the monitor number, but choices already made in
// the grids stay in the cells.
void QDisplaySelectionDialog::onReject()
{
    if (m_pOwner)
        m_pOwner->close();
    else
        reject();
}
