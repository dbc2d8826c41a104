// The fourteen binary similarity measures of computemeasures. Each
// observation is compared with the comparison observation through the
// agreement sums a (present in both), b (in the observation only), c (in
// the comparison observation only), d (in neither), m (the agreements) and
// the two sides' totals. A side declared to hold proportions adds its
// values as they are; on any other side a value is present when it is
// not 0.0 (missing values included). The form is chosen once per call.
#include <cmath>
#include <vector>

#include "kernel/estimation/cluster/cluster_frame.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/estimation/cluster/cluster_measures.h"

// Turns each observation's agreement sums with the comparison observation into one similarity. A
// named kernel passes its measure code to binary_kernel, which picks an accumulation form from the
// two proportion flags. binary_loop then reads the comparison values once, fills fresh sums per
// position and stores what cluster_binary_similarity makes of them. Hamann's kernel takes another
// path: it runs the matching kernel and rescales the stored results. In the formulas, degenerate
// cases are settled before the divisions they would spoil.
double cluster_binary_similarity(int32_t code, double a, double b, double c, double d, double m, double sx,
                                 double sy, double p)
{
    switch (code) {
    case MEASURE_KULCZYNSKI:
        if (sx + sy == 0) return 1;
        // Reached with at most one side empty; returning here keeps a / sx and a / sy from
        // dividing by that side's zero total.
        if (a == 0) return 0;
        return (a / sx + a / sy) * 0.5;
    case MEASURE_ANDERBERG:
        if (a + d == p) return 1;
        // Each of the four denominators below is a margin, and any of them can be 0. Full
        // agreement has to be tested first, because two all-present sides also have sx == p yet
        // must give 1.
        if (sy == 0 || sx == 0 || sy == p || sx == p) return 0;
        return (((a / sx + a / sy) + d / (p - sy)) + d / (p - sx)) * 0.25;
    case MEASURE_HAMANN: return (m / p) * 2 - 1;
    case MEASURE_MATCHING: return m / p;
    case MEASURE_JACCARD:
        if (d == p) return 1;
        return a / (p - d);
    case MEASURE_RUSSELL: return a / p;
    case MEASURE_DICE:
        if (d == p) return 1;
        // The denominator equals 2a + b + c: with a = 2, b = c = d = 1 and p = 5 it is 2 + 5 - 1 =
        // 6, giving 4 / 6.
        return (a + a) / ((a + p) - d);
    case MEASURE_ANTIDICE:
        if (d == p) return 1;
        // Here the denominator is a + 2(b + c), so mismatches weigh double: the same counts (a =
        // 2, b = c = d = 1) give 2 / (4 + 4 - 2) = 1 / 3.
        return a / (((p - d) + (p - d)) - a);
    case MEASURE_ROGERS: return m / ((p + p) - m);
    case MEASURE_SNEATH: return (m + m) / (p + m);
    case MEASURE_OCHIAI:
        if (sx + sy == 0) return 1;
        if (a == 0) return 0;
        return a / std::sqrt(sx * sy);
    case MEASURE_YULE: {
        if (b + c == 0) return 1;
        if (a + d == 0) return -1;
        const double n = a * d - b * c;
        // Also catches both products being 0, as with a = 2, b = 1, c = d = 0, where the quotient
        // would be 0 / 0.
        if (n == 0) return 0;
        return n / (a * d + b * c);
    }
    case MEASURE_GOWER2:
        if (a + d == p) return 1;
        // Once a and d are both nonzero, all four margins under the root are positive.
        if (a * d == 0) return 0;
        return (a * d) / std::sqrt(((p - sx) * (sx * sy)) * (p - sy));
    case MEASURE_PEARSON: {
        if (b + c == 0) return 1;
        if (a + d == 0) return -1;
        const double n = a * d - b * c;
        // An empty margin forces both products, and so n, to 0; this return therefore also guards
        // the root below. With a = d = 3 and b = c = 1 the result is 8 / 16 = 0.5.
        if (n == 0) return 0;
        return n / std::sqrt((((a + b) * (a + c)) * (c + d)) * (b + d));
    }
    default: return 0;
    }
}

