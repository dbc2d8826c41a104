// The per-observation multivariate t log-likelihood of the diagonal-vech
// GARCH model: _dvech_nogaps_tdist_u() keeps every outer product and every
// conditional covariance of the sample in two k x (k T) matrices,
// _dvech_gapsfast_tdist_u() keeps rolling histories as long as the longest
// lag. Both write ll_t = c0 - ln det(H_t)/2 - (k + nu)/2 ln(q_t/(nu - 2) + 1)
// for every observation in the sample (0 outside it), with
// H_t = C + sum A_i o P_i,t + sum B_j o Q_j,t, and return the real 0.
//
// A covariance that cannot be factored, holds a missing value or is of too
// low rank fills all of ll with "." (no error). A non-positive determinant
// or bracket makes only that observation's contribution ".". Lags outside
// their limits are refused (3300) before anything is written.
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/kavu/builtins/geo/dvech_kernels.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_kernels.h"
#include "kernel/interp/core/mem_block.h"

namespace {

constexpr double M = MATH_MISSING;

// The kinds of the arguments: a real scalar; a square k x k work or
// constant matrix; a 1 x p lag row; a k x (k m) block matrix; the T x k
// residuals; a T x 1 column.
enum ArgKind : char { SCAL = 's', SQUARE = 'q', LAGS = 'l', BLOCKS = 'b', RESID = 'e', COLUMN = 'c' };

struct TdistArgs {
    int32_t n;
    int64_t k = 0, T = 0;
};

// Scalar argument a truncated toward zero; missing and huge values become
// +-1e15, beyond every size, so the shape checks refuse them.
int64_t whole_arg(int32_t n, int a)
{
    const double x = std::trunc(static_cast<const double *>(kv_arg(n, a)->data)[0]);
    if (!(x < 1e15)) return static_cast<int64_t>(1e15);
    if (x < -1e15) return static_cast<int64_t>(-1e15);
    return static_cast<int64_t>(x);
}

double scalar_arg(int32_t n, int a) { return static_cast<const double *>(kv_arg(n, a)->data)[0]; }

// cols == k m without forming a product that could overflow.
bool cols_are(int64_t cols, int64_t k, int64_t m)
{
    if (k < 0 || m < 0) return false;
    if (k == 0) return cols == 0;
    return cols % k == 0 && cols / k == m;
}

int real_array(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    return kbi_need_array(v);
}

// Checks argument a of the given kind; `m` is the number of blocks or lags
// it must hold (ignored by the other kinds).
int check_arg(const TdistArgs &g, int a, char kind, int64_t m)
{
    const KavuValue *v = kv_arg(g.n, a);
    if (int rc = kbi_need_value(v)) return rc;
    switch (kind) {
    case SCAL:
        if (int rc = kbi_need_real(v)) return rc;
        if (int rc = kbi_need_scalar(v)) return rc;
        return kbi_need_array(v);
    case SQUARE:
        if (int rc = real_array(v)) return rc;
        return v->rows == v->cols ? 0 : 3205;
    case LAGS:
        if (int rc = kbi_need_real(v)) return rc;
        if (v->rows != 1 && v->cols != 1) return 3201;
        if (int rc = kbi_need_array(v)) return rc;
        return v->rows == 1 && v->cols == m ? 0 : 3200;
    case BLOCKS:
        if (int rc = real_array(v)) return rc;
        return v->rows == g.k && cols_are(v->cols, g.k, m) ? 0 : 3200;
    case RESID:
        if (int rc = real_array(v)) return rc;
        return v->rows == g.T && v->cols == g.k ? 0 : 3200;
    default:
        if (int rc = real_array(v)) return rc;
        return v->rows == g.T && v->cols == 1 ? 0 : 3200;
    }
}

// One argument description: its kind and, for lags and blocks, the
// argument that gives their count (0: T).
struct ArgSpec {
    char kind;
    int count_arg;
};

// Checks every argument in order and then that the square ones are k x k;
// false with the error word set at the first failure. Sizes are read from
// the scalar arguments as the walk passes them (each precedes its users).
bool check_all(TdistArgs &g, const ArgSpec *kinds, int count)
{
    for (int a = 1; a <= count; ++a) {
        const ArgSpec &s = kinds[a - 1];
        int64_t m = 0;
        if (s.kind == LAGS || s.kind == BLOCKS) m = s.count_arg ? whole_arg(g.n, s.count_arg) : g.T;
        if (int rc = check_arg(g, a, s.kind, m)) {
            kbi_fail(rc);
            return false;
        }
        if (a == 1) g.k = whole_arg(g.n, 1);
        if (a == 2) g.T = whole_arg(g.n, 2);
    }
    for (int a = 1; a <= count; ++a) {
        const KavuValue *v = kv_arg(g.n, a);
        if (kinds[a - 1].kind == SQUARE && v->rows != g.k) {
            kbi_fail(3200);
            return false;
        }
    }
    return true;
}

// The lags of argument a (a 1 x count row) as whole numbers; false when
// one is missing or outside lo..hi.
bool lags_inside(int32_t n, int a, int64_t count, double lo, double hi, std::vector<int64_t> *lags)
{
    const double *v = static_cast<const double *>(kv_arg(n, a)->data);
    lags->resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const double x = std::trunc(v[i]);
        if (!(x >= lo && x <= hi)) return false;
        (*lags)[static_cast<size_t>(i)] = static_cast<int64_t>(x);
    }
    return true;
}

