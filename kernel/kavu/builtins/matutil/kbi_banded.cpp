// Square banded matrices in band storage: R[ku + r - c, c] = A[r, c] for
// -kl <= c - r <= ku, an ordinary real (kl + ku + 1) x N matrix whose
// corner positions hold 0. Conversion, in-place transpose, trace, trace
// of a product, cross product, product, sum and difference.
//
// An element whose terms include a missing factor or summand is missing,
// and a result that is not finite is stored as missing, as the operators
// of the virtual machine do.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Runs the arithmetic of banded matrices directly on their diagonals, through a view that borrows
// a matrix's data and turns an index pair into a storage position. Each built-in first has its
// arguments checked into one or two such views, then allocates a zeroed result and loops over
// diagonals or rows inside the band. Missing values travel through a shared accumulator, and
// computed results are normalised just before they are returned. Transpose differs: it rewrites
// its argument's own storage and returns an empty matrix.
struct band {
    double *d = nullptr;
    int64_t n = 0, kl = 0, ku = 0;
    // Takes the diagonal c - r, not a storage row. at() makes no such test, so callers check here
    // or bound their loops first.
    bool has(int64_t off) const { return off >= -kl && off <= ku; }
    // Element A[r, c] for c - r inside the band.
    double &at(int64_t r, int64_t c) const { return d[(ku + r - c) * n + c]; }
};

// A bandwidth argument: 3102, 3204, 3253; its value truncated (missing
// stays missing, to fail the shape rule).
int width_arg(const KavuValue *v, double *w)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    const double x = kbi_scalar_value(v);
    *w = kbi_missing(x) ? x : std::trunc(x);
    return 0;
}

// The storage matrix of the three-argument forms: 3102, 3253 (complex) or
// 3251, 3103.
int storage_arg3(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (v->eltype == KV_COMPLEX) return 3253;
    if (v->eltype != KV_REAL) return 3251;
    return kbi_need_array(v);
}

// A storage matrix of the cross and six-argument forms: 3102, 3103, 3253.
int storage_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return kbi_need_real(v);
}

// Expects an already truncated width: 1.9 arrives as 1, and -0.5 as -0, which passes as 0. The
// upper limit keeps the later cast to int64_t in range, and with n = 0 no width passes, so
// matrices without columns are turned away here.
bool valid_width(double w, int64_t n) { return !kbi_missing(w) && w >= 0 && w < static_cast<double>(n); }

// Stores x, missing when it is not finite.
inline double stored(double x) { return std::isfinite(x) && x < MATH_MISSING ? x : MATH_MISSING; }

// Adds t to an accumulator that turns missing at a missing term and stays so.
inline void add_term(double &acc, double t, bool missing_term)
{
    // The early return makes missing sticky: a later ordinary term cannot bring the sum back to a
    // number.
    if (kbi_missing(acc)) return;
    acc = missing_term ? MATH_MISSING : acc + t;
}

// The zero fill is relied on twice: corner positions that no loop writes must read as 0, and the
// arithmetic built-ins add into the cells without initialising them. Callers return at once on
// null.
KavuValue *new_storage(int64_t rows, int64_t n)
{
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(rows), static_cast<uint64_t>(n));
    if (r) std::memset(r->data, 0, static_cast<size_t>(rows * n) * sizeof(double));
    return r;
}

// Takes a fully computed result, maps every cell through stored() and hands it over in place of
// the n arguments. Make and unmake do not come through here, so they copy values as they are.
void finish(int32_t n, KavuValue *r)
{
    double *d = kv_real(r);
    const int64_t m = r->rows * r->cols;
    for (int64_t k = 0; k < m; ++k) d[k] = stored(d[k]);
    kv_builtin_return(n, r);
}

// ---- three-argument forms

