// The basis of the quantile regression: its LU factorisation over a column
// order, the solves with it and its transpose, the sample list, and the
// search for the first basic solution; see qreg.h.
#include <cmath>
#include <cstdlib>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/qreg/qreg.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

// Factorises the weighted design rows of kb observations, solves with the factors and their
// transpose, and builds the first basic solution of the fit. qreg_initial sets the order:
// temporary variables, then the reader, then the covariates' shift, then tries of
// qreg_basic_solution for as long as that returns -491. The factorisation, the residuals and the
// sums all take their rows from qreg_obs, so they see the same shift and the same constant.
// qreg_obs reads y into x[1] with the covariates after it, then moves these down one place; its
// callers give x room for m + 3 elements.
bool qreg_obs(const qreg_fit_state &f, int64_t obs, double *x, double *y, double *w)
{
    const char *rec = f.rd.record(obs);
    if (!f.rd.in_sample(rec)) return false;
    f.rd.columns(rec, obs, x, 1, f.m + 2);
    *y = x[1];
    for (int j = 1; j <= f.m; ++j) x[j] = x[j + 1];
    if (!f.centre.empty())
        for (int j = 1; j <= f.m; ++j) x[j] -= f.centre[static_cast<size_t>(j)];
    if (f.cons) x[f.k] = 1.0;
    *w = f.weighted ? f.rd.weight(rec) : 1.0;
    return true;
}

int qreg_centre(qreg_fit_state &f)
{
    // Cleared first because qreg_obs subtracts whatever centre holds: the means must come from the
    // unshifted values.
    f.centre.clear();
    if (!f.cons || f.m < 1) return 0;
    std::vector<double> x(static_cast<size_t>(f.m + 3)), sum(static_cast<size_t>(f.m + 1), 0.0);
    int64_t n = 0;
    for (int64_t o = f.syn->first; o <= f.syn->last; ++o) {
        if ((o & 4095) == 0) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        }
        double y, w;
        if (!qreg_obs(f, o, x.data(), &y, &w)) continue;
        ++n;
        for (int j = 1; j <= f.m; ++j) sum[static_cast<size_t>(j)] += x[static_cast<size_t>(j)];
    }
    if (n == 0) return 0;
    f.centre.assign(static_cast<size_t>(f.m + 1), 0.0);
    // The means are unweighted, which is enough because qreg_unshift undoes any shift exactly in
    // algebra. An omitted covariate keeps a shift of 0.
    for (int j = 1; j <= f.m; ++j)
        if (!f.omitted[static_cast<size_t>(j)]) f.centre[static_cast<size_t>(j)] = sum[static_cast<size_t>(j)] / static_cast<double>(n);
    return 0;
}

void qreg_unshift(const qreg_fit_state &f, double *b, double *g)
{
    if (f.centre.empty()) return;
    // x = xc + centre: the constant absorbs the shift of the fit, and the
    // covariates' sums gain their shift times the constant's sum.
    for (int j = 1; j <= f.m; ++j) {
        // With c = 10, b[j] = 2 and a shifted constant of 25, the fit 25 + 2(x - 10) is 5 + 2x, so
        // the constant becomes 25 - 20 = 5.
        const double c = f.centre[static_cast<size_t>(j)];
        if (b) b[f.k] -= c * b[j];
        if (g) g[j] += c * g[f.k];
    }
}

// Row by row elimination: L, with the pivots, stays in positions 1..a of row a, and U, with a unit
// diagonal not stored, in the positions after a. Rows before first_row must still hold their
// factors, since new rows are reduced by them.
int64_t qreg_factor(qreg_fit_state &f, int first_row, int choose)
{
    const int64_t last = f.syn->last;
    int64_t prev = first_row > 1 ? f.bobs[static_cast<size_t>(first_row - 1)] : f.syn->first - 1;
    std::vector<double> x(static_cast<size_t>(f.m + 3));
    auto p = [&](int pos) { return f.order[static_cast<size_t>(pos)]; };
    for (int a = first_row; a <= f.kb; ++a) {
        // Choosing starts after the previous row's observation, so the basis numbers ascend and
        // none is taken twice. Reusing starts at the recorded observation, and any failure there
        // returns -1 instead of moving on.
        const int64_t start = choose ? prev + 1 : f.bobs[static_cast<size_t>(a)];
        bool placed = false;
        for (int64_t o = start; o <= last && !placed; ++o) {
            double y, w;
            if (!qreg_obs(f, o, x.data(), &y, &w)) {
                if (!choose) return -1;
                continue;
            }
            // The row is stored by design column and read through order, so a column exchange
            // later only swaps two entries of order and moves no elements, in this row or earlier
            // ones.
            for (int pos = 1; pos <= f.kb; ++pos) f.el(a, p(pos)) = w * x[static_cast<size_t>(p(pos))];
            for (int l = 1; l < a; ++l) {
                const double L = f.el(a, p(l));
                if (L == 0) continue;
                for (int pos = l + 1; pos <= f.kb; ++pos) f.el(a, p(pos)) -= L * f.el(l, p(pos));
            }
            int best = -1;
            // A pivot must exceed the accuracy in absolute value. A row that depends on the
            // earlier ones, or has weight 0, leaves nothing that large and is passed over.
            double bv = f.accuracy;
            for (int pos = a; pos <= f.kb; ++pos) {
                const double v = std::fabs(f.el(a, p(pos)));
                if (v > bv) bv = v, best = pos;
            }
            if (best < 0) {
                if (!choose) return -1;
                continue;
            }
            std::swap(f.order[static_cast<size_t>(a)], f.order[static_cast<size_t>(best)]);
            f.bobs[static_cast<size_t>(a)] = o;
            const double piv = f.el(a, p(a));
            for (int pos = a + 1; pos <= f.kb; ++pos) f.el(a, p(pos)) /= piv;
            prev = o;
            placed = true;
        }
        if (!placed) return -1;
    }
    return prev;
}

