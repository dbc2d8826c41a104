// The sort engine: puts observations first..last of the current dataset in
// ascending order of the key variables and keeps the dataset's sort list
// true.
//
// Callers (the sort command, the by prefix, sort by index) put the keys and
// the range into the global standard-syntax context, interp.syntax:
//   varlist[0 .. var_count-1]  key variable numbers (1-based), in order of
//                              precedence; var_capacity bounds the count
//   first, last                the range (1-based, inclusive); 1.._N when
//                              the command gave no in
// and then call sort_dataset. Ties come out in a pseudo-random order drawn
// from the sort generator (set sortseed); a stable sort keeps tied
// observations in their previous order.
#pragma once
#include <cstdint>

// Sort methods (the sort command's _ivec, _ivar and _swap options give 1, 2
// and 3; everything else passes 0).
enum : int {
    SORT_METHOD_AUTO = 0,
    SORT_METHOD_PERM = 1,     // permutation array, each record moved once
    SORT_METHOD_TEMPVAR = 2,  // temporary double variable as the permutation
    SORT_METHOD_SWAP = 3,     // quicksort swapping whole records
};

// Records wider than this many bytes are not swapped during the quicksort
// under the automatic method.
constexpr uint64_t SORT_SWAP_WIDTH_MAX = 160;

// The parallel-permission flag: the sort command sets it on each call (on
// when the version in force is 7 or later and noparallel was not given);
// other callers find it as the last sort command left it; off at start-up.
extern uint8_t sort_parallel_allowed;

// Sorts the range on the key list. 0, 1 for a Break, 103 for a stable sort
// whose key array is full, or the code of a failure (adding the temporary
// key, the parallel sort). Increments the interface's change counter after
// every successful sort.
int sort_dataset(int stable, int method);

// The order check, the sort when needed and the sort-list bookkeeping
// (stable: the last key is the temporary observation-number key, left out
// of the sort list). 0, 1 for a Break, or an error.
int sort_if_needed(int stable, int method);

// Sorts observations first..last on the key list with the method chosen as
// described for SORT_METHOD_*, or in parallel when permitted and worth it.
// Returns the Break flag (0 or 1) or the parallel sort's failure code.
int sort_obs_range(int64_t first, int64_t last, int method);

// Compares observations a and b on the key list: negative, 0 or positive.
// Numbers as doubles with missing values last ("." < ".a" < ... < ".z"),
// str# by unsigned bytes (a prefix first), strL by its byte comparison.
int sort_cmp_records(int64_t a, int64_t b);
// The same comparison, used by the permutation-array and temporary
// variable quicksorts.
int sort_cmp_perm(int64_t a, int64_t b);

// The serial quicksorts (one scheme, pivot at hi) and the swap of the
// temporary variable's values. Each stops when a Break is pending.
void sort_records_quicksort(int64_t lo, int64_t hi);
void sort_perm_quicksort(int64_t *perm, int64_t lo, int64_t hi);
void sort_obsvar_quicksort(int64_t lo, int64_t hi);
void sort_swap_obsvar(int64_t a, int64_t b);

// Reorders the whole dataset by a variable (double or long) holding a
// permutation of 1.._N. Returns true when the variable is not a usable
// permutation (wrong type, duplicate or out-of-range value); observations
// already swapped then stay swapped and the caller runs the full sort.
bool sort_var_is_permutation(int var);

// Numeric cell value of variable v (1-based) in record r as a double, with
// every missing code mapped to the double missing value of the same letter.
// Shared with the parallel and index sorts.
double sort_numeric_key(int v, int64_t r);
