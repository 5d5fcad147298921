#pragma once
// Answers the console's message boxes in tests: while the object lives, every ZVMessageBoxDlg
// that becomes the active modal window is recorded (its text) and answered with the next answer
// in the queue ("Yes", "No", "Ok" click that button; "Escape" presses Escape; "Close" clicks the
// title bar's close button). With the queue empty, boxes are answered with `fallback`.
//
//   zvtest::MessageBoxAnswerer boxes({"No"}, "Yes");
//   window.close();
//   EXPECT_EQ(boxes.Texts(), QStringList{"是否确认关闭程序？"});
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

    QStringList Texts() const { return m_texts; }
    // For each box answered, the object names of its shown buttons joined by "+" ("Ok", "Yes+No").
    QStringList Buttons() const { return m_buttons; }

private:
    void Poll();

    QStringList m_answers;
    QString m_fallback;
    QStringList m_texts;
    QStringList m_buttons;
    QTimer m_timer;
    QPointer<QWidget> m_lastBox;
};

} // namespace zvtest
