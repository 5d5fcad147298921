/*
 * Shows a row of split-screen buttons and, below it, a stack with one page for each button; a
 * click brings up the page whose cells are arranged like that split. BuildForm makes the frame and
 * the buttons, then BuildPages fills the stack from cells, blocks and groups. Each cell made by
 * NewCell adds its combo box to m_windowPickers, and the constructor then fills all of these boxes
 * with the same entries. Buttons and pages are tied together only by position in the stack, so the
 * order in BuildPages and the numbers in the slots must change together.
 */
#include "workspace/ZVMultiviewTabChildWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char* const kLabelStyle = "QLabel{font: 12pt \"宋体\"; color:#cbcbcb; border:none;}";

const char* const kMonitorStyle =
    "QComboBox{font: bold 12pt \"宋体\"; color:white; background-color:rgb(58,58,58);"
    " border:1px inset #434343; border-top-right-radius:3px; border-bottom-right-radius:3px;"
    " min-width:200px; min-height:30px; max-height:30px;}"
    "QComboBox::drop-down{border:none;}"
    "QComboBox::down-arrow{image:url(:/ZVCorvanta/Resources/studio260.png); subcontrol-position:center;}"
    "QComboBox QAbstractItemView{font: 12pt \"宋体\"; color:black; background-color:white;"
    " selection-background-color:#ff6420;}"
    "QComboBox QAbstractItemView::item{height:30px;}";

// The side margins of 14px leave room for the two arrow buttons, each 14px wide. The gradient
// paints the track as a thin line: the lighter colour runs from 41 to 59 percent of the height,
// about 2.5 of the 14 pixels.
const char* const kScrollStyle =
    "QScrollArea{border:1px solid #434343;}"
    "QScrollBar:horizontal{height:14px; background:#3a3a3a; margin:0px 14px 0px 14px;}"
    "QScrollBar::handle:horizontal{background:#6f6f6f; min-width:10px; border-radius:5px;}"
    "QScrollBar::sub-line:horizontal{width:14px; subcontrol-position:left;"
    " image:url(:/ZVCorvanta/Resources/studio103.png);}"
    "QScrollBar::add-line:horizontal{width:14px; subcontrol-position:right;"
    " image:url(:/ZVCorvanta/Resources/studio105.png);}"
    "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal{"
    " background:qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3a3a3a, stop:0.4 #3a3a3a,"
    " stop:0.41 #6f6f6f, stop:0.59 #6f6f6f, stop:0.6 #3a3a3a, stop:1 #3a3a3a);}";

// The background is transparent so that the blue of the cell shows behind the picker.
const char* const kPickerStyle =
    "QComboBox{font: 12pt \"宋体\"; color:white; background:transparent; border:none;"
    " padding-right:5px;}"
    "QComboBox::drop-down{border:none;}"
    "QComboBox::down-arrow{image:url(:/ZVCorvanta/Resources/channel/studio4603.png);}"
    "QComboBox QAbstractItemView{font: 12pt \"宋体\"; color:black; background-color:white;"
    " selection-background-color:#ff6420;}"
    "QComboBox QAbstractItemView::item{height:25px;}";

QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFixedHeight(32);
    label->setStyleSheet(kLabelStyle);
    return label;
}

// The margins are zeroed because Group installs such a layout as the top layout of a widget, where
// the style's default margins would otherwise push the cells apart. The layout has no parent until
// the caller adds or installs it.
QHBoxLayout* NewRow(int spacing)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

QVBoxLayout* NewColumn(int spacing)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(spacing);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

// A widget holding the given layouts one under the other (spacing 10), or side by side.
QWidget* Group(Qt::Orientation orientation, const QList<QWidget*>& parts)
{
    auto* group = new QWidget;
    // The casts give both branches the common base type that the conditional needs.
    QBoxLayout* layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(NewRow(10))
                                                       : static_cast<QBoxLayout*>(NewColumn(10));
    for (QWidget* part : parts)
        layout->addWidget(part);
    // Installing the layout makes the group the parent of every part added above, so the group
    // then owns them.
    group->setLayout(layout);
    return group;
}

} // namespace

