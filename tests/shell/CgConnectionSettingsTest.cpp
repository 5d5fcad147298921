// Title-connection, save-folder, recent-file and preset settings against a real "config.ini" and
// "install.ini" in a temporary program folder.
#include "core/ZvIniConfig.h"
#include "core/ZvProtectedIni.h"
#include "shell/ZvCgConnectionSettings.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Gives each test its own program folder, and a key file in a second folder outside it. The
// readers under test take no path, so they find both through process-wide settings that have to be
// put back after each test.
class CgConnectionSettingsTest : public ::testing::Test
{
protected:
    // The redirection has to come before any read or write, or a test would work on the files
    // beside the test program.
    void SetUp() override
    {
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        SetCredentialKeyFileForTesting(m_keys.FilePath("credential.key").toStdString());
        ResetLastOpenFilesForTesting();
    }
    void TearDown() override
    {
        // The recent-file state is reset on both sides of a test, so that a list left by one can't
        // show up in the next.
        ResetLastOpenFilesForTesting();
        SetCredentialKeyFileForTesting("");
        SetExeDirectoryForTesting("");
    }

    QString Ini() const { return m_program.FilePath("config.ini"); }
    void Set(const QString& group, const QString& key, const QString& value) const
    {
        WriteIniValue(Ini(), group, key, value);
    }
    QString Get(const QString& group, const QString& key) const { return ReadIniValue(Ini(), group, key); }
    // The raw file content, not passed through the ini reader, so a test can see what really lies
    // on disk.
    QByteArray IniBytes() const
    {
        QFile f(Ini());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    zvtest::TempFolder m_program;
    zvtest::TempFolder m_keys;
};

TEST_F(CgConnectionSettingsTest, EmptyFileGivesTheDefaultsAndStoresTheSaveFolder)
{
    // The fallback password comes from install.ini, while the other settings here live in
    // config.ini.
    WriteIniValue(m_program.FilePath("install.ini"), "cg", "default_password", "246813");
    EXPECT_EQ(ReadConfigIp(), "127.0.0.1");
    EXPECT_EQ(ReadConfigPort(), 19999);
    EXPECT_EQ(ReadConfigPassword(), "246813");
    EXPECT_EQ(ReadConfigSavePath(), m_program.Path());
    // Reading the save folder has a side effect: with nothing stored, the program folder is
    // returned and also written to the file.
    EXPECT_EQ(Get("CONFIG", "save_path"), m_program.Path());
    // Both lists start with an entry in them to show that the readers clear the caller's list even
    // when there is nothing to read.
    QStringList files{"stale"};
    EXPECT_EQ(ReadLastOpenFiles(files), 1);
    EXPECT_TRUE(files.isEmpty());
    QList<ZvPresetInfo> presets{ZvPresetInfo{}};
    EXPECT_EQ(ReadPresetList(presets), 1);
    EXPECT_TRUE(presets.isEmpty());
}

TEST_F(CgConnectionSettingsTest, NoInstallationDefaultMeansNoPassword)
{
    // Nothing is built in: without the installation's setting the default is empty.
    EXPECT_EQ(ReadConfigPassword(), "");
}

TEST_F(CgConnectionSettingsTest, StoredValuesAreReadAsStored)
{
    struct Case {
        const char* port;
        int expected;
    } cases[] = {{"20001", 20001}, {"abc", 0}, {"", 19999}, {"-5", -5}};
    for (const Case& c : cases) {
        Set("CONFIG", "port", c.port);
        EXPECT_EQ(ReadConfigPort(), c.expected) << c.port;
    }
    Set("CONFIG", "ip", "10.1.2.3");
    EXPECT_EQ(ReadConfigIp(), "10.1.2.3");
    Set("CONFIG", "save_path", "/srv/video/out");
    EXPECT_EQ(ReadConfigSavePath(), "/srv/video/out");
    EXPECT_EQ(Get("CONFIG", "save_path"), "/srv/video/out");
}

TEST_F(CgConnectionSettingsTest, PasswordIsReadProtectedOrAsOldClearText)
{
    // With a default set, a reader that failed to decode the stored password and fell back would
    // return 246813 and be noticed.
    WriteIniValue(m_program.FilePath("install.ini"), "cg", "default_password", "246813");
    ASSERT_TRUE(WriteProtectedIniValue(Ini(), "CONFIG", "password", "s3cret-pass"));
    EXPECT_EQ(ReadConfigPassword(), "s3cret-pass");
    EXPECT_FALSE(IniBytes().contains("s3cret-pass"));
    // This replaces the protected value under the same key, so the reader must tell the two forms
    // apart by the value itself.
    Set("CONFIG", "password", "plain-old"); // written before values were protected
    EXPECT_EQ(ReadConfigPassword(), "plain-old");
}

TEST_F(CgConnectionSettingsTest, RecentFilesMoveToTheFrontAndKeepTen)
{
    // Each file is put in front, so 12 ends up first; the limit of ten drops 1 and 2, leaving 3
    // last.
    for (int i = 1; i <= 12; ++i)
        AddLastOpenFile(QStringLiteral("/titles/%1.cg").arg(i));
    QStringList files;
    ReadLastOpenFiles(files);
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.first(), "/titles/12.cg");
    EXPECT_EQ(files.last(), "/titles/3.cg");
    EXPECT_EQ(Get("LAST_OPEN_FILE", "total_num"), "10");

