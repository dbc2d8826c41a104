// Variable-name lookup and new variables: finding variables of the current
// dataset by exact name or unambiguous abbreviation, a quiet lookup over any
// table of names, creating a new variable under a checked name with its
// default display format, the scratch variable "_delete" of the
// observation-dropping built-ins, and the Data Editor's go-to-variable name
// resolver.
//
// A name table is an array of 129-byte slots, each a NUL-terminated name;
// the current dataset's table is the mirror's. Variable numbers are 1-based.
#pragma once
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/data/store/dsa_types.h"

constexpr int VARNAME_SLOT = 129;

// The variable with exactly this name, or 0.
int varname_find_exact(const char *name);

// Exact lookups of the many names of one list: each name is first compared
// with the variable after the one found last, so that a list in dataset
// order is found in one pass; any other name by bisection over the names,
// sorted at the first such lookup. The finder holds views into the
// dataset's name table: it serves one list while the dataset is unchanged.
struct varname_list_finder {
    int last = 0;                                         // the variable found last
    bool sorted_ready = false;
    std::vector<std::pair<std::string_view, int>> sorted;  // name, variable
};
// The variable named exactly so, or 0 (also when the index cannot be had).
int varname_find_in_list(varname_list_finder &f, std::string_view name);
// Whether the variables a list names (words between blanks and the other
// separators of a typed list, read up to the longest list the dataset's
// names make) are strings (*strings true) or numbers: 0, or 109 when the
// list names both kinds. Words that name no variable are passed over;
// *strings is left alone when none does. 909 when the work copy of the
// list cannot be had.
int varname_list_kind(std::string_view list, bool *strings);
// The hidden estimation-sample variable "(e)", searched from the last, or 0.
int varname_find_last_e();
// The variable with exactly this name, or minus a return code (198 invalid
// name, 111 not found; noisy calls print the message).
int varname_find_checked(const char *name, bool noisy);
// Mode below 10 noisy (mode), 10 and up quiet (mode - 10); mode 0 tests that
// a new name is free, any other looks up an existing variable. Returns a
// variable number, count + 1 (free, or not found when quiet), or minus a
// return code when noisy.
int varname_lookup(const char *name, int mode, bool exact_only, const char *table, int count);
// Quiet lookup with abbreviation in any name table: the 1-based position,
// count + 1 when nothing matches (or the name is invalid), -(count + 1) when
// ambiguous, 1 for an empty table.
int name_match_list(const char *name, bool exact_only, const char *table, int count);
// Creates a new variable at the end of the current dataset after checking
// its name; 0 or a return code after its message.
int varname_check_new(const char *name, storage_type type);
// Creates the scratch byte variable "_delete" (of the given type): its
// number, or minus the code of the failure. Type 0 clears a pending failure;
// a pending failure is returned again unless force is set.
int varname_error_pending(storage_type type, bool force);
// Resolves a typed name for the Data Editor (text holds at least 129
// bytes): true when it names a variable; an abbreviation is replaced by the
// first variable's full name.
bool name_check_short(char text[]);

// The display format a new variable of the type gets (at least 8 bytes).
void varname_default_format(storage_type type, char out[]);
