// The variance passes of _svy and the posting of its matrices; see
// svy_cmd.h.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/vce/svy_cmd.h"
#include "kernel/estimation/vce/svy_design.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Computes variances of survey means, totals and ratios, by linearization or jackknife, and stores
// the result matrices. Each variance pass turns rows into linearized values with svy_lin_add, sums
// them by unit, adds the units' deviations to the lower triangle of w->M and ends in
// svy_post_results. The passes work on raw sums: w->T and w->W_s must be complete before they
// start, and division by weights or denominators waits until posting. The S subpopulations of a
// variable lie side by side, so subpopulation s of variable j is entry (s - 1) + S*j.
constexpr double BIG = 1e99;

enum : int { K_MEAN = 0, K_TOTAL = 1, K_RATIO_NUM = 2, K_RATIO_DEN = 3 };

// Variables outside the mean and total ranges are taken as ratio members, paired from ratio_first
// on: with ratio_first = 4, variable 4 is a numerator and 5 its denominator.
int kind_of(const svy_work *w, int j)
{
    if (j >= w->mean_first && j <= w->mean_last) return K_MEAN;
    if (j >= w->total_first && j <= w->total_last) return K_TOTAL;
    return (j - w->ratio_first) % 2 == 0 ? K_RATIO_NUM : K_RATIO_DEN;
}

// Subpopulations are numbered from 1; 0 marks a row that belongs to none, for which W_of must not
// be called.
int subpop_of(const svy_work *w, int64_t obs)
{
    if (!w->by) return 1;
    return static_cast<int>(expr_cell_number(w->by, obs));
}

double weight_of(const svy_work *w, int64_t obs)
{
    if (!w->wkind) return 1.0;
    return dsa_get_double(dsa_sys.cur, w->weight_var, static_cast<uint64_t>(obs));
}

double W_of(const svy_work *w, int s) { return w->W_s[static_cast<size_t>(s - 1)]; }

// The end (exclusive) of the stratum that starts at row r (the whole
// sample without strata).
int64_t stratum_end(const svy_work *w, int64_t r, svy_group_state *st)
{
    if (!w->strata) return w->N + 1;
    svy_group_value(w->strata, -svy_row_obs(w, r), st);
    int64_t e = r + 1;
    while (e <= w->N && svy_group_value(w->strata, svy_row_obs(w, e), st)) ++e;
    return e;
}

// Whether row q starts a new unit (a PSU, or each observation).
bool new_unit(const svy_work *w, int64_t q, int64_t r, svy_group_state *st)
{
    if (!w->psu) return true;
    const int64_t i = svy_row_obs(w, q);
    // Loading at q == r lets each pass start afresh. Later calls compare with the value the
    // previous call left, so a pass must call this once per row, in order.
    if (q == r) {
        svy_group_value(w->psu, -i, st);
        return true;
    }
    return !svy_group_value(w->psu, i, st);
}

void zero(std::vector<double> &v, int k) { std::fill(v.begin(), v.begin() + k, 0.0); }

// Row and column of entry e times t (its diagonal t squared), in the lower
// triangle and, with vsrs, in the SRS sums.
void scale_rowcol(svy_work *w, int e, double t)
{
    const int64_t ms = ksettings.matsize;
    double *M = w->M;
    const int k = w->k;
    // An element shared by two entries gets each one's factor from its own call: factors 2 and 5
    // multiply it by 10.
    M[e * ms + e] *= t * t;
    for (int j = 0; j < e; ++j) M[e * ms + j] *= t;
    for (int i = e + 1; i < k; ++i) M[i * ms + e] *= t;
    // The SRS diagonal lives in srs_d because the diagonal of M belongs to the design variance.
    if (w->vsrs) {
        w->srs_d[e] *= t * t;
        for (int j = 0; j < e; ++j) M[j * ms + e] *= t;
        for (int i = e + 1; i < k; ++i) M[e * ms + i] *= t;
    }
}

// A global matrix with default names: 0, 950 (1 with Break pending), or the
// naming code after the matrix was dropped.
int store_global(const std::string &name, uint32_t storage, const double *src, int64_t stride, int rows, int cols)
{
    mat_drop_global(name.c_str());
    if (!mat_store(name.c_str(), storage, src, stride, 0, rows - 1, 0, cols - 1)) return interp.break_flag ? 1 : 950;
    if (int rc = ms_set_default_both(name.c_str(), MAT_CLASS_GLOBAL)) {
        mat_drop_global(name.c_str());
        return rc;
    }
    return 0;
}

