// Series for the time-series library: chebyeval() (Clenshaw),
// _hypergeometricseries_u() (ratios of Gaussian hypergeometric series over
// a range of shifts), fracdiff() and arfimaacf_u() (fractional
// differencing, ARFIMA autocovariances) and _toeplitzscale_u() (the
// Levinson-Durbin recursion applied to data columns).
#include <cmath>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg_work.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_complex.h"

namespace {

constexpr double M = MATH_MISSING;
constexpr double EPS = 0x1p-52;
constexpr double TINY = 0x1p-1022;

bool is_vector(const KavuValue *v) { return v->rows == 1 || v->cols == 1; }
// The upper test catches missing codes, which are finite numbers from M upward.
bool bad(double x) { return !std::isfinite(x) || x >= M; }
// True for missing codes, NaN and plus infinity, but not for minus infinity; code that must refuse
// that as well calls std::isfinite().
bool miss(double x) { return !(x < M); }
// Halves go up: 2.5 gives 3 and -2.5 gives -2.
double round_whole(double x) { return std::floor(x + 0.5); }

// ---- chebyeval()

void kbi_chebyeval(int32_t n, int32_t)
{
    kv_vm.running_builtin = "chebyeval()";
    if (n != 4) return kbi_fail(3001);
    KavuValue *c = kv_arg(n, 1), *a = kv_arg(n, 2), *b = kv_arg(n, 3), *x = kv_arg(n, 4);
    for (KavuValue *p : {c, a, b, x}) {
        if (int rc = kbi_need_value(p)) return kbi_fail(rc);
        if (int rc = kbi_need_real(p)) return kbi_fail(rc);
    }
    if (a->rows != 1 || a->cols != 1 || b->rows != 1 || c->rows != 1) return kbi_fail(3204);
    if (c->cols < 1 || x->rows * x->cols < 1 || b->cols < 1) return kbi_fail(3200);
    for (KavuValue *p : {c, a, b, x})
        if (int rc = kbi_prepare(p)) return kbi_fail(rc);
    KavuValue *y = kv_new_matrix(KV_REAL, static_cast<uint64_t>(x->rows), static_cast<uint64_t>(x->cols));
    if (!y) return;
    const int64_t m = c->cols, count = x->rows * x->cols;
    std::vector<double> cf(static_cast<size_t>(m));
    // A missing coefficient or an empty interval is no error: each element of the result becomes
    // ".".
    bool usable = true;
    for (int64_t j = 0; j < m; ++j) {
        cf[static_cast<size_t>(j)] = kbi_real_flat(c, j);
        if (miss(cf[static_cast<size_t>(j)])) usable = false;
    }
    const double lo = kbi_real_flat(a, 0), hi = kbi_real_flat(b, 0);
    if (miss(lo) || miss(hi) || !(lo < hi)) usable = false;
    double *out = kv_real(y);
    for (int64_t k = 0; k < count; ++k) {
        const double xk = kbi_real_flat(x, k);
        // The second bound is negated so that a missing or NaN x fails it and gives ".".
        if (!usable || xk < lo || !(xk <= hi)) {
            out[k] = M;
            continue;
        }
        // Maps [lo, hi] onto [-1, 1]: with bounds 0 and 10, x = 7.5 gives t = 0.5.
        const double t = (2 * xk - lo - hi) / (hi - lo);
        double d = 0, dd = 0;
        // Clenshaw's recurrence runs from the highest coefficient down and never forms a
        // polynomial. For c = 2, 3, 4 and t = 0.5, d goes 4, then 7 with dd = 4.
        for (int64_t j = m - 1; j >= 1; --j) {
            const double next = 2 * t * d - dd + cf[static_cast<size_t>(j)];
            dd = d;
            d = next;
        }
        // The constant term enters halved: the example ends as 0.5 * 7 - 4 + 1 = 0.5, which equals
        // 2/2 + 3 * 0.5 + 4 * (-0.5).
        out[k] = t * d - dd + cf[0] / 2;
    }
    kv_builtin_return(n, y);
}

// ---- _hypergeometricseries_u()

struct hyper_job {
    double a0, b0, tol;
    int64_t lo, hi, maxiter;
    bool complex;
    int64_t n;
    const double *zr, *zi;  // z's planes (zi null for real z)
};

// The series at the top shift into the last row (re/im planes of F, w rows).
// False on failure.
bool hyper_top(const hyper_job &j, double *fr, double *fi, int64_t w)
{
    // With a = hi + a0 and b = hi + b0 the sum is a/b + a(a+1)/(b(b+1)) z + ..., so each term is
    // the one before times z and the next ratio.
    double a = static_cast<double>(j.hi) + j.a0, b = static_cast<double>(j.hi) + j.b0;
    if (b - a <= 0 || std::fabs(b) < TINY) return false;
    const int64_t n = j.n;
    std::vector<double> tr(static_cast<size_t>(n)), ti(static_cast<size_t>(n), 0.0);
    std::vector<char> done(static_cast<size_t>(n), 0);
    // Rows run from shift lo to hi, so the top shift is row w - 1.
    double *sr = fr + (w - 1) * n, *si = fi ? fi + (w - 1) * n : nullptr;
    for (int64_t i = 0; i < n; ++i) {
        tr[static_cast<size_t>(i)] = a / b;
        sr[i] = a / b;
        if (si) si[i] = 0;
    }
    bool ok = false, ran_out = true;
    for (int64_t it = 0; it < j.maxiter; ++it) {
        a += 1;
        // A numerator that reaches 0 makes this and all later terms 0, so the sum is already
        // complete. From a = -3 this happens at the third step.
        if (std::fabs(a) < EPS) {
            ok = true;
            ran_out = false;
            break;
        }
        b += 1;
        // A zero denominator with a nonzero numerator has no finite term.
        if (std::fabs(b) < EPS) return false;
        const double q = a / b;
        bool all = true;
        for (int64_t i = 0; i < n; ++i) {
            // Elements converge at their own pace; a finished one keeps its sum while the others
            // go on.
            if (done[static_cast<size_t>(i)]) continue;
            double &r = tr[static_cast<size_t>(i)], &m = ti[static_cast<size_t>(i)];
            if (j.complex) {
                double pr, pi;
                kv_complex_mul(r, m, j.zr[i], j.zi[i], &pr, &pi);
                kv_complex_mul(pr, pi, q, 0, &r, &m);
                if (miss(r)) return false;
            } else {
                r = r * j.zr[i] * q;
                if (!std::isfinite(r)) return false;
            }
            // The term is compared with the sum before it is added, and EPS keeps the divisor
            // above 0 when that sum is 0. A complex element must pass in both parts.
            bool conv = std::fabs(r) / (std::fabs(sr[i]) + EPS) <= j.tol;
            if (j.complex) conv = conv && std::fabs(m) / (std::fabs(si[i]) + EPS) <= j.tol;
            sr[i] += r;
            if (si) si[i] += m;
            if (conv) done[static_cast<size_t>(i)] = 1;
            else all = false;
        }
        if (all) {
            ok = true;
            ran_out = false;
            break;
        }
    }
    // Reached when maxiter terms were not enough. ok is still false, so hyper_down() does not run
    // and the lower rows stay ".".
    if (ran_out) err_print("Gaussian hypergeometric series did not converge\n");
    // The row is stored conjugated. hyper_down() goes on with the conjugate of z, so this sign and
    // the -j.zi there must change together.
    if (si)
        for (int64_t i = 0; i < n; ++i) si[i] = -si[i];
    return ok;
}

// Fills the rows below the top shift by F(s) = (z F(s+1) + 1) a/b, where a and b belong to shift
// s, which saves summing a series for each row. It needs the top row finished; with w = 1 there is
// nothing to do.
bool hyper_down(const hyper_job &j, double *fr, double *fi, int64_t w)
{
    double a = static_cast<double>(j.hi) + j.a0, b = static_cast<double>(j.hi) + j.b0;
    const int64_t n = j.n;
    for (int64_t r = w - 2; r >= 0; --r) {
        a -= 1;
        b -= 1;
        if (std::fabs(b) < TINY) return false;
        const double q = a / b;
        for (int64_t i = 0; i < n; ++i) {
            const int64_t k = r * n + i, up = k + n;
            if (!j.complex) {
                // For example, 0.8 in the row above the shift, z = 0.5, a = 1 and b = 2 give (0.4
                // + 1) * 0.5 = 0.7.
                const double v = (j.zr[i] * fr[up] + 1) * q;
                if (!std::isfinite(v)) {
                    fr[k] = M;
                    return false;
                }
                fr[k] = v;
                continue;
            }
            double pr, pi;
            kv_complex_mul(fr[up], fi[up], j.zr[i], -j.zi[i], &pr, &pi);
            if (miss(pr)) return false;
            kv_complex_mul(pr + 1, pi, q, 0, &fr[k], &fi[k]);
            if (miss(fr[k])) return false;
        }
    }
    return true;
}

// Writes the series into F, one row per shift and one column per element of z, and returns 0, or 1
// when a row could not be computed. Arguments 6 and 7 optionally replace the tolerance and the
// iteration limit.
void kbi_hypergeometricseries(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_hypergeometricseries_u()";
    if (n < 5 || n > 7) return kbi_fail(3001);
    KavuValue *mr = kv_arg(n, 1), *a0 = kv_arg(n, 2), *b0 = kv_arg(n, 3), *z = kv_arg(n, 4), *F = kv_arg(n, 5);
    for (KavuValue *p : {mr, a0, b0, z, F})
        if (int rc = kbi_need_value(p)) return kbi_fail(rc);
    if (int rc = kbi_need_real(mr)) return kbi_fail(rc);
    if (!is_vector(mr)) return kbi_fail(3201);
    if (mr->rows * mr->cols != 2) return kbi_fail(3200);
    for (KavuValue *p : {a0, b0}) {
        if (int rc = kbi_need_real(p)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(p)) return kbi_fail(rc);
    }
    if (int rc = kbi_need_numeric(z)) return kbi_fail(rc);
    if (!is_vector(z)) return kbi_fail(3201);
    if (int rc = kbi_need_numeric(F)) return kbi_fail(rc);
    if (int rc = kbi_need_array(F)) return kbi_fail(rc);
    // z is read after F is reshaped: the same variable is refused.
    if (F == z) return kbi_fail(3002);
    hyper_job j{};
    j.tol = 0x1p-32;
    j.maxiter = 50000;
    if (n >= 6) {
        KavuValue *t = kv_arg(n, 6);
        if (int rc = kbi_need_value(t)) return kbi_fail(rc);
        if (int rc = kbi_need_real(t)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(t)) return kbi_fail(rc);
        j.tol = kbi_scalar_value(t);
        if (!(j.tol > 0 && j.tol < 1)) return kbi_fail(3300);
    }
    if (n == 7) {
        KavuValue *t = kv_arg(n, 7);
        if (int rc = kbi_need_value(t)) return kbi_fail(rc);
        if (int rc = kbi_need_real(t)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(t)) return kbi_fail(rc);
        const double m = round_whole(kbi_scalar_value(t));
        if (!(m >= 1 && m < M)) return kbi_fail(3300);
        // The cap keeps the conversion defined: a double above the int64_t range cannot be cast.
        j.maxiter = m > 9e18 ? INT64_MAX : static_cast<int64_t>(m);
    }
    for (KavuValue *p : {mr, a0, b0, z})
        if (int rc = kbi_prepare(p)) return kbi_fail(rc);
    const double e1 = round_whole(kbi_real_flat(mr, 0)), e2 = round_whole(kbi_real_flat(mr, 1));
    // Shifts must be whole numbers the rows can count.
    if (miss(e1) || miss(e2) || std::fabs(e1) > 1e15 || std::fabs(e2) > 1e15) return kbi_fail(3300);
    // The two ends may come in either order: 2.6 and -1 round to 3 and -1, so lo is -1, hi is 3
    // and F gets 5 rows.
    j.lo = static_cast<int64_t>(e1 < e2 ? e1 : e2);
    j.hi = static_cast<int64_t>(e1 < e2 ? e2 : e1);
    j.a0 = kbi_scalar_value(a0);
    j.b0 = kbi_scalar_value(b0);
    const int64_t w = j.hi - j.lo + 1;
    j.n = z->rows * z->cols;
    j.complex = z->eltype == KV_COMPLEX;
    std::vector<double> zr(static_cast<size_t>(j.n)), zi(j.complex ? static_cast<size_t>(j.n) : 0);
    for (int64_t i = 0; i < j.n; ++i) {
        if (j.complex) {
            zr[static_cast<size_t>(i)] = kv_real(z)[i];
            // The imaginary plane follows the whole real plane, n elements further on.
            zi[static_cast<size_t>(i)] = kv_real(z)[j.n + i];
        } else {
            zr[static_cast<size_t>(i)] = kbi_real_flat(z, i);
        }
    }
    j.zr = zr.data();
    j.zi = j.complex ? zi.data() : nullptr;
    if (F->eltype == KV_STRING) kv_free_strings(F);
    if (kv_value_reshape(F, z->eltype, 0, static_cast<uint64_t>(w), static_cast<uint64_t>(j.n))) return;
    double u = 0;
    if (j.n > 0) {
        // A failure part way leaves "." in the rows that were not reached.
        kbi_fill_missing(F);
        double *fr = kv_real(F), *fi = j.complex ? fr + w * j.n : nullptr;
        // The && keeps hyper_down() from building on a top row that failed.
        u = hyper_top(j, fr, fi, w) && hyper_down(j, fr, fi, w) ? 0 : 1;
    }
    kbi_return_real(n, u);
}

// ---- fracdiff()

void kbi_fracdiff(int32_t n, int32_t)
{
    kv_vm.running_builtin = "fracdiff()";
    if (n != 2) return kbi_fail(3001);
    KavuValue *x = kv_arg(n, 1), *dv = kv_arg(n, 2);
    for (KavuValue *p : {x, dv})
        if (int rc = kbi_need_value(p)) return kbi_fail(rc);
    if (int rc = kbi_need_real(x)) return kbi_fail(rc);
    if (x->cols != 1) return kbi_fail(3203);
    if (int rc = kbi_need_real(dv)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(dv)) return kbi_fail(rc);
    for (KavuValue *p : {x, dv})
        if (int rc = kbi_prepare(p)) return kbi_fail(rc);
    const double d = kbi_scalar_value(dv);
    if (miss(d)) {
        err_print("fractional difference parameter is missing\n");
        return kbi_fail(3351);
    }
    if (d >= 1 || d <= -1) {
        err_print("fractional difference parameter is out of range\n");
        return kbi_fail(3300);
    }
    const int64_t len = x->rows;
    KavuValue *y = kv_new_matrix(KV_REAL, static_cast<uint64_t>(len), 1);
    if (!y) return;
    double *out = kv_real(y);
    std::vector<double> xs(static_cast<size_t>(len));
    // xs keeps the input, because out is changed in place while later lags still need the original
    // values.
    for (int64_t t = 0; t < len; ++t) out[t] = xs[static_cast<size_t>(t)] = kbi_real_flat(x, t);
    // For d this close to 0 all lag weights vanish and the copy of x is the result.
    if (std::fabs(d) > EPS) {
        double w = 1;
        for (int64_t jj = 1; jj < len; ++jj) {
            // For d = 0.4 the weights are -0.4 and then -0.4 * 0.6 / 2 = -0.12, so x = 1, 2, 3
            // gives 1, 1.6 and 2.08.
            w = w * (static_cast<double>(jj) - 1 - d) / static_cast<double>(jj);
            if (!std::isfinite(w)) {
                kv_free_value(y);
                err_print("series is too long\n");
                return kbi_fail(3300);
            }
            // A sum that meets a missing x with a non-zero weight is ".":
            // a missing code must not enter it as a number.
            for (int64_t t = jj; t < len; ++t) {
                // An element that has become "." stays so for all later lags.
                if (miss(out[t])) continue;
                const double v = xs[static_cast<size_t>(t - jj)];
                if (miss(v)) {
                    if (w != 0) out[t] = M;
                    continue;
                }
                out[t] += w * v;
            }
        }
    }
    kv_builtin_return(n, y);
}

// ---- arfimaacf_u()

struct cplx {
    double re, im;
};

// Reads one element from the two planes; the imaginary one starts after rows * cols doubles.
cplx at(const KavuValue *v, int64_t k) { return {kv_real(const_cast<KavuValue *>(v))[k], kv_real(const_cast<KavuValue *>(v))[v->rows * v->cols + k]}; }

int complex_vector(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (v->eltype != KV_COMPLEX) return 3252;
    if (!is_vector(v)) return 3201;
    return kbi_need_array(v);
}

bool cmiss(const cplx &c) { return miss(c.re) || miss(c.im); }

// The autocovariances at lags 0..N into out: 0, a code, or -1 when a value
// is not real (or missing).
int arfima_acov(int64_t N, const KavuValue *rho, const KavuValue *psi, const KavuValue *H, const std::vector<double> &g,
                const KavuValue *zeta, double s2, double *out)
{
    const int64_t p = rho->rows * rho->cols;
    const int64_t plen = psi->rows * psi->cols;
    // psi is read as 2q + 1 centred weights. An empty psi gives q = 0 and Q = 1, so the loop over
    // k still runs once, without a weight.
    const int64_t q = plen > 0 ? (plen - 1) / 2 : 0, Q = 2 * q + 1;
    // G is the place in g for lag s = 0 and k = 0. With 13 elements and Q = 3 it is 10, and the
    // last element, 12, is used at k = 2.
    const int64_t G = static_cast<int64_t>(g.size()) - Q;
    const double limit = 0x1p-20;
    std::vector<cplx> A(static_cast<size_t>(p)), B(static_cast<size_t>(p));
    // A and B hold each rho to the powers 2p - 1 and 2p; they do not depend on the lag, so they
    // are computed once.
    if (p > 0) {
        for (int64_t j = 0; j < p; ++j) {
            const cplx r = at(rho, j);
            kv_complex_pow(r.re, r.im, static_cast<double>(2 * p - 1), 0, &A[static_cast<size_t>(j)].re,
                           &A[static_cast<size_t>(j)].im);
            kv_complex_pow(r.re, r.im, static_cast<double>(2 * p), 0, &B[static_cast<size_t>(j)].re,
                           &B[static_cast<size_t>(j)].im);
            if (cmiss(A[static_cast<size_t>(j)]) || cmiss(B[static_cast<size_t>(j)])) return 3351;
        }
        // These bounds keep both row numbers below inside H: r2 starts at N - 2p and reaches 2N +
        // 2q - 2p. For p = 1, q = 0 and N = 4, H needs 7 rows.
        if (H->rows < 2 * N + 2 * q - 2 * p + 1 || N < 2 * p) return 3200;
    }
    // The smallest index into g is G - N, at the last lag with k = 0.
    if (G < N) return 3200;
    const int64_t hc = H->cols, hn = H->rows * H->cols;
    const double *hd = kv_real(const_cast<KavuValue *>(H));
    for (int64_t s = 0; s <= N; ++s) {
        double sr = 0, si = 0;
        for (int64_t k = 0; k < Q; ++k) {
            const double gk = g[static_cast<size_t>(G - s + k)];
            // Without any rho a single pass adds the plain g term once for each k.
            const int64_t cols = p > 0 ? p : 1;
            for (int64_t j = 0; j < cols; ++j) {
                cplx t{gk, 0};
                if (p > 0) {
                    const int64_t r1 = (N - s + k) * hc + j, r2 = (N + 2 * q - 2 * p + s - k) * hc + j;
                    cplx m;
                    kv_complex_mul(hd[r1], hd[hn + r1], B[static_cast<size_t>(j)].re, B[static_cast<size_t>(j)].im,
                                   &m.re, &m.im);
                    if (cmiss(m)) return 3351;
                    t = {m.re + hd[r2] + A[static_cast<size_t>(j)].re, m.im + hd[hn + r2] + A[static_cast<size_t>(j)].im};
                    // The sum is made with ordinary additions, so overflow and missing codes are
                    // tested here explicitly.
                    if (bad(t.re) || bad(t.im)) return 3351;
                    kv_complex_mul(t.re, t.im, gk, 0, &t.re, &t.im);
                    if (cmiss(t)) return 3351;
                    const cplx z = at(zeta, j);
                    kv_complex_div(t.re, t.im, z.re, z.im, &t.re, &t.im);
                    if (cmiss(t)) return 3351;
                }
                if (q > 0) {
                    const cplx ps = at(psi, k);
                    kv_complex_mul(t.re, t.im, ps.re, ps.im, &t.re, &t.im);
                    if (cmiss(t)) return 3351;
                }
                sr += t.re;
                si += t.im;
                if (!std::isfinite(sr) || !std::isfinite(si)) return 3351;
            }
        }
        double v = M;
        if (!miss(sr) && !miss(si) && !miss(s2)) {
            const double re = s2 * sr, im = s2 * si;
            if (std::isfinite(re) && std::isfinite(im)) {
                v = re;
                // The imaginary parts should cancel; a remainder above 2^-20 means that the value
                // is not real, and it becomes ".".
                if (std::fabs(im) > limit) v = M;
            }
        }
        out[s] = v;
        // One unusable lag ends the work; the caller then sets the whole column to ".".
        if (miss(v)) return -1;
    }
    return 0;
}

// Returns a column of N + 1 autocovariances, lags 0 to N. The shapes of rho, H and zeta are
// matched here, while the sizes that depend on N are left to arfima_acov().
void kbi_arfimaacf(int32_t n, int32_t)
{
    kv_vm.running_builtin = "arfimaacf_u()";
    if (n != 7) return kbi_fail(3001);
    KavuValue *Nv = kv_arg(n, 1), *rho = kv_arg(n, 2), *psi = kv_arg(n, 3), *H = kv_arg(n, 4), *g = kv_arg(n, 5),
              *zeta = kv_arg(n, 6), *s2 = kv_arg(n, 7);
    if (int rc = kbi_need_value(Nv)) return kbi_fail(rc);
    if (int rc = kbi_need_real(Nv)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(Nv)) return kbi_fail(rc);
    if (int rc = complex_vector(rho)) return kbi_fail(rc);
    if (int rc = complex_vector(psi)) return kbi_fail(rc);
    if (int rc = kbi_need_value(H)) return kbi_fail(rc);
    if (H->eltype != KV_COMPLEX) return kbi_fail(3252);
    if (int rc = kbi_need_array(H)) return kbi_fail(rc);
    const int64_t p = rho->rows * rho->cols;
    if (p > 0 && (H->rows < 1 || H->cols != p)) return kbi_fail(3200);
    if (int rc = kbi_need_value(g)) return kbi_fail(rc);
    if (int rc = kbi_need_real(g)) return kbi_fail(rc);
    if (!is_vector(g)) return kbi_fail(3201);
    if (int rc = kbi_need_array(g)) return kbi_fail(rc);
    if (g->rows * g->cols == 0) return kbi_fail(3200);
    if (int rc = complex_vector(zeta)) return kbi_fail(rc);
    if (p > 0 && zeta->rows * zeta->cols != p) return kbi_fail(3200);
    if (int rc = kbi_need_value(s2)) return kbi_fail(rc);
    if (int rc = kbi_need_real(s2)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(s2)) return kbi_fail(rc);
    if (int rc = kbi_prepare(Nv)) return kbi_fail(rc);
    if (int rc = kbi_prepare(s2)) return kbi_fail(rc);
    const double nd = std::trunc(kbi_scalar_value(Nv));
    // A lag count that is missing, negative or beyond memory is refused.
    if (!(nd >= 0 && nd < 1099511627775.0)) return kbi_fail(3300);
    const int64_t N = static_cast<int64_t>(nd);
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(N + 1), 1);
    if (!r) return;
    double *out = kv_real(r);
    for (int64_t s = 0; s <= N; ++s) out[s] = 0;
    const double sigma2 = kbi_scalar_value(s2);
    // With a variance of 0 every autocovariance is the 0 already stored, so the series are not
    // evaluated.
    if (sigma2 != 0) {
        std::vector<double> gv(static_cast<size_t>(g->rows * g->cols));
        for (size_t k = 0; k < gv.size(); ++k) gv[k] = kv_real(g)[k];
        const int rc = arfima_acov(N, rho, psi, H, gv, zeta, sigma2, out);
        // A positive code is a real error, so the result is released. A negative one still returns
        // a column, all ".".
        if (rc > 0) {
            kv_free_value(r);
            return kbi_fail(rc);
        }
        if (rc < 0)
            for (int64_t s = 0; s <= N; ++s) out[s] = M;
    }
    kv_builtin_return(n, r);
}