    // The order becomes 7, 12, 11, 10, 9, 8, 6, 5, 4, 3: the old entry is taken out before the
    // limit applies, so 3 stays.
    AddLastOpenFile("/titles/7.cg"); // already listed: moved, nothing falls off
    ReadLastOpenFiles(files);
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.mid(0, 3), (QStringList{"/titles/7.cg", "/titles/12.cg", "/titles/11.cg"}));
    EXPECT_EQ(files.count("/titles/7.cg"), 1);
    EXPECT_EQ(files.last(), "/titles/3.cg");
    EXPECT_EQ(Get("LAST_OPEN_FILE", "file_1"), "/titles/7.cg");
}

TEST_F(CgConnectionSettingsTest, RecentListReadsEveryCountedKeyAndLeavesOldKeys)
{
    // The count decides how many keys are read: file_2 and file_3 don't exist and come back as
    // empty entries instead of being skipped.
    Set("LAST_OPEN_FILE", "total_num", "3");
    Set("LAST_OPEN_FILE", "file_1", "/a.cg");
    QStringList files;
    ReadLastOpenFiles(files);
    EXPECT_EQ(files, (QStringList{"/a.cg", "", ""}));

    // The two empty entries count too, so the new file makes four and file_1 to file_4 are
    // written. file_5 lies beyond the count and is neither read nor removed.
    Set("LAST_OPEN_FILE", "file_5", "/left-over.cg");
    AddLastOpenFile("/b.cg");
    EXPECT_EQ(Get("LAST_OPEN_FILE", "total_num"), "4");
    EXPECT_EQ(Get("LAST_OPEN_FILE", "file_1"), "/b.cg");
    EXPECT_EQ(Get("LAST_OPEN_FILE", "file_2"), "/a.cg");
    EXPECT_EQ(Get("LAST_OPEN_FILE", "file_5"), "/left-over.cg");
}

TEST_F(CgConnectionSettingsTest, PresetsReadInOrderWithZeroForBadNumbers)
{
    Set("RP_SET", "total_num", "2");
    Set("RP_SET", "name_1", "高清");
    Set("RP_SET", "width_1", "1920");
    Set("RP_SET", "height_1", "1080");
    Set("RP_SET", "fps_1", "25");
    // The second preset has a width that is no number and no height or fps at all. Each gives 0,
    // and the preset still takes its place in the list.
    Set("RP_SET", "name_2", "bad");
    Set("RP_SET", "width_2", "wide");
    QList<ZvPresetInfo> presets;
    ReadPresetList(presets);
    ASSERT_EQ(presets.size(), 2);
    EXPECT_EQ(presets[0].name, "高清");
    EXPECT_EQ(presets[0].width, 1920);
    EXPECT_EQ(presets[0].height, 1080);
    EXPECT_EQ(presets[0].fps, 25);
    EXPECT_EQ(presets[1].name, "bad");
    EXPECT_EQ(presets[1].width, 0);
    EXPECT_EQ(presets[1].height, 0);
    EXPECT_EQ(presets[1].fps, 0);
}

} // namespace
