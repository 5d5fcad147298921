// The response parser: what a record holds for the framings a server may use,
// the limits on headers and body, and the same record whatever the split of the
// bytes into blocks.
#include "service/HttpResponseParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What one run of a parser produced. The responses are copied out of the parser, because each
// helper's parser is local and gone when the helper returns.
struct Parsed {
    size_t consumed = 0;
    std::deque<HttpResponse> responses;
};

// The reference run: the split and bytewise results are compared with what this returns for the
// same bytes.
Parsed FeedWhole(const std::string& bytes)
{
    HttpResponseParser parser;
    Parsed p;
    p.consumed = parser.Feed(bytes.data(), bytes.size());
    p.responses = parser.responses;
    return p;
}

// Feeds the bytes in two blocks split at `at`.
Parsed FeedSplit(const std::string& bytes, size_t at)
{
    HttpResponseParser parser;
    Parsed p;
    p.consumed = parser.Feed(bytes.data(), at);
    // The two counts are added, so a full parse gives bytes.size() wherever the cut falls. With
    // `at` equal to 0 or to the size, one block is empty. Feed must then count nothing and change
    // nothing, although http-parser itself takes a zero length as the end of the input.
    p.consumed += parser.Feed(bytes.data() + at, bytes.size() - at);
    p.responses = parser.responses;
    return p;
}

// Feeds one byte at a time.
Parsed FeedBytewise(const std::string& bytes)
{
    HttpResponseParser parser;
    Parsed p;
    for (size_t i = 0; i < bytes.size(); ++i)
        p.consumed += parser.Feed(bytes.data() + i, 1);
    p.responses = parser.responses;
    return p;
}

// Compares field by field with non-fatal checks, so one run shows every difference. A field added
// to HttpResponse needs a line here, or the split tests will not notice when it varies.
void ExpectSame(const HttpResponse& a, const HttpResponse& b)
{
    EXPECT_EQ(a.httpMajor, b.httpMajor);
    EXPECT_EQ(a.httpMinor, b.httpMinor);
    EXPECT_EQ(a.statusCode, b.statusCode);
    EXPECT_EQ(a.cookie, b.cookie);
    EXPECT_EQ(a.server, b.server);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.cacheControl, b.cacheControl);
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(a.keepAlive, b.keepAlive);
    EXPECT_EQ(a.headers, b.headers);
}

// Eight headers, among them the same name in two spellings and one without a value. Both are cases
// where pieces of neighbouring headers could be joined wrongly when the input is cut.
const std::string kPlain =
    "HTTP/1.1 200 OK\r\nServer: nginx/1.22\r\nDate: Mon, 01 Jan 2024 00:00:00 GMT\r\n"
    "Cache-Control: no-cache\r\nCookie: a=1\r\ncookie: b=2\r\nX-Empty:\r\nContent-Type: application/json\r\n"
    "Content-Length: 21\r\n\r\n{\"code\":0,\"msg\":\"ok\"}";
// Chunks of 7, 6 and 1 bytes join to {"code":10003}. The last of them carries an extension after
// its size, which must not end up in the body.
const std::string kChunked =
    "HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n"
    "7\r\n{\"code\"\r\n6\r\n:10003\r\n1;ext=1\r\n}\r\n0\r\n\r\n";

} // namespace

TEST(HttpResponseParser, RecordsWhatTheServerSent)
{
    Parsed p = FeedWhole(kPlain);
    EXPECT_EQ(p.consumed, kPlain.size());
    ASSERT_EQ(p.responses.size(), 1u);
    const HttpResponse& r = p.responses.front();
    EXPECT_EQ(r.httpMajor, 1u);
    EXPECT_EQ(r.httpMinor, 1u);
    EXPECT_EQ(r.statusCode, 200u);
    EXPECT_EQ(r.server, "nginx/1.22");
    EXPECT_EQ(r.date, "Mon, 01 Jan 2024 00:00:00 GMT");
    EXPECT_EQ(r.cacheControl, "no-cache");
    EXPECT_EQ(r.cookie, "b=2");                    // the last Cookie header, any case
    EXPECT_EQ(r.body, "{\"code\":0,\"msg\":\"ok\"}");
    // No Connection header was sent; HTTP/1.1 keeps the connection open unless told otherwise.
    EXPECT_TRUE(r.keepAlive);
    // Repeated headers are kept as separate entries in the order of arrival; only the named
    // fields, such as cookie, reduce them to one value.
    ASSERT_EQ(r.headers.size(), 8u);
    EXPECT_EQ(r.headers[3], std::make_pair(std::string("Cookie"), std::string("a=1")));
    EXPECT_EQ(r.headers[4], std::make_pair(std::string("cookie"), std::string("b=2")));
    // An empty value stays this header's: the next name is not glued onto it.
    EXPECT_EQ(r.headers[5], std::make_pair(std::string("X-Empty"), std::string()));
    EXPECT_EQ(r.headers[6].first, "Content-Type");

    p = FeedWhole(kChunked);
    ASSERT_EQ(p.responses.size(), 1u);
    EXPECT_EQ(p.responses.front().statusCode, 500u);
    EXPECT_EQ(p.responses.front().body, "{\"code\":10003}");
}

