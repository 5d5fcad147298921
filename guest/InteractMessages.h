#pragma once
// InteractMessages: the messages of the interactive server that relays between the console and
// the guests' phone apps -- the frames the console writes and the reading of the server's frames.
//
// Console frames: marker 0x02, message type (unsigned 16-bit, big-endian), body length
// (unsigned 32-bit, big-endian, the body only), body (compact UTF-8 JSON; every value written is
// a string, numbers as decimal text; keys in ascending order). Types: 1 a request to a guest,
// 2 Login, 3 LoginOut, 4 the activity on air, 5 the query of online guests. The heartbeat answer
// is seven zero bytes.
//
// Server frames (cut by InteractFrameReader): -2 the answer to Login, -3 and -4 unused answers,
// -5 the list of online guests, 1 a guest's answer or action (its "data" a JSON object carried as
// a string), 2 a guest coming online or going offline. ParseServerFrame reads one frame into an
// InteractServerMessage and says which keys were there, so the reaction can skip a message that
// lacks what it needs. Numbers read: "code", "type", "online", "accpet" as integers; "liveId" and
// "id" as unsigned 64-bit; "connectAccpet" as a boolean; a value of another JSON type reads as
// 0, false or "".
//
// Thread safety: pure functions.
#include "guest/DblmRequestKinds.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

struct InteractGuest {
    quint64 id = 0;
    QString name;
    QString watchUrl;
};

struct InteractServerMessage {
    int type = 0;                 // signed message type from the header
    QByteArray body;              // the body as received
    bool isObject = false;        // the body parsed as a JSON object
    bool hasCode = false;
    int code = 0;
    // -5: the guests up to the first element that lacks "id", "name" or "watchUrl".
    bool hasList = false;         // "value" an object holding the array "liveList"
    QList<InteractGuest> guests;
    // 1 and 2.
    bool hasLiveId = false;
    quint64 liveId = 0;
    // 1: "type" and the inner object of "data".
    bool hasKind = false;
    int kind = 0;
    bool hasData = false;         // "data" a string holding a JSON object
    bool hasConnectAccept = false;
    bool connectAccept = false;
    bool hasAccept = false;
    int accept = 0;
    QString rtmpType;             // decimal text
    QString msg;
    // 2.
    bool hasOnline = false;
    int online = 0;
    bool hasLiveInfo = false;     // "liveInfo" an object
    QString name;
    QString watchUrl;
};

class InteractMessages {
public:
    static constexpr quint8 kMarker = 0x02;
    static constexpr int kHeaderBytes = 7;

    enum Type : quint16 { HDRequestType = 1, LoginType = 2, LoginOutType = 3, UpdateActivityType = 4,
                          QueryAppType = 5 };

    // One console frame around `body`.
    static QByteArray Frame(quint16 type, const QByteArray& body);
    static QByteArray HeartbeatAnswer() { return QByteArray(kHeaderBytes, '\0'); }
    static QByteArray Login(const QString& token);
    static QByteArray LoginOut() { return Frame(LoginOutType, QByteArray()); }
    static QByteArray UpdateActivityID(quint64 activityId);
    static QByteArray QueryAPP() { return Frame(QueryAppType, QByteArray()); }
    // The inner text of a request to a guest: "msg", "liveId", "livename" and, for a return-feed
    // switch, "rtmptype" and "rtmp" (the watch address of the chosen feed, "" for none).
    static QByteArray RequestData(quint64 guestId, E_DBLM_REQ_TYPE request, E_DBLM_RTMP_TYPE feed,
                                  const QString& text, const QString& liveName, const QString& studioWatchUrl,
                                  const QString& directorWatchUrl);
    // The body of a request to a guest: {"data": RequestData, "liveId", "type"}.
    static QByteArray HDRequestBody(quint64 guestId, E_DBLM_REQ_TYPE request, const QByteArray& data);

    // Reads one whole server frame (header included). False when the frame is shorter than its
    // header; a body that is not a JSON object gives true with isObject false.
    static bool ParseServerFrame(const QByteArray& frame, InteractServerMessage& out);
};
