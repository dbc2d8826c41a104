// The _describe command: what the dataset in memory, or a dataset file read
// without loading it (_describe [varlist] using filename), holds: counts,
// label, time stamp, size, one line per variable and the sort order, with
// the figures left in r().
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_types.h"

// One count line: the 6-character label, n with thousands separators in 14
// columns, and text from column 47 (45 when it begins with "*").
void describe_count_line(const char *label, uint64_t n, const char *text);

// One variable line in listing mode (0 abbreviated names, 1 numbered, 2
// full names).
void describe_var_line(int mode, int number, const char *name, storage_type type, const char *format,
                       const char *vlname, const char *varlabel, bool notes);

// Selects the variables of a file that one token typed before "using"
// names (flags[i] set for name i of K 129-byte slots). 0 or 111 after the
// message; file is the file name as opened.
int describe_match_vars(uint8_t *flags, const char *names, int K, const char *token, const char *file);
