// Ordered logit, ordered probit and multinomial logit evaluators of the
// optimiser: _mopt_ologit_d2(), _mopt_ologit_e2(), _mopt_oprobit_d2(),
// _mopt_oprobit_e2(), _mopt_mlogit_d2() and _mopt_mlogit_e2().
//
// Ordered models: one index without a constant, J outcomes and J - 1
// cut-points kappa (b[m .. m+J-2]); P_j = F(kappa_{j+1} - xb) - F(kappa_j -
// xb). Multinomial logit: J outcomes, one of them the base with its
// coefficients fixed at 0, J - 1 blocks of K coefficients. An observation
// whose y equals none of the outcome values abandons the evaluation (lnf
// ".", no error), as a missing covariate, offset or weight does.
//
// Observations are split over threads (MIN_ORDPL, MIN_MLOGIT); each piece
// sums into its own accumulators, combined in piece order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/kavu/builtins/mopt/mopt_eval.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_create.h"

namespace {

// Both kernels return this value to abandon an evaluation, and run_split turns a single such total
// into a missing lnf for the whole sample.
constexpr double M = MOPT_MISSING;

// Density used for the probit derivatives, where it appears divided by the outcome's probability.
inline double phi(double z) { return mopt_exp(-0.5 * z * z) / 2.5066282746310007; }

// The outcome position of y among the J values; -1 when none equals it.
inline int64_t outcome_of(const mopt_eval_in &in, double y)
{
    // The match is exact equality. If the outcome list held a value twice, the lower position
    // would be used.
    for (int64_t j = 0; j < in.J; ++j)
        if (in.outcomes[j] == y) return j;
    return -1;
}

// Ordered logit or probit over [r0, r1): the piece's total or ".".
double ordered_kernel(const mopt_eval_in &in, bool probit, const mopt_scores &sc, const mopt_acc &acc, int32_t piece,
                      int64_t r0, int64_t r1)
{
    // Parameters are ordered with the m covariate coefficients first and the J - 1 cut-points
    // after them, so kappa_j sits at position m + j - 1 of b, g and H.
    const int64_t k = in.k, m = in.m, J = in.J;
    const double *kap = in.b + m;  // kap[j - 1] is kappa_j
    // With covariates, score column 0 belongs to the index and kappa_j goes to column j. Without
    // them there is no index column and everything moves one to the left: for J = 3, kappa_1 and
    // kappa_2 use columns 1 and 2 when m > 0, but 0 and 1 when m = 0.
    const int64_t col0 = m > 0 ? 0 : -1;  // score column of kappa_j: j + col0
    double *x = acc.x;
    neumaier_sum sum;
    for (int64_t i = r0; i < r1; ++i) {
        // A Break also returns the missing value. run_split looks at the break flag before it uses
        // the total, which is how the two cases are told apart.
        if (mopt_poll(piece)) return M;
        // An observation touches at most two cut-points, so the score columns of the others must
        // be set to zero here; the later puts overwrite only the ones involved.
        if (in.e2 && in.todo != 0)
            for (int64_t j = 1; j < J; ++j) sc.put(i, j + col0, 0.0);
        const int64_t j = outcome_of(in, mopt_y(in, i));
        double xb, w;
        // The covariates left in x by mopt_xb_row are used again below for the gradient and the
        // Hessian, so x must not change before the end of this row.
        if (j < 0 || !mopt_xb_row(in, i, 0, x, &xb) || !mopt_weight(in, i, &w)) return M;
        // The outcome's probability, the index derivative d and, for the
        // one or two cut-points involved (positions pa, pb of kappa_a,
        // kappa_b), their derivatives da, db and Hessian terms: haa, hbb,
        // hab (subtracted), xa, xb2 (added times x_r) and the index block
        // weight blk (subtracted times x_r x_s).
        double P, d, da = 0, db = 0, haa = 0, hbb = 0, hab = 0, xa = 0, xbw = 0, blk = 0;
        // A zero bcut marks an end category, which has a single cut-point. Each use of pb, db,
        // hbb, hab or xbw as a second cut-point depends on that test.
        int64_t a = 0, bcut = 0;  // cut indices 1 .. J-1 (0: none)
        // Lowest outcome: P = F(kappa_1 - xb), so a larger index lowers P and a larger cut-point
        // raises it by the same amount. That is why d and da are opposite in sign.
        if (j == 0) {
            a = 1;
            if (!probit) {
                const double t = mopt_exp(xb - kap[0]);
                if (mopt_miss(t)) return M;
                P = 1 / (1 + t);
                // E equals 1 - P but is formed as P * t, which keeps its digits when P is near 1:
                // for t = 1e-20, P rounds to 1 and 1 - P would give 0, while P * t gives 1e-20.
                // With xb = kappa_1, t = 1, P = E = 0.5, d = -0.5 and haa = 0.25.
                const double E = P * t;
                d = -E;
                da = E;
                haa = P * E;
            } else {
                const double v = xb - kap[0];
                P = normal_cdf(-v);
                // Written as a negated comparison so that a NaN is rejected as well as zero; P is
                // a divisor on the next line.
                if (!(P > 0) || mopt_miss(P)) return M;
                const double F = phi(v) / P;
                d = -F;
                da = F;
                // Minus the second derivative of log P. At v = 0, P = 0.5, F is about 0.798 and
                // haa is about 0.637.
                haa = F * (F - v);
            }
            // Index and cut-point enter only through their difference, so the cross term and the
            // index term have the same size as the cut-point term. The signs are applied where H
            // is updated.
            xa = haa;
            blk = haa;
        } else if (j == J - 1) {
            // Highest outcome: P = F(xb - kappa_{J-1}), the mirror image of the lowest one, with d
            // positive and da negative. For J = 2 these two branches cover all observations.
            a = J - 1;
            if (!probit) {
                const double t = mopt_exp(kap[J - 2] - xb);
                if (mopt_miss(t)) return M;
                P = 1 / (1 + t);
                // h is 1 - P, again as a product to avoid the subtraction.
                const double h = t * P;
                d = h;
                da = -h;
                haa = P * h;
            } else {
                const double v = xb - kap[J - 2];
                P = normal_cdf(v);
                if (!(P > 0) || mopt_miss(P)) return M;
                const double F = phi(v) / P;
                d = F;
                da = -F;
                haa = (v + F) * F;
            }
            xa = haa;
            blk = haa;
        } else {
            // A middle outcome lies between kappa_j, stored in kap[j - 1], and kappa_{j+1}, stored
            // in kap[j]. Both cut-points receive derivatives.
            a = j;
            bcut = j + 1;
            if (!probit) {
                const double ta = mopt_exp(kap[j - 1] - xb), tb = mopt_exp(kap[j] - xb);
                if (mopt_miss(ta) || mopt_miss(tb)) return M;
                // A and B are the probabilities of lying above the lower and the upper cut-point,
                // so P = A - B is positive only for increasing cut-points; ordered() tests the
                // order before any kernel runs. With xb = 0 and cut-points -1 and 1, A = 0.7311, B
                // = 0.2689 and P = 0.4621.
                const double A = 1 / (1 + ta), B = 1 / (1 + tb);
                P = A - B;
                if (!(P > 0)) return M;
                // L is the lower density over P, Mv minus the upper density over P, so Mv is
                // negative. In the example with cut-points -1 and 1, L = 0.4255 and Mv = -0.4255:
                // the index derivative d is 0, da = -0.4255 and db = 0.4255.
                const double L = (1 - A) * A / P, Mv = (B - 1) * B / P;
                d = L + Mv;
                da = -L;
                db = -Mv;
                // Minus the second derivatives of log P in each cut-point; both are about 0.3776
                // in the same example.
                const double Nn = (2 * A - 1 + L) * L, O = (2 * B - 1 + Mv) * Mv;
                haa = Nn;
                hbb = O;
                hab = Mv * L;
                // Adding one constant to xb and to both cut-points leaves P unchanged, so the
                // index terms are sums of the cut-point terms: xa = haa + hab, xbw = hbb + hab and
                // blk = haa + hbb + 2 hab. In the example hab = -0.1810 and blk = 0.3932. A change
                // to one of these terms must keep the three sums true.
                xa = Mv * L + Nn;
                xbw = Mv * L + O;
                blk = 2 * L * Mv + O + Nn;
            } else {
                const double D = xb - kap[j - 1], v = xb - kap[j];
                P = normal_cdf(D) - normal_cdf(v);
                // Catches a difference of two close probabilities that has rounded to zero, before
                // it is used as a divisor.
                if (!(P > 0) || mopt_miss(P)) return M;
                const double I = phi(D) / P, Kk = -phi(v) / P;
                d = I + Kk;
                da = -I;
                db = -Kk;
                const double Q = (I + D) * I, R = (Kk + v) * Kk;
                haa = Q;
                hbb = R;
                hab = I * Kk;
                xa = I * Kk + Q;
                xbw = I * Kk + R;
                blk = 2 * I * Kk + R + Q;
            }
        }
        if (!(P > 0)) return M;
        // The two info elements tally nearly perfectly predicted observations: their number and
        // the sum of their weights.
        if (P > 0.999999) {
            acc.info[0] += 1;
            acc.info[1] += w;
        }
        const double lp = std::log(P);
        if (mopt_miss(lp)) return M;
        sum.add(w * lp);
        // With no second cut-point pb is m - 1, which is a covariate's position or -1, so it may
        // be used only when bcut is nonzero.
        const int64_t pa = m + a - 1, pb = m + bcut - 1;
        if (in.todo != 0) {
            // The e2 form stores one unweighted row of derivatives per observation, with respect
            // to the index and the cut-points. The d2 form adds weighted sums over the parameters,
            // where the index derivative is multiplied by each covariate.
            if (in.e2) {
                sc.put(i, a + col0, da);
                if (bcut) sc.put(i, bcut + col0, db);
                if (m > 0) sc.put(i, 0, d);
            } else {
                acc.g[pa] += w * da;
                if (bcut) acc.g[pb] += w * db;
                for (int64_t r = 0; r < m; ++r) acc.g[r] += w * d * x[r];
            }
        }
        if (in.todo >= 2) {
            double *H = acc.H;
            // Only the upper triangle of H is filled. It suffices to write (pa, pb) and (r, pa),
            // because pb = pa + 1 and every covariate position r is below m, hence below pa.
            H[pa * k + pa] -= w * haa;
            if (bcut) {
                H[pb * k + pb] -= w * hbb;
                H[pa * k + pb] -= w * hab;
            }
            for (int64_t r = 0; r < m; ++r) {
                // Added, not subtracted: index and cut-point have opposite signs inside F, which
                // reverses the sign of their cross derivative.
                H[r * k + pa] += w * xa * x[r];
                if (bcut) H[r * k + pb] += w * xbw * x[r];
                const double g = w * blk * x[r];
                for (int64_t s = r; s < m; ++s) H[r * k + s] -= g * x[s];
            }
        }
    }
    return sum.value();
}

// Multinomial logit over [r0, r1). acc.x holds K covariates, ex J
// exponentials.
double mlogit_kernel(const mopt_eval_in &in, const mopt_scores &sc, const mopt_acc &acc, double *ex,
                     int32_t piece, int64_t r0, int64_t r1)
{
    // Each non-base outcome owns K consecutive coefficients. The constant, if there is one, is the
    // last of them, and its x[m] = 1 is set once because the row loop rewrites only x[0 .. m-1].
    const int64_t k = in.k, m = in.m, J = in.J, base = in.base;
    const int64_t K = in.constant ? m + 1 : m;
    double *x = acc.x;
    if (in.constant) x[m] = 1;
    neumaier_sum sum;
    for (int64_t i = r0; i < r1; ++i) {
        if (mopt_poll(piece)) return M;
        const int64_t j = outcome_of(in, mopt_y(in, i));
        double w;
        if (j < 0 || !mopt_weight(in, i, &w)) return M;
        for (int64_t q = 0; q < m; ++q) {
            x[q] = in.X.at(i, q);
            if (mopt_miss(x[q])) return M;
        }
        // First pass over the outcomes: ex collects the exponentials and S their sum. The base
        // contributes exactly 1, since its coefficients are fixed at 0.
        double S = 0;
        for (int64_t l = 0; l < J; ++l) {
            if (l == base) {
                ex[l] = 1;
            } else {
                // Blocks skip the base outcome, so positions above it move down by one. With J = 3
                // and base = 1, outcome 0 uses block 0 and outcome 2 uses block 1. The same
                // mapping gives e and e2 below.
                const double *bl = in.b + (l < base ? l : l - 1) * K;
                double eta = 0;
                for (int64_t q = 0; q < K; ++q) eta += bl[q] * x[q];
                ex[l] = mopt_exp(eta);
                if (mopt_miss(ex[l])) return M;
            }
            S += ex[l];
        }
        // From here on ex holds probabilities, not exponentials; the derivative code below depends
        // on this.
        for (int64_t l = 0; l < J; ++l) ex[l] /= S;
        const double P = ex[j];
        if (P > 0.999999) {
            acc.info[0] += 1;
            acc.info[1] += w;
        }
        if (!(P > 0)) return M;
        const double lp = std::log(P);
        if (mopt_miss(lp)) return M;
        sum.add(w * lp);
        if (in.todo != 0)
            for (int64_t l = 0; l < J; ++l) {
                if (l == base) continue;
                const int64_t e = l < base ? l : l - 1;
                // Derivative of log P in the index of outcome l: one minus its probability if it
                // was observed, otherwise minus its probability. For probabilities 0.2, 0.3, 0.5
                // and observed outcome 0 the values are 0.8, -0.3 and -0.5, of which the base's is
                // skipped.
                const double dl = (l == j ? 1.0 : 0.0) - ex[l];
                // For e2 there is one unweighted score per equation; the d2 gradient multiplies it
                // by the weight and each covariate.
                if (in.e2)
                    sc.put(i, e, dl);
                else
                    for (int64_t q = 0; q < K; ++q) acc.g[e * K + q] += w * dl * x[q];
            }
        if (in.todo >= 2)
            for (int64_t l = 0; l < J; ++l) {
                if (l == base) continue;
                const int64_t e = l < base ? l : l - 1;
                // Starting at l visits only block pairs on or above the diagonal of H.
                for (int64_t l2 = l; l2 < J; ++l2) {
                    if (l2 == base) continue;
                    const int64_t e2 = l2 < base ? l2 : l2 - 1;
                    // Weighted second derivative in the two indexes. With probabilities 0.2 and
                    // 0.3 and weight 1, the pair (l, l) gives 0.04 - 0.2 = -0.16 and the mixed
                    // pair gives 0.06.
                    const double a = w * (l == l2 ? ex[l] * ex[l2] - ex[l] : ex[l] * ex[l2]);
                    for (int64_t r = 0; r < K; ++r) {
                        double *row = acc.H + (e * K + r) * k + e2 * K;
                        const double ar = a * x[r];
                        // A diagonal block is filled from its own diagonal onwards. An
                        // off-diagonal block lies wholly above the diagonal of H and so needs all
                        // K columns.
                        for (int64_t q = e == e2 ? r : 0; q < K; ++q) row[q] += ar * x[q];
                    }
                }
            }
    }
    return sum.value();
}

// Runs a kernel over all observations, split by min_chunk when the plan
// allows; writes lnf, info (2 doubles), the gradient and the Hessian.
// False with the error word set (Break, memory).
template <class Kernel>
bool run_split(const mopt_eval_in &in, int64_t min_chunk, int64_t xlen, double *info, double *g, double *H,
               double *lnf, Kernel &&kernel)
{
    // Without a split the kernel adds straight into the caller's info, g and H, so these must hold
    // zeros on entry. The split path also adds to them.
    const int64_t k = in.k, J = in.J;
    const mopt_plan plan = mopt_partition(in.N, min_chunk);
    if (!plan.parallel) {
        // The extra element keeps both work arrays non-empty even when the requested length is 0.
        std::vector<double> x(static_cast<size_t>(xlen) + 1), ex(static_cast<size_t>(J) + 1);
        mopt_acc a;
        a.info = info;
        a.g = g;
        a.H = H;
        a.x = x.data();
        *lnf = kernel(a, ex.data(), 0, int64_t{0}, in.N);
        // Tested after the kernel returns, because its missing total alone does not say whether a
        // Break or the data stopped it.
        if (interp.break_flag) {
            kv_vm.error_word = 1;
            return false;
        }
        return true;
    }
    const int64_t T = plan.pieces;
    // Scores need no private copy: each piece writes only the rows of its own observations.
    // Gradient and Hessian are sums over observations, so each piece gets its own block.
    const bool grad = in.todo != 0 && !in.e2, hess = in.todo >= 2;
    mopt_blocks binfo, bg, bH, bx, bex;
    if (!binfo.make(T, 2) || (grad && !bg.make(T, k)) || (hess && !bH.make(T, k * k)) || !bx.make(T, xlen + 1) ||
        !bex.make(T, J + 1))
        return false;
    // Each piece writes only its own slot, so no lock is needed.
    std::vector<double> total(static_cast<size_t>(T), 0);
    mopt_run(plan, [&](int64_t r0, int64_t r1, int32_t piece) {
        mopt_acc a;
        a.info = binfo.at(piece);
        a.g = grad ? bg.at(piece) : nullptr;
        a.H = hess ? bH.at(piece) : nullptr;
        a.x = bx.at(piece);
        total[static_cast<size_t>(piece)] = kernel(a, bex.at(piece), piece, r0, r1);
    });
    if (interp.break_flag) {
        kv_vm.error_word = 1;
        return false;
    }
    neumaier_sum sum;
    bool missing = false;
    // One missing piece makes the whole lnf missing. The loop stops there, so info then covers
    // only the pieces before it.
    for (int64_t p = 0; p < T && !missing; ++p) {
        const double t = total[static_cast<size_t>(p)];
        if (mopt_miss(t)) {
            missing = true;
            break;
        }
        sum.add(t);
        info[0] += binfo.at(p)[0];
        info[1] += binfo.at(p)[1];
    }
    *lnf = missing ? M : sum.value();
    // Adding in piece order makes the rounding independent of which thread finished first.
    for (int64_t p = 0; p < T; ++p) {
        if (grad)
            for (int64_t j = 0; j < k; ++j) g[j] += bg.at(p)[j];
        if (hess) {
            const double *h = bH.at(p);
            // Only the upper triangle is combined, matching what the kernels fill. A kernel that
            // wrote below the diagonal would lose those terms here.
            for (int64_t r = 0; r < k; ++r)
                for (int64_t j = r; j < k; ++j) H[r * k + j] += h[r * k + j];
        }
    }
    return true;
}

// Pointer-vector element e (0-based) as a real one-row array: 3102 (none,
// or a function), 3103, 3253, 3202.
int ptr_row(const KavuValue *pv, int64_t e, KavuValue **out, bool scalar)
{
    // The callers fetch elements only after ptr_vector has accepted the type and the element count
    // has been checked, which makes this cast and index valid.
    KavuValue *v = static_cast<KavuValue *const *>(pv->data)[e];
    *out = v;
    if (!v) return 3102;
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (scalar) return kbi_need_scalar(v);
    return v->rows == 1 ? 0 : 3202;
}

// 3102, 3103, 3257, 3201: a pointer vector.
int ptr_vector(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (v->eltype != KV_POINTER) return 3257;
    // Row and column vectors are both accepted. The required length differs between the models, so
    // the callers test it.
    return v->rows == 1 || v->cols == 1 ? 0 : 3201;
}

// Same tests as ptr_row, for a value passed directly: error 3202 unless it has exactly one row, or
// a scalar when one is asked for.
int row_array(const KavuValue *a, bool scalar)
{
    if (int rc = kbi_need_value(a)) return rc;
    if (int rc = kbi_need_array(a)) return rc;
    if (int rc = kbi_need_real(a)) return rc;
    if (scalar) return kbi_need_scalar(a);
    return a->rows == 1 ? 0 : 3202;
}

int output_args(KavuValue *g, KavuValue *H)
{
    if (int rc = kbi_need_value(g)) return rc;
    if (int rc = kbi_need_real(g)) return rc;
    if (int rc = kbi_need_value(H)) return rc;
    if (int rc = kbi_need_real(H)) return rc;
    return kbi_need_array(H);
}

// Shared body of the four ordered builtins. Arguments are tested in a fixed sequence, so the first
// failing test decides the error code. The pointer vector in argument 8 holds the outcome values
// and the two-element info row. No output is written by this function until all checks have
// passed.
void ordered(int32_t n, bool probit, bool e2)
{
    KavuValue *todo = kv_arg(n, 1), *y = kv_arg(n, 2), *bv = kv_arg(n, 6), *lnfv = kv_arg(n, 7);
    KavuValue *pv = kv_arg(n, 8), *g = kv_arg(n, 9), *H = kv_arg(n, 10);
    KavuValue *X = nullptr, *off = nullptr, *W = nullptr;
    if (int rc = mopt_scalar_arg(todo)) return kbi_fail(rc);
    if (int rc = kbi_need_value(y)) return kbi_fail(rc);
    if (int rc = kbi_need_real(y)) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 3), &X)) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 4), &off)) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 5), &W)) return kbi_fail(rc);
    if (int rc = row_array(bv, false)) return kbi_fail(rc);
    if (int rc = row_array(lnfv, true)) return kbi_fail(rc);
    if (int rc = ptr_vector(pv)) return kbi_fail(rc);
    if (int rc = output_args(g, H)) return kbi_fail(rc);
    mopt_eval_in in;
    if (int rc = mopt_eval_inputs(y, X, nullptr, nullptr, &in, true)) return kbi_fail(rc);
    if (pv->rows * pv->cols != 2) return kbi_fail(3200);
    KavuValue *ov = nullptr, *info = nullptr;
    if (int rc = ptr_row(pv, 0, &ov, false)) return kbi_fail(rc);
    // J is the number of outcome values and fixes how many coefficients b must have: with 2
    // covariates and 4 outcomes, 2 + 3 = 5.
    in.J = ov->cols;
    in.k = bv->cols;
    // At least two outcomes: a cut-point must exist.
    if (in.J < 2 || in.k != in.m + in.J - 1) return kbi_fail(3200);
    if (int rc = ptr_row(pv, 1, &info, false)) return kbi_fail(rc);
    if (info->cols != 2) return kbi_fail(3200);
    if (int rc = mopt_eval_offset_weights(off, W, &in)) return kbi_fail(rc);
    in.todo = mopt_todo_level(mopt_scalar(todo));
    in.e2 = e2;
    in.b = kv_real(bv);
    in.outcomes = kv_real(ov);
    KavuValue *outs[] = {lnfv, info, in.todo ? g : nullptr, in.todo >= 2 ? H : nullptr};
    KavuValue *ins[] = {y, X, off, W, bv, ov};
    if (int rc = mopt_eval_distinct(outs, 4, ins, 6)) return kbi_fail(rc);
    mopt_scores sc;
    // Number of score columns: the index plus J - 1 cut-points, or only the cut-points without
    // covariates. It must agree with col0 in ordered_kernel.
    if (int rc = mopt_eval_outputs(g, H, in, in.m > 0 ? in.J : in.J - 1, &sc)) return kbi_fail(rc);
    double *inf = kv_real(info), *lnf = kv_real(lnfv);
    // Cleared here because the kernels and run_split only add to it.
    inf[0] = inf[1] = 0;
    // Cut-points must strictly increase; equal ones fail too, since the outcome between them would
    // have probability zero. This ends with a missing lnf and no error. With two outcomes there is
    // one cut-point and the loop does not run.
    for (int64_t j = 1; j + 1 < in.J; ++j)
        if (!(in.b[in.m + j - 1] < in.b[in.m + j])) {
            *lnf = M;
            return kbi_return_empty(n);
        }
    *lnf = M;
    // For e2 the derivatives go through sc instead, so no gradient array is passed on.
    double *gd = in.todo != 0 && !e2 ? kv_real(g) : nullptr;
    double *Hd = in.todo >= 2 ? kv_real(H) : nullptr;
    // A false result means the error word is already set, so the function returns without
    // finishing the outputs.
    if (!run_split(in, par_thresholds.MIN_ORDPL, in.k, inf, gd, Hd, lnf,
                   [&](const mopt_acc &a, double *, int32_t piece, int64_t r0, int64_t r1) {
                       return ordered_kernel(in, probit, sc, a, piece, r0, r1);
                   }))
        return;
    mopt_eval_finish(n, in, H, *lnf);
}

