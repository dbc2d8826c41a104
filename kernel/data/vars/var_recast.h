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

// "variable NAME was OLD now NEW" in the text and result styles; indent
// puts two blanks in front.
void compress_note_change(const char *name, storage_type oldtype, storage_type newtype, int indent);