void fill_missing(KavuValue *ll)
{
    double *l = kv_real(ll);
    for (int64_t t = 0; t < ll->rows; ++t) l[t] = M;
}

// Steps shared by both forms once Hw holds H_t: factor Hw into L, invert L,
// and write the contribution of observation t (0-based) into ll. Returns 1
// when the covariance is unusable (ll then all "."), -1 when the
// factorisation raised an error (error word set), else 0.
int contribution(int64_t k, double nu, double c0, KavuValue *Hw, const KavuValue *E, int64_t t, bool inside,
                 KavuValue *ll)
{
    // The factorisation itself refuses a matrix holding a missing value; an
    // empty one counts as holding missing values here.
    int32_t failed = 1;
    if (k > 0) {
        kv_cholesky(Hw, &failed);
        if (kv_vm.error_word) return -1;
    }
    if (failed) {
        fill_missing(ll);
        return 1;
    }
    double det = 0;
    dvech_d2p(Hw, &det);
    if (kv_invlower(k, kv_real(Hw), 0) < k) {
        fill_missing(ll);
        return 1;
    }
    double q = 0;
    dvech_ipsqf(Hw, E, t, &q);
    double &out = kv_real(ll)[t];
    if (!inside) {
        out = 0;
        return 0;
    }
    const double bracket = q / (nu - 2) + 1;
    // A non-positive determinant or bracket has no logarithm: that
    // contribution is missing rather than a huge finite number.
    if (!(det > 0) || !(bracket > 0) || det >= M || bracket >= M) {
        out = M;
        return 0;
    }
    out = c0 - std::log(det) * 0.5 - ((static_cast<double>(k) + nu) * 0.5) * std::log(bracket);
    return 0;
}

bool in_sample(const KavuValue *ind, int64_t t) { return static_cast<const double *>(ind->data)[t] != 0; }

