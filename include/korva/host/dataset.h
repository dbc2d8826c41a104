// The dataset in memory, as the desktop's windows read it: its variables,
// sort order and whether it changed since it was last saved.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "include/korva/host/storage_types.h"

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

// The dataset's size: its observations and variables, and the most
// variables it may hold (set maxvar).
uint64_t host_data_nobs();
int64_t host_data_nvars();
int64_t host_data_maxvar();

// Variable v of the dataset, numbered from 1 to host_data_nvars(): its
// name, label, storage type's name ("byte", "str18", "strL"), display
// format and value-label set; "" for a number out of range.
std::string host_data_var_name(int64_t v);
std::string host_data_var_label(int64_t v);
std::string host_data_var_type(int64_t v);
std::string host_data_var_format(int64_t v);
std::string host_data_var_vallab(int64_t v);
// Variable v holds strings (str# or strL).
bool host_data_var_is_string(int64_t v);
// The code of variable v's storage type (0 for a number out of range), and
// the name of a code: the numeric types' names are fixed, a str# name is
// overwritten by the next call, and code 0 (no variable) has the name "".
uint16_t host_data_var_storage(int64_t v);
const char *host_data_type_name(uint16_t type);
// The number of the variable named exactly name, or 0.
int64_t host_data_var_find(const char *name);
// The names of the value-label sets defined, in the kernel's order.
std::vector<std::string> host_data_vallab_sets();
// The dataset's label; "" when it has none.
std::string host_data_label();
// The bytes the data (strLs included) take, and the bytes set aside for
// them; 0 and 0 when no dataset is in memory.
void host_data_memory(double *used, double *allocated);

// Whether the variables a list names are strings (*strings true) or
// numbers: 0, or 109 when it names both kinds. Words that name no
// variable are passed over; *strings is left alone when none does. 909
// when the kernel has no memory to read the list in.
int host_data_varlist_kind(std::string_view list, bool *strings);

// The code a value-label set gives ".": ".a" to ".z" follow it.
constexpr int32_t HOST_VALLAB_CODE_DOT = 2147483621;
// One value of a value-label set: its code and its text.
struct host_vallab_entry {
    int32_t code = 0;
    std::string text;
};
// The values of the set name in the order of their codes; false when no
// set has the name.
bool host_data_vallab(const char *name, std::vector<host_vallab_entry> *entries);
// The number a value's code stands for (a missing value for "." to ".z").
double host_data_vallab_code_value(int32_t code);
// The file the dataset was last used from or saved to (S_FN); "" when none.
std::string host_data_filename();
// The variables as the store holds them now (not the windows' mirror), by
// their number in the dataset (1-based): name, storage type code
// (storage_types.h), variable label, the name of the value-label set
// attached ("" none); the number of the hidden estimation-sample variable
// (0 none).
const char *host_data_cur_var_name(int v);
uint16_t host_data_cur_var_type(int v);
std::string host_data_cur_var_label(int v);
const char *host_data_var_value_labels(int v);
int host_data_hidden_var();
// The cells of variable v: the bytes of a string cell at observation obs
// (length in *length; *binary set for a binary strL); the numbers of
// observations first to last into out, every missing code as the double
// of the same letter.
const char *host_data_str_cell(int v, uint64_t obs, int64_t *length, bool *binary);
void host_data_read_numbers(int v, int64_t first, int64_t last, double *out);
// The system missing value ".", the least of the missing values.
double host_data_missing();
// The most mappings a value-label set holds.
constexpr int32_t HOST_VLAB_MAX_ENTRIES = 65536;
// A value-label set by name: its number of mappings (-1 when there is no
// set), its values and the offsets of their texts in texts (0 when the set
// has at least min_count mappings, else non-zero), and the text of a value
// cut after max_bytes bytes on a character boundary (negative: none).
int32_t host_vlab_count(const char *name);
int host_vlab_arrays(const char *name, int32_t **values, char **texts, int32_t **offsets, int min_count);
int host_vlab_text(const char *name, double x, char *buf, int max_bytes, int size);
// Variables of the dataset as the windows were last told of it (the
// mirror the refresh after each command reloads).
int64_t host_data_shown_nvars();
// The number of variables in the dataset.
int32_t host_data_var_count();
// ---- the variables and observations, by number ----------------------------
// Variables count from 1 to host_data_var_count(), observations from 1 to
// host_data_shown_nobs(), both as the windows were last told of them. The
// _ref and _view texts are the store's own, read in place without a copy
// and valid until the next command changes the dataset; a number out of
// range gives "".

uint64_t host_data_shown_nobs();
// The name, display format and value-label name of variable v.
const char *host_data_var_name_ref(int32_t v);
const char *host_data_var_format_ref(int32_t v);
const char *host_data_var_vallab_ref(int32_t v);
// The variable label of variable v, "" without one.
std::string_view host_data_var_label_view(int32_t v);
// Some variable of the dataset has a variable label.
bool host_data_any_var_label();
// Variable v holds numbers (not strings); false out of range.
bool host_data_var_is_numeric(int32_t v);
// A variable's name shortened to width display columns (5 to 32) with "~"
// so that it still names one variable; the text lives in a static buffer.
const char *host_data_name_abbrev(const char *name, int width);
// Resolves a typed name (text holds at least 129 bytes): true when it names
// a variable; an abbreviation is replaced by its variable's full name.
bool host_data_name_resolve(char *text);
// The change markers the refresh after a command compares: the contents of
// a variable (or variables added or dropped), a variable's name; and the
// flag that the set or order of the variables changed, which the refresh
// clears.
int32_t host_data_counter_vars();
int32_t host_data_counter_varnames();
bool host_data_rebuild_pending();
// The number in cell (v, o) of a numeric variable, its missing values as
// the store keeps them; v and o in range.
double host_data_num_cell(int32_t v, int64_t o);

// A value-label set, read through the entries below; valid until the next
// command changes the labels.
struct vlab_set;
// The set of that name, or null.
const vlab_set *host_data_vlab_find(const char *name);
// The label of x in the set into buf (buf_size bytes, at most max_bytes of
// text); false when x has none.
bool host_data_vlab_text(const vlab_set *set, double x, char *buf, int max_bytes, int buf_size);
// The missing value . (k 0) or .a to .z (k 1 to 26) as a number; whether a
// number is missing.
double host_data_missing_k(int k);
bool host_data_is_missing(double x);
// The variable a typed name means (quietly; an abbreviation where set
// varabbrev allows it): its number, or host_data_var_count() + 1 when none.
int host_data_var_lookup(const char *name);
// Makes a new variable of that type and name, its cells missing (empty
// strings for str#), when the name may be given to one: 0, else the return
// code with nothing made.
int host_data_var_new(const char *name, storage_type type);
// The dataset was replaced as a whole (loaded, cleared, restored) since the
// Data Editor last asked; asking clears the mark.
bool host_data_replaced_take();

// ---- the Data Editor's clipboard and menus --------------------------------
// Bytes a cell of storage type code type takes.
int host_data_type_width(uint16_t type);
// The value-label code of a number: an integer is its own code, ".a" to
// ".z" follow HOST_VALLAB_CODE_DOT, "." and anything out of range give it.
int32_t host_data_vallab_code(double x);
// The numbers of numeric variable v at the n observations obs (each in
// range) into out, as host_data_num_cell reads them: the page paint's one
// read of a column.
void host_data_num_cells(int32_t v, const int64_t *obs, int n, double *out);
