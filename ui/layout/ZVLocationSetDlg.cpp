/*
 * Turns three sliders into a position and size held as fractions, and announces them as one
 * record. A slider move runs the matching slot, which stores the fraction, updates the line edit
 * and calls Announce. SetLocation and SetPosition set the sliders from code; they cut the slider
 * connections meanwhile, so that moving a slider does not run its slot as well. Every
 * DisconnectSliders is therefore paired with a ConnectSliders.
 */
#include "ui/layout/ZVLocationSetDlg.h"

#include "shell/ZvDialogParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

constexpr int kSteps = 1000;

const char* const kSliderLook =
    "QSlider::groove:horizontal{height:4px;background:#4d4d4d;border-radius:2px;}"
    "QSlider::sub-page:horizontal{background:rgb(255,100,32);border-radius:2px;}"
    "QSlider::handle:horizontal{width:16px;margin:-8px 0;image:url(:/ZVCorvanta/Resources/studio418.png);}";

QString Shown(double value)
{
    // Six significant digits hide the float rounding from Fraction: slider value 333 shows as
    // 0.333, and 1000 as 1.
    return QString::number(value, 'g', 6);
}

} // namespace

ZVLocationSetDlg::ZVLocationSetDlg(QWidget* parent, int nType, int nIndex, bool hideSize)
    : ZVBaseDlg(parent), m_nType(nType), m_nIndex(nIndex), m_bHideSize(hideSize)
{
    BuildForm();
    // Fill the line edits before anything listens, so construction announces nothing.
    setPosXLineEditTextSlot(0);
    setPosYLineEditTextSlot(0);
    setSizeLineEditTextSlot(kSteps);
    // Moved before ConnectSliders, otherwise this change would run the size slot a second time.
    m_pSizeSlider->setValue(kSteps);
    ConnectSliders();
    m_dbX = 0.0;
    m_dbY = 0.0;
    m_dbSize = 1.0;
    // The widgets are hidden, not left out, so other methods can use the size pointers without a
    // null test.
    if (hideSize) {
        m_pSizeSlider->hide();
        m_pSizeEdit->hide();
        m_pSizeLabel->hide();
    }
}

ZVLocationSetDlg::~ZVLocationSetDlg() = default;

double ZVLocationSetDlg::Fraction(int value)
{
    return double(float(double(value) / kSteps));
}

void ZVLocationSetDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVLocationSetDlg"));
    resize(382, 196);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QDialog#ZVLocationSetDlg{background-color:#636363;border:2px solid #4d4d4d;}"
                                 "QLabel{color:white;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);
    const ZvDialogParts::TitleStrip title =
        ZvDialogParts::MakeTitleStrip(this, QStringLiteral("locationSetDlgChildWidget"), 30,
                                      QStringLiteral("locationSetLabel"), QStringLiteral("自定义位置设置"),
                                      QStringLiteral("locationSetDlgCloscepushButton"));
    title.close->setCheckable(false);
    outer->addWidget(title.strip);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("m_pWidgetContent"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(20, 22, 20, 22);
    grid->setVerticalSpacing(10);
    grid->setHorizontalSpacing(8);
    AddRow(grid, 0, QStringLiteral("posXLabel"), QStringLiteral("posX:"), m_pPosXSlider,
           QStringLiteral("posXHorizontalSlider"), m_pPosXEdit, QStringLiteral("posXLineEdit"), nullptr);
    AddRow(grid, 1, QStringLiteral("label_2"), QStringLiteral("posY:"), m_pPosYSlider,
           QStringLiteral("posYHorizontalSlider"), m_pPosYEdit, QStringLiteral("posYLineEdit"), nullptr);
    AddRow(grid, 2, QStringLiteral("label_3"), QStringLiteral("size:"), m_pSizeSlider,
           QStringLiteral("sizeHorizontalSlider"), m_pSizeEdit, QStringLiteral("sizeLineEdit"), &m_pSizeLabel);
    m_pPosYSlider->setTickPosition(QSlider::TicksBothSides);
    outer->addWidget(content);
}

// Builds one row and hands its slider and line edit back through the references. `label` may be
// null; just the size row asks for its label, because that one may have to be hidden.
void ZVLocationSetDlg::AddRow(QGridLayout* grid, int row, const QString& labelName, const QString& labelText, QSlider*& slider,
                              const QString& sliderName, QLineEdit*& edit, const QString& editName, QLabel** label)
{
    auto* l = new QLabel(labelText, grid->parentWidget());
    l->setObjectName(labelName);
    grid->addWidget(l, row, 0);
    slider = new QSlider(Qt::Horizontal, grid->parentWidget());
    slider->setObjectName(sliderName);
    slider->setRange(0, kSteps);
    slider->setMinimumHeight(30);
    slider->setStyleSheet(QLatin1String(kSliderLook));
    grid->addWidget(slider, row, 1);
    edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(editName);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedSize(62, 28);
    grid->addWidget(edit, row, 2);
    if (label)
        *label = l;
}

