#pragma once
// Answers modal windows in tests: while the object lives, each window of type T that becomes the
// active modal (or, for menus, the active pop-up) widget is handed once to the next action of the
// queue, which answers it (clicks a button, fills a field and accepts, closes it...). Windows
// seen after the queue ran out are left alone. Count() tells how many were answered.
//
//   zvtest::ModalAnswerer<CCheckDialog> check({[](CCheckDialog* d) { d->m_pCancleButton->click(); }});
//   dialog.m_pstSaveButton->click();
//   EXPECT_EQ(check.Count(), 1);
//
// Main thread; the answers run from the event loop of the modal run they answer.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace zvtest {

template <typename T> class ModalAnswerer
{
public:
    using Action = std::function<void(T*)>;

    explicit ModalAnswerer(std::deque<Action> actions) : m_actions(std::move(actions))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(10);
    }

    int Count() const { return m_count; }

private:
    void Poll()
    {
        QWidget* active = QApplication::activePopupWidget();
        if (!active)
            active = QApplication::activeModalWidget();
        T* window = qobject_cast<T*>(active);
        if (!window || !window->isVisible() || window == m_last || m_actions.empty())
            return;
        m_last = window;
        Action action = std::move(m_actions.front());
        m_actions.pop_front();
        ++m_count;
        action(window);
    }

    std::deque<Action> m_actions;
    QTimer m_timer;
    QPointer<T> m_last;
    int m_count = 0;
};

} // namespace zvtest
