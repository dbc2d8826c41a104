// A string cell of the current dataset cut for display.
#pragma once
#include <cstdint>

#include "kernel/data/store/strval.h"

// The value of string variable v at observation r, cut to at most width
// bytes without splitting a character; rc gets 1 when memory runs out (the
// value is then empty) unless it holds a code already.
strval dsa_get_str_display(int v, uint64_t r, int width, int *rc);

// The value of string variable v at observation r cut for a field of
// `columns` display columns: long enough that every character the field can
// show is kept and that a longer value stays wider than the field, so that
// the fitting that follows marks the cut. A character takes at most four
// bytes and at least one column, so 4 * (columns + 2) bytes suffice.
strval dsa_get_str_for_columns(int v, uint64_t r, int64_t columns, int *rc);
