// The remote title server over real TCP: a client that speaks the protocol
// logs in, pushes and withdraws pages, and every reply is checked byte for
// byte; framing across and within segments, malformed requests, the password
// setting (stored protected), broken lengths, the client limit and the slowing
// down of repeated refused logins.
#include "cg/ZvCGProcessFilter.h"
#include "cg/ZvCGRemoteServer.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProtectedIni.h"
#include "platform/ZvClock.h"
#include "tests/support/CgTestEnvironment.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/NoticeLine.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/RemoteTitleClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/cg/ZVCGSubtitleDlg.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QHostAddress>
#include <QTcpServer>
#include <QJsonArray>
#include <QtEndian>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using zvtest::RemoteTitleClient;

namespace {

// The keys stand in alphabetical order because QJsonObject keeps them sorted. The replies are
// compared as bytes, so a change in order, spacing or number format counts as a failure.
const QByteArray kAccepted1080 = RemoteTitleClient::Reply(R"({"cmd":"login","height":1080,"msg":"ok","width":1920})");
// The u8 prefix fixes the message as UTF-8, which gives a body of 36 bytes whatever character set
// the compiler uses for plain literals.
const QByteArray kRefused = RemoteTitleClient::Reply(u8R"({"cmd":"login","msg":"密码错误"})");

// The request names a width of 1280, but the accepted reply says 1920 by 1080: the server reports
// the size of its own overlay, not the one the client sent.
QJsonObject Login(const QString& password)
{
    return QJsonObject{{"cmd", "login"}, {"username", "editor"}, {"pwd", password}, {"width", 1280}};
}

class RemoteTitleServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zvtest::ResetCgStore();
        // Stored passwords are protected with a key file. Pointing it into the temporary folder
        // keeps the tests away from the installation's own key.
        SetCredentialKeyFileForTesting(m_keys.FilePath("credential.key").toStdString());
        // Without a configuration file the server falls back to its defaults, so no password from
        // an earlier test remains in force.
        QFile::remove(ZvCGRemoteServer::ConfigPath());
        m_port = zvtest::LoopbackPort::Pick();
        // The server takes its port from this file. The 19999 passed to the filter in Start() is
        // not used while the setting holds a valid number.
        WriteIniValue(ZvCGRemoteServer::ConfigPath(), "config", "CG_PORT", QString::number(m_port));
    }
    void TearDown() override
    {
        // The filter goes first, so its server is no longer running when the configuration and the
        // key path are taken away.
        m_filter.reset();
        QFile::remove(ZvCGRemoteServer::ConfigPath());
        SetCredentialKeyFileForTesting(std::string());
    }

    // The programme's overlay filter with its server.
    ZvCGRemoteServer* Start()
    {
        // The filter owns the server, so the returned pointer is valid only as long as m_filter
        // holds this filter.
        m_filter = std::make_unique<ZvCGProcessFilter>("PGM", 1920, 1080, 4, 25, true, true, 19999);
        ZvCGRemoteServer* server = m_filter->GetRemoteServer();
        // A function that returns a value cannot use ASSERT, so a failure is recorded here and the
        // test goes on.
        EXPECT_TRUE(server && server->IsListening());
        return server;
    }

    std::unique_ptr<RemoteTitleClient> Client()
    {
        auto client = std::make_unique<RemoteTitleClient>();
        EXPECT_TRUE(client->Connect(m_port));
        return client;
    }

    // Builds the text by which the server names a connection in its events and in slotDelConnect.
    // The client's local port makes it distinct for each connection.
    QString Peer(const RemoteTitleClient& client) const
    {
        return QString("127.0.0.1:%1(IP)").arg(client.LocalPort());
    }

    zvtest::TempFolder m_keys;
    quint16 m_port = 0;
    std::unique_ptr<ZvCGProcessFilter> m_filter;
};

} // namespace

