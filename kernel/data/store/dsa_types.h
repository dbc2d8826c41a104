// Storage types of dataset variables; their missing-value codes are
// kernel/interp/core/missing_values.h, included here.
//
// A storage type is an unsigned 16-bit code: 1..2045 is a fixed string of
// that many bytes, 0x7FFF a strL reference, 0x8000 the internal
// file-position variable of a partial load, and the codes from 0xFFF6 up
// the numeric types (0xFFFB..0xFFFF the old one-missing-value types).
#pragma once
#include <cstdint>
#include <cstring>

#include "kernel/interp/core/missing_values.h"

// The codes and their tests are the desktop's too: include/korva/host/storage.h.
#include "include/korva/host/storage.h"

// Width in the record of a variable of the given type (0 for code 0).
int storage_type_width(storage_type t);
// Type name to code: "float", "double", "int", "long", "byte", "strL" or
// "str#" with # in 1..2045; anything else gives 0.
storage_type storage_type_code(const char *name);
// Code to type name: "double", "float", "long", "int", "byte", "strL" (also
// for the file-position type, which holds strL keys), or "str#" for a
// fixed string type, in a static buffer.
const char *storage_type_name(storage_type t);
