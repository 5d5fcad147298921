#pragma once
// Answers modal dialogs of one type in tests: while the object lives, every dialog of type T
// that becomes the active modal window is handed to `answer` (which clicks, types or closes),
// checked every 20 ms.
//
//   zvtest::DialogAnswerer<selectcoderdialog> coder([](selectcoderdialog* d) { d->ChooseRow(0); ... });
//   window.StartLive();          // runs the dialog with exec()
//   EXPECT_EQ(coder.Count(), 1);
//
// Main thread.
#include <QApplication>
#include <QTimer>

#include <functional>
#include <utility>

namespace zvtest {

template <typename T> class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<void(T*)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (T* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                m_answer(dialog);
                ++m_count;
            }
        });
        m_timer.start(20);
    }
    int Count() const { return m_count; }

private:
    std::function<void(T*)> m_answer;
    QTimer m_timer;
    int m_count = 0;
};

} // namespace zvtest
