/*
 * A 10 ms timer looks for an active modal message box, records its text and shown buttons, then
 * answers it from the queue or with the fallback. AnswerNow runs the same step directly until no
 * new box is found, so boxes opened by an answer are handled as well.
 */
#include "tests/support/MessageBoxAnswerer.h"

#include "shell/ZVMessageBoxDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace zvtest {

MessageBoxAnswerer::MessageBoxAnswerer(QStringList answers, QString fallback)
    : m_answers(std::move(answers)), m_fallback(std::move(fallback))
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
    m_timer.start();
}

MessageBoxAnswerer::~MessageBoxAnswerer() = default;

void MessageBoxAnswerer::AnswerNow()
{
    while (Poll()) {
    }
}

bool MessageBoxAnswerer::Poll()
{
    auto* box = qobject_cast<ZVMessageBoxDlg*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box == m_lastBox)
        return false;
    // Set before answering, since the answer may run code that polls again; the box must not take
    // a second answer.
    m_lastBox = box;
    m_texts << box->m_pTextLabel->text();
    QStringList shown;
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->isVisibleTo(box) && button != box->m_pClosePushButton && !button->objectName().isEmpty())
            shown << button->objectName();
    m_buttons << shown.join(QLatin1Char('+'));
    const QString answer = m_answers.isEmpty() ? m_fallback : m_answers.takeFirst();
    if (answer == QLatin1String("Escape")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    } else if (answer == QLatin1String("Close")) {
        box->m_pClosePushButton->click();
    } else if (auto* button = box->findChild<QPushButton*>(answer)) {
        button->click();
    } else {
        // An answer naming no button rejects the box, so the test does not hang.
        box->reject();
    }
    return true;
}

} // namespace zvtest