// Shared body of the two multinomial builtins, checked in the same manner as ordered() but with no
// offset argument. Its pointer vector has three elements: the outcome values, the base and info.
void mlogit(int32_t n, bool e2)
{
    KavuValue *todo = kv_arg(n, 1), *y = kv_arg(n, 2), *bv = kv_arg(n, 5), *lnfv = kv_arg(n, 6);
    KavuValue *pv = kv_arg(n, 7), *g = kv_arg(n, 8), *H = kv_arg(n, 9);
    KavuValue *X = nullptr, *W = nullptr;
    if (int rc = mopt_scalar_arg(todo)) return kbi_fail(rc);
    if (int rc = kbi_need_value(y)) return kbi_fail(rc);
    if (int rc = kbi_need_real(y)) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 3), &X)) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 4), &W)) return kbi_fail(rc);
    if (int rc = row_array(bv, false)) return kbi_fail(rc);
    if (int rc = row_array(lnfv, true)) return kbi_fail(rc);
    if (int rc = ptr_vector(pv)) return kbi_fail(rc);
    if (int rc = output_args(g, H)) return kbi_fail(rc);
    mopt_eval_in in;
    if (int rc = mopt_eval_inputs(y, X, nullptr, nullptr, &in, true)) return kbi_fail(rc);
    if (pv->rows * pv->cols != 3) return kbi_fail(3200);
    KavuValue *ov = nullptr, *bn = nullptr, *info = nullptr;
    if (int rc = ptr_row(pv, 0, &ov, false)) return kbi_fail(rc);
    in.J = ov->cols;
    in.k = bv->cols;
    const int64_t m = in.m;
    // The constant is inferred from the length of b. With 2 covariates and 3 outcomes, 4
    // coefficients mean no constant and 6 mean one per equation; 5 also selects a constant, but
    // then fails the next test because 3 * 2 is 6.
    in.constant = in.k > m * (in.J - 1);
    const int64_t K = in.constant ? m + 1 : m;
    if (in.k != K * (in.J - 1)) return kbi_fail(3200);
    if (int rc = ptr_row(pv, 1, &bn, true)) return kbi_fail(rc);
    // The base is a 1-based position in the outcome list, not an outcome value. A fraction is
    // dropped, so 2.7 selects the second outcome, stored as 1.
    const double base = std::trunc(mopt_scalar(bn));
    if (!(base >= 1) || !(base <= static_cast<double>(in.J))) return kbi_fail(3300);
    in.base = static_cast<int64_t>(base) - 1;
    if (int rc = ptr_row(pv, 2, &info, false)) return kbi_fail(rc);
    if (info->cols != 2) return kbi_fail(3200);
    if (int rc = mopt_eval_offset_weights(nullptr, W, &in)) return kbi_fail(rc);
    in.todo = mopt_todo_level(mopt_scalar(todo));
    in.e2 = e2;
    in.b = kv_real(bv);
    in.outcomes = kv_real(ov);
    KavuValue *outs[] = {lnfv, info, in.todo ? g : nullptr, in.todo >= 2 ? H : nullptr};
    KavuValue *ins[] = {y, X, W, bv, ov, bn};
    if (int rc = mopt_eval_distinct(outs, 4, ins, 6)) return kbi_fail(rc);
    mopt_scores sc;
    // One score column for each non-base equation.
    if (int rc = mopt_eval_outputs(g, H, in, in.J - 1, &sc)) return kbi_fail(rc);
    double *inf = kv_real(info), *lnf = kv_real(lnfv);
    inf[0] = inf[1] = 0;
    *lnf = M;
    double *gd = in.todo != 0 && !e2 ? kv_real(g) : nullptr;
    double *Hd = in.todo >= 2 ? kv_real(H) : nullptr;
    // The covariate buffer is asked for with K elements because the kernel also keeps the
    // constant's 1 in it.
    if (!run_split(in, par_thresholds.MIN_MLOGIT, K, inf, gd, Hd, lnf,
                   [&](const mopt_acc &a, double *ex, int32_t piece, int64_t r0, int64_t r1) {
                       return mlogit_kernel(in, sc, a, ex, piece, r0, r1);
                   }))
        return;
    mopt_eval_finish(n, in, H, *lnf);
}

