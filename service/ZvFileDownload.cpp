#include "service/ZvFileDownload.h"

#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/events/VersionEvents.h"
#include "service/ZvServiceTls.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

QString DownloadFolder()
{
    return QString::fromStdString(GetExeDirectory()) + QStringLiteral("/download");
}

// The target for the URL's file name, or empty when the name would leave the folder.
QString TargetFor(const QUrl& url)
{
    const QString name = url.fileName(QUrl::FullyDecoded);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return QString();
    const QString folder = QDir(DownloadFolder()).absolutePath();
    const QString target = QDir(folder).absoluteFilePath(name);
    return QFileInfo(target).absolutePath() == folder ? target : QString();
}

void ReportFinished(bool complete)
{
    emit EventManager::instance()->inputFinishedDownloadInServer(complete);
}

} // namespace

ZvFileDownload::ZvFileDownload(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

ZvFileDownload::~ZvFileDownload()
{
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

int ZvFileDownload::fileDownload(const QString& url)
{
    if (m_reply)
        slotsStopDownload();
    const QUrl address(url);
    const QString target = TargetFor(address);
    if (target.isEmpty()) {
        ZVLOG_WARNING("ZvFileDownload : refused file name in %s", qPrintable(address.toDisplayString()));
        ReportFinished(false);
        return -1;
    }
    if (EnsureDirectory(DownloadFolder().toUtf8().constData()) != 0)
        ZVLOG_WARNING("ZvFileDownload failed : makeDirRecursively err");
    ZVLOG_WARNING("ZvFileDownload : %s", qPrintable(target));
    m_file.setFileName(target);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ZVLOG_WARNING("文件打开失败");
        ReportFinished(false);
        return -1;
    }
    QNetworkRequest request(address);
    request.setSslConfiguration(ServiceTlsConfiguration());
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &ZvFileDownload::slotsReplayDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishedRequest(reply); });
    return -1;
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
        m_file.flush();
    }
    const bool written = ok && m_file.error() == QFileDevice::NoError;
    m_file.close();
    ReportFinished(written);
    reply->deleteLater();
    return 0;
}

void ZvFileDownload::slotReadyRead()
{
    if (!m_reply || m_reply->error() != QNetworkReply::NoError || m_reply->bytesAvailable() < 1024)
        return;
    m_file.write(m_reply->read(10240));
    m_file.flush();
}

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
    // abort() finishes the reply at once, so finishedRequest reports false here.
    if (QNetworkReply* reply = m_reply)
        reply->abort();
    if (m_file.isOpen())
        m_file.close();
}
