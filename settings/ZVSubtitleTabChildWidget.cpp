/*
 * Keeps a list of subtitle lines and sends the selected one to the PGM or the PVM bus. Lines come
 * in from the input field or from a text file, and the list widget is their only store. Style
 * values come first from the project and later from the settings dialog. They are held in
 * m_localCGInfo, one record reused for every message: Send puts the text in, LayOut measures and
 * places it, and the record goes out through EventManager's InputLocalCGInfo signal. Removing a
 * line sends the same record with bShow off.
 */
#include "settings/ZVSubtitleTabChildWidget.h"

#include "ui/cg/SubtitleConfigDialog.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvProjectModel.h"
#include "platform/ZvVirtualKeys.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCodec>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr quint32 kKeypadOne = 0x61;  // the keypad's 1 key with Num Lock on

const char* const kListStyle =
    "QListWidget{font:12pt \"宋体\";color:#cbcbcb;background-color:#343434;border:none;outline:none;}"
    "QListWidget::item{height:32px;}"
    "QListWidget::item:selected{color:#ffffff;background-color:rgb(0,170,255);}"
    "QScrollBar:vertical{width:10px;background:#4b4b4b;margin:0px;}"
    "QScrollBar:horizontal{height:10px;background:#4b4b4b;margin:0px;}"
    "QScrollBar::handle{background:#6f6f6f;border-radius:4px;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}";

// A tool button of the joined group: `edge` rounds its left ("left"), right ("right") or no end.
QString ToolStyle(const QString& image, const QString& edge)
{
    // Stays empty for a button in the middle of the group, which leaves its corners square.
    QString corners;
    if (edge == QLatin1String("left"))
        corners = QStringLiteral("border-top-left-radius:4px;border-bottom-left-radius:4px;");
    else if (edge == QLatin1String("right"))
        corners = QStringLiteral("border-top-right-radius:4px;border-bottom-right-radius:4px;");
    // Passing both values to one arg() call fills %1 and %2 in a single pass, so text from the
    // first can't be mistaken for a placeholder. For "left" and "studio110.png" the two left
    // corners are rounded and that image is drawn.
    return QStringLiteral("QPushButton{background-color:rgb(103,103,103);border:none;%1"
                          "image:url(:/ZVCorvanta/Resources/%2);}"
                          "QPushButton:hover{background-color:rgb(115,115,115);}"
                          "QPushButton:pressed{background-color:rgb(58,58,58);}")
        .arg(corners, image);
}

QString BusStyle(const QString& image)
{
    return QStringLiteral("QPushButton{border:none;background:transparent;"
                          "image:url(:/ZVCorvanta/Resources/PVM_PGM/%1);}")
        .arg(image);
}

} // namespace

// The form has to be built first, because the connections and the event filter use the widget
// pointers it fills in.
ZVSubtitleTabChildWidget::ZVSubtitleTabChildWidget(QWidget* parent) : QWidget(parent)
{
    BuildForm();
    m_localCGInfo.nCGType = 1;

    connect(subtitleListWidget, &QListWidget::itemDoubleClicked, this,
            &ZVSubtitleTabChildWidget::itemDoubleClickedSlot);
    connect(addSubtitlePushButton, &QPushButton::clicked, this, &ZVSubtitleTabChildWidget::addSubtitleSlot);
    connect(openSubtitleFilePushButton, &QPushButton::clicked, this, &ZVSubtitleTabChildWidget::openSubtitleFileSlot);
    connect(editSubtitlePushButton, &QPushButton::clicked, this, &ZVSubtitleTabChildWidget::editSubtitle);
    connect(deleteSubtitlePushButton, &QPushButton::clicked, this, &ZVSubtitleTabChildWidget::deleteSubtitleSlot);
    connect(cleanSubtitlePushButton, &QPushButton::clicked, this, &ZVSubtitleTabChildWidget::cleanSubtitleSlot);
    connect(setSubtitlePushButton, &QPushButton::clicked, this, &ZVSubtitleTabChildWidget::setSubtitleSlot);
    connect(m_pbPVMSend, &QPushButton::clicked, this, &ZVSubtitleTabChildWidget::slotsClickAddPVM);
    connect(m_pbPVMDel, &QPushButton::clicked, this, &ZVSubtitleTabChildWidget::slotsClickDeletePVM);
    connect(m_pbPGMSend, &QPushButton::clicked, this, &ZVSubtitleTabChildWidget::slotsClickAddPGM);
    connect(m_pbPGMDel, &QPushButton::clicked, this, &ZVSubtitleTabChildWidget::slotsClickDeletePGM);

    // Without a project model the default-constructed style supplies the starting values. With
    // one, the style is copied out under the project mutex, which is released at the end of the
    // block, before the record is filled.
    ZvSubtitleConfig style;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->ProjectMutex());
        style = model->GetSurface().GetSubtitle();
    }
    m_localCGInfo.strFontColor = style.GetColor();
    m_localCGInfo.strFontName = style.GetFontName();
    m_localCGInfo.bBold = style.GetBold();
    m_localCGInfo.bItalic = style.GetItalic();
    m_localCGInfo.nFontSize = style.GetSize();
    // Alignment 0 takes LayOut's default branch, so a line stands at the bottom left until the
    // settings dialog has been accepted.
    m_nCurAlignment = 0;
    m_dCurMoveSpeed = style.MoveSpeed;
    m_nCurLoopIndex = 0;

    // The filter sees the list's key presses before the list does, which lets the keypad shortcut
    // win over the list's own keyboard handling.
    subtitleListWidget->installEventFilter(this);
}