TEST_F(RemoteTitleServerTest, LoginRepliesByteForByte)
{
    // Checks the expected constants themselves first. A reply has a header of eight bytes and then
    // the body; the body here is 53 bytes long, which is 0x35 in the lowest byte of the header.
    ASSERT_EQ(kAccepted1080.size(), 8 + 53);
    ASSERT_EQ(kAccepted1080.left(8), QByteArray("\x35\0\0\0\0\0\0\0", 8));
    ASSERT_EQ(kRefused.size(), 8 + 36);
    Start();
    // Set up before the client connects, so no announcement can be missed.
    QSignalSpy logins(EventManager::instance(), &EventManager::SignalCGNewConnect);
    auto client = Client();

    client->Send(Login("000000"));
    EXPECT_TRUE(client->ExpectReply(kRefused));
    client->Send(Login("000000")); // the connection stays open for another try
    EXPECT_TRUE(client->ExpectReply(kRefused));
    // Refused attempts are not announced; only the accepted login below raises the count.
    EXPECT_EQ(logins.count(), 0);
    client->Send(Login("790358")); // the default password of the installation
    EXPECT_TRUE(client->ExpectReply(kAccepted1080));
    ASSERT_EQ(logins.count(), 1);
    EXPECT_EQ(logins.at(0).at(0).toString(), Peer(*client));
}

TEST_F(RemoteTitleServerTest, PasswordSetting)
{
    const QString ini = ZvCGRemoteServer::ConfigPath();
    // Each case starts without a configuration file, lets store write its setting, and then tries
    // one password.
    struct Case {
        const char* name;
        std::function<void()> store;
        QString tried;
        bool accepted;
    };
    // A missing key and an empty value are different things: the first falls back to the default
    // password, the second lets nobody in, not even a client that sends an empty password.
    const Case cases[] = {
        {"missing key: default", [] {}, "790358", true},
        {"protected", [] { ASSERT_TRUE(ZvCGRemoteServer::SavePassword("s3cret")); }, "s3cret", true},
        {"protected, default refused", [] { ZvCGRemoteServer::SavePassword("s3cret"); }, "790358", false},
        {"clear text of an older file", [&] { WriteIniValue(ini, "config", "CG_PWD", "abc"); }, "abc", true},
        {"empty: nobody", [&] { WriteIniValue(ini, "config", "CG_PWD", ""); }, "", false},
        {"empty: not the default", [&] { WriteIniValue(ini, "config", "CG_PWD", ""); }, "790358", false},
        {"case of the key", [&] { WriteIniValue(ini, "Config", "cg_pwd", "x1"); }, "x1", true},
    };
    // Started once, before any of the settings are written. The cases therefore also show that
    // every login reads the password afresh and that a change needs no restart.
    Start();
    for (const Case& c : cases) {
        // This removes the port setting as well, which does not matter any more because the server
        // is already listening.
        QFile::remove(ini);
        c.store();
        auto client = Client();
        client->Send(Login(c.tried));
        EXPECT_TRUE(client->ExpectReply(c.accepted ? kAccepted1080 : kRefused)) << c.name;
    }
    ZvCGRemoteServer::SavePassword("s3cret");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("s3cret")); // never in clear text
}

