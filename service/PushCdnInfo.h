#pragma once
// PushCdnInfo: one CDN push line of the account, filled by the CDN line reply and
// read by the CDN speed test. Plain value record; copies take every field.
#include <QString>

struct PushCdnInfo {
    QString reserved1;     // nothing fills or reads it
    QString pushUrl;       // RTMP publishing address of the line
    QString cdnName;       // display name, also the key of the operator's choice
    QString reserved2;     // nothing fills or reads it
    double rate = -1.0;    // score of the last completed speed test; -1.0 until tested
    int testResult = 0;    // code of the last test: 0 success, negative failure, -100 stopped
};
