// Score and Hessian sums of the optimiser: _mopt_vecsum(), _mopt_oldvecsum(),
// _mopt_matsum_xx(), _mopt_oldmatsum_xx(), _mopt_matsum_xy(),
// _mopt_oldmatsum_xy(), _mopt_matbysum_xx() and _mopt_matbysum_xy().
//
//   vecsum    g = sum_t w_t s_t x_t                 (1 x k)
//   matsum    H = sum_t w_t d_t x1_t' x2_t          (k1 x k2; xx symmetric)
//   matbysum  H = sum_G (sum w s)(sum u x1)'(sum v x2) over runs of equal
//             group values
// x_t is the design row followed by 1 when the equation has a constant. A
// missing score or Hessian weight, or a missing design value in a row that
// contributes, makes the caller's lnf "." (the optimisers' signal that the
// evaluation is unusable); the skip flag of the new forms leaves rows with
// missing design values out instead. lnf already missing on entry gives a
// zero result without a sum (the by-group sums compute regardless).
//
// Rows go in pieces of a size set by the data alone, taken by the threads
// MIN_ML allows as each comes free; each piece sums into its own block and
// the blocks are added in piece order, so a result is the same with any
// processors setting. A design that is a view of all the columns of a
// factor-variable list with factor terms is summed by the cross-product
// engine, which touches one level column per factor block and observation;
// so is an off-diagonal block whose designs are both such views or views
// of plain variables (over the same observations), one of them with
// factor terms. Other views are read through their columns like any other
// design. The engine gets only the observations that contribute, so that
// with the skip flag every entry is summed over the same observations as
// the plain route sums them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/kavu/builtins/mopt/mopt_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/xaccum/xaccum.h"

