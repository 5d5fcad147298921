// Random bytes as a service reply: first through the response parser, fed in
// blocks whose sizes the input chooses, then the body (or, when no response
// completed, the bytes themselves) through the JSON reply readers and the
// service client's reply handlers (login, logout, keep-alive, live-time check,
// version check).
//
// Input layout: byte 0 picks the block size (1..256), the rest is the reply.
#include "core/ZvIniConfig.h"
#include "service/HttpResponseParser.h"
#include "service/ZvCheckActivity.h"
#include "service/ZvCheckVersionEx.h"
#include "service/ZvJavaGlobal.h"
#include "service/ZvJsonParse.h"
#include "service/ZvKeepAlive.h"
#include "service/ZvLogin.h"
#include "service/ZvLogout.h"

#include <glog/logging.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <algorithm>
#include <cstdint>

namespace {

// Reads a reply the way the service client's handlers do: envelope first, then
// the result members, arrays element by element.
void ReadReply(const QByteArray& text)
{
    rapidjson::Document doc;
    if (ZvJsonParse::Parse(text, doc) != 0)
        return;
    int code = -1;
    QString msg;
    QString result;
    ZvJsonParse::JsonParseToInt(doc, "code", code);
    ZvJsonParse::JsonParseToString(doc, "msg", msg);
    ZvJsonParse::JsonParseToString(doc, "result", result);
    rapidjson::Value value;
    if (ZvJsonParse::JsonParseToObject(doc, "value", value) == 0) {
        QString s;
        int i = 0;
        int64_t i64 = 0;
        uint64_t u64 = 0;
        for (const char* name : {"token", "session", "interactIp", "server_url", "version_string", "remark",
                                 "download_url", "addr", "hlsUrl", "hdlUrl"})
            ZvJsonParse::JsonParseToString(value, name, s);
        for (const char* name : {"keepaliveInterval", "isPrivate", "interactPort", "is_current", "update_force",
                                 "pageTotal", "pageIndex"})
            ZvJsonParse::JsonParseToInt(value, name, i);
        ZvJsonParse::JsonParseToInt64(value, "startRemain", i64);
        ZvJsonParse::JsonParseToUInt64(value, "id", u64);
        rapidjson::Value list;
        for (const char* name : {"pushList", "data", "pushCdnInfos"}) {
            if (ZvJsonParse::JsonParseToArray(value, name, list) != 0)
                continue;
            for (rapidjson::SizeType n = 0; n < list.Size(); ++n) {
                ZvJsonParse::JsonParseToString(list[n], "name", s);
                ZvJsonParse::JsonParseToString(list[n], "uri", s);
                ZvJsonParse::JsonParseToUInt64(list[n], "id", u64);
                rapidjson::Value group;
                if (ZvJsonParse::JsonParseToObject(list[n], "urlGroup", group) == 0)
                    ZvJsonParse::JsonParseToString(group, "pushUrl", s);
            }
        }
        ZvJsonParse::JsonParseToObject(doc, "value", value);   // taken already: fails
    } else if (ZvJsonParse::JsonParseToArray(doc, "value", value) == 0) {
        for (rapidjson::SizeType n = 0; n < value.Size(); ++n) {
            uint64_t id = 0;
            ZvJsonParse::JsonParseToUInt64(value[n], "id", id);
        }
    } else {
        int number = 0;
        ZvJsonParse::JsonParseToInt(doc, "value", number);
    }
}

// The handlers of the service client on the same bytes. A login reply that
// succeeds writes "config.ini": it goes to a temporary program folder.
void HandleReply(const QByteArray& text)
{
    static ZvLogin login;
    static ZvLogout logout;
    static ZvKeepAlive keepAlive;
    static ZvCheckActivity checkActivity;
    static ZvCheckVersionEx checkVersion;
    login.UserNameLogin(text);
    logout.LogoutRsp(text);
    keepAlive.ParaseKeeplive(text);
    checkActivity.CheckLiveTime(text);
    checkVersion.checkVersionString(text);
    ZvJavaGlobal::instance()->ClearSession();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir programFolder;
    static const bool quiet = [] {
        FLAGS_minloglevel = 2;   // the readers' warnings would only slow the run
        SetExeDirectoryForTesting(programFolder.path().toStdString());
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const size_t block = size_t(data[0]) + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    HttpResponseParser parser;
    for (size_t at = 0; at < length; at += block) {
        const size_t n = std::min(block, length - at);
        if (parser.Feed(bytes + at, n) < n)
            break;
    }
    if (!parser.responses.empty()) {
        const std::string& body = parser.responses.front().body;
        ReadReply(QByteArray(body.data(), int(body.size())));
        HandleReply(QByteArray(body.data(), int(body.size())));
    }
    ReadReply(QByteArray(bytes, int(length)));
    HandleReply(QByteArray(bytes, int(length)));
    return 0;
}
