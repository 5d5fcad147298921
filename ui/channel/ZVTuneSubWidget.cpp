/*
 * Turns the controls of one channel's audio strip into records on the event bus: gain and balance,
 * headset monitoring, and membership of the mix. Strips do not know each other; they coordinate
 * through two flags in the main configuration (audio follows video, exclusive audio) and through
 * bus signals that every strip receives. Ticking exclusive on one strip makes the others drop
 * their exclusive tick, and unticking it lets strips with a ticked mix box add themselves again.
 * While audio follows video both boxes are disabled but keep their ticks, which are applied when
 * following ends.
 */
#include "ui/channel/ZVTuneSubWidget.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/SoundConsoleEvents.h"
#include "ui/channel/ZVWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

const char* const kBoxStyle =
    "QCheckBox{font:10pt \"宋体\";color:#cbcbcb;}"
    "QCheckBox:disabled{color:#787878;}"
    "QCheckBox::indicator:unchecked{image:url(:/ZVCorvanta/Resources/studio155.png);}"
    "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio152.png);}";

QCheckBox* MixBox(const char* name, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setFixedSize(64, 21);
    box->setStyleSheet(QLatin1String(kBoxStyle));
    return box;
}

} // namespace

ZVTuneSubWidget::ZVTuneSubWidget(const QString& name, qint64 channelId, QWidget* parent)
    : ZvFaderStrip(parent), m_strName(name), m_nChannelId(channelId)
{
    BuildForm();
    tuneSubWidgetNameLabel->setText(name);
    tuneSubWidgetNameLabel->setToolTip(name);
    AddLevelRows();
    setFixedWidth(155);
    // True means the next change of the exclusive box is handled normally; false makes
    // SlotmonopolizeCheckBox swallow exactly one change.
    m_bAcceptExclusiveChange = true;
    // Audio follows video at start: the mix boxes are out of use until the programme strip
    // switches it off.
    audioMixCheckBox->setEnabled(false);
    monopolizeCheckBox->setEnabled(false);

    connect(headsetPushButton, &QPushButton::toggled, this, &ZVTuneSubWidget::SlotSetChannelAudio);
    connect(verticalSlider, &QSlider::valueChanged, this, &ZVTuneSubWidget::SlotVolChannelAudio);
    connect(audioMixCheckBox, &QCheckBox::stateChanged, this, &ZVTuneSubWidget::SlotMixCheckBox);
    connect(monopolizeCheckBox, &QCheckBox::stateChanged, this, &ZVTuneSubWidget::SlotmonopolizeCheckBox);
    connect(m_leftBalance, &ZVWidget::signalValueChanged, this, &ZVTuneSubWidget::slotLeftBalance);
    connect(m_rightBalance, &ZVWidget::signalValueChanged, this, &ZVTuneSubWidget::slotRightBalance);
    EventManager* bus = EventManager::instance();
    connect(bus, &EventManager::NotifyDBCancle, this, &ZVTuneSubWidget::slotNotifyDBCancle);
    connect(bus, &EventManager::NotifyDZCancle, this, &ZVTuneSubWidget::slotNotifyDZCancle);
    connect(bus, &EventManager::NotifyFollow, this, &ZVTuneSubWidget::slotNotifyFollow);
}