namespace {

constexpr double M = MOPT_MISSING;

// The shared arguments of one sum.
struct sum_job {
    mopt_mat X1, X2;       // designs (absent: no columns)
    bool c1 = false, c2 = false;
    const double *w = nullptr;  // weights, or null
    mopt_mat S;            // scores (vecsum) or Hessian weights (matsum)
    int64_t col = 0;       // the column of S
    int64_t N = 0;
    bool skip = false;
    int64_t k1 = 0, k2 = 0;
};

// The row rule of the sums: N starts as the rows of the per-observation
// argument, whose single row, when it has one, serves every observation;
// a design or weight vector of other rows then sets N. Once a design or
// weight vector has set N (*fixed; from the start in the by-group sums)
// every later one must have N rows: a design of one row is not read as
// many. 3200 otherwise.
int take_rows(int64_t rows, int64_t *N, bool *fixed)
{
    if (rows != *N) {
        if (*fixed || *N != 1) return 3200;
        *N = rows;
    }
    *fixed = true;
    return 0;
}

// A design pointer's target, as every sum checks it: 3102, 3253, the
// row rule (3200), then the view preparation (3598).
int design_check(KavuValue *X, int64_t *N, bool *fixed)
{
    if (!X) return 0;
    if (int rc = kbi_need_value(X)) return rc;
    if (int rc = kbi_need_real(X)) return rc;
    if (int rc = take_rows(X->rows, N, fixed)) return rc;
    return kbi_prepare(X);
}

// The weights pointer's target: 3102, 3103, 3253, 3203; one row is ignored
// (w stays null); otherwise the row rule.
int weights_check(KavuValue *W, int64_t *N, bool *fixed, const double **w)
{
    *w = nullptr;
    if (!W) return 0;
    if (int rc = kbi_need_value(W)) return rc;
    if (int rc = kbi_need_array(W)) return rc;
    if (int rc = kbi_need_real(W)) return rc;
    if (W->cols != 1) return 3203;
    if (W->rows == 1) return 0;
    if (int rc = take_rows(W->rows, N, fixed)) return rc;
    *w = kv_real(W);
    return 0;
}

// Rows of a block the sums read at once: at most 256, fewer for wide
// designs so that a piece's block stays near 256 KiB.
inline int64_t block_rows(int64_t k1, int64_t k2)
{
    const int64_t w = std::max<int64_t>(1, k1 + k2);
    return std::clamp<int64_t>(32768 / w, 1, 256);
}

// Design rows [t0, t0 + n) as n rows of k doubles (the constant's 1 last):
// a plain matrix without a constant is read in place, other designs are
// copied into buf (n * k doubles), a view through its block read, which
// finds the columns' cells once and steps through consecutive records.
inline const double *fetch_block(const mopt_mat &X, bool constant, int64_t t0, int64_t n, double *buf)
{
    const int64_t m = X.cols, k = m + (constant ? 1 : 0);
    if (k == 0) return buf;
    if (!X.view) {
        if (!constant) return X.d + t0 * m;
        for (int64_t r = 0; r < n; ++r) {
            if (m) std::memcpy(buf + r * k, X.d + (t0 + r) * m, static_cast<size_t>(m) * 8);
            buf[r * k + m] = 1;
        }
        return buf;
    }
    kv_view_get_rows(X.v, t0, n, buf, k);
    if (constant)
        for (int64_t r = 0; r < n; ++r) buf[r * k + m] = 1;
    return buf;
}

// Whether the m design values of a row are all present.
inline bool row_complete(const double *x, int64_t m)
{
    int64_t present = 0;
    for (int64_t j = 0; j < m; ++j) present += x[j] < MOPT_MISSING;
    return present == m;
}

// Whether the design columns of a list are every column of its terms in
// order (each factor's levels, each interaction's cells), as the engine
// lays them out; a subview's list that keeps only some of a factor's
// levels is not.
bool full_design(const fvlist *fv)
{
    int64_t j = 0;
    for (int i = 0; i < fv->n_terms; ++i) {
        const fv_term *t = fv->terms[i];
        int64_t count = 1;
        if (t->kind == FVT_FACTOR) count = static_cast<const fv_fvar *>(t->record)->nlevels;
        if (t->kind == FVT_ITERM) count = static_cast<const fv_iterm *>(t->record)->nrows;
        for (int64_t l = 0; l < count; ++l, ++j)
            if (j >= fv->n_ivars || fv->ivars[j]->term != t || fv->ivars[j]->level != l) return false;
    }
    return j == fv->n_ivars;
}

// The factor-variable list behind a view that shows every column of the
// list in order and holds a factor term (or an interaction with factor
// parts); null otherwise.
const fvlist *engine_list(const KavuValue *v)
{
    if (!v || (v->view != 3 && v->view != 4) || !v->data) return nullptr;
    const kv_view_ops *d = *static_cast<kv_view_ops *const *>(v->data);
    if (!d || !d->fv) return nullptr;
    const fvlist *fv = d->fv;
    bool factors = fv->n_factor_terms > 0;
    for (int i = 0; i < fv->n_iterms && !factors; ++i) factors = fv->iterms[i]->nfactor > 0;
    if (!factors || fv->n_ivars != v->cols) return nullptr;
    const uint64_t *e = static_cast<const uint64_t *>(v->data);
    for (int64_t j = 0; j < v->cols; ++j)
        if (static_cast<uint32_t>(e[1 + j]) != static_cast<uint64_t>(j)) return nullptr;
    return full_design(fv) ? fv : nullptr;
}

// The dataset observation behind row t of a dataset view (kinds 1 to 4).
int64_t view_obs(const KavuValue *v, int64_t t)
{
    const uint64_t *e = static_cast<const uint64_t *>(v->data) + (v->view >= 3 ? 1 : 0) + v->cols;
    return v->view == 1 || v->view == 3 ? static_cast<int64_t>(static_cast<uint32_t>(e[0])) + t
                                        : static_cast<int64_t>(static_cast<uint32_t>(e[t]));
}

// A design the engine can read as the columns of a list: a view of plain
// variables of the dataset, or an operated view showing every column of
// its list in order.
bool engine_readable(const KavuValue *v)
{
    if (!v || !v->data) return false;
    if (v->view == 1 || v->view == 2) {
        // Variables the dataset no longer has read as "." in the plain route.
        const uint64_t *e = static_cast<const uint64_t *>(v->data);
        const dsa_store *s = dsa_sys.cur;
        for (int64_t j = 0; j < v->cols; ++j) {
            const uint32_t var = static_cast<uint32_t>(e[j]);
            if (!s || var < 1 || var > s->K) return false;
        }
        return true;
    }
    if (v->view != 3 && v->view != 4) return false;
    const kv_view_ops *d = *static_cast<kv_view_ops *const *>(v->data);
    if (!d || !d->fv || d->fv->n_ivars != v->cols) return false;
    const uint64_t *e = static_cast<const uint64_t *>(v->data);
    for (int64_t j = 0; j < v->cols; ++j)
        if (static_cast<uint32_t>(e[1 + j]) != static_cast<uint64_t>(j)) return false;
    return full_design(d->fv);
}

// Whether two views of N rows show the same observations row by row.
bool same_observations(const KavuValue *a, const KavuValue *b, int64_t N)
{
    for (int64_t t = 0; t < N; ++t)
        if (view_obs(a, t) != view_obs(b, t)) return false;
    return true;
}

// The off-diagonal block takes the engine when every design present is a
// view it can read, at least one of them holds factor terms, and the two
// show the same observations (the engine reads both at the observations
// of the first).
bool xy_engine_route(const KavuValue *X1, const KavuValue *X2, int64_t N)
{
    if (!X1 && !X2) return false;
    if ((X1 && !engine_readable(X1)) || (X2 && !engine_readable(X2))) return false;
    if (!engine_list(X1) && !engine_list(X2)) return false;
    return !X1 || !X2 || same_observations(X1, X2, N);
}

// The columns of a design view whose values tell whether an observation
// has a missing design value: one column per term of an operated view
// (the columns of a factor or interaction term are missing together, when
// one of its variables is), every column of a plain view.
std::vector<int64_t> missing_probes(const KavuValue *X)
{
    std::vector<int64_t> probes;
    if (!X) return probes;
    if (X->view == 3 || X->view == 4) {
        const fvlist *fv = (*static_cast<kv_view_ops *const *>(X->data))->fv;
        std::vector<const fv_term *> seen;
        for (int64_t j = 0; j < X->cols; ++j) {
            const fv_term *t = fv->ivars[j]->term;
            if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
            seen.push_back(t);
            probes.push_back(j);
        }
        return probes;
    }
    for (int64_t j = 0; j < X->cols; ++j) probes.push_back(j);
    return probes;
}

// The engine's two lists for rows 0 .. N-1 of the design views (X the
// one whose observations are listed, X2 a second design or null): the
// dataset observation behind each contributing row and its value s_t w_t
// (s_t from column col of S, or its one row). Rows whose value is 0 are
// left out, as the plain sums leave them; with the skip flag so are rows
// with a missing value in either design, so that the engine sums over the
// same observations as the plain route for every entry (its own skipping
// would leave an observation out only of the products of the columns that
// are missing, and still count it in the constant's total). *n receives
// the number listed. 0 when made; 1 when a value is missing (lnf is then
// "."); -1 after Break (error word 1).
int engine_pairs(const KavuValue *X, const KavuValue *X2, bool skip, const double *w, const mopt_mat &S,
                 int64_t col, int64_t N, std::vector<int64_t> *obs, std::vector<double> *val, int64_t *n,
                 double *lnf)
{
    obs->assign(static_cast<size_t>(N) + 1, 0);
    val->assign(static_cast<size_t>(N) + 1, 0);
    *n = 0;
    std::vector<int64_t> probes1, probes2;
    if (skip) {
        probes1 = missing_probes(X);
        probes2 = missing_probes(X2);
    }
    auto complete = [](const KavuValue *V, const std::vector<int64_t> &probes, int64_t t) {
        for (int64_t j : probes)
            if (mopt_miss(kv_view_get(V, t, j))) return false;
        return true;
    };
    const bool one = S.rows == 1;
    for (int64_t t = 0; t < N; ++t) {
        if (t % 100 == 0 && mopt_poll(0)) {
            kv_vm.error_word = 1;
            return -1;
        }
        double f = S.at(one ? 0 : t, col);
        if (mopt_miss(f)) {
            *lnf = MOPT_MISSING;
            return 1;
        }
        if (w) f *= w[t];
        if (f == 0) continue;
        if (skip && (!complete(X, probes1, t) || (X2 && !complete(X2, probes2, t)))) continue;
        (*val)[static_cast<size_t>(*n)] = f;
        (*obs)[static_cast<size_t>(*n)] = view_obs(X, t);
        ++*n;
    }
    return 0;
}

// The engine's context over the list fv and n observation pairs; false
// (error 3900) when it cannot be had.
bool engine_open(syntax_ctx *ctx, const fvlist *fv, int64_t n)
{
    if (syntax_ctx_init(ctx) != 0) {
        kv_vm.error_word = 3900;
        return false;
    }
    ctx->fvlist = const_cast<fvlist *>(fv);
    ctx->virtual_columns = 1;
    ctx->obs_count = n;
    return true;
}

// Releases the context (the list stays its owner's); the engine's code rc
// becomes the error word, a missing value it met makes lnf missing.
bool engine_close(syntax_ctx *ctx, int rc, const xaccum_opts &opts, double *lnf)
{
    ctx->fvlist = nullptr;
    syntax_ctx_free(ctx);
    if (rc) {
        kv_vm.error_word = rc;
        return false;
    }
    if (opts.missing_found) *lnf = MOPT_MISSING;
    return true;
}

// The engine route of vecsum and xx: the sum by the engine into result
// (vecsum: k entries; xx: k x k, full) over the listed observations. True
// when done (lnf set on a missing value); false with the error word set.
bool engine_sum(const fvlist *fv, const KavuValue *X, bool constant, const double *w, const mopt_mat &S,
                int64_t col, int64_t N, bool skip, bool square, double *result, double *lnf)
{
    std::vector<int64_t> obs;
    std::vector<double> val;
    int64_t n = 0;
    if (const int p = engine_pairs(X, nullptr, skip, w, S, col, N, &obs, &val, &n, lnf)) return p > 0;
    syntax_ctx ctx;
    if (!engine_open(&ctx, fv, n)) return false;
    xaccum_opts opts{};
    opts.first_col_mode = 1;
    opts.constant = constant ? 1 : 0;
    int rc = 0;
    const int64_t k = fv->n_ivars + (constant ? 1 : 0);
    if (!square) {
        rc = syn_accum_vecsum_kavu(&ctx, &opts, obs.data(), n, val.data(), false, result);
    } else {
        xacc.value = syn_value_ts;
        fvcol_list *list = syn_column_list(&ctx, 0);
        xaccum_plan *plan = list ? xaccum_plan_create(&opts, list, 1) : nullptr;
        if (!list || !plan)
            rc = err_report(909);
        else
            rc = syn_matsum_sq_kavu(&ctx, &opts, list, plan, obs.data(), n, val.data(), false, result);
        xaccum_plan_free(plan);
        fvcol_list_free(list);
        // The engine fills the lower triangle; the result is symmetric.
        if (rc == 0)
            for (int64_t a = 0; a < k; ++a)
                for (int64_t b = a + 1; b < k; ++b) result[a * k + b] = result[b * k + a];
    }
    return engine_close(&ctx, rc, opts, lnf);
}

// The engine route of the off-diagonal block X1'DX2 (k1 x k2, both above
// 0). Each design's columns become a list of the working slot (a copy of
// an operated view's list, plain variable terms for a plain view); design
// 2's columns are appended to design 1's, and the engine sums the block
// between the first m1 columns (with constant 1) and the others (with
// constant 2) over the observations of the first design present. With
// one side without design columns the block is a row or column of
// weighted column sums of the other design. The working slot is cleared
// before and after, which frees the copies. True when done (lnf "." on a
// missing value); false with the error word set. *plain comes back true,
// with nothing done, when a plain view's variables do not make one column
// each (a variable shown twice): the caller then sums the plain way.
bool engine_sum_xy(const KavuValue *X1, bool c1, const KavuValue *X2, bool c2, const double *w, const mopt_mat &D,
                   int64_t N, bool skip, double *result, double *lnf, bool *plain)
{
    *plain = false;
    fvlist_reset_slot(&syntax_global, 0);
    struct workspace {
        ~workspace() { fvlist_reset_slot(&syntax_global, 0); }
    } clear_after;
    fvlist *fv1 = nullptr, *fv2 = nullptr;
    if (X1 && !(fv1 = kv_value_fvinfo(X1))) {
        kv_vm.error_word = 3996;
        return false;
    }
    if (X2 && !(fv2 = kv_value_fvinfo(X2))) {
        kv_vm.error_word = 3996;
        return false;
    }
    if ((fv1 && fv1->n_ivars != X1->cols) || (fv2 && fv2->n_ivars != X2->cols)) {
        *plain = true;
        return true;
    }
    const int64_t m1 = X1 ? X1->cols : 0, m2 = X2 ? X2->cols : 0;
    fvlist *fv = fv1 ? fv1 : fv2;
    if (fv1 && fv2)
        if (int rc = fvlist_append_columns(fv1, fv2)) {
            kv_vm.error_word = rc;
            return false;
        }
    std::vector<int64_t> obs;
    std::vector<double> val;
    int64_t n = 0;
    if (const int p = engine_pairs(X1 ? X1 : X2, X1 ? X2 : nullptr, skip, w, D, 0, N, &obs, &val, &n, lnf))
        return p > 0;
    syntax_ctx ctx;
    if (!engine_open(&ctx, fv, n)) return false;
    xaccum_opts opts{};
    opts.first_col_mode = 1;
    int rc = 0;
    if (m1 == 0 || m2 == 0) {
        // k1 = 1 (constant 1 alone): the row of design 2's sums with
        // constant 2; k2 = 1 (constant 2 alone): design 1's, with constant 1,
        // which as a k1 x 1 column has the same layout.
        opts.constant = m1 == 0 ? c2 : c1;
        rc = syn_accum_vecsum_kavu(&ctx, &opts, obs.data(), n, val.data(), false, result);
    } else {
        opts.constant = c1 ? 1 : 0;
        opts.constant2 = c2 ? 1 : 0;
        opts.split = static_cast<int32_t>(m1);
        xacc.value = syn_value_ts;
        fvcol_list *list = syn_column_list(&ctx, opts.split);
        xaccum_plan *plan = list ? xaccum_plan_create(&opts, list, 1) : nullptr;
        if (!list || !plan)
            rc = err_report(909);
        else
            rc = syn_matsum_kavu(&ctx, &opts, list, plan, obs.data(), n, val.data(), false, result);
        xaccum_plan_free(plan);
        fvcol_list_free(list);
    }
    return engine_close(&ctx, rc, opts, lnf);
}

enum class sum_kind { vec, xx, xy };

// Rows [r0, r1) of one sum into acc, read a block of rows at a time into
// buf (block_rows(k1, k2) rows of k1 then of k2 doubles); true when a
// missing value (or Break) ended the sum. Each row is summed as it comes,
// so the sums are those of a row-by-row loop.
template <sum_kind KIND>
bool sum_rows(const sum_job &j, double *__restrict acc, double *buf, int32_t piece, int64_t r0, int64_t r1)
{
    const bool one = j.S.rows == 1;
    double e = 0;
    if (one && r0 < r1) {
        e = j.S.at(0, j.col);
        if (mopt_miss(e)) return true;
    }
    const int64_t k1 = j.k1, k2 = j.k2, m1 = j.X1.cols, m2 = j.X2.cols;
    const int64_t B = block_rows(k1, k2);
    double *buf1 = buf, *buf2 = buf + B * k1;
    // Scores of a plain column read in place.
    const double *sd = !one && !j.S.view ? j.S.d + j.col : nullptr;
    const int64_t sstride = j.S.cols;
    const bool design = KIND != sum_kind::vec || j.X1.cols > 0;
    for (int64_t t0 = r0; t0 < r1; t0 += B) {
        const int64_t n = std::min(B, r1 - t0);
        if (piece == 0) win_poll_n(winpoll.pollrate[0], static_cast<int32_t>(n));
        if (interp.break_flag) return true;
        const double *X1 = design ? fetch_block(j.X1, j.c1, t0, n, buf1) : nullptr;
        const double *X2 = KIND == sum_kind::xy ? fetch_block(j.X2, j.c2, t0, n, buf2) : nullptr;
        for (int64_t r = 0; r < n; ++r) {
            const int64_t t = t0 + r;
            double f = one ? e : sd ? sd[t * sstride] : j.S.at(t, j.col);
            if (mopt_miss(f)) return true;
            if (j.w) f *= j.w[t];
            if constexpr (KIND == sum_kind::vec) {
                if (!design) {
                    if (j.c1) acc[0] += f;
                    continue;
                }
            }
            if (f == 0) continue;
            const double *__restrict x1 = X1 + r * k1;
            if (!row_complete(x1, m1)) {
                if (j.skip) continue;
                return true;
            }
            if constexpr (KIND == sum_kind::vec) {
                for (int64_t a = 0; a < k1; ++a) acc[a] += f * x1[a];
            } else if constexpr (KIND == sum_kind::xx) {
                for (int64_t a = 0; a < k1; ++a) {
                    const double g = f * x1[a];
                    double *__restrict row = acc + a * k1;
                    for (int64_t b = a; b < k1; ++b) row[b] += g * x1[b];
                }
            } else {
                const double *__restrict x2 = X2 + r * k2;
                if (!row_complete(x2, m2)) {
                    if (j.skip) continue;
                    return true;
                }
                for (int64_t a = 0; a < k1; ++a) {
                    const double g = f * x1[a];
                    double *__restrict row = acc + a * k2;
                    for (int64_t b = 0; b < k2; ++b) row[b] += g * x2[b];
                }
            }
        }
    }
    return false;
}

// Runs the sum into result (size doubles, zeroed); sets *lnf to "." when a
// piece met a missing value. False with the error word set on failure.
// The rows go in pieces whose size depends on N and the result's size
// alone, each summed into its own block and the blocks added in piece
// order: the same result, bit for bit, with any processors setting. Each
// free thread takes the next piece; the block buffers are per thread.
template <sum_kind KIND>
bool sum_run(const sum_job &j, double *result, int64_t size, double *lnf)
{
    const int64_t wk = std::max<int64_t>(1, block_rows(j.k1, j.k2) * (j.k1 + j.k2));  // the block buffer
    const int64_t chunk = kbi_chunk_size(j.N, MOPT_CHUNK_OBS, 8 * (size + 32));
    const int64_t pieces = kbi_chunk_count(j.N, chunk);
    if (pieces <= 1) {
        std::vector<double> work(static_cast<size_t>(wk));
        const bool bad = sum_rows<KIND>(j, result, work.data(), 0, 0, j.N);
        if (interp.break_flag) {
            kv_vm.error_word = 1;
            return false;
        }
        if (bad) *lnf = M;
        return true;
    }
    const int32_t threads = kbi_chunk_threads(j.N, chunk, par_thresholds.MIN_ML);
    mopt_blocks acc, work;
    if (!acc.make(pieces, size) || !work.make(threads, wk)) return false;
    std::vector<uint8_t> flag(static_cast<size_t>(pieces), 0);
    kbi_run_chunks(j.N, chunk, threads, [&](int64_t r0, int64_t r1, int64_t piece, int32_t thread) {
        flag[static_cast<size_t>(piece)] = sum_rows<KIND>(j, acc.at(piece), work.at(thread), thread, r0, r1);
    });
    if (interp.break_flag) {
        kv_vm.error_word = 1;
        return false;
    }
    for (int64_t p = 0; p < pieces; ++p) {
        if (flag[static_cast<size_t>(p)]) {
            *lnf = M;
            break;
        }
        const double *a = acc.at(p);
        for (int64_t e = 0; e < size; ++e) result[e] += a[e];
    }
    return true;
}

// The mirror of the upper triangle into the lower.
void fill_lower(double *H, int64_t k)
{
    for (int64_t a = 0; a < k; ++a)
        for (int64_t b = a + 1; b < k; ++b) H[b * k + a] = H[a * k + b];
}

// Shared exits: the zeroed result of the given shape, or null (3996).
KavuValue *zero_result(int64_t r, int64_t c)
{
    KavuValue *R = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    if (!R) {
        kv_vm.error_word = 3996;
        return nullptr;
    }
    if (r * c > 0) std::memset(R->data, 0, static_cast<size_t>(r * c) * 8);
    return R;
}

void push_result(int32_t n, KavuValue *R)
{
    if (!kv_builtin_return(n, R)) kv_free_value(R);
}

// The optional skip flag: on when below "." and not 0.
bool skip_on(const KavuValue *v) { return v && !mopt_miss(mopt_scalar(v)) && mopt_scalar(v) != 0; }

// 3102, 3253 (views allowed), then 3203 unless one column.
int column_value(const KavuValue *v, bool one_column)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (one_column && v->cols > 1) return 3203;
    return 0;
}

