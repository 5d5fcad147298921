/*
 * Builds a TLS configuration from Qt's default one, adding the certificates of an optional PEM
 * file.
 */
#include "service/ZvServiceTls.h"

#include "core/ZvLogging.h"
#include "service/ZvJavaGlobal.h"

#include <QSslCertificate>

QSslConfiguration ServiceTlsConfiguration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString caFile = ZvJavaGlobal::instance()->GetServerCaFile();
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty())
            ZVLOG_WARNING("no CA certificate read from %s", qPrintable(caFile));
        // A file that yields no certificate gives an empty list, which leaves the default roots
        // unchanged.
        tls.addCaCertificates(extra);
    }
    return tls;
}
