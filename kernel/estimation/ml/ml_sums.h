// The observation loops of mlvecsum and mlmatsum: the serial form over
// observations 1..N and the parallel forms of the VX edition, which split
// the ml sample list by observations among the threads (each thread adding
// into its own accumulator, combined afterwards in thread order) or, for
// a large one-equation matrix, split the rows of the triangle (every thread
// walks the whole list and owns two bands of rows, so the matrix is that
// of the serial form bit for bit).
//
// One observation i of the ml sample counts when the if condition (when
// there is one) is not exactly 0 at i: u = =exp at i, w = the weight (1
// without a weight variable), x the equation's columns (the constant 1.0
// without reading the data). It adds when u, w and every x are below the
// missing values; otherwise it is skipped and the missing flag is set:
//   vector    g[j]    += (u*w)*x[j]
//   triangle  H[r][m] += ((u*w)*x[r])*x[m]      m <= r < a
//   block     B[r][m] += ((u*w)*x1[r])*x2[m]    r < a, m < c
#pragma once
#include <cstdint>
#include <vector>

struct syntax_ctx;
struct compiled_expr;

enum ml_sum_shape : int {
    ML_SUM_VECTOR = 0,
    ML_SUM_TRIANGLE = 1,
    ML_SUM_BLOCK = 2,
};

struct ml_sum_spec {
    syntax_ctx *ctx = nullptr;
    compiled_expr *ifx = nullptr;   // the if condition, null without one
    compiled_expr *ex = nullptr;    // =exp
    int sample_var = 0;             // ML_samp
    int wvar = 0;                   // ML_w, 0 without weights
    int shape = ML_SUM_VECTOR;
    int a = 0;                      // columns of the (first) equation: context columns 0..a-1
    int c = 0;                      // columns of the second equation: a..a+c-1
    bool cons_a = false, cons_c = false;   // the last column of each is the constant
};

// The sum into out (the vector, or the matrix with row stride `stride`,
// zeroed here over its used part); *missing tells whether an observation
// was skipped. 0, 909 or 1 (Break; the result is then not complete).
int ml_sum_run(const ml_sum_spec &spec, double *out, int64_t stride, bool *missing);

// The forms one by one (ml_sum_run chooses among them).
int ml_sum_serial(const ml_sum_spec &spec, double *out, int64_t stride, bool *missing);
// Observation split over threads: false when the plan says serial (nothing
// done), else true with *rc set.
bool ml_sum_obs_par(const ml_sum_spec &spec, double *out, int64_t stride, bool *missing, int *rc);
// Row split of the one-equation triangle; false when the band partitioner
// says serial.
bool ml_sum_band_par(const ml_sum_spec &spec, double *out, int64_t stride, bool *missing, int *rc);

// Rows of the two bands of thread t of T with band height b over k rows.
void ml_band_rows(int t, int b, int k, int *a0, int *a1, int *b0, int *b1);
