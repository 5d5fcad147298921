/*
 * Wraps ASCII text tests, path edits, stat queries, the clipboard, the process id and local time
 * in small independent functions.
 */
#include "service/JW_FileTextHelpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool AllOf(const std::string& text, bool (*accept)(char))
{
    if (text.empty())
        return false;
    // Stops at the first refused character: "12a" fails the digit test at "a".
    for (const char c : text)
        if (!accept(c))
            return false;
    return true;
}

bool IsAsciiDigit(char c)
{
    // Plain range comparisons do not depend on the locale, so the bytes of non-ASCII UTF-8
    // characters fail.
    return c >= '0' && c <= '9';
}

bool IsAsciiAlphaNumeric(char c)
{
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool StatOf(const std::string& path, struct stat& st)
{
    // Any stat failure counts as absent, including a dangling link or a folder that may not be
    // searched.
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

} // namespace

bool IsAlphaNumericText(const std::string& text)
{
    return AllOf(text, &IsAsciiAlphaNumeric);
}

bool IsDigitText(const std::string& text)
{
    return AllOf(text, &IsAsciiDigit);
}

void ToBackslashes(std::string& path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
}

void RemoveTrailingSlash(std::string& path)
{
    // "a//" becomes "a/", and "/" alone becomes empty.
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
}

bool PathExists(const std::string& path)
{
    struct stat st;
    return StatOf(path, st);
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return StatOf(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st;
    return StatOf(path, st) && S_ISDIR(st.st_mode);
}

int CopyTextToClipboard(const std::string& text)
{
    // The cast gives null both without an application object and with a console-only one.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return -1;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    return 0;
}

unsigned long CurrentProcessId()
{
    return static_cast<unsigned long>(getpid());
}

std::tm CurrentLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, so threads share no buffer.
    localtime_r(&now, &local);
    return local;
}
