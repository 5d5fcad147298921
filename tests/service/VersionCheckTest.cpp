// The version check: the offer rule's whole table on replies of the update
// server, what the session records, and one real request to the stand-in.
#include "ServiceEventLog.h"
#include "ServiceFixture.h"

#include "core/ZvVersionInfo.h"
#include "service/ZvCheckVersionEx.h"

using servicetest::ServiceEventLog;

namespace {

class VersionCheckTest : public servicetest::ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        WriteConfig("ZELVO_APP_ADDRESS", "http://127.0.0.1");
        WriteConfig("ZELVO_APP_PORT", QString::number(standIn.Port()));
    }
};

// Builds the reply as text so that a single field can be spoiled. Without the remark the whole
// field is left out, not sent empty, and the result word goes in unchanged.
QByteArray Reply(const char* server, int isCurrent, int force, bool withRemark = true, const char* result = "RESULT_OK")
{
    QByteArray text = QByteArray("{\"result\":\"") + result +
                      "\",\"value\":{\"server_url\":\"http://127.0.0.1:8081\",\"version_string\":\"" + server +
                      "\",\"is_current\":" + QByteArray::number(isCurrent);
    if (withRemark)
        text += ",\"remark\":\"修复\"";
    return text + ",\"update_force\":" + QByteArray::number(force) +
           ",\"download_url\":\"http://127.0.0.1:8081/download/setup.bin\"}}";
}

} // namespace

TEST_F(VersionCheckTest, OffersAnUpdateByTheRule)
{
    struct Case {
        const char* name;
        const char* own;
        const char* last;
        QByteArray reply;
        int result;
        bool offered;
        bool force;
        bool current;
    } cases[] = {
        {"current", "6.0.0.515", "", Reply("6.0.0.515", 1, 0), 0, false, false, true},
        {"newer, nothing ignored", "6.0.0.515", "", Reply("6.0.0.516", 0, 0), 0, true, false, false},
        {"newer but ignored", "6.0.0.515", "6.0.0.516", Reply("6.0.0.516", 0, 0), 0, false, false, false},
        {"ignored but forced", "6.0.0.515", "6.0.0.516", Reply("6.0.0.516", 0, 1), 0, true, true, false},
        {"sorts before as text", "6.0.0.515", "6.0.0.1", Reply("6.0.0.6", 0, 0), 0, true, false, false},
        {"sorts after as text", "6.0.0.515", "6.0.0.1", Reply("6.0.0.100", 0, 0), 0, false, false, false},
        {"force 2 with the version ignored", "6.0.0.515", "6.0.0.516", Reply("6.0.0.516", 0, 2), 0, false, false, false},
        {"force 2, nothing ignored", "6.0.0.515", "", Reply("6.0.0.516", 0, 2), 0, true, true, false},
        {"result in lower case", "6.0.0.515", "", Reply("6.0.0.516", 0, 0, true, "result_ok"), -1, false, false, false},
        {"no remark", "6.0.0.515", "", Reply("6.0.0.515", 1, 0, false), -1, false, false, false},
        {"not JSON", "6.0.0.515", "", "{\"result\":", -1, false, false, false},
        {"no value", "6.0.0.515", "", "{\"result\":\"RESULT_OK\"}", -1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_strProductVersion = c.own;
        WriteConfig("LastVersion", c.last);
        // Cleared for each row, so a true afterwards can only come from this row's reply.
        ZvJavaGlobal::instance()->SetVersionIsCurrent(false);
        ZvJavaGlobal::instance()->SetUpdateServerUrl(QString());
        ZvCheckVersionEx check;
        // A new log for each row keeps the offers of earlier rows out of the count.
        ServiceEventLog events;
        EXPECT_EQ(check.checkVersionString(c.reply), c.result);
        const QStringList offered = events.Matching("inputCompeleteVersionCheck");
        if (c.offered) {
            ASSERT_EQ(offered.size(), 1);
            // Cuts the server's version out of the reply: the text after the marker, up to the
            // next quote. This saves a second copy of it in the table.
            const QString server = QString::fromUtf8(c.reply).section("\"version_string\":\"", 1).section('"', 0, 0);
            // The flag is a bool here, so a reply with update_force 2 ends the expected event with
            // 1.
            EXPECT_EQ(offered[0], QStringLiteral("inputCompeleteVersionCheck %1 %2 %3 %4 %5 %6")
                                      .arg(c.own, server, c.last, "http://127.0.0.1:8081/download/setup.bin", "修复")
                                      .arg(c.force));
        } else {
            EXPECT_TRUE(offered.isEmpty());
        }
        // The "no remark" reply says is_current 1, yet false is expected: a rejected reply records
        // nothing about being current.
        EXPECT_EQ(ZvJavaGlobal::instance()->IsVersionIsCurrent(), c.current);
    }
}

TEST_F(VersionCheckTest, TheServerAddressIsKeptOnlyWhenNoneIsKnown)
{
    ZvCheckVersionEx check;
    ZvJavaGlobal::instance()->SetUpdateServerUrl(QString());
    // Marked as current so that no offer is made; only the address in the reply matters here.
    ASSERT_EQ(check.checkVersionString(Reply("1", 1, 0)), 0);
    EXPECT_EQ(ZvJavaGlobal::instance()->GetUpdateServerUrl(), "http://127.0.0.1:8081");
    // The second reply carries the same address as the first, so an overwrite would show as port
    // 8081 instead of this text.
    ZvJavaGlobal::instance()->SetUpdateServerUrl("http://first");
    ASSERT_EQ(check.checkVersionString(Reply("1", 1, 0)), 0);
    EXPECT_EQ(ZvJavaGlobal::instance()->GetUpdateServerUrl(), "http://first");
}

TEST_F(VersionCheckTest, AsksTheUpdateServerOfTheSettings)
{
    g_strProductVersion = "6.0.0.515";
    standIn.Service().SetLatestVersion("6.0.0.516", "新版本", 0, "setup-6.0.0.516.bin");
    ServiceEventLog events;
    ZvCheckVersionEx check;
    // The request and the handling of its reply are over when this returns, which is why the
    // events are read below without any wait.
    check.checkVersion();
    const QList<zvstandin::StandInRecord> sent = standIn.Requests("/UpdateServer/services/version/get_latest");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].body, "{\"version\":\"6.0.0.515\",\"app_name\":\"zvclient-cloud\"}");
    // The port belongs in the Host header because it is not the default one for HTTP.
    EXPECT_EQ(sent[0].Header("Host"), "127.0.0.1:" + QByteArray::number(standIn.Port()));
    EXPECT_EQ(events.Matching("inputCompeleteVersionCheck"),
              QStringList("inputCompeleteVersionCheck 6.0.0.515 6.0.0.516  http://" + standIn.HostPort() +
                          "/download/setup-6.0.0.516.bin 新版本 0"));

    // Without an address nothing is asked and nothing is offered.
    WriteConfig("ZELVO_APP_ADDRESS", "");
    WriteConfig("ZELVO_APP_PORT", "");
    ZvCheckVersionEx unset;
    unset.checkVersion();
    // Both counts are totals for the whole test: still the one request and the one offer from the
    // first check.
    EXPECT_EQ(standIn.Count("/UpdateServer/services/version/get_latest"), 1);
    EXPECT_EQ(events.Matching("inputCompeleteVersionCheck").size(), 1);
}