TEST(HttpResponseParser, CompletesWhenTheFramingSaysSo)
{
    struct Case {
        const char* name;
        std::string bytes;
        // Zero is a legitimate outcome here: the bytes are valid so far, but the response has not
        // ended.
        size_t complete;   // responses complete after feeding all
        const char* body;  // of the first
    } cases[] = {
        {"zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 1, ""},
        {"chunked without the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", 0, ""},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 1, "abc"},
        {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345", 0, ""},
        {"ended by the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"code\":0}", 0, ""},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", 1, ""},
        {"two on one connection",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\naHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb", 2, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = FeedWhole(c.bytes);
        // Every byte is consumed even when no response completes. That separates "needs more
        // input" from a parse error, where the count falls short.
        EXPECT_EQ(p.consumed, c.bytes.size());
        // Fatal on purpose, since front() on an empty deque is undefined. The row ended by the
        // close stays at 0 because nothing tells the parser that the connection has closed. The
        // 204 row completes at its blank line, as that status has no body.
        ASSERT_EQ(p.responses.size(), c.complete);
        if (c.complete) {
            EXPECT_EQ(p.responses.front().body, c.body);
        }
    }
}

TEST(HttpResponseParser, EverySplitGivesTheSameRecord)
{
    for (const std::string& bytes : {kPlain, kChunked}) {
        const Parsed whole = FeedWhole(bytes);
        ASSERT_EQ(whole.responses.size(), 1u);
        // Both ends are included, so the cut passes through every position: inside names, values
        // and chunk sizes, and between a CR and its LF.
        for (size_t at = 0; at <= bytes.size(); ++at) {
            SCOPED_TRACE(at);
            const Parsed split = FeedSplit(bytes, at);
            EXPECT_EQ(split.consumed, bytes.size());
            ASSERT_EQ(split.responses.size(), 1u);
            ExpectSame(split.responses.front(), whole.responses.front());
        }
        // A single cut tests one seam at a time; here every token is spread over several calls, so
        // partial text has to be carried across more than one.
        const Parsed bytewise = FeedBytewise(bytes);
        ASSERT_EQ(bytewise.responses.size(), 1u);
        ExpectSame(bytewise.responses.front(), whole.responses.front());
    }
}

TEST(HttpResponseParser, LimitsCutWithoutFailing)
{
    // 40 headers: 34 names are collected, the first 32 kept.
    std::string many = "HTTP/1.1 200 OK\r\n";
    // H0 to H39 fill the header list before Server and Content-Length arrive as the 41st and 42nd,
    // so the last two lie beyond the 32 that are kept.
    for (int i = 0; i < 40; ++i)
        many += "H" + std::to_string(i) + ": v" + std::to_string(i) + "\r\n";
    many += "Server: late\r\nContent-Length: 2\r\n\r\nok";
    Parsed p = FeedWhole(many);
    ASSERT_EQ(p.responses.size(), 1u);
    const HttpResponse& r = p.responses.front();
    ASSERT_EQ(r.headers.size(), 32u);
    EXPECT_EQ(r.headers[31], std::make_pair(std::string("H31"), std::string("v31")));
    // The named fields follow the same limit as the list: a header past it leaves them empty.
    EXPECT_EQ(r.server, "");                      // beyond the limit
    EXPECT_EQ(r.body, "ok");                      // framing still read by http-parser

    // A 2,000,000-byte body keeps its first 1,048,576 bytes and completes.
    std::string big = "HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\n";
    // The letters repeat every 26 bytes, so a block lost or stored twice shifts the pattern,
    // unless its length is a multiple of 26.
    for (int i = 0; i < 2000000; ++i)
        big += char('a' + i % 26);
    p = FeedWhole(big);
    ASSERT_EQ(p.responses.size(), 1u);
    ASSERT_EQ(p.responses.front().body.size(), 1048576u);
    // The offset big.size() - 2000000 is the length of the head, so the comparison starts at the
    // first body byte. What is cut is the tail.
    EXPECT_EQ(p.responses.front().body, big.substr(big.size() - 2000000, 1048576));

    // Long names and values are cut to 8,192 and 16,384 bytes.
    const std::string name(9000, 'N');
    const std::string value(20000, 'v');
    p = FeedWhole("HTTP/1.1 200 OK\r\n" + name + ": " + value + "\r\nContent-Length: 0\r\n\r\n");
    ASSERT_EQ(p.responses.size(), 1u);
    EXPECT_EQ(p.responses.front().headers[0].first.size(), 8192u);
    EXPECT_EQ(p.responses.front().headers[0].second.size(), 16384u);
}

TEST(HttpResponseParser, BytesThatAreNoResponseStopTheParser)
{
    // The second input contains a NUL, so its length is given explicitly; built from the pointer
    // alone, the string would stop after four bytes. The last input has a valid head and fails
    // only at its chunk size.
    for (const std::string& bad : {std::string("GET / HTTP/1.1\r\n\r\n"), std::string("\x16\x03\x01\x02\x00", 5),
                                  std::string("HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\n"),
                                  std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")}) {
        const Parsed p = FeedWhole(bad);
        // The count stops short of the input, which is how a caller learns of the error. No partly
        // read response may be left in the list, not even when its head was valid.
        EXPECT_LT(p.consumed, bad.size());
        EXPECT_TRUE(p.responses.empty());
    }
}
