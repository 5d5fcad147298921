#pragma once
// "config.ini" values that hold a password (the remembered login password, and
// later the passwords of remote titles and of the CG connection): written
// protected (platform::ZvDataProtection, key file of the user), read back in
// clear. An old value stored in clear text still reads; a protected value that
// does not decrypt reads as empty, so the operator is asked again.
//
// The user's key file is "<config folder>/ZVCorvanta/credential.key", the config
// folder being $XDG_CONFIG_HOME or ~/.config.
//
// Thread safety: as the INI helpers (no shared state); the test hook is guarded
// by a mutex.
#include <QString>

#include <string>

// The clear text of the value under (group, key); empty when missing or when it
// does not decrypt.
QString ReadProtectedIniValue(const QString& iniPath, const QString& group, const QString& key);

// Stores `plain` protected under (group, key). False, with nothing written, when
// it cannot be protected.
bool WriteProtectedIniValue(const QString& iniPath, const QString& group, const QString& key,
                            const QString& plain);

// Path of the user's key file.
std::string CredentialKeyFile();

// Test hook: uses `path` as the key file (empty restores the user's own).
void SetCredentialKeyFileForTesting(const std::string& path);
