#pragma once
// The guest-link tests' world: the service stand-in of the service tests (a real TLS login gives
// the session its token and the interactive server's address, and raises inputRemoteLogin as in
// the console) plus the stand-in's interactive server, which accepts the tokens the service
// issued. Helpers catch the operator notices and wait on the event bus.
#include "tests/service/ServiceFixture.h"

#include "core/EventManager.h"
#include "guest/InteractHDFilter.h"
#include "service/ZvLogin.h"
#include "tests/support/WaitFor.h"
#include "tools/standin/StandInInteractServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace guesttest {

// Short delays so reconnections show within a test's patience.
inline InteractHDFilter::Timing FastTiming()
{
    InteractHDFilter::Timing t;
    t.retryFirstMs = 40;
    t.retryMaxMs = 320;
    t.afterDropMs = 50;
    t.connectTimeoutMs = 2000;
    return t;
}

// The texts of the guest-link notices (message type 1) raised while it lives. The link raises
// them on its own thread; they are kept on the test's thread, as the bus's queued calls that
// WaitFor lets run.
class Notices {
public:
    Notices()
    {
        m_connection = QObject::connect(EventManager::instance(), &EventManager::NotifyMsg, &m_receiver,
                                        [this](const QString& text, int type) {
                                            if (type == 1)
                                                m_texts << text;
                                        });
    }
    ~Notices() { QObject::disconnect(m_connection); }
    const QStringList& Texts() const { return m_texts; }
    bool WaitFor(const QString& text, int timeoutMs = 10000)
    {
        return zvtest::WaitFor([&] { return m_texts.contains(text); }, timeoutMs);
    }

private:
    QObject m_receiver; // lives on the test's thread, which alone touches m_texts
    QStringList m_texts;
    QMetaObject::Connection m_connection;
};

inline QJsonObject Json(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

class GuestFixture : public servicetest::ServiceFixture {
protected:
    void SetUp() override
    {
        servicetest::ServiceFixture::SetUp();
        ASSERT_TRUE(interact.Start());
        zvstandin::StandInService* service = &standIn.Service();
        interact.SetTokenCheck([service](const QString& token) {
            for (const QString& session : service->Sessions())
                if (!token.isEmpty() && service->TokenOf(session) == token)
                    return true;
            return false;
        });
        service->SetInteractServer(QStringLiteral("127.0.0.1"), interact.Port());
    }

    // The operator's login, as the service worker runs it.
    void LogIn()
    {
        AskForLogin("abc", "pw-abc-1");
        ZvLogin login;
        ASSERT_EQ(login.Login(), 0);
    }

    // Messages the console sent on one connection, of one type.
    QList<zvstandin::InteractReceived> Sent(int connection, int type) const
    {
        QList<zvstandin::InteractReceived> out;
        for (const zvstandin::InteractReceived& r : interact.Received())
            if (r.connection == connection && r.type == type)
                out << r;
        return out;
    }

    zvstandin::StandInInteractServer interact;
};

} // namespace guesttest