ZVMultiviewTabChildWidget::ZVMultiviewTabChildWidget(int N, QWidget* parent)
    : QWidget(parent)
    , m_N(N)
{
    // Has to run first: it creates the buttons connected below and collects the pickers that are
    // filled next.
    BuildForm();
    // With N = 4 the entries are "1", "2", "3", "4" and "保留"; with N = 0 or less only "保留"
    // remains.
    for (int i = 1; i <= m_N; ++i)
        m_entries << QString::number(i);
    m_entries << QStringLiteral("保留");
    // Filling an empty combo box selects its first entry, so every picker starts at "1", or at
    // "保留" when there are no numbers.
    for (QComboBox* picker : m_windowPickers)
        picker->addItems(m_entries);

    // The buttons report clicked and not toggled: toggled would also fire for the button being
    // released, and clicked does not fire when code checks a button, so checking one from code
    // leaves the page as it is.
    connect(noneSplitScreenPushButton, &QPushButton::clicked, this,
            &ZVMultiviewTabChildWidget::noneSplitScreenPushButtonSlot);
    connect(oneSplitScreenPushButton, &QPushButton::clicked, this,
            &ZVMultiviewTabChildWidget::oneSplitScreenPushButtonSlot);
    connect(fourSplitScreenPushButton, &QPushButton::clicked, this,
            &ZVMultiviewTabChildWidget::fourSplitScreenPushButtonSlot);
    connect(tenSplitScreenPushButton, &QPushButton::clicked, this,
            &ZVMultiviewTabChildWidget::tenSplitScreenPushButtonSlot);
    connect(thirteenSplitScreenPushButton, &QPushButton::clicked, this,
            &ZVMultiviewTabChildWidget::thirteenSplitScreenPushButtonSlot);
    connect(sixteenSplitScreenPushButton, &QPushButton::clicked, this,
            &ZVMultiviewTabChildWidget::sixteenSplitScreenPushButtonSlot);
}

void ZVMultiviewTabChildWidget::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVMultiviewTabChildWidget"));
    resize(531, 579);
    setWindowTitle(QStringLiteral("ZVMultiviewTabChildWidget"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(11, 11, 11, 11);
    outer->setSpacing(6);
    auto* inner = NewColumn(6);
    outer->addLayout(inner);

    auto* monitorRow = NewRow(6);
    monitorRow->addWidget(NewLabel(QStringLiteral("label"), QStringLiteral("监视器"), this));
    monitorComboBox = new QComboBox(this);
    monitorComboBox->setObjectName(QStringLiteral("monitorComboBox"));
    monitorComboBox->setMinimumSize(200, 30);
    monitorComboBox->setStyleSheet(kMonitorStyle);
    monitorRow->addWidget(monitorComboBox);
    monitorRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    inner->addLayout(monitorRow);

    auto* modeColumn = NewColumn(0);
    modeColumn->addWidget(NewLabel(QStringLiteral("label_5"), QStringLiteral("模式"), this));
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setMinimumHeight(145);
    // The contents follow the width of the view but do not shrink below their minimum. Six buttons
    // of 124, five gaps of 6 and two margins of 9 make 744 + 30 + 18 = 792 pixels, so a narrower
    // view gets the horizontal scroll bar, as it does at the form's initial width of 531.
    scrollArea->setWidgetResizable(true);
    scrollArea->setStyleSheet(kScrollStyle);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    // A starting size only; the resizable scroll area sets the real one.
    contents->setGeometry(0, 0, 804, 129);
    contents->setStyleSheet(QStringLiteral("QWidget#scrollAreaWidgetContents{background-color:rgb(58,58,58);}"));
    auto* contentsColumn = new QVBoxLayout(contents);
    contentsColumn->setContentsMargins(0, 0, 0, 0);
    contentsColumn->setSpacing(6);
    auto* buttonRow = NewRow(6);
    buttonRow->setContentsMargins(9, 0, 9, 0);
    contentsColumn->addLayout(buttonRow);
    const QString base = QStringLiteral(":/ZVCorvanta/Resources/multiview/studio%1.png");
    noneSplitScreenPushButton = NewSplitButton("noneSplitScreenPushButton", base.arg(3811), base.arg(3812));
    oneSplitScreenPushButton = NewSplitButton("oneSplitScreenPushButton", base.arg(3791), base.arg(3792));
    fourSplitScreenPushButton = NewSplitButton("fourSplitScreenPushButton", base.arg(3831), base.arg(3832));
    tenSplitScreenPushButton = NewSplitButton("tenSplitScreenPushButton", base.arg(3851), base.arg(3852));
    thirteenSplitScreenPushButton =
        NewSplitButton("thirteenSplitScreenPushButton", base.arg(3871), base.arg(3872));
    sixteenSplitScreenPushButton = NewSplitButton("sixteenSplitScreenPushButton", base.arg(3891), base.arg(3892));
    for (QPushButton* button : {noneSplitScreenPushButton, oneSplitScreenPushButton, fourSplitScreenPushButton,
                                tenSplitScreenPushButton, thirteenSplitScreenPushButton,
                                sixteenSplitScreenPushButton}) {
        // Auto-exclusive buttons release each other only among siblings, so all six need this same
        // parent. A button placed under another parent could stay checked beside one of these.
        button->setParent(contents);
        buttonRow->addWidget(button);
    }
    // Comes after the contents have their layout, from which the scroll area takes the minimum
    // size. The scroll area owns the contents from here on.
    scrollArea->setWidget(contents);
    modeColumn->addWidget(scrollArea);
    inner->addLayout(modeColumn);

    auto* windowColumn = NewColumn(0);
    windowColumn->addWidget(NewLabel(QStringLiteral("label_6"), QStringLiteral("窗口"), this));
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setMinimumHeight(300);
    windowColumn->addWidget(stackedWidget);
    inner->addLayout(windowColumn);

    // Needs stackedWidget, which it fills, so it follows the creation of the stack.
    BuildPages();
    stackedWidget->setCurrentIndex(0);
}

QPushButton* ZVMultiviewTabChildWidget::NewSplitButton(const QString& name, const QString& image,
                                                       const QString& checkedImage)
{
    auto* button = new QPushButton(QString());
    button->setObjectName(name);
    button->setFixedSize(124, 93);
    button->setCheckable(true);
    // With auto-exclusion a click cannot uncheck the checked button; it only sends clicked again,
    // which ShowPage ignores because that page is already showing.
    button->setAutoExclusive(true);
    button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #434343; image:url(%1);}"
                                         "QPushButton:checked{image:url(%2);}")
                              .arg(image, checkedImage));
    return button;
}

