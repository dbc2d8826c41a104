// Logit and probit evaluators of the optimiser: _mopt_logit_d2(),
// _mopt_logit_e2(), _mopt_probit_d2(), _mopt_probit_e2(); and the frame
// helpers every model evaluator shares.
//
// Observation i is a success when y_i is not 0. An index beyond the cut-off
// C (18 logit, 6 probit) that points the right way is counted in info and
// skipped (its contribution is 0 to machine precision); one that points the
// wrong way is clamped to +-C. The d2 form returns lnf, the weighted
// gradient and the Hessian; the e2 form lnf, the unweighted scores and the
// Hessian.
//
// The observations go in pieces of a size set by the data alone, taken by
// the threads MIN_PROBIT allows as each comes free, each piece summing into
// its own accumulators, combined in piece order (the same bits with any
// processors setting). With several processors and
// more coefficients than vxvarpar the Hessian is built instead in a second
// pass as -X'diag(v)X over blocks of Hessian rows (MIN_BRAW_VAR), so that no
// thread needs a k x k block of its own; each Hessian element is then the
// same sum whatever the thread count.
#include "kernel/kavu/builtins/mopt/mopt_eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_create.h"

namespace {
constexpr double M = MOPT_MISSING;
}  // namespace

int mopt_eval_inputs(KavuValue *y, KavuValue *X, KavuValue *, KavuValue *, mopt_eval_in *in, bool)
{
    in->N = y->rows;
    if (in->N > 0 && y->cols == 0) return 3200;  // no element to read for an observation
    if (int rc = kbi_prepare(y)) return rc;
    in->y = mopt_mat(y);
    in->m = 0;
    if (X) {
        if (int rc = kbi_need_value(X)) return rc;
        if (X->cols > 0) {
            if (int rc = kbi_need_real(X)) return rc;
            if (X->rows != in->N) return 3200;
            if (int rc = kbi_prepare(X)) return rc;
            in->X = mopt_mat(X);
            in->m = X->cols;
        }
    }
    return 0;
}

int mopt_eval_offset_weights(KavuValue *off, KavuValue *W, mopt_eval_in *in)
{
    if (off) {
        if (int rc = kbi_need_value(off)) return rc;
        if (int rc = kbi_need_real(off)) return rc;
        if (off->cols != 1) return 3203;
        if (off->rows != in->N) return 3200;
        if (int rc = kbi_prepare(off)) return rc;
        in->off = mopt_mat(off);
    }
    in->w = nullptr;
    if (W && W->data) {
        if (int rc = kbi_need_value(W)) return rc;
        if (int rc = kbi_need_array(W)) return rc;
        if (int rc = kbi_need_real(W)) return rc;
        if (W->cols != 1) return 3203;
        if (W->rows != in->N) return 3200;
        in->w = kv_real(W);
    }
    return 0;
}

int mopt_eval_outputs(KavuValue *g, KavuValue *H, const mopt_eval_in &in, int64_t s, mopt_scores *sc)
{
    const uint64_t k = static_cast<uint64_t>(in.k);
    if (in.todo != 0) {
        if (!in.e2) {
            if (kv_value_reshape(g, KV_REAL, 0, 1, k)) return 3900;
            if (k) std::memset(g->data, 0, k * 8);
        } else if (g->view) {
            if (g->rows != in.N || g->cols != s) return 3200;
            // The view store writes nothing into a view of operated
            // variables: refused rather than left unwritten.
            if (int rc = kbi_need_plain_view(g)) return rc;
            sc->view = g;
            sc->cols = s;
        } else {
            if (kv_value_reshape(g, KV_REAL, 0, static_cast<uint64_t>(in.N), static_cast<uint64_t>(s))) return 3900;
            sc->d = kv_real(g);
            sc->cols = s;
        }
    }
    if (in.todo >= 2) {
        if (k && k > UINT64_MAX / 8 / k) return 3900;
        if (kv_value_reshape(H, KV_REAL, 0, k, k)) return 3900;
        if (k) std::memset(H->data, 0, k * k * 8);
    }
    return 0;
}