void ZVTuneSubWidget::BuildForm()
{
    QVBoxLayout* layout = BeginForm(QStringLiteral("ZVTuneSubWidget"));

    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    SpaceWidget = new QWidget(this);
    SpaceWidget->setObjectName(QStringLiteral("SpaceWidget"));
    SpaceWidget->setFixedHeight(30);
    SpaceWidget->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the widget so that the border is not inherited by the label inside it.
    SpaceWidget->setStyleSheet(QStringLiteral("QWidget#SpaceWidget{border-bottom:1px solid #2d2d2d;}"));
    auto* bar = new QHBoxLayout(SpaceWidget);
    bar->setContentsMargins(6, 3, 6, 3);
    tuneSubWidgetNameLabel = new QLabel(SpaceWidget);
    tuneSubWidgetNameLabel->setObjectName(QStringLiteral("tuneSubWidgetNameLabel"));
    // Plain text keeps a channel name that contains markup characters from being rendered as rich
    // text.
    tuneSubWidgetNameLabel->setTextFormat(Qt::PlainText);
    tuneSubWidgetNameLabel->setMinimumSize(24, 24);
    tuneSubWidgetNameLabel->setAlignment(Qt::AlignCenter);
    tuneSubWidgetNameLabel->setStyleSheet(QStringLiteral(
        "QLabel{color:#cbcbcb;font:10pt \"宋体\";background-color:#444444;border-radius:8px;padding:0px 4px;}"));
    bar->addWidget(tuneSubWidgetNameLabel);
    bar->addStretch(1);
    top->addWidget(SpaceWidget, 1);
    top->addWidget(MakeHeadsetButton());
    layout->addLayout(top);

    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(3);
    boxes->setContentsMargins(20, 15, 0, 15);
    audioMixCheckBox = MixBox("audioMixCheckBox", QStringLiteral("混音"), this);
    monopolizeCheckBox = MixBox("monopolizeCheckBox", QStringLiteral("独占"), this);
    boxes->addWidget(audioMixCheckBox);
    boxes->addWidget(monopolizeCheckBox);
    boxes->addStretch(1);
    layout->addLayout(boxes);

    AddFaderSection(layout, QStringLiteral("QWidget#tuneSubChildwidget{background-color:#535353;}"));
    tuneSubChildwidget->setAttribute(Qt::WA_StyledBackground, true);

    setTabOrder(headsetPushButton, monopolizeCheckBox);
    setTabOrder(monopolizeCheckBox, verticalSlider);
}

void ZVTuneSubWidget::ToggleChannelAudio()
{
    // Toggling the button emits toggled, so this takes the same path through SlotSetChannelAudio
    // as a click.
    headsetPushButton->toggle();
}

void ZVTuneSubWidget::SetVolume(int value)
{
    // Takes slider units, not a gain. The slider emits valueChanged only on a real change, so
    // setting the current value again sends nothing.
    verticalSlider->setValue(value);
}

void ZVTuneSubWidget::SetChannelName(QString name)
{
    // Drops the word wherever it occurs, so "通道3" is shown as "3". The constructor shows its name
    // unshortened.
    name.remove(QStringLiteral("通道"));
    tuneSubWidgetNameLabel->setText(name);
    tuneSubWidgetNameLabel->setToolTip(name);
}

float ZVTuneSubWidget::GainOf(int value)
{
    // Two straight lines that meet at gain 1.0 for value 0, steeper above than below: -50 gives
    // 0.0, -25 gives 0.5, 10 gives 2.0. A value below -50 would give a negative gain.
    return value < 0 ? static_cast<float>(value) / 50.0f + 1.0f : static_cast<float>(value) / 10.0f + 1.0f;
}

void ZVTuneSubWidget::SlotSetChannelAudio(bool checked)
{
    EventManager* bus = EventManager::instance();
    // The two signals carry opposite senses: pressing the headset button sends false here and true
    // with signalMonitor.
    emit bus->signalUpdateChannelAudio(m_nChannelId, !checked);
    emit bus->signalMonitor(static_cast<int>(m_nChannelId), checked);
}

void ZVTuneSubWidget::SlotVolChannelAudio(int value)
{
    SoundConsoleEvents::ChannelVolume volume;
    volume.nChannel = m_nChannelId;
    volume.fVolume = GainOf(value);
    // The balance is a fixed 100 whatever the balance controls show; bVolumeValid and balance type
    // 0 mark the record as a gain change.
    volume.nBalance = 100;
    volume.bVolumeValid = true;
    volume.nBalanceType = 0;
    emit EventManager::instance()->InputChannelVolume(volume);
}

void ZVTuneSubWidget::SendBalance(int value, int side)
{
    SoundConsoleEvents::ChannelVolume volume;
    volume.nChannel = m_nChannelId;
    volume.fVolume = 1.0f;
    volume.nBalance = value;
    // The gain of 1.0 above is a filler, not the fader's value, and this flag says so; a receiver
    // that ignored it would undo the fader setting.
    volume.bVolumeValid = false;
    volume.nBalanceType = side;
    emit EventManager::instance()->InputChannelVolume(volume);
}

void ZVTuneSubWidget::slotRightBalance(int value)
{
    // Side 1 is right and side 2 is left.
    SendBalance(value, 1);
}

void ZVTuneSubWidget::slotLeftBalance(int value)
{
    SendBalance(value, 2);
}