// Expects the reduced layout made by svy_post_results, with one kind per kept entry. D is a full
// symmetric matrix with stride k, while M has stride matsize.
int post_vsrs(svy_work *w, const std::vector<int> &kinds)
{
    const int64_t ms = ksettings.matsize;
    const int k = w->k, S = w->S;
    std::vector<double> D(static_cast<size_t>(k) * static_cast<size_t>(k), 0.0);
    for (int i = 0; i < k; ++i) {
        D[static_cast<size_t>(i) * k + i] = w->srs_d[i];
        for (int j = i + 1; j < k; ++j) D[static_cast<size_t>(i) * k + j] = D[static_cast<size_t>(j) * k + i] = w->M[i * ms + j];
    }
    // Totals: row and column by 1/D_s.
    for (int e = 0; e < k; ++e) {
        if (kinds[static_cast<size_t>(e)] != K_TOTAL) continue;
        const int s = e % S + 1;
        // Totals were accumulated as y*Ds - T, so 1/Ds turns them into y - T/Ds. The loop below
        // reaches the diagonal twice, which squares the factor there.
        const double Ds = w->srssubpop ? W_of(w, s) : w->N_pop;
        const double f = Ds == 0 ? 0.0 : 1.0 / Ds;
        for (int j = 0; j < k; ++j) {
            D[static_cast<size_t>(e) * k + j] *= f;
            D[static_cast<size_t>(j) * k + e] *= f;
        }
    }
    if (w->srssubpop) {
        for (int s = 1; s <= S; ++s) {
            const double ns = w->n_s[static_cast<size_t>(s - 1)], Ws = W_of(w, s);
            // With Ws = 100 and ns = 21, B is 100/20 = 5, and the fpc factor 1 - 21/100 brings it
            // to 3.95. A subpopulation with at most one observation gets zero.
            double B = ns > 1 ? Ws / (ns - 1) : 0.0;
            if (w->fpc && B != 0) B *= Ws == 0 ? 0.0 : 1.0 - ns / Ws;
            // Steps of S stay within subpopulation s. Elements between two subpopulations need no
            // factor: in this mode a row fills only its own subpopulation's entries, so those
            // products are zero.
            for (int a = s - 1; a < k; a += S)
                for (int b = s - 1; b <= a; b += S) {
                    D[static_cast<size_t>(a) * k + b] *= B;
                    if (a != b) D[static_cast<size_t>(b) * k + a] *= B;
                }
        }
    } else {
        const double N = static_cast<double>(w->N);
        // The jackknife sums carry the stratum multiplier in place of the weights, hence the other
        // factor. With N = 21 and N_pop = 100 it is 99/100, against 100/20 = 5 for linearization.
        double u = N > 1 ? (w->jknife ? (w->N_pop - 1) / w->N_pop : w->N_pop / (N - 1)) : 0.0;
        if (w->fpc && u != 0) u *= w->N_pop == 0 ? 0.0 : 1.0 - N / w->N_pop;
        for (double &x : D) x *= u;
    }
    if (k == 1) w->Var_srs = D[0];
    if (!w->vsrs_name.empty()) return store_global(w->vsrs_name, MAT_SYMMETRIC, D.data(), k, k, k);
    return 0;
}

}  // namespace

bool svy_has_totals(const svy_work *w) { return w->total_last >= w->total_first; }

// Gives the sum of the linearized values over the sample. For means and ratios it is zero, since
// the weighted terms y*Ws - T cancel; totals have nothing subtracted and add up to T.
void svy_lin_total(const svy_work *w, double *out)
{
    std::fill(out, out + w->k, 0.0);
    if (!svy_has_totals(w)) return;
    for (int j = w->total_first; j <= w->total_last; ++j)
        for (int s = 0; s < w->S; ++s) out[s + w->S * j] = w->T[static_cast<size_t>(s + w->S * j)];
}

