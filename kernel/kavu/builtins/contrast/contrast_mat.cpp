// Contrast matrix builders (see the header).
#include "kernel/kavu/builtins/contrast/contrast_mat.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"

namespace {

// Ordinary numbers lie below this value, so tests here are written !(x < M), which also catches a
// NaN.
constexpr double M = MATH_MISSING;

// A null flag array means that no level is flagged, so callers can pass their optional arrays
// straight through.
bool flagged(const uint8_t *f, int32_t i) { return f && f[i]; }

// The rows x k result, every element 0 (950 when it cannot be made).
int new_result(KavuValue **out, int32_t rows, int32_t k, double **data)
{
    KavuValue *v = kv_new_matrix(KV_REAL, static_cast<uint64_t>(rows), static_cast<uint64_t>(k));
    if (!v) return 950;
    *data = kv_real(v);
    // The builders rely on this zero fill: they write just the nonzero entries, and a level that
    // is skipped keeps its row of zeros. The product is taken in 64 bits because rows * k can
    // exceed the int32 range.
    for (int64_t e = 0; e < static_cast<int64_t>(rows) * k; ++e) (*data)[e] = 0;
    *out = v;
    return 0;
}

// Counts the rows and makes the zero result; nonzero: the code to return.
int start(KavuValue **out, int32_t k, const uint8_t *omit, int32_t base, bool drop, int32_t *rows, double **data)
{
    // A refused count comes back negated, so -322 turns into the return code 322; *out is then
    // left untouched.
    const int n = contrast_count_rows(k, omit, base, drop);
    if (n < 0) return -n;
    *rows = n;
    return new_result(out, n, k, data);
}

void fill_missing(double *d, int32_t rows, int32_t k)
{
    for (int64_t e = 0; e < static_cast<int64_t>(rows) * k; ++e) d[e] = M;
}

// The biased exponent field of the double, with the sign bit masked off: 1.0 and -1.0 both give
// 1023, and 0 gives 0.
int exponent(double x) { return static_cast<int>((std::bit_cast<uint64_t>(x) >> 52) & 0x7FF); }

// A sum with its rounding losses kept apart and added at the end.
struct CompSum {
    double s = 0, c = 0;
    void add(double x)
    {
        const double t = s + x;
        // The operand with the larger exponent must be the one t is subtracted from, or the lost
        // low bits are not recovered. With s = 1e16 and x = 1, t stays 1e16 and c gains (s - t) +
        // x = 1; adding -1e16 next leaves s = 0 and c = 1, so value() is the exact 1.
        c += exponent(x) > exponent(s) ? (x - t) + s : (s - t) + x;
        s = t;
    }
    double value() const { return s + c; }
};

}  // namespace

// The builders size their result with this count, so their row loops must pass over the same
// levels: the omitted ones and, with drop, the base.
int contrast_count_rows(int32_t k, const uint8_t *omit, int32_t base, bool drop)
{
    if (k < 0) {
        err_print("internal coding error: invalid dimension\n");
        return -9999;
    }
    if (base < -1) {
        err_print("internal coding error: base < -1\n");
        return -9999;
    }
    if (base >= k) {
        err_print("internal coding error: base index too big\n");
        return -9999;
    }
    int32_t rows;
    if (omit) {
        rows = k;
        for (int32_t i = 0; i < k; ++i)
            if (omit[i]) --rows;
        // An omitted base has already been taken off above and must not be taken off twice. With k
        // = 4, level index 2 omitted and base 0 dropped, 4 - 1 - 1 = 2 rows remain.
        if (drop && base >= 0 && !omit[base]) --rows;
        if (drop && base == -1 && k == 1) rows = 0;
    } else {
        rows = drop ? k - 1 : k;
    }
    // This also catches k = 0 with base -1, which passes the checks above.
    if (rows < 1) {
        err_print("invalid contrast;\n");
        err_print("factor with only one level not allowed\n");
        return -322;
    }
    return rows;
}

bool contrast_weights_unusable(const double *w, int32_t k)
{
    if (!w) return false;
    if (k <= 0) return true;
    // The scan covers the k levels without regard to skip flags, so a missing weight on a skipped
    // level still makes the builder's whole matrix missing.
    bool all_zero = true;
    for (int32_t i = 0; i < k; ++i) {
        if (!(w[i] < M)) return true;
        if (w[i] != 0) all_zero = false;
    }
    return all_zero;
}