// Checks of make, unmake, transpose and trace; 0 with the band filled.
int three_args(int32_t n, band *b, bool make, bool unmake)
{
    KavuValue *R = kv_arg(n, 1);
    if (int rc = storage_arg3(R)) return rc;
    double kl = 0, ku = 0;
    if (int rc = width_arg(kv_arg(n, 2), &kl)) return rc;
    if (int rc = width_arg(kv_arg(n, 3), &ku)) return rc;
    if (kbi_break_pending()) return 1;
    const int64_t N = R->cols;
    // The same shape failure is reported as 3200 by make and unmake but as 3001 by trace and
    // transpose.
    const int shape_code = make || unmake ? 3200 : 3001;
    if (make) {
        if (N <= 0 || R->rows != N) return 3200;
    } else if (unmake && N <= 0) {
        return 3200;
    }
    if (!valid_width(kl, N) || !valid_width(ku, N)) return shape_code;
    b->kl = static_cast<int64_t>(kl);
    b->ku = static_cast<int64_t>(ku);
    b->n = N;
    // Make is exempt because its argument is the full N x N matrix, not band storage. The widths
    // must already be validated, as the expected row count is computed from them: kl = 1 and ku =
    // 2 require 4 rows.
    if (!make && R->rows != b->kl + b->ku + 1) return shape_code;
    // For make this points at the full matrix, so at() must not be used on that view; the caller
    // indexes it by rows instead.
    b->d = kv_real(R);
    return 0;
}

void kbi_make(int32_t n, int32_t)
{
    kv_vm.running_builtin = "SPMATbandedmake()";
    band b;
    if (int rc = three_args(n, &b, true, false)) return kbi_fail(rc);
    const double *A = b.d;
    band out{nullptr, b.n, b.kl, b.ku};
    KavuValue *R = new_storage(b.kl + b.ku + 1, b.n);
    if (!R) return;
    out.d = kv_real(R);
    // Walks one diagonal at a time, with r starting where the column reaches 0. For N = 4, ku = 1
    // and off = -1, r runs from 1 to 3 and fills storage row 2, columns 0 to 2; column 3 is a
    // corner and keeps its 0.
    for (int64_t off = b.ku; off >= -b.kl; --off)
        for (int64_t r = std::max<int64_t>(0, -off); r < b.n && r + off < b.n; ++r) out.at(r, r + off) = A[r * b.n + r + off];
    kv_builtin_return(n, R);
}

void kbi_unmake(int32_t n, int32_t)
{
    kv_vm.running_builtin = "SPMATbandedunmake()";
    band b;
    if (int rc = three_args(n, &b, false, true)) return kbi_fail(rc);
    // Here the storage allocator supplies a full N x N matrix, whose zero fill provides all
    // elements outside the band.
    KavuValue *A = new_storage(b.n, b.n);
    if (!A) return;
    double *a = kv_real(A);
    for (int64_t off = b.ku; off >= -b.kl; --off)
        for (int64_t r = std::max<int64_t>(0, -off); r < b.n && r + off < b.n; ++r) a[r * b.n + r + off] = b.at(r, r + off);
    kv_builtin_return(n, A);
}

