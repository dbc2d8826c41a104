// Shared libraries through the dynamic loader.
#include "platform/dynlib.h"

#include <dlfcn.h>

void *dynlib_open(const char *path) { return path && *path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr; }

void *dynlib_symbol(void *lib, const char *name) { return lib && name ? dlsym(lib, name) : nullptr; }

void dynlib_close(void *lib)
{
    if (lib) dlclose(lib);
}
