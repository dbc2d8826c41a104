// Thread bodies of the parallel regions of generate and replace, plain and
// under the by prefix. Each body runs one OpenMP region: thread t of T
// works on slice t (positions t*chunk to (t+1)*chunk - 1, cut at the end)
// on private byte copies of the compiled records; only thread 0 polls the
// window system; counts come back summed, failures in per-thread slots
// that the parent scans in thread order.
//
// A region runs at most GENREP_MAX_THREADS threads: a larger request is cut
// to that many, with the chunk widened so that the slices still cover the
// whole problem (genrep_fit_threads).
#pragma once
#include <cstdint>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/data/store/strval.h"

struct syntax_ctx;
struct gen_job;
struct rep_job;

constexpr int GENREP_MAX_THREADS = 64;

// Per-thread failure slots, zeroed by the parent before a region.
struct genrep_slots {
    int32_t rc[GENREP_MAX_THREADS];        // return code (by bodies: the Break flag at the end)
    int32_t exp_kind[GENREP_MAX_THREADS];  // the expression copy's failure kind
    int32_t if_kind[GENREP_MAX_THREADS];   // the if-condition copy's failure kind
};

// The value of a private expression copy at one observation for the group
// workers: a copy whose compilation stopped gives 0 or "." as its record
// says, without running.
double genrep_eval_at(compiled_expr *e, int64_t obs);

// Makes first..last the observation window of an expression copy (the
// range and group bounds that _n, _N and subscripts read) and restarts its
// running sums.
void genrep_set_window(compiled_expr *e, int64_t first, int64_t last);

// Cuts *threads to GENREP_MAX_THREADS and, when it cut, widens *chunk to
// cover n items; a count below 1 becomes 1.
void genrep_fit_threads(int64_t n, int32_t *threads, int64_t *chunk);

// Selection pass of generate: evaluates if_e over first..last (slice of the
// in-range), sets mask[i - first] to 1 or 0, stores "." into var where the
// condition is false when store_missing. Returns the selected count; slot
// if_kind gets each copy's failure kind.
int64_t gen_if_pass(const compiled_expr *if_e, syntax_ctx *sc, int64_t chunk, int32_t threads, uint8_t *mask,
                    int64_t first, int64_t last, int var, int store_missing, genrep_slots *slots);

// Store pass of generate: evaluates exp_e at the selected observations
// obs[0..n-1] (obs null: the observations first..first+n-1) and stores the
// results into var. Returns the count of missing results when count is set
// (else 0); slot exp_kind gets each copy's failure kind.
int64_t gen_store_pass(const compiled_expr *exp_e, syntax_ctx *sc, const int64_t *obs, int64_t first, int64_t n,
                       int64_t chunk, int32_t threads, int var, int count, genrep_slots *slots);

// A string value written into a str# cell of width w: its first
// min(length, w) bytes (a binary value's NUL bytes included), then a NUL
// when that is shorter than the cell; with fresh the rest of the cell is
// zeroed too, as the cells of a new variable are, so that a new variable
// whose every cell is written this way need not be filled first. Returns
// the bytes written (0: an empty value).
int64_t genrep_put_str_cell(char *cell, uint16_t w, strval v, bool fresh);

// One slice lo..hi of generate's string store into the str# variable var,
// on the records given (an original on the command's own thread, or a
// thread's byte copies): each observation gets its value, or "" where the
// if-condition (if_e, may be null) is false, written fresh. The fields of
// both records must be filled for the command (expr_eval_window). tid 0
// polls the window system. Adds the empty values and the unselected
// observations to *missing; stops at the first failure, which stays in the
// failing record's stop_code.
void gen_str_slice(compiled_expr *if_e, compiled_expr *exp_e, int var, int64_t lo, int64_t hi, int tid,
                   int64_t *missing);

// One slice lo..hi of generate's numeric store for a program that the
// block evaluator does not take, with the same rules: each observation's
// value stored with var's type, "." where the if-condition (if_e, may be
// null) is false; adds the missing values to *missing; stops at the first
// failure, which stays in the failing record's stop_code.
void gen_num_slice(compiled_expr *if_e, compiled_expr *exp_e, int var, int64_t lo, int64_t hi, int tid,
                   int64_t *missing);

// The same over first..first+n-1 on threads threads (slice t from
// first + t*chunk), each on byte copies of the records; slots exp_kind and
// if_kind get each copy's failure kind. Returns the count for *missing.
int64_t gen_str_pass(const compiled_expr *if_e, const compiled_expr *exp_e, int64_t first, int64_t n,
                     int64_t chunk, int32_t threads, int var, genrep_slots *slots);

// replace into a double or float variable over first..last: real changes
// and (with report) changes to missing are added to the two counters; slot
// if_kind gets an if-condition failure kind, rc an expression stop code.
void replace_double_body(const compiled_expr *if_e, const compiled_expr *exp_e, syntax_ctx *sc, int64_t first,
                         int64_t last, int64_t chunk, int32_t threads, int var, int report, uint64_t *changes,
                         uint64_t *to_missing, genrep_slots *slots);
void replace_float_body(const compiled_expr *if_e, const compiled_expr *exp_e, syntax_ctx *sc, int64_t first,
                        int64_t last, int64_t chunk, int32_t threads, int var, int report, uint64_t *changes,
                        uint64_t *to_missing, genrep_slots *slots);

// Whether observations a and b lie in one by-group (false when b is past
// _N); the by prefix passes its by_same_group with its variables.
struct by_group_split {
    bool (*same_group)(int64_t a, int64_t b, const int32_t *vars, int n);
    const int32_t *vars;
    int n;
};

// Runs generate_worker on whole by-groups over observations 1.._N: each
// group is run by the thread in whose chunk it starts. Returns the sum of
// missing values generated; per thread: rc the Break flag, exp_kind and
// if_kind the copies' failure kinds (rc also a worker's non-zero code).
uint64_t by_generate_body(int64_t chunk, int32_t threads, const gen_job *job, const by_group_split *split,
                          genrep_slots *slots);

// starts[t]: the observation after which thread t begins (0 for t = 0).
void by_replace_starts(int64_t chunk, int32_t threads, const by_group_split *split, int64_t *starts);

// Runs replace_worker on whole by-groups from starts[t] + 1; sums[0..3]
// receive real changes, changes to missing, truncated values and values
// changed to missing because of the storage type.
void by_replace_body(int64_t chunk, int32_t threads, const int64_t *starts, const rep_job *job,
                     const by_group_split *split, uint64_t sums[4], genrep_slots *slots);