void kbi_transpose(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_SPMATbandedtranspose()";
    band b;
    if (int rc = three_args(n, &b, false, false)) return kbi_fail(rc);
    // The last storage row. Transposing swaps the two widths, so their sum and the number of rows
    // stay the same, which is what allows the work to be done in place.
    const int64_t N = b.n, top = b.kl + b.ku;
    std::vector<double> work(static_cast<size_t>(N));
    double *d = b.d;
    // Row k of the old storage becomes row top - k shifted by ku - k.
    auto shifted = [&](const double *src, int64_t k, double *dst) {
        const int64_t s = b.ku - k;
        for (int64_t c = 0; c < N; ++c) {
            // With N = 4, kl = 0 and ku = 1, row 0 holding (0, a, b, c) has s = 1 and becomes (a,
            // b, c, 0) in row 1. Positions shifted in from outside get 0, and whatever the old
            // corners held is not carried over.
            const int64_t from = c + s;
            dst[c] = from >= 0 && from < N ? src[from] : 0.0;
        }
    };
    std::vector<double> tmp(static_cast<size_t>(N));
    // Exchanges rows from both ends inwards. With top = 2, the first step swaps rows 0 and 2 and
    // the second shifts row 1 onto itself.
    for (int64_t j = 0; j <= top - j; ++j) {
        const int64_t lo = j, hi = top - j;
        // Row hi is saved first because the next copy overwrites it, and its old contents are
        // still needed for row lo.
        std::memcpy(work.data(), d + hi * N, static_cast<size_t>(N) * sizeof(double));
        shifted(d + lo * N, lo, tmp.data());
        std::memcpy(d + hi * N, tmp.data(), static_cast<size_t>(N) * sizeof(double));
        if (lo != hi) {
            shifted(work.data(), hi, tmp.data());
            std::memcpy(d + lo * N, tmp.data(), static_cast<size_t>(N) * sizeof(double));
        }
    }
    // The caller gets a 0 x 0 result; the transpose is in argument 1, whose lower width is now the
    // old ku and whose upper width is the old kl.
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    if (e) kv_builtin_return(n, e);
}

void kbi_trace(int32_t n, int32_t)
{
    kv_vm.running_builtin = "SPMATbandedtrace()";
    band b;
    if (int rc = three_args(n, &b, false, false)) return kbi_fail(rc);
    double s = 0;
    // The diagonal lies in the band for every valid pair of widths, so no has() test is needed.
    for (int64_t c = 0; c < b.n; ++c) add_term(s, b.at(c, c), kbi_missing(b.at(c, c)));
    KavuValue *r = kv_new_real(stored(s));
    if (r) kv_builtin_return(n, r);
}

// ---- cross product A'A

void kbi_cross(int32_t n, int32_t)
{
    kv_vm.running_builtin = "SPMATbandedcross()";
    KavuValue *R = kv_arg(n, 1);
    if (int rc = storage_arg(R)) return kbi_fail(rc);
    double kl = 0, ku = 0;
    if (int rc = width_arg(kv_arg(n, 2), &kl)) return kbi_fail(rc);
    if (int rc = width_arg(kv_arg(n, 3), &ku)) return kbi_fail(rc);
    const int64_t N = R->cols;
    if (!valid_width(kl, N) || !valid_width(ku, N)) return kbi_fail(3001);
    band a{kv_real(R), N, static_cast<int64_t>(kl), static_cast<int64_t>(ku)};
    if (R->rows != a.kl + a.ku + 1) return kbi_fail(3001);
    // Row r of A reaches columns r - kl to r + ku, so two columns sharing a row are at most kl +
    // ku apart. With kl = 1 and ku = 2, k is 3 for N = 5 but is capped at 2 for N = 3.
    const int64_t k = std::min(a.kl + a.ku, N - 1);
    KavuValue *C = new_storage(2 * k + 1, N);
    if (!C) return;
    band c{kv_real(C), N, k, k};
    auto fail = [&] {
        kv_free_value(C);
        kv_vm.error_word = 1;
    };
    // Pass 1: r <= p <= q, both factors on or above the diagonal.
    for (int64_t r = 0; r < N; ++r) {
        if ((r & 1023) == 0 && kbi_break_pending()) return fail();
        // The three passes split each row's column pairs p <= q so that each pair is added once.
        // With kl = ku = 1 and r = 2, this pass takes (2,2), (2,3), (3,3), the second (1,1), and
        // the third (1,2), (1,3).
        for (int64_t p = r; p <= std::min(N - 1, r + a.ku); ++p)
            for (int64_t q = p; q <= std::min(N - 1, r + a.ku); ++q) {
                const double y = a.at(r, q);
                // Tested before x is read, so a zero here adds nothing whatever x holds.
                if (y == 0.0) continue;
                const double x = a.at(r, p);
                add_term(c.at(p, q), x * y, kbi_missing(x) || kbi_missing(y));
            }
    }
    // Pass 2: p <= q < r, both factors below the diagonal.
    for (int64_t r = 0; r < N; ++r) {
        if ((r & 1023) == 0 && kbi_break_pending()) return fail();
        for (int64_t p = std::max<int64_t>(0, r - a.kl); p < r; ++p) {
            const double x = a.at(r, p);
            if (x == 0.0) continue;
            for (int64_t q = p; q < r; ++q) {
                const double y = a.at(r, q);
                add_term(c.at(p, q), x * y, kbi_missing(x) || kbi_missing(y));
            }
        }
    }
    // Pass 3: p < r <= q.
    for (int64_t r = 0; r < N; ++r) {
        if ((r & 1023) == 0 && kbi_break_pending()) return fail();
        for (int64_t p = std::max<int64_t>(0, r - a.kl); p < r; ++p) {
            const double x = a.at(r, p);
            if (x == 0.0) continue;
            for (int64_t q = r; q <= std::min(N - 1, r + a.ku); ++q) {
                const double y = a.at(r, q);
                add_term(c.at(p, q), x * y, kbi_missing(x) || kbi_missing(y));
            }
        }
    }
    // The lower band mirrors the upper one.
    for (int64_t d = 1; d <= k; ++d)
        for (int64_t p = 0; p + d < N; ++p) c.at(p + d, p) = c.at(p, p + d);
    finish(n, C);
}

