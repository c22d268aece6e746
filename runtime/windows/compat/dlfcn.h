/* dlopen, dlsym and dlerror over LoadLibrary and GetProcAddress: enough for a test that loads
 * a resource by name, so the same source runs on Linux and on Windows. */
#ifndef BDDS_COMPAT_DLFCN_H
#define BDDS_COMPAT_DLFCN_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <stdio.h>
#include <windows.h>

#define RTLD_NOW 0
#define RTLD_LOCAL 0

static inline void* dlopen(const char* path, int) { return reinterpret_cast<void*>(LoadLibraryA(path)); }

static inline void* dlsym(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

static inline char* dlerror(void) {
    static char why[64];
    snprintf(why, sizeof why, "Windows error %lu", GetLastError());
    return why;
}

#endif
