#include "ui/channel/ZVTuneSubWidget.h"

#include "core/EventManager.h"
#include "core/events/SoundConsoleEvents.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

ZVTuneSubWidget::ZVTuneSubWidget(const QString& name, qint64 channelId, QWidget* parent)
    : QWidget(parent), m_strName(name), m_nChannelId(channelId)
{
    setObjectName(QStringLiteral("ZVTuneSubWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#ZVTuneSubWidget{background-color:#535353;border:1px groove #4d4d4d;}"));
    setFixedWidth(155);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 3, 6, 3);
    tuneSubWidgetNameLabel = new QLabel(name, this);
    tuneSubWidgetNameLabel->setObjectName(QStringLiteral("tuneSubWidgetNameLabel"));
    tuneSubWidgetNameLabel->setTextFormat(Qt::PlainText);
    tuneSubWidgetNameLabel->setMinimumSize(24, 24);
    tuneSubWidgetNameLabel->setAlignment(Qt::AlignCenter);
    tuneSubWidgetNameLabel->setToolTip(name);
    tuneSubWidgetNameLabel->setStyleSheet(QStringLiteral(
        "QLabel{color:#cbcbcb;font:10pt \"宋体\";background-color:#444444;border-radius:8px;padding:0px 4px;}"));
    top->addWidget(tuneSubWidgetNameLabel);
    top->addStretch(1);
    headsetPushButton = new QPushButton(this);
    headsetPushButton->setObjectName(QStringLiteral("headsetPushButton"));
    headsetPushButton->setCheckable(true);
    headsetPushButton->setFixedSize(30, 30);
    headsetPushButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/tune/studio144.png")));
    headsetPushButton->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"
                                                    "QPushButton:hover{background-color:#737373;}"
                                                    "QPushButton:checked{background-color:#3a3a3a;}"));
    top->addWidget(headsetPushButton);
    layout->addLayout(top);

    verticalSlider = new QSlider(Qt::Vertical, this);
    verticalSlider->setObjectName(QStringLiteral("verticalSlider"));
    verticalSlider->setRange(-50, 20);
    verticalSlider->setValue(0);
    verticalSlider->setFixedSize(136, 216);
    layout->addWidget(verticalSlider, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(headsetPushButton, &QPushButton::toggled, this, &ZVTuneSubWidget::SlotSetChannelAudio);
    connect(verticalSlider, &QSlider::valueChanged, this, &ZVTuneSubWidget::SlotVolChannelAudio);
}

void ZVTuneSubWidget::ToggleChannelAudio()
{
    headsetPushButton->toggle();
}

void ZVTuneSubWidget::SetVolume(int value)
{
    verticalSlider->setValue(value);
}

void ZVTuneSubWidget::SetChannelName(QString name)
{
    name.remove(QStringLiteral("通道"));
    tuneSubWidgetNameLabel->setText(name);
    tuneSubWidgetNameLabel->setToolTip(name);
}

float ZVTuneSubWidget::GainOf(int value)
{
    return value < 0 ? static_cast<float>(value) / 50.0f + 1.0f : static_cast<float>(value) / 10.0f + 1.0f;
}

void ZVTuneSubWidget::SlotSetChannelAudio(bool checked)
{
    EventManager* bus = EventManager::instance();
    emit bus->signalUpdateChannelAudio(m_nChannelId, !checked);
    emit bus->signalMonitor(static_cast<int>(m_nChannelId), checked);
}

void ZVTuneSubWidget::SlotVolChannelAudio(int value)
{
    SoundConsoleEvents::ChannelVolume volume;
    volume.nChannel = m_nChannelId;
    volume.fVolume = GainOf(value);
    volume.nBalance = 100;
    volume.bVolumeValid = true;
    volume.nBalanceType = 0;
    emit EventManager::instance()->InputChannelVolume(volume);
}