void vecsum(int32_t n, bool old)
{
    KavuValue *X = nullptr, *W = nullptr;
    if (int rc = mopt_ptr_arg(kv_arg(n, 1), &X)) return kbi_fail(rc);
    if (int rc = mopt_scalar_arg(kv_arg(n, 2))) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 3), &W)) return kbi_fail(rc);
    KavuValue *S = kv_arg(n, 4), *lnfv = kv_arg(n, 6);
    if (int rc = column_value(S, false)) return kbi_fail(rc);
    for (int k : {5, 6})
        if (int rc = mopt_scalar_arg(kv_arg(n, k))) return kbi_fail(rc);
    KavuValue *skip = !old && n == 7 ? kv_arg(n, 7) : nullptr;
    if (skip)
        if (int rc = mopt_scalar_arg(skip)) return kbi_fail(rc);
    if (int rc = kbi_need_plain_view(S)) return kbi_fail(rc);
    sum_job j;
    j.N = S->rows;
    bool fixed = false;
    if (int rc = design_check(X, &j.N, &fixed)) return kbi_fail(rc);
    if (int rc = weights_check(W, &j.N, &fixed, &j.w)) return kbi_fail(rc);
    const double i = std::trunc(mopt_scalar(kv_arg(n, 5))) - 1;
    if (!(i >= 0) || !(i < static_cast<double>(S->cols))) return kbi_fail(3200);
    j.col = static_cast<int64_t>(i);
    j.X1 = mopt_mat(X);
    j.c1 = mopt_scalar(kv_arg(n, 2)) != 0;
    j.k1 = j.X1.cols + (j.c1 ? 1 : 0);
    j.S = mopt_mat(S);
    j.skip = skip_on(skip);
    KavuValue *R = zero_result(1, j.k1);
    if (!R) return;
    double *lnf = kv_real(lnfv);
    const fvlist *fv = old ? nullptr : engine_list(X);
    const bool ok = mopt_miss(*lnf) ? true
                    : fv ? engine_sum(fv, X, j.c1, j.w, j.S, j.col, j.N, j.skip, false, kv_real(R), lnf)
                         : sum_run<sum_kind::vec>(j, kv_real(R), j.k1, lnf);
    if (!ok) {
        kv_free_value(R);
        return;
    }
    push_result(n, R);
}