// Overwrites out; the callers do the adding. With srs it also fills w->srs_v with unweighted
// deviations for the vce_outer_accum call that follows. It needs the raw sums in w->T, so it
// cannot be used once svy_post_results has divided them.
void svy_lin_add(svy_work *w, int64_t obs, double *out, bool srs)
{
    const int k = w->k, S = w->S;
    std::fill(out, out + k, 0.0);
    double *d = w->srs_v.data();
    if (srs) std::fill(d, d + k, 0.0);
    const int s = subpop_of(w, obs);
    if (s == 0) {
        // For SRS over the whole sample such a row counts as y = 0, a deviation of -T in the
        // totals. Using T instead leaves the outer product unchanged.
        if (srs && !w->srssubpop && svy_has_totals(w)) svy_lin_total(w, d);
        return;
    }
    // For the jackknife the weight enters through the stratum multiplier in strata_passes instead.
    const double u = w->jknife ? 1.0 : weight_of(w, obs);
    const double Ws = W_of(w, s);
    const int nv = static_cast<int>(w->vars.size());
    for (int j = 0; j < nv; ++j) {
        const int e = (s - 1) + S * j;
        const double y = expr_cell_number(w->vars[static_cast<size_t>(j)], obs);
        switch (kind_of(w, j)) {
        case K_MEAN:
            // With Ws = 10, T = 50 and y = 7 the bracket is 20; posting divides by Ws squared, and
            // 0.2 is (7 - 5)/10, the distance from the mean over Ws.
            out[e] = u * (y * Ws - w->T[e]);
            if (srs) d[e] = y * Ws - w->T[e];
            break;
        case K_TOTAL:
            out[e] = u * y;
            if (srs) {
                const double Ds = w->srssubpop ? Ws : w->N_pop;
                d[e] = y * Ds - w->T[e];
                // Over the whole sample the row also counts as a zero in the other subpopulations'
                // totals, so its deviation there is 0 - T.
                if (!w->srssubpop)
                    for (int o = 0; o < S; ++o)
                        if (o != s - 1) d[o + S * j] = -w->T[o + S * j];
            }
            break;
        case K_RATIO_NUM: {
            // The same subpopulation's denominator lies S entries further on. With sums 30 and 10,
            // y = 5 and x = 2 the value is 5*10 - 2*30 = -10; posting divides by 10 squared, and
            // -0.1 is (5 - 3*2)/10.
            const int ex = e + S;
            const double x = expr_cell_number(w->vars[static_cast<size_t>(j + 1)], obs);
            out[e] = u * (y * w->T[ex] - x * w->T[e]);
            if (srs) d[e] = y * w->T[ex] - x * w->T[e];
            break;
        }
        // Denominator entries stay zero; svy_post_results drops them.
        default: break;
        }
    }
}

namespace {

// Stratum by stratum over the sorted rows: a first pass adds up the
// stratum's linearized total and counts its units (reading the fpc of every
// row), a second forms each unit's total and adds m_h times its deviation
// from the stratum's mean, scaled by the number of units. The multiplier is
// 1/((n_h - 1) n_h), or for the jackknife v_h/n_h^2 with v_h the weight at
// the stratum's first row ((n_h - 1)/n_h^3 without weights), times the
// stratum's fpc factor; the jackknife's SRS sums take m_h as weight.
int strata_passes(svy_work *w, bool jackknife)
{
    const int k = w->k;
    svy_group_state hs, ps;
    int fpc_kind = 0;
    for (int64_t r = 1; r <= w->N;) {
        const int64_t e = stratum_end(w, r, &hs);
        zero(w->st, k);
        double nh = 0, F = -1.0;
        for (int64_t q = r; q < e; ++q) {
            if (interp_poll_break()) return 1;
            if (new_unit(w, q, r, &ps)) nh += 1;
            const int64_t i = svy_row_obs(w, q);
            if (w->fpc)
                if (int rc = svy_fpc_get(&F, w->fpc, i)) return rc;
            svy_lin_add(w, i, w->lin.data(), false);
            for (int j = 0; j < k; ++j) w->st[j] += w->lin[j];
        }
        if (nh < 2) return svy_single_unit(true, "PSU");
        double mh;
        if (!jackknife) mh = 1.0 / ((nh - 1.0) * nh);
        else if (w->wkind) mh = weight_of(w, svy_row_obs(w, r)) / (nh * nh);
        else mh = (nh - 1.0) / (nh * nh * nh);
        if (w->fpc) {
            double c = 1.0;
            if (int rc = svy_fpc_factor(F, nh, &fpc_kind, &c)) return rc;
            mh *= c;
        }
        zero(w->unit, k);
        for (int64_t q = r; q < e; ++q) {
            if (interp_poll_break()) return 1;
            // new_unit stands first in the test so that it also runs at q == r and reloads the
            // state, although no finished unit exists there yet.
            if (new_unit(w, q, r, &ps) && q > r) {
                svy_dev_accum(k, w->unit.data(), w->st.data(), w->M, nh, mh);
                zero(w->unit, k);
            }
            const int64_t i = svy_row_obs(w, q);
            svy_lin_add(w, i, w->lin.data(), w->vsrs);
            if (w->vsrs) vce_outer_accum(k, w->srs_v.data(), w->srs_d.data(), w->M, jackknife ? mh : weight_of(w, i));
            for (int j = 0; j < k; ++j) w->unit[j] += w->lin[j];
        }
        svy_dev_accum(k, w->unit.data(), w->st.data(), w->M, nh, mh);
        w->N_strata += 1;
        w->N_psu += static_cast<int64_t>(nh);
        r = e;
    }
    svy_group_release(&hs);
    svy_group_release(&ps);
    return svy_post_results(w);
}

}  // namespace