TEST_F(RemoteTitleServerTest, LinkSettingsPageSetsThePasswordTheNextLoginNeeds)
{
    const QString ini = ZvCGRemoteServer::ConfigPath();
    ZvCGRemoteServer::SavePassword("old-pass");
    Start();
    // The page in a settings window's place: window, stack, page.
    QDialog hub;
    // Has no parent yet; adding it to the stack hands it over to the dialog, which deletes it at
    // the end of the test.
    auto* page = new ZVCGSubtitleDlg;
    (new QStackedWidget(&hub))->addWidget(page);
    EXPECT_EQ(page->m_pLinkPort->text(), QString::number(m_port));
    EXPECT_EQ(page->m_pPassword->text(), QStringLiteral("old-pass"));
    EXPECT_EQ(page->m_pPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(page->m_pUnfollowTPoleCheckBox->isChecked());
    // The box is shown ticked but cannot be changed by the user.
    EXPECT_FALSE(page->m_pUnfollowTPoleCheckBox->isEnabled());

    // Cancel writes nothing, and showing the page again puts the saved values back.
    hub.show();
    // Both fields are changed, so the check after reopening covers each of them.
    page->m_pPassword->setText(QStringLiteral("typed"));
    page->m_pLinkPort->setText(QStringLiteral("1"));
    // Cancel closes the window around the page, not just the page itself.
    page->m_pCancel->click();
    EXPECT_FALSE(hub.isVisible());
    hub.show();
    EXPECT_EQ(page->m_pPassword->text(), QStringLiteral("old-pass"));
    EXPECT_EQ(page->m_pLinkPort->text(), QString::number(m_port));
    {
        auto client = Client();
        // The old password still being accepted shows that Cancel left the stored value alone, not
        // only the text field.
        client->Send(Login("old-pass"));
        EXPECT_TRUE(client->ExpectReply(kAccepted1080));
    }

    // Mixes Chinese and ASCII characters to carry non-ASCII text through the field, the protected
    // storage and the login. The search at the end looks for the ASCII tail only, so it does not
    // depend on the file's encoding.
    page->m_pPassword->setText(QStringLiteral("新的pass-2"));
    page->m_pSave->click();
    EXPECT_FALSE(hub.isVisible());
    // The running server must refuse the old password and accept the new one straight after
    // saving. The literals are UTF-8 and are converted explicitly.
    for (const auto& [tried, accepted] : {std::make_pair("old-pass", false), std::make_pair("新的pass-2", true)}) {
        auto client = Client();
        client->Send(Login(QString::fromUtf8(tried)));
        EXPECT_TRUE(client->ExpectReply(accepted ? kAccepted1080 : kRefused)) << tried;
    }
    // Saving writes the port too, here with its unchanged value.
    EXPECT_EQ(ReadIniValue(ini, "config", "CG_PORT"), QString::number(m_port));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("pass-2"));  // never in clear text
}

TEST_F(RemoteTitleServerTest, FramingAcrossAndWithinSegments)
{
    Start();
    auto client = Client();
    // Two messages in one segment: both, in order.
    client->SendRaw(RemoteTitleClient::Frame(Login("bad")) + RemoteTitleClient::Frame(Login("790358")));
    EXPECT_TRUE(client->ExpectReply(kRefused));
    EXPECT_TRUE(client->ExpectReply(kAccepted1080));
    // A header split after two bytes, the rest in pieces.
    const QByteArray message = RemoteTitleClient::Frame(Login("bad"));
    // A request starts with a length of four bytes, so after two of them the server cannot even
    // know the size and has to wait. TCP may join the pieces on the way; the framer test below
    // controls the cuts exactly.
    client->SendRaw(message.left(2));
    client->SendRaw(message.mid(2, 10));
    client->SendRaw(message.mid(12));
    EXPECT_TRUE(client->ExpectReply(kRefused));
}

