/*
 * Keeps the registration data in a text file that is parsed into a map of maps for each call.
 * SetValue, CreateKey and DeleteKeyTree pass a lambda to Modify, which locks, parses, applies the
 * lambda and replaces the file; GetValue, KeyExists and SubKeys get the map through Read and
 * search it. Serialize and Parse are the two halves of the format and must change together. The
 * map is flat, so a key's place in the tree is found by comparing strings, and a child can be
 * stored without its parent.
 */
#include "platform/com/ZvComRegistry.h"

#include <cerrno>
#include <cstdio>
#include <set>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

HRESULT FromErrno(int err)
{
    switch (err) {
    case ENOENT: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS: return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    default: return E_FAIL;
    }
}

const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// Keeps a record on one line and leaves the separator as the only bare '='. The name a=b is stored
// as a\=b, so FindSeparator passes over its '='.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '=') out += "\\=";
        else out += c;
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the end of the text has nothing to escape and is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            // Only 'n' changes its meaning; another escaped character stands for itself, which
            // covers both the backslash and '='.
            out += text[i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

// The first '=' that is not escaped, or npos.
size_t FindSeparator(const std::string& line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        // Steps over the escaped character as well as the backslash: in a\=b=c the '=' at index 2
        // is passed over and 4 is returned.
        if (line[i] == '\\') ++i;
        else if (line[i] == '=') return i;
    }
    return std::string::npos;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Creates the folder and its missing parents, owner-only for the ones made here.
void MakeFolders(const std::string& folder)
{
    // The recursion ends at a folder that exists, or at the empty string that FolderOf gives for a
    // path directly under the root. Parents come first because mkdir makes one level only.
    if (folder.empty() || ::access(folder.c_str(), F_OK) == 0) return;
    MakeFolders(FolderOf(folder));
    ::mkdir(folder.c_str(), 0700);
}

// Reads the store; a missing file is an empty store.
HRESULT ReadFile(const std::string& path, ZvComRegistry::Keys* keys)
{
    keys->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? S_OK : FromErrno(errno);
    struct stat st{};
    // The check is made on the open descriptor, not on the path, so the file that is judged is the
    // same one that is read below.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        ::close(fd);
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    }
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    ::close(fd);
    // After a read error the partial text is dropped. If it were parsed, Modify could write a
    // shortened store back over the full one.
    if (n < 0) return E_FAIL;
    return ZvComRegistry::Parse(text, keys) ? S_OK : HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
}

// The temporary name is fixed, so two writers must not be in here at once; Modify calls this with
// the store lock taken. The file lies beside the store so that the rename stays on one file
// system, and its contents are flushed before it takes the store's name.
HRESULT WriteFile(const std::string& path, const ZvComRegistry::Keys& keys)
{
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return FromErrno(errno);
    const std::string text = ZvComRegistry::Serialize(keys);
    size_t done = 0;
    // A write may take fewer bytes than offered, so the loop goes on from where the last one
    // ended.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            return E_FAIL;
        }
        done += size_t(n);
    }
    ::fchmod(fd, 0600);
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return E_FAIL;
    }
    return S_OK;
}

// An exclusive lock on "<store>.lock" for the life of the object.
class StoreLock {
public:
    explicit StoreLock(const std::string& path)
    {
        MakeFolders(FolderOf(path));
        // The lock sits on a file of its own because WriteFile's rename puts a new file in the
        // store's place; a lock on the store itself would stay with the replaced one.
        m_fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~StoreLock()
    {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the flock
    }
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// True for keys strictly below the parent. With parent CLSID, CLSID\{A} matches, while CLSID
// itself and CLSIDX\{A} do not.
bool IsBelow(const std::string& key, const std::string& parent)
{
    return key.size() > parent.size() + 1 && key.compare(0, parent.size(), parent) == 0 && key[parent.size()] == '\\';
}

} // namespace

std::string ZvComRegistry::StorePath()
{
    if (const char* own = std::getenv("ZV_COM_REGISTRY"); own && *own) return own;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
    else base = "/tmp";
    return base + "/zvcom/registry";
}

// Stops with false at the first malformed line, and *keys may then hold the part already read.
// Modify gives up on that error before writing, so a file that does not parse is not overwritten.
bool ZvComRegistry::Parse(const std::string& text, Keys* keys)
{
    keys->clear();
    Values* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) continue;
        if (line.front() == '[') {
            // The shortest header is three characters, such as [a]; an empty key name is refused.
            if (line.back() != ']' || line.size() < 3) return false;
            // A header that appears twice continues the same key. The pointer stays valid while
            // more keys are added, because std::map does not move its elements.
            current = &(*keys)[Unescape(line.substr(1, line.size() - 2))];
            continue;
        }
        const size_t eq = FindSeparator(line);
        if (!current || eq == std::string::npos) return false;
        std::string name = Unescape(line.substr(0, eq));
        if (name == "@") name.clear();
        (*current)[name] = Unescape(line.substr(eq + 1));
    }
    return true;
}

