/*
 * Keeps one overlay record for the clock, m_stCGInfo, and sends it again whenever the operator
 * changes place, format, font or bus. The place buttons and the position dialog only set
 * m_nPosition; SendToTargets then measures the text, turns the position into pixels and passes the
 * record on with the state of the two check boxes. The boxes themselves send a show or take-off
 * record for their own bus as they change. Text size and position are derived again before each
 * show, so the font, format and media size of that moment count.
 */
#include "ui/cg/ZVCkockTabChildWidget.h"

#include "core/ZvProjectModel.h"
#include "ui/cg/CFont_Config.h"

#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMutexLocker>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/layout/ZVLocationSetDlg.h"
#include "ui/cg/ZvLocalOverlaySend.h"

namespace {

// Gap between the clock and the picture's edges for the four corner positions; a custom position
// does not use it.
constexpr int kMargin = 10;

// Without a project model the result is QSize(), which is -1 by -1 and not 0 by 0.
QSize MediaSize()
{
    if (ZvProjectModel* model = ZvProjectModel::Instance())
        return QSize(model->GetMedia().GetWidth(), model->GetMedia().GetHeight());
    return QSize();
}

QPushButton* PlaceButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(72, 30);
    return button;
}

// The object name is also the selector in the style sheet, so name has to be the one PlaceButton
// sets. With m_pbUserDefine and studio103.png the rule reads QPushButton#m_pbUserDefine with that
// file as its image.
QPushButton* IconButton(QWidget* parent, const QString& name, const QString& tip, const QString& icon)
{
    auto* button = PlaceButton(parent, name, QString());
    button->setToolTip(tip);
    button->setStyleSheet(QStringLiteral("QPushButton#%1{image:url(:/ZVCorvanta/Resources/%2);}").arg(name, icon));
    return button;
}

} // namespace

// BuildForm has to run first, because the later steps use the combo box, the buttons and the check
// boxes it creates. The constructor fills the record but sends nothing; the first record goes out
// when a slot runs.
ZVCkockTabChildWidget::ZVCkockTabChildWidget(QWidget* parent) : QWidget(parent)
{
    m_stCGInfo.nCGType = 0;
    BuildForm();
    // The pair (1, 1) names this page as the dialog's owner; slotinputChangeSize checks for the
    // same pair.
    auto* location = new ZVLocationSetDlg(this, 1, 1, true);
    location->setFixedHeight(location->height() - 40);
    connect(location, &ZVLocationSetDlg::signalChangeSize, this, &ZVCkockTabChildWidget::slotinputChangeSize);
    m_pLocationSetDlg = location;
    m_cbTimeType->setView(new QListView(m_cbTimeType));
    // Format 2, time only, applies when there is no project model to ask.
    int clockType = 2;
    if (ZvProjectModel* model = ZvProjectModel::Instance())
        clockType = model->GetClockType();
    m_cbTimeType->setCurrentIndex(clockType);
    m_stCGInfo.nClockType = clockType;
    m_nPosition = 0;
    m_stCGInfo.nCGIndex = 0;

    ZvSubtitleConfig style;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        // The style is copied under the project mutex and the lock ends with this block, so the
        // record is filled from the copy without holding it. Without a model the
        // default-constructed style is used.
        QMutexLocker lock(&model->ProjectMutex());
        style = model->GetSurface().GetClockSubtitle();
    }
    m_stCGInfo.strFontColor = style.Color;
    m_stCGInfo.strFontName = style.Name;
    m_stCGInfo.bBold = style.Bold;
    m_stCGInfo.bItalic = style.Italic;
    m_stCGInfo.nFontSize = style.Size;

    connect(m_pbLeftTop, &QPushButton::clicked, this, &ZVCkockTabChildWidget::SlotLeftTop);
    connect(m_pbRightTop, &QPushButton::clicked, this, &ZVCkockTabChildWidget::SlotRightTop);
    connect(m_pbLeftBottom, &QPushButton::clicked, this, &ZVCkockTabChildWidget::SlotLeftBottom);
    connect(m_pbRightBottom, &QPushButton::clicked, this, &ZVCkockTabChildWidget::SlotRightBottom);
    connect(m_pbUserDefine, &QPushButton::clicked, this, &ZVCkockTabChildWidget::SlotUserDefine);
    connect(m_pbSettingButton, &QPushButton::clicked, this, &ZVCkockTabChildWidget::SlotSetting);
    connect(m_pbApply, &QPushButton::clicked, this, &ZVCkockTabChildWidget::SlotApply);
    connect(PGMCheckBox, &QCheckBox::stateChanged, this, &ZVCkockTabChildWidget::SlotPGMCheckBox);
    connect(PVMCheckBox, &QCheckBox::stateChanged, this, &ZVCkockTabChildWidget::SlotPVMCheckBox);
}

ZVCkockTabChildWidget::~ZVCkockTabChildWidget()
{
    // No take-off records while the page is torn down.
    disconnect(PGMCheckBox, nullptr, this, nullptr);
    disconnect(PVMCheckBox, nullptr, this, nullptr);
}

