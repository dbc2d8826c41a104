// The continuous measures: correlation and angular similarity, and the
// Minkowski family, L1, L2, L2squared, Linfinity and Canberra
// dissimilarities. Each cell of the upper triangle is a sum over the
// positions in order (varlist order comparing observations, map order
// comparing variables), then finished. Powers follow the expression
// language's power operator. A dissimilarity whose sum reaches "." (or
// overflows) is "." and is not finished further.
#include <cmath>

#include "kernel/expr/math_elem.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/kernel_startup.h"
#include "kernel/interp/mem_block.h"
#include "kernel/matrix/dissim/dissim.h"
#include "kernel/matrix/dissim/dissim_view.h"
#include "kernel/winhost/win_poll.h"

namespace {

// x^2 as the power operator computes it: x x, "." when that overflows.
inline double square(double x)
{
    const double r = x * x;
    return r < DISSIM_MISSING ? r : DISSIM_MISSING;
}

struct l1_measure {
    void prepare(dissim_view *) {}
    void add(double *acc, int64_t, int64_t, const double *x, const double *y, int64_t len) const
    {
        double s = acc[0];
        for (int64_t t = 0; t < len; ++t) s = s + std::fabs(x[t] - y[t]);
        acc[0] = s;
    }
    double finish(int64_t, int64_t, const double *acc) const { return dissim_capped(acc[0]); }
};

struct l2_measure {
    bool root;
    void prepare(dissim_view *) {}
    void add(double *acc, int64_t, int64_t, const double *x, const double *y, int64_t len) const
    {
        double s = acc[0];
        for (int64_t t = 0; t < len; ++t) s = s + square(x[t] - y[t]);
        acc[0] = s;
    }
    double finish(int64_t, int64_t, const double *acc) const
    {
        const double s = acc[0];
        if (!(s < DISSIM_MISSING)) return DISSIM_MISSING;
        if (!root) return s;
        return s < 0 ? DISSIM_MISSING : std::sqrt(s);
    }
};

struct minkowski_measure {
    double power;
    bool root;
    void prepare(dissim_view *) {}
    void add(double *acc, int64_t, int64_t, const double *x, const double *y, int64_t len) const
    {
        double s = acc[0];
        for (int64_t t = 0; t < len; ++t) s = s + bif_pow(std::fabs(x[t] - y[t]), power);
        acc[0] = s;
    }
    double finish(int64_t, int64_t, const double *acc) const
    {
        const double s = acc[0];
        if (!(s < DISSIM_MISSING)) return DISSIM_MISSING;
        return root ? bif_pow(s, 1 / power) : s;
    }
};

struct linfinity_measure {
    void prepare(dissim_view *) {}
    void add(double *acc, int64_t, int64_t, const double *x, const double *y, int64_t len) const
    {
        double s = acc[0];
        for (int64_t t = 0; t < len; ++t) {
            const double d = std::fabs(x[t] - y[t]);
            if (d > s) s = d;
        }
        acc[0] = s;
    }
    double finish(int64_t, int64_t, const double *acc) const { return dissim_capped(acc[0]); }
};

struct canberra_measure {
    void prepare(dissim_view *) {}
    void add(double *acc, int64_t, int64_t, const double *x, const double *y, int64_t len) const
    {
        double s = acc[0];
        for (int64_t t = 0; t < len; ++t)
            if (x[t] != y[t]) s = s + std::fabs(x[t] - y[t]) / (std::fabs(x[t]) + std::fabs(y[t]));
        acc[0] = s;
    }
    double finish(int64_t, int64_t, const double *acc) const { return dissim_capped(acc[0]); }
};

// Correlation (centred) and angular (not centred): the cell sums products,
// and is divided by the root of the two items' sums of squares.
struct product_measure {
    const double *means;   // null: no centring
    const double *ss;
    void prepare(dissim_view *v)
    {
        if (!means) return;
        const int64_t len = v->b1 - v->b0;
        for (int64_t i = 0; i < v->m; ++i) {
            double *x = v->x + i * v->block;
            for (int64_t t = 0; t < len; ++t) x[t] = x[t] - means[i];
        }
    }
    void add(double *acc, int64_t, int64_t, const double *x, const double *y, int64_t len) const
    {
        double s = acc[0];
        for (int64_t t = 0; t < len; ++t) s = s + x[t] * y[t];
        acc[0] = s;
    }
    double finish(int64_t i, int64_t j, const double *acc) const
    {
        if (ss[i] == 0 && ss[j] == 0) return 1;
        const double P = ss[i] * ss[j];
        if (P == 0) return 0;
        return acc[0] / std::sqrt(P);
    }
};

template <class M>
int sum_measure(double *W, int obsmap, int64_t n, bool obsmode, double diag, M &meas)
{
    if (int rc = dissim_init_matrix(W, diag, n, obsmode)) return rc;
    dissim_view v;
    if (int rc = dissim_view_open(&v, obsmap, n, obsmode)) return rc;
    dissim_view_scope scope(&v);
    if (int rc = dissim_pairs(&v, W, meas, 1, false, false)) return rc;
    win_poll(winpoll.pollrate[0]);
    return interp.break_flag;
}

}  // namespace

