/*
 * Provides the common parts of the fader strips as building steps for a derived class to call.
 * BeginForm comes first and returns the column that the other parts go into; AddFaderSection then
 * creates the fader and the area below it, and AddLevelRows fills that area. No signals are
 * connected here, so the derived class does this once the parts exist. Mouse and key events that
 * reach the strip itself are passed on to its parent.
 */
#include "ui/channel/ZvFaderStrip.h"

#include "ui/channel/ZVWidget.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

ZvFaderStrip::ZvFaderStrip(QWidget* parent) : ZVBaseDlg(parent) {}

// The name serves as object name and as the style's selector, which keeps the background and
// border off other dialogs inside the strip. Call it once per strip, as a widget takes only one
// layout.
QVBoxLayout* ZvFaderStrip::BeginForm(const QString& name)
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QDialog#%1{background-color:#535353;border:1px groove #4d4d4d;}").arg(name));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(0);
    return column;
}

QPushButton* ZvFaderStrip::MakeHeadsetButton()
{
    headsetPushButton = new QPushButton(this);
    headsetPushButton->setObjectName(QStringLiteral("headsetPushButton"));
    headsetPushButton->setCheckable(true);
    headsetPushButton->setFixedSize(30, 30);
    headsetPushButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/tune/studio144.png")));
    headsetPushButton->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"
                                                    "QPushButton:hover{background-color:#737373;}"
                                                    "QPushButton:checked{background-color:#3a3a3a;}"));
    // The button is not in a layout yet; the caller places it.
    return headsetPushButton;
}

void ZvFaderStrip::AddFaderSection(QVBoxLayout* column, const QString& meterStyle)
{
    verticalSlider = new QSlider(Qt::Vertical, this);
    verticalSlider->setObjectName(QStringLiteral("verticalSlider"));
    // GainOf relies on these ends: a lower end of -60 would give -60 / 50 + 1 = -0.2, a negative
    // gain.
    verticalSlider->setRange(-50, 20);
    verticalSlider->setValue(0);
    verticalSlider->setFixedSize(136, 216);
    verticalSlider->setStyleSheet(QStringLiteral(
        "QSlider::groove:vertical{border-image:url(:/ZVCorvanta/Resources/tune/tune_Big.png);}"
        "QSlider::handle:vertical{image:url(:/ZVCorvanta/Resources/tune/studioSliding_Big.png);"
        "width:40px;height:40px;}"));
    column->addWidget(verticalSlider, 0, Qt::AlignHCenter);

    line_3 = new QFrame(this);
    line_3->setObjectName(QStringLiteral("line_3"));
    line_3->setFrameShape(QFrame::HLine);
    line_3->setFixedHeight(1);
    line_3->setStyleSheet(QStringLiteral("background-color:rgb(45, 45, 45);border:none;"));
    column->addWidget(line_3);

    tuneSubChildwidget = new QWidget(this);
    tuneSubChildwidget->setObjectName(QStringLiteral("tuneSubChildwidget"));
    tuneSubChildwidget->setMinimumHeight(40);
    tuneSubChildwidget->setStyleSheet(meterStyle);
    v_layout = new QVBoxLayout(tuneSubChildwidget);
    v_layout->setObjectName(QStringLiteral("v_layout"));
    v_layout->setSpacing(4);
    v_layout->setContentsMargins(16, 0, 18, 0);
    column->addWidget(tuneSubChildwidget);
    // Takes up spare height, so the parts stay together at the top of a tall strip.
    column->addStretch(1);
}

void ZvFaderStrip::AddLevelRows()
{
    // Created without a parent: adding the rows to v_layout makes them children of
    // tuneSubChildwidget, which then deletes them. AddFaderSection must have run, or v_layout does
    // not exist.
    m_leftBalance = new ZVWidget(QStringLiteral("左声道"));
    m_rightBalance = new ZVWidget(QStringLiteral("右声道"));
    v_layout->addStretch(1);
    v_layout->addWidget(m_leftBalance);
    v_layout->addStretch(1);
    v_layout->addWidget(m_rightBalance);
    v_layout->addStretch(1);
}

void ZvFaderStrip::mousePressEvent(QMouseEvent* event)
{
    // An ignored event goes on to the parent widget. The base class handler is not called in any
    // of these overrides, so the strip's surface does not act as a dialog of its own.
    event->ignore();
}

void ZvFaderStrip::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}

void ZvFaderStrip::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}

void ZvFaderStrip::keyPressEvent(QKeyEvent* event)
{
    // QDialog would close the strip on Escape and could press a default button on Enter; ignoring
    // the key leaves both to the parent.
    event->ignore();
}
