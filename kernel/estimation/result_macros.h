// Macros of the stored-result classes that the definer writes: the running
// program's pending return() macros, e() macros and s() macros.
#pragma once
#include <cstdint>

int retpend_set_macro(const char *name, const char *value, int32_t attribute);
void retpend_drop(const char *name);
int eret_set_macro(const char *name, const char *value, int32_t attribute);
void eret_drop(const char *name);
int sret_set_macro(const char *name, const char *value);