TEST(RemoteTitleFramerTest, TakesMessagesWhereverTheStreamIsCut)
{
    // Three messages (one of them empty) cut at every pair of places.
    const QByteArray first = RemoteTitleClient::Frame(Login("a"));
    // Four zero bytes are a length of 0, a complete message with an empty body.
    const QByteArray stream = first + QByteArray(4, '\0') + RemoteTitleClient::Frame(Login("b"));
    for (int cut1 = 0; cut1 <= stream.size(); ++cut1) {
        // The second cut starts at the first, so the middle piece can be empty, and then moves on
        // in steps of seven.
        for (int cut2 = cut1; cut2 <= stream.size(); cut2 += 7) {
            ZvCGRequestFramer framer;
            QList<QByteArray> bodies;
            for (const QByteArray& piece : {stream.left(cut1), stream.mid(cut1, cut2 - cut1), stream.mid(cut2)}) {
                framer.Append(piece);
                QByteArray body;
                // One piece may complete several messages, so the framer is emptied after each
                // append. Calling Next only once would leave finished messages waiting for more
                // data.
                while (framer.Next(&body) == ZvCGRequestFramer::Result::Message)
                    bodies << body;
            }
            ASSERT_EQ(bodies.size(), 3) << cut1 << "/" << cut2;
            // Next hands out the body alone, without its four length bytes.
            EXPECT_EQ(bodies[0], first.mid(4));
            EXPECT_TRUE(bodies[1].isEmpty());
            EXPECT_EQ(DecodeRemoteRequest(bodies[2]).object.value("pwd").toString(), "b");
            // All bytes have been used up, so nothing is left to be taken for the start of another
            // message.
            EXPECT_EQ(framer.Buffered(), 0);
        }
    }
}

TEST_F(RemoteTitleServerTest, MalformedRequestsAreDroppedAndTheConnectionGoesOn)
{
    Start();
    auto client = Client();
    // The framing is correct, a length of 7 and seven bytes, so only the content is wrong and the
    // stream stays in step. The total of 11 is given because the literal contains zero bytes.
    const QByteArray notJson("\x07\0\0\0garbage", 11);
    // Where a password is present it is the right one, so a server that was lenient about the
    // other fields would answer with an acceptance and fail the test.
    const QJsonObject cases[] = {
        QJsonObject{{"cmd", 5}, {"username", "u"}, {"pwd", "790358"}}, // cmd error
        QJsonObject{{"username", "u"}, {"pwd", "790358"}},             // no cmd
        QJsonObject{{"cmd", "LOGIN"}, {"username", "u"}, {"pwd", "790358"}}, // unknown: exact match only
        QJsonObject{{"cmd", "login"}, {"username", "u"}},              // no pwd: no reply at all
        QJsonObject{{"cmd", "login"}, {"pwd", "790358"}},              // no user name
        QJsonObject{{"cmd", "login"}, {"username", "u"}, {"pwd", 790358}},
    };
    client->SendRaw(notJson);
    for (const QJsonObject& request : cases)
        client->Send(request);
    // The only reply is the one to this refused login: nothing came before it.
    client->Send(Login("nope"));
    // Requests on one connection are handled in order, so any answer to the earlier ones would
    // have to arrive before this refusal.
    EXPECT_TRUE(client->ExpectReply(kRefused));
    EXPECT_TRUE(client->Pending().isEmpty());
}

TEST_F(RemoteTitleServerTest, PagesReachThePageWindowOnlyAfterLogin)
{
    Start();
    QSignalSpy added(EventManager::instance(), &EventManager::SignalSignalAddCG);
    QSignalSpy removed(EventManager::instance(), &EventManager::SignalSignalDelCG);
    auto client = Client();
    const QJsonObject page{{"cmd", "init"}, {"CG_Name", "score"}, {"LayerS", QJsonArray()}};
    // Sent before the login and meant to be dropped without a reply. They are not kept for later
    // either: the counts stay at 0 after the login succeeds.
    client->Send(page);
    client->Send(QJsonObject{{"cmd", "delete"}, {"CG_Name", "score"}});
    client->Send(Login("790358"));
    ASSERT_TRUE(client->ExpectReply(kAccepted1080));
    // No waiting is needed here: the login reply shows that the two requests sent before it have
    // been handled.
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(removed.count(), 0);

    client->Send(page);
    client->Send(QJsonObject{{"cmd", "delete"}, {"CG_Name", 7}}); // not a string: dropped
    client->Send(QJsonObject{{"cmd", "delete"}, {"CG_Name", "score"}});
    // The valid delete request was sent last, so its arrival means that the page and the malformed
    // request before it have been dealt with.
    ASSERT_TRUE(zvtest::WaitFor([&] { return removed.count() == 1; }, 5000));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), Peer(*client));
    // The whole body, "cmd" included, goes to the page window.
    EXPECT_EQ(added.at(0).at(1).toByteArray(), QJsonDocument(page).toBinaryData());
    EXPECT_EQ(removed.at(0).at(0).toString(), Peer(*client));
    EXPECT_EQ(removed.at(0).at(1).toString(), "score");

    // Another connection has its own login state.
    auto other = Client();
    other->Send(page);
    // The refusal serves as a marker that the page sent just before it was processed, so the
    // unchanged count below is final.
    other->Send(Login("x"));
    ASSERT_TRUE(other->ExpectReply(kRefused));
    EXPECT_EQ(added.count(), 1);
}

