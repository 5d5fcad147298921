/*
 * Edits one picture of a layout: its channel, size, position and crop. Slider changes pass through
 * the change slots to EmitUpdate, which sends the full set of values under the picture's role and
 * leaves storing them to the receiver. The channel takes another path: SlotChannelChange writes it
 * straight to the configuration and informs the event bus. Construction depends on order, as
 * template defaults feed the reset buttons and stored values are loaded before the size lock is
 * turned on.
 */
#include "ui/layout/ZVPictureInPictureParamWidget.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "shell/ZVComboBox.h"
#include "ui/layout/HNsNmLayout.h"
#include "ui/layout/VNsNmLayout.h"
#include "ui/layout/ZVDoubleSlider.h"
#include "ui/layout/ZVSlider.h"
#include "ui/layout/ZvPIPModelRules.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"
#include "ui/widgets/ZVLineEdit.h"

#include <QVariant>
#include <QGridLayout>
#include <QGroupBox>
#include <QRegExpValidator>

namespace {

// 0 to 1 and -1 to 1, at most two decimals; what is still being typed ("", "0.", "-") passes.
const char* const kUnitPattern = "1{0,1}|1\\.[0]{0,2}|0\\.[0-9]{0,2}|0{0,1}";
// Accepts "-0.25", "1.00" and a lone "-", and refuses "1.5" and "0.255", so typed text cannot
// leave the range or carry a third decimal.
const char* const kPositionPattern = "-{0,1}|-{0,1}1|-{0,1}1\\.[0]{0,2}|-{0,1}0\\.[0-9]{0,2}|-{0,1}0";

const QString kGroupName = QStringLiteral("ZVPictureInPictureSetWidget_groupBox");

} // namespace

ZVPictureInPictureParamWidget::ZVPictureInPictureParamWidget(QString role, int modelIndex, int style,
                                                             QWidget* parent)
    : QWidget(parent), m_role(std::move(role)), m_modelIndex(modelIndex), m_style(style)
{
    setObjectName(QStringLiteral("ZVPictureInPictureParamWidget"));
    // Must come before the groups are built, since the reset buttons copy their values from
    // m_defaults at that moment.
    InitDefaults();
    m_pCropGroup = BuildCropGroup();
    m_pCropGroup->hide(); // built for its values, never placed on the page
    auto* page = new VNsNmLayout(this);
    page->setContentsMargins(28, 25, 28, 0);
    page->setSpacing(15);
    page->addLayout(BuildChannelRow());
    page->addWidget(BuildSizeGroup());
    page->addWidget(BuildPositionGroup());
    page->addStretch();
    // Connected before loading, so the sliders' change slots already run during LoadFromModel. No
    // outside object can be connected to SignalUpdateData yet, so the half-loaded sets they send
    // reach nobody.
    ConnectSliders();
    m_bXSizeGuard = false;
    m_bYSizeGuard = false;
    LoadFromModel();
    // The lock comes on after loading, or the stored sizes would overwrite one another: 0.5 by 0.3
    // would end as 0.3 by 0.3. setChecked emits no clicked, so slotLock does not run and m_bLock
    // is set by hand.
    m_pLock->setChecked(true);
    m_bLock = true;
}

ZVPictureInPictureParamWidget::~ZVPictureInPictureParamWidget() = default;

// Gives 0 when the text names no role; the methods that touch the configuration treat that as
// nothing to do.
int ZVPictureInPictureParamWidget::RoleNumber() const
{
    return ZvPIPModelRules::RoleOfText(m_role);
}

void ZVPictureInPictureParamWidget::InitDefaults()
{
    // The template's own geometry of this picture; a role the template lacks keeps the full frame.
    const int32_t role = RoleNumber();
    for (const ZvPIPPicture& p : ZvPIPModelRules::TemplateModel(m_style)) {
        if (p.role != role)
            continue;
        // Just position and size come from the template; the crop defaults keep their initial
        // values.
        m_defaults.x = p.x;
        m_defaults.y = p.y;
        m_defaults.xsize = p.xsize;
        m_defaults.ysize = p.ysize;
        break;
    }
}

QLabel* ZVPictureInPictureParamWidget::MakeLabel(const QString& name, const QString& text)
{
    auto* label = new ZVLabel(name, this);
    label->setText(text);
    return label;
}

// The flag selects which text the field accepts, not the range, so it has to agree with the limits
// passed: true for -1 to 1, false for 0 to 1.
ZVSlider* ZVPictureInPictureParamWidget::MakeSlider(int minimum, int maximum, const QString& innerName, bool position)
{
    auto* slider = new ZVSlider(minimum, maximum, this);
    slider->slider()->setObjectName(innerName);
    const QRegExp pattern(QLatin1String(position ? kPositionPattern : kUnitPattern), Qt::CaseSensitive);
    // Parented to the line edit, which then deletes the validator along with itself.
    slider->lineEdit()->setValidator(new QRegExpValidator(pattern, slider->lineEdit()));
    return slider;
}

