// How the Kavu dataset built-ins name their cells: a variable
// selection (numbers, names, or a missing value for all variables), an
// observation selection (rows of one observation or of a range) and an
// optional select variable, and how one cell reads as a number.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KavuValue;
struct dsa_store;

// Variable number of element k (0-based) of a real or string
// selection. mode 0: an element of a variable list; 1: the select
// variable of the storing built-ins (a missing value or empty text gives 0,
// no selection); 3: the select variable of the reading built-ins (also 0
// exactly gives -1, drop observations with missing values). 1..K, 0, -1,
// or -2 with the Kavu error word set (3300, or 3500 for a name).
int kbi_var_index(const KavuValue *which, int64_t k, int mode);
// The checks of a block built-in's j, i and optional select variable,
// in that order: 0 or the run-time error code.
int kbi_block_checks(const KavuValue *i, const KavuValue *j, const KavuValue *sel);
// The variables a selection names: the count, and the numbers (false
// with the error word set at the first element that fails). The
// all-variables form first moves the hidden estimation-sample variable
// behind the others and names every variable before it.
int64_t kbi_var_count(const KavuValue *which);
bool kbi_var_list(const KavuValue *which, std::vector<int32_t> *list);
// The range of row r (0-based) of an observation selection; false
// for a row that names no valid range (callers raise 3300).
bool kbi_obs_range(const KavuValue *which, int64_t r, int64_t *first, int64_t *last);
// Cell (var, obs) read as a number (string cells read as ".").
double kbi_cell_number(const dsa_store *s, int var, uint64_t obs);
// The text of a string cell: a strL's whole contents (binary bytes
// included), other string cells through the store's text reader; empty
// for a numeric cell.
std::string kbi_cell_text(const dsa_store *s, int var, uint64_t obs);
// Whether observation obs is missing (numeric mode) or empty (string mode)
// in any of the listed variables.
bool kbi_obs_has_missing(bool string_mode, const std::vector<int32_t> &list, uint64_t obs);
// Whether observation obs is kept under selection code (0, -1 or a
// variable number).
bool kbi_obs_kept(bool string_mode, int code, const std::vector<int32_t> &list, uint64_t obs);
// Whether observation obs is kept under selection code when each listed
// variable is judged by its own kind: under -1 a numeric variable (of
// numeric) holding a missing value or a string variable (of strings)
// holding the empty text drops it; v > 0 keeps it unless v holds 0.
bool kbi_obs_kept_by_kind(int code, const std::vector<int32_t> &numeric, const std::vector<int32_t> &strings,
                          uint64_t obs);
// The listed variables parted into the numeric and the string ones, in
// list order.
void kbi_split_by_kind(const std::vector<int32_t> &list, std::vector<int32_t> *numeric, std::vector<int32_t> *strings);
// Whether observation o is kept (data: the caller's context). Called from
// several threads at once for large walks: it may only read.
using kbi_keep_fn = bool (*)(int64_t o, const void *data);
// The observations of every range of irows in order (repeats included),
// those keep accepts when keep is given; false with error 3300 for an
// invalid range.
bool kbi_walk_ranges(const KavuValue *irows, kbi_keep_fn keep, const void *keep_data, std::vector<int64_t> *obs);
// The kept observations of every range of irows in order (repeats
// included); false with error 3300 for an invalid range.
bool kbi_obs_walk(const KavuValue *irows, bool string_mode, int code, const std::vector<int32_t> &list,
                  std::vector<int64_t> *obs);
// The same with the rule of kbi_obs_kept_by_kind for the listed variables.
bool kbi_obs_walk_by_kind(const KavuValue *irows, int code, const std::vector<int32_t> &list,
                          std::vector<int64_t> *obs);
// A table fill's counting pass: the observations of every range of irows
// (repeats included) that selection code keeps, each listed variable
// judged by its kind (kbi_obs_kept_by_kind), into *count; the walk stops
// once the count exceeds cap. Break is polled as it goes. 0; 3300 for an
// invalid range; 1 on Break (error word set).
int kbi_obs_count_kept(const KavuValue *irows, int code, const std::vector<int32_t> &numeric,
                       const std::vector<int32_t> &strings, int64_t cap, int64_t *count);
// Polls Break once every 65,536 calls; true (error word set) when one is
// pending. *tick counts the calls.
bool kbi_walk_break(uint32_t *tick);
// A table fill's selection after the caller's own checks of vars (a row
// of variable names or numbers) and obs: *numbers is vars, or for names a
// new real row of their numbers (exact names only) that *made holds for
// the caller to free; then obs must have one or two columns (3203) and an
// optional sel must be a real or string scalar. 0; -3001 when a name is no
// variable; -1 when the row could not be made (error word set); or the
// run-time error code.
int kbi_fill_selection(KavuValue *vars, const KavuValue *obs, const KavuValue *sel, KavuValue **numbers,
                       KavuValue **made);