TEST_F(RemoteTitleServerTest, BrokenLengthsCloseOnlyTheirConnection)
{
    ZvCGRemoteServer* server = Start();
    // Connected before the broken clients, to show that closing those leaves it alone.
    auto good = Client();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The length is a signed little-endian number: four ff bytes are -1, and ff ff ff 7f is
    // 2147483647. The third case is one byte more than the limit. The length alone decides, so the
    // announced body never has to be sent.
    const Case cases[] = {
        {"negative", QByteArray("\xff\xff\xff\xff{}", 6)},
        {"huge", QByteArray("\xff\xff\xff\x7f", 4)},
        {"just over the limit", [] {
             QByteArray b(4, '\0');
             qToLittleEndian<qint32>(ZvCGRequestFramer::kMaxRequestBytes + 1, b.data());
             return b;
         }()},
    };
    QSignalSpy closed(EventManager::instance(), &EventManager::SignalCGDelConnect);
    for (const Case& c : cases) {
        auto bad = Client();
        bad->SendRaw(c.bytes);
        EXPECT_TRUE(bad->WaitClosed()) << c.name;
    }
    ASSERT_TRUE(zvtest::WaitFor([&] { return closed.count() == 3; }, 5000));
    // Only the good connection is left in the server's count.
    EXPECT_EQ(server->ConnectionCount(), 1);
    good->Send(Login("790358"));
    EXPECT_TRUE(good->ExpectReply(kAccepted1080));
}

TEST_F(RemoteTitleServerTest, AtMostAHandfulOfClients)
{
    ZvCGRemoteServer* server = Start();
    std::vector<std::unique_ptr<RemoteTitleClient>> clients;
    for (int i = 0; i < ZvCGRemoteServer::kMaxConnections; ++i)
        clients.push_back(Client());
    // The client may see its connection as open before the server has taken it, so the test waits
    // for the server's own count to reach the limit.
    ASSERT_TRUE(zvtest::WaitFor([&] { return server->ConnectionCount() == ZvCGRemoteServer::kMaxConnections; }, 5000));
    // The ninth is closed as soon as it is taken.
    RemoteTitleClient extra;
    // Connects through the socket directly, since Client() expects a connection that lasts and
    // this one is meant to be closed.
    extra.Socket().connectToHost(QHostAddress::LocalHost, m_port);
    EXPECT_TRUE(extra.WaitClosed());
    // One leaves, the next may come.
    clients.front().reset();
    // The server has to notice the departure first; a client connecting earlier could still be
    // turned away.
    ASSERT_TRUE(zvtest::WaitFor([&] { return server->ConnectionCount() == ZvCGRemoteServer::kMaxConnections - 1; }, 5000));
    auto next = Client();
    next->Send(Login("790358"));
    EXPECT_TRUE(next->ExpectReply(kAccepted1080));
}