// Creates the controls and their layout only; the constructor makes the connections. The format
// combo box is not connected to a slot, so a new choice waits for the apply button.
void ZVCkockTabChildWidget::BuildForm()
{
    setObjectName(QStringLiteral("ZVCkockTabChildWidget"));
    resize(663, 354);
    // A QWidget subclass needs this attribute for Qt to paint the background given in the style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#ZVCkockTabChildWidget\n{\n\tbackground: #343434;\n}"
                                 "QCheckBox,QLabel{color:#b7b7b7;}"
                                 "QPushButton{color:#b7b7b7;background:#3a3a3a;border:1px solid #2a2a2a;}"
                                 "QPushButton:pressed{color:#ff6420;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 30, 30, 30);
    outer->setSpacing(20);

    auto* buses = new QHBoxLayout;
    buses->setSpacing(20);
    PGMCheckBox = new QCheckBox(QStringLiteral("PGM"), this);
    PGMCheckBox->setObjectName(QStringLiteral("PGMCheckBox"));
    PVMCheckBox = new QCheckBox(QStringLiteral("PVW"), this);
    PVMCheckBox->setObjectName(QStringLiteral("PVMCheckBox"));
    buses->addWidget(PGMCheckBox);
    buses->addWidget(PVMCheckBox);
    buses->addStretch();
    outer->addLayout(buses);

    auto* places = new QHBoxLayout;
    places->setSpacing(0);
    m_pbLeftTop = PlaceButton(this, QStringLiteral("m_pbLeftTop"), QStringLiteral("左上角"));
    m_pbRightTop = PlaceButton(this, QStringLiteral("m_pbRightTop"), QStringLiteral("右上角"));
    m_pbLeftBottom = PlaceButton(this, QStringLiteral("m_pbLeftBottom"), QStringLiteral("左下角"));
    m_pbRightBottom = PlaceButton(this, QStringLiteral("m_pbRightBottom"), QStringLiteral("右下角"));
    m_pbUserDefine = IconButton(this, QStringLiteral("m_pbUserDefine"), QStringLiteral("自定义"), QStringLiteral("studio103.png"));
    m_pbSettingButton = IconButton(this, QStringLiteral("m_pbSettingButton"), QStringLiteral("设置"), QStringLiteral("navigationbaricon/studio170.png"));
    for (QPushButton* b : {m_pbLeftTop, m_pbRightTop, m_pbLeftBottom, m_pbRightBottom, m_pbUserDefine, m_pbSettingButton})
        places->addWidget(b);
    places->addStretch();
    outer->addLayout(places);

    auto* format = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("时间格式"), this);
    label->setObjectName(QStringLiteral("label"));
    m_cbTimeType = new QComboBox(this);
    m_cbTimeType->setObjectName(QStringLiteral("m_cbTimeType"));
    m_cbTimeType->setMinimumWidth(160);
    m_cbTimeType->setToolTip(QStringLiteral("预设时间格式"));
    // The order of the items is the format number: the index goes unchanged into nClockType and
    // from there to ClockPattern. Inserting or moving an item means changing ClockPattern as well.
    m_cbTimeType->addItems({QStringLiteral("年-月-日 时：分：秒"), QStringLiteral("年-月-日"), QStringLiteral("时：分：秒")});
    m_pbApply = new QPushButton(QStringLiteral("应用"), this);
    m_pbApply->setObjectName(QStringLiteral("m_pbApply"));
    m_pbApply->setFixedSize(72, 30);
    format->addWidget(label);
    format->addWidget(m_cbTimeType);
    format->addWidget(m_pbApply);
    format->addStretch();
    outer->addLayout(format);
    outer->addStretch();
}

QString ZVCkockTabChildWidget::ClockPattern(int clockType)
{
    switch (clockType) {
    case 1: return QStringLiteral("yyyy-MM-dd");
    case 2: return QStringLiteral("HH:mm:ss");
    default: return QStringLiteral("yyyy-MM-dd HH:mm:ss");
    }
}

// Takes the size from the current time written in the chosen format and font, as the corners on
// the right and at the bottom depend on it. The extra space at the end makes the measured width
// slightly larger than the text. Format, font name, size, weight and slant must be in the record
// before this runs.
void ZVCkockTabChildWidget::MeasureClockText()
{
    const QString text = QDateTime::currentDateTime().toString(ClockPattern(m_stCGInfo.nClockType)) + QLatin1Char(' ');
    QFont font(m_stCGInfo.strFontName, m_stCGInfo.nFontSize);
    font.setWeight(m_stCGInfo.bBold ? 75 : 50);
    font.setItalic(m_stCGInfo.bItalic);
    const QFontMetrics metrics(font);
    m_stCGInfo.nWidth = metrics.horizontalAdvance(text);
    m_stCGInfo.nHeight = metrics.height();
}