void kbi_mopt_vecsum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_vecsum()";
    vecsum(n, false);
}
void kbi_mopt_oldvecsum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_oldvecsum()";
    vecsum(n, true);
}

void matsum_xx(int32_t n, bool old)
{
    KavuValue *X = nullptr, *W = nullptr;
    if (int rc = mopt_ptr_arg(kv_arg(n, 1), &X)) return kbi_fail(rc);
    if (int rc = mopt_scalar_arg(kv_arg(n, 2))) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 3), &W)) return kbi_fail(rc);
    KavuValue *D = kv_arg(n, 4), *lnfv = kv_arg(n, 5);
    if (int rc = column_value(D, true)) return kbi_fail(rc);
    if (int rc = mopt_scalar_arg(lnfv)) return kbi_fail(rc);
    KavuValue *skip = !old && n == 6 ? kv_arg(n, 6) : nullptr;
    if (skip)
        if (int rc = mopt_scalar_arg(skip)) return kbi_fail(rc);
    if (int rc = kbi_need_plain_view(D)) return kbi_fail(rc);
    sum_job j;
    j.N = D->rows;
    bool fixed = false;
    if (int rc = design_check(X, &j.N, &fixed)) return kbi_fail(rc);
    if (int rc = weights_check(W, &j.N, &fixed, &j.w)) return kbi_fail(rc);
    j.X1 = mopt_mat(X);
    j.c1 = mopt_scalar(kv_arg(n, 2)) != 0;
    j.k1 = j.X1.cols + (j.c1 ? 1 : 0);
    j.S = mopt_mat(D);
    j.skip = skip_on(skip);
    const int64_t k = j.k1;
    KavuValue *R = zero_result(k, k);
    if (!R) return;
    double *lnf = kv_real(lnfv);
    const fvlist *fv = old ? nullptr : engine_list(X);
    if (!mopt_miss(*lnf) && fv) {
        if (!engine_sum(fv, X, j.c1, j.w, j.S, 0, j.N, j.skip, true, kv_real(R), lnf)) {
            kv_free_value(R);
            return;
        }
    } else if (!mopt_miss(*lnf)) {
        if (!sum_run<sum_kind::xx>(j, kv_real(R), k * k, lnf)) {
            kv_free_value(R);
            return;
        }
        if (k > 0 && !mopt_miss(*lnf)) fill_lower(kv_real(R), k);
    }
    push_result(n, R);
}