int contrast_mat_levels(KavuValue **out, int32_t k, const uint8_t *omit, int32_t base)
{
    int32_t rows;
    double *d;
    if (int rc = start(out, k, omit, base, false, &rows, &d)) return rc;
    int32_t r = 0;
    // The row number r falls behind the level number i as soon as a level is omitted: k = 3 with
    // index 1 omitted gives the rows (1, 0, 0) and (0, 0, 1).
    for (int32_t i = 0; i < k; ++i)
        if (!flagged(omit, i)) d[static_cast<int64_t>(r++) * k + i] = 1;
    return 0;
}

int contrast_mat_1(KavuValue **out, int32_t k, const uint8_t *omit, const uint8_t *skip)
{
    int32_t rows;
    double *d;
    // The last level has nothing after it, so it is passed as the base whose row is dropped.
    if (int rc = start(out, k, omit, k - 1, true, &rows, &d)) return rc;
    int32_t r = 0;
    for (int32_t i = 0; i + 1 < k; ++i) {
        if (flagged(omit, i)) continue;
        // The row is claimed before the skip test because start() counted it from the omit flags
        // alone; testing first would shift the later rows up.
        double *row = d + static_cast<int64_t>(r++) * k;
        if (flagged(skip, i)) continue;
        // The partner is the nearest later level that takes part; an omitted level still
        // qualifies. With k = 4 and index 1 skipped, the rows are (1, 0, -1, 0), zeros and (0, 0,
        // 1, -1).
        int32_t next = i + 1;
        while (next < k && flagged(skip, next)) ++next;
        if (next == k) continue;
        row[i] = 1;
        row[next] = -1;
    }
    return 0;
}

int contrast_mat_2(KavuValue **out, int32_t k, const uint8_t *omit, const uint8_t *skip)
{
    int32_t rows;
    double *d;
    // The mirror image of contrast_mat_1: the first level has no predecessor, so its row is the
    // one dropped and the loop starts at 1.
    if (int rc = start(out, k, omit, 0, true, &rows, &d)) return rc;
    int32_t r = 0;
    for (int32_t i = 1; i < k; ++i) {
        if (flagged(omit, i)) continue;
        double *row = d + static_cast<int64_t>(r++) * k;
        if (flagged(skip, i)) continue;
        int32_t prev = i - 1;
        while (prev >= 0 && flagged(skip, prev)) --prev;
        // With the levels before i all skipped there is no partner, and the row stays zero.
        if (prev < 0) continue;
        row[prev] = -1;
        row[i] = 1;
    }
    return 0;
}

// Row j is the unit vector of level j minus the vector of shares w / W, so its entries sum to 0 up
// to rounding. Weights 1, 2, 1 give W = 4 and the first row (3/4, -1/2, -1/4).
int contrast_mat_weighted(KavuValue **out, int32_t k, const uint8_t *omit, const double *w, int32_t base,
                          const uint8_t *skip)
{
    int32_t rows;
    double *d;
    if (int rc = start(out, k, omit, base, false, &rows, &d)) return rc;
    if (contrast_weights_unusable(w, k)) {
        fill_missing(d, rows, k);
        return 0;
    }
    int32_t n = 0;
    double W = 0;
    // n and W cover the levels taking part, omitted ones included, since an omitted level still
    // counts in the mean.
    for (int32_t l = 0; l < k; ++l)
        if (!flagged(skip, l)) {
            ++n;
            W += w ? w[l] : 1;
        }
    int32_t r = 0;
    for (int32_t j = 0; j < k; ++j) {
        if (flagged(omit, j)) continue;
        double *row = d + static_cast<int64_t>(r++) * k;
        if (!skip) {
            if (!w) {
                for (int32_t l = 0; l < k; ++l) row[l] = -1.0 / k;
                row[j] = (k - 1.0) / k;
            } else {
                for (int32_t l = 0; l < k; ++l) row[l] = -w[l] / W;
                row[j] = (W - w[j]) / W;
            }
            continue;
        }
        // A lone remaining level equals its own mean, so there is nothing to compare and its row
        // stays zero.
        if (n <= 1 || skip[j]) continue;
        if (!w) {
            for (int32_t l = 0; l < k; ++l)
                if (!skip[l]) row[l] = -1.0 / n;
            row[j] = (n - 1.0) / n;
        } else {
            double others = 0;
            for (int32_t l = 0; l < k; ++l)
                if (!skip[l]) {
                    row[l] = -w[l] / W;
                    // The diagonal numerator is W - w[j], gathered here directly from the other
                    // participating levels.
                    if (l != j) others += w[l];
                }
            row[j] = others / W;
        }
    }
    return 0;
}

