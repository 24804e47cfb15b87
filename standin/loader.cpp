/*
 * Opens a plug-in's shared library, with the Windows API or with dlopen elsewhere, and returns the
 * address of its mexFunction; failure at either step prints to stderr and exits with status 2.
 */
#include "loader.h"

#include <stdio.h>
#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>

mexfn load_mex(const char* path)
{
    HMODULE lib = LoadLibraryA(path);
    if (!lib) {
        fprintf(stderr, "cannot load %s (error %lu)\n", path, GetLastError());
        exit(2);
    }
    mexfn f = (mexfn)(void*)GetProcAddress(lib, "mexFunction");
    if (!f) {
        fprintf(stderr, "%s has no mexFunction\n", path);
        exit(2);
    }
    return f;
}

#else
#include <dlfcn.h>

mexfn load_mex(const char* path)
{
    // RTLD_NOW makes an unresolved function fail here, with a message, and not in the middle of a
    // later call.
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        exit(2);
    }
    mexfn f = (mexfn)dlsym(lib, "mexFunction");
    if (!f) {
        fprintf(stderr, "%s has no mexFunction\n", path);
        exit(2);
    }
    return f;
}
#endif