void kbi_mopt_matsum_xx(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_matsum_xx()";
    matsum_xx(n, false);
}
void kbi_mopt_oldmatsum_xx(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_oldmatsum_xx()";
    matsum_xx(n, true);
}

void matsum_xy(int32_t n, bool old)
{
    KavuValue *X1 = nullptr, *X2 = nullptr, *W = nullptr;
    if (int rc = mopt_ptr_arg(kv_arg(n, 1), &X1)) return kbi_fail(rc);
    if (int rc = mopt_scalar_arg(kv_arg(n, 2))) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 3), &X2)) return kbi_fail(rc);
    if (int rc = mopt_scalar_arg(kv_arg(n, 4))) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 5), &W)) return kbi_fail(rc);
    KavuValue *D = kv_arg(n, 6), *lnfv = kv_arg(n, 7);
    if (int rc = column_value(D, true)) return kbi_fail(rc);
    if (int rc = mopt_scalar_arg(lnfv)) return kbi_fail(rc);
    KavuValue *skip = !old && n == 8 ? kv_arg(n, 8) : nullptr;
    if (skip)
        if (int rc = mopt_scalar_arg(skip)) return kbi_fail(rc);
    if (int rc = kbi_need_plain_view(D)) return kbi_fail(rc);
    sum_job j;
    j.N = D->rows;
    bool fixed = false;
    if (int rc = design_check(X1, &j.N, &fixed)) return kbi_fail(rc);
    if (int rc = design_check(X2, &j.N, &fixed)) return kbi_fail(rc);
    if (int rc = weights_check(W, &j.N, &fixed, &j.w)) return kbi_fail(rc);
    j.X1 = mopt_mat(X1);
    j.X2 = mopt_mat(X2);
    j.c1 = mopt_scalar(kv_arg(n, 2)) != 0;
    j.c2 = mopt_scalar(kv_arg(n, 4)) != 0;
    j.k1 = j.X1.cols + (j.c1 ? 1 : 0);
    j.k2 = j.X2.cols + (j.c2 ? 1 : 0);
    j.S = mopt_mat(D);
    j.skip = skip_on(skip);
    KavuValue *R = zero_result(j.k1, j.k2);
    if (!R) return;
    double *lnf = kv_real(lnfv);
    if (!mopt_miss(*lnf) && j.k1 > 0 && j.k2 > 0) {
        bool plain = old || !xy_engine_route(X1, X2, j.N);
        if (!plain &&
            !engine_sum_xy(X1, j.c1, X2, j.c2, j.w, j.S, j.N, j.skip, kv_real(R), lnf, &plain)) {
            kv_free_value(R);
            return;
        }
        if (plain && !sum_run<sum_kind::xy>(j, kv_real(R), j.k1 * j.k2, lnf)) {
            kv_free_value(R);
            return;
        }
    }
    push_result(n, R);
}