// Keeps the handles so that DisconnectSliders can cut exactly these links. Calling it twice
// without a disconnect would run each slot twice per change.
void ZVLocationSetDlg::ConnectSliders()
{
    m_xConnection = connect(m_pPosXSlider, &QSlider::valueChanged, this, &ZVLocationSetDlg::setPosXLineEditTextSlot);
    m_yConnection = connect(m_pPosYSlider, &QSlider::valueChanged, this, &ZVLocationSetDlg::setPosYLineEditTextSlot);
    m_sizeConnection =
        connect(m_pSizeSlider, &QSlider::valueChanged, this, &ZVLocationSetDlg::setSizeLineEditTextSlot);
}

void ZVLocationSetDlg::DisconnectSliders()
{
    disconnect(m_xConnection);
    disconnect(m_yConnection);
    disconnect(m_sizeConnection);
}

void ZVLocationSetDlg::Announce()
{
    InputEvents::CChangeSizeInfo info;
    info.nType = m_nType;
    info.nIndex = m_nIndex;
    info.dbX = m_dbX;
    info.dbY = m_dbY;
    info.dbSize = m_dbSize;
    emit signalChangeSize(info);
}

void ZVLocationSetDlg::setPosXLineEditTextSlot(int value)
{
    // Stored before Announce, which reads the members and not the sliders.
    m_dbX = Fraction(value);
    m_pPosXEdit->setText(Shown(m_dbX));
    Announce();
}

void ZVLocationSetDlg::setPosYLineEditTextSlot(int value)
{
    m_dbY = Fraction(value);
    m_pPosYEdit->setText(Shown(m_dbY));
    Announce();
}

void ZVLocationSetDlg::setSizeLineEditTextSlot(int value)
{
    // With the size hidden, m_dbSize keeps its 1.0 and no record goes out for it.
    if (m_bHideSize)
        return;
    m_dbSize = Fraction(value);
    m_pSizeEdit->setText(Shown(m_dbSize));
    Announce();
}

void ZVLocationSetDlg::SetLocation(int xCorner, int yCorner, double size)
{
    // The slots are called directly because a slider already at the wanted value emits nothing,
    // yet a record is due. From (0, 0, 1), SetLocation(1, 0, 0.25) sends (1, 0, 1), (1, 0, 1) and
    // (1, 0, 0.25).
    DisconnectSliders();
    if (xCorner == 0 || xCorner == 1) {
        const int v = xCorner * kSteps;
        setPosXLineEditTextSlot(v);
        m_pPosXSlider->setValue(v);
    }
    if (yCorner == 0 || yCorner == 1) {
        const int v = yCorner * kSteps;
        setPosYLineEditTextSlot(v);
        m_pPosYSlider->setValue(v);
    }
    if (size >= 0) {
        const int v = int(size * kSteps);
        setSizeLineEditTextSlot(v);
        m_pSizeSlider->setValue(v);
    }
    ConnectSliders();
}

void ZVLocationSetDlg::SetPosition(double x, double y, double size)
{
    // Clamps first, then rounds: 0.3338 becomes 334, -0.2 becomes 0 and 1.7 becomes 1000.
    const auto steps = [](double fraction) { return qRound(qBound(0.0, fraction, 1.0) * kSteps); };
    DisconnectSliders();
    const int vx = steps(x);
    const int vy = steps(y);
    // Written to the members directly, not through the slot, which would send a record per
    // coordinate.
    m_dbX = Fraction(vx);
    m_pPosXEdit->setText(Shown(m_dbX));
    m_pPosXSlider->setValue(vx);
    m_dbY = Fraction(vy);
    m_pPosYEdit->setText(Shown(m_dbY));
    m_pPosYSlider->setValue(vy);
    if (!m_bHideSize) {
        const int vs = steps(size);
        m_dbSize = Fraction(vs);
        m_pSizeEdit->setText(Shown(m_dbSize));
        m_pSizeSlider->setValue(vs);
    }
    ConnectSliders();
    // Sent once all values are in place, so a listener does not see a new x with an old y.
    Announce();
}
