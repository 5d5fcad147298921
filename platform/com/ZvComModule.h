#pragma once
// Loading component modules (ELF shared objects) in place of LoadLibraryW / GetProcAddress /
// GetModuleFileName. Modules are loaded by absolute path only: a bare or relative name would let
// the loader's search path pick whatever file of that name it finds first, so such names are
// refused. Loaded modules stay loaded until FreeModule (or process end).
//
// Threads: any thread.
#include "platform/com/ZvCom.h"

#include <string>

class ZvComModule {
public:
    // The module's handle, or null with *error set: ERROR_MOD_NOT_FOUND when the path is not
    // absolute or no file is there, ERROR_BAD_EXE_FORMAT when the file is no loadable module
    // (*message then holds the loader's text).
    static void* Load(const std::string& absolutePath, DWORD* error, std::string* message = nullptr);
    static void* Symbol(void* module, const char* name);
    static void Free(void* module);
    // The absolute, resolved path of the binary that holds `address`; false when unknown.
    static bool PathOf(const void* address, std::string* path);
};

inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
