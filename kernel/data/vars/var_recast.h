// In-place change of a variable's storage type (keeping its name, place,
// labels, characteristics and sort position) and the one-line note that
// tells of a changed type.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_types.h"

// Changes variable var (1-based) to newtype, converting observations 1 to
// nobs (callers pass N). 0 when done or when newtype is already its type;
// 109 after "type mismatch" between string and numeric kinds; 1 on Break;
// the strL memory error's code; the creation's code when the new variable
// cannot be made. A failure leaves the variable as it was.
int var_recast(int var, storage_type newtype, int64_t nobs);

// Changes variable var (1-based), which holds no value (every observation
// missing or empty), to newtype of either kind: it then holds newtype's
// missing value in every observation and newtype's default format, and
// keeps its name, place, labels and sort position. 0, or the codes of
// var_recast.
int var_retype_empty(int var, storage_type newtype);

// For variable var (1-based) of the current dataset: out_type receives
// type_promote_for_value(current type, x). When that is the current type,
// 0 and nothing changes; otherwise the variable is recast over all
// observations. 0 on success; on failure out_type gets the old type back
// and the recast's code is returned (nothing is printed here).
int promote_var_for_value(double x, int var, storage_type *out_type);

// "variable NAME was OLD now NEW" in the text and result styles; indent
// puts two blanks in front.
void compress_note_change(const char *name, storage_type oldtype, storage_type newtype, int indent);