// ---- _toeplitzscale_u()

enum class lev { ok, failed, error };

// Runs the Levinson-Durbin recursion on the autocovariances gam and applies it to each column of
// Y. It returns one-step predictions when the first argument is nonzero, else the prediction
// errors, which are divided by their standard deviation unless vout takes the variances.
void kbi_toeplitzscale(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_toeplitzscale_u()";
    if (n < 3 || n > 5) return kbi_fail(3001);
    KavuValue *pv = kv_arg(n, 1), *gam = kv_arg(n, 2), *Y = kv_arg(n, 3);
    KavuValue *vout = n >= 4 ? kv_arg(n, 4) : nullptr, *ld = n == 5 ? kv_arg(n, 5) : nullptr;
    if (int rc = kbi_need_value(pv)) return kbi_fail(rc);
    if (int rc = kbi_need_real(pv)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(pv)) return kbi_fail(rc);
    if (int rc = kbi_need_real(gam)) return kbi_fail(rc);
    if (int rc = kbi_need_value(gam)) return kbi_fail(rc);
    if (gam->rows < 1 || gam->cols != 1) return kbi_fail(3200);
    if (int rc = kbi_need_real(Y)) return kbi_fail(rc);
    if (int rc = kbi_need_value(Y)) return kbi_fail(rc);
    if (Y->rows < gam->rows - 1) return kbi_fail(3200);
    const int64_t rows = Y->rows, cols = Y->cols;
    for (KavuValue *p : {pv, gam, Y})
        if (int rc = kbi_prepare(p)) return kbi_fail(rc);
    // The outputs are written last: the same variable as an input is
    // refused rather than read after it changed.
    for (KavuValue *o : {vout, ld})
        if (o && (o == gam || o == Y || o == pv)) return kbi_fail(3002);
    if (vout) {
        if (int rc = kbi_need_real(vout)) return kbi_fail(rc);
        if (int rc = kbi_need_value(vout)) return kbi_fail(rc);
        // A vout that already has the right shape is filled in place and may be a view; otherwise
        // it is rebuilt, which needs a true array.
        if (!(vout->rows == rows && vout->cols == 1)) {
            if (int rc = kbi_need_array(vout)) return kbi_fail(rc);
            if (kbi_make_output(vout, rows, 1)) return;
        }
    }
    if (ld) {
        if (int rc = kbi_need_scalar(ld)) return kbi_fail(rc);
        if (int rc = kbi_need_real(ld)) return kbi_fail(rc);
        if (int rc = kbi_need_array(ld)) return kbi_fail(rc);
        // Set first, so that every failure leaves "." in the log-determinant.
        kv_real(ld)[0] = M;
    }
    const double pd = kbi_scalar_value(pv);
    const bool pred = pd != 0;
    KavuValue *R = kv_new_matrix(KV_REAL, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
    if (!R) return;
    if (rows == 0 || cols == 0) {
        kv_builtin_return(n, R);
        return;
    }
    double *r = kv_real(R);
    for (int64_t k = 0; k < rows * cols; ++k) r[k] = M;
    const int64_t glen = gam->rows;
    // Autocovariances beyond the end of gam count as 0, so gam may be shorter than Y.
    auto gamma = [&](int64_t k) { return k < glen ? kbi_real_flat(gam, k) : 0.0; };
    auto y = [&](int64_t t, int64_t j) { return kbi_real_at(Y, t, j); };
    // w[t] is the prediction variance of row t, and phi[l] is the current coefficient for lag l +
    // 1.
    std::vector<double> w(static_cast<size_t>(rows), 0.0), phi(static_cast<size_t>(rows), 0.0),
        next(static_cast<size_t>(rows), 0.0);
    double D = 0;
    int code = 0;
    lev st = lev::ok;
    // The lambda is called on the spot, so that a return inside nested loops ends the recursion
    // and falls through to the common handling of st.
    [&] {
        const double g0 = gamma(0);
        // A variance that is not positive is the recursion's failure, with
        // or without the log-determinant.
        if (miss(g0) || !(g0 > 0)) {
            st = lev::failed;
            return;
        }
        w[0] = g0;
        if (ld) D = std::log(g0);
        const double g1 = gamma(1);
        if (miss(g1)) {
            st = lev::failed;
            return;
        }
        phi[0] = g1 / w[0];
        for (int64_t j = 0; j < cols; ++j) {
            const double v = y(0, j);
            if (miss(v)) {
                st = lev::error;
                code = 3351;
                return;
            }
            // The first row has no past, so its prediction is 0 and its error is the value itself.
            r[j] = pred ? 0 : v;
        }
        for (int64_t t = 1; t < rows; ++t) {
            // phi[t-1] is the newest partial autocorrelation; at 1 or more in size the next
            // variance would not be positive. NaN fails the negated test as well.
            if (!(std::fabs(phi[static_cast<size_t>(t - 1)]) < 1)) {
                st = lev::failed;
                return;
            }
            // For gam = 2, 1 phi[0] is 0.5 and the second variance is (1 - 0.25) * 2 = 1.5.
            const double wt = (1 - bif_pow(phi[static_cast<size_t>(t - 1)], 2)) * w[static_cast<size_t>(t - 1)];
            if (!std::isfinite(wt) || miss(wt)) {
                st = lev::failed;
                return;
            }
            w[static_cast<size_t>(t)] = wt;
            if (ld) {
                if (!(wt > 0)) {
                    st = lev::failed;
                    return;
                }
                // The determinant of the Toeplitz matrix is the product of the variances: 2 * 1.5
                // = 3 in that example, which is 2 * 2 - 1 * 1. Summing logs avoids overflow in the
                // product.
                D += std::log(wt);
                if (!std::isfinite(D)) {
                    st = lev::failed;
                    return;
                }
            }
            for (int64_t j = 0; j < cols; ++j) {
                double P = 0;
                // Row k lies t - k steps back, so its coefficient is phi[t-1-k]; at t = 2 the sum
                // is y0 phi[1] + y1 phi[0].
                for (int64_t k = 0; k < t; ++k) P += y(k, j) * phi[static_cast<size_t>(t - 1 - k)];
                const double v = y(t, j);
                if (!std::isfinite(P) || miss(P) || miss(v)) {
                    st = lev::error;
                    code = 3351;
                    return;
                }
                r[t * cols + j] = pred ? P : v - P;
            }
            // The last row has no successor, so no further coefficients are needed.
            if (t < rows - 1) {
                const double o = gamma(t + 1);
                if (miss(o)) {
                    st = lev::failed;
                    return;
                }
                double S = 0;
                for (int64_t k = 1; k <= t; ++k) S += gamma(k) * phi[static_cast<size_t>(t - k)];
                if (!std::isfinite(S)) {
                    st = lev::error;
                    code = 3498;
                    return;
                }
                // With gam = 2, 1, 0 and t = 1, S is 0.5 and pt is (0 - 0.5) / 1.5 = -1/3; the
                // update then turns phi[0] from 0.5 into 2/3.
                const double pt = (o - S) / wt;
                if (!std::isfinite(pt)) {
                    st = lev::error;
                    code = 3498;
                    return;
                }
                for (int64_t l = 0; l < t; ++l) {
                    // next is needed because elements l and t - 1 - l use each other's old values;
                    // updating in place would mix old and new.
                    next[static_cast<size_t>(l)] = phi[static_cast<size_t>(l)] - pt * phi[static_cast<size_t>(t - 1 - l)];
                    if (!std::isfinite(next[static_cast<size_t>(l)])) {
                        st = lev::failed;
                        return;
                    }
                }
                for (int64_t l = 0; l < t; ++l) phi[static_cast<size_t>(l)] = next[static_cast<size_t>(l)];
                phi[static_cast<size_t>(t)] = pt;
            }
        }
    }();
    if (st == lev::error) {
        kv_free_value(R);
        return kbi_fail(code);
    }
    if (st == lev::failed) {
        // Only the first row is overwritten: a "." there marks the failure, and rows finished
        // before it keep their values.
        for (int64_t j = 0; j < cols; ++j) r[j] = M;
    } else {
        // The output arguments receive values only here, after the whole recursion has succeeded.
        if (ld) kv_real(ld)[0] = D;
        if (vout) {
            for (int64_t t = 0; t < rows; ++t) {
                // A view does not own a plain column of its own, so its elements go through
                // kv_view_put().
                if (vout->view) kv_view_put(vout, t, 0, w[static_cast<size_t>(t)]);
                else kv_real(vout)[t] = w[static_cast<size_t>(t)];
            }
        } else if (!pred) {
            // Neither the variances nor predictions were asked for, so each row is scaled to unit
            // variance: row t is divided by the root of w[t].
            for (int64_t t = 0; t < rows; ++t) {
                const double s = std::sqrt(w[static_cast<size_t>(t)]);
                for (int64_t j = 0; j < cols; ++j) r[t * cols + j] /= s;
            }
        }
    }
    kv_builtin_return(n, R);
}

}  // namespace

const KavuBuiltinImpl kbi_family_series[] = {
    {"chebyeval", kbi_chebyeval},
    {"_hypergeometricseries_u", kbi_hypergeometricseries},
    {"fracdiff", kbi_fracdiff},
    {"arfimaacf_u", kbi_arfimaacf},
    {"_toeplitzscale_u", kbi_toeplitzscale},
    {nullptr, nullptr},
};