void ZVTuneSubWidget::SendMix(std::initializer_list<qint64> add, std::initializer_list<qint64> remove)
{
    SoundConsoleEvents::SetMixAudio mix;
    mix.nMixIndex = 0;
    for (qint64 c : add)
        mix.listAdd.append(c);
    for (qint64 c : remove)
        mix.listRemove.append(c);
    emit EventManager::instance()->inputSetMixAudio(mix);
}

void ZVTuneSubWidget::SetFollowFlag(bool on)
{
    if (ZvMainConfiguration* config = main_configuration())
        config->m_audioFollowVideo = on;
}

void ZVTuneSubWidget::SetExclusiveFlag(bool on)
{
    if (ZvMainConfiguration* config = main_configuration())
        config->m_exclusiveAudio = on;
}

bool ZVTuneSubWidget::ExclusiveFlag()
{
    // Without a configuration the mode reads as off, and the two setters above do nothing.
    ZvMainConfiguration* config = main_configuration();
    return config && config->m_exclusiveAudio.load();
}

void ZVTuneSubWidget::SlotMixCheckBox(int state)
{
    // While one channel is heard alone, mix membership waits for exclusive mode to end.
    if (ExclusiveFlag())
        return;
    if (state == Qt::Checked) {
        SetFollowFlag(false);
        SendMix({m_nChannelId}, {});
    } else if (state == Qt::Unchecked) {
        SendMix({}, {m_nChannelId});
    }
}

void ZVTuneSubWidget::SlotmonopolizeCheckBox(int state)
{
    // Swallows the untick made by slotNotifyDZCancle. Handled as a user's untick, it would clear
    // the exclusive flag the new channel has just set and call the mixed channels back in.
    if (!m_bAcceptExclusiveChange) {
        m_bAcceptExclusiveChange = true;
        return;
    }
    if (state == Qt::Checked) {
        // The channel can be in both lists: channel 2 sends add {2} and remove {1, 2, 3, 4}, so it
        // stays in the mix only if removals are applied before additions.
        SendMix({m_nChannelId}, {1, 2, 3, 4});
        SetExclusiveFlag(true);
        SetFollowFlag(false);
        emit EventManager::instance()->NotifyDZCancle(m_nChannelId);
    } else if (state == Qt::Unchecked) {
        // The removal must go out before NotifyDBCancle: this strip receives that signal too, and
        // adds itself back if its mix box is ticked.
        SendMix({}, {m_nChannelId});
        SetExclusiveFlag(false);
        emit EventManager::instance()->NotifyDBCancle();
    }
}

void ZVTuneSubWidget::slotNotifyDZCancle(qlonglong channel)
{
    // An unticked box must be skipped: setChecked(false) would emit nothing, the guard would stay
    // false, and the user's next click would be lost.
    if (channel == m_nChannelId || !monopolizeCheckBox->isChecked())
        return;
    // The new exclusive channel's own record already removed this one.
    m_bAcceptExclusiveChange = false;
    monopolizeCheckBox->setChecked(false);
}

void ZVTuneSubWidget::slotNotifyDBCancle()
{
    // Runs in every strip when exclusive mode ends, so the mix is rebuilt from the ticks,
    // including those changed meanwhile.
    if (!audioMixCheckBox->isChecked())
        return;
    SetFollowFlag(false);
    SendMix({m_nChannelId}, {});
}

void ZVTuneSubWidget::slotNotifyFollow(bool follow)
{
    audioMixCheckBox->setEnabled(!follow);
    monopolizeCheckBox->setEnabled(!follow);
    // Nothing is sent when following starts; only the boxes are locked.
    if (follow)
        return;
    // Exclusive wins over a mix tick on the same strip. Across strips the order of delivery
    // varies: the flag set here keeps later strips from adding themselves, and the remove list
    // takes out channels 1 to 4 if they were added earlier.
    if (monopolizeCheckBox->isChecked()) {
        SetExclusiveFlag(true);
        SendMix({m_nChannelId}, {1, 2, 3, 4});
        SetFollowFlag(false);
        emit EventManager::instance()->NotifyDZCancle(m_nChannelId);
    } else if (audioMixCheckBox->isChecked() && !ExclusiveFlag()) {
        SetFollowFlag(false);
        SendMix({m_nChannelId}, {});
    }
}
