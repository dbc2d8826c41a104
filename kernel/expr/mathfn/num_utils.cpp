// The numeric utility functions, each with its own missing-value rules.
#include "kernel/expr/mathfn/num_utils.h"

#include <cmath>

#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/mathfn/sf_common.h"
#include "kernel/interp/core/macro_store.h"

using namespace sf;

namespace {

// The argument i (0 the first) of a stack-top kernel, and the slot of
// the last argument that receives the result.
inline double arg(const double *top, int i) { return top[-i]; }
// The deepest slot holds the last argument until it is overwritten, so a kernel must read that
// argument before storing its result.
inline double &last_slot(double *top, int n) { return top[-(n - 1)]; }

// Bounds ascending (equal neighbours allowed; missing bounds count as very
// large).
bool ascending(const double *top, int n)
{
    for (int i = 1; i + 1 < n; ++i) {
        const double a = arg(top, i), b = arg(top, i + 1);
        const bool am = missing(a), bm = missing(b);
        if (am && !bm) return false;
        if (!am && !bm && a > b) return false;
    }
    return true;
}

}  // namespace

void bif_autocode(double *top)
{
    const double x = arg(top, 0), n = arg(top, 1), x0 = arg(top, 2), x1 = arg(top, 3);
    double &out = last_slot(top, 4);
    // A missing n is very large, so n >= 1000 rejects it; !(n > 0) also catches a NaN.
    if (!(n > 0) || n >= 1000 || missing(x0) || missing(x1) || x0 >= x1) {
        out = DOT;
        return;
    }
    if (missing(x)) {
        out = x;
        return;
    }
    const double k = std::trunc(n), step = (x1 - x0) / n;
    if (k < 2) {
        out = x1;
        return;
    }
    // With n = 4 on 0 to 100 the loop tries 25, 50 and 75, so x = 60 gives 75. The last group
    // returns x1 itself, which also takes an x above x1.
    double b = x0;
    for (double i = 1; i <= k - 1; ++i) {
        b += step;
        if (x <= b) {
            out = b;
            return;
        }
    }
    out = x1;
}

void bif_max_min(double *top, int n, bool is_max)
{
    bool any = false;
    double r = DOT;
    for (int i = 0; i < n; ++i) {
        const double v = arg(top, i);
        if (missing(v)) continue;
        // Without the any flag the starting "." would beat every number in a maximum.
        if (!any || (is_max ? v > r : v < r)) r = v;
        any = true;
    }
    last_slot(top, n) = any ? r : DOT;
}

void bif_mod(double *top)
{
    const double x = arg(top, 0), y = arg(top, 1);
    double &out = last_slot(top, 2);
    if (missing(y) || missing(x) || y <= 0) {
        out = DOT;
        return;
    }
    // Flooring keeps the result non-negative: x = -7, y = 3 gives -7 + 9 = 2. Rounding in the
    // quotient can leave r just below 0, hence the added y.
    double r = x - y * std::floor(x / y);
    if (r < 0) r += y;
    out = r;
}

double bif_reldif(double x, double y, bool since_v8)
{
    // Tested before the missing check, so two equal missing values give 0 instead of ".".
    if (since_v8 && x == y) return 0;
    if (missing(x) || missing(y)) return DOT;
    return std::fabs(x - y) / (std::fabs(y) + 1);
}

double bif_replay()
{
    // The local macro 0 of the running level: the text after the program's name.
    const char *text = mac_value("_0");
    if (!text) return 1;
    while (*text == ' ' || *text == '\t') ++text;
    if (!*text || *text == ',') return 1;
    return 0;
}

double bif_inrange(double z, double a, double b)
{
    // Must come first: with b missing, a missing z would pass both bound tests.
    if (missing(z)) return 0;
    if (!missing(a) && z < a) return 0;
    if (!missing(b) && z > b) return 0;
    return 1;
}

void bif_cond(double *top, int n)
{
    const double x = arg(top, 0);
    double r;
    // With three arguments a missing x reaches the comparison, is not 0, and selects the second
    // argument.
    if (n == 4 && missing(x)) r = arg(top, 3);
    else r = x == 0 ? arg(top, 2) : arg(top, 1);
    last_slot(top, n) = r;
}

void bif_recode(double *top, int n)
{
    const double x = arg(top, 0);
    double &out = last_slot(top, n);
    if (missing(x)) {
        out = x;
        return;
    }
    if (!ascending(top, n)) {
        out = DOT;
        return;
    }
    // Bounds 10, 20, 30 turn 15 into 20; 35 passes them all and gets the last bound, 30.
    for (int i = 1; i < n; ++i) {
        const double b = arg(top, i);
        if (x <= b) {
            out = b;
            return;
        }
    }
    out = arg(top, n - 1);
}

void bif_irecode(double *top, int n)
{
    const double x = arg(top, 0);
    double &out = last_slot(top, n);
    if (missing(x) || !ascending(top, n)) {
        out = DOT;
        return;
    }
    int count = 0;
    // Counts the bounds strictly below x: with 10, 20, 30, x = 20 gives 1. Stopping at the first
    // failure relies on the ascending check.
    for (int i = 1; i < n; ++i) {
        if (x > arg(top, i)) ++count;
        else break;
    }
    out = count;
}

void bif_inlist(double *top, int n)
{
    const double z = arg(top, 0);
    double r = 0;
    // Plain equality with no missing test, so a missing z matches an equal missing value in the
    // list.
    for (int i = 1; i < n && r == 0; ++i)
        if (z == arg(top, i)) r = 1;
    last_slot(top, n) = r;
}

double bif_clip(double x, double a, double b)
{
    if (missing(x)) return x;
    const bool am = missing(a), bm = missing(b);
    if (am && bm) return x;
    if (!am && !bm && a > b) return DOT;
    if (bm) return std::fmax(x, a);
    if (am) return std::fmin(x, b);
    return a > x ? a : std::fmin(x, b);
}

double bif_chop(double x, double eps)
{
    if (missing(x)) return x;
    if (missing(eps) || eps < 0) return DOT;
    const double r = bif_round(x, 1), d = r - x;
    // Both tests are strict, so eps = 0 changes nothing. With eps = 0.01, x = 2.999 lies 0.001
    // from 3 and becomes 3.
    if ((d > 0 && d < eps) || (d < 0 && -eps < d)) return r;
    return x;
}
