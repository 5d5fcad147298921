#pragma once
// Reading the JSON replies of the live-platform service and of the update server.
//
// A reply is one JSON document (whitespace around it allowed, nothing after it).
// Its members are read with the ZvJsonParse accessors, each of which takes the
// object to read (the document or an object inside it), the member name and an
// output, and returns 0 or -1. On -1 the output is unchanged and one WARNING line
// names the member. Integers must fit the asked width exactly: a floating-point
// number (0.0), true/false, null and a number written as a string all fail.
// JsonParseToObject and JsonParseToArray move the member's value out of the
// document, leaving null behind, so such a member can be taken only once; the
// value taken keeps using the document's memory and must not outlive it.
//
// Thread safety: no shared state; a document belongs to the thread that parses it.
#include <QByteArray>
#include <QString>

#include <rapidjson/document.h>

#include <cstdint>

namespace ZvJsonParse {

// Parses `text` as one JSON document. 0 on success; -1 on a syntax error or
// trailing text (the caller logs "parse json failed. \n%s" itself).
int Parse(const QByteArray& text, rapidjson::Document& document);

int JsonParseToInt(rapidjson::Value& object, const QString& name, int& out);
int JsonParseToInt64(rapidjson::Value& object, const QString& name, int64_t& out);
int JsonParseToUInt64(rapidjson::Value& object, const QString& name, uint64_t& out);
// The string's UTF-8 bytes up to its first NUL.
int JsonParseToString(rapidjson::Value& object, const QString& name, QString& out);
int JsonParseToObject(rapidjson::Value& object, const QString& name, rapidjson::Value& out);
int JsonParseToArray(rapidjson::Value& object, const QString& name, rapidjson::Value& out);

} // namespace ZvJsonParse