ZVSubtitleTabChildWidget::~ZVSubtitleTabChildWidget() = default;

// Stacks the list, the input row and the tool row. Each row builder creates the container that is
// added right after it, so the calls and the addWidget lines can't be swapped.
void ZVSubtitleTabChildWidget::BuildForm()
{
    setObjectName(QStringLiteral("ZVSubtitleTabChildWidget"));
    setWindowTitle(QStringLiteral("ZVSubtitleTabChildWidget"));
    resize(831, 349);
    // A QWidget subclass doesn't paint a style sheet background by itself; this attribute makes it
    // do so.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#ZVSubtitleTabChildWidget{background-color:#343434;}"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    subtitleListWidget = new QListWidget(this);
    subtitleListWidget->setObjectName(QStringLiteral("subtitleListWidget"));
    // The sheet contains a Chinese font name, so it has to be read as UTF-8, not Latin-1.
    subtitleListWidget->setStyleSheet(QString::fromUtf8(kListStyle));
    subtitleListWidget->setAutoScroll(false);
    // A trigger works only on items that carry the editable flag, which a new QListWidgetItem
    // lacks. Imported lines get it at once, typed ones on their first double click or through the
    // edit button.
    subtitleListWidget->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    outer->addWidget(subtitleListWidget);
    BuildInputRow();
    outer->addWidget(widget_2);
    BuildToolRow();
    outer->addWidget(widget);
}

void ZVSubtitleTabChildWidget::BuildInputRow()
{
    widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setAttribute(Qt::WA_StyledBackground, true);
    widget_2->setStyleSheet(QStringLiteral("QWidget#widget_2{background-color:#1e1e1e;}"));
    auto* row = new QHBoxLayout(widget_2);
    row->setSpacing(30);
    subtitleInputLineEdit = new QLineEdit(widget_2);
    subtitleInputLineEdit->setObjectName(QStringLiteral("subtitleInputLineEdit"));
    subtitleInputLineEdit->setPlaceholderText(QStringLiteral("请输入字幕"));
    subtitleInputLineEdit->setMinimumSize(74, 32);
    subtitleInputLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    subtitleInputLineEdit->setStyleSheet(
        QStringLiteral("QLineEdit{color:#cbcbcb;font:12pt \"宋体\";background-color:#1e1e1e;border:none;}"));
    row->addWidget(subtitleInputLineEdit);
    addSubtitlePushButton = new QPushButton(QStringLiteral("确认添加"), widget_2);
    addSubtitlePushButton->setObjectName(QStringLiteral("addSubtitlePushButton"));
    addSubtitlePushButton->setMinimumSize(102, 30);
    addSubtitlePushButton->setStyleSheet(QStringLiteral(
        "QPushButton{color:#cbcbcb;background-color:rgb(103,103,103);border:none;border-radius:3px;}"
        "QPushButton:pressed{color:rgb(255,100,32);}"));
    row->addWidget(addSubtitlePushButton);
}

