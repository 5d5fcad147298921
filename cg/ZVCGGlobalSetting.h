#pragma once
// ZVCGGlobalSetting: the one process-wide object the titles engine and its
// editing windows share:
// - the CG picture size and frame rate (set by every CG overlay filter, read by
//   pages, layers and animations),
// - the unsaved-changes flag of the CG material (signalFileChanged),
// - the copied layer (a layer object for a later paste),
// - the guide rectangle of the editing canvas ("config.ini", group "config"),
// - the CG store "zvcg.db" beside the program: table `effect` (named custom
//   animation definitions, the names listed after the 11 built-in ones in the
//   effect model) and table `XData` (named data sources),
// - the program's version strings and the start-up splash.
//
// The store is a real SQLite file opened through Qt's SQLite driver; every value
// goes into SQL as a bound parameter. Missing tables are created. A database that
// cannot be opened, is locked by another process or is not a database logs one
// line per failed statement and leaves the defaults (the 11 built-in names); the
// file itself is never rewritten or removed.
//
// Threads:
// - GetInstance may be called from any thread (creation under a mutex, checked
//   again inside it). The instance is deleted at program exit, after which
//   GetInstance returns null and IsDestroyed true.
// - The object always lives on the GUI thread: made on another thread it moves
//   itself there, creates no widget and opens the database only when the GUI
//   thread first needs it. The database connection, the effect model, the
//   data sources, the copied layer, the guide settings and the splash belong to
//   the GUI thread; a database operation called from another thread is refused
//   with a log line.
// - Width, height, frame rate and the changed flag are atomics: overlay filters
//   write them, the CG thread and the mixer threads read them. SetFileChanged
//   may run on the CG thread (layers read from JSON mark the file); its signal
//   then reaches GUI receivers queued.
#include "cg/ZVCGBorderSetting.h"
#include "cg/ZVCGDataSource.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <map>
#include <memory>

class QStandardItemModel;
class QSqlQuery;
class ZvCGSplash;

class ZVCGGlobalSetting : public QObject {
    Q_OBJECT
public:
    // The program's instance: its store is "zvcg.db" in the program's folder.
    static ZVCGGlobalSetting* GetInstance();
    static bool IsDestroyed();

    // A store of its own over "<programFolder>/zvcg.db" and
    // "<programFolder>/config.ini" (GetExeDirectory when empty). The program uses
    // GetInstance; tests and tools may hold more than one, each on its own
    // database connection.
    explicit ZVCGGlobalSetting(const QString& programFolder = QString());
    ~ZVCGGlobalSetting() override;

    // The guide rectangle, read by the editing canvas and edited in place.
    ZVCGBorderSetting& BorderSetting() { return m_border; }

    void SetWidth(int width) { m_width.store(width); }
    void SetHeight(int height) { m_height.store(height); }
    void SetFrameRate(int frameRate) { m_frameRate.store(frameRate); }
    int GetWidth() const { return m_width.load(); }
    int GetHeight() const { return m_height.load(); }
    int GetFrameRate() const { return m_frameRate.load(); }

    // Stores the flag; emits signalFileChanged only when it changes.
    void SetFileChanged(bool bChange);
    bool IsFileChanged() const { return m_fileChanged.load(); }

    void SetCopyLayer(const QJsonObject& layer) { m_copyLayer = layer; }
    QJsonObject GetCopyLayer() const { return m_copyLayer; }

    // The animation names: the built-in ones, then the stored effects. Owned here.
    QStandardItemModel* GetEffectModel();
    // The stored definition of a custom animation; empty when there is none.
    QByteArray GetEffectContent(const QString& name);
    // Stores a new effect and lists its name; false (model unchanged) when the
    // INSERT fails, for instance for a name already stored.
    bool AddEffect(const QString& name, const QByteArray& content);
    bool UpdateEffect(const QString& name, const QByteArray& content);
    // Deletes the stored effect and the first model row with exactly this name
    // (a built-in name included).
    void DeleteEffect(const QString& name);
    // Names of the stored effects in row order.
    QStringList LoadEffectNames();

    ZVCGDataSource* AddDataSource(const QString& name, const QString& url);
    bool InsertDataSourceRow(const QString& name, const QString& url);
    void RemoveDataSource(const QUuid& id);
    bool DeleteDataSourceRow(const QString& name);
    void RenameDataSource(const QUuid& id, const QString& name);
    // Every stored source, name -> url (a later row wins for a repeated name).
    QMap<QString, QString> LoadDataSourceTable();
    QStringList GetDataSourceNames() const;
    QStringList GetDataSourceColumns(const QString& name) const;
    QStringList GetColumnValues(const QString& table, const QString& column) const;
    int GetDataSourceRowCount(const QString& name) const;
    ZVCGDataSource* GetDataSource(const QUuid& id) const;
    ZVCGDataSource* FindDataSourceByUrl(const QString& url) const;
    bool HasDataSourceName(const QString& name) const;
    bool HasDataSourceUrl(const QString& url) const;
    ZVCGDataSource* NextDataSource(const QUuid& id) const;

    // Writes the guide settings to "config.ini".
    void SaveBorder();

    // Reads the version strings of a program file; false when it has none, or
    // when every string but the file description was found.
    bool ReadVersionInfo(const QString& filePath);
    QString GetProductName() const { return m_productName; }
    QString GetProductVersion() const { return m_productVersion; }
    QString GetCompanyName() const { return m_companyName; }
    QString GetLegalNotice() const { return m_legalNotice; }
    QString GetFileDescription() const { return m_fileDescription; }

    // The splash, made on first use on the GUI thread through the registered view
    // factory (elsewhere, or without a factory, these do nothing).
    void StartSplash();
    int WaitSplash(int ms);
    void FinishSplash();

    QString DatabasePath() const;

signals:
    void signalFileChanged(bool bChange);

private:
    static void DestroyAtExit();

    void ReadBorderSetting();
    void FillBuiltInEffects();
    // Opens the database on first use; until it succeeds once, creates missing
    // tables and lists the stored effects in the effect model. False when the
    // database cannot be opened or the caller is not on the store's thread.
    bool EnsureDatabase();
    // Prepares `sql`, binds `values` by name and runs it; logs and returns false
    // on failure.
    bool Execute(QSqlQuery& query, const QString& sql, const QList<QPair<QString, QVariant>>& values,
                 const char* operation);
    bool QueryEffectNames(QStringList* names);
    bool SplashAllowed() const;
    // The splash, made on first use; null without a view factory.
    ZvCGSplash* Splash();

    ZVCGBorderSetting m_border;
    QString m_productName;
    QString m_productVersion;
    QString m_companyName;
    QString m_legalNotice;
    QString m_fileDescription;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<int> m_frameRate{0};
    std::atomic<bool> m_fileChanged{false};
    QJsonObject m_copyLayer;
    std::unique_ptr<ZvCGSplash> m_splash;
    QString m_programFolder;
    QString m_connectionName;
    QSqlDatabase m_database;
    bool m_databaseTried = false;
    bool m_databaseUsable = false;
    bool m_effectsListed = false;
    QStandardItemModel* m_effectModel = nullptr;
    std::map<QUuid, std::unique_ptr<ZVCGDataSource>> m_dataSources;
};
