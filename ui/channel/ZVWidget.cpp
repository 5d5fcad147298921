#include "ui/channel/ZVWidget.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

ZVWidget::ZVWidget(const QString& caption, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVWidget"));
    setFixedSize(92, 20);
    setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral("QLabel{font:9pt \"宋体\";color:#cbcbcb;background:transparent;}"));
    lineEdit = new QLineEdit(QStringLiteral("100"), this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setMaximumWidth(25);
    lineEdit->setAlignment(Qt::AlignCenter);
    lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    lineEdit->setValidator(new QIntValidator(0, 100, lineEdit));
    lineEdit->setStyleSheet(QStringLiteral(
        "QLineEdit{font:9pt \"宋体\";color:#cbcbcb;background-color:#4c4c4c;border:1px inset #434343;}"));
    label_2 = new QLabel(QStringLiteral("%"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setStyleSheet(label->styleSheet());
    row->addWidget(label);
    row->addWidget(lineEdit);
    row->addWidget(label_2);

    connect(lineEdit, &QLineEdit::editingFinished, this, &ZVWidget::slotValueChanged);
}

void ZVWidget::SetLabelText(const QString& text)
{
    label->setText(text);
}

void ZVWidget::slotValueChanged()
{
    lineEdit->clearFocus();
    emit signalValueChanged(lineEdit->text().toInt());
}

void ZVWidget::mousePressEvent(QMouseEvent* event)
{
    setCursor(Qt::SizeHorCursor);
    QWidget::mousePressEvent(event);
}

void ZVWidget::mouseReleaseEvent(QMouseEvent* event)
{
    setCursor(Qt::PointingHandCursor);
    QWidget::mouseReleaseEvent(event);
}

void ZVWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton) {
        const int value = std::clamp(event->pos().x(), 0, 100);
        lineEdit->setText(QString::number(value));
        emit signalValueChanged(value);
    }
    QWidget::mouseMoveEvent(event);
}