// Positions are 0 top left, 1 top right, 2 bottom left, 3 bottom right; other values, in practice
// 4, use the custom point. For a 1920 x 1080 picture and a clock measuring 300 x 40, position 3
// gives x = 1920 - 300 - 10 = 1610 and y = 1080 - 40 - 10 = 1030.
void ZVCkockTabChildWidget::PlaceClock(int position)
{
    const QSize media = MediaSize();
    // Must come before w and h are read, or the place would be worked out from the size of the
    // previous font or format.
    MeasureClockText();
    const int w = m_stCGInfo.nWidth;
    const int h = m_stCGInfo.nHeight;
    switch (position) {
    case 0: m_stCGInfo.ptPos = QPoint(kMargin, kMargin); break;
    case 1: m_stCGInfo.ptPos = QPoint(media.width() - w - kMargin, kMargin); break;
    case 2: m_stCGInfo.ptPos = QPoint(kMargin, media.height() - h - kMargin); break;
    case 3: m_stCGInfo.ptPos = QPoint(media.width() - w - kMargin, media.height() - h - kMargin); break;
    default: m_stCGInfo.ptPos = QPoint(m_nCustomX, m_nCustomY); break;
    }
}

// Sends the record as it stands, without measuring or placing, so a caller that shows the clock
// calls PlaceClock first.
void ZVCkockTabChildWidget::Send(bool programme, bool show)
{
    SendLocalOverlay(m_stCGInfo, programme, show);
}

void ZVCkockTabChildWidget::SendToTargets()
{
    PlaceClock(m_nPosition);
    ShowLocalOverlayOn(m_stCGInfo, PGMCheckBox->isChecked(), PVMCheckBox->isChecked());
}

// Works through the boxes' stateChanged signals: a box that is already unchecked does not change
// and sends nothing. The chosen place, font and format stay.
void ZVCkockTabChildWidget::ResetTargets()
{
    PGMCheckBox->setChecked(false);
    PVMCheckBox->setChecked(false);
}

// Each corner button stores its position before sending, so the choice also holds for a bus that
// is checked later.
void ZVCkockTabChildWidget::SlotLeftTop() { m_nPosition = 0; SendToTargets(); }
void ZVCkockTabChildWidget::SlotRightTop() { m_nPosition = 1; SendToTargets(); }
void ZVCkockTabChildWidget::SlotLeftBottom() { m_nPosition = 2; SendToTargets(); }
void ZVCkockTabChildWidget::SlotRightBottom() { m_nPosition = 3; SendToTargets(); }

// Placing is done on checking because the format, font or media size may have changed since the
// last send. A take-off record keeps the last place.
void ZVCkockTabChildWidget::SlotPGMCheckBox(int state)
{
    if (state == Qt::Checked) {
        PlaceClock(m_nPosition);
        Send(true, true);
    } else if (state == Qt::Unchecked) {
        Send(true, false);
    }
}

void ZVCkockTabChildWidget::SlotPVMCheckBox(int state)
{
    if (state == Qt::Checked) {
        PlaceClock(m_nPosition);
        Send(false, true);
    } else if (state == Qt::Unchecked) {
        Send(false, false);
    }
}

// Copies the chosen format into both the record and the project model, then sends. The width
// changes with the format, and SendToTargets measures again, so a clock on the right keeps its gap
// to the edge.
void ZVCkockTabChildWidget::SlotApply()
{
    m_stCGInfo.nClockType = m_cbTimeType->currentIndex();
    if (ZvProjectModel* model = ZvProjectModel::Instance())
        model->SetClockType(m_stCGInfo.nClockType);
    SendToTargets();
}

// The font fields are taken over only when the dialog is accepted. The record is sent in both
// cases, after a cancel with the old font.
void ZVCkockTabChildWidget::SlotSetting()
{
    CFont_Config dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        m_stCGInfo.strFontName = dialog.m_stFontInfo.strFontName;
        m_stCGInfo.bBold = dialog.m_stFontInfo.bBold;
        m_stCGInfo.bItalic = dialog.m_stFontInfo.bItalic;
        m_stCGInfo.nFontSize = dialog.m_stFontInfo.nFontSize;
        m_stCGInfo.strFontColor = dialog.m_stFontInfo.strFontColor;
    }
    SendToTargets();
}

// The result of exec is not used; the chosen place arrives through signalChangeSize in
// slotinputChangeSize.
void ZVCkockTabChildWidget::SlotUserDefine()
{
    if (m_pLocationSetDlg)
        m_pLocationSetDlg->exec();
}

// Turns fractions of the picture into pixels: 0.25 and 0.5 on 1920 x 1080 give 480 and 540. The
// pixels are stored, not the fractions, so a custom place stays at the same pixels if the media
// size changes, while the corners are worked out anew. The dialog's scale is not used for the
// clock.
void ZVCkockTabChildWidget::slotinputChangeSize(const InputEvents::CChangeSizeInfo& info)
{
    if (info.nType != 1 || info.nIndex != 1)
        return;
    const QSize media = MediaSize();
    m_nCustomX = int(media.width() * info.dbX);
    m_nCustomY = int(media.height() * info.dbY);
    // Position 4 makes PlaceClock take its default branch, which reads the custom point just
    // stored.
    m_nPosition = 4;
    SendToTargets();
}

// Toggles the box instead of sending directly, so the form and the bus stay in step through
// SlotPGMCheckBox.
void ZVCkockTabChildWidget::slotClock()
{
    PGMCheckBox->toggle();
}