// Makes one blue cell with a centred picker. widgetNumber serves for the object name, the style
// selector and the margin, while the window number appears only in pickerName. The cell has no
// parent until it goes into a group or a page.
QWidget* ZVMultiviewTabChildWidget::NewCell(int widgetNumber, CellSize size, const QString& pickerName)
{
    auto* cell = new QWidget;
    const QString name = QStringLiteral("widget%1").arg(widgetNumber);
    cell->setObjectName(name);
    // The sizes fit together with the gap of 10 used by Group. Four small cells in a block take 78
    // + 10 + 78 = 166 by 38 + 10 + 38 = 86, close to a medium cell, and two medium cells side by
    // side take 346, close to the large one. So every split fills about the same area.
    const QSize fixed = size == CellSize::Large    ? QSize(348, 188)
                        : size == CellSize::Medium ? QSize(168, 88)
                                                   : QSize(78, 38);
    cell->setFixedSize(fixed);
    // Selecting by name keeps the blue and the border off the picker inside the cell.
    cell->setStyleSheet(QStringLiteral("QWidget#%1{background-color:#4E9DEF; border:1px solid #434343;"
                                       " border-radius:3px;}")
                            .arg(name));
    // The cells' style selects them by name, so they paint their background themselves.
    cell->setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(cell);
    // Numbers 1 to 5 and 21 get a margin of 11, all others 0. A small cell has no room for it: 11
    // + 20 + 11 = 42 is more than its height of 38.
    const int margin = (widgetNumber <= 5 || widgetNumber == 21) ? 11 : 0;
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(6);
    auto* picker = new QComboBox(cell);
    picker->setObjectName(pickerName);
    picker->setFixedSize(58, 20);
    picker->setStyleSheet(kPickerStyle);
    // This spacer and the one after the picker share the spare width equally, which centres the
    // picker.
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(picker);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The constructor fills only the pickers listed here. They stand in the order the cells are
    // made: index 0 for the single window, 1 to 4 for the split by four, 5 to 14 for ten, 15 to 27
    // for thirteen and 28 to 43 for sixteen.
    m_windowPickers << picker;
    return cell;
}

// Four small cells as a column of two rows of two.
QWidget* ZVMultiviewTabChildWidget::NewBlock(const QList<QWidget*>& cells)
{
    // Needs at least four cells, read left to right and then top to bottom; the list is indexed
    // without a check.
    return Group(Qt::Vertical, {Group(Qt::Horizontal, {cells[0], cells[1]}),
                                Group(Qt::Horizontal, {cells[2], cells[3]})});
}

// A page with its arrangement centred between expanding spacers.
QWidget* ZVMultiviewTabChildWidget::NewPage(const QString& name, QWidget* arrangement)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    // Without an arrangement the page stays bare and gets no layout.
    if (!arrangement)
        return page;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(11, 11, 11, 11);
    outer->setSpacing(6);
    auto* column = NewColumn(6);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* row = NewRow(6);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(arrangement);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(row);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addLayout(column);
    return page;
}