int mopt_eval_distinct(KavuValue *const *outs, int nout, KavuValue *const *ins, int nin)
{
    for (int a = 0; a < nout; ++a) {
        for (int b = 0; b < nin; ++b)
            if (outs[a] && outs[a] == ins[b]) return 3002;
        for (int b = a + 1; b < nout; ++b)
            if (outs[a] && outs[a] == outs[b]) return 3002;
    }
    return 0;
}

void mopt_eval_finish(int32_t n, const mopt_eval_in &in, KavuValue *H, double lnf)
{
    if (interp.break_flag) return kbi_fail(1);
    if (in.todo >= 2 && in.k > 0 && !mopt_miss(lnf)) {
        double *h = kv_real(H);
        for (int64_t i = 0; i < in.k; ++i)
            for (int64_t j = 0; j < i; ++j) h[i * in.k + j] = h[j * in.k + i];
    }
    kbi_return_empty(n);
}

namespace {

// Observations a kernel holds before their gradient and Hessian terms are
// added: at most 64, fewer for many coefficients (about 128 KiB of rows).
int64_t lp_block(int64_t k) { return std::clamp<int64_t>(16384 / std::max<int64_t>(1, k), 4, 64); }

// Doubles of a kernel's work area: the block's covariate rows, their
// gradient and Hessian weights.
int64_t lp_work(int64_t k) { return lp_block(k) * (k + 2); }

// Adds the gradient and Hessian terms of nb held observations (rows of k
// covariates at X, weights wd and wh) into g and the upper triangle of H,
// observation by observation: four observations are taken in one pass over
// the elements, each element still receiving their terms in order, so the
// sums are those of adding one observation at a time.
void lp_flush(int64_t k, const double *__restrict X, const double *__restrict wd, const double *__restrict wh,
              int64_t nb, double *__restrict g, double *__restrict H)
{
    int64_t i = 0;
    for (; i + 4 <= nb; i += 4) {
        const double *__restrict x0 = X + i * k;
        const double *__restrict x1 = x0 + k;
        const double *__restrict x2 = x1 + k;
        const double *__restrict x3 = x2 + k;
        if (g) {
            const double d0 = wd[i], d1 = wd[i + 1], d2 = wd[i + 2], d3 = wd[i + 3];
            for (int64_t j = 0; j < k; ++j) g[j] = g[j] + d0 * x0[j] + d1 * x1[j] + d2 * x2[j] + d3 * x3[j];
        }
        if (H) {
            for (int64_t r = 0; r < k; ++r) {
                const double a0 = wh[i] * x0[r], a1 = wh[i + 1] * x1[r], a2 = wh[i + 2] * x2[r],
                             a3 = wh[i + 3] * x3[r];
                double *__restrict row = H + r * k;
                for (int64_t j = r; j < k; ++j) row[j] = row[j] - a0 * x0[j] - a1 * x1[j] - a2 * x2[j] - a3 * x3[j];
            }
        }
    }
    for (; i < nb; ++i) {
        const double *__restrict x = X + i * k;
        if (g) {
            const double d = wd[i];
            for (int64_t j = 0; j < k; ++j) g[j] += d * x[j];
        }
        if (H) {
            for (int64_t r = 0; r < k; ++r) {
                const double a = wh[i] * x[r];
                double *__restrict row = H + r * k;
                for (int64_t j = r; j < k; ++j) row[j] -= a * x[j];
            }
        }
    }
}

// The per-observation kernel of logit (probit false) or probit over
// [r0, r1): the piece's total, or "." when the evaluation was abandoned.
// With plain set the total is a plain sum (the coefficient split's first
// pass) and the Hessian weights go to acc.v[i - r0] instead of a Hessian.
// acc.x is a work area of lp_work(k) doubles: the covariate rows of the
// observations whose gradient and Hessian terms are still to be added.
double lp_kernel(const mopt_eval_in &in, bool probit, bool plain, const mopt_scores &sc, const mopt_acc &acc,
                 int32_t piece, int64_t r0, int64_t r1)
{
    const double C = probit ? 6 : 18;
    const int64_t k = in.k, m = in.m, B = lp_block(k);
    const double c = in.constant ? in.b[m] : 0;
    double *const X = acc.x, *const wd = X + B * k, *const wh = wd + B;
    // What the held rows feed: the gradient (d2 form) and the Hessian.
    double *const g = in.todo != 0 && !in.e2 ? acc.g : nullptr;
    double *const H = in.todo >= 2 && !acc.v ? acc.H : nullptr;
    const bool hold = g || H;
    int64_t nb = 0;
    int32_t polls = 0;
    neumaier_sum sum;
    double psum = 0;
    int64_t i = r0;
    for (; i < r1; ++i) {
        if (piece == 0 && ++polls == 64) {
            win_poll_n(winpoll.pollrate[0], polls);
            polls = 0;
        }
        if (interp.break_flag) break;
        const bool s = mopt_y(in, i) != 0;
        double *x = X + nb * k;
        if (in.constant) x[m] = 1;
        double xb, w;
        if (!mopt_xb_row(in, i, c, x, &xb) || !mopt_weight(in, i, &w)) break;
        if (xb < -C || xb > C) {
            if ((s && xb > C) || (!s && xb < -C)) {
                acc.info[s ? 1 : 0] += 1;
                if (in.w) acc.info[s ? 3 : 2] += w;
                if (in.e2 && in.todo != 0) sc.put(i, 0, 0.0);
                continue;
            }
            xb = xb > 0 ? C : -C;
        }
        double term, d, h;
        if (!probit) {
            const double e = mopt_exp(xb);
            if (mopt_miss(e)) break;
            const double p = e / (1 + e), q = 1 - p;
            const double P = s ? p : q;
            if (!(P > 0)) break;
            term = std::log(P);
            d = s ? q : -p;
            h = p * q;
        } else {
            const double P = normal_cdf(s ? xb : -xb);
            if (mopt_miss(P) || !(P > 0)) break;
            term = std::log(P);
            if (mopt_miss(term)) break;
            const double f = mopt_exp(-0.5 * xb * xb) / 2.5066282746310007;
            const double lambda = f / P;
            d = s ? lambda : -lambda;
            h = d * (d + xb);
        }
        if (plain)
            psum += w * term;
        else
            sum.add(w * term);
        if (in.todo != 0) {
            if (in.e2)
                sc.put(i, 0, d);
            else
                wd[nb] = w * d;
        }
        if (in.todo >= 2) {
            if (acc.v)
                acc.v[i - r0] = w * h;
            else
                wh[nb] = w * h;
        }
        if (hold && ++nb == B) {
            lp_flush(k, X, wd, wh, nb, g, H);
            nb = 0;
        }
    }
    // Also when abandoned (or at Break) the terms held so far are added, as
    // a loop adding each observation's terms at once would have added them.
    lp_flush(k, X, wd, wh, nb, g, H);
    if (i < r1) return M;
    return plain ? psum : sum.value();
}

// The observation split: pieces of a size set by N and k alone, each
// taken by the next free thread (MIN_PROBIT gives their number) and summed
// into accumulators of its own, combined in piece order: the same result,
// bit for bit, with any processors setting. The Hessian blocks of all the
// pieces take at most 16 MB (fewer, larger pieces for many coefficients).
// False when N makes one piece (nothing done); true otherwise, with lnf
// set (or the error word: Break, memory). v non-null: the first pass of
// the coefficient split.
bool lp_obs_split(const mopt_eval_in &in, bool probit, const mopt_scores &sc, double *info, double *g, double *H,
                  double *v, double *lnf, bool *failed)
{
    const int64_t k = in.k;
    const bool hess = in.todo >= 2 && !v;
    const int64_t each = 8 * ((4 + 32) + (in.todo != 0 ? k + 32 : 0) + (hess ? k * k + 32 : 0));
    const int64_t chunk = kbi_chunk_size(in.N, MOPT_CHUNK_OBS, each, int64_t{16} << 20);
    const int64_t T = kbi_chunk_count(in.N, chunk);
    if (T <= 1) return false;
    const int32_t threads = kbi_chunk_threads(in.N, chunk, par_thresholds.MIN_PROBIT);
    mopt_blocks binfo, bg, bH, bx;
    if (!binfo.make(T, 4) || (in.todo != 0 && !bg.make(T, k)) || (hess && !bH.make(T, k * k)) ||
        !bx.make(threads, lp_work(k))) {
        *failed = true;
        return true;
    }
    std::vector<double> total(static_cast<size_t>(T), 0);
    kbi_run_chunks(in.N, chunk, threads, [&](int64_t r0, int64_t r1, int64_t piece, int32_t thread) {
        mopt_acc a;
        a.info = binfo.at(piece);
        a.g = in.todo != 0 ? bg.at(piece) : nullptr;
        a.H = hess ? bH.at(piece) : nullptr;
        a.x = bx.at(thread);
        a.v = v && in.todo >= 2 ? v + r0 : nullptr;
        total[static_cast<size_t>(piece)] = lp_kernel(in, probit, v != nullptr, sc, a, thread, r0, r1);
    });
    if (interp.break_flag) {
        kv_vm.error_word = 1;
        return true;
    }
    neumaier_sum sum;
    double psum = 0;
    bool missing = false;
    for (int64_t p = 0; p < T; ++p) {
        const double t = total[static_cast<size_t>(p)];
        if (mopt_miss(t)) {
            missing = true;
            break;
        }
        if (v)
            psum += t;
        else
            sum.add(t);
        for (int e = 0; e < 4; ++e) info[e] += binfo.at(p)[e];
    }
    *lnf = missing ? M : v ? psum : sum.value();
    for (int64_t p = 0; p < T; ++p) {
        if (in.todo != 0 && !in.e2)
            for (int64_t j = 0; j < k; ++j) g[j] += bg.at(p)[j];
        if (hess) {
            const double *h = bH.at(p);
            for (int64_t r = 0; r < k; ++r)
                for (int64_t j = r; j < k; ++j) H[r * k + j] += h[r * k + j];
        }
    }
    return true;
}

// The observations xwx_rows holds before it adds their terms: each pass
// over a block's rows then brings eight terms to every element it loads.
constexpr int XWX_HOLD = 8;

// Rows [lo, hi) of blk -= the terms of Q observations at once (row q of
// the design xs[q], weight vs[q]); each element's terms in observation
// order, as Q passes of one observation would add them.
template <int Q>
[[gnu::always_inline]] inline void xwx_add_q(const mopt_eval_in &in, const double *const *xs, const double *vs,
                                             double *blk, int64_t lo, int64_t hi)
{
    const int64_t k = in.k, m = in.m;
    for (int64_t r = lo; r < hi; ++r) {
        double a[Q];
        for (int q = 0; q < Q; ++q) a[q] = vs[q] * (r < m ? xs[q][r] : 1.0);
        double *__restrict row = blk + (r - lo) * k;
        if constexpr (Q == 8) {
            const double *__restrict x0 = xs[0], *__restrict x1 = xs[1], *__restrict x2 = xs[2],
                                     *__restrict x3 = xs[3], *__restrict x4 = xs[4], *__restrict x5 = xs[5],
                                     *__restrict x6 = xs[6], *__restrict x7 = xs[7];
            for (int64_t j = r; j < m; ++j)
                row[j] = row[j] - a[0] * x0[j] - a[1] * x1[j] - a[2] * x2[j] - a[3] * x3[j] - a[4] * x4[j] -
                         a[5] * x5[j] - a[6] * x6[j] - a[7] * x7[j];
        } else {
            const double *__restrict x0 = xs[0], *__restrict x1 = xs[1], *__restrict x2 = xs[2],
                                     *__restrict x3 = xs[3];
            for (int64_t j = r; j < m; ++j) row[j] = row[j] - a[0] * x0[j] - a[1] * x1[j] - a[2] * x2[j] - a[3] * x3[j];
        }
        if (in.constant) {
            double t = row[m];
            for (int q = 0; q < Q; ++q) t = t - a[q];
            row[m] = t;
        }
    }
}

// The block loops are compiled for the wider vector unit too and picked at
// run time; each lane multiplies and then subtracts (no fused multiply-add),
// so both forms give the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define XWX_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define XWX_CLONES
#endif

// Adds the terms of nq held observations (covariate rows xs, weights vs;
// row q's element m is the constant's 1 when xs[q] has only m columns) to
// rows [lo, hi) of blk (rows of k, upper triangle): eight or four at a
// time, each element receiving their terms in observation order; a term
// whose factor v_i x_ir is 0 adds nothing (the designs are finite and no
// element is -0, so subtracting 0 leaves it as it is).
XWX_CLONES void xwx_add(const mopt_eval_in &in, const double *const *xs, const double *vs, int nq, double *blk,
                        int64_t lo, int64_t hi)
{
    const int64_t m = in.m, k = in.k;
    int q = 0;
    if (nq == 8) {
        xwx_add_q<8>(in, xs, vs, blk, lo, hi);
        return;
    }
    if (nq >= 4) {
        xwx_add_q<4>(in, xs, vs, blk, lo, hi);
        q = 4;
    }
    for (; q < nq; ++q) {
        const double *__restrict xr = xs[q];
        for (int64_t r = lo; r < hi; ++r) {
            const double gr = vs[q] * (r < m ? xr[r] : 1.0);
            if (gr == 0) continue;
            double *__restrict row = blk + (r - lo) * k;
            for (int64_t j = r; j < m; ++j) row[j] -= gr * xr[j];
            if (in.constant) row[m] -= gr;
        }
    }
}

// Rows [a0, a1) into blk and [b0, b1) into blk2 (b0 >= a1, or an empty
// range) of H -= X'diag(v)X, upper triangle, in one pass over the
// observations; x is a work area of XWX_HOLD rows of k doubles for view designs
// (plain designs are read in place).
void xwx_rows(const mopt_eval_in &in, const double *v, double *x, double *blk, int64_t a0, int64_t a1,
              double *blk2, int64_t b0, int64_t b1, int32_t piece)
{
    const int64_t m = in.m, k = in.k;
    const int64_t lo = a1 > a0 ? a0 : b0;
    const double *xs[XWX_HOLD];
    double vs[XWX_HOLD];
    int nq = 0;
    auto add = [&] {
        if (a1 > a0) xwx_add(in, xs, vs, nq, blk, a0, a1);
        if (b1 > b0) xwx_add(in, xs, vs, nq, blk2, b0, b1);
        nq = 0;
    };
    for (int64_t i = 0; i < in.N; ++i) {
        if (mopt_poll(piece)) return;
        const double vi = v[i];
        if (vi == 0) continue;
        if (in.X.view) {
            double *xq = x + nq * k;
            for (int64_t j = lo; j < m; ++j) xq[j] = in.X.at(i, j);
            xs[nq] = xq;
        } else {
            xs[nq] = in.X.d + i * m;
        }
        vs[nq] = vi;
        if (++nq == XWX_HOLD) add();
    }
    if (nq) add();
}

// The coefficient split. False when it does not apply (the caller then uses
// the observation split).
bool lp_coef_split(const mopt_eval_in &in, bool probit, const mopt_scores &sc, double *info, double *g, double *H,
                   double *lnf, bool *failed)
{
    const int64_t k = in.k, N = in.N;
    bool parallel = false;
    int64_t c = k;
    par_partition_long_min(k, par_thresholds.MIN_BRAW_VAR, &c, &parallel);
    if (!parallel || c <= 0) return false;
    const int32_t T = par.threads;
    mopt_blocks vb;
    if (!vb.make(1, N)) {
        *failed = true;
        return true;
    }
    double *v = vb.at(0);
    if (!lp_obs_split(in, probit, sc, info, g, H, v, lnf, failed)) {
        // Observations too few to split: the first pass on this thread.
        std::vector<double> x(static_cast<size_t>(lp_work(k)));
        mopt_acc a;
        a.info = info;
        a.g = g;
        a.x = x.data();
        a.v = in.todo >= 2 ? v : nullptr;
        *lnf = lp_kernel(in, probit, true, sc, a, 0, 0, N);
        if (interp.break_flag) kv_vm.error_word = 1;
    }
    if (*failed || kv_vm.error_word || in.todo < 2 || mopt_miss(*lnf)) return true;
    // Thread th owns a top block [th c, (th+1) c) and a bottom block
    // [max(T c, k - (th+1) c), k - th c): together every row once, each
    // thread a like share of the triangle.
    const int64_t top_end = std::min<int64_t>(k, static_cast<int64_t>(T) * c);
    mopt_blocks bx, bblk;
    const int64_t per = 2 * c;
    if (!bx.make(T, XWX_HOLD * k + 1) || !bblk.make(T, per * k)) {
        *failed = true;
        return true;
    }
    mopt_plan plan;
    plan.parallel = true;
    plan.n = T;
    plan.chunk = 1;
    plan.pieces = T;
    plan.threads = T;
    mopt_run(plan, [&](int64_t p0, int64_t p1, int32_t) {
        for (int64_t th = p0; th < p1; ++th) {
            const int64_t a0 = std::min(k, th * c), a1 = std::min(k, (th + 1) * c);
            const int64_t b0 = std::max(top_end, k - (th + 1) * c), b1 = k - th * c;
            double *blk = bblk.at(th), *x = bx.at(th);
            const int32_t piece = static_cast<int32_t>(th);
            xwx_rows(in, v, x, blk, a0, a1, blk + (a1 - a0) * k, b0, b1, piece);
        }
    });
    if (interp.break_flag) {
        kv_vm.error_word = 1;
        return true;
    }
    for (int64_t th = 0; th < T; ++th) {
        const int64_t a0 = std::min(k, th * c), a1 = std::min(k, (th + 1) * c);
        const int64_t b0 = std::max(top_end, k - (th + 1) * c), b1 = k - th * c;
        const double *blk = bblk.at(th);
        for (int64_t r = a0; r < a1; ++r) std::memcpy(H + r * k + r, blk + (r - a0) * k + r, (k - r) * 8);
        for (int64_t r = b0; r < b1; ++r)
            std::memcpy(H + r * k + r, blk + (a1 - a0 + r - b0) * k + r, (k - r) * 8);
    }
    return true;
}

void logit_probit(int32_t n, bool probit, bool e2)
{
    KavuValue *todo = kv_arg(n, 1), *y = kv_arg(n, 2), *bv = kv_arg(n, 6), *lnfv = kv_arg(n, 7);
    KavuValue *info = kv_arg(n, 8), *g = kv_arg(n, 9), *H = kv_arg(n, 10);
    KavuValue *X = nullptr, *off = nullptr, *W = nullptr;
    if (int rc = mopt_scalar_arg(todo)) return kbi_fail(rc);
    if (int rc = kbi_need_value(y)) return kbi_fail(rc);
    if (int rc = kbi_need_real(y)) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 3), &X)) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 4), &off)) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 5), &W)) return kbi_fail(rc);
    for (KavuValue *a : {bv, lnfv, info}) {
        if (int rc = kbi_need_value(a)) return kbi_fail(rc);
        if (int rc = kbi_need_array(a)) return kbi_fail(rc);
        if (int rc = kbi_need_real(a)) return kbi_fail(rc);
        if (a == lnfv) {
            if (int rc = kbi_need_scalar(a)) return kbi_fail(rc);
        } else if (a->rows != 1) {
            return kbi_fail(3202);
        }
    }
    if (int rc = kbi_need_value(g)) return kbi_fail(rc);
    if (int rc = kbi_need_real(g)) return kbi_fail(rc);
    if (int rc = kbi_need_value(H)) return kbi_fail(rc);
    if (int rc = kbi_need_real(H)) return kbi_fail(rc);
    if (int rc = kbi_need_array(H)) return kbi_fail(rc);
    mopt_eval_in in;
    if (int rc = mopt_eval_inputs(y, X, nullptr, nullptr, &in, true)) return kbi_fail(rc);
    in.k = bv->cols;
    if (in.k != in.m && in.k != in.m + 1) return kbi_fail(3200);
    in.constant = in.k == in.m + 1;
    if (int rc = mopt_eval_offset_weights(off, W, &in)) return kbi_fail(rc);
    in.todo = mopt_todo_level(mopt_scalar(todo));
    in.e2 = e2;
    in.b = kv_real(bv);
    KavuValue *outs[] = {lnfv, info, in.todo ? g : nullptr, in.todo >= 2 ? H : nullptr};
    KavuValue *ins[] = {y, X, off, W, bv};
    if (int rc = mopt_eval_distinct(outs, 4, ins, 5)) return kbi_fail(rc);
    if (kv_value_reshape(info, KV_REAL, 0, 1, 4)) return kbi_fail(3900);
    mopt_scores sc;
    if (int rc = mopt_eval_outputs(g, H, in, 1, &sc)) return kbi_fail(rc);
    double *inf = kv_real(info);
    for (int e = 0; e < 4; ++e) inf[e] = 0;
    double *gd = in.todo != 0 && !e2 ? kv_real(g) : nullptr;
    double *Hd = in.todo >= 2 ? kv_real(H) : nullptr;
    double *lnf = kv_real(lnfv);
    *lnf = M;
    bool failed = false, done = false;
    if (par_processors() > 1 && in.k > (setv.vxvarpar < 0 ? VXVARPAR_DEFAULT : setv.vxvarpar))
        done = lp_coef_split(in, probit, sc, inf, gd, Hd, lnf, &failed);
    if (!done) done = lp_obs_split(in, probit, sc, inf, gd, Hd, nullptr, lnf, &failed);
    if (kv_vm.error_word) return;
    if (failed) {
        // No memory for the pieces (reported): the serial kernel runs,
        // then the statement fails.
        for (int e = 0; e < 4; ++e) inf[e] = 0;
        if (gd) std::memset(gd, 0, static_cast<size_t>(in.k) * 8);
        if (Hd) std::memset(Hd, 0, static_cast<size_t>(in.k * in.k) * 8);
        done = false;
    }
    if (!done) {
        std::vector<double> x(static_cast<size_t>(lp_work(in.k)));
        mopt_acc a;
        a.info = inf;
        a.g = gd;
        a.H = Hd;
        a.x = x.data();
        *lnf = lp_kernel(in, probit, false, sc, a, 0, 0, in.N);
    }
    if (failed) return kbi_fail(3900);
    mopt_eval_finish(n, in, H, *lnf);
}

void kbi_mopt_logit_d2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_logit_d2()";
    logit_probit(n, false, false);
}
void kbi_mopt_logit_e2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_logit_e2()";
    logit_probit(n, false, true);
}
void kbi_mopt_probit_d2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_probit_d2()";
    logit_probit(n, true, false);
}
void kbi_mopt_probit_e2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_probit_e2()";
    logit_probit(n, true, true);
}

}  // namespace

const KavuBuiltinImpl kbi_family_mopt_eval[] = {
    {"_mopt_logit_d2", kbi_mopt_logit_d2, 10, 10},
    {"_mopt_logit_e2", kbi_mopt_logit_e2, 10, 10},
    {"_mopt_probit_d2", kbi_mopt_probit_d2, 10, 10},
    {"_mopt_probit_e2", kbi_mopt_probit_e2, 10, 10},
    {nullptr, nullptr},
};
