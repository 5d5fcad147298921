/*
 * Pairs a slider with a text field. Slider moves pass through valueChanged to the field and to
 * outside listeners; finished typing passes through editingFinished to the slider. Writing the
 * field with setText does not emit editingFinished, so the two do not loop.
 */
#include "ui/layout/ZVSlider.h"

#include "ui/layout/ZVDoubleSlider.h"
#include "ui/widgets/ZVLineEdit.h"

#include <QHBoxLayout>

ZVSlider::ZVSlider(int minimum, int maximum, QWidget* parent)
    : QFrame(parent), m_slider(new ZVDoubleSlider(this)), m_lineEdit(new ZVLineEdit(this))
{
    // The line edit exists before the range is set: a minimum above 0 moves the slider, and that
    // move is shown in the line edit.
    m_lineEdit->setText(QStringLiteral("0"));
    m_lineEdit->setAlignment(Qt::AlignCenter);
    m_lineEdit->setProperty("type", QStringLiteral("ZVSlider_m_lineEdit"));
    m_slider->setValue(0);
    // Connected after the first setValue(0), so that call is not reported, but before the range is
    // set, so a move caused by the minimum is.
    connect(m_slider, qOverload<double>(&ZVDoubleSlider::valueChanged), this, &ZVSlider::valueChanged);
    m_slider->setMinimum(double(minimum));
    m_slider->setMaximum(double(maximum));
    connect(m_lineEdit, &ZVLineEdit::editingFinished, this, &ZVSlider::editingFinished);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("ZVSlider_frame"));
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 2, 0);
    frameLayout->addWidget(m_lineEdit, 0, Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(5);
    layout->addWidget(m_slider);
    layout->addWidget(frame);
}

ZVSlider::~ZVSlider() = default;

void ZVSlider::valueChanged(double value)
{
    // A value of 0.5 shows as 0.50; listeners get the unrounded number.
    m_lineEdit->setText(QString::number(value, 'f', 2));
    emit valueChanged_s(value);
}

void ZVSlider::editingFinished()
{
    const QString text = m_lineEdit->text();
    if (text.isEmpty() || text == QLatin1String("-")) {
        for (int i = 0; i < 5; ++i)
            m_lineEdit->undo();
        m_lineEdit->deselect();
        return;
    }
    m_slider->setValue(text.toDouble(), false);
}

void ZVSlider::setValue(double value)
{
    // The value is dropped, not kept for later, so the caller must set it again after the focus
    // has left.
    if (m_lineEdit->hasFocus())
        return;
    m_slider->setValue(value, false);
}

double ZVSlider::value() const
{
    return m_slider->value();
}
