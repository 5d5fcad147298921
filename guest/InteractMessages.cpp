/*
 * Builds the byte frames sent to the interactive server and decodes the ones it sends back.
 * Outgoing JSON is made with Qt, while incoming JSON is read with rapidjson through small helpers
 * that turn a value of the wrong type into a neutral one. A request to a guest is built from the
 * inside out: RequestData gives the inner text, HDRequestBody carries it as a string, and Frame
 * adds the header. ParseServerFrame goes the other way, and the type in the header decides which
 * keys it looks for. No state is kept between calls.
 */
#include "guest/InteractMessages.h"

#include "guest/InteractFrameReader.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <rapidjson/document.h>

namespace {

QString Str(const rapidjson::Value& v)
{
    return v.IsString() ? QString::fromUtf8(v.GetString(), int(v.GetStringLength())) : QString();
}

int Int(const rapidjson::Value& v)
{
    // IsInt holds only for integers that fit 32 signed bits, so 3000000000, 1.5 and "5" all read
    // as 0.
    return v.IsInt() ? v.GetInt() : 0;
}

quint64 UInt64(const rapidjson::Value& v)
{
    if (v.IsUint64())
        return v.GetUint64();
    // Reached by negative integers only, since IsUint64 already covers the rest; -1 wraps to
    // 18446744073709551615.
    if (v.IsInt64())
        return quint64(v.GetInt64());
    return 0;
}

const rapidjson::Value* Member(const rapidjson::Value& object, const char* name)
{
    // FindMember requires an object. Checking here lets callers chain lookups, and the returned
    // pointer stays valid only as long as the document that holds the value.
    if (!object.IsObject())
        return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

void ReadGuestList(const rapidjson::Value& root, InteractServerMessage& out)
{
    const rapidjson::Value* value = Member(root, "value");
    const rapidjson::Value* list = value ? Member(*value, "liveList") : nullptr;
    if (!list || !list->IsArray())
        return;
    // Set before the loop, so an empty "liveList" still counts as a list, with no guests.
    out.hasList = true;
    for (const rapidjson::Value& e : list->GetArray()) {
        const rapidjson::Value* id = Member(e, "id");
        const rapidjson::Value* name = Member(e, "name");
        const rapidjson::Value* watch = Member(e, "watchUrl");
        // Only presence is tested: a null "name" passes and is stored as "".
        if (!id || !name || !watch)
            break;
        out.guests.append(InteractGuest{UInt64(*id), Str(*name), Str(*watch)});
    }
}

void ReadInnerData(const rapidjson::Value& data, InteractServerMessage& out)
{
    if (!data.IsString())
        return;
    // "data" is JSON text inside a JSON string, so it needs a second parse. The values are copied
    // out before this document goes out of scope.
    rapidjson::Document inner;
    inner.Parse(data.GetString(), data.GetStringLength());
    if (inner.HasParseError() || !inner.IsObject())
        return;
    out.hasData = true;
    // Keys are matched exactly as spelt, so these spellings are part of the message format.
    if (const rapidjson::Value* v = Member(inner, "connectAccpet")) {
        out.hasConnectAccept = true;
        out.connectAccept = v->IsBool() && v->GetBool();
    }
    if (const rapidjson::Value* v = Member(inner, "accpet")) {
        out.hasAccept = true;
        out.accept = Int(*v);
    }
    if (const rapidjson::Value* v = Member(inner, "rtmptype"))
        out.rtmpType = Str(*v);
    if (const rapidjson::Value* v = Member(inner, "msg"))
        out.msg = Str(*v);
}

QByteArray Compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray InteractMessages::Frame(quint16 type, const QByteArray& body)
{
    // The shifts fix the byte order whatever the host uses. Type 2 with a 300-byte body gives the
    // header 02 00 02 00 00 01 2C.
    QByteArray frame(kHeaderBytes, '\0');
    const quint32 length = quint32(body.size());
    frame[0] = char(kMarker);
    frame[1] = char(type >> 8);
    frame[2] = char(type & 0xff);
    frame[3] = char(length >> 24);
    frame[4] = char((length >> 16) & 0xff);
    frame[5] = char((length >> 8) & 0xff);
    frame[6] = char(length & 0xff);
    return frame + body;
}

QByteArray InteractMessages::Login(const QString& token)
{
    return Frame(LoginType, Compact(QJsonObject{{"token", token}}));
}

QByteArray InteractMessages::UpdateActivityID(quint64 activityId)
{
    // Decimal text keeps all 64 bits of the id; a JSON number held as a double is exact only up to
    // 2^53.
    return Frame(UpdateActivityType, Compact(QJsonObject{{"currentLiveId", QString::number(activityId)}}));
}

QByteArray InteractMessages::RequestData(quint64 guestId, E_DBLM_REQ_TYPE request, E_DBLM_RTMP_TYPE feed,
                                         const QString& text, const QString& liveName,
                                         const QString& studioWatchUrl, const QString& directorWatchUrl)
{
    QJsonObject data{{"msg", text}, {"liveId", QString::number(guestId)}, {"livename", liveName}};
    if (request == DBLM_REQ_SWITCH_RTMP) {
        data.insert("rtmptype", QString::number(int(feed)));
        QString url;
        if (feed == DBLM_RTMP_STUDIO)
            url = studioWatchUrl;
        else if (feed == DBLM_RTMP_DIRECTOR)
            url = directorWatchUrl;
        data.insert("rtmp", url);
    }
    return Compact(data);
}

QByteArray InteractMessages::HDRequestBody(quint64 guestId, E_DBLM_REQ_TYPE request, const QByteArray& data)
{
    // The inner JSON goes in as a string, so its quotes are escaped and the receiver has to parse
    // twice.
    return Compact(QJsonObject{{"data", QString::fromUtf8(data)},
                               {"liveId", QString::number(guestId)},
                               {"type", QString::number(int(request))}});
}

bool InteractMessages::ParseServerFrame(const QByteArray& frame, InteractServerMessage& out)
{
    // Clears what an earlier frame left, so a reused struct cannot show old flags.
    out = InteractServerMessage();
    // Server headers are six bytes, two of type and four of length, without the marker that makes
    // console headers seven.
    if (frame.size() < 6)
        return false;
    // The cast to qint16 restores the sign: bytes FF FB make 65531, which becomes -5.
    out.type = qint16((quint16(uchar(frame[0])) << 8) | quint16(uchar(frame[1])));
    const quint32 length = InteractFrameReader::AnnouncedLength(frame.constData());
    // The length is capped at the bytes present: a 26-byte frame announcing 100 gives a 20-byte
    // body. Bytes beyond the announced length are left out.
    out.body = frame.mid(6, int(qMin<quint32>(length, quint32(frame.size() - 6))));
    rapidjson::Document doc;
    doc.Parse(out.body.constData(), size_t(out.body.size()));
    // Still a success, because the type and the raw body are already filled in.
    if (doc.HasParseError() || !doc.IsObject())
        return true;
    out.isObject = true;
    if (const rapidjson::Value* v = Member(doc, "code")) {
        out.hasCode = true;
        out.code = Int(*v);
    }
    if (const rapidjson::Value* v = Member(doc, "liveId")) {
        out.hasLiveId = true;
        out.liveId = UInt64(*v);
    }
    if (out.type == -5)
        ReadGuestList(doc, out);
    if (out.type == 1) {
        if (const rapidjson::Value* v = Member(doc, "type")) {
            out.hasKind = true;
            out.kind = Int(*v);
        }
        if (const rapidjson::Value* v = Member(doc, "data"))
            ReadInnerData(*v, out);
    }
    if (out.type == 2) {
        if (const rapidjson::Value* v = Member(doc, "online")) {
            out.hasOnline = true;
            out.online = Int(*v);
        }
        const rapidjson::Value* info = Member(doc, "liveInfo");
        if (info && info->IsObject()) {
            out.hasLiveInfo = true;
            if (const rapidjson::Value* v = Member(*info, "name"))
                out.name = Str(*v);
            if (const rapidjson::Value* v = Member(*info, "watchUrl"))
                out.watchUrl = Str(*v);
        }
    }
    return true;
}
