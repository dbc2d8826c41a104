// The group loops of mlmatbysum and _mlmatbysum: the serial form over
// observations 1..N (groups are the runs of equal by() values over all
// observations) and the parallel form over the sample list, with whole
// groups assigned to threads by their observation counts. A group is cut
// where the by() value changes between two observations of the data, also
// when the observations in between are outside the sample, so both forms
// form the same groups on any order of the data.
#pragma once
#include <cstdint>

struct syntax_ctx;

struct ml_bysum_spec {
    syntax_ctx *ctx = nullptr;
    int sample_var = 0, wvar = 0;
    int by_var = 0, a_var = 0, b_var = 0, c_var = 0;
    int a = 0, c = 0;                  // columns of the first and the second equation (c = 0: one equation)
    bool cons_a = false, cons_c = false;
};

// The sum into H (row stride `stride`): the lower triangle of the first a
// rows for one equation, the a x c block for two. 0, 909 or 1 (Break).
int ml_bysum_run(const ml_bysum_spec &spec, double *H, int64_t stride, bool *missing);
int ml_bysum_serial(const ml_bysum_spec &spec, double *H, int64_t stride, bool *missing);
// false when the plan says serial.
bool ml_bysum_par(const ml_bysum_spec &spec, double *H, int64_t stride, bool *missing, int *rc);
