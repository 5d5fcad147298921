// The socket HTTP client against a TCP server that records every byte: the exact
// request text, what a reply may look like, and every way a request fails.
#include "service/JW_HttpClient.h"

#include "tests/support/LoopbackPort.h"
#include "tests/support/ScriptedTcpServer.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using zvtest::ScriptedTcpServer;

namespace {

// The body is exactly 21 bytes, matching Content-Length, so the client can finish the reply
// without waiting for the connection to close. Change the text and the number together.
const QByteArray kOk = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 21\r\n\r\n"
                       "{\"code\":0,\"msg\":\"ok\"}";

std::string Url(quint16 port, const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

} // namespace

TEST(HttpPost, SendsTheExactRequestTextAndReturnsTheBody)
{
    ScriptedTcpServer server({{kOk}});
    const std::string body = "{\n\n\"session\" : \"会话-1\"\n}";   // 3 bytes per Chinese character
    // A value no server sends, so a reply that was never written can be told from one that was.
    std::string reply = "unchanged";
    ASSERT_EQ(JW_HttpPost(Url(server.Port(), "/cloud/services/user/keepalive?x=1"), body, 6000, reply), 0);
    EXPECT_EQ(reply, "{\"code\":0,\"msg\":\"ok\"}");
    // The recorded bytes are read only once the connection has ended, so the comparison sees the
    // whole request and not a part still arriving.
    ASSERT_TRUE(server.WaitUntilEnded(1));
    // The URL passed in ends in ?x=1, yet the expected request line stops at the path: JW_HttpPost
    // leaves the query out.
    const std::string expected = "POST /cloud/services/user/keepalive HTTP/1.1\r\n"
                                 "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"
                                 "Content-Type: application/json\r\n"
                                 "User-Agent: Zelvo Http Client 1.0\r\n"
                                 "Content-Length: " + std::to_string(body.size()) + "\r\n"
                                 "Connection: keep-alive\r\n\r\n" + body;
    EXPECT_EQ(server.Received()[0].toStdString(), expected);
    // The body is 27 bytes but 23 QString units, since each of the two Chinese characters is one
    // unit and three bytes. Content-Length therefore has to count bytes, not characters.
    EXPECT_EQ(body.size(), size_t(QString::fromStdString(body).size()) + 4);   // two characters of three bytes
}

// The table pins how odd URLs split. A scheme needs the full "://", so "http:/" yields host "http"
// and path "/". The port is the text between the first colon after the host and the path, taken
// unchecked, which is why "8081:9" comes back whole. The query keeps its question mark, and absent
// parts are empty strings, not defaults.
TEST(HttpPost, UrlsSplitIntoTheirParts)
{
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        const char* port;
        const char* path;
        const char* query;
    } cases[] = {
        {"http://live.example.com/cloud/services/user/keepalive", "http", "live.example.com", "", "/cloud/services/user/keepalive", ""},
        {"https://127.0.0.1:8443/a/b?x=1&y=2", "https", "127.0.0.1", "8443", "/a/b", "?x=1&y=2"},
        {"http://host:81", "http", "host", "81", "", ""},
        {"http://host", "http", "host", "", "", ""},
        {"127.0.0.1:8081/UpdateServer/services/version/get_latest", "", "127.0.0.1", "8081", "/UpdateServer/services/version/get_latest", ""},
        {"http://127.0.0.1:8081:9/p", "http", "127.0.0.1", "8081:9", "/p", ""},
        {"", "", "", "", "", ""},
        {"http:/", "", "http", "", "/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const HttpUrlParts p = SplitHttpUrl(c.url);
        EXPECT_EQ(p.scheme, c.scheme);
        EXPECT_EQ(p.host, c.host);
        EXPECT_EQ(p.port, c.port);
        EXPECT_EQ(p.path, c.path);
        EXPECT_EQ(p.query, c.query);
    }
    // An empty path is written as "/" here, because the splitter reports "" for a URL that ends
    // after the host or port.
    EXPECT_EQ(BuildPostRequest("h", 80, "", "{}"),
              "POST / HTTP/1.1\r\nHost: h:80\r\nContent-Type: application/json\r\nUser-Agent: Zelvo Http Client 1.0\r\n"
              "Content-Length: 2\r\nConnection: keep-alive\r\n\r\n{}");
    // The GET form has no body and so carries neither Content-Type nor Content-Length, and no
    // User-Agent either.
    EXPECT_EQ(BuildGetRequest("h", 8080, "/download/a.bin"),
              "GET /download/a.bin HTTP/1.1\r\nHost: h:8080\r\nConnection: keep-alive\r\n\r\n");
}

TEST(HttpPost, AUrlWithAPortButNoPathPostsToTheRoot)
{
    ScriptedTcpServer server({{kOk}});
    std::string reply;
    ASSERT_EQ(JW_HttpPost("https://127.0.0.1:" + std::to_string(server.Port()), "{}", 6000, reply), 0);
    ASSERT_TRUE(server.WaitUntilEnded(1));
    // Plain text whatever the scheme says.
    EXPECT_TRUE(server.Received()[0].startsWith("POST / HTTP/1.1\r\nHost: 127.0.0.1:" +
                                                QByteArray::number(server.Port()) + "\r\n"));
}

TEST(HttpPost, AnOverlongRequestSendsNothing)
{
    ScriptedTcpServer server({{kOk}});
    // The head takes about 170 bytes: a body of 3,950 no longer fits in 4,095.
    const std::string body(3950, 'x');
    std::string reply = "unchanged";
    EXPECT_EQ(JW_HttpPost(Url(server.Port(), "/cloud/services/user/keepalive"), body, 6000, reply), -1);
    EXPECT_EQ(reply, "unchanged");
    // The server still records one ended connection, with zero bytes in it: the length check fails
    // the call after connecting but before anything is written.
    ASSERT_TRUE(server.WaitUntilEnded(1));
    EXPECT_TRUE(server.Received()[0].isEmpty());

    // Just short of the limit it goes out whole.
    ScriptedTcpServer fits({{kOk}});
    const std::string url = Url(fits.Port(), "/p");
    // Measured with an empty body, the head contains "Content-Length: 0". The largest body has a
    // four-digit length, hence the 3 taken off below. With a five-digit port the head is 153
    // bytes, so the body is 4095 - 153 - 3 = 3939 bytes.
    const size_t head = BuildPostRequest("127.0.0.1", fits.Port(), "/p", "").size();
    const std::string largest(4095 - head - 3, 'y');   // Content-Length grows by 3 digits
    ASSERT_EQ(BuildPostRequest("127.0.0.1", fits.Port(), "/p", largest).size(), 4095u);
    EXPECT_EQ(JW_HttpPost(url, largest, 6000, reply), 0);
    // One byte over the limit gives an empty string, not a truncated request, so callers can test
    // for empty.
    EXPECT_TRUE(BuildPostRequest("127.0.0.1", fits.Port(), "/p", largest + "y").empty());
}

// A result of 0 means that a complete HTTP response arrived, whatever its status: the 500 row
// succeeds and hands over its body. A reply with neither a length nor chunks would end only at the
// close, and the client counts that as a failure.
TEST(HttpPost, RepliesOfEveryShape)
{
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        // True leaves the connection open after the last piece, so those rows must be decided by
        // the bytes alone and not by a close.
        bool keepOpen;
        int result;
        const char* body;
    } cases[] = {
        {"error status with a body",
         {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 26\r\n\r\n{\"code\":500,\"msg\":\"boom\"}\n"}, false, 0,
         "{\"code\":500,\"msg\":\"boom\"}\n"},
        {"chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"cod\r\n", "5\r\ne\":0}\r\n0\r\n\r\n"},
         false, 0, "{\"code\":0}"},
        {"split at every seam", {"HTT", "P/1.1 200 OK\r\nContent-Le", "ngth: 10\r\n\r", "\n{\"code\"", ":0}"}, true, 0,
         "{\"code\":0}"},
        {"close-delimited", {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"code\":0}"}, false, -1, ""},
        {"closed half-way", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"code\""}, false, -1, ""},
        {"closed at once", {}, false, -1, ""},
        {"not HTTP", {"SSH-2.0-OpenSSH\r\n"}, true, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTcpServer server({c.pieces, c.keepOpen});
        std::string reply = "unchanged";
        EXPECT_EQ(JW_HttpPost(Url(server.Port(), "/x"), "{}", 3000, reply), c.result);
        // The output string is written only on success; after a failure the caller still has its
        // old value.
        EXPECT_EQ(reply, c.result == 0 ? std::string(c.body) : std::string("unchanged"));
    }
}