// The value is copied into the handler, so later changes to m_defaults would not reach the button.
// A click goes through the slider's normal change path, which means that with the lock on,
// resetting one size also sets the other.
ZVButton* ZVPictureInPictureParamWidget::MakeReset(ZVSlider* slider, float value)
{
    auto* button = new ZVButton(QStringLiteral("ZVPictureInPictureSetWidget_buttonReset"), this);
    button->setText(QStringLiteral("复位"));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &ZVButton::clicked, slider, [slider, value] { slider->setValue(double(value)); });
    m_resetButtons << button;
    return button;
}

QLayout* ZVPictureInPictureParamWidget::BuildChannelRow()
{
    auto* row = new HNsNmLayout();
    QLabel* title = MakeLabel(QStringLiteral("ZVPictureInPictureSetWidget_titleX"), QStringLiteral("通道选择"));
    title->setFixedSize(60, 25);
    m_pChannel = new ZVComboBox(this);
    // 150 wide; the framed combo look of the panel sets its height (30 px).
    m_pChannel->setFixedWidth(150);
    // Takes index 0, so the index of a channel entry equals its channel number, as LoadFromModel
    // and SlotChannelChange assume.
    m_pChannel->addItem(QStringLiteral("下拉选择通道"));
    for (int i = 1; i <= 4; ++i)
        m_pChannel->addItem(QStringLiteral("通道%1").arg(i));
    m_pChannel->setProperty("type", QStringLiteral("ZVPictureAndChannelSelectWidget_comboBox"));
    row->addWidget(title);
    row->addSpacing(20);
    row->addWidget(m_pChannel);
    row->addStretch();
    // A layout cannot be given a fixed height, so the row is wrapped in a widget that can.
    auto* holder = new QWidget(this);
    holder->setFixedHeight(32); // the 30 px row and the framed combo's border
    holder->setLayout(row);
    auto* outer = new HNsNmLayout();
    outer->addWidget(holder);
    return outer;
}

// Builds the two size sliders with the lock button between them and their reset buttons. The lock
// couples the sliders in their change slots, not here.
QGroupBox* ZVPictureInPictureParamWidget::BuildSizeGroup()
{
    auto* group = new QGroupBox(QStringLiteral("缩放 | 锁定"), this);
    group->setObjectName(kGroupName);
    group->setProperty("type", QStringLiteral("ZVPictureInPictureSetWidget_groupBoxLock"));
    m_pXSize = MakeSlider(0, 1, QStringLiteral("ZVPictureInPictureSetWidget_sliderLock"), false);
    m_pXSize->setObjectName(QStringLiteral("ZVPictureInPictureSetWidget_slider"));
    m_pYSize = MakeSlider(0, 1, QStringLiteral("ZVPictureInPictureSetWidget_sliderLock"), false);
    m_pLock = new ZVButton(QStringLiteral("ZVPictureInPictureSetWidget_lock"), this);
    m_pLock->setCheckable(true);
    m_pLock->setProperty("type", QStringLiteral("ZVCGPictureParamSetWidget_equalRatio"));
    m_pLock->setToolTip(QStringLiteral("锁定"));
    m_pLock->setFocusPolicy(Qt::NoFocus);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(20, 20, 28, 20);
    grid->setSpacing(5);
    grid->addWidget(MakeLabel(QStringLiteral("ZVPictureInPictureSetWidget_labelX"), QStringLiteral("X")), 0, 0);
    grid->addWidget(MakeLabel(QStringLiteral("ZVPictureInPictureSetWidget_labelY"), QStringLiteral("Y")), 1, 0);
    grid->addWidget(m_pXSize, 0, 1);
    grid->addWidget(m_pYSize, 1, 1);
    // Spans both rows, to sit centred beside the pair of sliders it links.
    grid->addWidget(m_pLock, 0, 2, 2, 1, Qt::AlignCenter);
    grid->addWidget(MakeReset(m_pXSize, m_defaults.xsize), 0, 3);
    grid->addWidget(MakeReset(m_pYSize, m_defaults.ysize), 1, 3);
    grid->setColumnStretch(1, 1);
    return group;
}

