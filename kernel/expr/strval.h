// The evaluator's string values as the dataset store hands them out and
// takes them in: either a temporary text (a 2,056-byte block whose first
// byte is 0 and whose NUL-terminated text starts at the second byte) or a
// value object (kernel/data/strl_gso.h).  A pointer whose low three bits
// are not 0 is a status code.
//
// Until the evaluator's per-thread pools exist, every temporary text comes
// from the kernel allocator and a text given back is freed.
#pragma once
#include <cstdint>

using strval = char *;

constexpr int STRVAL_TMP_SIZE = 2056;

// The process-wide constant empty value: a borrowed empty text object that
// releasing never frees.
strval strval_empty();
bool strval_is_tmp(strval v);
// A temporary text block from the given thread slot's pool; null when
// memory fails.
strval strval_tmp_new(int slot);
// Gives a temporary text back to the pool (freed when the pool is full).
void strval_tmp_release(int slot, strval v);
// A copy of the bytes as a string value of that type: short texts as
// temporary texts, others as objects; null when memory fails.
strval strval_alloc(int slot, int type, int64_t length, const void *bytes);
// Releases any value: temporary texts go back, objects through gso_free,
// status codes and the shared empty value are ignored.
void strval_free(strval v);
// Byte length of the value's text (a text object without its NUL).
int64_t strval_length(strval v);
// The bytes of the value.
const char *strval_bytes(strval v);
// Length bytes of value from the 1-based position; arguments at or above
// missing count as the largest int.
strval bif_ubsubstr(int slot, strval value, double position, double length);