TEST_F(RemoteTitleServerTest, RepeatedRefusalsAreSlowedDown)
{
    ZvCGRemoteServer* server = Start();
    server->SetPenaltyBaseMs(150);
    auto client = Client();
    // This many refusals are answered without a delay; the penalty starts with the next attempt.
    for (int i = 0; i < ZvCGRemoteServer::kFreeFailures; ++i) {
        client->Send(Login("guess"));
        ASSERT_TRUE(client->ExpectReply(kRefused));
    }
    QElapsedTimer clock;
    clock.start();
    client->Send(Login("guess"));
    // The first delay is 150 ms and the second doubles to 300 ms, so the acceptance comes after at
    // least 450 ms. Even the right password has to wait once the address has collected failures.
    client->Send(Login("790358")); // waits behind the delayed one, and is delayed itself
    ASSERT_TRUE(client->ExpectReply(kRefused));
    EXPECT_GE(clock.elapsed(), 150);
    ASSERT_TRUE(client->ExpectReply(kAccepted1080));
    EXPECT_GE(clock.elapsed(), 150 + 300);
    // A success forgives the address.
    EXPECT_EQ(server->PenaltyMs(QHostAddress::LocalHost), 0);
}

TEST_F(RemoteTitleServerTest, RefusalsAreForgottenAfterAQuietWhile)
{
    // Time stands still until the test advances it, so the forgiving period passes without real
    // waiting. The clock is declared before the object that installs it and so outlives it.
    platform::ManualClock time(1000);
    platform::ScopedTestClock installed(&time);
    ZvCGRemoteServer* server = Start();
    // With the base set to the maximum, the first delay is already the longest one. A failure to
    // forgive would therefore be impossible to miss in the last step.
    server->SetPenaltyBaseMs(ZvCGRemoteServer::kMaxPenaltyMs);
    auto client = Client();
    for (int i = 0; i < ZvCGRemoteServer::kFreeFailures; ++i) {
        client->Send(Login("guess"));
        ASSERT_TRUE(client->ExpectReply(kRefused));
    }
    EXPECT_EQ(server->PenaltyMs(QHostAddress::LocalHost), ZvCGRemoteServer::kMaxPenaltyMs);
    // One step beyond the period, so the result does not hang on how the exact boundary is
    // treated.
    time.Advance(ZvCGRemoteServer::kForgiveMs + 1);
    EXPECT_EQ(server->PenaltyMs(QHostAddress::LocalHost), 0);
    client->Send(Login("guess"));
    EXPECT_TRUE(client->ExpectReply(kRefused)); // well before a delay of 30 s
}

TEST_F(RemoteTitleServerTest, PortSetting)
{
    // The console's own default, not the test program's.
    ZvCGRemoteServer::SetDefaultPortForTesting(0);
    const QString ini = ZvCGRemoteServer::ConfigPath();
    // Empty text, zero, a negative number, letters and a value above 65535, the highest TCP port,
    // all fall back to 19999. Only 20001 is taken as it stands.
    const std::pair<const char*, int> cases[] = {{"", 19999}, {"0", 19999}, {"-5", 19999}, {"abc", 19999},
                                                 {"20001", 20001}, {"70000", 19999}};
    for (const auto& c : cases) {
        WriteIniValue(ini, "config", "CG_PORT", c.first);
        EXPECT_EQ(ZvCGRemoteServer::ReadPort(), c.second) << c.first;
    }
    QFile::remove(ini);
    // A missing file gives the same result as an unusable value.
    EXPECT_EQ(ZvCGRemoteServer::ReadPort(), 19999);
    // The override is shared by the whole process, so a free port is put back for the tests that
    // follow.
    ZvCGRemoteServer::SetDefaultPortForTesting(zvtest::LoopbackPort::Pick());
}

TEST_F(RemoteTitleServerTest, OneServerPerPortAndOnlyWithTheFlag)
{
    Start();
    ZvCGProcessFilter second("PIP", 1920, 1080, 4, 25, true, true, 19999);
    ASSERT_TRUE(second.GetRemoteServer());
    // The second filter still gets a server object; it just does not listen. Callers have to check
    // IsListening and not only the pointer.
    EXPECT_FALSE(second.GetRemoteServer()->IsListening()); // the port is the programme's
    ZvCGProcessFilter preview("PVM", 1920, 1080, 4, 25, false, false, 19999);
    EXPECT_EQ(preview.GetRemoteServer(), nullptr);
    // The first server goes on working although another one tried to use its port.
    auto client = Client();
    client->Send(Login("790358"));
    EXPECT_TRUE(client->ExpectReply(kAccepted1080));
}

