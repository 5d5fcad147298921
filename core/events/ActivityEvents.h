#pragma once
// Event-bus payloads about live activities: requests to the service client
// (outside the namespace, as the peers name them) and its results. Plain value
// records (see InputEvents.h for the conventions). BeginLiveInfo is not
// registered for queued delivery.
#include "core/events/Activity.h"
#include "core/events/PushItem.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// Asks for the lives of a multi-live activity.
struct CMulitListInfo {
    quint64 id = 0;   // activity id
};

// Asks for one activity's details.
struct CSimpleActivityInfo {
    quint64 id = 0;   // activity id
};

// Creates an activity; times are local date-times "yyyy-MM-dd hh:mm:ss".
struct CCreateActivityInfo {
    QString name;
    QString startTime;
    QString endTime;
    QString expireTime;
    QString memberName;
};

// Updates an activity; times as in CCreateActivityInfo.
struct CUpdateActivityInfo {
    quint64 id = 0;
    QString name;
    QString startTime;
    QString endTime;
};

namespace ActivityEvents {

// Tells the service client that a live starts (bStart true) or stops, with the
// activity that goes on air.
struct SendActivityInfo {
    bool bStart = false;
    Activity activity;
};

// Results of activity requests: nCode is 0 on success, the service's code, or -1
// when the reply carried no readable code; strMsg is the service's message.
struct CReadyActivityOutputInfo {
    int nCode = 0;
    QString strMsg;
    QList<Activity> activityList;
};

// The account's push addresses.
struct CReadyPrivateActivityInfo {
    QList<PushItem> pushList;
};

struct CMulitListOutputInfo {
    int nCode = 0;
    QString strMsg;
    QList<Activity> activityList;
};

struct CSimpleActivityOutputInfo {
    int nCode = 0;
    QString strMsg;
    QList<Activity> activityList;
};

struct CCreateActivityOutputInfo {
    int nCode = 0;
    QString strMsg;
    QList<Activity> activityList;
};

struct CUpdateActivityOutputInfo {
    int nCode = 0;
    QString strMsg;
};

// Not registered for queued delivery; nothing emits or receives it.
struct BeginLiveInfo {};

}  // namespace ActivityEvents
