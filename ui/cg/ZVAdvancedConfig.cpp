/*
 * Builds a keying page where each parameter is a slider paired with an edit. One table of rows
 * drives it: BuildForm creates each row's controls and stores them there, InitControls then
 * attaches validators and signals, and the handlers find the row again from the signal's sender.
 * The slider is the hub: a committed edit only moves the slider, whose change handler rewrites the
 * edit and sends the value on the event bus.
 */
#include "ui/cg/ZVAdvancedConfig.h"

#include "core/EventManager.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStyleOption>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Row positions in m_rows (form order).
enum { kSimilarity, kSmoothness, kSpill, kOpacity, kContrast, kLuminance, kGamma };

// Indexed by row position in BuildForm, so order and count have to match both the enum and m_rows.
const char* const kLabels[] = {"相似度：", "平滑：", "主色泄露减少：", "不透明度：", "对比度：", "亮度：", "伽马："};

// Turns a slider position into edit text: in a fraction row 35 gives 0.35 and -100 gives -1, while
// an integer row shows 400 as it is.
QString EditText(const ZVAdvancedConfig::Row& row, int value)
{
    return row.fraction ? QString::number(value / 100.0, 'g', 6) : QString::number(value);
}

} // namespace

ZVAdvancedConfig::ZVAdvancedConfig(QWidget* parent) : ZVBaseDlg(parent)
{
    // The order has to match the enum. The third value is the bus index, which is independent of
    // the position: similarity sits at 0 but sends 2. The last is the start value in slider units,
    // so a fraction row would need 50 to start at 0.5.
    m_rows = {
        {"m_pSimilaritySlider", "m_pSimilarityLineEdit", 2, false, 400},
        {"m_pSmoothnessSlider", "m_pSmoothnessLineEdit", 1, false, 80},
        {"m_pKeyColorReduceSlider", "m_pKeyColorReduceLineEdit", 4, false, 100},
        {"m_pTransparencySlider", "m_pTransparencyLineEdit", 3, false, 100},
        {"m_pContrastSlider", "m_pContrastLineEdit", 7, true, 0},
        {"m_pLuminanceSlider", "m_pLuminanceLineEdit", 0, true, 0},
        {"m_pGammaSlider", "m_pGammaLineEdit", 5, true, 0},
    };
    BuildForm();
    InitControls();
}

ZVAdvancedConfig::~ZVAdvancedConfig() = default;

void ZVAdvancedConfig::paintEvent(QPaintEvent*)
{
    // Lets the style sheet paint the frameless page's background.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void ZVAdvancedConfig::BuildForm()
{
    setObjectName(QStringLiteral("ZVAdvancedConfig"));
    setWindowTitle(QStringLiteral("ZVAdvancedConfig"));
    resize(395, 327);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuildTitle());

    m_pWidgetContent = new QWidget(this);
    m_pWidgetContent->setObjectName(QStringLiteral("m_pWidgetContent"));
    m_pWidgetContent->setStyleSheet(QStringLiteral("QWidget#m_pWidgetContent{background-color:#636363;}"));
    auto* content = new QVBoxLayout(m_pWidgetContent);
    content->setContentsMargins(20, 22, 20, 22);
    auto* box = new QGroupBox(QStringLiteral("参数调整"), m_pWidgetContent);
    box->setObjectName(QStringLiteral("groupBox"));
    box->setStyleSheet(QStringLiteral(
        "QGroupBox#groupBox{color:#cbcbcb;font:bold 15px \"宋体\";border:1px solid #4F4F4F;border-radius:4px;"
        "margin-top:10px;padding-top:8px;}"
        "QGroupBox#groupBox::title{subcontrol-origin:margin;left:10px;padding:0 3px;}"));
    // Becomes box->layout(), which BuildRow casts to QVBoxLayout, so it has to exist before the
    // first row is built.
    new QVBoxLayout(box);
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool fraction = m_rows[i].fraction;
        // Integer rows run from 1 to 1000, except opacity, which ends at 100; fraction rows run
        // from -100 to 100, meaning -1 to 1.
        const int maximum = i == kOpacity ? 100 : (fraction ? 100 : 1000);
        BuildRow(box, QString::fromUtf8(kLabels[i]), m_rows[i], fraction ? -100 : 1, maximum);
    }
    content->addWidget(box);
    layout->addWidget(m_pWidgetContent);

    // Edits first, then the close button, then the sliders.
    const int order[] = {kLuminance, kSmoothness, kSimilarity, kOpacity, kSpill};
    QWidget* previous = nullptr;
    auto chain = [&](QWidget* w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (int i : order)
        chain(m_rows[i].pEdit);
    chain(m_pCloseButton);
    for (int i : order)
        chain(m_rows[i].pSlider);
}

