/*
 * Keeps the state of a switch in two side labels around a fixed knob. ShowPosition fills and shows
 * at most one label, and the layout then pushes the knob towards the other side. CurrentPosition
 * reads the labels back, so the mouse and wheel handlers need no field of their own. Text and
 * visibility of a label must agree, which is why both handlers change them through ShowPosition.
 */
#include "ui/guest/SliderButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

SliderButton::SliderButton(const QString& knobText, const QString& leftText, const QString& rightText,
                           QWidget* parent)
    : QDialog(parent)
{
    setFixedHeight(24);
    setStyleSheet(QStringLiteral("border: 1px solid #434343; border-radius: 3px; background-color: #343434;"));
    m_pKnobLabel = new QLabel(knobText, this);
    m_pKnobLabel->setStyleSheet(QStringLiteral("QLabel{image: url(:/ZVCorvanta/Resources/studio325.png);}"));
    m_pKnobLabel->setFixedSize(22, 22);
    const QString textStyle = QStringLiteral("QLabel{color: #cbcbcb; background: #343434; font: 10pt \"宋体\"}");
    m_pLeftLabel = new QLabel(leftText, this);
    m_pRightLabel = new QLabel(rightText, this);
    for (QLabel* label : {m_pLeftLabel, m_pRightLabel}) {
        label->setStyleSheet(textStyle);
        label->setAlignment(Qt::AlignCenter);
    }
    m_pLayout = new QHBoxLayout();
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addWidget(m_pLeftLabel);
    m_pLayout->addWidget(m_pKnobLabel);
    m_pLayout->addWidget(m_pRightLabel);
    // Hidden labels take no room and do not count in CurrentPosition, so the switch starts in the
    // middle even when the constructor was given texts.
    m_pLeftLabel->hide();
    m_pRightLabel->hide();
    setLayout(m_pLayout);
}

SliderButton::Position SliderButton::CurrentPosition() const
{
    // isHidden() tests the label's own flag; isVisible() would also be false while the dialog
    // itself is not on screen.
    if (!m_pLeftLabel->isHidden() && !m_pLeftLabel->text().isEmpty())
        return kRight;
    if (!m_pRightLabel->isHidden() && !m_pRightLabel->text().isEmpty())
        return kLeft;
    return kMiddle;
}

void SliderButton::ShowPosition(Position position)
{
    m_pLeftLabel->setText(position == kRight ? QStringLiteral("导播麦") : QString());
    m_pLeftLabel->setVisible(position == kRight);
    m_pRightLabel->setText(position == kLeft ? QStringLiteral("演播麦") : QString());
    m_pRightLabel->setVisible(position == kLeft);
}

void SliderButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || width() <= 0)
        return;
    // With a width of 100, x = 71 selects right, x = 39 selects left, and 40 to 70 select the
    // middle.
    const double r = double(event->pos().x()) / double(width());
    if (r > 0.7)
        ShowPosition(kRight);
    else if (r < 0.4)
        ShowPosition(kLeft);
    else
        ShowPosition(kMiddle);
}

void SliderButton::wheelEvent(QWheelEvent* event)
{
    // Scrolling up from the left gives the middle and from the middle the right; at the right end
    // it stays there.
    const Position now = CurrentPosition();
    if (event->angleDelta().y() > 0)
        ShowPosition(now == kLeft ? kMiddle : kRight);
    else
        ShowPosition(now == kRight ? kMiddle : kLeft);
}
