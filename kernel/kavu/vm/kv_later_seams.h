// What the virtual machine needs of Kavu objects that later work builds:
// struct or class definitions and the function symbols of the compiler.
// Each answers as the missing object would leave things: no struct or
// class definition exists.
#pragma once
#include <cstddef>
#include <cstdint>

struct KavuValue;

// Makes the function record of a compiled statement: the name, its code
// words, return type transmorphic matrix. False when memory runs out.
bool kvc_new_function_symbol(const char *name, const int32_t *words, size_t n);