QGroupBox* ZVPictureInPictureParamWidget::BuildPositionGroup()
{
    auto* group = new QGroupBox(QStringLiteral("位置"), this);
    group->setObjectName(kGroupName);
    group->setProperty("type", QStringLiteral("ZVPictureInPictureSetWidget_groupBoxLocation"));
    m_pX = MakeSlider(-1, 1, QStringLiteral("ZVPictureInPictureSetWidget_sliderLocation"), true);
    m_pX->setObjectName(QStringLiteral("ZVPictureInPictureSetWidget_slider"));
    m_pY = MakeSlider(-1, 1, QStringLiteral("ZVPictureInPictureSetWidget_sliderLocation"), true);
    auto* rows = new QVBoxLayout(group);
    rows->setContentsMargins(20, 20, 28, 20);
    rows->setSpacing(20);
    // The table copies the slider pointers, so both sliders have to be created above it.
    const struct {
        const char* label;
        ZVSlider* slider;
        float reset;
    } lines[] = {{"X", m_pX, m_defaults.x}, {"Y", m_pY, m_defaults.y}};
    for (const auto& line : lines) {
        auto* row = new QHBoxLayout();
        row->setSpacing(10);
        row->addWidget(MakeLabel(QStringLiteral("ZVPictureInPictureSetWidget_label%1").arg(QLatin1String(line.label)),
                                 QLatin1String(line.label)));
        row->addWidget(line.slider, 1);
        row->addWidget(MakeReset(line.slider, line.reset));
        rows->addLayout(row);
    }
    return group;
}

// Although the group stays hidden, its sliders hold the picture's crop: LoadFromModel fills them
// and EmitUpdate sends them along, so an edit of size or position does not lose the stored crop.
QGroupBox* ZVPictureInPictureParamWidget::BuildCropGroup()
{
    auto* group = new QGroupBox(QStringLiteral("裁剪"), this);
    group->setObjectName(kGroupName);
    group->setProperty("type", QStringLiteral("ZVPictureInPictureSetWidget_groupBoxCut"));
    const QString inner = QStringLiteral("ZVPictureInPictureSetWidget_sliderCut");
    m_pCropLeft = MakeSlider(0, 1, inner, false);
    m_pCropRight = MakeSlider(0, 1, inner, false);
    m_pCropTop = MakeSlider(0, 1, inner, false);
    m_pCropBottom = MakeSlider(0, 1, inner, false);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(20, 20, 28, 20);
    const struct {
        const char* name;
        const char* text;
        ZVSlider* slider;
    } rows[] = {{"ZVPictureInPictureSetWidget_leftX", "左X", m_pCropLeft},
                {"ZVPictureInPictureSetWidget_rightX", "右X", m_pCropRight},
                {"ZVPictureInPictureSetWidget_upY", "上Y", m_pCropTop},
                {"ZVPictureInPictureSetWidget_downY", "下Y", m_pCropBottom}};
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(MakeLabel(QLatin1String(r.name), QString::fromUtf8(r.text)), row, 0);
        grid->addWidget(r.slider, row, 1);
        ++row;
    }
    return group;
}

void ZVPictureInPictureParamWidget::ConnectSliders()
{
    using W = ZVPictureInPictureParamWidget;
    connect(m_pX, &ZVSlider::valueChanged_s, this, &W::Slot_X_Changed);
    connect(m_pY, &ZVSlider::valueChanged_s, this, &W::Slot_Y_Changed);
    connect(m_pXSize, &ZVSlider::valueChanged_s, this, &W::Slot_XSize_Changed);
    connect(m_pYSize, &ZVSlider::valueChanged_s, this, &W::Slot_YSize_Changed);
    connect(m_pCropLeft, &ZVSlider::valueChanged_s, this, &W::Slot_X1_Changed);
    connect(m_pCropRight, &ZVSlider::valueChanged_s, this, &W::Slot_X2_Changed);
    connect(m_pCropTop, &ZVSlider::valueChanged_s, this, &W::Slot_Y1_Changed);
    connect(m_pCropBottom, &ZVSlider::valueChanged_s, this, &W::Slot_Y2_Changed);
    // clicked reports the user's presses alone; code that sets the button has to update m_bLock
    // itself, as the constructor does.
    connect(m_pLock, &ZVButton::clicked, this, &W::slotLock);
    connect(m_pChannel, qOverload<int>(&QComboBox::currentIndexChanged), this, &W::SlotChannelChange);
}

// Copies the stored picture of this role into the controls. With an unknown role, a negative index
// or no such layout, the controls keep what they have.
void ZVPictureInPictureParamWidget::LoadFromModel()
{
    const int32_t role = RoleNumber();
    if (role == 0 || m_modelIndex < 0)
        return;
    ZvPIPModel model;
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg || !cfg->PIPModelAt(m_modelIndex, model))
        return;
    for (const ZvPIPPicture& p : qAsConst(model)) {
        if (p.role != role)
            continue;
        m_pX->setValue(double(p.x));
        m_pY->setValue(double(p.y));
        m_pXSize->setValue(double(p.xsize));
        m_pYSize->setValue(double(p.ysize));
        m_pCropLeft->setValue(double(p.x1));
        m_pCropTop->setValue(double(p.y1));
        m_pCropRight->setValue(double(p.x2));
        m_pCropBottom->setValue(double(p.y2));
        // Without the blocker, setting the combo would run SlotChannelChange, which writes to the
        // configuration and makes the compositor rebuild although the user changed nothing.
        const QSignalBlocker quiet(m_pChannel);
        // The combo has five entries, so channels 0 to 4 are shown as they are, while -1 or 7
        // falls back to entry 0. The stored channel is not altered by this.
        m_pChannel->setCurrentIndex(p.channel < 0 || p.channel >= m_pChannel->count() ? 0 : p.channel);
    }
}