// ---- six-argument forms

int six_args(int32_t n, band *a, band *b)
{
    KavuValue *RA = kv_arg(n, 1), *RB = kv_arg(n, 4);
    // Holds kl and ku of the first matrix, then kl and ku of the second.
    double w[4];
    if (int rc = storage_arg(RA)) return rc;
    if (int rc = width_arg(kv_arg(n, 2), &w[0])) return rc;
    if (int rc = width_arg(kv_arg(n, 3), &w[1])) return rc;
    if (int rc = storage_arg(RB)) return rc;
    if (int rc = width_arg(kv_arg(n, 5), &w[2])) return rc;
    if (int rc = width_arg(kv_arg(n, 6), &w[3])) return rc;
    const int64_t N = RA->cols;
    if (RB->cols != N) return 3001;
    for (double x : w)
        if (!valid_width(x, N)) return 3001;
    *a = band{kv_real(RA), N, static_cast<int64_t>(w[0]), static_cast<int64_t>(w[1])};
    *b = band{kv_real(RB), N, static_cast<int64_t>(w[2]), static_cast<int64_t>(w[3])};
    if (RA->rows != a->kl + a->ku + 1 || RB->rows != b->kl + b->ku + 1) return 3001;
    return 0;
}

void kbi_tracemult(int32_t n, int32_t)
{
    kv_vm.running_builtin = "SPMATbandedtracemult()";
    band a, b;
    if (int rc = six_args(n, &a, &b)) return kbi_fail(rc);
    double s = 0;
    for (int64_t d = a.ku; d >= -a.kl; --d) {
        if (kbi_break_pending()) return;
        // The trace needs A[r, c] B[c, r], so diagonal d of A meets only diagonal -d of B. If A
        // has ku = 2 and B has kl = 1, d = 2 is skipped, and missing values on it do not affect
        // the result.
        if (!b.has(-d)) continue;
        for (int64_t r = std::max<int64_t>(0, -d); r < a.n && r + d < a.n; ++r) {
            const double x = a.at(r, r + d), y = b.at(r + d, r);
            add_term(s, x * y, kbi_missing(x) || kbi_missing(y));
        }
    }
    KavuValue *r = kv_new_real(stored(s));
    if (r) kv_builtin_return(n, r);
}