void kbi_dvech_nogaps_tdist(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_nogaps_tdist_u()";
    static const ArgSpec kinds[20] = {{SCAL, 0},      {SCAL, 0},   {SCAL, 0},      {SCAL, 0},   {SQUARE, 0},
                                     {SQUARE, 0},    {SCAL, 0},   {LAGS, 7},      {BLOCKS, 7}, {BLOCKS, 0},
                                     {SCAL, 0},      {LAGS, 11},  {BLOCKS, 11},   {BLOCKS, 0}, {SQUARE, 0},
                                     {SQUARE, 0},    {SQUARE, 0}, {RESID, 0},     {COLUMN, 0}, {COLUMN, 0}};
    TdistArgs g{n};
    if (!check_all(g, kinds, 20)) return;
    const int64_t k = g.k, T = g.T, p = whole_arg(n, 7), q = whole_arg(n, 11);
    std::vector<int64_t> a, b;
    // A negative lag would read blocks beyond those written so far.
    if (!lags_inside(n, 8, p, 0, 1e15, &a) || !lags_inside(n, 12, q, 0, 1e15, &b)) return kbi_fail(3300);
    const double nu = scalar_arg(n, 3), c0 = scalar_arg(n, 4);
    KavuValue *W1 = kv_arg(n, 5), *W2 = kv_arg(n, 6), *A = kv_arg(n, 9), *EE = kv_arg(n, 10);
    KavuValue *B = kv_arg(n, 13), *HH = kv_arg(n, 14), *C = kv_arg(n, 15), *Hw = kv_arg(n, 16);
    KavuValue *H0 = kv_arg(n, 17), *E = kv_arg(n, 18), *ind = kv_arg(n, 19), *ll = kv_arg(n, 20);
    const double *a_blocks = kv_real(A), *b_blocks = kv_real(B), *h0 = kv_real(H0), *ee = kv_real(EE);
    double *w1 = kv_real(W1), *w2 = kv_real(W2), *hh = kv_real(HH);
    for (int64_t t = 0; t < T; ++t) {
        dvech_ipput(W1, 0);
        dvech_ipput(W2, 0);
        dvech_vop(E, t, EE);
        const bool inside = in_sample(ind, t);
        if (inside && k > 0) {
            // Observation t + 1 (1-based) with lag L sees observation
            // t + 1 - L, or the presample H0 before the first.
            // (Whole k x k blocks, every element once; the shapes were
            // checked above.)
            for (int64_t i = 0; i < p; ++i) {
                const int64_t s = t + 1 - a[static_cast<size_t>(i)];
                if (s < 1)
                    dvech_iphpk(a_blocks, 0, i * k, h0, 0, 0, k, w1, 0, 0, A->cols, k, k);
                else
                    dvech_iphpk(a_blocks, 0, i * k, ee, 0, (s - 1) * k, k, w1, 0, 0, A->cols, EE->cols, k);
            }
            for (int64_t j = 0; j < q; ++j) {
                const int64_t s = t + 1 - b[static_cast<size_t>(j)];
                if (s < 1)
                    dvech_iphpk(b_blocks, 0, j * k, h0, 0, 0, k, w2, 0, 0, B->cols, k, k);
                else
                    dvech_iphpk(b_blocks, 0, j * k, hh, 0, (s - 1) * k, k, w2, 0, 0, B->cols, HH->cols, k);
            }
        }
        dvech_ipadd3(C, W1, W2, Hw);
        const double *hw = kv_real(Hw);
        for (int64_t r = 0; r < k; ++r) std::memcpy(hh + r * k * T + t * k, hw + r * k, static_cast<size_t>(k) * 8);
        const int rc = contribution(k, nu, c0, Hw, E, t, inside, ll);
        if (rc < 0) return;
        if (rc > 0) break;
    }
    kbi_return_real(n, 0);
}

// Work memory of the gaps form, released on every path.
struct GapsWork {
    double *row = nullptr, *outer = nullptr;
    KavuValue *H = nullptr;
    ~GapsWork()
    {
        if (row) mem_free(row);
        if (outer) mem_free(outer);
        if (H) kv_free_value(H);
    }
};

// Moves every row of the k x (k m) history R right by one block (the last
// block dropped) and sets block 1 to the k x k S.
void push_history(KavuValue *R, int64_t k, const double *S)
{
    double *r = kv_real(R);
    const int64_t w = R->cols;
    for (int64_t i = 0; i < k; ++i) {
        double *line = r + i * w;
        if (w > k) std::memmove(line + k, line, static_cast<size_t>(w - k) * 8);
        std::memcpy(line, S + i * k, static_cast<size_t>(k) * 8);
    }
}

