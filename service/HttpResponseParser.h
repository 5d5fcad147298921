#pragma once
// HttpResponseParser: turns the bytes a socket receives into complete HTTP
// responses. The HTTP grammar (status line, headers, Content-Length and chunked
// framing, keep-alive) is http-parser's; this class collects what it reports.
//
// Feed every received block in order; each complete message is appended to
// `responses`. Limits: at most 34 header names are collected per message and 32
// kept; a name keeps at most 8,192 bytes, a value 16,384, the body 1,048,576.
// Bytes beyond a limit are dropped silently and parsing goes on. A body that only
// the end of the connection would end is never completed.
//
// Usage:
//     HttpResponseParser parser;
//     if (parser.Feed(data, n) < n) -> parse error
//     if (!parser.responses.empty()) -> parser.responses.front().body
//
// Thread safety: one parser belongs to the one thread that runs its exchange.
#include "service/HttpResponse.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct http_parser;

class HttpResponseParser {
public:
    static constexpr size_t kMaxHeaderNames = 34;   // collected while parsing
    static constexpr size_t kMaxHeaders = 32;       // kept in the record
    static constexpr size_t kMaxNameBytes = 8192;
    static constexpr size_t kMaxValueBytes = 16384;

    HttpResponseParser();
    ~HttpResponseParser();
    HttpResponseParser(const HttpResponseParser&) = delete;
    HttpResponseParser& operator=(const HttpResponseParser&) = delete;

    // Parses `length` bytes; returns how many were consumed (fewer: parse error).
    size_t Feed(const char* data, size_t length);

    // Completed responses, oldest first.
    std::deque<HttpResponse> responses;

private:
    friend struct HttpResponseParserCallbacks;

    void OnUrl(const char* at, size_t length);
    void OnHeaderField(const char* at, size_t length);
    void OnHeaderValue(const char* at, size_t length);
    void OnBody(const char* at, size_t length);
    void OnMessageComplete();

    std::unique_ptr<http_parser> m_parser;
    std::vector<std::string> m_fieldNames;
    std::vector<std::string> m_fieldValues;
    std::string m_url;
    std::string m_body;
    uint32_t m_maxBody = 0x100000;
};
