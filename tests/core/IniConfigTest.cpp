// "config.ini" helpers against real files in a temporary folder, read back both
// through the helpers and through the file's other reader (inih).
#include "core/ZvIniConfig.h"

#include <INIReader.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QTemporaryDir gives each test its own empty folder and removes it with the fixture. Ini() only
// builds a path, so a test starts with no "config.ini" until a helper or WriteFileText creates it.
class IniConfigTest : public ::testing::Test
{
protected:
    QString Ini() const { return m_dir.filePath("config.ini"); }
    // Reads the raw bytes past the helpers. A file that can't be opened gives the same empty
    // result as an empty one, so a content check fails instead of crashing.
    QByteArray FileText() const
    {
        QFile file(Ini());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed ASSERT_TRUE returns from this helper only; the calling test runs on with the
    // failure recorded.
    void WriteFileText(const QByteArray& text)
    {
        QFile file(Ini());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir m_dir;
};

TEST_F(IniConfigTest, ValuesRoundTripUnchanged)
{
    // Mostly text that INI syntax could alter: separators, comment signs, quotes, backslashes,
    // line breaks, outer spaces and a leading "@". The last entry is a null string.
    const QString values[] = {
        QStringLiteral("编码器1"),
        QStringLiteral("自动"),
        QStringLiteral("/home/用户/项目/default.xml"),
        QStringLiteral("a,b;c=d #e"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("quote\"inside"),
        QStringLiteral("back\\slash"),
        QStringLiteral("tab\there\nand a new line"),
        QStringLiteral("19999"),
        QStringLiteral("@Variant(not really)"),
        QString(),
    };
    int i = 0;
    // All values are written before the first is read, so a write that damaged an earlier key
    // would show below.
    for (const QString& value : values)
        WriteIniValue(Ini(), "config", QString("key%1").arg(i++), value);
    // Restarting at 0 pairs key0, key1 and so on with the same values again.
    i = 0;
    for (const QString& value : values) {
        const QString read = ReadIniValue(Ini(), "config", QString("key%1").arg(i++));
        EXPECT_EQ(read, value) << value.toStdString();
        // QString's == treats null and empty as equal, so nullness is checked apart. For the last
        // value, itself null, either form passes.
        EXPECT_FALSE(read.isNull() && !value.isNull());
    }
}

TEST_F(IniConfigTest, ChineseIsStoredAsUtf8TextTheOtherReaderUnderstands)
{
    WriteIniValue(Ini(), "config", "account", QStringLiteral("导播台"));
    WriteIniValue(Ini(), "config", "min_log_level", "warning");
    // Looks for the UTF-8 bytes themselves: an escaped form could still round-trip through the
    // helpers but would fail here.
    EXPECT_TRUE(FileText().contains(QStringLiteral("导播台").toUtf8())) << FileText().toStdString();

    INIReader reader(Ini().toStdString());
    ASSERT_EQ(reader.ParseError(), 0);
    EXPECT_EQ(reader.Get("config", "account", ""), QStringLiteral("导播台").toStdString());
    EXPECT_EQ(reader.Get("config", "min_log_level", ""), "warning");
}

TEST_F(IniConfigTest, MissingFileGroupOrKeyReadsEmpty)
{
    EXPECT_EQ(ReadIniValue(Ini(), "config", "CG_PORT"), QString());
    EXPECT_FALSE(QFileInfo::exists(Ini())); // a read creates nothing

    WriteIniValue(Ini(), "config", "CG_PORT", "19999");
    EXPECT_EQ(ReadIniValue(Ini(), "config", "CG_PWD"), QString());
    // CG_PORT exists under "config" only, so this fails if the group were ignored.
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "CG_PORT"), QString());
    EXPECT_EQ(ReadIniValue(m_dir.filePath("no/such/folder/config.ini"), "config", "CG_PORT"), QString());
}

TEST_F(IniConfigTest, WriteCreatesTheFileWithThatOneGroupAndKey)
{
    WriteIniValue(Ini(), "RecentFile", "RecentOpenCount", "2");
    const QString text = QString::fromUtf8(FileText()).trimmed();
    // An exact match apart from outer whitespace: no spaces around "=", and no second group or
    // key.
    EXPECT_EQ(text, "[RecentFile]\nRecentOpenCount=2");
}

TEST_F(IniConfigTest, EachWriteSeesTheEarlierOnesAndKeepsOtherKeys)
{
    WriteIniValue(Ini(), "RecentFile", "RecentOpenCount", "1");
    WriteIniValue(Ini(), "RecentFile", "file1", "/p/a.xml");
    WriteIniValue(Ini(), "config", "Keyboard_Luminosity", "7");
    // Overwrites the count after a write to another group; below it must read 2, with file1 and
    // the "config" key intact.
    WriteIniValue(Ini(), "RecentFile", "RecentOpenCount", "2");
    WriteIniValue(Ini(), "RecentFile", "file2", "/p/b.xml");
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "RecentOpenCount").toInt(), 2);
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "file1"), "/p/a.xml");
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "file2"), "/p/b.xml");
    EXPECT_EQ(ReadIniValue(Ini(), "config", "Keyboard_Luminosity"), "7");
}