int svy_var_strata(svy_work *w) { return strata_passes(w, false); }

int svy_var_psu(svy_work *w)
{
    const int k = w->k;
    svy_group_state ps;
    double G = 0, F = -1.0;
    // This pass only counts units and checks the fpc, because the deviations below need G
    // beforehand.
    for (int64_t q = 1; q <= w->N; ++q) {
        if (interp_poll_break()) return 1;
        if (new_unit(w, q, 1, &ps)) G += 1;
        if (w->fpc)
            if (int rc = svy_fpc_get(&F, w->fpc, svy_row_obs(w, q))) return rc;
    }
    if (G <= 1) return svy_single_unit(false, "PSU");
    const bool totals = svy_has_totals(w);
    std::vector<double> Z(static_cast<size_t>(k), 0.0);
    if (totals) svy_lin_total(w, Z.data());
    // Without totals the unit sums already centre on zero, so they go in unchanged and the scale
    // is G/(G - 1). With totals they become G*z - T, and the scale takes the extra G squared out.
    // Unit totals 1, 2 and 6 give -6, -3 and 9, whose squares add up to 126; 126/(3*2) = 21 is 3/2
    // times the squared distances 4 + 1 + 9.
    const double a = totals ? G : 1.0;
    zero(w->unit, k);
    for (int64_t q = 1; q <= w->N; ++q) {
        if (interp_poll_break()) return 1;
        if (new_unit(w, q, 1, &ps) && q > 1) {
            svy_dev_accum(k, w->unit.data(), Z.data(), w->M, a, 1.0);
            zero(w->unit, k);
        }
        const int64_t i = svy_row_obs(w, q);
        svy_lin_add(w, i, w->lin.data(), w->vsrs);
        if (w->vsrs) vce_outer_accum(k, w->srs_v.data(), w->srs_d.data(), w->M, weight_of(w, i));
        for (int j = 0; j < k; ++j) w->unit[j] += w->lin[j];
    }
    svy_dev_accum(k, w->unit.data(), Z.data(), w->M, a, 1.0);
    double scale = totals ? 1.0 / (G * (G - 1.0)) : G / (G - 1.0);
    if (w->fpc) {
        int kind = 0;
        double c = 1.0;
        if (int rc = svy_fpc_factor(F, G, &kind, &c)) return rc;
        scale *= c;
    }
    symlower_scale(k, w->M, scale);
    w->N_psu = static_cast<int64_t>(G);
    w->N_strata = 1;
    svy_group_release(&ps);
    return svy_post_results(w);
}

int svy_var_obs(svy_work *w)
{
    const int k = w->k;
    const double N = static_cast<double>(w->N);
    if (w->N <= 1) return svy_single_unit(false, "observation");
    std::vector<double> Z(static_cast<size_t>(k), 0.0);
    svy_lin_total(w, Z.data());
    double F = -1.0;
    for (int64_t q = 1; q <= w->N; ++q) {
        if (interp_poll_break()) return 1;
        const int64_t i = svy_row_obs(w, q);
        if (w->fpc)
            if (int rc = svy_fpc_get(&F, w->fpc, i)) return rc;
        svy_lin_add(w, i, w->lin.data(), w->vsrs);
        if (w->vsrs) vce_outer_accum(k, w->srs_v.data(), w->srs_d.data(), w->M, weight_of(w, i));
        // Each row is a unit and N is known, so one pass is enough. The call turns lin into its
        // deviation, and svy_lin_add refills it for the next row.
        svy_dev_accum(k, w->lin.data(), Z.data(), w->M, N, 1.0);
    }
    double scale = 1.0 / ((N - 1.0) * N);
    if (w->fpc) {
        int kind = 0;
        double c = 1.0;
        if (int rc = svy_fpc_factor(F, N, &kind, &c)) return rc;
        scale *= c;
    }
    symlower_scale(k, w->M, scale);
    w->N_psu = w->N;
    w->N_strata = 1;
    return svy_post_results(w);
}

int svy_var_jknife(svy_work *w) { return strata_passes(w, true); }

