#pragma once
// Activity: one live activity of the live-platform service (a scheduled live
// broadcast with its name, times, state flags and its push and play addresses).
// The activity reply parsers fill it, the service session keeps the current one
// and lists of them, the event bus carries it alone and inside the activity
// payloads, and the activity dialogs and the live push panel show it.
//
// A plain value record: it owns its strings and holds no pointer or resource.
// Copies are independent. A default-constructed record has every string empty,
// every number 0 and liveCheckExempt false; parsers start every element from one,
// so a field a reply does not fill keeps that value. The event bus registers the
// type as "Activity" so queued signals can carry it between threads.
//
// Thread safety: none of its own; like any value, a record may be copied by
// several threads at once but written by one at a time.
#include <QString>
#include <QtGlobal>

// The seven addresses of an activity, filled from the reply object "urlGroup"
// (each from the key of the same name).
struct ActivityUrlGroup {
    ActivityUrlGroup();
    ActivityUrlGroup(const ActivityUrlGroup& other);
    ActivityUrlGroup& operator=(const ActivityUrlGroup& other);
    ~ActivityUrlGroup();

    QString pushUrl;     // RTMP address the programme is pushed to
    QString hlsUrl;      // HLS play address
    QString hdlUrl;      // HDL play address; also how a guest or sub-live is received
    QString recordUrl;   // HLS address of the recording
    QString playUrl;     // play page address
    QString iframeUrl;   // web page embedding address
    QString rtmpUrl;     // RTMP play address
};

struct Activity {
    Activity();
    Activity(const Activity& other);
    Activity& operator=(const Activity& other);
    ~Activity();

    quint64 id = 0;             // 0: no activity
    quint64 userId = 0;         // carried along; no reply fills it
    QString name;               // or the member name of a guest / sub-live
    quint64 startTime = 0;      // ms since 1970-01-01 UTC
    quint64 endTime = 0;        // ms since 1970-01-01 UTC
    quint64 recordExpire = 0;   // ms since 1970-01-01 UTC
    ActivityUrlGroup urlGroup;
    qint32 isLive = 0;
    qint32 showLiveLogo = 0;
    qint32 hasMultiList = 0;    // 1: made of several lives
    qint64 liveEndTick = 0;     // millisecond-clock reading at which the activity ends
    qint32 state = 0;           // -2 expired, -1 deleted, 0 banned, 1 normal
    bool liveCheckExempt = false;  // skip the periodic live-time check
    QString displayName;        // "name-id", built by the ready-list parser
    qint32 interactEnable = 0;  // 1: remote guest links enabled
};
