// Orthogonal varimax and oblique promax rotation of factor loadings: the
// rotation engine, rotate_cmd8 (rotates the current factor results) and
// _rotate_mat (rotates a global matrix into two new global matrices).
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/estimation/factor/factor_record.h"

// The outcome of one rotation of p x r loadings Ld: L (p x k) the rotated
// loadings (the promax pattern after promax), T (k x k) the orthogonal
// rotation, B the last varimax gradient (promax: its transformation before
// scaling), A the last work matrix, V (k x k) the diagonal of the last
// reciprocal square roots, M2 the promax transformation (empty after
// varimax). k may come out lower than asked when an attempt had to drop
// factors. Row-major arrays.
struct rotation_out {
    int32_t k = 0;
    double criterion = 0;  // the last varimax criterion (sum of the gradient's singular values)
    std::vector<double> L, T, B, A, V, M2;
};

// The engine on the loadings Ld (p x r row-major) and the record's options
// (nvars, k_f, nrotate, rotation, power, horst, ltolerance, trace).
// With display, the note on an attempt with fewer factors is printed. A
// variable whose loadings are all 0 is left unnormalised. 0, or 1 after
// Break.
int rotate_engine(const factor_results &rec, const double *Ld, bool display, rotation_out *out);

// State of the rotation commands: a countdown for tests that makes the
// n-th store of a result answer 950 (0: off).
struct rotate_state {
    int store_fail_countdown = 0;
};
extern rotate_state rotst;
