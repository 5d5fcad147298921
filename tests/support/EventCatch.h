#pragma once
// Keeps every payload of one event-bus signal while it lives (connected on the bus's thread;
// read it from the test's thread once the events have been delivered).
//   zvtest::EventCatch<QString> said(&EventManager::SomeSignal);  ...  said.count(), said.at(0)
#include "core/EventManager.h"

#include <QList>
#include <QObject>

namespace zvtest {

template <typename T> class EventCatch {
public:
    template <typename Signal> explicit EventCatch(Signal signal)
    {
        m_connection = QObject::connect(EventManager::instance(), signal, [this](const T& v) { m_got << v; });
    }
    ~EventCatch() { QObject::disconnect(m_connection); }
    EventCatch(const EventCatch&) = delete;
    EventCatch& operator=(const EventCatch&) = delete;

    int count() const { return m_got.size(); }
    const T& at(int i) const { return m_got.at(i); }

private:
    QList<T> m_got;
    QMetaObject::Connection m_connection;
};

} // namespace zvtest