namespace {

struct binary_sums {
    double a = 0, b = 0, c = 0, d = 0, m = 0, sx = 0, sy = 0;
};

// The terms of one variable in each of the four forms (x the observation's
// value, y the comparison observation's).
struct form_both {
    // Splits one variable's unit weight over the four cells: x = 0.8 and y = 0.5 add 0.4 to a, 0.4
    // to b, 0.1 to c and 0.1 to d, with 0.5 to m.
    static void add(binary_sums &s, double x, double y)
    {
        s.a += x * y;
        s.b += x * (1 - y);
        s.c += (1 - x) * y;
        s.d += (1 - x) * (1 - y);
        s.m += (1 - x) * (1 - y) + x * y;
        s.sx += x;
        s.sy += y;
    }
};
struct form_compares {
    // Only x is reduced to present or absent; y keeps its fraction. With x = 2 and y = 0.3, a
    // gains 0.3, b gains 0.7 and sx gains 1.
    static void add(binary_sums &s, double x, double y)
    {
        if (x != 0.0) {
            s.a += y;
            s.b += 1 - y;
            s.m += y;
            s.sx += 1;
        } else {
            s.c += y;
            s.d += 1 - y;
            s.m += 1 - y;
        }
        s.sy += y;
    }
};
struct form_vars {
    // The mirror case: y decides the branch and x is split, so x = 0.3 against a present y adds
    // 0.3 to a and 0.7 to c.
    static void add(binary_sums &s, double x, double y)
    {
        if (y != 0.0) {
            s.a += x;
            s.c += 1 - x;
            s.m += x;
            s.sy += 1;
        } else {
            s.b += x;
            s.d += 1 - x;
            s.m += 1 - x;
        }
        s.sx += x;
    }
};
struct form_neither {
    // Adds whole counts only, so a + b + c + d is exactly p and the equality tests against p hold
    // without rounding.
    static void add(binary_sums &s, double x, double y)
    {
        const bool xp = x != 0.0, yp = y != 0.0;
        if (xp && yp) s.a += 1;
        else if (xp) s.b += 1;
        else if (yp) s.c += 1;
        else s.d += 1;
        if (xp == yp) s.m += 1;
        if (xp) s.sx += 1;
        if (yp) s.sy += 1;
    }
};

// Form is a template argument, which keeps the flag tests out of the per-variable loop. y[j] and
// vl.var[j] must stay in the same varlist order.
template <class Form>
int binary_loop(int32_t code, int32_t result, int64_t compare, int32_t posvar, int64_t first, int64_t end,
                int32_t thread)
{
    const cl_varlist vl = cl_current_varlist();
    const std::vector<double> y = cl_compare_values(vl, compare);
    const dsa_store *s = dsa_sys.cur;
    const double p = vl.p;
    return cl_measure_loop(posvar, first, end, thread, [&](int64_t obs, const char *rec) {
        binary_sums t;
        for (int j = 0; j < vl.p; ++j) Form::add(t, cl_read(s, rec, vl.var[j]), y[j]);
        cl_store(result, obs, cluster_binary_similarity(code, t.a, t.b, t.c, t.d, t.m, t.sx, t.sy, p));
    });
}

int binary_kernel(int32_t code, int32_t result, int64_t compare, uint8_t propcompares, uint8_t propvars,
                  int32_t posvar, int64_t first, int64_t end, int32_t thread)
{
    if (propcompares) {
        if (propvars) return binary_loop<form_both>(code, result, compare, posvar, first, end, thread);
        return binary_loop<form_compares>(code, result, compare, posvar, first, end, thread);
    }
    if (propvars) return binary_loop<form_vars>(code, result, compare, posvar, first, end, thread);
    return binary_loop<form_neither>(code, result, compare, posvar, first, end, thread);
}

}  // namespace

#define BINARY_KERNEL(name, code)                                                                          \
    int name(int32_t result, int64_t compare, uint8_t propcompares, uint8_t propvars, int32_t posvar,      \
             int64_t first, int64_t end, int32_t thread)                                                   \
    {                                                                                                      \
        return binary_kernel(code, result, compare, propcompares, propvars, posvar, first, end, thread);   \
    }
BINARY_KERNEL(cluster_measure_kulczynski, MEASURE_KULCZYNSKI)
BINARY_KERNEL(cluster_measure_anderberg, MEASURE_ANDERBERG)
BINARY_KERNEL(cluster_measure_matching, MEASURE_MATCHING)
BINARY_KERNEL(cluster_measure_jaccard, MEASURE_JACCARD)
BINARY_KERNEL(cluster_measure_russell, MEASURE_RUSSELL)
BINARY_KERNEL(cluster_measure_dice, MEASURE_DICE)
BINARY_KERNEL(cluster_measure_antidice, MEASURE_ANTIDICE)
BINARY_KERNEL(cluster_measure_rogers, MEASURE_ROGERS)
BINARY_KERNEL(cluster_measure_sneath, MEASURE_SNEATH)
BINARY_KERNEL(cluster_measure_ochiai, MEASURE_OCHIAI)
BINARY_KERNEL(cluster_measure_yule, MEASURE_YULE)
BINARY_KERNEL(cluster_measure_gower2, MEASURE_GOWER2)
BINARY_KERNEL(cluster_measure_pearson, MEASURE_PEARSON)
#undef BINARY_KERNEL

// Hamann is the matching coefficient made to run from -1 to 1: the matching
// pass stores s, a second pass over the same positions stores s * 2 - 1.
int cluster_measure_hamann(int32_t result, int64_t compare, uint8_t propcompares, uint8_t propvars, int32_t posvar,
                           int64_t first, int64_t end, int32_t thread)
{
    // The second pass reads back what this one stored, so a nonzero return must stop here, before
    // positions without a matching value get rescaled. Running it twice over a position would also
    // be wrong: 0.75 becomes 0.5, then 0.
    if (int rc = cluster_measure_matching(result, compare, propcompares, propvars, posvar, first, end, thread))
        return rc;
    return cl_measure_loop(posvar, first, end, thread, [&](int64_t obs, const char *) {
        cl_store(result, obs, cl_value(result, obs) * 2 - 1);
    });
}
