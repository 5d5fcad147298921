#pragma once
// A small blocking HTTP/1.1 client for the short JSON POST requests the console
// sends to the live-platform service and the update server (logout, keep-alive,
// live-time check, version check, the guest links' live addresses).
//
// JW_HttpPost connects, sends one request, reads until the response parser holds
// one complete response, hands back that response's body whatever its status and
// closes the connection. Plain HTTP only: there is no TLS here, whatever scheme
// the URL names, and a URL without a port is contacted on port 80.
//
// Time-out: the deadline starts when the call starts and is restarted once the
// connection has been started, so a call lasts at most the set-up time (bounded
// by the time-out) plus the time-out. Every wait lasts at most 100 ms and the
// deadline (and the optional cancel flag) is tested after each, so a call ends
// within about 100 ms of its deadline or of a cancel. Deadlines are counted on
// the 64-bit monotonic tick clock. Host names are resolved with getaddrinfo (the
// first IPv4 address) and waits use poll, so any descriptor number works.
//
// Failures return -1 and log nothing (the caller logs "JW_HttpPost failed!"):
// a non-positive time-out, a host that does not resolve or connect, a request
// text over 4,095 bytes (nothing is sent), a send or receive error, the peer
// closing before the response is complete (a body ended only by the close
// included), a parse error, the deadline passing, a cancel.
//
// JW_HttpDownload streams a GET's body into the folder "download" beside the program (see its
// comment below).
//
// Thread safety: no shared state; each call owns its socket and parser, and any
// number of threads may call at once.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// A URL split into its parts (8-bit text).
struct HttpUrlParts {
    std::string query;    // from the first "?" (included) to the end
    std::string path;     // from the first "/" after the host to the "?" (excluded)
    std::string scheme;   // before "://"; empty without one
    std::string host;     // host name or dotted IPv4 address
    std::string port;     // decimal text after the host's ":"; empty without one
};

constexpr int kHttpDefaultPort = 80;
constexpr size_t kHttpRequestBufferBytes = 4096;   // a request text has at most 4,095 bytes
constexpr int kHttpWaitStepMs = 100;
constexpr size_t kHttpDownloadBlockBytes = 8192;
constexpr const char* kHttpUserAgent = "Zelvo Http Client 1.0";

// POSTs `body` (sent as it is, with Content-Type application/json) to `url` and
// stores the body of the response in `response`. 0 on success; -1 on any failure,
// `response` unchanged. `cancel`, when given and set by another thread, ends the
// call early with -1.
int JW_HttpPost(const std::string& url, const std::string& body, int timeoutMs, std::string& response,
                const std::atomic<bool>* cancel = nullptr);

// GET of `url`; as JW_HttpPost, except that one deadline runs from the start.
int JW_HttpGet(const std::string& url, std::string& response, int timeoutMs,
               const std::atomic<bool>* cancel = nullptr);

// As JW_HttpPost, except that the request line carries the URL's path followed by
// the body text (the body is sent as well).
int JW_HttpPostPath(const std::string& url, const std::string& body, int timeoutMs, std::string& response);

// Progress of JW_HttpDownload: `user` as given, `finished` 0 after each block written and 1 once
// at the end, `fraction` the share written (0 while the length is unknown) and at the end 1.0
// for a whole download, 0.0 for a failed one.
using JW_DownloadProgress = void (*)(void* user, int finished, double fraction);

// Downloads `url` with a GET into the download folder beside the program (DownloadTarget), under
// the decoded last segment of the URL's path; a name that would not stay in that folder is
// refused. `timeoutMs` bounds the connection and the request (one deadline from the start) and
// then the longest silence of the server during the transfer. The body goes to disk block by
// block as it arrives (never held whole), framed by Content-Length or chunked encoding; the file
// takes its name only once the body is complete, so a failed download leaves no file of its own
// and keeps any earlier file of that name as it was.
// Returns 0 when the file was written whole. -1 without a progress call when nothing was
// transferred: a non-positive time-out, a refused name, a folder or file that cannot be made, a
// host that does not resolve or connect, a request that cannot be sent in time. -1 after the
// final progress call (0.0) when the transfer fails: an answer other than 2xx, a body cut off or
// ended only by the close of the connection, a server silent for `timeoutMs`, a parse or write
// error. Blocks the calling thread; `progress` (may be null) runs on it.
int JW_HttpDownload(const std::string& url, int timeoutMs, JW_DownloadProgress progress, void* user);

HttpUrlParts SplitHttpUrl(const std::string& url);

// The request texts, exactly as sent: the path ("/" when empty; no query), the
// host as written in the URL, the port used for the connection. Empty when the
// text would exceed 4,095 bytes.
std::string BuildPostRequest(const std::string& host, int port, const std::string& path,
                             const std::string& body);
std::string BuildGetRequest(const std::string& host, int port, const std::string& path);

// Connects an IPv4 TCP socket to `address` (dotted, or a name resolved with
// getaddrinfo) and `port`. Non-blocking: returns once the connection is under
// way. Returns the socket, or -1.
int ConnectTcpNonBlocking(const std::string& address, int port, bool nonBlocking);

// Sends all `length` bytes within `limitMs` (counted from the call). 0 or -1;
// an empty text fails.
int SendAll(int socket, const char* data, size_t length, int64_t limitMs,
            const std::atomic<bool>* cancel = nullptr);

// recv of up to `size` bytes: the count (0: the peer closed), or -1 with
// `wouldBlock` telling a temporary condition from a failure.
int RecvSome(int socket, char* buffer, size_t size, bool& wouldBlock);

// Finds `name` anywhere in a response head and takes the text up to the next
// "\r\n" (at most 255 bytes); when it holds a ":", `value` is everything after the
// first ":" (a leading blank kept) and the result is 0, else -1.
int GetHeaderField(const std::string& head, const std::string& name, std::string& value);

// Creates every missing folder along `path` ("\" counts as "/"). 0 when all
// exist afterwards, -1 on the first failure or for an empty path.
int CreateDirectoryTree(const std::string& path);
