#pragma once
// ZvComRegistry: the registration store of the COM-like layer, a per-user file of keys and
// values in place of the system registry's class and category keys. Keys are paths with "\"
// between their parts ("CLSID\{...}\InprocServer32"); each key holds named text values, the
// default value under the empty name.
//
// The file: $ZV_COM_REGISTRY when set, else $XDG_CONFIG_HOME/zvcom/registry (or
// ~/.config/zvcom/registry). It names code to load, so it is kept owner-only: written with mode
// 0600 in a 0700 folder, and a file that another user owns or that others may write is refused
// (ERROR_ACCESS_DENIED) when read.
//
// Format: "[key]" lines start a key, "name=value" lines follow ("@" is the default value's
// name); "\\", "\n" and "\=" escape those characters in names and values.
//
// Threads and processes: every call reads the file afresh and a change rewrites it whole
// (a temporary file renamed over it) under an exclusive flock of "<file>.lock", so concurrent
// writers in one or several processes never lose each other's changes.
#include "platform/com/ZvCom.h"

#include <map>
#include <string>
#include <vector>

class ZvComRegistry {
public:
    using Values = std::map<std::string, std::string>;
    using Keys = std::map<std::string, Values>;

    static std::string StorePath();

    // S_OK, or an HRESULT_FROM_WIN32 error (ERROR_ACCESS_DENIED for an unsafe or unwritable file).
    static HRESULT SetValue(const std::string& key, const std::string& name, const std::string& value);
    // S_OK with *value, or HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the key or value is absent.
    static HRESULT GetValue(const std::string& key, const std::string& name, std::string* value);
    // Creates the key (empty) when absent.
    static HRESULT CreateKey(const std::string& key);
    // Removes the key and every key below it; ERROR_FILE_NOT_FOUND when it does not exist.
    static HRESULT DeleteKeyTree(const std::string& key);
    static bool KeyExists(const std::string& key);
    // Names of the keys directly below `key`, in order.
    static std::vector<std::string> SubKeys(const std::string& key);

    // The whole store; for parsing and tests.
    static HRESULT Read(Keys* keys);
    static std::string Serialize(const Keys& keys);
    static bool Parse(const std::string& text, Keys* keys);

private:
    template <class Change>
    static HRESULT Modify(Change change);
};