void kbi_mult(int32_t n, int32_t)
{
    kv_vm.running_builtin = "SPMATbandedmult()";
    band a, b;
    if (int rc = six_args(n, &a, &b)) return kbi_fail(rc);
    const int64_t N = a.n;
    // Offsets add under multiplication, so the widths do too, up to the widest diagonal an N x N
    // matrix has: 2 + 2 gives 3 for N = 4.
    band c{nullptr, N, std::min(a.kl + b.kl, N - 1), std::min(a.ku + b.ku, N - 1)};
    KavuValue *C = new_storage(c.kl + c.ku + 1, N);
    if (!C) return;
    c.d = kv_real(C);
    // The terms of one cell are added with the inner index falling as da falls. Floating-point
    // sums depend on this order, so changing the loops can alter the last digits.
    for (int64_t da = a.ku; da >= -a.kl; --da) {
        if (kbi_break_pending()) {
            kv_free_value(C);
            return;
        }
        for (int64_t db = b.ku; db >= -b.kl; --db) {
            const int64_t dc = da + db;
            // Only offsets cut off by the cap fail this test, such as 3 + 1 for N = 4, and those
            // diagonals have no elements inside the matrix.
            if (!c.has(dc)) continue;
            // C[r, r + dc] += A[r, r + da] B[r + da, r + dc], increasing column.
            for (int64_t r = 0; r < N; ++r) {
                const int64_t m = r + da, q = r + dc;
                if (m < 0 || m >= N || q < 0 || q >= N) continue;
                const double x = a.at(r, m), y = b.at(m, q);
                add_term(c.at(r, q), x * y, kbi_missing(x) || kbi_missing(y));
            }
        }
    }
    finish(n, C);
}

// Shared body of sum and difference; the caller sets the running built-in's name beforehand so
// that errors here are raised under it.
void plus_minus(int32_t n, bool minus)
{
    band a, b;
    if (int rc = six_args(n, &a, &b)) return kbi_fail(rc);
    const int64_t N = a.n;
    // The result must cover each diagonal that either operand has, hence the wider width on each
    // side.
    band c{nullptr, N, std::max(a.kl, b.kl), std::max(a.ku, b.ku)};
    KavuValue *C = new_storage(c.kl + c.ku + 1, N);
    if (!C) return;
    c.d = kv_real(C);
    for (int64_t d = c.ku; d >= -c.kl; --d) {
        if (kbi_break_pending()) {
            kv_free_value(C);
            return;
        }
        for (int64_t r = std::max<int64_t>(0, -d); r < N && r + d < N; ++r) {
            double &e = c.at(r, r + d);
            // A diagonal outside one operand's band counts as 0 there. If only B has d = 1, the
            // difference is 0 - y.
            if (a.has(d)) {
                const double x = a.at(r, r + d);
                add_term(e, x, kbi_missing(x));
            }
            if (b.has(d)) {
                const double y = b.at(r, r + d);
                // The missing test looks at y before the sign change, since a negated missing
                // value would compare as an ordinary large negative number.
                add_term(e, minus ? -y : y, kbi_missing(y));
            }
        }
    }
    finish(n, C);
}

void kbi_plus(int32_t n, int32_t)
{
    kv_vm.running_builtin = "SPMATbandedplus()";
    plus_minus(n, false);
}
void kbi_minus(int32_t n, int32_t)
{
    kv_vm.running_builtin = "SPMATbandedminus()";
    plus_minus(n, true);
}

}  // namespace

// The handlers read arguments 1 to 3 or 1 to 6 without testing n themselves, so the counts in each
// entry have to match what its handler reads. The null entry ends the table.
const KavuBuiltinImpl kbi_family_banded[] = {
    {"SPMATbandedmake", kbi_make, 3, 3},
    {"SPMATbandedunmake", kbi_unmake, 3, 3},
    {"_SPMATbandedtranspose", kbi_transpose, 3, 3},
    {"SPMATbandedtrace", kbi_trace, 3, 3},
    {"SPMATbandedtracemult", kbi_tracemult, 6, 6},
    {"SPMATbandedcross", kbi_cross, 3, 3},
    {"SPMATbandedmult", kbi_mult, 6, 6},
    {"SPMATbandedplus", kbi_plus, 6, 6},
    {"SPMATbandedminus", kbi_minus, 6, 6},
    {nullptr, nullptr},
};
