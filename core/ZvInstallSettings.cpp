/*
 * Builds the path from GetExeDirectory on each call, so a test's folder override applies here too.
 */
#include "core/ZvInstallSettings.h"

#include "core/ZvIniConfig.h"

QString InstallSettingsPath()
{
    return QString::fromStdString(GetExeDirectory()) + QStringLiteral("/install.ini");
}

QString ReadDefaultCgPassword()
{
    return ReadIniValue(InstallSettingsPath(), QStringLiteral("cg"), QStringLiteral("default_password"));
}
