// The CG settings store against real SQLite files: fixtures are made and
// checked with the sqlite3 program, so what the store writes is read back by an
// independent SQLite client.
#include "cg/ZVCGGlobalSetting.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSplashScreen>
#include <QStandardItemModel>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The order is part of the expectation: tests compare the whole model with this list, and stored
// effects are expected after these eleven entries. A name added, dropped or moved in the store's
// list must change here too.
const QStringList kBuiltInNames = {"静止", "向右飞入", "向左飞入", "向下飞入", "向上飞入", "向右飞出",
                                   "向左飞出", "向下飞出", "向上飞出", "淡入", "淡出"};

// Runs SQL through the sqlite3 program; returns its standard output.
QString Sqlite(const QString& db, const QString& sql)
{
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value, so a
    // failed run still returns whatever was printed. Trimming removes the final newline: a count
    // printed as "4\n" compares equal to "4", while newlines between rows stay.
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {db, sql});
    EXPECT_TRUE(process.waitForFinished(30000)) << "sqlite3 did not finish";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList ModelNames(QStandardItemModel* model)
{
    QStringList names;
    // Reads column 0 from top to bottom, so comparing the result checks order and duplicates as
    // well as presence.
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->item(row)->text());
    return names;
}

// Returns void because ASSERT needs it. A failed open ends only this helper, and the calling test
// runs on. The bytes are flushed and the file closed when the QFile goes out of scope, so a store
// opened afterwards sees the full content.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing with non-empty bytes also fails when
// the file has gone.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CGSettingsStore : public ::testing::Test {
protected:
    // Each call builds a separate store on the same folder. Destroying one and calling this again
    // is how the tests imitate a program restart.
    std::unique_ptr<ZVCGGlobalSetting> OpenStore()
    {
        return std::make_unique<ZVCGGlobalSetting>(m_folder.Path());
    }
    // Must name the same file the store opens, since fixtures are written here before OpenStore
    // and results are read back from here.
    QString Db() const { return m_folder.FilePath(QStringLiteral("zvcg.db")); }

    zvtest::TempFolder m_folder{QStringLiteral("zv-cgstore")};
};

