/*
 * Edits a channel layer's number, picture resolution and crop rectangle in a form beside a paint
 * area. InitFromChannel loads the layer's settings; typed crop values then travel by signal to the
 * paint widget, and the rectangle it reports comes back through slotClippintRect. The paint widget
 * holds the working rectangle and size, so slotApply reads both from there, not from the crop
 * fields, and writes them to the layer. The layer passed in must not be null and must stay alive
 * while the dialog uses it.
 */
#include "ui/layout/ZVScreenClipingDlg.h"

#include "cg/ZVCGChannel.h"
#include "ui/layout/ZVPaintWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLineEdit* Edit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFrame(false);
    return edit;
}

QFrame* Line(QWidget* parent, const QString& name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The order matters: BuildForm creates the widgets that the later lines use, the paint widget must
// exist before it is connected, and the channel list must be filled before InitFromChannel selects
// an entry in it.
ZVScreenClipingDlg::ZVScreenClipingDlg(ZVCGChannel* item, QWidget* parent)
    : ZVCGBaseDlg(parent, 1), m_pChannelItem(item)
{
    BuildForm();
    // Digits only, so no minus sign can be entered. QLineEdit emits editingFinished only for
    // acceptable text, so an emptied crop field sends nothing to the paint widget.
    auto* digits = new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), this);
    for (QLineEdit* edit : {m_uiX, m_uiY, m_uiWidth, m_uiHeight})
        edit->setValidator(digits);
    // A resolution builds a placeholder picture of that size: 1 to 8192 pixels each way.
    for (QLineEdit* edit : {m_uiResolutionW, m_uiResolutionH})
        edit->setValidator(new QIntValidator(1, kLargestSide, edit));
    SetTitleBar(m_pTitleBar);
    setWindowFlags(Qt::FramelessWindowHint);

    m_pPaintWidget = new ZVPaintWidget(this);
    m_pSelectArea->addWidget(m_pPaintWidget);

    connect(m_pApply, &QPushButton::clicked, this, &ZVScreenClipingDlg::slotApply);
    connect(m_uiX, &QLineEdit::editingFinished, this, &ZVScreenClipingDlg::slotEditX);
    connect(m_uiY, &QLineEdit::editingFinished, this, &ZVScreenClipingDlg::slotEditY);
    connect(m_uiWidth, &QLineEdit::editingFinished, this, &ZVScreenClipingDlg::slotEditWidth);
    connect(m_uiHeight, &QLineEdit::editingFinished, this, &ZVScreenClipingDlg::slotEditHeight);
    connect(this, &ZVScreenClipingDlg::signalEditPos, m_pPaintWidget, &ZVPaintWidget::MoveRect);
    connect(this, &ZVScreenClipingDlg::signalEditWidthAndHeight, m_pPaintWidget, &ZVPaintWidget::ResizeRect);
    connect(m_pPaintWidget, &ZVPaintWidget::signalClipingRect, this, &ZVScreenClipingDlg::slotClippintRect);
    connect(m_uiResolutionW, &QLineEdit::editingFinished, this, &ZVScreenClipingDlg::slotResolution);
    connect(m_uiResolutionH, &QLineEdit::editingFinished, this, &ZVScreenClipingDlg::slotResolution);
    // clicked comes only from the user's action, so a setChecked call in code does not run
    // slotStartCliping.
    connect(m_uiClipingGroup, &QGroupBox::clicked, this, &ZVScreenClipingDlg::slotStartCliping);
    connect(m_uiClipingReset, &QPushButton::clicked, m_pPaintWidget, &ZVPaintWidget::ResetRect);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::close);
    for (int i = 1; i <= 12; ++i)
        m_uiChannelcomboBox->addItem(QString::number(i));
    InitFromChannel();

    EnableCropEdits(false);
    m_uiClipingReset->setEnabled(true);
}

ZVScreenClipingDlg::~ZVScreenClipingDlg() = default;

