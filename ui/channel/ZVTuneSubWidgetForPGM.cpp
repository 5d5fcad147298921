/*
 * Turns the programme strip's controls into events on the bus and keeps the follow state in step
 * with its button. The constructor builds the form, sets its starting values and only then
 * connects the signals, so building a strip sends nothing. The fader and both level rows end in
 * SendVolume, while the headset and mute buttons each send a bus event plus a signal of the strip.
 * The slots meant for outside callers move the control instead of sending events themselves, so
 * the picture on screen and the event always come from the same change.
 */
#include "ui/channel/ZVTuneSubWidgetForPGM.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/SoundConsoleEvents.h"
#include "ui/channel/ZVTuneSubWidget.h"
#include "ui/channel/ZVWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

const char* const kTextButtonStyle =
    "QPushButton{font:9pt \"宋体\";color:#cbcbcb;background-color:#676767;border:1px solid #434343;"
    "border-radius:3px;}"
    "QPushButton:hover{background-color:#737373;}"
    "QPushButton:checked{color:rgb(255, 100, 32);background-color:rgb(58, 58, 58);}";

QPushButton* TextButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setFixedSize(64, 21);
    button->setStyleSheet(QLatin1String(kTextButtonStyle));
    return button;
}

} // namespace

ZVTuneSubWidgetForPGM::ZVTuneSubWidgetForPGM(QWidget* parent) : ZvFaderStrip(parent)
{
    // BuildForm has to come first: AddLevelRows puts its rows into the layout that AddFaderSection
    // creates there.
    BuildForm();
    AddLevelRows();
    tuneSubWidgetNameLabel->setToolTip(QStringLiteral("PGM"));
    setFixedWidth(153);
    m_nChannelId = 0;
    m_bFollow = true;

    connect(headsetPushButton, &QPushButton::toggled, this, &ZVTuneSubWidgetForPGM::SlotSetChannelAudio);
    connect(verticalSlider, &QSlider::valueChanged, this, &ZVTuneSubWidgetForPGM::SlotVolChannelAudio);
    // SlotFollow flips m_bFollow itself, so it listens to clicked, not toggled. Button and flag
    // both start on and each click flips both; a setChecked from code would change the button
    // without the flag.
    connect(m_pbFollow, &QPushButton::clicked, this, &ZVTuneSubWidgetForPGM::SlotFollow);
    connect(m_pbSlience, &QPushButton::toggled, this, &ZVTuneSubWidgetForPGM::SlotSlience);
    connect(m_rightBalance, &ZVWidget::signalValueChanged, this, &ZVTuneSubWidgetForPGM::slotRightBalance);
    connect(m_leftBalance, &ZVWidget::signalValueChanged, this, &ZVTuneSubWidgetForPGM::slotLeftBalance);
}

void ZVTuneSubWidgetForPGM::BuildForm()
{
    QVBoxLayout* layout = BeginForm(QStringLiteral("ZVTuneSubWidgetForPGM"));

    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 3, 0, 3);
    tuneSubWidgetNameLabel = new QLabel(QStringLiteral("PGM"), this);
    tuneSubWidgetNameLabel->setObjectName(QStringLiteral("tuneSubWidgetNameLabel"));
    tuneSubWidgetNameLabel->setFixedSize(40, 24);
    tuneSubWidgetNameLabel->setAlignment(Qt::AlignCenter);
    tuneSubWidgetNameLabel->setStyleSheet(QStringLiteral(
        "QLabel{color:#cbcbcb;font:10pt \"宋体\";background-color:#444444;border-radius:8px;}"));
    top->addWidget(tuneSubWidgetNameLabel);
    top->addStretch(1);
    top->addWidget(MakeHeadsetButton());
    layout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    buttons->setContentsMargins(8, 14, 0, 14);
    m_pbFollow = TextButton("m_pbFollow", QStringLiteral("自动跟随"), this);
    m_pbFollow->setChecked(true);
    m_pbSlience = TextButton("m_pbSlience", QStringLiteral("输出静音"), this);
    buttons->addWidget(m_pbFollow);
    buttons->addWidget(m_pbSlience);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    AddFaderSection(layout, QStringLiteral("QWidget#tuneSubChildwidget{background:transparent;}"));
}

