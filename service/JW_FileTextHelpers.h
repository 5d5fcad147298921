#pragma once
// Small file-system and text helpers beside the HTTP client (JW_HttpClient). The program's own
// folder is GetExeDirectory (core/ZvIniConfig). Texts are 8-bit (UTF-8); the character tests are
// ASCII tests.
//
// Thread safety: no shared state; any thread, except CopyTextToClipboard (GUI thread only).
#include <ctime>
#include <string>

// True when `text` is not empty and holds only the letters A-Z, a-z and the digits 0-9.
bool IsAlphaNumericText(const std::string& text);
// True when `text` is not empty and holds only the digits 0-9.
bool IsDigitText(const std::string& text);

// Turns every "/" of `path` into "\", in place.
void ToBackslashes(std::string& path);
// Removes one trailing "\" or "/" from `path`, in place.
void RemoveTrailingSlash(std::string& path);

// Whether something exists at `path` (PathExists), a regular file (FileExists), a folder
// (DirectoryExists); links are followed.
bool PathExists(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Puts `text` on the clipboard as plain text. 0, or -1 without a GUI application.
int CopyTextToClipboard(const std::string& text);

// This process's id.
unsigned long CurrentProcessId();
// The local time now, broken down.
std::tm CurrentLocalTime();
