// The frame shared by the optimiser's model evaluators (logit, probit,
// ordered logit and probit, multinomial logit): the inputs as the kernels
// read them, the score output, the output sizing and the end of a call.
//
// A kernel evaluates observations [r0, r1) into one set of accumulators:
// its log-likelihood total (compensated), its info counts, the gradient
// and the upper triangle of the Hessian. A missing covariate, offset or
// weight, a missing exponential or a probability not above 0 abandons the
// evaluation: the kernel's total is "." and the caller's lnf comes back
// missing, with no error code (the optimisers' protocol).
#pragma once
#include <cstdint>

#include "kernel/kavu/builtins/mopt/mopt_common.h"

struct mopt_eval_in {
    mopt_mat y, X, off;
    const double *w = nullptr;   // weights, or null (unweighted)
    const double *b = nullptr;
    int64_t N = 0, m = 0, k = 0;
    bool constant = false;       // logit and probit: k = m + 1
    int todo = 0;                // 0 value, 1 first derivatives, 2 Hessian
    bool e2 = false;
    // Ordered and multinomial outcomes.
    const double *outcomes = nullptr;
    int64_t J = 0, base = 0;
};

// Where the scores of the e2 form go: a plain N x s array or a view.
struct mopt_scores {
    double *d = nullptr;
    KavuValue *view = nullptr;
    int64_t cols = 0;
    void put(int64_t i, int64_t j, double v) const
    {
        if (d)
            d[i * cols + j] = v;
        else if (view)
            kv_view_put(view, i, j, v);
    }
};

// One set of accumulators.
struct mopt_acc {
    double *info = nullptr, *g = nullptr, *H = nullptr, *x = nullptr;
    double *v = nullptr;  // Hessian weights of the coefficient split, or null
};

// The work level of todo: 0, 1 or 2 (truncated; other values below 2 are 1).
inline int mopt_todo_level(double t)
{
    const double a = std::trunc(t);
    if (a == 0) return 0;
    return a >= 2 ? 2 : 1;
}

// The covariate row of observation i into x[0 .. m-1] (x[m] = 1 set by the
// caller) and the index c + x'b (+ offset); false when a covariate or the
// offset is missing.
inline bool mopt_xb_row(const mopt_eval_in &in, int64_t i, double c, double *x, double *xb)
{
    double s = c;
    const int64_t m = in.m;
    if (!in.X.view) {
        const double *r = in.X.d ? in.X.d + i * m : nullptr;
        for (int64_t j = 0; j < m; ++j) {
            if (mopt_miss(r[j])) return false;
            x[j] = r[j];
            s += r[j] * in.b[j];
        }
    } else {
        for (int64_t j = 0; j < m; ++j) {
            const double v = kv_view_get(in.X.v, i, j);
            if (mopt_miss(v)) return false;
            x[j] = v;
            s += v * in.b[j];
        }
    }
    if (in.off.present()) {
        const double o = in.off.at(i, 0);
        if (mopt_miss(o)) return false;
        s += o;
    }
    *xb = s;
    return true;
}

// The weight of observation i: 1 unweighted; false when it is missing.
inline bool mopt_weight(const mopt_eval_in &in, int64_t i, double *w)
{
    *w = in.w ? in.w[i] : 1.0;
    return !mopt_miss(*w);
}

// Element i of y in row-major order.
inline double mopt_y(const mopt_eval_in &in, int64_t i)
{
    return in.y.view ? kv_view_get(in.y.v, i / in.y.cols, i % in.y.cols) : in.y.d[i];
}

// The frame's common argument checks of y, X, offset and weights (X, offset
// and weights the targets of the pointers; offset null for the multinomial
// model); views of operated variables among y, X and the offset have their
// time-series settings refreshed. Fills in.y, in.X, in.m, in.off, in.w,
// in.N. 0 or the code.
int mopt_eval_inputs(KavuValue *y, KavuValue *X, KavuValue *off, KavuValue *W, mopt_eval_in *in, bool x_only);
int mopt_eval_offset_weights(KavuValue *off, KavuValue *W, mopt_eval_in *in);

// Sizes and clears the outputs: g (1 x k in d2, N x s in e2; a view must
// already be N x s and not of operated variables) when todo is not 0, H
// (k x k) when todo is 2. 0 or the code (3200, 3206, 3900).
int mopt_eval_outputs(KavuValue *g, KavuValue *H, const mopt_eval_in &in, int64_t s, mopt_scores *sc);

// 3002 when an output value is also an input (it would be resized under
// the kernels' reads).
int mopt_eval_distinct(KavuValue *const *outs, int nout, KavuValue *const *ins, int nin);

// The end of an evaluation: Break gives 1; otherwise the Hessian's lower
// triangle is mirrored (todo 2, lnf not missing) and the void result
// pushed.
void mopt_eval_finish(int32_t n, const mopt_eval_in &in, KavuValue *H, double lnf);
