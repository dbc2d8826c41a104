// Storage-type promotion for stored values: the smallest numeric storage
// type that holds a value without touching the type's missing-value codes,
// and the in-place change of a variable to that type.
#pragma once
#include <cstdint>

#include "kernel/data/dsa_types.h"

struct dsa_store;

// The storage type a numeric variable of type `type` needs to hold x; never
// narrows (double and float stay, a missing x keeps the type). Pure.
storage_type type_promote_for_value(storage_type type, double x);

// For variable var (1-based) of the current dataset: out_type receives
// type_promote_for_value(current type, x). When that is the current type,
// 0 and nothing changes; otherwise the variable is recast over all
// observations. 0 on success; on failure out_type gets the old type back
// and the recast's code is returned (nothing is printed here).
int promote_var_for_value(double x, int var, storage_type *out_type);

// Stores x into numeric cell (v, r) of s with the conversion of type t:
// missing values keep their letter, values outside the type's range become
// ".", fractions are truncated toward zero in the integer types; the old
// one-missing-value types store their single missing value for any missing
// result.
void dsa_put_number(dsa_store *s, int v, uint64_t r, storage_type t, double x);