// Both button groups are built from tables. Each entry holds the address of a member pointer, and
// the loop stores the new button through it; the constructor connects these members, so every
// entry must name the right one.
void ZVSubtitleTabChildWidget::BuildToolRow()
{
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(QStringLiteral("QWidget#widget{background-color:#535353;}"));
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(10, 6, 10, 6);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(1);
    struct Tool { QPushButton** button; const char* name; const char* tip; const char* image; const char* edge; };
    // The order here is the order on screen. Only the end entries have rounded corners, so a
    // button put first or last must take over the "left" or "right" mark.
    const Tool list[] = {
        {&openSubtitleFilePushButton, "openSubtitleFilePushButton", "导入字幕文件", "studio110.png", "left"},
        {&editSubtitlePushButton, "editSubtitlePushButton", "编辑字幕", "studio118.png", ""},
        {&deleteSubtitlePushButton, "deleteSubtitlePushButton", "删除字幕", "studio17103.png", ""},
        {&cleanSubtitlePushButton, "cleanSubtitlePushButton", "清空字幕", "studio75.png", ""},
        {&setSubtitlePushButton, "setSubtitlePushButton", "设置字幕", "studio83.png", "right"},
    };
    for (const Tool& t : list) {
        auto* b = new QPushButton(widget);
        b->setObjectName(QLatin1String(t.name));
        b->setToolTip(QString::fromUtf8(t.tip));
        b->setFixedSize(72, 30);
        b->setStyleSheet(ToolStyle(QLatin1String(t.image), QLatin1String(t.edge)));
        tools->addWidget(b);
        *t.button = b;
    }
    row->addLayout(tools);
    // The stretch pushes the four bus buttons to the right end of the row.
    row->addStretch(1);
    struct Bus { QPushButton** button; const char* name; const char* image; };
    const Bus buses[] = {
        {&m_pbPGMSend, "m_pbPGMSend", "studio475.png"},
        {&m_pbPGMDel, "m_pbPGMDel", "studio477.png"},
        {&m_pbPVMSend, "m_pbPVMSend", "studio4701.png"},
        {&m_pbPVMDel, "m_pbPVMDel", "studio473.png"},
    };
    for (const Bus& bus : buses) {
        auto* b = new QPushButton(widget);
        b->setObjectName(QLatin1String(bus.name));
        b->setMinimumSize(72, 30);
        b->setStyleSheet(BusStyle(QLatin1String(bus.image)));
        row->addWidget(b);
        *bus.button = b;
    }
}

void ZVSubtitleTabChildWidget::Tell(const QString& title, const QString& text)
{
    ZVMessageBoxDlg::ShowMessage(this, title, text, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

// Empties the list at once and without a question, unlike cleanSubtitleSlot. The items are deleted
// with it.
void ZVSubtitleTabChildWidget::ClearList()
{
    subtitleListWidget->clear();
}

// Runs from the add button and from Return in keyPressEvent. Duplicates are accepted, and so is
// text made only of spaces, because just the empty string is refused.
void ZVSubtitleTabChildWidget::addSubtitleSlot()
{
    const QString text = subtitleInputLineEdit->text();
    if (text.isEmpty()) {
        Tell(QStringLiteral("提示"), QStringLiteral("请输入字幕"));
        return;
    }
    subtitleListWidget->addItem(text);
    subtitleInputLineEdit->clear();
    subtitleListWidget->scrollToBottom();
}

// Turns the raw bytes of a file into lines without their terminators. "A\r\nB\r\n" splits into
// "A\r", "B\r" and an empty rest; the rest is dropped and the carriage returns are cut, leaving
// "A" and "B". Blank lines in between are kept, and an empty file gives an empty list.
QStringList ZVSubtitleTabChildWidget::DecodeLines(const QByteArray& bytes)
{
    // A byte-order mark names the encoding; without one, text that is not valid UTF-8 was written
    // with the Chinese code page.
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, nullptr);
    QString text;
    if (codec) {
        text = codec->toUnicode(bytes);
    } else {
        QTextCodec::ConverterState state;
        text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        // The converter state counts the bytes that don't fit UTF-8. The bytes C4 E3, for
        // instance, are invalid there because E3 can't continue a sequence, but they form one
        // character in GB18030. Plain ASCII reads the same in both and stays with UTF-8.
        if (state.invalidChars > 0)
            text = QTextCodec::codecForName("GB18030")->toUnicode(bytes);
    }
    // A byte-order mark left in the text would become an invisible first character of the first
    // subtitle.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();  // the last line's terminator starts no new line
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// Appends the file's lines to those already in the list. It returns false only if the file can't
// be opened, and the list is then unchanged; an empty file adds nothing and still counts as
// success.
bool ZVSubtitleTabChildWidget::ImportFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = DecodeLines(file.readAll());
    file.close();
    for (const QString& line : lines) {
        auto* item = new QListWidgetItem(line);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setSizeHint(QSize(subtitleListWidget->width(), 20));
        // The list takes ownership of the item.
        subtitleListWidget->addItem(item);
    }
    subtitleListWidget->scrollToBottom();
    return true;
}

void ZVSubtitleTabChildWidget::openSubtitleFileSlot()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("打开字幕文件"), QString(), QStringLiteral("字幕文件(*.txt)"));
    // The path is empty when the file dialog was cancelled.
    if (!path.isEmpty())
        ImportFile(path);  // a file that cannot be read is passed over without a message
}