namespace {

// Rows of "each level minus the mean of the later (later = true) or the
// earlier levels": level i's row compares it with the levels in from..to.
int mean_of_side(KavuValue **out, int32_t k, const uint8_t *omit, const double *w, const uint8_t *skip, bool later)
{
    int32_t rows;
    double *d;
    // The level at the far end has an empty side (the last for later, the first for earlier), so
    // it serves as the dropped base and the loop below leaves it out.
    if (int rc = start(out, k, omit, later ? k - 1 : 0, true, &rows, &d)) return rc;
    if (contrast_weights_unusable(w, k)) {
        fill_missing(d, rows, k);
        return 0;
    }
    int32_t r = 0;
    for (int32_t i = later ? 0 : 1; later ? i + 1 < k : i < k; ++i) {
        if (flagged(omit, i)) continue;
        double *row = d + static_cast<int64_t>(r++) * k;
        if (flagged(skip, i)) continue;
        // The range is half open and excludes i. With k = 4 and equal weights, the later side
        // gives the first row (1, -1/3, -1/3, -1/3) and the third (0, 0, 1, -1).
        const int32_t from = later ? i + 1 : 0, to = later ? k : i;
        int32_t n = 0;
        double W = 0;
        for (int32_t l = from; l < to; ++l)
            if (!flagged(skip, l)) {
                ++n;
                W += w ? w[l] : 1;
            }
        // Nothing left to compare with (no level, or weights summing to
        // 0): a row of zeros.
        if (n == 0 || W == 0) continue;
        row[i] = 1;
        for (int32_t l = from; l < to; ++l)
            if (!flagged(skip, l)) row[l] = w ? -w[l] / W : -1.0 / n;
    }
    return 0;
}

}  // namespace

int contrast_mat_5(KavuValue **out, int32_t k, const uint8_t *omit, const double *w, const uint8_t *skip)
{
    return mean_of_side(out, k, omit, w, skip, true);
}

int contrast_mat_7(KavuValue **out, int32_t k, const uint8_t *omit, const double *w, const uint8_t *skip)
{
    return mean_of_side(out, k, omit, w, skip, false);
}

int contrast_mat_13(KavuValue **out, int32_t k, const uint8_t *omit, int32_t base, const uint8_t *skip)
{
    int32_t rows;
    double *d;
    if (int rc = start(out, k, omit, base, true, &rows, &d)) return rc;
    // The row count is still validated by start() before this exit, so the zero matrix has the
    // normal size.
    if (base < 0 || flagged(skip, base)) return 0;
    int32_t r = 0;
    for (int32_t i = 0; i < k; ++i) {
        // The base is passed over without claiming a row, matching the count in start(). With k =
        // 3 and base 1 the rows are (1, -1, 0) and (0, -1, 1).
        if (i == base || flagged(omit, i)) continue;
        double *row = d + static_cast<int64_t>(r++) * k;
        if (flagged(skip, i)) continue;
        row[i] = 1;
        row[base] = -1;
    }
    return 0;
}

