// Shared libraries loaded at run time (native plug-ins).
#pragma once

// Opens the library at path (which must contain a "/", so that the system's
// library folders are never searched) with every symbol bound at once and
// kept local to the library; null on failure.
void *plat_dynlib_open(const char *path);
// The address of an exported symbol, or null.
void *plat_dynlib_symbol(void *handle, const char *name);
// Releases a library opened by plat_dynlib_open.
void plat_dynlib_close(void *handle);
