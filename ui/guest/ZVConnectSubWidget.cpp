/*
 * Lays out a guest column from top to bottom: title bar, a 30-pixel bar for the switch, the slider
 * with its scale picture, and one button. ZvConnectRowForm builds the shared parts and hands the
 * widgets back through the pointer members passed to it. All the work happens in the constructor,
 * which connects no control to a handler.
 */
#include "ui/guest/ZVConnectSubWidget.h"

#include "ui/guest/ZvConnectRowForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

ZVConnectSubWidget::ZVConnectSubWidget(const QString& name, QWidget* parent)
    : QDialog(parent), m_switch(QString(), QString(), QString())
{
    QVBoxLayout* column = ZvConnectRowForm::BuildColumn(this, "ZVConnectSubWidget", QSize(194, 337));
    ZvConnectRowForm::BuildTitleBar(this, column, m_pNameLabel, m_pHeadsetButton);
    m_pNameLabel->setText(name);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("widget"));
    bar->setFixedHeight(30);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto* switchBox = new QHBoxLayout();
    switchBox->setObjectName(QStringLiteral("horizontalLayout"));
    switchBox->setSpacing(6);
    switchBox->setContentsMargins(4, 0, 4, 0);
    barLayout->addLayout(switchBox);
    column->addWidget(bar);

    QHBoxLayout* sliderBox = ZvConnectRowForm::BuildSliderArea(
        this, column, m_pSlider, -60, QStringLiteral(":/ZVCorvanta/Resources/studio128.png"));
    m_pSlider->setMinimumSize(44, 216);
    auto* scale = new QVBoxLayout();
    scale->setObjectName(QStringLiteral("verticalLayout_3"));
    scale->setSpacing(0);
    // Spacer and picture add up to 16 + 200 = 216, the slider's minimum height, as long as the
    // spacing stays 0.
    scale->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* scaleLabel = new QLabel(this);
    scaleLabel->setObjectName(QStringLiteral("label"));
    scaleLabel->setFixedSize(19, 200);
    scaleLabel->setStyleSheet(QStringLiteral("border-image:url(:/ZVCorvanta/Resources/studio13503.png);"));
    scale->addWidget(scaleLabel);
    sliderBox->addLayout(scale);

    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("pushButton_2"));
    button->setFixedHeight(26);
    button->setStyleSheet(QStringLiteral(
        "font:10pt \"宋体\";background-color:#676767;border:1px solid #434343;border-radius:3px;"));
    ZvConnectRowForm::BuildButtonArea(column, 0, {button});
    // The two calls chain the focus order: slider, then button, then headset button.
    setTabOrder(m_pSlider, button);
    setTabOrder(button, m_pHeadsetButton);

    // The layout makes the bar the switch's parent although the switch is a member. Members are
    // destroyed before the base class deletes its child widgets, so the switch has left the bar by
    // then and is not deleted twice.
    switchBox->addWidget(&m_switch);
    setFixedWidth(85);
}