TEST_F(CGSettingsStore, GuideSettingsComeFromConfigIni)
{
    // One config.ini text and the settings expected from it; a null text stands for no file at
    // all.
    struct Case {
        const char* ini;
        bool isLine;
        int left, top, lineWidth;
        const char* lineColour; // "" = invalid
        const char* backColour;
    };
    // The second row leaves keys out, which gives zeros and invalid colours. The third holds
    // unusable numbers: "abc", "1.5" and an empty value all read as 0, whereas isLine=2 counts as
    // true and the colour name red becomes #ff0000.
    const Case cases[] = {
        {"[config]\nisLine=1\nLeftWidth=20\nTopWidth=10\nLineWidth=2\nLineColour=#ff0000\nBackColour=#000000\n",
         true, 20, 10, 2, "#ff0000", "#000000"},
        {"[config]\nisLine=0\nLeftWidth=5\n", false, 5, 0, 0, "", ""},
        {"[config]\nisLine=2\nLeftWidth=abc\nTopWidth=1.5\nLineWidth=\nLineColour=red\n", true, 0, 0, 0, "#ff0000", ""},
        {nullptr, false, 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        // Without this the row with no file would read the config.ini left by the row before it.
        QFile::remove(m_folder.FilePath(QStringLiteral("config.ini")));
        if (c.ini)
            WriteFile(m_folder.FilePath(QStringLiteral("config.ini")), c.ini);
        const auto store = OpenStore();
        const ZVCGBorderSetting& guide = store->BorderSetting();
        SCOPED_TRACE(c.ini ? c.ini : "(no config.ini)");
        EXPECT_EQ(guide.isLine, c.isLine);
        EXPECT_EQ(guide.LeftWidth, c.left);
        EXPECT_EQ(guide.TopWidth, c.top);
        EXPECT_EQ(guide.LineWidth, c.lineWidth);
        // An invalid QColor also reports its name as #000000, so validity is tested first.
        // Otherwise a missing colour would look the same as the black BackColour in the first row.
        EXPECT_EQ(guide.LineColour.isValid() ? guide.LineColour.name() : QString(), QString(c.lineColour));
        EXPECT_EQ(guide.BackColour.isValid() ? guide.BackColour.name() : QString(), QString(c.backColour));
    }
}

TEST_F(CGSettingsStore, SavedGuideSettingsAreReadByTheNextStore)
{
    {
        // This store lives only inside the block, so it is destroyed before the second one opens
        // and the values can only come back through the file.
        const auto store = OpenStore();
        ZVCGBorderSetting& guide = store->BorderSetting();
        // Assigning through the reference changes the store's own settings, which SaveBorder then
        // writes. The initialiser takes BackColour before LineColour, so #102030 is the background
        // and #00ff00 the line.
        guide = ZVCGBorderSetting{true, 30, 12, 3, QColor("#102030"), QColor("#00ff00")};
        store->SaveBorder();
    }
    const QString ini = m_folder.FilePath(QStringLiteral("config.ini"));
    EXPECT_EQ(ReadIniValue(ini, "config", "isLine"), "1");
    EXPECT_EQ(ReadIniValue(ini, "config", "LineColour"), "#00ff00");
    const auto store = OpenStore();
    const ZVCGBorderSetting& guide = store->BorderSetting();
    EXPECT_TRUE(guide.isLine);
    EXPECT_EQ(guide.LeftWidth, 30);
    EXPECT_EQ(guide.TopWidth, 12);
    EXPECT_EQ(guide.LineWidth, 3);
    EXPECT_EQ(guide.BackColour, QColor("#102030"));
    EXPECT_EQ(guide.LineColour, QColor("#00ff00"));
}

TEST_F(CGSettingsStore, EffectListShowsBuiltInNamesThenStoredOnesInRowOrder)
{
    // The stored names are inserted in an order that sorting would reverse, since "Bounce" sorts
    // before "飘入". The expected list therefore holds only if row order is kept.
    Sqlite(Db(), "CREATE TABLE effect (name TEXT, content BLOB);"
                 "INSERT INTO effect VALUES ('飘入', '{\"move\":[]}');"
                 "INSERT INTO effect VALUES ('Bounce', '{}');");
    const auto store = OpenStore();
    EXPECT_EQ(ModelNames(store->GetEffectModel()), kBuiltInNames + QStringList({"飘入", "Bounce"}));
    EXPECT_EQ(store->GetEffectContent("飘入"), QByteArray("{\"move\":[]}"));
    EXPECT_TRUE(store->GetEffectContent("missing").isEmpty());
}

TEST_F(CGSettingsStore, MissingTablesAreCreatedAndEffectsStoredAsBoundValues)
{
    const auto store = OpenStore();
    // Names that would change a statement built from text; the content holds a
    // zero byte.
    const QStringList names = {"x'); DROP TABLE effect;--", "名字 \"quoted\"", ":name", "a;b"};
    // The explicit length is needed: the JSON takes 12 bytes, the zero byte is the 13th and "tail"
    // brings it to 17. Built without a length, the array would stop after 12 bytes and the test
    // would no longer cover embedded zeros.
    const QByteArray content("{\"alpha\":[]}\0tail", 17);
    for (const QString& name : names)
        EXPECT_TRUE(store->AddEffect(name, content)) << name.toStdString();

    EXPECT_EQ(ModelNames(store->GetEffectModel()), kBuiltInNames + names);
    for (const QString& name : names)
        EXPECT_EQ(store->GetEffectContent(name), content) << name.toStdString();
    // Four rows show that the DROP TABLE inside the first name was stored as text and not
    // executed.
    EXPECT_EQ(Sqlite(Db(), "SELECT count(*) FROM effect;"), "4");
    // Both tables exist although no fixture made them. XData comes first because SQLite's default
    // ordering compares bytes, and capitals come before small letters.
    EXPECT_EQ(Sqlite(Db(), "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;"), "XData\neffect");

    // The update finds its row by the name containing a quote, and the shorter content replaces
    // the old one completely.
    EXPECT_TRUE(store->UpdateEffect(names[0], "{}"));
    EXPECT_EQ(store->GetEffectContent(names[0]), QByteArray("{}"));
}

TEST_F(CGSettingsStore, FailedInsertLeavesTheEffectListAlone)
{
    struct Case {
        const char* fixture;
        const char* why;
    };
    // Two different ways for the insert to fail: the primary key rejects a second "Spin", and the
    // other table has no column to take the content.
    const Case cases[] = {
        {"CREATE TABLE effect (name TEXT PRIMARY KEY, content BLOB); INSERT INTO effect VALUES ('Spin', '{}');",
         "a name already stored"},
        {"CREATE TABLE effect (name TEXT);", "a table without the content column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each fixture starts with CREATE TABLE, which would fail on the file left by the previous
        // case. That case's store is already destroyed, because it was local to the loop body.
        QFile::remove(Db());
        Sqlite(Db(), c.fixture);
        const auto store = OpenStore();
        // The starting count depends on the fixture, for example eleven built-in names plus the
        // stored "Spin" in the first case, so it is measured before the failing call and not
        // written as a constant.
        const int rows = store->GetEffectModel()->rowCount();
        EXPECT_FALSE(store->AddEffect("Spin", "{\"rotation\":[]}"));
        EXPECT_EQ(store->GetEffectModel()->rowCount(), rows);
    }
}

TEST_F(CGSettingsStore, DeleteEffectRemovesTheRowAndTheListedName)
{
    const auto store = OpenStore();
    ASSERT_TRUE(store->AddEffect("Spin", "{}"));
    store->DeleteEffect("Spin");
    // The row is checked in the file and the name in the model, because a deletion could reach one
    // and miss the other.
    EXPECT_EQ(Sqlite(Db(), "SELECT count(*) FROM effect;"), "0");
    EXPECT_FALSE(ModelNames(store->GetEffectModel()).contains("Spin"));

    // A built-in name has no row; its list entry goes all the same.
    store->DeleteEffect("淡入");
    QStringList expected = kBuiltInNames;
    expected.removeOne("淡入");
    EXPECT_EQ(ModelNames(store->GetEffectModel()), expected);
}

TEST_F(CGSettingsStore, EffectsAndDataSourcesSurviveARestart)
{
    {
        // Scoped so that the first store is gone before the next one opens; what the second
        // returns must have been read from the database.
        const auto store = OpenStore();
        ASSERT_TRUE(store->AddEffect("Spin", "{\"rotation\":[{\"percent\":1}]}"));
        store->AddDataSource("scores", "http://127.0.0.1/scores.xml");
        store->AddDataSource("名单", "file:///srv/list.txt");
    }
    const auto store = OpenStore();
    EXPECT_TRUE(ModelNames(store->GetEffectModel()).contains("Spin"));
    EXPECT_EQ(store->GetEffectContent("Spin"), QByteArray("{\"rotation\":[{\"percent\":1}]}"));
    const QMap<QString, QString> sources = store->LoadDataSourceTable();
    EXPECT_EQ(sources.value("scores"), "http://127.0.0.1/scores.xml");
    EXPECT_EQ(sources.value("名单"), "file:///srv/list.txt");
    // With both names already matched, the size rules out extra or duplicated entries.
    EXPECT_EQ(sources.size(), 2);
}

TEST_F(CGSettingsStore, CorruptDatabaseGivesTheDefaultsAClearLogLineAndIsLeftUntouched)
{
    zvtest::ProgramLog log;
    // The database goes into the log's program folder and not the fixture's, so OpenStore cannot
    // be used in this test.
    const QString db = QDir(log.ProgramFolder()).filePath("zvcg.db");
    QByteArray garbage(4096, '\0');
    // A fixed pattern, starting 7, 138, 13, that lacks the header SQLite looks for. Being
    // repeatable, it can be compared byte for byte at the end.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) & 0xff);
    WriteFile(db, garbage);

    const auto store = std::make_unique<ZVCGGlobalSetting>(log.ProgramFolder());
    EXPECT_EQ(ModelNames(store->GetEffectModel()), kBuiltInNames);
    EXPECT_EQ(log.Count(QString("CG store %1 is unusable (file is not a database); built-in effects only").arg(db),
                        ZV_LOG_WARNING),
              1);
    EXPECT_FALSE(store->AddEffect("Spin", "{}"));
    EXPECT_TRUE(store->GetEffectContent("Spin").isEmpty());
    EXPECT_TRUE(store->LoadDataSourceTable().isEmpty());
    // Checked last, so it covers opening the store as well as the failed insert and both reads.
    EXPECT_EQ(ReadFile(db), garbage);
}

TEST_F(CGSettingsStore, DatabaseLockedByAnotherProgramGivesTheDefaultsUntilReleased)
{
    Sqlite(Db(), "CREATE TABLE effect (name TEXT PRIMARY KEY, content BLOB); INSERT INTO effect VALUES ('Held', '{}');"
                 "CREATE TABLE XData (Name TEXT, Url TEXT);");
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {Db()});
    ASSERT_TRUE(holder.waitForStarted());
    // An exclusive transaction keeps other connections from reading as well as writing. The SELECT
    // prints its word only once the lock is held, and waiting for that word stops the store from
    // opening too early.
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    ASSERT_TRUE(zvtest::WaitFor([&] { return holder.readAllStandardOutput().contains("locked"); }, 30000));

    zvtest::ProgramLog log;
    const auto store = OpenStore();
    EXPECT_EQ(ModelNames(store->GetEffectModel()), kBuiltInNames);
    EXPECT_FALSE(store->AddEffect("Spin", "{}"));
    // One warning comes from opening the store and a separate one from the failed insert; each
    // must appear exactly once.
    EXPECT_EQ(log.Count("is unusable (database is locked)", ZV_LOG_WARNING), 1);
    EXPECT_EQ(log.Count("AddEffect failed: database is locked", ZV_LOG_WARNING), 1);

    holder.write("COMMIT;\n.quit\n");
    // Closing the input and waiting for the process to end guarantees that the lock is released
    // before the next insert is tried.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    // The same store object is used again without being reopened, so it has to recover by itself
    // once the database is free.
    EXPECT_TRUE(store->AddEffect("Spin", "{}"));
    EXPECT_EQ(store->GetEffectContent("Held"), QByteArray("{}"));
    // The stored effects are listed as soon as the store could be read.
    EXPECT_EQ(ModelNames(store->GetEffectModel()), kBuiltInNames + QStringList({"Held", "Spin"}));
}

TEST_F(CGSettingsStore, DataSourcesAreKeptInIdOrderAndStored)
{
    const auto store = OpenStore();
    ZVCGDataSource* a = store->AddDataSource("a", "url-a");
    ZVCGDataSource* b = store->AddDataSource("b", "url-b");
    ASSERT_TRUE(a && b);
    // Ids need not follow the order of insertion, so the test works out which source comes first
    // before checking the order.
    ZVCGDataSource* first = a->id < b->id ? a : b;
    ZVCGDataSource* second = first == a ? b : a;
    EXPECT_EQ(store->GetDataSourceNames(), QStringList({first->Name, second->Name}));
    EXPECT_EQ(store->NextDataSource(first->id), second);
    // The walk ends with null after the last source and does not wrap round; an unknown id gives
    // null too.
    EXPECT_EQ(store->NextDataSource(second->id), nullptr);
    EXPECT_EQ(store->NextDataSource(QUuid::createUuid()), nullptr);
    EXPECT_EQ(store->FindDataSourceByUrl("url-b"), b);
    EXPECT_TRUE(store->HasDataSourceName("a"));
    EXPECT_FALSE(store->HasDataSourceUrl("url-c"));

    store->RenameDataSource(a->id, "renamed");
    // Looked up by URL because the rename changes the name, which shows that the stored row was
    // altered and not just the object in memory.
    EXPECT_EQ(Sqlite(Db(), "SELECT Name FROM XData WHERE Url = 'url-a';"), "renamed");
    store->RemoveDataSource(b->id);
    EXPECT_EQ(store->GetDataSource(b->id), nullptr);
    EXPECT_EQ(Sqlite(Db(), "SELECT count(*) FROM XData;"), "1");
}

TEST_F(CGSettingsStore, ColumnValuesComeFromTheNamedSource)
{
    const auto store = OpenStore();
    ZVCGDataSource* source = store->AddDataSource("scores", "url");
    source->columnNames = QStringList({"team", "points"});
    // Cells are keyed by column index, so "points" is key 1. The second row has no such key and
    // yields an empty string, which keeps the result at one value per row.
    source->rows = {{{0, "红队"}, {1, "3"}}, {{0, "蓝队"}}};

    EXPECT_EQ(store->GetColumnValues("scores", "points"), QStringList({"3", ""}));
    EXPECT_EQ(store->GetColumnValues("scores", "team"), QStringList({"红队", "蓝队"}));
    // An unknown column still gives one empty string for each of the two rows, while an empty name
    // or an unknown source gives an empty list.
    EXPECT_EQ(store->GetColumnValues("scores", "missing"), QStringList({"", ""}));
    EXPECT_TRUE(store->GetColumnValues("", "points").isEmpty());
    EXPECT_TRUE(store->GetColumnValues("scores", "").isEmpty());
    EXPECT_TRUE(store->GetColumnValues("other", "points").isEmpty());
    EXPECT_EQ(store->GetDataSourceRowCount("scores"), 2);
    EXPECT_EQ(store->GetDataSourceColumns("scores"), QStringList({"team", "points"}));
}

TEST_F(CGSettingsStore, FileChangedIsSignalledOnlyWhenItChanges)
{
    const auto store = OpenStore();
    QSignalSpy spy(store.get(), &ZVCGGlobalSetting::signalFileChanged);
    store->SetFileChanged(true);
    store->SetFileChanged(true);
    store->SetFileChanged(false);
    store->SetFileChanged(false);
    // Four calls make two changes, false to true and back. ASSERT is used because the lines below
    // index both recorded signals.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    EXPECT_FALSE(store->IsFileChanged());
}

// Counts the splash screens among the application's top-level widgets, whether or not they are
// visible.
int SplashCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<QSplashScreen*>(widget) ? 1 : 0;
    return count;
}

