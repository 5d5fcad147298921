/*
 * Passes INI values through platform::ZvDataProtection on their way to and from the file, with a
 * new protector built on each call from the key file path in force at that moment. Reads and
 * writes both take that path from CredentialKeyFile, so a path changed between them changes the
 * key file the read uses.
 */
#include "core/ZvProtectedIni.h"

#include "core/ZvIniConfig.h"
#include "platform/ZvDataProtection.h"

#include <QStandardPaths>

#include <mutex>

namespace {

std::mutex g_keyFileMutex;
std::string g_keyFileOverride; // guarded by g_keyFileMutex

} // namespace

std::string CredentialKeyFile()
{
    {
        // The override is copied while the lock is held; the folder lookup below runs after its
        // release.
        std::lock_guard<std::mutex> lock(g_keyFileMutex);
        if (!g_keyFileOverride.empty())
            return g_keyFileOverride;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (folder + QStringLiteral("/ZVCorvanta/credential.key")).toStdString();
}

void SetCredentialKeyFileForTesting(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_keyFileMutex);
    g_keyFileOverride = path;
}

QString ReadProtectedIniValue(const QString& iniPath, const QString& group, const QString& key)
{
    const std::string stored = ReadIniValue(iniPath, group, key).toStdString();
    std::string plain;
    // Failure gives a null QString.
    if (!platform::ZvDataProtection(CredentialKeyFile()).Unprotect(stored, plain))
        return QString();
    return QString::fromStdString(plain);
}

bool WriteProtectedIniValue(const QString& iniPath, const QString& group, const QString& key, const QString& plain)
{
    std::string stored;
    if (!platform::ZvDataProtection(CredentialKeyFile()).Protect(plain.toStdString(), stored))
        return false;
    WriteIniValue(iniPath, group, key, QString::fromStdString(stored));
    return true;
}
