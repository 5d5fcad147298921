#pragma once
// TLS settings of the console's Qt requests to the service (the login) and to
// the update server (the package download): the system's trusted roots, plus the
// CA certificates of the file named by the "service_ca_file" setting when one is
// named. Certificates and host names are always verified.
//
// Thread safety: no shared state; any thread.
#include <QSslConfiguration>

QSslConfiguration ServiceTlsConfiguration();
