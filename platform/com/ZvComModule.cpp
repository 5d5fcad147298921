/*
 * Wraps the dynamic loader for component modules: loading by absolute path, symbol lookup,
 * release, and finding the file that contains a given address.
 */
#include "platform/com/ZvComModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

void* ZvComModule::Load(const std::string& absolutePath, DWORD* error, std::string* message)
{
    DWORD dummy = 0;
    if (!error) error = &dummy;
    *error = 0;
    // Tested before dlopen so that a missing file and one that will not load give different
    // errors.
    if (absolutePath.empty() || absolutePath[0] != '/' || ::access(absolutePath.c_str(), F_OK) != 0) {
        *error = ERROR_MOD_NOT_FOUND;
        if (message) *message = "no module at " + absolutePath;
        return nullptr;
    }
    // RTLD_NOW makes unresolved symbols fail here and not at a later call. RTLD_LOCAL keeps apart
    // modules that export the same entry names.
    void* handle = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = ERROR_BAD_EXE_FORMAT;
        if (message) {
            // dlerror clears its message when read, so it is called once and kept.
            const char* text = ::dlerror();
            *message = text ? text : "not a loadable module";
        }
    }
    return handle;
}

void* ZvComModule::Symbol(void* module, const char* name)
{
    return module ? ::dlsym(module, name) : nullptr;
}

void ZvComModule::Free(void* module)
{
    if (module) ::dlclose(module);
}

bool ZvComModule::PathOf(const void* address, std::string* path)
{
    Dl_info info{};
    // The loader may report a relative name; realpath makes it absolute, the form that Load
    // requires.
    if (!::dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return false;
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved)) return false;
    *path = resolved;
    return true;
}
