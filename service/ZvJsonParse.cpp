/*
 * Reads typed members out of parsed replies, with one pattern for each accessor: Member finds the
 * value, a type test follows, and only then is the output written. Member turns both "not an
 * object" and "no such member" into null, so the accessors need a single failure branch. Numbers
 * and strings are copied out, while objects and arrays are moved.
 */
#include "service/ZvJsonParse.h"

#include "core/ZvLogging.h"

#include <rapidjson/error/en.h>

namespace ZvJsonParse {

namespace {

// The member `name` of `object`, or null when `object` is no object or lacks it.
// The name is looked up by its Latin-1 bytes, as the replies' keys are ASCII.
rapidjson::Value* Member(rapidjson::Value& object, const QString& name)
{
    // FindMember asserts on a value that is no object, so a list entry such as 5 has to be caught
    // here and become an ordinary failure.
    if (!object.IsObject())
        return nullptr;
    // StringRef copies nothing: key must stay alive until FindMember has returned.
    const QByteArray key = name.toLatin1();
    const rapidjson::Value keyValue(rapidjson::StringRef(key.constData(), rapidjson::SizeType(key.size())));
    auto it = object.FindMember(keyValue);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

} // namespace

int Parse(const QByteArray& text, rapidjson::Document& document)
{
    // Iterative parsing: a deeply nested reply cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.constData(), size_t(text.size()));
    return document.HasParseError() ? -1 : 0;
}

int JsonParseToInt(rapidjson::Value& object, const QString& name, int& out)
{
    const rapidjson::Value* v = Member(object, name);
    // The null test must come first. IsInt asks for a 32-bit fit: 2147483648 fails here but passes
    // JsonParseToInt64.
    if (!v || !v->IsInt()) {
        ZVLOG_WARNING("JsonParseToInt parse %s error", name.toLatin1().constData());
        return -1;
    }
    out = v->GetInt();
    return 0;
}

int JsonParseToInt64(rapidjson::Value& object, const QString& name, int64_t& out)
{
    const rapidjson::Value* v = Member(object, name);
    if (!v || !v->IsInt64()) {
        ZVLOG_WARNING("JsonParseToInt64 parse %s error", name.toLatin1().constData());
        return -1;
    }
    out = v->GetInt64();
    return 0;
}

int JsonParseToUInt64(rapidjson::Value& object, const QString& name, uint64_t& out)
{
    const rapidjson::Value* v = Member(object, name);
    // A negative number such as -1 fails this test, though JsonParseToInt64 accepts it.
    if (!v || !v->IsUint64()) {
        ZVLOG_WARNING("JsonParseToUInt64 parse %s error", name.toLatin1().constData());
        return -1;
    }
    out = v->GetUint64();
    return 0;
}

int JsonParseToString(rapidjson::Value& object, const QString& name, QString& out)
{
    const rapidjson::Value* v = Member(object, name);
    if (!v || !v->IsString()) {
        ZVLOG_WARNING("JsonParseToString parse %s error", name.toLatin1().constData());
        return -1;
    }
    out = QString::fromUtf8(v->GetString()); // stops at an embedded NUL
    return 0;
}

int JsonParseToObject(rapidjson::Value& object, const QString& name, rapidjson::Value& out)
{
    rapidjson::Value* v = Member(object, name);
    if (!v || !v->IsObject()) {
        ZVLOG_WARNING("JsonParseToObject parse %s error", name.toLatin1().constData());
        return -1;
    }
    // Assigning a RapidJSON value moves it, so nothing below it is copied.
    out = std::move(*v); // leaves null behind
    return 0;
}

int JsonParseToArray(rapidjson::Value& object, const QString& name, rapidjson::Value& out)
{
    rapidjson::Value* v = Member(object, name);
    if (!v || !v->IsArray()) {
        ZVLOG_WARNING("JsonParseToArray parse %s error", name.toLatin1().constData());
        return -1;
    }
    out = std::move(*v);
    return 0;
}

} // namespace ZvJsonParse
