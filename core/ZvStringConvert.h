#pragma once
// Conversions between 8-bit text and wide strings, and a slash search.
//
// Code pages: ZV_CP_ACP (the system's "ANSI" page, UTF-8 on this platform),
// ZV_CP_UTF8, and ZV_CP_GBK / ZV_CP_GB18030 for Chinese text that arrives in
// the older encodings. An empty input, or an unknown code page, gives an empty
// result; invalid bytes become U+FFFD.
//
// Thread safety: no shared state; any thread.
#include <string>

enum : unsigned { ZV_CP_ACP = 0, ZV_CP_GBK = 936, ZV_CP_GB18030 = 54936, ZV_CP_UTF8 = 65001 };

std::wstring MultiByteToWide(const std::string& text, unsigned codePage);
std::string WideToMultiByte(const std::wstring& text, unsigned codePage);
std::string WideToAnsi(const std::wstring& text);
std::string WideToUtf8(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
std::wstring Utf8ToWide(const std::string& text);

// The last "/" of `text` that is not its first character, or null (also for
// null or empty text).
const char* FindLastSlash(const char* text);
char* FindLastSlash(char* text);
