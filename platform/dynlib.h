// Shared libraries loaded at run time by path, and their exported names.
#pragma once

// Loads the library with every symbol resolved at once and kept private to
// it; null when it cannot be loaded.
void *dynlib_open(const char *path);
// The address of an exported name, or null.
void *dynlib_symbol(void *lib, const char *name);
// Unloads a library opened by dynlib_open; null is ignored.
void dynlib_close(void *lib);
