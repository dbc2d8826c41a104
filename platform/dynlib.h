// Shared libraries loaded at run time (native plug-ins, the ODBC driver
// manager).
#pragma once

// Opens the library at path with every symbol bound at once and kept local
// to the library; null on failure. A path with a "/" names that file (the
// plug-in loader passes only such paths, so that the system's library
// folders are never searched for a plug-in); a bare file name, such as the
// driver manager's "libodbc.so.2", is looked for in the system's library
// folders.
void *plat_dynlib_open(const char *path);
// The address of an exported symbol, or null.
void *plat_dynlib_symbol(void *handle, const char *name);
// Releases a library opened by plat_dynlib_open.
void plat_dynlib_close(void *handle);
// The address of a symbol exported by the program or by any library already
// loaded into it (the default search order), or null.
void *plat_dynlib_global_symbol(const char *name);
