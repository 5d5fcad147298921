/*
 * Edits one percentage through two paths, typing and dragging, which both store the number in
 * m_iValue and announce it. Acceptable typed text arrives through the edit's editingFinished
 * signal in slotValueChanged. Unacceptable text is caught by the event filter and handed to
 * RefuseTyped, which restores m_iValue. Dragging writes all three places itself: the edit,
 * m_iValue and the signal.
 */
#include "ui/channel/ZVWidget.h"

#include "shell/ZVMessageBoxDlg.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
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
    // The validator lets a number above 100 with as many digits stand (150, 999) and then ends the
    // typing without any signal: such text is caught here, where the typing ends.
    lineEdit->installEventFilter(this);
}

bool ZVWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit && !lineEdit->hasAcceptableInput()) {
        bool enter = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        if (enter || event->type() == QEvent::FocusOut) {
            RefuseTyped();
            // Enter is swallowed, as the refusal has already dealt with it. A focus loss must
            // still reach the edit, which has its own work to do when it loses the focus.
            return enter;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ZVWidget::RefuseTyped()
{
    // The edit's own end of typing follows this event; quiet until then, it announces nothing:
    // the value did not change.
    lineEdit->blockSignals(true);
    // The text is restored before the focus is dropped: clearFocus sends a FocusOut through the
    // same filter, and with the old text still there it would be refused a second time.
    lineEdit->setText(QString::number(m_iValue));
    lineEdit->clearFocus();
    // `this` is the context object, so the queued call is dropped if the row is deleted first. The
    // signals come back on before the message appears.
    QMetaObject::invokeMethod(
        this,
        [this] {
            lineEdit->blockSignals(false);
            ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("电平无效，应在0到100之间"),
                                         QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        },
        Qt::QueuedConnection);
}

void ZVWidget::SetLabelText(const QString& text)
{
    label->setText(text);
}

void ZVWidget::slotValueChanged()
{
    lineEdit->clearFocus();
    // The edit signals the end of typing only for text its validator accepts, so the conversion
    // yields 0 to 100.
    m_iValue = lineEdit->text().toInt();
    emit signalValueChanged(m_iValue);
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
        // x = 37 gives 37 and x = -12 gives 0. The row is only 92 pixels wide, so values from 92
        // up are reached by dragging past its right edge, where Qt keeps sending moves while the
        // button is held.
        const int value = std::clamp(event->pos().x(), 0, 100);
        // Setting the text from code does not end an edit, so slotValueChanged is not run and the
        // value is stored and announced here, on every move.
        lineEdit->setText(QString::number(value));
        m_iValue = value;
        emit signalValueChanged(value);
    }
    QWidget::mouseMoveEvent(event);
}
