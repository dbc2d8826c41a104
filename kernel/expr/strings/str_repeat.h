// String repetition: the kernel behind `s * n` and `n * s`.
#pragma once

#include <cstdint>

#include "kernel/data/store/strval.h"

// n as a repetition count: "." or more gives 0, values below -2^31 give
// -2^31, above 2^31-1 give 2^31-1, others are truncated toward zero.
int64_t srepeat_count(double n);

// s repeated c times, a new value of s's type in pool k: the storage length
// is max(c, 0) times s's length (plus the NUL of a text), clamped to
// 2,147,483,647 bytes, filled with whole copies and, when the clamp cut it,
// a partial last copy.  c <= 0 or an empty s gives an empty value of s's
// type.  Null when memory ran out.
strval srepeat(int k, strval s, int64_t c);

// Fills dst's first `bytes` bytes with copies of src's `len` bytes (len > 0),
// the last copy cut at the end: one copy, then the filled part doubled, so
// a long result of a short text takes a few dozen copies rather than one
// per repetition. `stop`, when given, is asked before each doubling; false
// when it said to stop (the fill unfinished), else true.
bool srepeat_fill(char *dst, int64_t bytes, const char *src, int64_t len, bool (*stop)() = nullptr);

// The evaluator's call: s repeated by the count of n.
strval bif_srepeat(int k, strval s, double n);
