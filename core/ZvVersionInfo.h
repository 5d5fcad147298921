#pragma once
// The program's version texts, read once at start-up from its version resource.
//
// On this platform the version resource is a string table built into the
// executable ("ProductName", "ProductVersion", "FileVersion", "CompanyName",
// "LegalCopyright", "FileDescription"); a program file other than the running executable has none.
//
// Thread safety: the texts are written once on the main thread during start-up,
// before anything else reads them; afterwards they are read-only.
#include <QMap>
#include <QString>

extern QString g_strProductName;
extern QString g_strProductVersion; // four dot-separated numbers
extern QString g_strCompanyName;
extern QString g_strLegalNotice;
extern QString g_strFileDescription;

// Name -> value of a version resource's string table.
using ZvVersionStrings = QMap<QString, QString>;

// The string table of the program file at `programPath` (absolute, relative to
// the working folder, or a bare name looked up on PATH). False when the file has
// no version resource, which is every file but the running executable.
bool ReadVersionResource(const QString& programPath, ZvVersionStrings& strings);

// Appends ProductName, ProductVersion, CompanyName, LegalCopyright and
// FileDescription, in this order, to the five texts; the first missing value
// ends the sequence. Logs the warning "The SoftWare Version is:%s" once the
// version is stored. False when only FileDescription is missing, else true.
bool FillVersionTexts(const ZvVersionStrings& strings);

// Both steps for the program file at `programPath`; false without a resource.
bool ReadExeVersionInfo(const QString& programPath);