int dissim_l1(double *W, int obsmap, int64_t n, bool obsmode)
{
    l1_measure meas;
    return sum_measure(W, obsmap, n, obsmode, 0.0, meas);
}

int dissim_l2(int root, double *W, int obsmap, int64_t n, bool obsmode)
{
    l2_measure meas{root != 0};
    return sum_measure(W, obsmap, n, obsmode, 0.0, meas);
}

int dissim_minkowski(double p, int root, double *W, int obsmap, int64_t n, bool obsmode)
{
    if (p < 1) {
        err_print("L() argument must be >= 1\n");
        return 198;
    }
    minkowski_measure meas{p, root != 0};
    return sum_measure(W, obsmap, n, obsmode, 0.0, meas);
}

int dissim_linfinity(double *W, int obsmap, int64_t n, bool obsmode)
{
    linfinity_measure meas;
    return sum_measure(W, obsmap, n, obsmode, 0.0, meas);
}

int dissim_canberra(double *W, int obsmap, int64_t n, bool obsmode)
{
    canberra_measure meas;
    return sum_measure(W, obsmap, n, obsmode, 0.0, meas);
}

int dissim_correlation_kernel(double *W, int obsmap, int64_t n, bool obsmode, double *means, double *ss)
{
    if (int rc = dissim_init_matrix(W, 1.0, n, obsmode)) return rc;
    dissim_view v;
    if (int rc = dissim_view_open(&v, obsmap, n, obsmode)) return rc;
    dissim_view_scope scope(&v);
    const double q = static_cast<double>(v.p);
    for (int64_t i = 0; i < v.m; ++i) means[i] = ss[i] = 0;
    dissim_items_pass(&v, [&](int64_t i, const double *x, int64_t len) {
        double s = means[i];
        for (int64_t t = 0; t < len; ++t) s = s + x[t] / q;
        means[i] = s;
    });
    if (dissim_poll(1)) return 1;
    dissim_items_pass(&v, [&](int64_t i, const double *x, int64_t len) {
        double s = ss[i];
        for (int64_t t = 0; t < len; ++t) s = s + square(x[t] - means[i]);
        ss[i] = s;
    });
    if (dissim_poll(1)) return 1;
    product_measure meas{means, ss};
    if (int rc = dissim_pairs(&v, W, meas, 1, false, false)) return rc;
    win_poll(winpoll.pollrate[0]);
    return interp.break_flag;
}

int dissim_correlation(double *W, int obsmap, int64_t n, bool obsmode)
{
    const size_t len = static_cast<size_t>(ksettings.matsize) * sizeof(double);
    double *means = static_cast<double *>(mem_alloc(len));
    double *ss = means ? static_cast<double *>(mem_alloc(len)) : nullptr;
    if (!ss) {
        mem_free(means);
        return err_report(909);
    }
    // The vectors are indexed by item from 0 here.
    const int rc = dissim_correlation_kernel(W, obsmap, n, obsmode, means, ss);
    mem_free(ss);
    mem_free(means);
    return rc;
}

int dissim_angular(double *W, int obsmap, int64_t n, bool obsmode, double *S)
{
    if (int rc = dissim_init_matrix(W, 1.0, n, obsmode)) return rc;
    dissim_view v;
    if (int rc = dissim_view_open(&v, obsmap, n, obsmode)) return rc;
    dissim_view_scope scope(&v);
    for (int64_t i = 0; i < v.m; ++i) S[i] = 0;
    dissim_items_pass(&v, [&](int64_t i, const double *x, int64_t len) {
        double s = S[i];
        for (int64_t t = 0; t < len; ++t) s = s + square(x[t]);
        S[i] = s;
    });
    if (dissim_poll(1)) return 1;
    product_measure meas{nullptr, S};
    if (int rc = dissim_pairs(&v, W, meas, 1, false, false)) return rc;
    win_poll(winpoll.pollrate[0]);
    return interp.break_flag;
}
