#pragma once
// Event-bus payloads of the version check and the update download. Plain value
// records (see InputEvents.h for the conventions).
#include <QString>
#include <QtGlobal>

namespace VersionEvents {

// An update to offer to the operator.
struct struCheckVersion {
    QString strCurrentVersion;
    QString strServerVersion;
    QString strLastVersion;
    QString strDownloadURL;
    QString strRemark;
    bool bForce = false;   // the update is mandatory
};

struct struDownloadProgress {
    qint64 done = 0;    // bytes received
    qint64 total = 0;   // bytes expected; 0 or -1 when unknown
};

}  // namespace VersionEvents
