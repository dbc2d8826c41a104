// The continuous measures: correlation and angular similarity, and the
// Minkowski family, L1, L2, L2squared, Linfinity and Canberra
// dissimilarities. Each cell of the upper triangle is a sum over the
// positions in order (varlist order comparing observations, map order
// comparing variables), then finished. Powers follow the expression
// language's power operator. A dissimilarity whose sum reaches "." (or
// overflows) is "." and is not finished further.
#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/matrix/dissim/dissim.h"
#include "kernel/matrix/dissim/dissim_view.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// x^2 as the power operator computes it: x x, "." when that overflows.
inline double square(double x)
{
    const double r = x * x;
    return r < DISSIM_MISSING ? r : DISSIM_MISSING;
}

struct l1_measure {
    void prepare(dissim_view *) {}
    double add(double cell, double x, double y) const { return cell + std::fabs(x - y); }
    double finish(int64_t, int64_t, double cell) const { return dissim_capped(cell); }
};

// Each term is (x - y)^2; a term that the power operator would make "."
// makes the sum reach "." all the same, which finish() then gives.
struct l2_measure {
    bool root;
    void prepare(dissim_view *) {}
    double add(double cell, double x, double y) const
    {
        const double d = x - y;
        return cell + d * d;
    }
    // A sum of squares is never negative, so the root needs no test.
    double finish(int64_t, int64_t, double s) const
    {
        const double r = root ? std::sqrt(s) : s;
        return s < DISSIM_MISSING ? r : DISSIM_MISSING;
    }
};

struct minkowski_measure {
    double power;
    bool root;
    void prepare(dissim_view *) {}
    double add(double cell, double x, double y) const { return cell + bif_pow(std::fabs(x - y), power); }
    double finish(int64_t, int64_t, double s) const
    {
        if (!(s < DISSIM_MISSING)) return DISSIM_MISSING;
        return root ? bif_pow(s, 1 / power) : s;
    }
};

struct linfinity_measure {
    void prepare(dissim_view *) {}
    double add(double cell, double x, double y) const
    {
        const double d = std::fabs(x - y);
        return d > cell ? d : cell;
    }
    double finish(int64_t, int64_t, double cell) const { return dissim_capped(cell); }
};

struct canberra_measure {
    void prepare(dissim_view *) {}
    double add(double cell, double x, double y) const
    {
        if (x == y) return cell;
        return cell + std::fabs(x - y) / (std::fabs(x) + std::fabs(y));
    }
    double finish(int64_t, int64_t, double cell) const { return dissim_capped(cell); }
};

// Correlation (centred) and angular (not centred): the cell sums products,
// and is divided by the root of the two items' sums of squares.
struct product_measure {
    const double *means;   // null: no centring
    const double *ss;
    void prepare(dissim_view *v)
    {
        if (!means) return;
        for (int64_t t = v->b0; t < v->b1; ++t) {
            double *y = dissim_position(v, t);
            for (int64_t i = 0; i < v->m; ++i) y[i] = y[i] - means[i];
        }
    }
    double add(double cell, double x, double y) const { return cell + x * y; }
    double finish(int64_t i, int64_t j, double cell) const
    {
        if (ss[i] == 0 && ss[j] == 0) return 1;
        const double P = ss[i] * ss[j];
        if (P == 0) return 0;
        return cell / std::sqrt(P);
    }
};

template <class M>
int sum_measure(double *W, int obsmap, int64_t n, bool obsmode, double diag, M &meas)
{
    if (int rc = dissim_init_matrix(W, diag, n, obsmode)) return rc;
    dissim_view v;
    if (int rc = dissim_view_open(&v, obsmap, n, obsmode, true)) return rc;
    dissim_view_scope scope(&v);
    if (int rc = dissim_row_sums(&v, W, meas)) return rc;
    return interp_poll_break(winpoll.pollrate[0]);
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
    if (int rc = dissim_view_open(&v, obsmap, n, obsmode, true)) return rc;
    dissim_view_scope scope(&v);
    const double q = static_cast<double>(v.p);
    for (int64_t i = 0; i < v.m; ++i) means[i] = ss[i] = 0;
    dissim_items_pass(&v, [&](int64_t i, double x) { means[i] = means[i] + x / q; });
    if (dissim_poll(1)) return 1;
    dissim_items_pass(&v, [&](int64_t i, double x) { ss[i] = ss[i] + square(x - means[i]); });
    if (dissim_poll(1)) return 1;
    product_measure meas{means, ss};
    if (int rc = dissim_row_sums(&v, W, meas)) return rc;
    return interp_poll_break(winpoll.pollrate[0]);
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
    if (int rc = dissim_view_open(&v, obsmap, n, obsmode, true)) return rc;
    dissim_view_scope scope(&v);
    for (int64_t i = 0; i < v.m; ++i) S[i] = 0;
    dissim_items_pass(&v, [&](int64_t i, double x) { S[i] = S[i] + square(x); });
    if (dissim_poll(1)) return 1;
    product_measure meas{nullptr, S};
    if (int rc = dissim_row_sums(&v, W, meas)) return rc;
    return interp_poll_break(winpoll.pollrate[0]);
}
