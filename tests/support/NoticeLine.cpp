/*
 * Collects the non-empty type 0 texts of EventManager::NotifyMsg between construction and
 * destruction; the slot appends under m_mutex and both readers take the same lock, so a text may
 * arrive while the test reads.
 */
#include "tests/support/NoticeLine.h"

#include "core/EventManager.h"

namespace zvtest {

NoticeLine::NoticeLine()
{
    // No receiver object: the texts are taken on the thread that posts them.
    m_connection = QObject::connect(EventManager::instance(), &EventManager::NotifyMsg,
                                    [this](const QString& text, int type) {
                                        if (type != 0 || text.isEmpty())
                                            return;
                                        std::lock_guard<std::mutex> lock(m_mutex);
                                        m_texts << text;
                                    });
}

NoticeLine::~NoticeLine()
{
    // The lambda holds `this` and has no receiver object to end the connection with it, so it has
    // to be cut by hand.
    QObject::disconnect(m_connection);
}

QStringList NoticeLine::Texts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_texts;
}

int NoticeLine::Starting(const QString& start) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const QString& text : m_texts)
        n += text.startsWith(start) ? 1 : 0;
    return n;
}

} // namespace zvtest