// Creates the widgets and layouts but connects nothing. It leaves m_pSelectArea empty; the
// constructor puts the paint widget there.
void ZVScreenClipingDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVScreenClipingDlg"));
    resize(1500, 760);
    setWindowTitle(QStringLiteral("通道设置"));
    setStyleSheet(QStringLiteral(
        "QDialog#ZVScreenClipingDlg{background-color:rgb(99,99,99);color:rgb(183,183,183);border:1px solid black;}"
        "QLabel,QGroupBox{color:rgb(183,183,183);}"
        "QLineEdit{color:rgb(183,183,183);background:rgb(58,58,58);}"
        "QLineEdit:disabled{color:#7f7f7f;background:#494949;}"
        "QComboBox{color:rgb(183,183,183);background:rgb(58,58,58);border:none;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(1, 1, 1, 1);

    m_pTitleBar = new QWidget(this);
    m_pTitleBar->setObjectName(QStringLiteral("m_pTitleBar"));
    m_pTitleBar->setFixedHeight(30);
    m_pTitleBar->setAttribute(Qt::WA_StyledBackground);
    m_pTitleBar->setStyleSheet(QStringLiteral("QWidget#m_pTitleBar{background-color:rgb(83,83,83);}"));
    auto* title = new QHBoxLayout(m_pTitleBar);
    title->setContentsMargins(10, 0, 4, 0);
    title->addWidget(new QLabel(QStringLiteral("通道设置"), m_pTitleBar));
    title->addStretch();
    m_pClose = new QPushButton(m_pTitleBar);
    m_pClose->setObjectName(QStringLiteral("m_pClose"));
    m_pClose->setFixedSize(26, 26);
    m_pClose->setFocusPolicy(Qt::NoFocus);
    m_pClose->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;image:url(:/ZVLive_Studio/Resources/common/Close_1.png);}"
        "QPushButton:hover{image:url(:/ZVLive_Studio/Resources/common/Close_2.png);}"));
    title->addWidget(m_pClose);
    outer->addWidget(m_pTitleBar);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // The content widget grows with the viewport, and the layout's alignment below keeps a smaller
    // picture at the top left instead of letting it drift to the middle.
    scrollArea->setWidgetResizable(true);
    auto* content = new QWidget(scrollArea);
    m_pSelectArea = new QHBoxLayout(content);
    m_pSelectArea->setObjectName(QStringLiteral("m_pSelectArea"));
    m_pSelectArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrollArea->setWidget(content);
    body->addWidget(scrollArea, 1);
    body->addWidget(BuildSidePanel());
    outer->addLayout(body, 1);
}