// The console's overlays with a server (the programme's first, then the two picture-in-picture
// ones) on a port another program holds: one notice and one log line name the port, none listens;
// a bus rebuilt on the same port says nothing more. Once the port is free the programme's overlay
// serves it, and the later ones stay quiet: their port is their own process's.
TEST_F(RemoteTitleServerTest, APortHeldByAnotherProgramIsToldOnce)
{
    // The log and the notice line are watched from before the first overlay is built, so the first
    // message is counted.
    zvtest::ProgramLog log;
    WriteIniValue(ZvCGRemoteServer::ConfigPath(), "config", "CG_PORT", QString::number(m_port));
    // A plain QTcpServer plays the other program. It lives in this process but is not a title
    // server, which is the difference between the first two rounds and the last.
    auto holder = std::make_unique<QTcpServer>();
    ASSERT_TRUE(holder->listen(QHostAddress::AnyIPv4, m_port));
    zvtest::NoticeLine notices;
    const QString notice = QStringLiteral("远程CG端口%1被其他程序占用，远程CG已关闭").arg(m_port);
    const QString logLine = QStringLiteral("title server: port %1 is taken by another program; remote titles are off")
                                .arg(m_port);
    auto busOverlays = [] {
        std::vector<std::unique_ptr<ZvCGProcessFilter>> overlays;
        for (const char* path : {"PGM", "PIP", "PIP"})
            overlays.push_back(std::make_unique<ZvCGProcessFilter>(path, 1920, 1080, 4, 25, true, true, 19999));
        return overlays;
    };
    // The notice count is a running total over all rounds. It stays at 1, so neither the rebuilt
    // bus nor the later overlays of the last round may add a message.
    struct Round {
        const char* what;
        bool portFree;
        bool served;
        int notices;
    } rounds[] = {
        {"held elsewhere", false, false, 1},
        {"rebuilt, still held elsewhere", false, false, 1},
        {"free again", true, true, 1},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.what);
        if (r.portFree)
            holder.reset();
        // Local to the round: the overlays are destroyed at its end, so the next round starts as a
        // newly built bus.
        auto overlays = busOverlays();
        EXPECT_EQ(overlays[0]->GetRemoteServer()->IsListening(), r.served);
        EXPECT_FALSE(overlays[1]->GetRemoteServer()->IsListening());
        EXPECT_FALSE(overlays[2]->GetRemoteServer()->IsListening());
        EXPECT_EQ(notices.Starting(notice), r.notices) << notices.Texts().join('|').toStdString();
        // Compares the number of all notices as well, so a message with different wording would
        // not go unnoticed.
        EXPECT_EQ(notices.Texts().size(), r.notices);
        EXPECT_EQ(log.Count(logLine), r.notices);
        if (r.served) {
            auto client = Client();
            client->Send(Login("790358"));
            EXPECT_TRUE(client->ExpectReply(kAccepted1080));
        }
    }
}

TEST_F(RemoteTitleServerTest, AConnectionIsClosedByItsPeerText)
{
    ZvCGRemoteServer* server = Start();
    auto first = Client();
    auto second = Client();
    // Both connections must be known to the server first; otherwise the peer text below might not
    // match any of them yet.
    ASSERT_TRUE(zvtest::WaitFor([&] { return server->ConnectionCount() == 2; }, 5000));
    // Goes through the filter's slot and picks the connection by its text alone. The login that
    // follows shows that the other client was not affected.
    m_filter->slotDelConnect(Peer(*second));
    EXPECT_TRUE(second->WaitClosed());
    first->Send(Login("790358"));
    EXPECT_TRUE(first->ExpectReply(kAccepted1080));
}