// Builds the polynomials by a three-term recurrence, each degree from the two before it,
// normalised so that the weighted mean of p_d squared is 1. Points 1, 2, 3 with equal weights give
// p_1 = (-1.225, 0, 1.225) and p_2 = (0.707, -1.414, 0.707); N_c is 3 for each point, so the rows
// are (-0.408, 0, 0.408) and (0.236, -0.471, 0.236).
int contrast_mat_poly(KavuValue **out, int32_t k, const int32_t *levels, const uint8_t *omit, const double *w,
                      const uint8_t *skip)
{
    int32_t rows;
    double *d;
    if (int rc = start(out, k, omit, k - 1, true, &rows, &d)) return rc;
    if (contrast_weights_unusable(w, k)) {
        fill_missing(d, rows, k);
        return 0;
    }
    // The levels taking part, c = 0 .. m - 1.
    std::vector<int32_t> at;
    for (int32_t i = 0; i < k; ++i)
        if (!flagged(skip, i)) at.push_back(i);
    const int32_t m = static_cast<int32_t>(at.size());
    // One point supports no polynomial of degree 1 or higher, so the zero matrix is returned.
    if (m < 2) return 0;

    // Work space: the points, the weights and the (m - 1) x m polynomial
    // values p_1 .. p_{m-1}.
    const uint64_t mm = static_cast<uint64_t>(m);
    double *x = static_cast<double *>(mem_alloc(mm * 8));
    double *om = x ? static_cast<double *>(mem_alloc(mm * 8)) : nullptr;
    double *p = om ? static_cast<double *>(mem_alloc((mm - 1) * mm * 8)) : nullptr;
    // The allocations are chained, so a null p stands for a failure of any of them. The result
    // already made is released too, leaving the caller nothing to free.
    if (!p) {
        if (x) mem_free(x);
        if (om) mem_free(om);
        kv_free_value(*out);
        *out = nullptr;
        err_report(909);
        return 909;
    }
    for (int32_t c = 0; c < m; ++c) {
        // Without level values the points close up over skipped levels: with index 1 of 4 skipped,
        // indices 0, 2 and 3 get the points 1, 2 and 3.
        x[c] = levels ? static_cast<double>(levels[at[static_cast<size_t>(c)]]) : c + 1.0;
        om[c] = w ? w[at[static_cast<size_t>(c)]] : 1;
    }
    CompSum total;
    for (int32_t c = 0; c < m; ++c) total.add(om[c]);
    const double S = total.value();
    bool usable = true;
    for (int32_t deg = 1; deg < m && usable; ++deg) {
        // p_0 is the constant 1 and is not stored, so degree d lies at row d - 1; a null p1 or p2
        // stands for p_0, or for no term at all at degree 1.
        const double *p1 = deg >= 2 ? p + static_cast<int64_t>(deg - 2) * m : nullptr;  // p_{d-1}
        const double *p2 = deg >= 3 ? p + static_cast<int64_t>(deg - 3) * m : nullptr;  // p_{d-2}
        CompSum a, b, v;
        for (int32_t c = 0; c < m; ++c) {
            const double q1 = p1 ? p1[c] : 1, q2 = deg == 1 ? 0 : (p2 ? p2[c] : 1);
            a.add(om[c] * x[c] * q1 * q1);
            b.add(om[c] * x[c] * q1 * q2);
            v.add(om[c] * x[c] * x[c] * q1 * q1);
        }
        // A is the mean of x weighted by p_{d-1} squared, and B the overlap of x p_{d-1} with
        // p_{d-2}. V is what remains of the mean square after both are removed, so dividing by its
        // root gives the new polynomial unit mean square.
        const double A = a.value() / S, B = deg == 1 ? 0 : b.value() / S;
        const double second = v.value() / S, V = second - A * A - B * B;
        // Repeated points leave no variance for the next degree: no
        // polynomial of that degree exists. V is then 0 up to the rounding
        // of the sums it is the difference of, so a V within that rounding
        // counts as not positive too.
        if (!(V > 1e-12 * std::fabs(second))) {
            usable = false;
            break;
        }
        const double D = std::sqrt(V);
        double *pd = p + static_cast<int64_t>(deg - 1) * m;
        for (int32_t c = 0; c < m; ++c) {
            const double q1 = p1 ? p1[c] : 1, q2 = deg == 1 ? 0 : (p2 ? p2[c] : 1);
            pd[c] = (x[c] * (1 / D) - A / D) * q1 - (B / D) * q2;
        }
    }
    // The whole matrix goes missing, not just the higher degrees, because N_c needs the values of
    // every degree.
    if (!usable) {
        fill_missing(d, rows, k);
    } else {
        for (int32_t c = 0; c < m; ++c) {
            CompSum nc;
            nc.add(1);
            for (int32_t deg = 1; deg < m; ++deg) {
                const double e = p[static_cast<int64_t>(deg - 1) * m + c];
                nc.add(e * e);
            }
            om[c] = nc.value();  // N_c (the weights are no longer needed)
        }
        int32_t deg = 1, r = 0;
        for (int32_t t = 0; t + 1 < k && deg < m; ++t) {
            if (flagged(skip, t)) continue;
            if (!flagged(omit, t)) {
                double *row = d + static_cast<int64_t>(r++) * k;
                const double *pd = p + static_cast<int64_t>(deg - 1) * m;
                for (int32_t c = 0; c < m; ++c) row[at[static_cast<size_t>(c)]] = pd[c] / om[c];
            }
            // An omitted level uses up its degree without writing a row, so the other levels keep
            // theirs: k = 4 with index 1 omitted gives degrees 1 and 3.
            ++deg;
        }
    }
    mem_free(x);
    mem_free(om);
    mem_free(p);
    return 0;
}