QWidget* ZVScreenClipingDlg::BuildSidePanel()
{
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("sidePanel"));
    side->setMinimumWidth(150);
    side->setMaximumWidth(160);
    side->setAttribute(Qt::WA_StyledBackground);
    side->setStyleSheet(QStringLiteral("QWidget#sidePanel{background-color:rgb(83,83,83);}"));
    auto* column = new QVBoxLayout(side);
    column->setSpacing(6);
    column->setContentsMargins(5, 20, 5, 5);
    auto* section = new QLabel(QStringLiteral("通道属性："), side);
    section->setFont(QFont(QStringLiteral("宋体"), 12));
    column->addWidget(section);

    auto* properties = new QFormLayout;
    m_uiChannelcomboBox = new QComboBox(side);
    m_uiChannelcomboBox->setObjectName(QStringLiteral("m_uiChannelcomboBox"));
    m_uiChannelcomboBox->setFixedSize(52, 23);
    m_uiChannelcomboBox->setFrame(false);
    m_uiChannelcomboBox->setView(new QListView(m_uiChannelcomboBox));
    m_uiResolutionW = Edit(side, QStringLiteral("m_uiResolutionW"));
    m_uiResolutionW->setMinimumWidth(55);
    m_uiResolutionW->setMaximumWidth(72);
    m_uiResolutionH = Edit(side, QStringLiteral("m_uiResolutionH"));
    m_uiResolutionH->setMinimumWidth(35);
    m_uiResolutionH->setMaximumWidth(72);
    properties->addRow(QStringLiteral("通道ID："), m_uiChannelcomboBox);
    properties->addRow(QStringLiteral("宽："), m_uiResolutionW);
    properties->addRow(QStringLiteral("高："), m_uiResolutionH);
    column->addLayout(properties);
    column->addWidget(Line(side, QStringLiteral("line")));

    m_uiClipingGroup = new QGroupBox(QStringLiteral("裁减:"), side);
    m_uiClipingGroup->setObjectName(QStringLiteral("m_uiClipingGroup"));
    // A checkable QGroupBox disables its children while it is unchecked, which is why the reset
    // button is enabled again in several places.
    m_uiClipingGroup->setCheckable(true);
    m_uiClipingGroup->setChecked(false);
    auto* crop = new QFormLayout(m_uiClipingGroup);
    m_uiX = Edit(m_uiClipingGroup, QStringLiteral("m_uiX"));
    m_uiY = Edit(m_uiClipingGroup, QStringLiteral("m_uiY"));
    m_uiWidth = Edit(m_uiClipingGroup, QStringLiteral("m_uiWidth"));
    m_uiHeight = Edit(m_uiClipingGroup, QStringLiteral("m_uiHeight"));
    for (QLineEdit* edit : {m_uiX, m_uiY, m_uiWidth, m_uiHeight}) {
        edit->setMinimumHeight(20);
        edit->setMaximumHeight(23);
    }
    crop->addRow(QStringLiteral("起点（X） "), m_uiX);
    crop->addRow(QStringLiteral("起点（Y） "), m_uiY);
    crop->addRow(QStringLiteral("宽(px)"), m_uiWidth);
    crop->addRow(QStringLiteral("高(px)"), m_uiHeight);
    m_uiClipingReset = new QPushButton(QStringLiteral("重置"), m_uiClipingGroup);
    m_uiClipingReset->setObjectName(QStringLiteral("m_uiClipingReset"));
    m_uiClipingReset->setMaximumSize(74, 25);
    m_uiClipingReset->setFocusPolicy(Qt::NoFocus);
    crop->addRow(m_uiClipingReset);
    column->addWidget(m_uiClipingGroup);
    column->addWidget(Line(side, QStringLiteral("line_2")));
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    m_pCancel = new QPushButton(QStringLiteral("取消"), side);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    m_pApply = new QPushButton(QStringLiteral("应用"), side);
    m_pApply->setObjectName(QStringLiteral("m_pApply"));
    for (QPushButton* b : {m_pCancel, m_pApply}) {
        b->setMinimumSize(70, 30);
        b->setMaximumSize(72, 30);
        // Without focus on click, pressing these buttons does not end the editing of a field, so
        // slotApply reads the resolution fields itself.
        b->setFocusPolicy(Qt::NoFocus);
    }
    m_pCancel->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;background:#7A7A7A;border:none;}"));
    m_pApply->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;background:#ff5500;border:none;}"));
    buttons->addWidget(m_pCancel);
    buttons->addWidget(m_pApply);
    column->addLayout(buttons);
    return side;
}

// Loads the paint widget first, then the fields. The four crop fields are not written here;
// slotClippintRect fills them when the paint widget reports a rectangle.
void ZVScreenClipingDlg::InitFromChannel()
{
    const QRect crop = m_pChannelItem->GetClipRect();
    const QSize resolution = m_pChannelItem->GetResolution();
    m_pPaintWidget->SetResolution(resolution, crop);
    m_uiResolutionW->setText(QString::number(resolution.width()));
    m_uiResolutionH->setText(QString::number(resolution.height()));
    // Channel 3 selects index 2. A channel of 0 gives index -1, which means no selection, and
    // slotApply would turn that back into 0.
    m_uiChannelcomboBox->setCurrentIndex(m_pChannelItem->GetChannel() - 1);
}

void ZVScreenClipingDlg::EnableCropEdits(bool enabled)
{
    for (QLineEdit* edit : {m_uiX, m_uiY, m_uiWidth, m_uiHeight})
        edit->setEnabled(enabled);
}