// Adds the pages in the order that the button slots count on: nothing, one, four, ten, thirteen,
// sixteen at positions 0 to 5. The object names do not follow that order; "page_5", for instance,
// stands at position 2. Widget numbers run on across the pages and must not repeat: 1, then 2 to
// 5, 6 to 15, 17 to 29 and 30 to 45.
void ZVMultiviewTabChildWidget::BuildPages()
{
    // Builds the small cells of one page: window k sits in widget (firstWidget + k - from).
    auto smalls = [this](const QString& prefix, int from, int to, int firstWidget) {
        QList<QWidget*> cells;
        // For the split by ten, from = 3, to = 10 and firstWidget = 8 put window 3 in "widget8"
        // and window 10 in "widget15".
        for (int k = from; k <= to; ++k)
            cells << NewCell(firstWidget + k - from, CellSize::Small, prefix + QString::number(k));
        return cells;
    };

    stackedWidget->addWidget(NewPage(QStringLiteral("page_2"), nullptr));

    stackedWidget->addWidget(
        NewPage(QStringLiteral("page"), NewCell(1, CellSize::Large, QStringLiteral("oneSplitScreenComboBox"))));

    QList<QWidget*> four;
    for (int k = 1; k <= 4; ++k)
        four << NewCell(1 + k, CellSize::Medium, QStringLiteral("fourSplitScreenComboBox%1").arg(k));
    stackedWidget->addWidget(NewPage(QStringLiteral("page_5"),
                                     Group(Qt::Vertical, {Group(Qt::Horizontal, {four[0], four[1]}),
                                                          Group(Qt::Horizontal, {four[2], four[3]})})));

    const QString ten = QStringLiteral("tenSplitScreenComboBox");
    QWidget* tenTop = Group(Qt::Horizontal, {NewCell(6, CellSize::Medium, ten + "1"),
                                             NewCell(7, CellSize::Medium, ten + "2")});
    const QList<QWidget*> t = smalls(ten, 3, 10, 8); // t[0] is window 3
    // The cells are numbered along whole rows but grouped in blocks of two by two, hence the mixed
    // indices. The left block holds windows 3, 4, 7, 8 and the right one 5, 6, 9, 10, so the rows
    // read 3 4 5 6 and 7 8 9 10.
    stackedWidget->addWidget(NewPage(
        QStringLiteral("page_3"),
        Group(Qt::Vertical, {tenTop, Group(Qt::Horizontal, {NewBlock({t[0], t[1], t[4], t[5]}),
                                                            NewBlock({t[2], t[3], t[6], t[7]})})})));

    const QString thirteen = QStringLiteral("thirteenSplitScreenComboBox");
    const QList<QWidget*> h1 = smalls(thirteen, 1, 4, 17);
    QWidget* medium = NewCell(21, CellSize::Medium, thirteen + "5");
    const QList<QWidget*> h2 = smalls(thirteen, 6, 13, 22); // h2[0] is window 6
    // Windows 1 to 4 form the top left block in plain order, with window 5 as the medium cell
    // beside it. Below, the blocks hold 6, 7, 10, 11 and 8, 9, 12, 13, so the rows read 6 to 9 and
    // 10 to 13.
    stackedWidget->addWidget(NewPage(
        QStringLiteral("page_4"),
        Group(Qt::Vertical, {Group(Qt::Horizontal, {NewBlock(h1), medium}),
                             Group(Qt::Horizontal, {NewBlock({h2[0], h2[1], h2[4], h2[5]}),
                                                    NewBlock({h2[2], h2[3], h2[6], h2[7]})})})));

    const QList<QWidget*> s = smalls(QStringLiteral("sixteenSplitScreenComboBox"), 1, 16, 30);
    QList<QWidget*> rows;
    // Each pass builds two rows of four, with s[top] as the first window. For top = 8 the blocks
    // hold windows 9, 10, 13, 14 and 11, 12, 15, 16.
    for (int top : {0, 8}) {
        rows << Group(Qt::Horizontal, {NewBlock({s[top], s[top + 1], s[top + 4], s[top + 5]}),
                                       NewBlock({s[top + 2], s[top + 3], s[top + 6], s[top + 7]})});
    }
    stackedWidget->addWidget(NewPage(QStringLiteral("page_6"), Group(Qt::Vertical, rows)));
}

void ZVMultiviewTabChildWidget::ShowPage(int index)
{
    // Does nothing if the page is already showing. Qt ignores an index that has no page.
    if (stackedWidget->currentIndex() != index)
        stackedWidget->setCurrentIndex(index);
}

// The numbers in these slots are positions in the stack, not numbers of windows.
void ZVMultiviewTabChildWidget::noneSplitScreenPushButtonSlot() { ShowPage(0); }
void ZVMultiviewTabChildWidget::oneSplitScreenPushButtonSlot() { ShowPage(1); }
void ZVMultiviewTabChildWidget::fourSplitScreenPushButtonSlot() { ShowPage(2); }
void ZVMultiviewTabChildWidget::tenSplitScreenPushButtonSlot() { ShowPage(3); }
void ZVMultiviewTabChildWidget::thirteenSplitScreenPushButtonSlot() { ShowPage(4); }
void ZVMultiviewTabChildWidget::sixteenSplitScreenPushButtonSlot() { ShowPage(5); }