QWidget* ZVAdvancedConfig::BuildTitle()
{
    m_pWidgetTitle = new QWidget(this);
    m_pWidgetTitle->setObjectName(QStringLiteral("m_pWidgetTitle"));
    m_pWidgetTitle->setFixedHeight(33);
    m_pWidgetTitle->setStyleSheet(QStringLiteral("QWidget#m_pWidgetTitle{background-color:#535353;}"));
    auto* row = new QHBoxLayout(m_pWidgetTitle);
    row->setContentsMargins(14, 0, 6, 0);
    m_pTitleLabel = new QLabel(QStringLiteral("高级设置"), m_pWidgetTitle);
    m_pTitleLabel->setObjectName(QStringLiteral("m_pTitleLabel"));
    m_pTitleLabel->setStyleSheet(QStringLiteral("color:#ffffff;font:15px \"宋体\";"));
    row->addWidget(m_pTitleLabel);
    row->addStretch();
    m_pCloseButton = new QPushButton(m_pWidgetTitle);
    m_pCloseButton->setObjectName(QStringLiteral("m_pCloseButton"));
    m_pCloseButton->setFixedSize(26, 26);
    m_pCloseButton->setFlat(true);
    // Keeps Enter in an edit, which commits the typed value, from also pressing this button as the
    // dialog's default.
    m_pCloseButton->setAutoDefault(false);
    m_pCloseButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);}"
        "QPushButton:hover{background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"));
    row->addWidget(m_pCloseButton);
    connect(m_pCloseButton, &QPushButton::clicked, this, &QDialog::reject);
    return m_pWidgetTitle;
}

void ZVAdvancedConfig::BuildRow(QGroupBox* box, const QString& label, Row& row, int minimum, int maximum)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(13);
    auto* caption = new QLabel(label, box);
    caption->setMinimumWidth(105);
    caption->setStyleSheet(QStringLiteral("color:#cbcbcb;font:15px \"宋体\";"));
    line->addWidget(caption);

    row.pSlider = new QSlider(Qt::Horizontal, box);
    row.pSlider->setObjectName(QString::fromLatin1(row.slider));
    row.pSlider->setFixedWidth(150);
    // The range has to come before the value because QSlider clamps: within its default 0 to 99, a
    // start value of 400 would become 99. InitControls connects the signals later, so setting the
    // value here sends nothing.
    row.pSlider->setRange(minimum, maximum);
    row.pSlider->setValue(row.startValue);
    // One step is 0.01 and a page step 0.1 in the displayed value.
    if (row.fraction) {
        row.pSlider->setSingleStep(1);
        row.pSlider->setPageStep(10);
    }
    row.pSlider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal{height:4px;background:#3a3a3a;border-radius:2px;}"
        "QSlider::sub-page:horizontal{background:#FF6927;border-radius:2px;}"
        "QSlider::handle:horizontal{image:url(:/ZVCorvanta/Resources/studio418.png);width:14px;margin:-5px 0;"
        "background:#cbcbcb;border-radius:7px;}"));
    line->addWidget(row.pSlider);

    row.pEdit = new QLineEdit(EditText(row, row.startValue), box);
    row.pEdit->setObjectName(QString::fromLatin1(row.edit));
    // Replaces the plain 0 that EditText gives for the start value; once the slider moves, texts
    // come from EditText again.
    if (row.fraction)
        row.pEdit->setText(QStringLiteral("0.0"));
    row.pEdit->setFixedSize(52, 24);
    row.pEdit->setAlignment(Qt::AlignCenter);
    row.pEdit->setStyleSheet(QStringLiteral(
        "QLineEdit{color:#cbcbcb;background-color:#3a3a3a;font:12px \"宋体\";border:1px solid #4F4F4F;}"));
    line->addWidget(row.pEdit);
    line->addStretch();
    static_cast<QVBoxLayout*>(box->layout())->addLayout(line);
}