void qreg_solve(const qreg_fit_state &f, int m, double *x, const double *c)
{
    auto p = [&](int pos) { return f.order[static_cast<size_t>(pos)]; };
    // Leading zeros in c give zeros in the forward solve, so those rows need no work. The backward
    // pass below can still make these elements nonzero.
    for (int i = 1; i <= m; ++i) x[p(i)] = 0;
    for (int i = m + 1; i <= f.kb; ++i) {
        double s = c[i];
        for (int l = 1; l < i; ++l) s -= f.el(i, p(l)) * x[p(l)];
        x[p(i)] = s / f.el(i, p(i));
    }
    // Starts at kb - 1 because U has a unit diagonal: the last element is already final and no
    // division is needed.
    for (int i = f.kb - 1; i >= 1; --i) {
        double s = x[p(i)];
        for (int j = i + 1; j <= f.kb; ++j) s -= f.el(i, p(j)) * x[p(j)];
        x[p(i)] = s;
    }
    // Positions after kb hold the omitted columns, whose elements are set to 0.
    for (int i = f.kb + 1; i <= f.k; ++i) x[p(i)] = 0;
}

void qreg_solve_transposed(const qreg_fit_state &f, double *d, const double *g)
{
    auto p = [&](int pos) { return f.order[static_cast<size_t>(pos)]; };
    std::vector<double> z(static_cast<size_t>(f.kb + 1));
    // B = LU, so B'd = g is solved as U'z = g and then L'd = z. Only the second pass divides, as
    // the pivots belong to L.
    for (int i = 1; i <= f.kb; ++i) {
        double s = g[p(i)];
        for (int l = 1; l < i; ++l) s -= f.el(l, p(i)) * z[static_cast<size_t>(l)];
        z[static_cast<size_t>(i)] = s;
    }
    for (int i = f.kb; i >= 1; --i) {
        double s = z[static_cast<size_t>(i)];
        for (int mm = i + 1; mm <= f.kb; ++mm) s -= f.el(mm, p(i)) * d[mm];
        d[i] = s / f.el(i, p(i));
    }
}

int64_t qreg_sample_list(const qreg_fit_state &f, int64_t *out)
{
    int64_t n = 0;
    // out is filled from element 0 in ascending order and needs room for every observation in the
    // sample.
    for (int64_t o = f.syn->first; o <= f.syn->last; ++o)
        if (f.rd.in_sample(f.rd.record(o))) out[n++] = o;
    return n;
}

namespace {

// A sum that keeps the low-order parts its additions lose and adds them
// back at the end.
struct compensated_sum {
    double s = 0, lost = 0;
    void add(double t)
    {
        const double n = s + t;
        // The operand with the larger exponent is subtracted first, which recovers the rounding
        // error. Adding 1e16, 1 and -1e16 leaves s = 0 and lost = 1, so value() gives 1. Zeros are
        // tested apart so that ilogb never decides on them.
        if (s != 0 && (t == 0 || std::ilogb(s) >= std::ilogb(t))) lost += (s - n) + t;
        else lost += (t - n) + s;
        s = n;
    }
    double value() const { return s + lost; }
};

}  // namespace

