// Argument reading shared by the Kavu spreadsheet built-ins: real scalars
// (3102 not a value, 3204 not 1 x 1, 3253 not real, in that order), texts
// (3254 not a string decides first, then 3102 and 3204), integers as the
// value truncated toward zero, and status arguments, which are written in
// place and so must be real scalars that are not dataset views (3103).
#pragma once
#include <cstdint>
#include <string>

#include "kernel/kavu/builtins/kbi_args.h"

// A real scalar argument's value.
int kbi_xl_real(const KavuValue *v, double *x);
// A real scalar truncated toward zero to 32 bits; a missing or
// out-of-range value becomes INT32_MIN (naming nothing).
int kbi_xl_int(const KavuValue *v, int32_t *k);
int32_t kbi_xl_trunc(double x);
// A string scalar's bytes (a string view reads as the empty text).
int kbi_xl_text(const KavuValue *v, std::string *s);
// A status (or other output) argument: a real scalar that is not a view.
int kbi_xl_status_arg(const KavuValue *v);
inline void kbi_xl_set(KavuValue *v, double code) { kv_real(v)[0] = code; }
// Returns a text that came from the workbook, cut to at most max bytes of
// whole characters (a cut never leaves half of a UTF-8 character).
void kbi_xl_return_text(int32_t n, std::string text, size_t max = 32765);
// The argument count check: 3001 unless n lies in lo..hi.
inline int kbi_xl_count(int32_t n, int32_t lo, int32_t hi) { return n < lo || n > hi ? 3001 : 0; }
// A new string column vector of the texts; null (error word set) when it
// cannot be made.
KavuValue *kbi_xl_strings(const std::string *texts, int64_t n, int64_t cols = 1);
