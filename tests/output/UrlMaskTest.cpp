// Push addresses in log lines: the server and application stay readable, the credentials do not.
#include "core/ZvUrlMask.h"

#include <gtest/gtest.h>

TEST(UrlMaskTest, HidesKeysTokensAndPasswords)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"rtmp://127.0.0.1:1935/live/abc123", "rtmp://127.0.0.1:1935/live/****"},
        {"rtmp://host/live", "rtmp://host/live"},
        {"rtmp://host/live/", "rtmp://host/live/"},
        {"rtmp://host/app/inst/key", "rtmp://host/app/****"},
        {"rtmp://user:secret@host/live/key", "rtmp://user:****@host/live/****"},
        {"rtmp://user@host/live", "rtmp://user@host/live"},
        {"rtmp://host/live/key?sign=abc&t=123", "rtmp://host/live/****?sign=****&t=****"},
        {"rtmp://host/live?token", "rtmp://host/live?****"},
        {"http://host/a/b#frag", "http://host/a/****#****"},
        {"streamkey", "****"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskUrl(QString(c.in)), QString(c.out)) << c.in;
        EXPECT_EQ(MaskUrl(std::string(c.in)), std::string(c.out)) << c.in;
    }
    EXPECT_EQ(MaskSecret("pw"), "****");
    EXPECT_EQ(MaskSecret(""), "");
}