int qreg_basic_solution(qreg_fit_state &f)
{
    dsa_store *ds = dsa_sys.cur;
    // 1.
    // The columns in the basis first, in design order, the omitted ones last.
    int next = 1;
    // Pivoting in an earlier try has permuted order, so each try rebuilds it from design order.
    for (int j = 0; j <= f.k; ++j) {
        f.g[static_cast<size_t>(j)] = 0;
        f.b[static_cast<size_t>(j)] = 0;
        if (j >= 1 && !f.omitted[static_cast<size_t>(j)]) f.order[static_cast<size_t>(next++)] = j;
    }
    for (int j = 1; j <= f.k; ++j)
        if (f.omitted[static_cast<size_t>(j)]) f.order[static_cast<size_t>(next++)] = j;
    f.order[0] = 0;
    for (auto &o : f.bobs) o = 0;
    // 2.
    if (qreg_factor(f, 1, 1) < 0) return err_report(2001);
    // 3.
    std::vector<double> x(static_cast<size_t>(f.m + 3));
    for (int i = 1; i <= f.kb; ++i) {
        double y, w;
        qreg_obs(f, f.bobs[static_cast<size_t>(i)], x.data(), &y, &w);
        // The factorised rows were multiplied by their weights, so the right-hand side must be
        // too.
        f.work[static_cast<size_t>(i)] = w * y;
    }
    qreg_solve(f, 0, f.b.data(), f.work.data());
    // 4.
    std::vector<uint8_t> in_basis;
    auto is_basis = [&](int64_t o) {
        for (int i = 1; i <= f.kb; ++i)
            if (f.bobs[static_cast<size_t>(i)] == o) return true;
        return false;
    };
    compensated_sum obj;
    for (int64_t o = f.syn->first; o <= f.syn->last; ++o) {
        if ((o & 4095) == 0) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        }
        double y, w;
        if (!qreg_obs(f, o, x.data(), &y, &w)) continue;
        double r = y;
        for (int j = 1; j <= f.k; ++j) r -= x[static_cast<size_t>(j)] * f.b[static_cast<size_t>(j)];
        // A basis observation must be fitted exactly up to the accuracy. If it is not, the factors
        // are too imprecise and -491 asks qreg_initial for another try, which overwrites the
        // residuals and signs stored so far.
        if (std::fabs(r) >= f.accuracy && is_basis(o)) return -491;
        dsa_put_double(ds, f.v_resid, static_cast<uint64_t>(o), r);
        dsa_put_long(ds, f.v_sign, static_cast<uint64_t>(o), r < 0 ? -1 : 1);
        // For q = 0.25 and r = -2 the term is w * -2 * -0.75 = 1.5w, so both signs of r add a
        // nonnegative amount for a nonnegative weight.
        obj.add(w * r * (r < 0 ? f.q - 1 : f.q));
    }
    f.ctx->est_values[QREG_OBJECTIVE] = obj.value();
    // 5.
    for (int i = 1; i <= f.kb; ++i) dsa_put_long(ds, f.v_sign, static_cast<uint64_t>(f.bobs[static_cast<size_t>(i)]), 0);
    for (auto &v : f.work) v = 0;
    // 6.
    for (int64_t o = f.syn->first; o <= f.syn->last; ++o) {
        double y, w;
        if (!qreg_obs(f, o, x.data(), &y, &w)) continue;
        // Sign 0 marks the basis observations, set just before this pass, so g sums the weighted
        // slopes over the nonbasic observations only.
        const int32_t s = dsa_get_long(ds, f.v_sign, static_cast<uint64_t>(o));
        if (s == 0) continue;
        const double psi = s < 0 ? f.q - 1 : f.q;
        for (int j = 1; j <= f.k; ++j) f.g[static_cast<size_t>(j)] += w * psi * x[static_cast<size_t>(j)];
    }
    return 0;
}

int qreg_initial(qreg_fit_state &f)
{
    // 1.
    if (f.m + 1 > f.ms) return err_report(908);
    // 2. The temporary variables.
    dsa_store *ds = dsa_sys.cur;
    const struct {
        storage_type t;
        int *v;
    } vars[4] = {{ST_DOUBLE, &f.v_resid}, {ST_LONG, &f.v_sign}, {ST_DOUBLE, &f.v_dir}, {ST_DOUBLE, &f.v_list}};
    for (const auto &v : vars) {
        if (int rc = dsa_add_var(ds, v.t, "_delete", v.t == ST_LONG ? "%12.0g" : "%10.0g")) return rc;
        *v.v = static_cast<int>(ds->K);
    }
    // The reader's offsets are fixed once the variables exist.
    f.rd.open(f.syn, nullptr, f.m + 1, 1);
    // Done once, after the reader is open and before the first try, so that every try works on the
    // same shifted covariates.
    if (int rc = qreg_centre(f)) return rc;
    // 3. Up to five tries, each with ten times the accuracy of the last.
    f.ctx->status = 0;
    int rc = -491;
    for (int attempt = 0; attempt < 5; ++attempt) {
        rc = qreg_basic_solution(f);
        if (rc != -491) break;
        // A larger accuracy loosens the residual test and also demands larger pivots, so the next
        // try may choose other observations. The raised value stays in force for the rest of the
        // fit.
        f.accuracy *= 10;
        f.ctx->est_values[QREG_ACCURACY] = f.accuracy;
        // Starting from 1e-10 all five tries can run; starting from 5e-7 only 5e-7 and 5e-6 are
        // tried, since 5e-5 is past the limit.
        if (f.accuracy > 1e-5) break;
    }
    // Success, Break and error codes leave here; -491 stays internal and becomes the positive 491
    // after the message.
    if (rc != -491) return rc;
    // 4.
    interp.output_level = 1;
    disp_set_style();
    disp_text_mode("{error}{p}initial solution could not be found; ", 1);
    disp_text_mode("try increasing {bf:wlsiter()}{p_end}\n", 1);
    disp_flush();
    return 491;
}