TEST_F(CGSettingsStore, StoreMadeOnAWorkerMakesNoWidgetAndServesTheGuiThread)
{
    // Declared outside the lambda so that the store outlives the worker that creates it. The join
    // makes the assignment visible here before the pointer is used.
    std::unique_ptr<ZVCGGlobalSetting> store;
    std::thread worker([&] {
        store = OpenStore();
        // The splash is a widget: a worker never gets one.
        store->StartSplash();
    });
    worker.join();
    EXPECT_EQ(SplashCount(), 0);
    // A QObject normally belongs to the thread that created it, so the store must have been moved
    // to the GUI thread.
    EXPECT_EQ(store->thread(), QApplication::instance()->thread());

    EXPECT_EQ(ModelNames(store->GetEffectModel()), kBuiltInNames);
    // The store was built on the worker, yet its database must also work when called from this
    // thread.
    EXPECT_TRUE(store->AddEffect("Spin", "{}"));
    EXPECT_EQ(Sqlite(Db(), "SELECT name FROM effect;"), "Spin");

    // The first splash operation on the GUI thread makes it.
    EXPECT_GE(store->WaitSplash(0), 0);
    EXPECT_EQ(SplashCount(), 1);
    // The splash must go together with the store, leaving no widget behind.
    store.reset();
    EXPECT_EQ(SplashCount(), 0);
}

