#pragma once
// TLS material of the service stand-in: a CA and a server certificate signed by
// it, for the address 127.0.0.1 (IP SAN) and the name localhost. The console
// trusts the CA through its extra-CA setting; certificate checks stay on.
//
// The files are made with the openssl command-line tool into one folder:
// ca.pem (the CA certificate, what the client trusts), ca.key, server.pem and
// server.key. Existing files are reused.
//
// Thread safety: no shared state; do not make material into one folder from two
// threads at once.
#include <QString>

namespace zvstandin {

struct StandInTlsFiles {
    QString caFile;      // CA certificate (PEM)
    QString certFile;    // server certificate (PEM)
    QString keyFile;     // server key (PEM)
};

// Makes (or finds) the material in `folder`, creating the folder. False, with a
// reason in `error`, when openssl fails.
bool MakeTlsMaterial(const QString& folder, StandInTlsFiles& files, QString* error);

} // namespace zvstandin
