#include "service/HttpResponseParser.h"

#include <http_parser.h>

#include <strings.h>

#include <algorithm>

namespace {

// Appends `piece` to `text`, cut so that `text` stays within `limit` bytes.
void AppendWithin(std::string& text, const char* piece, size_t length, size_t limit)
{
    if (text.size() < limit)
        text.append(piece, std::min(length, limit - text.size()));
}

} // namespace

// The callbacks http-parser calls, forwarding to the parser object in `data`.
// Each returns 0 so that http-parser never stops on them.
struct HttpResponseParserCallbacks {
    static HttpResponseParser* Self(http_parser* p) { return static_cast<HttpResponseParser*>(p->data); }
    static int Url(http_parser* p, const char* at, size_t n) { Self(p)->OnUrl(at, n); return 0; }
    static int Field(http_parser* p, const char* at, size_t n) { Self(p)->OnHeaderField(at, n); return 0; }
    static int Value(http_parser* p, const char* at, size_t n) { Self(p)->OnHeaderValue(at, n); return 0; }
    static int Body(http_parser* p, const char* at, size_t n) { Self(p)->OnBody(at, n); return 0; }
    static int Complete(http_parser* p) { Self(p)->OnMessageComplete(); return 0; }

    // The one settings table, filled before the first request and only read after.
    static const http_parser_settings& Settings()
    {
        static const http_parser_settings settings = [] {
            http_parser_settings s{};
            s.on_url = &Url;
            s.on_header_field = &Field;
            s.on_header_value = &Value;
            s.on_body = &Body;
            s.on_message_complete = &Complete;
            return s;
        }();
        return settings;
    }
};

namespace {
// Fills the table during static initialisation, before any thread can race for it.
const http_parser_settings& g_settings = HttpResponseParserCallbacks::Settings();
} // namespace

HttpResponseParser::HttpResponseParser() : m_parser(new http_parser)
{
    http_parser_init(m_parser.get(), HTTP_RESPONSE);
    m_parser->data = this;
}

HttpResponseParser::~HttpResponseParser() = default;

size_t HttpResponseParser::Feed(const char* data, size_t length)
{
    return http_parser_execute(m_parser.get(), &HttpResponseParserCallbacks::Settings(), data, length);
}

void HttpResponseParser::OnUrl(const char* at, size_t length)
{
    m_url.assign(at, length);
}

void HttpResponseParser::OnHeaderField(const char* at, size_t length)
{
    if (m_fieldNames.size() >= kMaxHeaderNames || length == 0)
        return;
    if (m_fieldNames.size() == m_fieldValues.size())
        m_fieldNames.emplace_back();
    AppendWithin(m_fieldNames.back(), at, length, kMaxNameBytes);
}

void HttpResponseParser::OnHeaderValue(const char* at, size_t length)
{
    if (m_fieldNames.size() >= kMaxHeaderNames)
        return;
    // An empty value still counts as the header's value: otherwise the next
    // header's name would be appended to this one's.
    if (m_fieldNames.size() != m_fieldValues.size())
        m_fieldValues.emplace_back();
    if (length > 0 && !m_fieldValues.empty())
        AppendWithin(m_fieldValues.back(), at, length, kMaxValueBytes);
}

void HttpResponseParser::OnBody(const char* at, size_t length)
{
    AppendWithin(m_body, at, length, m_maxBody);
}

void HttpResponseParser::OnMessageComplete()
{
    HttpResponse r;
    m_fieldNames.resize(std::min(m_fieldNames.size(), kMaxHeaders));
    m_fieldValues.resize(std::min(m_fieldValues.size(), kMaxHeaders));
    const size_t kept = std::min(m_fieldNames.size(), m_fieldValues.size());
    for (size_t i = 0; i < kept; ++i) {
        const char* name = m_fieldNames[i].c_str();
        if (strcasecmp(name, "Cookie") == 0)
            r.cookie = m_fieldValues[i];
        else if (strcasecmp(name, "Server") == 0)
            r.server = m_fieldValues[i];
        else if (strcasecmp(name, "Date") == 0)
            r.date = m_fieldValues[i];
        else if (strcasecmp(name, "Cache-Control") == 0)
            r.cacheControl = m_fieldValues[i];
        r.headers.emplace_back(std::move(m_fieldNames[i]), std::move(m_fieldValues[i]));
    }
    r.keepAlive = http_should_keep_alive(m_parser.get()) != 0;
    r.httpMajor = m_parser->http_major;
    r.httpMinor = m_parser->http_minor;
    r.statusCode = m_parser->status_code;
    r.body.swap(m_body);
    responses.push_back(std::move(r));

    m_fieldNames.clear();
    m_fieldValues.clear();
    m_url.clear();
    m_body.clear();
}