QComboBox* ZVPictureInPictureParamWidget::ChannelCombo() const
{
    return m_pChannel;
}

// Sends all eight values whichever one changed, so receivers need no earlier state. The crop goes
// out as left, top, right, bottom, matching x1, y1, x2, y2 at the receiver and not the order in
// which the sliders are built.
void ZVPictureInPictureParamWidget::EmitUpdate()
{
    emit SignalUpdateData(m_role, m_pX->value(), m_pY->value(), m_pXSize->value(), m_pYSize->value(),
                          m_pCropLeft->value(), m_pCropTop->value(), m_pCropRight->value(), m_pCropBottom->value());
}

// The argument is not needed here or in the other plain change slots, because EmitUpdate reads the
// current values from the sliders.
void ZVPictureInPictureParamWidget::Slot_X_Changed(double)
{
    EmitUpdate();
}

void ZVPictureInPictureParamWidget::Slot_Y_Changed(double)
{
    EmitUpdate();
}

// With the lock on, copies the width to the height. Setting X to 0.5 raises the X guard and sets Y
// to 0.5; the Y slot sees the guard, skips copying back and sends an update, after which this slot
// sends its own.
void ZVPictureInPictureParamWidget::Slot_XSize_Changed(double value)
{
    if (m_bLock && !m_bYSizeGuard) {
        m_bXSizeGuard = true;
        m_pYSize->setValue(value);
        m_bXSizeGuard = false;
    }
    EmitUpdate();
}

void ZVPictureInPictureParamWidget::Slot_YSize_Changed(double value)
{
    // Tests the X guard, the mirror image of the slot above; without the pair of guards the two
    // slots would keep calling each other's slider.
    if (m_bLock && !m_bXSizeGuard) {
        m_bYSizeGuard = true;
        m_pXSize->setValue(value);
        m_bYSizeGuard = false;
    }
    EmitUpdate();
}

void ZVPictureInPictureParamWidget::Slot_X1_Changed(double)
{
    EmitUpdate();
}

void ZVPictureInPictureParamWidget::Slot_X2_Changed(double)
{
    EmitUpdate();
}

void ZVPictureInPictureParamWidget::Slot_Y1_Changed(double)
{
    EmitUpdate();
}

void ZVPictureInPictureParamWidget::Slot_Y2_Changed(double)
{
    EmitUpdate();
}

// Records the state and nothing more: sizes that differ when the lock is turned on stay different
// until one of them is moved.
void ZVPictureInPictureParamWidget::slotLock(bool checked)
{
    m_bLock = checked;
}

// Stores the channel first and announces it afterwards, so that receivers of the signals read the
// new value. If the role, the index or the configuration is missing, or SetChannel refuses,
// nothing is announced.
void ZVPictureInPictureParamWidget::SlotChannelChange(int index)
{
    const int32_t role = RoleNumber();
    if (role == 0 || m_modelIndex < 0)
        return;
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg || !ZvPIPModelRules::SetChannel(*cfg, m_modelIndex, role, index))
        return;
    EventManager* bus = EventManager::instance();
    // Lets the layout list relabel this picture's thumbnail; the rebuild signal that follows
    // concerns the compositor.
    emit bus->ChangeABCDText(m_modelIndex, role, ZvPIPModelRules::ChannelText(index));
    emit bus->NotifyPIPValueChange(1);
}

// Goes back to the template's values, not to those stored when the page opened. The hidden crop
// sliders are included and the channel is left as chosen. No update is sent from here directly;
// the sliders' change slots do that as the values are set.
void ZVPictureInPictureParamWidget::ResetToDefaults()
{
    m_pXSize->setValue(double(m_defaults.xsize));
    m_pYSize->setValue(double(m_defaults.ysize));
    m_pX->setValue(double(m_defaults.x));
    m_pY->setValue(double(m_defaults.y));
    m_pCropLeft->setValue(double(m_defaults.cropLeft));
    m_pCropRight->setValue(double(m_defaults.cropRight));
    m_pCropTop->setValue(double(m_defaults.cropTop));
    m_pCropBottom->setValue(double(m_defaults.cropBottom));
}
