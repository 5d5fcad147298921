#pragma once
// A test's own program folder whose "config.ini" points the service client at a
// fresh service stand-in (TLS trusted through the extra-CA setting), a key file
// for stored passwords inside that folder, and a session reset before and after.
#include "tools/standin/ServiceStandIn.h"

#include "core/ZvIniConfig.h"
#include "core/ZvProtectedIni.h"
#include "service/ZvJavaGlobal.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace servicetest {

inline void ResetSession()
{
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    s->ClearSession();
    s->ClearAllAppList();
    s->ClearActivity();
    Activity none;
    s->SetActivity(none);
    // The setters in one list must share a signature for the list's type to be deduced, hence one
    // loop for text and one for flags.
    for (auto set : {&ZvJavaGlobal::SetAccount, &ZvJavaGlobal::SetPassword, &ZvJavaGlobal::SetCdnName,
                     &ZvJavaGlobal::SetLastToken, &ZvJavaGlobal::SetLastSession})
        (s->*set)(QString());
    for (auto set : {&ZvJavaGlobal::SetLoginRequested, &ZvJavaGlobal::SetManualLogin, &ZvJavaGlobal::SetAutoLogin,
                     &ZvJavaGlobal::SetRememberPassword, &ZvJavaGlobal::SetVersionCheckRequested,
                     &ZvJavaGlobal::SetVersionIsCurrent, &ZvJavaGlobal::SetLiveRunning})
        (s->*set)(false);
    s->SetInteractIp(QString());
    s->SetInteractPort(0);
}

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(standIn.Start({}, &error)) << error.toStdString();
        standIn.Service().AddAccount("abc", "pw-abc-1");
        standIn.Service().AddAccount("xyz", "pw-xyz-2");
        // The program folder becomes the one Ini() points into, so what WriteConfig stores is what
        // the client reads.
        SetExeDirectoryForTesting(folder.Path().toStdString());
        SetCredentialKeyFileForTesting(folder.FilePath("keys/credential.key").toStdString());
        WriteConfig("service_host", standIn.HostPort());
        WriteConfig("service_ca_file", standIn.CaFile());
        ResetSession();
    }
    void TearDown() override
    {
        ResetSession();
        // Both overrides are process-wide and would otherwise still name this test's folder in the
        // next test.
        SetCredentialKeyFileForTesting(std::string());
        SetExeDirectoryForTesting(std::string());
    }

    QString Ini() const { return folder.FilePath("config.ini"); }
    void WriteConfig(const char* key, const QString& value) { WriteIniValue(Ini(), "config", key, value); }
    QString ReadConfig(const char* key) const { return ReadIniValue(Ini(), "config", key); }

    // The login fields the dialog would set for `account`.
    static void AskForLogin(const QString& account, const QString& password, bool manual = false)
    {
        // The logged-in flag and the login name are left alone, so a test can ask again on top of
        // an existing session.
        ZvJavaGlobal* s = ZvJavaGlobal::instance();
        s->SetAccount(account);
        s->SetPassword(password);
        s->SetAutoLogin(true);
        s->SetLoginRequested(true);
        s->SetManualLogin(manual);
    }

    zvtest::TempFolder folder;
    zvstandin::ServiceStandIn standIn;
};

} // namespace servicetest