void kbi_mopt_matsum_xy(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_matsum_xy()";
    matsum_xy(n, false);
}
void kbi_mopt_oldmatsum_xy(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_oldmatsum_xy()";
    matsum_xy(n, true);
}

// ---- by-group sums --------------------------------------------------------------------

struct bysum_job {
    mopt_mat G, X1, X2;
    bool c1 = false, c2 = false, xy = false;
    const double *w = nullptr, *s = nullptr, *u = nullptr, *v = nullptr;
    int64_t N = 0, k1 = 0, k2 = 0;
};

// Ordered floating-point equality: a NaN row is a group of its own.
inline bool same_group(const bysum_job &j, int64_t a, int64_t b) { return j.G.at(a, 0) == j.G.at(b, 0); }

// Rows [r0, r1), whole groups, into H; true when a design value is missing
// or Break ended the sum.
bool bysum_rows(const bysum_job &j, double *H, double *z1, double *z2, int32_t piece, int64_t r0, int64_t r1)
{
    const int64_t m1 = j.X1.cols, m2 = j.X2.cols, k1 = j.k1, k2 = j.k2;
    bool start = true;
    double c = 0;
    for (int64_t t = r0; t < r1; ++t) {
        if (start) {
            c = 0;
            std::fill(z1, z1 + k1, 0.0);
            if (j.xy) std::fill(z2, z2 + k2, 0.0);
            start = false;
        }
        c += j.w ? j.s[t] * j.w[t] : j.s[t];
        for (int64_t a = 0; a < m1; ++a) {
            const double x = j.X1.at(t, a);
            if (mopt_miss(x)) return true;
            z1[a] += x * j.u[t];
        }
        if (j.c1) z1[m1] += j.u[t];
        if (j.xy) {
            for (int64_t a = 0; a < m2; ++a) {
                const double x = j.X2.at(t, a);
                if (mopt_miss(x)) return true;
                z2[a] += x * j.v[t];
            }
            if (j.c2) z2[m2] += j.v[t];
        }
        if (mopt_poll(piece)) return true;
        if (t + 1 < r1 && same_group(j, t + 1, t)) continue;
        if (j.xy) {
            for (int64_t a = 0; a < k1; ++a) {
                const double g = c * z1[a];
                for (int64_t b = 0; b < k2; ++b) H[a * k2 + b] += g * z2[b];
            }
        } else {
            for (int64_t a = 0; a < k1; ++a) {
                const double g = c * z1[a];
                for (int64_t b = a; b < k1; ++b) H[a * k1 + b] += g * z1[b];
            }
        }
        start = true;
    }
    return false;
}

