// The Cholesky factorisation and its triangular solves; see the header.
#include "kernel/matrix/matfn/chol_kernel.h"

#include <cmath>
#include <type_traits>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/break_poll.h"

// Factors a symmetric matrix in place and solves with the factor, with rounding, pivot test and
// skipping governed by a rule. The constants here are the rules; factor, forward and back hold the
// loops as templates on the summation, and with_sum turns the rule's run-time choice into that
// template argument. A caller factors first, then solves forward, then back, all over the same
// row-major array. Results depend on the order of the additions, so reordering a sum changes a
// caller's last digits.
const chol_rule chol_rule_regress = {chol_sum::compensated, chol_pivot::relative, 1.176836507e-16, false, true, true};
const chol_rule chol_rule_matexpr = {chol_sum::products_first, chol_pivot::relative, 1.176836407e-16, false, false,
                                     false};
const chol_rule chol_rule_density = {chol_sum::running, chol_pivot::positive_finite, 0.0, false, false, false};
const chol_rule chol_rule_manova = {chol_sum::products_compensated, chol_pivot::relative, 1.176836507e-16, false, true,
                                    true};
const chol_rule chol_rule_mgarch = {chol_sum::running, chol_pivot::positive, 0.0, true, false, false};

namespace {

bool break_polled(const chol_rule &r)
{
    // A rule without polling can't end with 1, so its solves return 0.
    if (!r.poll) return false;
    return interp_poll_break(winpoll.pollrate[1]) != 0;
}

// a - sum_{l = lo}^{hi - 1} prod(l), summed as S says.
template <chol_sum S, typename P>
inline double reduce(double a, int32_t lo, int32_t hi, P prod)
{
    if constexpr (S == chol_sum::compensated) {
        neumaier_sum s;
        s.add(a);
        for (int32_t l = lo; l < hi; ++l) s.add(-prod(l));
        return s.value();
    } else if constexpr (S == chol_sum::running) {
        double v = a;
        for (int32_t l = lo; l < hi; ++l) v -= prod(l);
        return v;
    } else if constexpr (S == chol_sum::products_compensated) {
        double s = 0, c = 0;
        for (int32_t l = lo; l < hi; ++l) neumaier_add(s, c, prod(l));
        // The true sum of the products is s + c, so a minus it is t plus the rounding error of a -
        // s, less c. Adding the two small terms to each other first keeps them from being lost
        // against t.
        const double t = a - s;
        return t + (neumaier_error(a, -s, t) - c);
    } else {
        double s = 0;
        for (int32_t l = lo; l < hi; ++l) s = s + prod(l);
        return a - s;
    }
}

// A NaN fails each of these tests, since its comparisons are false. For the relative test with j =
// 2, a_jj = 4 and tol = 1.176836507e-16, v must exceed 3 * 4 * tol, about 1.41e-15.
bool pivot_ok(double v, int32_t j, double ajj, const chol_rule &r)
{
    switch (r.pivot) {
    case chol_pivot::positive_finite: return v > 0 && std::isfinite(v);
    case chol_pivot::positive: return v > 0;
    case chol_pivot::relative: break;
    }
    return v > (j + 1) * ajj * r.tol;
}

// Column by column: the diagonal first, then the elements below it.
template <chol_sum S>
int factor(double *A, int64_t ld, int32_t n, const chol_rule &r)
{
    for (int32_t i = 0; i < n; ++i) {
        if (break_polled(r)) return 1;
        const double *Ai = A + i * ld;
        // Kept before the loop overwrites it with its root, because the relative pivot test needs
        // the diagonal as given.
        const double dii = Ai[i];
        if (r.skip_zero && dii == 0.0) continue;
        for (int32_t j = i; j < n; ++j) {
            if (break_polled(r)) return 1;
            double *Aj = A + j * ld;
            // Row j comes later than row i, so its diagonal is still the given one here. A skipped
            // variable's elements stay in the array and enter later sums, so they have no effect
            // only when they are 0.
            if (r.skip_zero && Aj[j] == 0.0) continue;
            const double v = reduce<S>(Aj[i], 0, i, [&](int32_t l) { return Ai[l] * Aj[l]; });
            if (j == i) {
                if (!pivot_ok(v, i, dii, r)) {
                    if (!r.zero_failed) return 506;
                    // The zeros make this column add nothing to the sums of later columns; the
                    // break still reaches the clearing of row i below.
                    for (int32_t k = i; k < n; ++k) A[k * ld + i] = 0.0;
                    break;
                }
                // Must precede the other rows of the column, which divide by it. For rows (4, 2)
                // and (2, 5) the column gives 2, then 2 / 2 = 1, and the next pivot is 5 - 1 = 4
                // with root 2.
                Aj[i] = std::sqrt(v);
            } else {
                Aj[i] = v / Ai[i];
            }
        }
        for (int32_t j = i + 1; j < n; ++j) A[i * ld + j] = 0.0;
    }
    return 0;
}

template <chol_sum S>
int forward(double *z, const double *b, const double *L, int64_t ld, int32_t n, const chol_rule &r)
{
    for (int32_t i = 0; i < n; ++i) {
        if (break_polled(r)) return 1;
        const double *Li = L + i * ld;
        if (r.skip_zero && Li[i] == 0.0) {
            z[i] = 0.0;
            continue;
        }
        // b[i] is read before z[i] is written, and the sum uses finished elements only, which is
        // why z and b may be one array.
        z[i] = reduce<S>(b[i], 0, i, [&](int32_t l) { return Li[l] * z[l]; }) / Li[i];
    }
    return 0;
}

template <chol_sum S>
int back(double *x, const double *z, const double *L, int64_t ld, int32_t n, const chol_rule &r)
{
    for (int32_t i = n - 1; i >= 0; --i) {
        if (break_polled(r)) return 1;
        const double lii = L[i * ld + i];
        if (r.skip_zero && lii == 0.0) {
            x[i] = 0.0;
            continue;
        }
        // Walks down column i of L, which is row i of L', from the last unknown to the first.
        // Without skip_zero a zero diagonal would be divided by.
        x[i] = reduce<S>(z[i], i + 1, n, [&](int32_t l) { return L[l * ld + i] * x[l]; }) / lii;
    }
    return 0;
}

// f(the summation as a compile-time constant).
template <typename F>
int with_sum(chol_sum sum, F f)
{
    switch (sum) {
    case chol_sum::compensated: return f(std::integral_constant<chol_sum, chol_sum::compensated>{});
    case chol_sum::running: return f(std::integral_constant<chol_sum, chol_sum::running>{});
    case chol_sum::products_compensated:
        return f(std::integral_constant<chol_sum, chol_sum::products_compensated>{});
    case chol_sum::products_first: break;
    }
    return f(std::integral_constant<chol_sum, chol_sum::products_first>{});
}

}  // namespace

int chol_factor(double *A, int64_t ld, int32_t n, const chol_rule &r)
{
    return with_sum(r.sum, [&](auto S) { return factor<S()>(A, ld, n, r); });
}

int chol_forward(double *z, const double *b, const double *L, int64_t ld, int32_t n, const chol_rule &r)
{
    return with_sum(r.sum, [&](auto S) { return forward<S()>(z, b, L, ld, n, r); });
}

int chol_back(double *x, const double *z, const double *L, int64_t ld, int32_t n, const chol_rule &r)
{
    return with_sum(r.sum, [&](auto S) { return back<S()>(x, z, L, ld, n, r); });
}

double chol_log_det(const double *L, int64_t ld, int32_t n)
{
    double s = 0;
    // Diagonals 2 and 2 give 2 * (ln 2 + ln 2) = ln 16, the determinant of the matrix with rows
    // (4, 2) and (2, 5).
    for (int32_t i = 0; i < n; ++i) s += std::log(L[i * ld + i]);
    return 2 * s;
}