TEST(HttpPost, RequestsThatCannotCompleteFail)
{
    std::string reply = "unchanged";
    // No time at all: fails before any connection.
    ScriptedTcpServer server({{kOk}});
    EXPECT_EQ(JW_HttpPost(Url(server.Port(), "/x"), "{}", 0, reply), -1);
    EXPECT_EQ(JW_HttpPost(Url(server.Port(), "/x"), "{}", -5, reply), -1);
    // A silent server: the deadline ends the call (and the server sees the close).
    ScriptedTcpServer silent({{}, true});
    EXPECT_EQ(JW_HttpPost(Url(silent.Port(), "/x"), "{}", 300, reply), -1);
    ASSERT_TRUE(silent.WaitUntilEnded(1));
    EXPECT_TRUE(silent.Received()[0].startsWith("POST /x HTTP/1.1"));
    // Nobody listening, a name that does not resolve, a port no port can be.
    EXPECT_EQ(JW_HttpPost(Url(zvtest::LoopbackPort::Pick(), "/x"), "{}", 2000, reply), -1);
    EXPECT_EQ(JW_HttpPost("http://no-such-host.invalid/x", "{}", 2000, reply), -1);
    // 99999 is above 65535. Cut to 16 bits it would become port 34463, so the number has to be
    // rejected and not narrowed.
    EXPECT_EQ(JW_HttpPost("http://127.0.0.1:99999/x", "{}", 2000, reply), -1);
    // Nothing stands between "//" and the path, so the host is empty.
    EXPECT_EQ(JW_HttpPost("http:///x", "{}", 2000, reply), -1);
    EXPECT_EQ(reply, "unchanged");
    // No entry at all, unlike the empty entry an overlong request leaves: with a time of zero or
    // less the client does not even connect.
    EXPECT_EQ(server.Received().size(), 0);
}

