#pragma once
// Event-bus payload of a login request. Plain value record (see InputEvents.h for
// the conventions). It carries a password: never log it.
#include <QString>

namespace LoginEvents {

struct struLogin {
    QString strAppKey;
    QString strLoginName;
    QString strPassword;
    int nRememberPassword = 0;   // not 0: remember the password
};

}  // namespace LoginEvents
