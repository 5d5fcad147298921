#pragma once
// Answers the console's message boxes in tests: while the object lives, every ZVMessageBoxDlg
// that becomes the active modal window is recorded (its text) and answered with the next answer
// in the queue ("Yes", "No", "Ok" click that button; "Escape" presses Escape; "Close" clicks the
// title bar's close button). With the queue empty, boxes are answered with `fallback`.
//
//   zvtest::MessageBoxAnswerer boxes({"No"}, "Yes");
//   window.close();
//   EXPECT_EQ(boxes.Texts(), QStringList{"是否确认关闭程序？"});
//
// A box shown without an event loop of its own (ZVMessageBoxDlg::ShowNotice) is open when the
// call that showed it returns: AnswerNow answers it, and any other open box, at once.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

namespace zvtest {

class MessageBoxAnswerer : public QObject
{
public:
    explicit MessageBoxAnswerer(QStringList answers = {}, QString fallback = QStringLiteral("Ok"));
    ~MessageBoxAnswerer() override;

    // Answers the boxes open now, without waiting for the next check.
    void AnswerNow();

    QStringList Texts() const { return m_texts; }
    // For each box answered, the object names of its shown buttons joined by "+" ("Ok", "Yes+No").
    QStringList Buttons() const { return m_buttons; }

private:
    // Answers the active box unless it was answered before; true when it answered one.
    bool Poll();

    QStringList m_answers;
    QString m_fallback;
    QStringList m_texts;
    QStringList m_buttons;
    QTimer m_timer;
    QPointer<QWidget> m_lastBox;
};

} // namespace zvtest
