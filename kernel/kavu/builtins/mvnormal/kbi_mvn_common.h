// Shared pieces of the multivariate normal built-ins: dense copies of
// their matrix arguments, the screening of correlation rows, and the
// parallel row split.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/kavu/builtins/mvnormal/mvn_prob.h"

struct KavuValue;

// A matrix argument as a dense row-major block: an array's own data, or a
// copy (views read through the view accessor, and blocks the evaluator
// changes); one row applies to every observation.
struct mvn_input {
    std::vector<double> x;        // the copy, when one is made
    const double *p = nullptr;    // the rows
    int64_t rows = 0, cols = 0;
    bool one = false;  // one row, used for every observation
    const double *row(int64_t r) const { return p + (one ? 0 : r) * cols; }
};

// True when x is missing ("." to ".z").
bool mvn_is_missing(double x);
// Reads v into in, copying it when it is a view or copy is true; false
// (error word 3900 or 3598) when that fails.
bool mvn_read(KavuValue *v, mvn_input *in, bool copy = false);
// Whether row r of in holds a missing value.
bool mvn_row_missing(const mvn_input &in, int64_t r);
// N: the rows of the first argument whose row count is not 1 (1 when all
// have one row). 3200 unless every argument has N rows or one row, or
// some but not all have no rows.
int mvn_rows(KavuValue *const *v, int count, int64_t *N);
// Whether a packed correlation row passes the entry tests: no missing
// element, every |r| at most 1 + 1e-8, every diagonal within relative
// difference 1e-8 of 1.
bool mvn_corr_row_ok(const double *vech, int d);
// The full d x d matrix of a packed row, diagonal exactly 1.
void mvn_unpack_corr(const double *vech, int d, double *R);
// Runs body over rows [0, N): on several threads when the shared
// partitioner grants it for N rows with the named minimum, else serially.
// body(lo, hi, poll) polls the window layer when poll is true. Afterwards
// a pending Break becomes error 1 (false).
bool mvn_run_rows(int64_t N, int64_t min_count, void (*body)(int64_t lo, int64_t hi, bool poll, void *data),
                  void *data);