void ZVScreenClipingDlg::slotStartCliping(bool checked)
{
    m_pPaintWidget->SetClipingEnabled(checked);
    // The constructor disabled these fields explicitly, and a QGroupBox does not enable such
    // children when it is ticked, so they are switched here.
    EnableCropEdits(checked);
    // Unticking has just disabled the reset button along with the group's other children, so it is
    // enabled again.
    m_uiClipingReset->setEnabled(true);
}

// Shows the rectangle reported by the paint widget. setText does not emit editingFinished, so the
// values are not sent back and no loop starts.
void ZVScreenClipingDlg::slotClippintRect(const QRect& rect)
{
    m_uiX->setText(QString::number(rect.left()));
    m_uiY->setText(QString::number(rect.top()));
    m_uiWidth->setText(QString::number(rect.width()));
    m_uiHeight->setText(QString::number(rect.height()));
}

// Sends both coordinates together, so editing X also passes the current Y. toInt returns 0 for an
// empty field or a number too large for int, such as 99999999999.
void ZVScreenClipingDlg::EmitPos() { emit signalEditPos(m_uiX->text().toInt(), m_uiY->text().toInt()); }
void ZVScreenClipingDlg::EmitSize() { emit signalEditWidthAndHeight(m_uiWidth->text().toInt(), m_uiHeight->text().toInt()); }
void ZVScreenClipingDlg::slotEditX() { EmitPos(); }
void ZVScreenClipingDlg::slotEditY() { EmitPos(); }
void ZVScreenClipingDlg::slotEditWidth() { EmitSize(); }
void ZVScreenClipingDlg::slotEditHeight() { EmitSize(); }

void ZVScreenClipingDlg::slotResolution()
{
    // A side outside 1..8192 (typed but refused by the validator) keeps the current area.
    const int w = m_uiResolutionW->text().toInt();
    const int h = m_uiResolutionH->text().toInt();
    // The check is needed even with the validators, because slotApply calls this directly while a
    // field may hold unfinished text. An empty field reads as 0 and fails the lower bound, 9000
    // fails the upper one, and 1920 by 1080 passes.
    if (w < 1 || h < 1 || w > kLargestSide || h > kLargestSide)
        return;
    m_pPaintWidget->SetResolution(QSize(w, h), QRect());
}

void ZVScreenClipingDlg::slotApply()
{
    // Takes in a resolution still being typed, before the area's size is read below.
    slotResolution();
    const QSize area = m_pPaintWidget->size();
    // Cuts the selection to the picture. With an area of 1920 by 1080, a 300 by 200 rectangle at
    // (1800, 1000) becomes 120 by 80 at the same corner; one wholly outside becomes empty and is
    // stored as a null QRect.
    QRect rect = m_pPaintWidget->GetSelectRect().intersected(QRect(QPoint(0, 0), area));
    if (rect.isEmpty())
        rect = QRect();
    m_clipRect = rect;
    m_pChannelItem->SetClipRect(rect);
    m_pChannelItem->SetChannel(m_uiChannelcomboBox->currentIndex() + 1);
    // The area's size is the last acceptable resolution typed.
    m_uiResolutionW->setText(QString::number(area.width()));
    m_uiResolutionH->setText(QString::number(area.height()));
    m_pChannelItem->SetResolution(area);
    // accept() comes last because it emits accepted(), and listeners must find the layer's new
    // settings in place.
    accept();
}

void ZVScreenClipingDlg::showEvent(QShowEvent* event)
{
    // Centres the dialog on the screen under the cursor, within the area that taskbars leave free.
    // For a 1920 by 1040 area at the origin and a 1500 by 760 dialog, the centres (959, 519) and
    // (749, 379) give the position (210, 140). With the cursor on no screen the position is left
    // alone.
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
        const QRect work = screen->availableGeometry();
        move(work.center() - rect().center());
    }
    InitFromChannel();
    ZVCGBaseDlg::showEvent(event);
    // An unchecked group disables its children when they are polished; "重置" stays usable.
    m_uiClipingReset->setEnabled(true);
}
