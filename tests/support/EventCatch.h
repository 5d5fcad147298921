#pragma once
// Keeps every payload of one event-bus signal while it lives. Payloads are kept on the thread
// that made the catch (the test's): one emitted there is kept at once, one emitted by a worker
// thread arrives as the bus's queued call, so read the catch after waiting with zvtest::WaitFor,
// which lets those calls run.
//   zvtest::EventCatch<QString> said(&EventManager::SomeSignal);  ...  said.count(), said.at(0)
#include "core/EventManager.h"

#include <QList>
#include <QObject>

namespace zvtest {

template <typename T> class EventCatch {
public:
    template <typename Signal> explicit EventCatch(Signal signal)
    {
        m_connection = QObject::connect(EventManager::instance(), signal, &m_receiver,
                                        [this](const T& v) { m_got << v; });
    }
    ~EventCatch() { QObject::disconnect(m_connection); }
    EventCatch(const EventCatch&) = delete;
    EventCatch& operator=(const EventCatch&) = delete;

    int count() const { return m_got.size(); }
    const T& at(int i) const { return m_got.at(i); }

private:
    QObject m_receiver; // lives on the test's thread, which alone touches m_got
    QList<T> m_got;
    QMetaObject::Connection m_connection;
};

} // namespace zvtest
