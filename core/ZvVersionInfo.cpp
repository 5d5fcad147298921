#include "core/ZvVersionInfo.h"

#include "core/ZvLogging.h"

#include <QFileInfo>
#include <QStandardPaths>

// The executable's own version resource. The build may set the version.
#ifndef ZV_PRODUCT_VERSION
#define ZV_PRODUCT_VERSION "1.0.0.0"
#endif

QString g_strProductName;
QString g_strProductVersion;
QString g_strCompanyName;
QString g_strLegalNotice;
QString g_strFileDescription;

namespace {

ZvVersionStrings OwnVersionStrings()
{
    ZvVersionStrings strings;
    strings.insert(QStringLiteral("ProductName"), QStringLiteral("ZVCorvanta"));
    strings.insert(QStringLiteral("ProductVersion"), QStringLiteral(ZV_PRODUCT_VERSION));
    strings.insert(QStringLiteral("FileVersion"), QStringLiteral(ZV_PRODUCT_VERSION));
    strings.insert(QStringLiteral("CompanyName"), QStringLiteral("Zelvo"));
    strings.insert(QStringLiteral("LegalCopyright"), QStringLiteral("Copyright (C) Zelvo"));
    strings.insert(QStringLiteral("FileDescription"), QStringLiteral("ZVCorvanta 导播台"));
    return strings;
}

QString CanonicalProgram(const QString& path)
{
    QString file = path;
    if (!file.contains(QLatin1Char('/')) && !QFileInfo::exists(file))
        file = QStandardPaths::findExecutable(file);
    return file.isEmpty() ? QString() : QFileInfo(file).canonicalFilePath();
}

} // namespace

bool ReadVersionResource(const QString& programPath, ZvVersionStrings& strings)
{
    const QString program = CanonicalProgram(programPath);
    if (program.isEmpty() || program != QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        return false;
    strings = OwnVersionStrings();
    return true;
}

bool FillVersionTexts(const ZvVersionStrings& strings)
{
    struct Entry {
        const char* name;
        QString* text;
    };
    const Entry entries[] = {
        {"ProductName", &g_strProductName},     {"ProductVersion", &g_strProductVersion},
        {"CompanyName", &g_strCompanyName},     {"LegalCopyright", &g_strLegalNotice},
        {"FileDescription", &g_strFileDescription},
    };
    for (const Entry& entry : entries) {
        const auto found = strings.constFind(QLatin1String(entry.name));
        if (found == strings.constEnd())
            return entry.text != &g_strFileDescription;
        entry.text->append(found.value());
        if (entry.text == &g_strProductVersion)
            ZVLOG_WARNING("The SoftWare Version is:%s", g_strProductVersion.toUtf8().constData());
    }
    return true;
}

bool ReadExeVersionInfo(const QString& programPath)
{
    ZvVersionStrings strings;
    return ReadVersionResource(programPath, strings) && FillVersionTexts(strings);
}