TEST_F(IniConfigTest, GroupAndKeyMatchWithoutRegardToCase)
{
    WriteFileText("[Config]\nMin_Log_Level=warning\nCG_PORT=20000\n");
    EXPECT_EQ(ReadIniValue(Ini(), "config", "min_log_level"), "warning");
    EXPECT_EQ(ReadIniValue(Ini(), "CONFIG", "cg_port"), "20000");

    // A write updates the stored spelling rather than adding a second key.
    WriteIniValue(Ini(), "config", "MIN_LOG_LEVEL", "error");
    EXPECT_EQ(ReadIniValue(Ini(), "Config", "Min_Log_Level"), "error");
    const QString text = QString::fromUtf8(FileText());
    // One "[" means one group header; a write that added its own "[config]" beside "[Config]"
    // would make it 2.
    EXPECT_EQ(text.count("[", Qt::CaseInsensitive), 1) << text.toStdString();
    EXPECT_EQ(text.count("min_log_level", Qt::CaseInsensitive), 1) << text.toStdString();
    INIReader reader(Ini().toStdString());
    EXPECT_EQ(reader.Get("config", "min_log_level", ""), "error");
}

TEST(ExeDirectoryTest, FolderIsWhatComesBeforeTheLastSeparator)
{
    // Either slash separates and the last one of either kind counts, so "/opt/zv\mixed/ZVCorvanta"
    // keeps its backslash. Without a separator the whole text comes back, and "/ZVCorvanta" has
    // nothing before its slash, hence "".
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\Program Files\\ZV\\ZVCorvanta.exe", "C:\\Program Files\\ZV"},
        {"/opt/zv/bin/ZVCorvanta", "/opt/zv/bin"},
        {"/opt/zv\\mixed/ZVCorvanta", "/opt/zv\\mixed"},
        {"ZVCorvanta", "ZVCorvanta"},
        {"/ZVCorvanta", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExeDirectoryFromPath(c.path), c.folder) << c.path;
}

TEST(ExeDirectoryTest, IsTheRunningProgramsFolderUnlessATestOverridesIt)
{
    const std::string real = GetExeDirectory();
    // applicationDirPath() needs a live QCoreApplication, so the test program must have created
    // one.
    EXPECT_EQ(QString::fromStdString(real), QCoreApplication::applicationDirPath());
    EXPECT_NE(real.back(), '/');

    SetExeDirectoryForTesting("/tmp/zv-elsewhere");
    EXPECT_EQ(GetExeDirectory(), "/tmp/zv-elsewhere");
    // An empty string ends the override, which would otherwise outlast this test.
    SetExeDirectoryForTesting(std::string());
    EXPECT_EQ(GetExeDirectory(), real);
}

TEST(EnsureDirectoryTest, CreatesEveryMissingLevelAndLeavesExistingFoldersAlone)
{
    QTemporaryDir dir;
    const std::string nested = (dir.path() + QStringLiteral("/a/b/录像/c")).toStdString();
    EXPECT_EQ(EnsureDirectory(nested.c_str()), 0);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(nested)).isDir());

    // The file is a witness: it must survive the repeated calls, and it then serves as the
    // obstacle below.
    QFile keep(QString::fromStdString(nested) + "/keep.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("x");
    keep.close();
    EXPECT_EQ(EnsureDirectory(nested.c_str()), 0);
    EXPECT_EQ(EnsureDirectory((nested + "/").c_str()), 0);
    EXPECT_TRUE(QFileInfo::exists(keep.fileName()));

    // A regular file in the way: the folder neither exists nor can be made.
    const std::string blocked = keep.fileName().toStdString() + "/sub";
    // The path exists but is no folder, so existence alone must not count as success.
    EXPECT_EQ(EnsureDirectory(keep.fileName().toStdString().c_str()), -1);
    EXPECT_EQ(EnsureDirectory(blocked.c_str()), -1);
    EXPECT_EQ(EnsureDirectory(nullptr), -1);
}

} // namespace