void ZVAdvancedConfig::InitControls()
{
    // Shared by the fraction rows and owned by the page. It accepts 0, 1, -1 and an optionally
    // signed 0. with up to three decimals, so -0.25 passes and 1.5 does not. Integer rows need one
    // each, since the upper limit follows their slider.
    auto* fraction = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[-]{0,1}0\\.\\d{0,3}|0|1|-1$")), this);
    const int order[] = {kLuminance, kSmoothness, kSimilarity, kOpacity, kSpill, kGamma, kContrast};
    for (int i : order) {
        Row& row = m_rows[i];
        if (row.fraction)
            row.pEdit->setValidator(fraction);
        else
            row.pEdit->setValidator(new QIntValidator(1, row.pSlider->maximum(), row.pEdit));
        // Passing this as the context object is what lets sender() in the handlers return the
        // control that fired.
        connect(row.pEdit, &QLineEdit::editingFinished, this, [this] { OnEditFinished(); });
        connect(row.pSlider, &QSlider::valueChanged, this, [this](int v) { OnSliderValueChanged(v); });
    }
}

ZVAdvancedConfig::Row* ZVAdvancedConfig::RowOf(QObject* source)
{
    // A null source would otherwise match a row whose control pointers are still null.
    if (!source)
        return nullptr;
    for (Row& row : m_rows) {
        if (row.pSlider == source || row.pEdit == source)
            return &row;
    }
    return nullptr;
}

void ZVAdvancedConfig::OnSliderValueChanged(int value)
{
    Row* row = RowOf(sender());
    if (!row)
        return;
    // setText does not emit editingFinished, so this update cannot loop back into OnEditFinished.
    row->pEdit->setText(EditText(*row, value));
    const double sent = row->fraction ? value / 100.0 : double(value);
    emit EventManager::instance()->NotifyKeyMattingParam(row->busIndex, sent);
}

void ZVAdvancedConfig::OnEditFinished()
{
    Row* row = RowOf(sender());
    if (!row)
        return;
    const QString text = row->pEdit->text();
    // A tiny nudge away from zero before truncating, so 0.29 gives 29 and not 28 (0.29 * 100 is
    // 28.999... in binary floating point).
    const double scaled = text.toDouble() * 100.0;
    // The nudge takes the sign of the value, so -0.29 gives -29 just as 0.29 gives 29. A third
    // decimal is cut off, not rounded: 0.295 gives 29.
    const int value = row->fraction ? int(std::trunc(scaled + std::copysign(1e-9, scaled))) : text.toInt();
    row->pSlider->setValue(value);
}

// Moving a slider updates its edit and sends the value, but only if the position changes. The edit
// is therefore also set directly, which clears uncommitted text in a row already at its start.
// Writing the raw start value suits fraction rows only because theirs is 0. The closing index 8
// belongs to no row.
void ZVAdvancedConfig::ResetParams()
{
    const int order[] = {kLuminance, kSmoothness, kSimilarity, kOpacity, kSpill, kGamma, kContrast};
    for (int i : order) {
        Row& row = m_rows[i];
        row.pSlider->setValue(row.startValue);
        row.pEdit->setText(QString::number(row.startValue));
    }
    emit EventManager::instance()->NotifyKeyMattingParam(8, 0.0);
}
