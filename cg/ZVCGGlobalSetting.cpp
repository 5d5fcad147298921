/*
 * Holds the settings shared across the process and puts a small SQLite store behind them.
 * GetInstance creates the shared object once and DestroyAtExit ends it, with g_state telling other
 * threads which stage applies. Database operations first pass EnsureDatabase, which opens the
 * connection and fills in tables and effect names; most then run their SQL through Execute, which
 * binds the values and logs failures. Effect names are mirrored in a model that starts with the
 * built-in ones. Data sources live in m_dataSources, keyed by id, while the XData table keeps just
 * their names and urls.
 */
#include "cg/ZVCGGlobalSetting.h"

#include "cg/CartoonType.h"
#include "cg/ZvCGSplash.h"
#include "cg/ZvCGViewFactory.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvVersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QThread>
#include <QVariant>

#include <cstdlib>
#include <mutex>

namespace {

// The state moves one way, from kNotCreated through kAlive to kDestroyed, so a store deleted at
// exit is never created again.
enum StoreState { kNotCreated, kAlive, kDestroyed };

// The release store of kAlive pairs with the acquire load in GetInstance: a thread that sees
// kAlive also sees g_store pointing at a fully built object.
std::atomic<int> g_state{kNotCreated};
ZVCGGlobalSetting* g_store = nullptr;
std::mutex g_createMutex;

const char kGroup[] = "config";
constexpr int kSplashMinimumMs = 3000;
// A database held by another program fails a statement after this long rather
// than freezing the GUI thread for Qt's default of five seconds.
constexpr int kBusyTimeoutMs = 250;

QString ErrorText(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// Without an application object the caller counts as the GUI thread. The constructor relies on
// this: its moveToThread branch is reached only when an application exists.
bool IsGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

ZVCGGlobalSetting* ZVCGGlobalSetting::GetInstance()
{
    const int state = g_state.load(std::memory_order_acquire);
    if (state == kAlive)
        return g_store;
    if (state == kDestroyed)
        return nullptr;

    std::lock_guard<std::mutex> lock(g_createMutex);
    // Checked again because two threads can both have read kNotCreated before either got the
    // mutex. The mutex orders these accesses, so relaxed loads are enough here.
    if (g_state.load(std::memory_order_relaxed) == kNotCreated) {
        g_store = new ZVCGGlobalSetting();
        // Registered after construction, so the exit handler runs before the
        // SQL driver's own statics made during construction are torn down.
        std::atexit(&ZVCGGlobalSetting::DestroyAtExit);
        g_state.store(kAlive, std::memory_order_release);
    }
    // Read afresh: the exit handler may have run while this thread waited for the mutex, and then
    // the answer is null.
    return g_state.load(std::memory_order_relaxed) == kAlive ? g_store : nullptr;
}

bool ZVCGGlobalSetting::IsDestroyed()
{
    return g_state.load(std::memory_order_acquire) == kDestroyed;
}

void ZVCGGlobalSetting::DestroyAtExit()
{
    std::lock_guard<std::mutex> lock(g_createMutex);
    // Set before the delete, so a GetInstance call made during destruction returns null at the
    // early check and does not wait for the mutex held here. Pointers handed out earlier are
    // dangling after the delete.
    g_state.store(kDestroyed, std::memory_order_release);
    delete g_store;
    g_store = nullptr;
}

// The connection name contains the object's address in hex, so stores alive at the same time never
// share a connection.
ZVCGGlobalSetting::ZVCGGlobalSetting(const QString& programFolder)
    : QObject(nullptr)
    , m_programFolder(programFolder.isEmpty() ? QString::fromStdString(GetExeDirectory()) : programFolder)
    , m_connectionName(QStringLiteral("zvcg-%1").arg(quintptr(this), 0, 16))
{
    // As a child of the store, the model is deleted with it and follows it when moveToThread runs
    // below.
    m_effectModel = new QStandardItemModel(0, 1, this);
    ReadBorderSetting();
    // Must come before EnsureDatabase, which appends the stored names; the built-in ones thereby
    // take the first rows.
    FillBuiltInEffects();
    if (IsGuiThread()) {
        EnsureDatabase();
    } else {
        // Made by a worker (the CG thread builds pages that read the CG size):
        // live on the GUI thread like the widgets that use the store, and leave
        // the database to the GUI thread's first query.
        moveToThread(QCoreApplication::instance()->thread());
    }
}

ZVCGGlobalSetting::~ZVCGGlobalSetting()
{
    m_splash.reset();
    if (m_database.isValid()) {
        m_database.close();
        // Qt wants no QSqlDatabase object left on a connection when it is removed, so the member
        // is replaced by an empty one first. If the database was never tried, the member is
        // invalid and nothing has to be removed.
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString ZVCGGlobalSetting::DatabasePath() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("zvcg.db"));
}

void ZVCGGlobalSetting::ReadBorderSetting()
{
    const QString ini = QDir(m_programFolder).filePath(QStringLiteral("config.ini"));
    const auto text = [&](const char* key) { return ReadIniValue(ini, QLatin1String(kGroup), QLatin1String(key)); };
    // Text that is not a number reads as 0: "1" or "5" turns the line on, "true" does not.
    m_border.isLine = text("isLine").toInt() != 0;
    m_border.TopWidth = text("TopWidth").toInt();
    m_border.LeftWidth = text("LeftWidth").toInt();
    m_border.LineWidth = text("LineWidth").toInt();
    m_border.BackColour = QColor();
    m_border.BackColour.setNamedColor(text("BackColour"));
    m_border.LineColour = QColor();
    m_border.LineColour.setNamedColor(text("LineColour"));
}

void ZVCGGlobalSetting::SaveBorder()
{
    const QString ini = QDir(m_programFolder).filePath(QStringLiteral("config.ini"));
    const QString group = QLatin1String(kGroup);
    WriteIniValue(ini, group, QStringLiteral("isLine"), m_border.isLine ? QStringLiteral("1") : QStringLiteral("0"));
    WriteIniValue(ini, group, QStringLiteral("TopWidth"), QString::number(m_border.TopWidth));
    WriteIniValue(ini, group, QStringLiteral("LeftWidth"), QString::number(m_border.LeftWidth));
    WriteIniValue(ini, group, QStringLiteral("LineWidth"), QString::number(m_border.LineWidth));
    // name() gives the "#rrggbb" form, which setNamedColor in ReadBorderSetting can read back.
    WriteIniValue(ini, group, QStringLiteral("BackColour"), m_border.BackColour.name());
    WriteIniValue(ini, group, QStringLiteral("LineColour"), m_border.LineColour.name());
}

void ZVCGGlobalSetting::FillBuiltInEffects()
{
    for (const CartoonType& type : CartoonTypeTable)
        m_effectModel->appendRow(new QStandardItem(type.Name()));
}

// Works in three stages, each remembered by a flag: the open is tried once, its result is kept for
// the life of the store, and the tables and effect names are retried on every call until they have
// been read once.
bool ZVCGGlobalSetting::EnsureDatabase()
{
    // Qt allows a database connection to be used only on the thread that created it, so a call
    // from elsewhere stops before touching any member of the connection.
    if (QThread::currentThread() != thread()) {
        ZVLOG_WARNING("CG store %s used off its thread; the query is refused",
                      qPrintable(DatabasePath()));
        return false;
    }
    const bool firstUse = !m_databaseTried;
    if (firstUse) {
        m_databaseTried = true;
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_database.setDatabaseName(DatabasePath());
        // Options take effect when the connection is opened, so they have to be set before open().
        m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        m_databaseUsable = m_database.open();
        if (!m_databaseUsable)
            ZVLOG_WARNING("CG store %s cannot be opened: %s; built-in effects only",
                          qPrintable(DatabasePath()), qPrintable(ErrorText(m_database.lastError())));
    }
    if (!m_databaseUsable)
        return false;

    // Statements that change nothing in a store that already has its tables;
    // repeated until they succeed, so a store locked at start-up gets its tables
    // and lists its effects once the other program lets go.
    if (m_effectsListed)
        return true;
    QSqlQuery create(m_database);
    const bool tables =
        create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS effect (name TEXT PRIMARY KEY NOT NULL, content BLOB)"))
        && create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS XData (Name TEXT, Url TEXT)"));
    if (!tables) {
        // Logged on the first attempt only; otherwise a store that stays locked would repeat this
        // line with every database call.
        if (firstUse)
            ZVLOG_WARNING("CG store %s is unusable (%s); built-in effects only", qPrintable(DatabasePath()),
                          qPrintable(ErrorText(create.lastError())));
        // Still true, because the database is open: the caller's own statement is tried and
        // reports its own failure.
        return true;
    }
    QStringList names;
    // The flag is set only after a successful read and the names are appended in the same step. A
    // failed read therefore adds no rows and is repeated by the next call, and a successful one is
    // not repeated, which keeps names from being listed twice.
    if (QueryEffectNames(&names)) {
        m_effectsListed = true;
        for (const QString& name : names)
            m_effectModel->appendRow(new QStandardItem(name));
    }
    return true;
}

// Does not call EnsureDatabase, which itself calls this method; the connection must already be
// open.
bool ZVCGGlobalSetting::QueryEffectNames(QStringList* names)
{
    QSqlQuery query(m_database);
    if (!query.exec(QStringLiteral("SELECT * FROM effect"))) {
        ZVLOG_WARNING("CG store %s: reading the effect names failed: %s", qPrintable(DatabasePath()),
                      qPrintable(ErrorText(query.lastError())));
        return false;
    }
    // Column 0 is the name because the effect table is created with name before content.
    while (query.next())
        names->append(query.value(0).toString());
    return true;
}

// The names in `values` include the colon and must match the placeholders in the SQL. A failed
// prepare, for instance on a missing table, skips binding and execution. After a successful SELECT
// the query stands before its first row, so the caller has to call next(). An UPDATE or DELETE
// that matches no row counts as success.
bool ZVCGGlobalSetting::Execute(QSqlQuery& query, const QString& sql,
                                const QList<QPair<QString, QVariant>>& values, const char* operation)
{
    // Every value goes in as a bound parameter, never as SQL text.
    bool done = query.prepare(sql);
    if (done) {
        for (const auto& value : values)
            query.bindValue(value.first, value.second);
        done = query.exec();
    }
    if (!done)
        ZVLOG_WARNING("CG store %s: %s failed: %s", qPrintable(DatabasePath()), operation,
                      qPrintable(ErrorText(query.lastError())));
    return done;
}

QStandardItemModel* ZVCGGlobalSetting::GetEffectModel()
{
    // The thread is checked here so that a call from elsewhere gets the model without a refusal in
    // the log. Once the open has been tried this method does not retry; names missed at that time
    // are added by the next database operation that succeeds in reading them.
    if (!m_databaseTried && QThread::currentThread() == thread())
        EnsureDatabase();
    return m_effectModel;
}

QStringList ZVCGGlobalSetting::LoadEffectNames()
{
    QStringList names;
    if (EnsureDatabase())
        QueryEffectNames(&names);
    return names;
}

QByteArray ZVCGGlobalSetting::GetEffectContent(const QString& name)
{
    if (!EnsureDatabase())
        return QByteArray();
    // An empty result can mean an unusable database, a failed statement, an unknown name or an
    // effect stored without content. The name is the primary key, so a single next() is enough.
    QSqlQuery query(m_database);
    if (!Execute(query, QStringLiteral("SELECT content FROM effect WHERE name = :name"), {{":name", name}},
                 "GetEffectContent")
        || !query.next())
        return QByteArray();
    return query.value(0).toByteArray();
}

bool ZVCGGlobalSetting::AddEffect(const QString& name, const QByteArray& content)
{
    if (!EnsureDatabase())
        return false;
    QSqlQuery query(m_database);
    // The primary key makes a second INSERT of the same name fail. The model row is added
    // afterwards, so a rejected effect is not listed.
    if (!Execute(query, QStringLiteral("INSERT INTO effect (name, content) VALUES (:name, :content)"),
                 {{":name", name}, {":content", content}}, "AddEffect"))
        return false;
    m_effectModel->appendRow(new QStandardItem(name));
    return true;
}

// True means that the statement ran: a name that is not stored changes no row and still gives
// true. The model needs no update since the name stays the same.
bool ZVCGGlobalSetting::UpdateEffect(const QString& name, const QByteArray& content)
{
    if (!EnsureDatabase())
        return false;
    QSqlQuery query(m_database);
    return Execute(query, QStringLiteral("UPDATE effect SET content=:content WHERE name=:name"),
                   {{":name", name}, {":content", content}}, "UpdateEffect");
}

void ZVCGGlobalSetting::DeleteEffect(const QString& name)
{
    if (!EnsureDatabase())
        return;
    QSqlQuery query(m_database);
    // A failed DELETE returns before the model is touched, so the name stays listed while its row
    // is still stored.
    if (!Execute(query, QStringLiteral("DELETE FROM effect WHERE name = :name"), {{":name", name}}, "DeleteEffect"))
        return;
    const QList<QStandardItem*> found = m_effectModel->findItems(name, Qt::MatchExactly, 0);
    if (!found.isEmpty())
        m_effectModel->removeRow(found.first()->row());
}

// XData has no key, so inserting the same name twice leaves two rows.
bool ZVCGGlobalSetting::InsertDataSourceRow(const QString& name, const QString& url)
{
    if (!EnsureDatabase())
        return false;
    QSqlQuery query(m_database);
    return Execute(query, QStringLiteral("INSERT INTO XData (Name, Url) VALUES (:Name, :Url)"),
                   {{":Name", name}, {":Url", url}}, "InsertDataSourceRow");
}

// Removes every row with this name, whatever its url. SQLite ignores case in column names, so
// "name" matches the Name column.
bool ZVCGGlobalSetting::DeleteDataSourceRow(const QString& name)
{
    if (!EnsureDatabase())
        return false;
    QSqlQuery query(m_database);
    return Execute(query, QStringLiteral("DELETE FROM XData WHERE name = :name"), {{":name", name}},
                   "DeleteDataSourceRow");
}

// The map owns the new source; the returned pointer stays valid until RemoveDataSource or the end
// of the store, and adding further sources does not move it. The source remains in memory even if
// its row cannot be written. Repeated names or urls are not checked here.
ZVCGDataSource* ZVCGGlobalSetting::AddDataSource(const QString& name, const QString& url)
{
    auto source = std::make_unique<ZVCGDataSource>();
    source->id = QUuid::createUuid();
    source->Name = name;
    source->Url = url;
    // Taken before the move below, which leaves `source` null.
    ZVCGDataSource* added = source.get();
    m_dataSources[added->id] = std::move(source);
    InsertDataSourceRow(name, url);
    return added;
}

void ZVCGGlobalSetting::RemoveDataSource(const QUuid& id)
{
    const auto found = m_dataSources.find(id);
    if (found == m_dataSources.end())
        return;
    // Ownership is taken out of the map first, so the name is still available for the DELETE after
    // the entry is erased. The object itself is freed on return.
    std::unique_ptr<ZVCGDataSource> source = std::move(found->second);
    m_dataSources.erase(found);
    DeleteDataSourceRow(source->Name);
}

void ZVCGGlobalSetting::RenameDataSource(const QUuid& id, const QString& name)
{
    ZVCGDataSource* source = GetDataSource(id);
    if (!source)
        return;
    source->Name = name;
    if (!EnsureDatabase())
        return;
    QSqlQuery query(m_database);
    // The row is found by its url because the old name has already been overwritten in memory.
    // Rows that share the url are all renamed.
    Execute(query, QStringLiteral("UPDATE XData SET Name = :Name WHERE Url = :Url"),
            {{":Name", name}, {":Url", source->Url}}, "RenameDataSource");
}

// Only reads the table; the sources in m_dataSources are neither used nor changed.
QMap<QString, QString> ZVCGGlobalSetting::LoadDataSourceTable()
{
    QMap<QString, QString> table;
    if (!EnsureDatabase())
        return table;
    QSqlQuery query(m_database);
    if (!query.exec(QStringLiteral("SELECT Name ,Url FROM XData"))) {
        ZVLOG_WARNING("CG store %s: reading the data sources failed: %s", qPrintable(DatabasePath()),
                      qPrintable(ErrorText(query.lastError())));
        return table;
    }
    while (query.next())
        table.insert(query.value(0).toString(), query.value(1).toString());
    return table;
}

// The names come in the order of the ids, which are random, and not in the order the sources were
// added.
QStringList ZVCGGlobalSetting::GetDataSourceNames() const
{
    QStringList names;
    for (const auto& entry : m_dataSources)
        names.append(entry.second->Name);
    return names;
}

QStringList ZVCGGlobalSetting::GetDataSourceColumns(const QString& name) const
{
    for (const auto& entry : m_dataSources)
        if (entry.second->Name == name)
            return entry.second->columnNames;
    return QStringList();
}

QStringList ZVCGGlobalSetting::GetColumnValues(const QString& table, const QString& column) const
{
    QStringList values;
    if (table.isEmpty() || column.isEmpty())
        return values;
    for (const auto& entry : m_dataSources) {
        const ZVCGDataSource& source = *entry.second;
        if (source.Name != table)
            continue;
        // The position of the column name is the key into each row: with columns A and B, asking
        // for B gives 1, and the rows {0:x, 1:y} and {0:z} yield "y" and "". A missing cell thus
        // still takes a place, keeping one value per row. An unknown column gives position -1 and,
        // as no cell is stored under it, an empty text for each row.
        const int position = source.columnNames.indexOf(column);
        for (const QMap<int, QString>& row : source.rows)
            values.append(row.value(position));
        return values;
    }
    return values;
}

int ZVCGGlobalSetting::GetDataSourceRowCount(const QString& name) const
{
    for (const auto& entry : m_dataSources)
        if (entry.second->Name == name)
            return entry.second->rows.size();
    return 0;
}

ZVCGDataSource* ZVCGGlobalSetting::GetDataSource(const QUuid& id) const
{
    const auto found = m_dataSources.find(id);
    return found == m_dataSources.end() ? nullptr : found->second.get();
}

ZVCGDataSource* ZVCGGlobalSetting::FindDataSourceByUrl(const QString& url) const
{
    for (const auto& entry : m_dataSources)
        if (entry.second->Url == url)
            return entry.second.get();
    return nullptr;
}

bool ZVCGGlobalSetting::HasDataSourceName(const QString& name) const
{
    for (const auto& entry : m_dataSources)
        if (entry.second->Name == name)
            return true;
    return false;
}

bool ZVCGGlobalSetting::HasDataSourceUrl(const QString& url) const
{
    return FindDataSourceByUrl(url) != nullptr;
}

// Steps through the sources in id order without wrapping: with ids a < b < c, a gives b and c
// gives null. An unknown id gives null too.
ZVCGDataSource* ZVCGGlobalSetting::NextDataSource(const QUuid& id) const
{
    if (m_dataSources.size() < 2)
        return nullptr;
    auto found = m_dataSources.find(id);
    // The increment runs only if the id was found, since advancing an end iterator is undefined.
    if (found == m_dataSources.end() || ++found == m_dataSources.end())
        return nullptr;
    return found->second.get();
}

void ZVCGGlobalSetting::SetFileChanged(bool bChange)
{
    // exchange returns the old value in one atomic step, so when two threads set the same new
    // value at once, just one of them emits the signal.
    if (m_fileChanged.exchange(bChange) != bChange)
        emit signalFileChanged(bChange);
}

bool ZVCGGlobalSetting::ReadVersionInfo(const QString& filePath)
{
    ZvVersionStrings strings;
    if (!ReadVersionResource(filePath, strings))
        return false;
    // A missing string leaves its target untouched. The checks below stop at the first one
    // missing, so the strings after it are not looked up.
    const auto value = [&](const char* name, QString* out) {
        const auto found = strings.constFind(QLatin1String(name));
        if (found == strings.constEnd())
            return false;
        *out = found.value();
        return true;
    };
    QString productVersion;
    QString fileVersion;
    QString description;
    if (!value("ProductName", &m_productName) || !value("ProductVersion", &productVersion)
        || !value("FileVersion", &fileVersion))
        return true;
    // Copied from a local only now, so a file with a ProductVersion but no FileVersion leaves the
    // earlier product version in place.
    m_productVersion = productVersion;
    if (!value("CompanyName", &m_companyName) || !value("LegalCopyright", &m_legalNotice))
        return true;
    if (!value("FileDescription", &description))
        return false;
    m_fileDescription.append(description);
    return true;
}

// Stricter than IsGuiThread: without an application object the answer is no, because a widget
// cannot exist without one.
bool ZVCGGlobalSetting::SplashAllowed() const
{
    // The splash is a widget: never made or touched off the GUI thread.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        return true;
    ZVLOG_WARNING("the splash can only be used on the GUI thread");
    return false;
}

ZvCGSplash* ZVCGGlobalSetting::Splash()
{
    // Without a factory the pointer stays null, so a factory registered later is still picked up
    // by the next call.
    if (!m_splash) {
        if (ZvCGViewFactory* factory = ZvCGViewFactory::Registered())
            m_splash = factory->CreateSplash(kSplashMinimumMs);
    }
    return m_splash.get();
}

void ZVCGGlobalSetting::StartSplash()
{
    if (!SplashAllowed())
        return;
    if (ZvCGSplash* splash = Splash())
        splash->Start();
}

int ZVCGGlobalSetting::WaitSplash(int ms)
{
    if (!SplashAllowed())
        return 0;
    ZvCGSplash* splash = Splash();
    return splash ? int(splash->WaitMinimumTime(ms)) : 0;
}

void ZVCGGlobalSetting::FinishSplash()
{
    if (!SplashAllowed())
        return;
    if (ZvCGSplash* splash = Splash())
        splash->Finish();
}
