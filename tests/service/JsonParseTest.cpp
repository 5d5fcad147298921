// Reading service replies and forming requests: the member accessors' table of
// what counts as an int, a string, an object; members taken only once; what a
// reply must be to parse; escaping and the size limit of request bodies; the
// request addresses.
#include "service/ZvJsonParse.h"
#include "service/ZvServiceRequest.h"

#include "core/ZvIniConfig.h"
#include "tests/support/TempFolder.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ZvJsonParse;

namespace {

rapidjson::Document Doc(const char* text)
{
    rapidjson::Document d;
    // Non-fatal, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one. After a failure the caller goes on with whatever the document holds.
    EXPECT_EQ(Parse(QByteArray(text), d), 0) << text;
    return d;
}

} // namespace

// Range and kind both count. 2147483648 is one above the int range, so it fails as int but
// succeeds in 64 bits; 2^64 fits no integer type and is stored as a double. "1.0" is a double too
// and is refused although its value is whole, and a quoted "0" is only a string.
TEST(JsonParse, ScalarAccessorsAcceptOnlyTheirOwnKind)
{
    // One member value per row, and what each accessor makes of it (nullopt: -1).
    struct Row {
        const char* json;
        int asInt;  bool intOk;
        int64_t asInt64; bool int64Ok;
        uint64_t asUInt64; bool uint64Ok;
        const char* asString; bool stringOk;
    } rows[] = {
        {"0", 0, true, 0, true, 0, true, "", false},
        {"-7", -7, true, -7, true, 0, false, "", false},
        {"2147483647", 2147483647, true, 2147483647, true, 2147483647, true, "", false},
        {"2147483648", 0, false, 2147483648LL, true, 2147483648ULL, true, "", false},
        {"-9223372036854775808", 0, false, INT64_MIN, true, 0, false, "", false},
        {"18446744073709551615", 0, false, 0, false, UINT64_MAX, true, "", false},
        {"18446744073709551616", 0, false, 0, false, 0, false, "", false},   // a double now
        {"0.0", 0, false, 0, false, 0, false, "", false},
        {"1.0", 0, false, 0, false, 0, false, "", false},
        {"\"0\"", 0, false, 0, false, 0, false, "0", true},
        {"true", 0, false, 0, false, 0, false, "", false},
        {"null", 0, false, 0, false, 0, false, "", false},
        {"{}", 0, false, 0, false, 0, false, "", false},
        {"\"用户\\\"a\\\\\"", 0, false, 0, false, 0, false, "用户\"a\\", true},
        {"\"ab\\u0000cd\"", 0, false, 0, false, 0, false, "ab", true},     // cut at the NUL
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        rapidjson::Document d = Doc((std::string("{\"m\":") + r.json + "}").c_str());
        // 99 appears in no row, so finding it afterwards proves that a refused call left its
        // output alone. The expected numbers of refused rows are never compared.
        int i = 99;
        int64_t i64 = 99;
        uint64_t u64 = 99;
        QString s = "unchanged";
        EXPECT_EQ(JsonParseToInt(d, "m", i), r.intOk ? 0 : -1);
        EXPECT_EQ(i, r.intOk ? r.asInt : 99);
        EXPECT_EQ(JsonParseToInt64(d, "m", i64), r.int64Ok ? 0 : -1);
        EXPECT_EQ(i64, r.int64Ok ? r.asInt64 : 99);
        EXPECT_EQ(JsonParseToUInt64(d, "m", u64), r.uint64Ok ? 0 : -1);
        EXPECT_EQ(u64, r.uint64Ok ? r.asUInt64 : 99u);
        EXPECT_EQ(JsonParseToString(d, "m", s), r.stringOk ? 0 : -1);
        EXPECT_EQ(s, r.stringOk ? QString::fromUtf8(r.asString) : QString("unchanged"));
    }
}

TEST(JsonParse, ObjectsAndArraysAreTakenOnce)
{
    // The taken members keep using memory owned by this document, so it has to outlive them. Being
    // declared first, it is destroyed last.
    rapidjson::Document d = Doc(R"({"value":{"token":"t","n":3},"list":[1,2],"code":0})");
    rapidjson::Value value;
    rapidjson::Value list;
    // Taking moves the member out and leaves null in its place, which is why a second request for
    // the same name fails. Read everything needed from the output, not from the document again.
    ASSERT_EQ(JsonParseToObject(d, "value", value), 0);
    QString token;
    EXPECT_EQ(JsonParseToString(value, "token", token), 0);
    EXPECT_EQ(token, "t");
    EXPECT_EQ(JsonParseToObject(d, "value", value), -1);   // null now
    EXPECT_TRUE(value.IsObject());                         // the output kept what it had
    EXPECT_EQ(JsonParseToArray(d, "value", list), -1);
    ASSERT_EQ(JsonParseToArray(d, "list", list), 0);
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(JsonParseToArray(d, "list", list), -1);
    EXPECT_EQ(JsonParseToObject(d, "code", value), -1);    // wrong kind
    EXPECT_EQ(JsonParseToObject(d, "missing", value), -1);
    // Accessors on something that is no object fail instead of reading it.
    rapidjson::Document array = Doc("[1,2,3]");
    int code = 5;
    // RapidJSON's own member lookup asserts that the value is an object, so the accessor has to
    // check the kind before it searches.
    EXPECT_EQ(JsonParseToInt(array, "code", code), -1);
    EXPECT_EQ(code, 5);
}

