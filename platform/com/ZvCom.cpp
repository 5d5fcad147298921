/*
 * Implements the runtime side of a small COM layer: identifier text, task memory, apartment
 * counting, object creation and UTF-8 conversion. CoCreateInstance tries the classes registered in
 * this binary and then a server module whose path is in the registration store. Loaded modules
 * stay in a list by path, so later creations reuse them until CoFreeUnusedLibraries lets them go.
 * Built-in classes and servers have a mutex each, while apartment state is per thread and needs
 * none.
 */
#include "platform/com/ZvCom.h"

#include "platform/com/ZvComModule.h"
#include "platform/com/ZvComRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

std::string ZvGuidToString(const GUID& g)
{
    // The text takes 38 characters plus the terminator, 39 in all.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hexadecimal digits at text[pos].
bool ReadHex(const std::string& text, size_t pos, int digits, uint64_t* value)
{
    // There is no bounds check here: ZvGuidFromString tests the length before the first call.
    // *value is written only if all digits are valid.
    uint64_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const int h = HexValue(text[pos + size_t(i)]);
        if (h < 0) return false;
        v = v * 16 + uint64_t(h);
    }
    *value = v;
    return true;
}

struct BuiltinClass {
    CLSID clsid;
    ZvComCreateFn create;
};

// This and the accessors below use function-local statics, which are built on first use, so a
// registration made during static initialisation finds them ready.
std::mutex& BuiltinMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<BuiltinClass>& Builtins()
{
    static std::vector<BuiltinClass> classes;
    return classes;
}

// In-process servers loaded by CoCreateInstance, by path.
std::mutex& ServerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::pair<std::string, void*>>& Servers()
{
    static std::vector<std::pair<std::string, void*>> servers;
    return servers;
}

// The model has a meaning only while count is above zero.
struct Apartment {
    int count = 0;
    DWORD model = 0;
};
thread_local Apartment t_apartment;

} // namespace

bool ZvGuidFromString(const std::string& text, GUID* guid)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    GUID g{};
    uint64_t v = 0;
    if (!ReadHex(text, 1, 8, &v)) return false;
    g.Data1 = uint32_t(v);
    if (!ReadHex(text, 10, 4, &v)) return false;
    g.Data2 = uint16_t(v);
    if (!ReadHex(text, 15, 4, &v)) return false;
    g.Data3 = uint16_t(v);
    // Start of each byte's two digits. The step from 22 to 25 skips the dash at 24.
    const size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, bytePos[i], 2, &v)) return false;
        g.Data4[i] = uint8_t(v);
    }
    *guid = g;
    return true;
}

void* CoTaskMemAlloc(size_t bytes)
{
    // malloc(0) may return null, which a caller would take for lack of memory.
    return std::malloc(bytes ? bytes : 1);
}

void CoTaskMemFree(void* p)
{
    std::free(p);
}

HRESULT CoInitializeEx(void*, DWORD model)
{
    Apartment& a = t_apartment;
    // After the count has dropped to zero the thread may choose another model.
    if (a.count > 0 && a.model != model) return RPC_E_CHANGED_MODE;
    a.model = model;
    // The first call returns S_OK and the second S_FALSE, leaving a count of 2, so nested calls
    // need as many CoUninitialize calls.
    return a.count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // Surplus calls are ignored; a negative count would make the next CoInitializeEx return
    // S_FALSE.
    if (t_apartment.count > 0) --t_apartment.count;
}

void ZvComRegisterBuiltinClass(REFCLSID clsid, ZvComCreateFn create)
{
    std::lock_guard<std::mutex> lock(BuiltinMutex());
    // The first registration of an identifier wins, and a later creator for it is dropped.
    for (const BuiltinClass& c : Builtins())
        if (c.clsid == clsid) return;
    Builtins().push_back({clsid, create});
}

namespace {

HRESULT CreateFromServer(REFCLSID clsid, IUnknown* outer, REFIID riid, void** ppv)
{
    std::string path;
    const std::string key = "CLSID\\" + ZvGuidToString(clsid) + "\\InprocServer32";
    // A missing entry and a path that is not absolute are both reported as an unregistered class.
    if (FAILED(ZvComRegistry::GetValue(key, "", &path)) || path.empty() || path[0] != '/')
        return REGDB_E_CLASSNOTREG;

    void* module = nullptr;
    {
        // The lock spans lookup, load and insertion, so two threads cannot both load and list the
        // same path. It is released before the module's entry point runs.
        std::lock_guard<std::mutex> lock(ServerMutex());
        for (const auto& s : Servers())
            if (s.first == path) module = s.second;
        if (!module) {
            DWORD error = 0;
            module = ZvComModule::Load(path, &error);
            // Relies on Load setting a non-zero error whenever it returns null, as 0 would convert
            // to S_OK. ERROR_MOD_NOT_FOUND (126) becomes 0x8007007E.
            if (!module) return HRESULT_FROM_WIN32(error);
            Servers().emplace_back(path, module);
        }
    }
    auto getClassObject = reinterpret_cast<ZvDllGetClassObjectFn>(ZvComModule::Symbol(module, "DllGetClassObject"));
    if (!getClassObject) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    // Covers a server that reports success without handing out a factory.
    if (!factory) return E_UNEXPECTED;
    hr = factory->CreateInstance(outer, riid, ppv);
    // Gives back the reference from getClassObject; the created object is held through *ppv and
    // not through the factory.
    factory->Release();
    return hr;
}

} // namespace

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The creator is copied under the lock and called after it, because it may create or register
    // other built-in classes itself and std::mutex must not be locked twice by one thread.
    ZvComCreateFn create = nullptr;
    {
        std::lock_guard<std::mutex> lock(BuiltinMutex());
        for (const BuiltinClass& c : Builtins())
            if (c.clsid == clsid) create = c.create;
    }
    // A built-in class takes precedence over a server registered under the same identifier.
    if (create) return create(outer, riid, ppv);
    return CreateFromServer(clsid, outer, riid, ppv);
}

void CoFreeUnusedLibraries()
{
    std::lock_guard<std::mutex> lock(ServerMutex());
    auto& servers = Servers();
    for (auto it = servers.begin(); it != servers.end();) {
        auto canUnload = reinterpret_cast<ZvDllCanUnloadNowFn>(ZvComModule::Symbol(it->second, "DllCanUnloadNow"));
        // A server that does not export DllCanUnloadNow stays loaded. Removing the entry with the
        // module makes the next creation load it again.
        if (canUnload && canUnload() == S_OK) {
            ZvComModule::Free(it->second);
            it = servers.erase(it);
        } else {
            ++it;
        }
    }
}

std::string ZvWideToUtf8(const wchar_t* text)
{
    std::string out;
    if (!text) return out;
    for (; *text; ++text) {
        // Each wchar_t is taken as a whole code point, as on Linux where it has 32 bits; surrogate
        // pairs are not joined. U+00E9 becomes 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
        const uint32_t c = uint32_t(*text);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring ZvUtf8ToWide(const std::string& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        // Number of bytes that follow the lead byte; -1 marks 0x80 to 0xBF, which cannot start a
        // character.
        int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        // For a multi-byte character this is true when its last byte would lie past the end. Only
        // one byte is skipped, so a text ending in E2 82 gives two U+FFFD, one for each byte.
        if (extra < 0 || i + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        // The shifted mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07. E2 82 AC
        // gives 2, then 0x82, then 0x20AC.
        uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (uint8_t(text[i + size_t(k)]) & 0x3F);
        out += wchar_t(c);
        i += size_t(extra) + 1;
    }
    return out;
}