// The six entry points differ only in the flags they pass: probit selects the distribution, e2
// selects per-observation scores in place of a summed gradient.
void kbi_mopt_ologit_d2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_ologit_d2()";
    ordered(n, false, false);
}
void kbi_mopt_ologit_e2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_ologit_e2()";
    ordered(n, false, true);
}
void kbi_mopt_oprobit_d2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_oprobit_d2()";
    ordered(n, true, false);
}
void kbi_mopt_oprobit_e2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_oprobit_e2()";
    ordered(n, true, true);
}
void kbi_mopt_mlogit_d2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_mlogit_d2()";
    mlogit(n, false);
}
void kbi_mopt_mlogit_e2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_mlogit_e2()";
    mlogit(n, true);
}

}  // namespace

// The argument counts must match the highest kv_arg position read by the shared bodies, 10 in
// ordered() and 9 in mlogit(). The null entry ends the table.
const KavuBuiltinImpl kbi_family_mopt_ordered[] = {
    {"_mopt_ologit_d2", kbi_mopt_ologit_d2, 10, 10},
    {"_mopt_ologit_e2", kbi_mopt_ologit_e2, 10, 10},
    {"_mopt_oprobit_d2", kbi_mopt_oprobit_d2, 10, 10},
    {"_mopt_oprobit_e2", kbi_mopt_oprobit_e2, 10, 10},
    {"_mopt_mlogit_d2", kbi_mopt_mlogit_d2, 9, 9},
    {"_mopt_mlogit_e2", kbi_mopt_mlogit_e2, 9, 9},
    {nullptr, nullptr},
};
