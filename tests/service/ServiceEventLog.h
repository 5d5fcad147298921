/*
 * Turns signals of the process-wide EventManager into lines of text that a test can compare with a
 * plain QStringList. The constructor connects one lambda per signal, every lambda appends through
 * the same helper, and the destructor takes the connections away again. A log therefore holds only
 * what was raised during its own lifetime, so a test creates it before the call it watches.
 * Readers get copies of the list and can look at it while other threads still append.
 */
#pragma once
// Records, in order, the event-bus signals the service client raises, from
// whichever thread raises them (direct connections, one mutex), as short texts
// such as "inputLoginStatus 2" or "NotifyMsg 用户 abc 登录成功. 0".
#include "core/EventManager.h"
#include "core/events/ActivityEvents.h"
#include "core/events/VersionEvents.h"

#include <QObject>
#include <QStringList>

#include <mutex>

namespace servicetest {

class ServiceEventLog {
public:
    ServiceEventLog()
    {
        EventManager* bus = EventManager::instance();
        // Each connected lambda keeps a copy of this helper and with it the pointer to this log,
        // so the connections must be gone before the members are destroyed.
        auto add = [this](const QString& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events << text;
        };
        // With the bus as context object, the default connection type would queue a signal raised
        // on a foreign thread until the bus's thread ran its event loop. A direct call has
        // appended the text before the emit returns, so the list is complete once the watched call
        // is.
        const auto direct = Qt::DirectConnection;
        // The receiver is the bus, not this object, so Qt would not drop these connections when
        // the log dies. The handles are kept for the destructor.
        m_connections = {
            QObject::connect(bus, &EventManager::inputLoginStatus, bus,
                             [add](int s) { add(QStringLiteral("inputLoginStatus %1").arg(s)); }, direct),
            QObject::connect(bus, &EventManager::inputLoginName, bus,
                             [add](const QString& n) { add("inputLoginName " + n); }, direct),
            QObject::connect(bus, &EventManager::setLoginDlgEnable, bus,
                             [add](bool on) { add(QStringLiteral("setLoginDlgEnable %1").arg(on)); }, direct),
            QObject::connect(bus, &EventManager::setBtnText, bus, [add](const QString& t) { add("setBtnText " + t); },
                             direct),
            QObject::connect(bus, &EventManager::LoginErrorMsg, bus,
                             [add](const QString& t) { add("LoginErrorMsg " + t); }, direct),
            QObject::connect(bus, &EventManager::NotifyMsg, bus,
                             [add](const QString& t, int type) { add(QStringLiteral("NotifyMsg %1 %2").arg(t).arg(type)); },
                             direct),
            QObject::connect(bus, &EventManager::inputRemoteLogin, bus, [add] { add("inputRemoteLogin"); }, direct),
            QObject::connect(bus, &EventManager::inputCDNTest, bus, [add] { add("inputCDNTest"); }, direct),
            QObject::connect(bus, &EventManager::signalUpdateActivityInfo, bus,
                             [add] { add("signalUpdateActivityInfo"); }, direct),
            QObject::connect(bus, &EventManager::inputReadyActivityList, bus, [add] { add("inputReadyActivityList"); },
                             direct),
            QObject::connect(bus, &EventManager::inputStopActivity, bus,
                             [add](int i) { add(QStringLiteral("inputStopActivity %1").arg(i)); }, direct),
            QObject::connect(bus, &EventManager::inputGetAllApp, bus,
                             [add](qlonglong id) { add(QStringLiteral("inputGetAllApp %1").arg(id)); }, direct),
            QObject::connect(bus, &EventManager::inputMulitActivityList, bus,
                             [add](const CMulitListInfo& m) { add(QStringLiteral("inputMulitActivityList %1").arg(m.id)); },
                             direct),
            QObject::connect(bus, &EventManager::inputUpdateLiveInfo, bus,
                             [add](qlonglong id) { add(QStringLiteral("inputUpdateLiveInfo %1").arg(id)); }, direct),
            QObject::connect(bus, &EventManager::inputGetActivity, bus,
                             [add](bool b) { add(QStringLiteral("inputGetActivity %1").arg(b)); }, direct),
            QObject::connect(bus, &EventManager::inputActivityInfo, bus, [add] { add("inputActivityInfo"); }, direct),
            QObject::connect(bus, &EventManager::outputReadyPrivateActivityList, bus,
                             [add](const ActivityEvents::CReadyPrivateActivityInfo& info) {
                                 // Only the number of push entries is recorded, not their
                                 // contents.
                                 add(QStringLiteral("outputReadyPrivateActivityList %1").arg(info.pushList.size()));
                             },
                             direct),
            QObject::connect(bus, &EventManager::inputCompeleteVersionCheck, bus,
                             [add](const VersionEvents::struCheckVersion& v) {
                                 // The call with five strings fills %1 to %5 in one pass, and the
                                 // chained one fills the remaining %6, where a bool appears as 1
                                 // or 0.
                                 add(QStringLiteral("inputCompeleteVersionCheck %1 %2 %3 %4 %5 %6")
                                         .arg(v.strCurrentVersion, v.strServerVersion, v.strLastVersion,
                                              v.strDownloadURL, v.strRemark)
                                         .arg(v.bForce));
                             },
                             direct),
            QObject::connect(bus, &EventManager::inputDownloadProgressInJavaServer, bus,
                             [add](const VersionEvents::struDownloadProgress& p) {
                                 // This text and "finished" below do not start with their signals'
                                 // names, so a search has to use the short words, as in "progress
                                 // 100 300".
                                 add(QStringLiteral("progress %1 %2").arg(p.done).arg(p.total));
                             },
                             direct),
            QObject::connect(bus, &EventManager::inputFinishedDownloadInServer, bus,
                             [add](bool ok) { add(QStringLiteral("finished %1").arg(ok)); }, direct),
        };
    }
    ~ServiceEventLog()
    {
        // Disconnecting handle by handle leaves other listeners on the bus alone. It does not wait
        // for a lambda already running elsewhere, so threads that raise signals must have ended by
        // now.
        for (const QMetaObject::Connection& c : m_connections)
            QObject::disconnect(c);
    }
    // A copy would share the connections while their lambdas went on writing to the first object.
    ServiceEventLog(const ServiceEventLog&) = delete;
    ServiceEventLog& operator=(const ServiceEventLog&) = delete;

    QStringList Events() const
    {
        // The copy is made under the lock, so the caller's list stays as it is when more events
        // arrive.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // The events whose text starts with `prefix`.
    QStringList Matching(const QString& prefix) const
    {
        QStringList out;
        // Events() takes the lock and releases it before the loop starts. Locking here as well
        // would deadlock, since std::mutex is not recursive.
        for (const QString& e : Events())
            if (e.startsWith(prefix))
                out << e;
        return out;
    }
    void Clear()
    {
        // Only the texts go; the connections stay, so recording carries on from an empty list.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    // Mutable, because the const readers have to lock it too.
    mutable std::mutex m_mutex;
    QStringList m_events;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace servicetest
