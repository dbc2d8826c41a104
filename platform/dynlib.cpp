/*
 * Thin wrappers over dlopen, dlsym and dlclose that turn null handles and null or empty symbol
 * names away before the loader sees them.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>

void *plat_dynlib_open(const char *path)
{
    return path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void *plat_dynlib_symbol(void *handle, const char *name)
{
    if (!handle || !name || !*name)
        return nullptr;
    return dlsym(handle, name);
}

void plat_dynlib_close(void *handle)
{
    if (handle)
        dlclose(handle);
}

void *plat_dynlib_global_symbol(const char *name)
{
    if (!name || !*name)
        return nullptr;
    return dlsym(RTLD_DEFAULT, name);
}
