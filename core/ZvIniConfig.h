#pragma once
// "config.ini" helpers: one value read or written per call, the program's folder,
// and making sure a folder exists.
//
// The file is a QSettings INI file stored as UTF-8 (Chinese values are written as
// they are, so inih can still read the logging keys). Group and key names match
// without regard to case, as they do for the file's other reader: a read finds
// "[Config] MIN_LOG_LEVEL" when asked for ("config", "min_log_level"), and a write
// updates the key of that other spelling instead of adding a second one.
//
// Every call opens the file, does its one read or write and closes it; writes go
// through an atomic replace, so a crash never leaves half a file. Nothing is
// reported: a missing file, group or key reads as an empty string, and a write
// that cannot be stored is lost.
//
// Thread safety: the functions keep no state and may be called from any thread.
// Concurrent writers of one file are not coordinated: the last copy written wins.
// SetExeDirectoryForTesting is guarded by a mutex and may race with readers.
#include <QString>

#include <string>

// Value of `key` in `group` of the INI file at `iniPath`; empty when missing.
QString ReadIniValue(const QString& iniPath, const QString& group, const QString& key);

// Stores `value` as text under `key` in `group`, creating the file and group as needed.
void WriteIniValue(const QString& iniPath, const QString& group, const QString& key,
                   const QString& value);

// Folder of the running executable (UTF-8), without a trailing separator.
// Callers build the settings path as GetExeDirectory() + "/config.ini"; the log
// folder, the project folder and the other files beside the program hang off it too.
std::string GetExeDirectory();

// The folder part of an executable path: what comes before the last "/" or "\"
// (the separator itself excluded); a path without a separator is returned whole.
std::string ExeDirectoryFromPath(const std::string& exePath);

// Test hook: makes GetExeDirectory return `folder` instead of the executable's
// folder, so test programs that run in parallel from one bin folder each work
// in their own temporary folder (config.ini, log/, dumps). An empty text
// restores the real folder. Never called by the program itself.
void SetExeDirectoryForTesting(const std::string& folder);

// 0 when the folder (UTF-8 path) exists or was created with every missing
// parent, -1 when it neither exists nor can be created.
int EnsureDirectory(const char* path);