std::string ZvComRegistry::Serialize(const Keys& keys)
{
    std::string text;
    for (const auto& key : keys) {
        text += "[" + Escape(key.first) + "]\n";
        for (const auto& value : key.second)
            text += (value.first.empty() ? std::string("@") : Escape(value.first)) + "=" + Escape(value.second) + "\n";
    }
    return text;
}

HRESULT ZvComRegistry::Read(Keys* keys)
{
    const std::string path = StorePath();
    StoreLock lock(path);
    return ReadFile(path, keys);
}

// The lock spans the read, the change and the write. A failure returned by the change leaves the
// file untouched.
template <class Change>
HRESULT ZvComRegistry::Modify(Change change)
{
    const std::string path = StorePath();
    StoreLock lock(path);
    if (!lock.Held()) return FromErrno(errno);
    Keys keys;
    HRESULT hr = ReadFile(path, &keys);
    if (FAILED(hr)) return hr;
    hr = change(keys);
    if (FAILED(hr)) return hr;
    return WriteFile(path, keys);
}

HRESULT ZvComRegistry::SetValue(const std::string& key, const std::string& name, const std::string& value)
{
    return Modify([&](Keys& keys) {
        keys[key][name] = value;
        return S_OK;
    });
}

HRESULT ZvComRegistry::CreateKey(const std::string& key)
{
    return Modify([&](Keys& keys) {
        // The lookup alone inserts an empty key when it is absent, and leaves the values of an
        // existing key as they are.
        keys[key];
        return S_OK;
    });
}

HRESULT ZvComRegistry::GetValue(const std::string& key, const std::string& name, std::string* value)
{
    Keys keys;
    const HRESULT hr = Read(&keys);
    if (FAILED(hr)) return hr;
    const auto k = keys.find(key);
    if (k == keys.end()) return kNotFound;
    const auto v = k->second.find(name);
    if (v == k->second.end()) return kNotFound;
    *value = v->second;
    return S_OK;
}

HRESULT ZvComRegistry::DeleteKeyTree(const std::string& key)
{
    return Modify([&](Keys& keys) {
        bool found = false;
        // The whole map is walked because a key's children need not follow it directly: "CLSID X"
        // sorts between CLSID and CLSID\{A}, as a space comes before a backslash.
        for (auto it = keys.begin(); it != keys.end();) {
            if (it->first == key || IsBelow(it->first, key)) {
                it = keys.erase(it);
                found = true;
            } else {
                ++it;
            }
        }
        return found ? S_OK : kNotFound;
    });
}

// A key that is only implied by a stored child counts as existing. An unreadable store gives false
// too.
bool ZvComRegistry::KeyExists(const std::string& key)
{
    Keys keys;
    if (FAILED(Read(&keys))) return false;
    for (const auto& k : keys)
        if (k.first == key || IsBelow(k.first, key)) return true;
    return false;
}

std::vector<std::string> ZvComRegistry::SubKeys(const std::string& key)
{
    std::set<std::string> names;
    Keys keys;
    if (FAILED(Read(&keys))) return {};
    for (const auto& k : keys) {
        if (!IsBelow(k.first, key)) continue;
        // For CLSID, the stored key CLSID\{A}\InprocServer32 leaves {A}\InprocServer32 and yields
        // {A}. The set folds several keys under {A} into one name and sorts the result.
        const std::string rest = k.first.substr(key.size() + 1);
        names.insert(rest.substr(0, rest.find('\\')));
    }
    return std::vector<std::string>(names.begin(), names.end());
}
