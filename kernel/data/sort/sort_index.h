// Index-variable and integer sorts. An index variable is a double variable
// whose value at position i is the number of the observation that comes
// i-th; sorting it permutes those values and leaves the data in place. Every
// sort here first checks whether the sequence is already ascending (nothing
// to do) or descending (reversed), and otherwise shuffles with the sort
// generator and quicksorts; large index sorts go to the parallel sample
// sort. Comparisons are those of sort_cmp_records, ascending only.
#pragma once
#include <cstdint>

struct syntax_ctx;

// Left by sort_by_var_with_index: the last position of the kept
// observations.
extern int64_t sort_kept_end;

// Sorts positions from..to of the index variable by the values of var.
// 0, 1 (Break) or 909 from the parallel sort.
int sort_index_by_var(syntax_ctx *ctx, int var, int index_var, int64_t from, int64_t to);
// Sorts positions 1..n of the index variable by the 0-terminated key list;
// with check, nothing is done when the keys lead the dataset's sort list.
// 0, 1 (Break) or 909.
int sort_index_by_vars(const int32_t *keys, int index_var, int64_t n, int check);
// Fills the index variable for observations from..to, the observations
// excluded by the if condition of the global syntax context or by a
// missing value of excl_var (0: none) going to the end, then sorts the
// kept part by var; leaves sort_kept_end.
int sort_by_var_with_index(int var, int index_var, int64_t from, int64_t to, int excl_var);
// Sorts n integers ascending in place.
void sort_ints(int32_t *a, int64_t n);
// Sorts, then squeezes out repeated values; returns the number of distinct
// values (n itself when n < 2).
int64_t sort_ints_unique(int32_t *a, int64_t n);

// The serial quicksorts of the scheme in sort_engine.h, their comparison
// and swaps.
void sort_index_by_str_serial(int var, int index_var, int64_t lo, int64_t hi);
void sort_index_by_strl_serial(int var, int index_var, int64_t lo, int64_t hi);
// Over positions lo..hi of the index variable and key list that
// sort_index_by_vars has set up.
void sort_index_by_vars_serial(int64_t lo, int64_t hi);
int sort_cmp_index(int64_t a, int64_t b);
void sort_ints_rec(int32_t *a, int64_t lo, int64_t hi);
void sort_swap_index(int index_var, int64_t a, int64_t b);
void sort_swap_index_keys(int64_t a, int64_t b);