// From 18 a raise asks for 23 and stops at 20; at -50 a further lowering changes nothing and sends
// no event.
void ZVTuneSubWidgetForPGM::slotChangePgmVol(int kind)
{
    // setValue clamps to the range and signals only a real change.
    verticalSlider->setValue(verticalSlider->value() + (kind == 1 ? 5 : -5));
}

void ZVTuneSubWidgetForPGM::slotSetPgmVol(int value)
{
    verticalSlider->setValue(value);
}

void ZVTuneSubWidgetForPGM::SlotSetChannelAudio(bool checked)
{
    // The bus event carries the inverse of the button: checking the headset sends false here,
    // while signalMonitorPGM gets the checked state as it is.
    emit EventManager::instance()->signalUpdateChannelAudio(m_nChannelId, !checked);
    emit signalMonitorPGM(checked);
}

void ZVTuneSubWidgetForPGM::slotMonitorPGM()
{
    headsetPushButton->toggle();
}

void ZVTuneSubWidgetForPGM::slotMutePGM()
{
    m_pbSlience->toggle();
}

// One event serves gain and balance. The fader sends a valid gain with side 0; a level row sends
// gainValid false, side 1 for right or 2 for left, and a fixed 100 for the other side.
void ZVTuneSubWidgetForPGM::SendVolume(float gain, bool gainValid, int left, int right, int side)
{
    SoundConsoleEvents::ChangeVolume volume;
    volume.nMixIndex = 0;
    volume.nChannel = m_nChannelId;
    volume.fVolume = gain;
    volume.bVolumeValid = gainValid;
    volume.nLeftPercent = left;
    volume.nRightPercent = right;
    volume.nBalanceType = side;
    emit EventManager::instance()->inputChangeVolume(volume);
}

void ZVTuneSubWidgetForPGM::SlotVolChannelAudio(int value)
{
    // Fader -25 gives a gain of 0.5, fader 10 a gain of 2.
    SendVolume(ZVTuneSubWidget::GainOf(value), true, 100, 100, 0);
}

void ZVTuneSubWidgetForPGM::SlotFollow()
{
    m_bFollow = !m_bFollow;
    ZvMainConfiguration* config = main_configuration();
    if (config)
        config->m_audioFollowVideo = m_bFollow;

    SoundConsoleEvents::SetMixAudio mix;
    mix.nMixIndex = 0;
    // On: the mix is reduced to the channel on air. Off: nothing is mixed until the channel
    // strips add their checked channels back.
    if (m_bFollow && config && config->m_iPGMIndex.load() > 0)
        mix.listAdd.append(config->m_iPGMIndex.load());
    // All four channels are listed for removal, the one on air too: with channel 2 on air the
    // event holds add {2} and remove {1, 2, 3, 4}.
    for (qint64 c = 1; c <= 4; ++c)
        mix.listRemove.append(c);
    EventManager* bus = EventManager::instance();
    // The mix event goes out before the notice. In the other order, channels that the strips add
    // back on NotifyFollow would be taken out again by this removal.
    emit bus->inputSetMixAudio(mix);
    emit bus->NotifyFollow(m_bFollow);
}

void ZVTuneSubWidgetForPGM::SlotSlience(bool checked)
{
    // Here the button state is sent unchanged, unlike the headset's event: checked means muted.
    emit EventManager::instance()->signalUpdateChannelOutAudio(m_nChannelId, checked);
    emit signalMutePGM(checked);
}

void ZVTuneSubWidgetForPGM::slotRightBalance(int value)
{
    SendVolume(1.0f, false, 100, value, 1);
}

void ZVTuneSubWidgetForPGM::slotLeftBalance(int value)
{
    SendVolume(1.0f, false, value, 100, 2);
}
