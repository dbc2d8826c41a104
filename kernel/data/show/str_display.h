// A string cell of the current dataset cut for display.
#pragma once
#include <cstdint>

#include "kernel/data/store/strval.h"

// The value of string variable v at observation r, cut to at most width
// bytes without splitting a character; rc gets 1 when memory runs out (the
// value is then empty) unless it holds a code already.
strval dsa_get_str_display(int v, uint64_t r, int width, int *rc);