// White space around the document is allowed, but any other text after it fails the whole parse,
// even when the first part is complete. An empty reply is a failure, not an empty document.
TEST(JsonParse, AReplyIsOneDocumentAndNothingElse)
{
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {R"({"code":0})", true},
        {" \r\n\t{\"code\":0} \n", true},
        {R"({"code":0} trailing)", false},
        {R"({"code":0}{"code":1})", false},
        {R"({"code":0)", false},
        {"", false},
        {"<html>502</html>", false},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", true},
    };
    for (const Case& c : cases) {
        rapidjson::Document d;
        EXPECT_EQ(Parse(QByteArray(c.text), d), c.ok ? 0 : -1) << c.text;
    }
    // Nesting a million deep neither crashes nor parses as success.
    QByteArray deep(1000000, '[');
    rapidjson::Document d;
    EXPECT_EQ(Parse(deep, d), -1);
}

TEST(ServiceRequest, StringValuesStayInsideTheirJsonString)
{
    // The last name is the telling one: unescaped, it would close the string and add a password
    // member of its own. The member count of 2 checked below would then be 3.
    const QString names[] = {
        QStringLiteral("plain"),
        QStringLiteral("quo\"te"),
        QStringLiteral("back\\slash"),
        QStringLiteral("tab\tline\nret\rbell\x07"),
        QStringLiteral("主播\"一号\\"),
        QStringLiteral("\",\"password\":\"x"),
    };
    for (const QString& name : names) {
        std::string body;
        // The escaped bytes are a temporary that lives until the end of this full expression, long
        // enough for FillBody to format them. Storing the constData() pointer for later use would
        // leave it dangling.
        ASSERT_TRUE(ZvServiceRequest::FillBody(body, "{\"userName\" : \"%s\",\"n\" : %d}",
                                               ZvServiceRequest::JsonEscaped(name).constData(), 7));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << body;
        EXPECT_EQ(doc.object().value("userName").toString(), name) << body;
        EXPECT_EQ(doc.object().size(), 2) << body;
    }
    EXPECT_EQ(ZvServiceRequest::JsonEscaped("a\"b\\c"), QByteArray("a\\\"b\\\\c"));
    EXPECT_EQ(ZvServiceRequest::JsonEscaped(QStringLiteral("中")), QByteArray("\xe4\xb8\xad"));
}

TEST(ServiceRequest, AnOverlongBodyIsNoBodyAtAll)
{
    // The two braces of the format count as well: 4093 + 2 = 4095, the longest body accepted. One
    // more character makes 4096 and fails.
    const std::string at = std::string(4095 - 2, 'x');
    std::string body = "stale";
    EXPECT_TRUE(ZvServiceRequest::FillBody(body, "{%s}", at.c_str()));
    EXPECT_EQ(body.size(), 4095u);
    const std::string over = at + "y";
    EXPECT_FALSE(ZvServiceRequest::FillBody(body, "{%s}", over.c_str()));
    // The string held the 4095-byte body from the call before, so being empty shows that a failure
    // clears it. Neither an old nor a shortened body can be sent by mistake.
    EXPECT_TRUE(body.empty());
}

TEST(ServiceRequest, AddressesAreSchemeHostAndPath)
{
    zvtest::TempFolder dir;
    SetExeDirectoryForTesting(dir.Path().toStdString());
    // The port is part of the host setting and is copied into the address as it stands; the flag
    // changes the scheme only, so both addresses below use 8443.
    WriteIniValue(dir.FilePath("config.ini"), "config", "service_host", "live.example.com:8443");
    EXPECT_EQ(ZvServiceRequest::ServiceUrl(true, "/cloud/services/client/auth/loginByPC"),
              "https://live.example.com:8443/cloud/services/client/auth/loginByPC");
    EXPECT_EQ(ZvServiceRequest::ServiceUrl(false, "/cloud/services/user/keepalive"),
              "http://live.example.com:8443/cloud/services/user/keepalive");
    SetExeDirectoryForTesting(std::string());
}
