/*
 * Builds a small certificate chain by running the openssl tool as a child process. The output
 * paths are worked out first, and a complete set already on disk ends the work there. Otherwise
 * three commands run in turn: a self-signed CA, a server key with its signing request, and the
 * signature that joins them. They pass data to each other only through files in the target folder,
 * so their order matters.
 */
#include "tools/standin/StandInTls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace zvstandin {

namespace {

// Blocks until the command ends, for at most 60 seconds. A tool that cannot be started, a timeout,
// a crash and a nonzero exit code all give false. The relative file names in the arguments resolve
// against the folder.
bool RunOpenssl(const QStringList& args, const QString& folder, QString* error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl %1 failed: %2").arg(args.join(' '),
                                                                 QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

} // namespace

bool MakeTlsMaterial(const QString& folder, StandInTlsFiles& files, QString* error)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    files.caFile = dir.filePath(QStringLiteral("ca.pem"));
    files.certFile = dir.filePath(QStringLiteral("server.pem"));
    files.keyFile = dir.filePath(QStringLiteral("server.key"));
    // Existence alone decides: if one of the three is absent, all are made anew, so the server
    // certificate matches the CA beside it.
    if (QFileInfo::exists(files.caFile) && QFileInfo::exists(files.certFile) && QFileInfo::exists(files.keyFile))
        return true;

    // Shared by both key-making commands; -nodes leaves the keys unencrypted, so openssl asks for
    // no passphrase.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    QStringList ca = {QStringLiteral("req"), QStringLiteral("-x509")};
    ca << ecKey << QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                               QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("3650"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=Service stand-in test CA"),
                               QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                               QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")};
    QStringList request = {QStringLiteral("req")};
    request << ecKey << QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                    QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")};
    QFile ext(dir.filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(ext.fileName());
        return false;
    }
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    // Closing flushes the buffered text before openssl reads the file.
    ext.close();
    const QStringList sign = {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                              QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                              QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                              QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                              QStringLiteral("3650"), QStringLiteral("-extfile"), QStringLiteral("server.ext")};
    // Signing needs ca.pem, ca.key and server.csr from the first two commands; && stops at the
    // first failure and keeps its error text.
    return RunOpenssl(ca, folder, error) && RunOpenssl(request, folder, error) && RunOpenssl(sign, folder, error);
}

} // namespace zvstandin