// The view emits the double click signal before it tries to open the editor, so the flag set here
// already counts for the same double click.
void ZVSubtitleTabChildWidget::itemDoubleClickedSlot(QListWidgetItem* item)
{
    if (item)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
}

void ZVSubtitleTabChildWidget::editSubtitle()
{
    QListWidgetItem* item = subtitleListWidget->currentItem();
    if (!item) {
        Tell(QStringLiteral("提示"), QStringLiteral("请选择要编辑的字幕"));
        return;
    }
    // The flag must be set before editItem, which does not open an editor on an item without it.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    subtitleListWidget->editItem(item);
}

void ZVSubtitleTabChildWidget::deleteSubtitleSlot()
{
    const int row = subtitleListWidget->currentRow();
    if (row < 0) {
        Tell(QStringLiteral("提示"), QStringLiteral("请选择要删除的字幕"));
        return;
    }
    // takeItem only detaches the item and hands it over, so it has to be deleted here.
    delete subtitleListWidget->takeItem(row);
}

void ZVSubtitleTabChildWidget::cleanSubtitleSlot()
{
    const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                                    QStringLiteral("将清空所有字幕，是否清空？"),
                                                    QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
    if (answer != QDialogButtonBox::Yes)
        return;
    // Going from the last row to the first keeps the remaining row numbers valid. With three rows
    // it takes 2, 1, 0; counting upwards, each removal would shift the rows behind it and the loop
    // would miss some.
    for (int row = subtitleListWidget->count() - 1; row >= 0; --row)
        delete subtitleListWidget->takeItem(row);
}

// Only the alignment and the loop index are handed to the dialog as current values. Cancelling
// changes nothing. Accepting emits no message, so the new style takes effect with the next Send
// and not on a line already sent.
void ZVSubtitleTabChildWidget::setSubtitleSlot()
{
    SubtitleConfigDialog dialog(this);
    dialog.SetCurrentConfig(m_nCurAlignment, m_nCurLoopIndex);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Style style;
    style.color = dialog.GetFontColor().name();
    style.fontName = dialog.GetFontName();
    style.bold = dialog.IsFontBold();
    style.italic = dialog.IsFontItalic();
    style.fontSize = dialog.GetFontSize();
    style.loopIndex = dialog.GetCycleCountIndex();
    style.alignment = dialog.GetAlignment();
    style.moveSpeed = dialog.GetMoveSpeed();
    ApplyStyle(style);
}

// Copies the style into the outgoing record. Loop index, alignment and speed are also kept in
// members of their own, from which LayOut and the settings dialog take what they need.
void ZVSubtitleTabChildWidget::ApplyStyle(const Style& style)
{
    m_localCGInfo.strFontColor = style.color;
    m_localCGInfo.strFontName = style.fontName;
    m_localCGInfo.bBold = style.bold;
    m_localCGInfo.bItalic = style.italic;
    m_localCGInfo.nFontSize = style.fontSize;
    m_nCurLoopIndex = m_localCGInfo.nRepeat = style.loopIndex;
    m_nCurAlignment = m_localCGInfo.nAlignment = style.alignment;
    m_dCurMoveSpeed = style.moveSpeed;
    // Truncation goes towards zero: 2.7 becomes 2 and -2.7 becomes -2. A speed of -0.5 becomes 0
    // here, which is why LayOut takes the direction from m_dCurMoveSpeed instead.
    m_localCGInfo.nDuration = int(std::trunc(style.moveSpeed));
}

