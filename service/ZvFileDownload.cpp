/*
 * Runs one download at a time in two phases, the package first and then its signature, with
 * m_reply naming the request in force for both. Get starts either request, and a finished handler
 * acts only when its reply is still m_reply, so answers of abandoned requests fall away. m_file is
 * open during the package phase and closed during the signature phase, which is how
 * slotsStopDownload tells them apart. The outcome leaves through ReportFinished, while the return
 * values carry nothing useful.
 */
#include "service/ZvFileDownload.h"

#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/events/VersionEvents.h"
#include "service/DownloadTarget.h"
#include "service/ZvServiceTls.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// The target for the URL's file name, or empty when the name would leave the folder.
QString TargetFor(const QUrl& url)
{
    // Decoding comes before the name is checked and used, so "my%20app.exe" is stored as "my
    // app.exe".
    return DownloadTargetFor(url.fileName(QUrl::FullyDecoded));
}

// Signatures are a few dozen bytes; a larger answer is not one.
constexpr qint64 kMaxSignatureBytes = 16 * 1024;

QString SignaturePath(const QString& target)
{
    return target + QStringLiteral(".sig");
}

void ReportFinished(bool complete)
{
    emit EventManager::instance()->inputFinishedDownloadInServer(complete);
}

} // namespace

ZvFileDownload::ZvFileDownload(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

ZvFileDownload::~ZvFileDownload()
{
    // Disconnecting comes first because abort() emits finished at once, which would run
    // finishedRequest or SignatureFinished on an object being destroyed.
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

QString ZvFileDownload::TargetPathFor(const QString& url)
{
    return TargetFor(QUrl(url));
}

int ZvFileDownload::fileDownload(const QString& url)
{
    // The old download reports false here, before the new one touches m_file, which must be closed
    // before it can take another name.
    if (m_reply)
        slotsStopDownload();
    const QUrl address(url);
    const QString target = TargetFor(address);
    if (target.isEmpty()) {
        ZVLOG_WARNING("ZvFileDownload : refused file name in %s", qPrintable(address.toDisplayString()));
        ReportFinished(false);
        return -1;
    }
    // A failure here is only logged; the open below then fails and reports the download as failed.
    if (EnsureDirectory(DownloadFolder().toUtf8().constData()) != 0)
        ZVLOG_WARNING("ZvFileDownload failed : makeDirRecursively err");
    ZVLOG_WARNING("ZvFileDownload : %s", qPrintable(target));
    m_file.setFileName(target);
    // A signature left by an earlier download must never vouch for this one.
    QFile::remove(SignaturePath(target));
    // Kept because FetchSignature builds the signature's address from it once the package is
    // written.
    m_url = address;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ZVLOG_WARNING("文件打开失败");
        ReportFinished(false);
        return -1;
    }
    QNetworkReply* reply = Get(address);
    connect(reply, &QNetworkReply::downloadProgress, this, &ZvFileDownload::slotsReplayDownloadProgress);
    // The lambda carries its own reply, so the handler can compare it with m_reply after a later
    // request has replaced it.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishedRequest(reply); });
    return -1;
}

QNetworkReply* ZvFileDownload::Get(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(ServiceTlsConfiguration());
    // Set per request, so the signature gets a full time-out of its own after the package.
    request.setTransferTimeout(m_timeoutMs);
    m_reply = m_manager->get(request);
    return m_reply;
}

void ZvFileDownload::FetchSignature()
{
    QUrl url = m_url;
    // Only the path changes and a query is kept: "/p/a.exe?x=1" becomes "/p/a.exe.sig?x=1".
    url.setPath(url.path() + QStringLiteral(".sig"));
    QNetworkReply* reply = Get(url);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { SignatureFinished(reply); });
}

void ZvFileDownload::SignatureFinished(QNetworkReply* reply)
{
    if (reply != m_reply)
        return;   // stopped: already reported
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    const QString path = SignaturePath(m_file.fileName());
    // Reading one byte past the limit tells a full-size answer from an oversized one: 16,384 bytes
    // pass, 16,385 read bytes are refused.
    const QByteArray signature = reply->error() == QNetworkReply::NoError ? reply->read(kMaxSignatureBytes + 1)
                                                                          : QByteArray();
    QFile file(path);
    // The tests run left to right, so an empty or oversized answer never creates the file.
    const bool stored = !signature.isEmpty() && signature.size() <= kMaxSignatureBytes &&
                        file.open(QIODevice::WriteOnly) && file.write(signature) == signature.size() && file.flush();
    file.close();   // on disk before anyone hears of the package
    if (!stored) {
        ZVLOG_WARNING("ZvFileDownload : no signature for the package (%s)", qPrintable(reply->errorString()));
        QFile::remove(path);
    }
    // True even without a signature: it speaks for the package, which was already written whole.
    ReportFinished(true);
}

int ZvFileDownload::finishedRequest(QNetworkReply* reply)
{
    if (reply != m_reply)
        return 0;   // a reply already given up
    m_reply = nullptr;
    reply->disconnect(this);
    const bool ok = reply->error() == QNetworkReply::NoError;
    if (ok) {
        m_file.write(reply->readAll());
        // Pushes buffered bytes out now, so that a full disk shows in error() below.
        m_file.flush();
    }
    // Taken before close(), which can reset the file's error.
    const bool written = ok && m_file.error() == QFileDevice::NoError;
    m_file.close();
    reply->deleteLater();
    if (written)
        FetchSignature();
    else
        ReportFinished(false);
    return 0;
}

void ZvFileDownload::slotReadyRead()
{
    if (!m_reply || m_reply->error() != QNetworkReply::NoError || m_reply->bytesAvailable() < 1024)
        return;
    m_file.write(m_reply->read(10240));
    m_file.flush();
}

// Connected for the package alone, so the signature moves no progress. Qt passes a total of -1
// when the server names no length, and it is forwarded as it is.
int ZvFileDownload::slotsReplayDownloadProgress(qint64 done, qint64 total)
{
    ZVLOG_INFO(" download total : %lld , done : %lld ", static_cast<long long>(total), static_cast<long long>(done));
    VersionEvents::struDownloadProgress progress;
    progress.done = done;
    progress.total = total;
    emit EventManager::instance()->inputDownloadProgressInJavaServer(progress);
    return 0;
}

void ZvFileDownload::slotsStopDownload()
{
    // abort() finishes the reply at once, so finishedRequest reports false here; a stop while
    // the signature is fetched reports false too, since the package is not to be installed.
    if (QNetworkReply* reply = m_reply) {
        if (m_file.isOpen()) {
            reply->abort();
        } else {
            m_reply = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            ReportFinished(false);
        }
    }
    if (m_file.isOpen())
        m_file.close();
}
