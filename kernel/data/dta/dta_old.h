// The untagged dataset files of releases 102 to 115: header detection, the
// one-byte type codes, and the conversion of the old single-missing-value
// storage types into the current ones after such a file is loaded.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/dta/dta_format.h"
#include "kernel/data/dta/dta_stream.h"

// Reads an untagged header at the current position into hdr; 0, 609 (a
// dataset kind no longer supported) or 610 (not a dataset file, or from a
// more recent version).
int dta_read_header_old(dtaio *io, dta_header *hdr);
// Reads K type bytes into codes (K bytes, the current one-byte scheme: 251
// byte .. 255 double, 1..244 str#); with oldmiss and a release below 112
// the numeric codes become the old single-missing codes 246..250. 0 or 610
// (with its message) or the read's code.
int dta_read_types_old(dtaio *io, dta_header *hdr, int oldmiss, uint8_t *codes);
// One-byte code to storage type and back (0 when the type has no code).
storage_type dta_type_from_old(uint8_t code);
uint8_t dta_type_to_old(storage_type type);

// Converts variable var (1-based) of an old single-missing integer type to
// newtype, or the whole variable to fallback when a value exceeds max.
int dsa_var_to_double_check(int var, storage_type newtype, storage_type fallback, double max);
// Converts variable var of the old float or double type to newtype: values
// above max and old missing values become ".".
int dsa_var_recode_missing(int var, storage_type newtype, double max);
