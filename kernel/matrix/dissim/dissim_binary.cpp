// The binary similarity measures: each pair of items summarised as the 2 x 2
// table of agreement over its positions (counts, or with proportions the
// fractions x y, x (1 - y), (1 - x) y, (1 - x)(1 - y)), and a similarity
// computed from the table with the measure's tests for zero denominators.
//
// Counts are whole numbers, exact in any order: a pair keeps a (both 1) and
// the row and column totals R and C, from which b = R - a, c = C - a,
// d = p - R - C + a and e = a + d follow exactly. Fractions are summed one
// by one in position order, each sum on its own (R as the sum of x, not as
// a + b), as the measures are defined.
#include <cmath>

#include "kernel/interp/core/interp_state.h"
#include "kernel/matrix/dissim/dissim.h"
#include "kernel/matrix/dissim/dissim_view.h"
#include "kernel/interp/core/break_poll.h"

namespace {

struct table2 {
    double a, b, c, d, R, C, e, p;
};

using formula = double (*)(const table2 &t);

// Binary mode: acc = {a, R, C}.
struct count_sums {
    double p;
    formula f;
    void prepare(dissim_view *) {}
    void add(double *acc, int64_t, int64_t, const double *x, const double *y, int64_t len) const
    {
        int64_t a = 0, R = 0, C = 0;
        for (int64_t t = 0; t < len; ++t) {
            const bool bx = x[t] != 0.0, by = y[t] != 0.0;
            a += bx & by;
            R += bx;
            C += by;
        }
        acc[0] += static_cast<double>(a);
        acc[1] += static_cast<double>(R);
        acc[2] += static_cast<double>(C);
    }
    double finish(int64_t, int64_t, const double *acc) const
    {
        const double a = acc[0], R = acc[1], C = acc[2];
        const double d = p - R - C + a;
        return f(table2{a, R - a, C - a, d, R, C, a + d, p});
    }
};

// Proportions mode: acc = {a, b, c, d, R, C, e}, each summed in order.
struct fraction_sums {
    double p;
    formula f;
    void prepare(dissim_view *) {}
    void add(double *acc, int64_t, int64_t, const double *x, const double *y, int64_t len) const
    {
        for (int64_t t = 0; t < len; ++t) {
            const double xv = x[t], yv = y[t];
            acc[0] = acc[0] + xv * yv;
            acc[1] = acc[1] + xv * (1 - yv);
            acc[2] = acc[2] + (1 - xv) * yv;
            acc[3] = acc[3] + (1 - xv) * (1 - yv);
            acc[4] = acc[4] + xv;
            acc[5] = acc[5] + yv;
            acc[6] = acc[6] + ((1 - xv) * (1 - yv) + xv * yv);
        }
    }
    double finish(int64_t, int64_t, const double *acc) const
    {
        return f(table2{acc[0], acc[1], acc[2], acc[3], acc[4], acc[5], acc[6], p});
    }
};

// The common frame: the initialiser, the pairs (from the diagonal on with
// proportions, or always for Russell), a last poll.
int binary_measure(double *W, int obsmap, int64_t n, bool obsmode, bool proportions, formula f, bool russell)
{
    const double diag = (proportions || russell) ? 0.0 : 1.0;
    if (int rc = dissim_init_matrix(W, diag, n, obsmode)) return rc;
    dissim_view v;
    if (int rc = dissim_view_open(&v, obsmap, n, obsmode)) return rc;
    dissim_view_scope scope(&v);
    const double p = static_cast<double>(v.p);
    const bool with_diag = proportions || russell;
    int rc;
    if (proportions) {
        fraction_sums meas{p, f};
        rc = dissim_pairs(&v, W, meas, 7, with_diag, !obsmode);
    } else {
        count_sums meas{p, f};
        rc = dissim_pairs(&v, W, meas, 3, with_diag, !obsmode);
    }
    if (rc) return rc;
    return interp_poll_break(winpoll.pollrate[0]);
}

double kulczynski(const table2 &t)
{
    if (t.R + t.C == 0) return 1;
    if (t.a == 0) return 0;
    return (t.a / t.R + t.a / t.C) / 2;
}

double anderberg(const table2 &t)
{
    if (t.a + t.d == t.p) return 1;
    if (t.R == 0 || t.C == 0 || t.R == t.p || t.C == t.p) return 0;
    return (t.a / t.R + t.a / t.C + t.d / (t.p - t.R) + t.d / (t.p - t.C)) / 4;
}

double matching(const table2 &t) { return t.e / t.p; }

double jaccard(const table2 &t)
{
    if (t.d == t.p) return 1;
    return t.a / (t.p - t.d);
}

double russell(const table2 &t) { return t.a / t.p; }

double dice(const table2 &t)
{
    if (t.d == t.p) return 1;
    return (t.a + t.a) / (t.p + t.a - t.d);
}

double antidice(const table2 &t)
{
    if (t.d == t.p) return 1;
    return t.a / (2 * (t.p - t.d) - t.a);
}

double rogers(const table2 &t) { return t.e / (2 * t.p - t.e); }

double sneath(const table2 &t) { return (t.e + t.e) / (t.p + t.e); }

double ochiai(const table2 &t)
{
    if (t.R + t.C == 0) return 1;
    if (t.a == 0) return 0;
    return t.a / std::sqrt(t.R * t.C);
}

double yule(const table2 &t)
{
    if (t.b + t.c == 0) return 1;
    if (t.a + t.d == 0) return -1;
    const double ad = t.a * t.d, bc = t.b * t.c;
    if (ad - bc == 0) return 0;
    return (ad - bc) / (ad + bc);
}

double gower2(const table2 &t)
{
    if (t.a + t.d == t.p) return 1;
    const double ad = t.a * t.d;
    if (ad == 0) return 0;
    return ad / std::sqrt(t.R * t.C * (t.p - t.R) * (t.p - t.C));
}

double pearson(const table2 &t)
{
    if (t.b + t.c == 0) return 1;
    if (t.a + t.d == 0) return -1;
    const double ad = t.a * t.d, bc = t.b * t.c;
    if (ad - bc == 0) return 0;
    return (ad - bc) / std::sqrt((t.a + t.b) * (t.a + t.c) * (t.b + t.d) * (t.c + t.d));
}

}  // namespace

int dissim_kulczynski(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, kulczynski, false);
}
int dissim_anderberg(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, anderberg, false);
}
int dissim_matching(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, matching, false);
}
int dissim_jaccard(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, jaccard, false);
}
int dissim_russell(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, russell, true);
}
int dissim_dice(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, dice, false);
}
int dissim_antidice(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, antidice, false);
}
int dissim_rogers(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, rogers, false);
}
int dissim_sneath(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, sneath, false);
}
int dissim_ochiai(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, ochiai, false);
}
int dissim_yule(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, yule, false);
}
int dissim_gower2(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, gower2, false);
}
int dissim_pearson(double *W, int obsmap, int64_t n, bool obsmode, bool proportions)
{
    return binary_measure(W, obsmap, n, obsmode, proportions, pearson, false);
}