// Row ranges of whole groups for T threads: each chunk ends at the first
// group start at least q - 1 rows past its own start (q = N / T).
void group_split(const bysum_job &j, int64_t T, std::vector<int64_t> &starts, std::vector<int64_t> &ends)
{
    const int64_t q = j.N / T;
    starts.assign(static_cast<size_t>(T), j.N);
    ends.assign(static_cast<size_t>(T), j.N);
    int64_t r = 0;
    for (int64_t p = 0; p < T; ++p) {
        starts[static_cast<size_t>(p)] = r;
        if (r < j.N) {
            ++r;
            while (r < j.N && (same_group(j, r, r - 1) || r - starts[static_cast<size_t>(p)] < q - 1)) ++r;
        }
        ends[static_cast<size_t>(p)] = r;
    }
    ends[static_cast<size_t>(T - 1)] = j.N;
}

bool any_missing(const double *x, int64_t n)
{
    for (int64_t t = 0; t < n; ++t)
        if (mopt_miss(x[t])) return true;
    return false;
}

// The by-group sum into H (zeroed); false with the error word set.
bool bysum_run(const bysum_job &j, double *H, double *lnf)
{
    const int64_t size = j.k1 * (j.xy ? j.k2 : j.k1);
    // Missing per-observation values anywhere: lnf "." and a zero result.
    if (any_missing(j.s, j.N) || any_missing(j.u, j.N) || (j.xy && any_missing(j.v, j.N))) {
        *lnf = M;
        return true;
    }
    int64_t groups = 0;
    if (par_processors() > 1 && j.N > 0) {
        groups = 1;
        int64_t start = 0;
        for (int64_t t = 1; t < j.N; ++t) {
            if (t % 1000 == 0) {
                if (interp_poll_break(winpoll.pollrate[1])) {
                    kv_vm.error_word = 1;
                    return false;
                }
            }
            if (!(j.G.at(t, 0) == j.G.at(start, 0))) {
                ++groups;
                start = t;
            }
        }
    }
    const mopt_plan plan = mopt_partition(groups, par_thresholds.MIN_ML);
    const int64_t wk = j.k1 + j.k2 + 2;
    if (!plan.parallel) {
        std::vector<double> work(static_cast<size_t>(wk));
        const bool bad = bysum_rows(j, H, work.data(), work.data() + j.k1 + 1, 0, 0, j.N);
        if (interp.break_flag) {
            kv_vm.error_word = 1;
            return false;
        }
        if (bad) *lnf = M;
        return true;
    }
    const int64_t T = plan.pieces;
    std::vector<int64_t> starts, ends;
    group_split(j, T, starts, ends);
    mopt_blocks acc, work;
    if (!acc.make(T, size) || !work.make(T, wk)) return false;
    std::vector<uint8_t> flag(static_cast<size_t>(T), 0);
    mopt_plan per;
    per.parallel = true;
    per.n = T;
    per.chunk = 1;
    per.pieces = T;
    per.threads = static_cast<int32_t>(std::min<int64_t>(plan.threads, T));
    mopt_run(per, [&](int64_t p0, int64_t p1, int32_t) {
        for (int64_t p = p0; p < p1; ++p) {
            double *w = work.at(p);
            flag[static_cast<size_t>(p)] = bysum_rows(j, acc.at(p), w, w + j.k1 + 1, static_cast<int32_t>(p),
                                                      starts[static_cast<size_t>(p)], ends[static_cast<size_t>(p)]);
        }
    });
    if (interp.break_flag) {
        kv_vm.error_word = 1;
        return false;
    }
    for (int64_t p = 0; p < T; ++p) {
        if (flag[static_cast<size_t>(p)]) {
            *lnf = M;
            break;
        }
        const double *a = acc.at(p);
        for (int64_t e = 0; e < size; ++e) H[e] += a[e];
    }
    return true;
}