TEST(HttpPost, ACancelEndsAWaitingRequest)
{
    ScriptedTcpServer silent({{}, true});
    std::atomic<bool> cancel{false};
    std::string reply;
    // Starts at 0, the success value, so the -1 expected below can only come from the call.
    int result = 0;
    // The limit is ten minutes, so a prompt return shows that the flag ended the wait and not the
    // deadline.
    std::thread caller([&] { result = JW_HttpPost(Url(silent.Port(), "/x"), "{}", 600000, reply, &cancel); });
    const bool arrived = silent.WaitUntilAnswered(1);
    cancel = true;
    // The join comes before any ASSERT: a fatal assertion returns from the test, and destroying a
    // thread that is still joinable terminates the process. It also makes reading result well
    // ordered.
    caller.join();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(result, -1);
    ASSERT_TRUE(silent.WaitUntilEnded(1));
}

TEST(HttpPost, GetAndThePathVariantUseTheirOwnRequestLines)
{
    ScriptedTcpServer get({{kOk}});
    std::string reply;
    ASSERT_EQ(JW_HttpGet(Url(get.Port(), "/download/a.bin"), reply, 3000), 0);
    ASSERT_TRUE(get.WaitUntilEnded(1));
    EXPECT_EQ(get.Received()[0], "GET /download/a.bin HTTP/1.1\r\nHost: 127.0.0.1:" +
                                     QByteArray::number(get.Port()) + "\r\nConnection: keep-alive\r\n\r\n");
    ScriptedTcpServer path({{kOk}});
    // The second argument is used twice, appended to the URL's path and sent as the body. Unlike
    // the query of a JW_HttpPost URL, it does reach the request line.
    ASSERT_EQ(JW_HttpPostPath(Url(path.Port(), "/api"), "?a=1", 3000, reply), 0);
    ASSERT_TRUE(path.WaitUntilEnded(1));
    EXPECT_TRUE(path.Received()[0].startsWith("POST /api?a=1 HTTP/1.1\r\n"));
    EXPECT_TRUE(path.Received()[0].endsWith("\r\n\r\n?a=1"));
}

TEST(HttpPost, HeaderFieldsAndFolders)
{
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1234\r\nX-Long: " + std::string(300, 'z') +
                             "\r\nNoColon\r\n\r\n";
    std::string value;
    EXPECT_EQ(GetHeaderField(head, "Content-Length", value), 0);
    // The value starts right after the colon, leading space included; callers have to trim it or
    // use a conversion that skips blanks.
    EXPECT_EQ(value, " 1234");
    EXPECT_EQ(GetHeaderField(head, "X-Long", value), 0);
    // The 255 limit covers name, colon and value together. "X-Long:" takes 7, which leaves 248
    // characters: the space and 247 of the 300 z's.
    EXPECT_EQ(value.size(), 255u - std::string("X-Long:").size());
    EXPECT_EQ(GetHeaderField(head, "NoColon", value), -1);
    EXPECT_EQ(GetHeaderField(head, "Missing", value), -1);

    zvtest::TempFolder dir;
    // Backslashes and slashes are mixed on purpose; both have to work as separators for a/b/c to
    // appear.
    const std::string nested = dir.Path().toStdString() + "\\a/b\\c";
    EXPECT_EQ(CreateDirectoryTree(nested), 0);
    EXPECT_TRUE(QFileInfo(dir.FilePath("a/b/c")).isDir());
    // A tree that already exists counts as success, so callers need not check first.
    EXPECT_EQ(CreateDirectoryTree(nested), 0);
    EXPECT_EQ(CreateDirectoryTree(""), -1);
    // A plain file where a parent folder is needed makes the creation fail.
    QFile blocker(dir.FilePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_EQ(CreateDirectoryTree(dir.FilePath("file/sub").toStdString()), -1);
}
