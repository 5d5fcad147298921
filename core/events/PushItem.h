#pragma once
// PushItem: one push address of the logged-in account, taken from one object of
// the login reply's "pushList" array. Plain value record; copies are independent.
#include <QString>

struct PushItem {
    QString name;
    QString uri;
};