// An s, u or v column: 3102, 3103, 3253, 3203.
int obs_column(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    return v->cols > 1 ? 3203 : 0;
}

void matbysum(int32_t n, bool xy)
{
    KavuValue *Gv = kv_arg(n, 1);
    if (int rc = column_value(Gv, true)) return kbi_fail(rc);
    KavuValue *X1 = nullptr, *X2 = nullptr, *W = nullptr;
    int a = 2;
    if (int rc = mopt_ptr_arg(kv_arg(n, a), &X1)) return kbi_fail(rc);
    if (int rc = mopt_scalar_arg(kv_arg(n, a + 1))) return kbi_fail(rc);
    a += 2;
    if (xy) {
        if (int rc = mopt_ptr_arg(kv_arg(n, a), &X2)) return kbi_fail(rc);
        if (int rc = mopt_scalar_arg(kv_arg(n, a + 1))) return kbi_fail(rc);
        a += 2;
    }
    if (int rc = mopt_ptr_arg(kv_arg(n, a), &W)) return kbi_fail(rc);
    const int nobs = xy ? 3 : 2;
    for (int k = 0; k < nobs; ++k)
        if (int rc = obs_column(kv_arg(n, a + 1 + k))) return kbi_fail(rc);
    KavuValue *lnfv = kv_arg(n, n);
    if (int rc = mopt_scalar_arg(lnfv)) return kbi_fail(rc);
    if (int rc = kbi_prepare(Gv)) return kbi_fail(rc);
    bysum_job j;
    j.N = Gv->rows;
    bool fixed = true;  // the group column's rows are N
    if (int rc = design_check(X1, &j.N, &fixed)) return kbi_fail(rc);
    if (int rc = design_check(X2, &j.N, &fixed)) return kbi_fail(rc);
    if (int rc = weights_check(W, &j.N, &fixed, &j.w)) return kbi_fail(rc);
    for (int k = 0; k < nobs; ++k)
        if (kv_arg(n, a + 1 + k)->rows != j.N) return kbi_fail(3200);
    j.xy = xy;
    j.G = mopt_mat(Gv);
    j.X1 = mopt_mat(X1);
    j.X2 = mopt_mat(X2);
    j.c1 = mopt_scalar(kv_arg(n, 3)) != 0;
    j.c2 = xy && mopt_scalar(kv_arg(n, 5)) != 0;
    j.k1 = j.X1.cols + (j.c1 ? 1 : 0);
    j.k2 = xy ? j.X2.cols + (j.c2 ? 1 : 0) : 0;
    j.s = kv_real(kv_arg(n, a + 1));
    j.u = kv_real(kv_arg(n, a + 2));
    j.v = xy ? kv_real(kv_arg(n, a + 3)) : nullptr;
    const int64_t k = j.k1;
    KavuValue *R = zero_result(k, xy ? j.k2 : k);
    if (!R) return;
    double *lnf = kv_real(lnfv);
    if (!bysum_run(j, kv_real(R), lnf)) {
        kv_free_value(R);
        return;
    }
    if (!xy && k > 0 && !mopt_miss(*lnf)) fill_lower(kv_real(R), k);
    push_result(n, R);
}

void kbi_mopt_matbysum_xx(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_matbysum_xx()";
    matbysum(n, false);
}
void kbi_mopt_matbysum_xy(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_matbysum_xy()";
    matbysum(n, true);
}

}  // namespace

const KavuBuiltinImpl kbi_family_mopt_sums[] = {
    {"_mopt_vecsum", kbi_mopt_vecsum, 6, 7},
    {"_mopt_oldvecsum", kbi_mopt_oldvecsum, 6, 6},
    {"_mopt_matsum_xx", kbi_mopt_matsum_xx, 5, 6},
    {"_mopt_oldmatsum_xx", kbi_mopt_oldmatsum_xx, 5, 5},
    {"_mopt_matsum_xy", kbi_mopt_matsum_xy, 7, 8},
    {"_mopt_oldmatsum_xy", kbi_mopt_oldmatsum_xy, 7, 7},
    {"_mopt_matbysum_xx", kbi_mopt_matbysum_xx, 7, 7},
    {"_mopt_matbysum_xy", kbi_mopt_matbysum_xy, 10, 10},
    {nullptr, nullptr},
};