// Applies the same single-PSU rule as strata_passes but adds nothing to M before posting.
int svy_count_design(svy_work *w)
{
    svy_group_state hs, ps;
    for (int64_t r = 1; r <= w->N;) {
        const int64_t e = stratum_end(w, r, &hs);
        double nh = 0;
        for (int64_t q = r; q < e; ++q) {
            if (interp_poll_break()) return 1;
            if (new_unit(w, q, r, &ps)) nh += 1;
        }
        if (nh < 2) return svy_single_unit(true, "PSU");
        w->N_strata += 1;
        w->N_psu += static_cast<int64_t>(nh);
        r = e;
    }
    svy_group_release(&hs);
    svy_group_release(&ps);
    return svy_post_results(w);
}

// Run this once, after the pass: it divides w->T in place, rescales M and shrinks w->k. Ratios
// must be finished before compaction, which overwrites the denominators.
int svy_post_results(svy_work *w)
{
    const int64_t ms = ksettings.matsize;
    const int S = w->S;
    const int nv = static_cast<int>(w->vars.size());
    // 1. Means.
    for (int j = 0; j < nv; ++j) {
        if (kind_of(w, j) != K_MEAN) continue;
        for (int s = 1; s <= S; ++s) {
            const int e = (s - 1) + S * j;
            const double Ws = W_of(w, s);
            double t;
            if (Ws != 0) {
                w->T[e] /= Ws;
                // The jackknife needs plain deviations from the mean, so it divides by Ws once;
                // linearization divides by it twice.
                t = w->jknife ? 1.0 / Ws : 1.0 / (Ws * Ws);
            } else {
                // Without weight there is no mean: BIG stands in for the estimate, its variances
                // become zero and posting continues with errcode set. A zero ratio denominator
                // later replaces this code with 4.
                w->T[e] = BIG;
                t = 0.0;
                w->errcode = 3;
            }
            scale_rowcol(w, e, t);
        }
    }
    // 2. Ratios, whose denominators then leave the results.
    std::vector<int> keep, kinds;
    for (int j = 0; j < nv; ++j) {
        const int kind = kind_of(w, j);
        if (kind == K_RATIO_NUM) {
            for (int s = 1; s <= S; ++s) {
                const int e = (s - 1) + S * j, ex = e + S;
                const double den = w->T[ex];
                double t;
                if (den != 0) {
                    w->T[e] = w->T[e] / den;
                    t = 1.0 / (den * den);
                } else {
                    w->T[e] = BIG;
                    t = 0.0;
                    w->errcode = 4;
                }
                scale_rowcol(w, e, t);
            }
        }
        if (kind == K_RATIO_DEN) continue;
        for (int s = 0; s < S; ++s) {
            keep.push_back(s + S * j);
            kinds.push_back(kind);
        }
    }
    const int kk = static_cast<int>(keep.size());
    double *M = w->M;
    // Compacts in place. keep is increasing with keep[a] >= a, so each source is read before it is
    // overwritten, and elements stay in their triangle. With S = 1, one mean and then two ratios,
    // keep is 0, 1, 3, and entry 3 moves to 2.
    for (int a = 0; a < kk; ++a) {
        for (int b = 0; b < kk; ++b) M[a * ms + b] = M[keep[a] * ms + keep[b]];
        w->T[a] = w->T[keep[a]];
        w->srs_d[a] = w->srs_d[keep[a]];
    }
    w->k = kk;
    // 3. One estimate.
    if (kk == 1) {
        w->have_estimate = true;
        w->estimate = w->T[0];
        w->Var = M[0];
    }
    // 4. The matrices.
    if (!w->v_name.empty())
        if (int rc = store_global(w->v_name, MAT_SYMMETRIC, M, ms, kk, kk)) return rc;
    if (w->vsrs)
        if (int rc = post_vsrs(w, kinds)) return rc;
    if (!w->b_name.empty())
        if (int rc = store_global(w->b_name, MAT_FULL, w->T.data(), kk, 1, kk)) return rc;
    if (!w->obs_name.empty() || !w->npop_name.empty()) {
        std::vector<double> counts(static_cast<size_t>(kk)), sums(static_cast<size_t>(kk));
        for (int a = 0; a < kk; ++a) {
            // Compaction keeps or drops all S entries of a variable together, so a % S still finds
            // the subpopulation: with S = 2, entry 3 belongs to the second.
            counts[a] = w->n_s[static_cast<size_t>(a % S)];
            sums[a] = w->W_s[static_cast<size_t>(a % S)];
        }
        if (!w->obs_name.empty())
            if (int rc = store_global(w->obs_name, MAT_FULL, counts.data(), kk, 1, kk)) return rc;
        if (!w->npop_name.empty())
            if (int rc = store_global(w->npop_name, MAT_FULL, sums.data(), kk, 1, kk)) return rc;
    }
    return 0;
}