TEST_F(CGSettingsStore, ConcurrentFirstUseCreatesOneInstanceOffTheGuiThread)
{
    constexpr int kThreads = 8;
    // Acts as a starting gate: each thread adds one and spins until all eight have arrived, so the
    // GetInstance calls fall as close together as possible.
    std::atomic<int> ready{0};
    // Sized in advance so that each thread writes only its own element and needs no lock. The
    // index is captured by value because the loop variable keeps changing.
    std::vector<ZVCGGlobalSetting*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kThreads) {
            }
            seen[size_t(i)] = ZVCGGlobalSetting::GetInstance();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Stops the test on null, since seen[0] is dereferenced further down.
    ASSERT_NE(seen[0], nullptr);
    for (ZVCGGlobalSetting* instance : seen)
        EXPECT_EQ(instance, seen[0]);
    EXPECT_EQ(ZVCGGlobalSetting::GetInstance(), seen[0]);
    EXPECT_EQ(seen[0]->thread(), QApplication::instance()->thread());
    EXPECT_FALSE(ZVCGGlobalSetting::IsDestroyed());
    EXPECT_EQ(SplashCount(), 0);
}

TEST_F(CGSettingsStore, VersionStringsOfTheRunningProgram)
{
    const auto store = OpenStore();
    // The version strings are read from the test executable itself, so its build must embed them.
    // The getters are checked only after this read.
    EXPECT_TRUE(store->ReadVersionInfo(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(store->GetProductName(), "ZVCorvanta");
    EXPECT_FALSE(store->GetProductVersion().isEmpty());
    EXPECT_FALSE(store->GetFileDescription().isEmpty());
    EXPECT_FALSE(store->ReadVersionInfo(m_folder.FilePath("no-such-program")));
}

} // namespace