void kbi_dvech_gapsfast_tdist(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_gapsfast_tdist_u()";
    static const ArgSpec kinds[22] = {{SCAL, 0},   {SCAL, 0},   {SCAL, 0},   {SCAL, 0},   {SQUARE, 0}, {SQUARE, 0},
                                     {SCAL, 0},   {LAGS, 7},   {SCAL, 0},   {BLOCKS, 7}, {BLOCKS, 9}, {SCAL, 0},
                                     {LAGS, 12},  {SCAL, 0},   {BLOCKS, 12}, {BLOCKS, 14}, {SQUARE, 0}, {SQUARE, 0},
                                     {SQUARE, 0}, {RESID, 0},  {COLUMN, 0}, {COLUMN, 0}};
    TdistArgs g{n};
    if (!check_all(g, kinds, 22)) return;
    const int64_t k = g.k, T = g.T, p = whole_arg(n, 7), q = whole_arg(n, 12);
    const int64_t mA = whole_arg(n, 9), mB = whole_arg(n, 14);
    std::vector<int64_t> a, b;
    // Every lag names a block of its history.
    if (!lags_inside(n, 8, p, 1, static_cast<double>(mA), &a) ||
        !lags_inside(n, 13, q, 1, static_cast<double>(mB), &b))
        return kbi_fail(3300);
    const double nu = scalar_arg(n, 3), c0 = scalar_arg(n, 4);
    KavuValue *W1 = kv_arg(n, 5), *W2 = kv_arg(n, 6), *A = kv_arg(n, 10), *RA = kv_arg(n, 11);
    KavuValue *B = kv_arg(n, 15), *RB = kv_arg(n, 16), *C = kv_arg(n, 17), *Hw = kv_arg(n, 18);
    KavuValue *S0 = kv_arg(n, 19), *E = kv_arg(n, 20), *ind = kv_arg(n, 21), *ll = kv_arg(n, 22);

    GapsWork work;
    work.row = static_cast<double *>(kv_work_alloc(static_cast<uint64_t>(k) * 8));
    if (!work.row) return;
    work.outer = static_cast<double *>(kv_work_alloc(static_cast<uint64_t>(k) * static_cast<uint64_t>(k) * 8));
    if (!work.outer) return;
    work.H = kv_new_matrix(KV_REAL, static_cast<uint64_t>(k), static_cast<uint64_t>(k));
    if (!work.H) return;

    const size_t kk = static_cast<size_t>(k * k) * 8;
    const double *a_blocks = kv_real(A), *b_blocks = kv_real(B);
    for (int64_t t = 0; t < T; ++t) {
        dvech_ipput(W1, 0);
        dvech_ipput(W2, 0);
        for (int64_t i = 0; i < p; ++i)
            dvech_iphpk(a_blocks, 0, i * k, kv_real(RA), 0, (a[static_cast<size_t>(i)] - 1) * k, k, kv_real(W1), 0, 0,
                        A->cols, RA->cols, k);
        for (int64_t j = 0; j < q; ++j)
            dvech_iphpk(b_blocks, 0, j * k, kv_real(RB), 0, (b[static_cast<size_t>(j)] - 1) * k, k, kv_real(W2), 0, 0,
                        B->cols, RB->cols, k);
        dvech_ipadd3(C, W1, W2, Hw);
        if (kk) std::memcpy(kv_real(work.H), kv_real(Hw), kk);
        const bool inside = in_sample(ind, t);
        const int rc = contribution(k, nu, c0, Hw, E, t, inside, ll);
        if (rc < 0) return;
        if (rc > 0) break;
        if (mA >= 1) {
            if (inside) {
                // The outer product skips zero elements, so the rows and
                // columns of a zero residual are exactly zero.
                if (k) std::memcpy(work.row, kv_real(E) + t * k, static_cast<size_t>(k) * 8);
                kv_kern_outer(1, k, work.row, work.outer);
                push_history(RA, k, work.outer);
            } else {
                push_history(RA, k, kv_real(S0));
            }
        }
        if (mB >= 1) push_history(RB, k, kv_real(work.H));
    }
    kbi_return_real(n, 0);
}

}  // namespace

const KavuBuiltinImpl kbi_family_dvech_tdist[] = {
    {"_dvech_nogaps_tdist_u", kbi_dvech_nogaps_tdist, 20, 20},
    {"_dvech_gapsfast_tdist_u", kbi_dvech_gapsfast_tdist, 22, 22},
    {nullptr, nullptr},
};
