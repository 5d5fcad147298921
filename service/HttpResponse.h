#pragma once
// HttpResponse: one complete HTTP response as the socket HTTP client received it.
// Plain value record; copies are independent.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct HttpResponse {
    uint32_t httpMajor = 0;     // of the status line
    uint32_t httpMinor = 0;
    uint32_t statusCode = 0;    // 200, 404 ...
    std::string cookie;         // value of the last "Cookie" header
    std::string server;         // value of the last "Server" header
    std::string date;           // value of the last "Date" header
    std::string cacheControl;   // value of the last "Cache-Control" header
    std::string body;           // de-chunked, at most 1,048,576 bytes
    bool keepAlive = false;     // the connection may carry a further message
    // Every kept header in arrival order (at most 32), values as received.
    std::vector<std::pair<std::string, std::string>> headers;
};
