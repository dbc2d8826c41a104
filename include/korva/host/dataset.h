// The dataset in memory, as the desktop's windows read it: its variables,
// sort order and whether it changed since it was last saved.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "include/korva/host/storage.h"

// The data changed since they were last saved or used.
int host_data_changed();
// The names of the sort variables in order, each followed by a blank; ""
// when the data are not sorted.
std::string host_data_sort_names();
// Writes a variable list shorter where it can (runs of consecutive
// variables as first-last); 0, or non-zero with list unchanged when it
// cannot be worked on (too long for the dataset's names, no memory).
int host_data_varlist_compact(std::string &list);
// The characteristic owner[name] (a note "note1" of a variable or of _dta,
// its count "note0", ...), cut to the longest text a macro and a
// characteristic hold; "" when there is none.
std::string host_data_char(const char *owner, const char *name);

// ---- the variables and observations, by number ----------------------------
// Variables count from 1 to host_data_vars(), observations from 1 to
// host_data_obs(). The texts are the store's own, valid until the next
// command changes the dataset; a number out of range gives "".

uint32_t host_data_vars();
uint64_t host_data_obs();
// The name, display format and value-label name of variable v.
const char *host_data_var_name(int32_t v);
const char *host_data_var_format(int32_t v);
const char *host_data_var_vlabel(int32_t v);
// The variable label of variable v, "" without one.
std::string_view host_data_var_label(int32_t v);
// Some variable of the dataset has a variable label.
bool host_data_any_var_label();
// The storage type of variable v as a user types it ("double", "str12",
// "strL", ...); "" out of range.
const char *host_data_var_type_name(int32_t v);
// Variable v holds numbers (not strings); false out of range.
bool host_data_var_is_numeric(int32_t v);
// A variable's name shortened to width display columns (5 to 32) with "~"
// so that it still names one variable; the text lives in a static buffer.
const char *host_data_name_abbrev(const char *name, int width);
// Resolves a typed name (text holds at least 129 bytes): true when it names
// a variable; an abbreviation is replaced by its variable's full name.
bool host_data_name_resolve(char *text);
// The file name of the dataset in memory (the global S_FN), "" without one.
const char *host_data_file_name();
// The change markers the refresh after a command compares: the contents of
// a variable (or variables added or dropped), a variable's name; and the
// flag that the set or order of the variables changed, which the refresh
// clears.
int32_t host_data_counter_vars();
int32_t host_data_counter_varnames();
bool host_data_rebuild_pending();
// The storage type of variable v, 0 out of range.
storage_type host_data_var_type(int32_t v);
// The number in cell (v, o) of a numeric variable, its missing values as
// the store keeps them; v and o in range.
double host_data_num_cell(int32_t v, int64_t o);
// The bytes of cell (v, o) of a string variable (str# or strL) where the
// store keeps them, *n their count and *binary whether the strL holds
// binary data; null when there are none to read.
const char *host_data_str_cell(int32_t v, int64_t o, int64_t *n, bool *binary);

// A value-label set, read through the entries below; valid until the next
// command changes the labels.
struct vlab_set;
// The set of that name, or null.
const vlab_set *host_data_vlab_find(const char *name);
// The label of x in the set into buf (buf_size bytes, at most max_bytes of
// text); false when x has none.
bool host_data_vlab_text(const vlab_set *set, double x, char *buf, int max_bytes, int buf_size);
// The most variables the dataset may hold (set maxvar).
uint32_t host_data_vars_max();
// The missing value . (k 0) or .a to .z (k 1 to 26) as a number; whether a
// number is missing.
double host_data_missing(int k);
bool host_data_is_missing(double x);
// The variable a typed name means (quietly; an abbreviation where set
// varabbrev allows it): its number, or host_data_vars() + 1 when none.
int host_data_var_lookup(const char *name);
// 0 when the name may be given to a new variable of that type, else the
// return code.
int host_data_var_name_free(const char *name, storage_type type);
// The dataset was replaced as a whole (loaded, cleared, restored) since the
// Data Editor last asked; asking clears the mark.
bool host_data_replaced_take();
