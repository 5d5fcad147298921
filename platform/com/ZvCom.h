#pragma once
// A small COM-like layer: the identifiers, result codes and base interfaces that in-process
// component modules and their clients share, with the few runtime calls they use. The binary
// contract is the usual one: interfaces are classes of pure virtual functions with no virtual
// destructor, counted by AddRef/Release, asked for by 128-bit identifiers through QueryInterface.
// Integer widths follow the component ABI (LONG and ULONG are 32-bit also on LP64).
//
// This file is compiled into every binary that uses it (the program and each component module);
// each binary keeps its own runtime state (apartment counts, loaded modules).
//
// Threads: the functions may be called from any thread; CoInitializeEx/CoUninitialize count per
// thread.
#include <cstdint>
#include <cstring>
#include <string>

using HRESULT = int32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using DWORD = uint32_t;
using BOOL = int32_t;
using BYTE = uint8_t;
using LONGLONG = int64_t;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool operator<(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// "{DCCF88EC-5A9B-444A-82D0-AE8D794B5438}" (upper-case hexadecimal, with braces).
std::string ZvGuidToString(const GUID& guid);
// Parses the form above (either case, braces required); false and *guid untouched on bad text.
bool ZvGuidFromString(const std::string& text, GUID* guid);

// Result codes.
constexpr HRESULT ZvHr(uint32_t value) { return static_cast<HRESULT>(value); }
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = ZvHr(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = ZvHr(0x80004002u);
inline constexpr HRESULT E_POINTER = ZvHr(0x80004003u);
inline constexpr HRESULT E_ABORT = ZvHr(0x80004004u);
inline constexpr HRESULT E_FAIL = ZvHr(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = ZvHr(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = ZvHr(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = ZvHr(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = ZvHr(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = ZvHr(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = ZvHr(0x80040154u);
inline constexpr HRESULT RPC_E_CHANGED_MODE = ZvHr(0x80010106u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = ZvHr(0x800401F0u);

// System error numbers used by the layer, with their usual values.
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_DATA = 13;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }
inline constexpr HRESULT HRESULT_FROM_WIN32(DWORD error)
{
    return error == 0 ? S_OK : ZvHr((error & 0x0000FFFFu) | 0x80070000u);
}

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;
};

inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IPersist{0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The module entry that hands out class factories.
using ZvDllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using ZvDllCanUnloadNowFn = HRESULT (*)();
using ZvDllRegisterServerFn = HRESULT (*)();

// Memory that crosses an interface (media types, format blocks): allocated by one side, freed by
// the other. Plain malloc/free, so either binary may free what the other allocated.
void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* p);

// Apartment models; the thread's first successful call fixes its model.
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
// S_OK on the thread's first call, S_FALSE on a nested call with the same model,
// RPC_E_CHANGED_MODE (nothing counted) with another model.
HRESULT CoInitializeEx(void* reserved, DWORD model);
inline HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }
void CoUninitialize();

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// Creates an object of a class: a class built into this binary (see ZvComRegisterBuiltinClass),
// else an in-process server named in the registration store (its module is loaded by the
// absolute path stored there). REGDB_E_CLASSNOTREG when the class is unknown.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* pUnkOuter, DWORD context, REFIID riid, void** ppv);
using ZvComCreateFn = HRESULT (*)(IUnknown* pUnkOuter, REFIID riid, void** ppv);
// Makes a class of this binary creatable through CoCreateInstance. Idempotent per identifier.
void ZvComRegisterBuiltinClass(REFCLSID clsid, ZvComCreateFn create);
// Lets in-process servers loaded by CoCreateInstance go whose DllCanUnloadNow allows it.
void CoFreeUnusedLibraries();

// Wide names (component interfaces) to and from UTF-8 (the store, logs).
std::string ZvWideToUtf8(const wchar_t* text);
std::wstring ZvUtf8ToWide(const std::string& text);
