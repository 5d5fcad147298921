/*
 * Converts between 8-bit and wide text by way of QString, with CodecFor choosing the Qt codec. The
 * ANSI and UTF-8 helpers only fix the code page, and both end at the same UTF-8 codec.
 */
#include "core/ZvStringConvert.h"

#include <QString>
#include <QTextCodec>

#include <cstring>

namespace {

QTextCodec* CodecFor(unsigned codePage)
{
    switch (codePage) {
    case ZV_CP_ACP:
    case ZV_CP_UTF8:
        return QTextCodec::codecForName("UTF-8");
    case ZV_CP_GBK:
        return QTextCodec::codecForName("GBK");
    case ZV_CP_GB18030:
        return QTextCodec::codecForName("GB18030");
    // Null also results when Qt has no codec of the requested name; both converters test for it
    // before use.
    default:
        return nullptr;
    }
}

} // namespace

std::wstring MultiByteToWide(const std::string& text, unsigned codePage)
{
    QTextCodec* codec = CodecFor(codePage);
    if (text.empty() || codec == nullptr)
        return std::wstring();
    // The explicit length keeps embedded zero bytes in the conversion.
    return codec->toUnicode(text.data(), int(text.size())).toStdWString();
}

std::string WideToMultiByte(const std::wstring& text, unsigned codePage)
{
    QTextCodec* codec = CodecFor(codePage);
    if (text.empty() || codec == nullptr)
        return std::string();
    return codec->fromUnicode(QString::fromStdWString(text)).toStdString();
}

std::string WideToAnsi(const std::wstring& text) { return WideToMultiByte(text, ZV_CP_ACP); }
std::string WideToUtf8(const std::wstring& text) { return WideToMultiByte(text, ZV_CP_UTF8); }
std::wstring AnsiToWide(const std::string& text) { return MultiByteToWide(text, ZV_CP_ACP); }
std::wstring Utf8ToWide(const std::string& text) { return MultiByteToWide(text, ZV_CP_UTF8); }

const char* FindLastSlash(const char* text)
{
    if (text == nullptr || *text == 0)
        return nullptr;
    // Stops before the first character: "/usr" gives null, while "/usr/bin" gives "/bin".
    for (const char* p = text + strlen(text) - 1; p > text; --p)
        if (*p == '/')
            return p;
    return nullptr;
}

// The inner cast selects the const overload; without it this function would call itself.
char* FindLastSlash(char* text) { return const_cast<char*>(FindLastSlash(static_cast<const char*>(text))); }