// Computes size and position for the text and style now in the record, so both must be set before
// the call. The frame size comes from the project's media settings and counts as 0 by 0 without a
// model. Positions are top left corners in frame pixels.
void ZVSubtitleTabChildWidget::LayOut()
{
    int width = 0;
    int height = 0;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        width = model->GetMedia().GetWidth();
        height = model->GetMedia().GetHeight();
    }
    QFont font(m_localCGInfo.strFontName, m_localCGInfo.nFontSize);
    // 75 and 50 are the bold and normal weights on Qt 5's scale.
    font.setWeight(m_localCGInfo.bBold ? 75 : 50);
    font.setItalic(m_localCGInfo.bItalic);
    const QFontMetrics metrics(font);
    // The extra space is only measured, not added to the text; it makes the box slightly wider
    // than the line itself.
    const int w = metrics.horizontalAdvance(m_localCGInfo.strText + QLatin1Char(' '));
    const int h = metrics.height();
    m_localCGInfo.nWidth = w;
    m_localCGInfo.nHeight = h;

    // Leaves 10 pixels below the text: with a frame height of 1080 and a text height of 50 the top
    // edge lies at 1020.
    const int bottom = height - h - 10;
    // The line starts and ends just outside the frame. With a frame 1920 wide and text 400 wide,
    // speed 3 runs x from 1920 to -400 and speed -3 from -400 to 1920. A speed of zero counts as
    // rightwards.
    if (m_nCurAlignment == -1) {
        // Moving along the bottom: a positive move value enters at the right.
        const bool leftwards = m_dCurMoveSpeed > 0;
        m_localCGInfo.ptPos = QPoint(leftwards ? width : -w, bottom);
        m_localCGInfo.ptEndPos = QPoint(leftwards ? -w : width, bottom);
        return;
    }
    // Cases 1 and 2 are bottom centre and bottom right; 3 to 5 are top left, centre and right. Any
    // other value means bottom left. For a frame 1920 wide and text 400 wide, centre gives x = 760
    // and right gives 1520.
    switch (m_nCurAlignment) {
    case 1: m_localCGInfo.ptPos = QPoint((width - w) / 2, bottom); break;
    case 2: m_localCGInfo.ptPos = QPoint(width - w, bottom); break;
    case 3: m_localCGInfo.ptPos = QPoint(0, 10); break;
    case 4: m_localCGInfo.ptPos = QPoint((width - w) / 2, 10); break;
    case 5: m_localCGInfo.ptPos = QPoint(width - w, 10); break;
    default: m_localCGInfo.ptPos = QPoint(0, bottom); break;
    }
}

// Sends the current line to the chosen bus. Having no current line brings a warning, while an
// empty one, such as a blank line from a file, is passed over silently.
void ZVSubtitleTabChildWidget::Send(bool toPGM)
{
    QListWidgetItem* item = subtitleListWidget->currentItem();
    if (!item) {
        Tell(QStringLiteral("警告"), QStringLiteral("没有选中字幕！"));
        return;
    }
    const QString text = item->text();
    if (text.isEmpty())
        return;
    // The text has to be stored before LayOut, which measures it from the record.
    m_localCGInfo.strText = text;
    LayOut();
    m_localCGInfo.bPGM = toPGM;
    m_localCGInfo.bShow = true;
    emit EventManager::instance()->InputLocalCGInfo(m_localCGInfo);
}

// Needs no selection: the message names the bus and turns bShow off, while the other fields keep
// what the latest Send or style change left in them.
void ZVSubtitleTabChildWidget::Remove(bool toPGM)
{
    m_localCGInfo.bPGM = toPGM;
    m_localCGInfo.bShow = false;
    emit EventManager::instance()->InputLocalCGInfo(m_localCGInfo);
}

// The four bus slots differ only in the method they call and in the flag: true stands for PGM,
// false for PVM. This one is also called by the keypad shortcut in eventFilter.
void ZVSubtitleTabChildWidget::slotsClickAddPGM()
{
    Send(true);
}

void ZVSubtitleTabChildWidget::slotsClickDeletePGM()
{
    Remove(true);
}

void ZVSubtitleTabChildWidget::slotsClickAddPVM()
{
    Send(false);
}

void ZVSubtitleTabChildWidget::slotsClickDeletePVM()
{
    Remove(false);
}

void ZVSubtitleTabChildWidget::keyPressEvent(QKeyEvent* event)
{
    // Return in the input field adds its text; no key goes on to the main window's shortcuts.
    if (event->key() == Qt::Key_Return && !(event->modifiers() & Qt::KeypadModifier))
        addSubtitleSlot();
    // Accepting the event stops it from travelling on to the parent widgets.
    event->accept();
}

// Watches only the list, so a 1 typed on the keypad into the input field stays ordinary text. The
// shortcut works only when a configuration exists and has shortcuts enabled; other events take the
// normal path.
bool ZVSubtitleTabChildWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == subtitleListWidget && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const ZvMainConfiguration* config = main_configuration();
        if (config && config->IsShortcutEnabled() &&
            ZvVirtualKeys::FromQtKey(key->key(), key->modifiers() & Qt::KeypadModifier) == kKeypadOne) {
            slotsClickAddPGM();
            // Reporting the key as handled keeps the list from also using it, for example to
            // search for an item that begins with 1.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
