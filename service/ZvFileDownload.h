#pragma once
// ZvFileDownload: fetches the installer package the version check announced into
// the folder "download" beside the program and reports progress
// (inputDownloadProgressInJavaServer) and the end (inputFinishedDownloadInServer:
// true only when the package was written whole) on the event bus.
//
// The file name is the last segment of the URL's decoded path. A name that is
// empty, "." or "..", or that would land outside "download", is refused (reported
// as a failed download). The transfer gives up after kTimeoutMs without data.
// The package is held by the reply until it is complete and then written in one
// piece. Stopping aborts the transfer, reports false and leaves the target file
// on disk, empty. A new download while one runs first stops the running one.
//
// Once the package is written, its detached signature is fetched from the same address with
// ".sig" added to the path, into the target plus ".sig" (removed when the server has none), and
// only then is the download reported finished; the installer decides what an absent or wrong
// signature means.
//
// Threads: the object, its network manager and its replies belong to one thread
// (the service worker's Qt thread: the worker is its parent, so it moves with
// it); fileDownload and slotsStopDownload are called there.
#include <QFile>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class ZvFileDownload : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 30000;

    explicit ZvFileDownload(QObject* parent = nullptr);
    ~ZvFileDownload() override;

    // Starts the download of `url`; returns -1 (the caller ignores it).
    int fileDownload(const QString& url);
    // The file a download of `url` writes, or "" when the URL names no acceptable file.
    static QString TargetPathFor(const QString& url);
    // The file the download writes ("" before the first download).
    QString TargetPath() const { return m_file.fileName(); }
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

public slots:
    int finishedRequest(QNetworkReply* reply);
    void slotReadyRead();
    int slotsReplayDownloadProgress(qint64 done, qint64 total);
    void slotsStopDownload();

private:
    void FetchSignature();
    void SignatureFinished(QNetworkReply* reply);
    QNetworkReply* Get(const QUrl& url);

    QNetworkAccessManager* m_manager;
    QFile m_file;
    QNetworkReply* m_reply = nullptr;
    QUrl m_url;
    int m_timeoutMs = kTimeoutMs;
};
