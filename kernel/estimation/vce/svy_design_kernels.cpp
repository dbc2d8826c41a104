// The design kernels of the robust engine: PSUs, strata and PSUs, strata
// of single observations; see svy_design.h.
#include <algorithm>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/vce/rvce.h"
#include "kernel/estimation/vce/svy_design.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Builds the design meat from per-observation score vectors, for PSUs, for PSUs inside strata and
// for single observations inside strata. Rows come sorted through rvce_index_obs, so a group ends
// where the value differs from the row before. Without strata one pass is enough; with strata each
// stratum is walked twice, because a unit's deviation needs the stratum's total and unit count
// beforehand. The kernels add to M and srs without clearing them, so what these hold on entry
// stays in the sums. Rows outside the subpopulation give no score but still count towards the
// units.
inline double cell(int v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

inline double weight_of(const rvce_design *d, int64_t obs) { return d->weight_var ? cell(d->weight_var, obs) : 1.0; }

inline bool in_subpop(const rvce_design *d, int64_t obs) { return !d->subpop_var || cell(d->subpop_var, obs) != 0.0; }

const char *unit_word(const rvce_design *d) { return d->psu_word ? "PSU" : "cluster"; }

// Releases the grouping states on every exit.
struct states {
    svy_group_state a, b, c;
    ~states()
    {
        svy_group_release(&a);
        svy_group_release(&b);
        svy_group_release(&c);
    }
};

// The degrees-of-freedom factor of the stratified kernels.
int strata_factor(const rvce_design *d, double *f)
{
    // With N = 101 and mu = 5 the factor is 100/96, about 1.042; a mu of 0 or 1 leaves it at 1.
    // When N <= mu without fatal it is 0, which makes the callers blank the meat at the end.
    const double N = d->m, mu = d->minus;
    if (N <= mu) {
        if (d->fatal) return rvce_too_few(d->minus);
        *f = 0.0;
        return 0;
    }
    *f = mu <= 1 ? 1.0 : (N - 1.0) / (N - mu);
    return 0;
}

// The multiplier of a stratum of nh units with fpc F: f/((nh - 1) nh), or
// 1/nh^2 without the minus() adjustment, times the fpc factor. A single
// unit is refused (fatal) or makes the multiplier and, for the rest of the
// call, f zero.
int stratum_multiplier(const rvce_design *d, double nh, double F, const char *unit, double *f, int *fpc_kind,
                       double *mh)
{
    // The multiplier fits deviations formed as nh*z - total, nh times the distance from the mean.
    // Unit totals 3 and 5 give nh = 2, total 8 and deviations -2 and 2; with f = 1 the multiplier
    // is 1/2 and the stratum adds 4, which is nh/(nh - 1) times the squared distances 1 + 1.
    if (d->minus != 0) {
        if (nh <= 1) {
            if (d->fatal) return svy_single_unit(true, unit);
            *mh = 0.0;
            *f = 0.0;
        } else {
            *mh = *f / ((nh - 1.0) * nh);
        }
    } else {
        *mh = 1.0 / (nh * nh);
    }
    if (d->fpc_var) {
        double c = 1.0;
        if (int rc = svy_fpc_factor(F, nh, fpc_kind, &c)) return rc;
        *mh *= c;
    }
    return 0;
}

// The end (exclusive) of the stratum that starts at row r.
int64_t stratum_end(const rvce_design *d, int64_t r, svy_group_state *st)
{
    // The minus sign loads instead of comparing, so row r opens a stratum whatever value the state
    // still holds.
    svy_group_value(static_cast<int>(d->strata_var), -rvce_index_obs(d, r), st);
    int64_t e = r + 1;
    while (e <= d->n_obs && svy_group_value(static_cast<int>(d->strata_var), rvce_index_obs(d, e), st)) ++e;
    return e;
}

void zero(double *v, int k) { std::fill(v, v + k, 0.0); }

}  // namespace

// Adds the outer product of each PSU's score total with no mean subtracted and scales the lower
// triangle once at the end. The running total borrows s2.
int svy_psu_kernel(rvce_design *d, double *M, double *s, double *st, double *srs, double *s2)
{
    (void)st;
    const int k = d->k;
    states g;
    double F = -1.0;
    double G = 0;
    double *z = s2;
    zero(z, k);
    for (int64_t r = 1; r <= d->n_obs; ++r) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const int64_t i = rvce_index_obs(d, r);
        if (r == 1) {
            svy_group_value(d->psu_var, -i, &g.a);
        } else if (!svy_group_value(d->psu_var, i, &g.a)) {
            svy_outer_accum(k, z, M, 1.0);
            G += 1;
            zero(z, k);
        }
        // Read before the subpopulation test, so the fpc is also checked on rows that add no
        // score.
        if (d->fpc_var)
            if (int rc = svy_fpc_get(&F, static_cast<int>(d->fpc_var), i)) return rc;
        if (!in_subpop(d, i)) continue;
        const double w = weight_of(d, i);
        rvce_score_vector(d, i, s);
        if (d->vsrs) vce_outer_accum(k, s, srs, M, w);
        svy_total_add(k, z, s, w);
    }
    // A PSU is added when the next one begins, so the last is still pending here, unless there
    // were no rows.
    if (d->n_obs > 0) {
        svy_outer_accum(k, z, M, 1.0);
        G += 1;
    }
    const double N = d->m, mu = d->minus;
    double t;
    if (d->minus == 0) {
        t = 1.0;
    } else if (N <= mu) {
        if (d->fatal) return rvce_too_few(d->minus);
        t = 0.0;
    } else if (G <= 1) {
        if (d->fatal) return svy_single_unit(false, unit_word(d));
        t = 0.0;
    } else {
        t = G / (G - 1.0) * ((N - 1.0) / (N - mu));
    }
    if (d->fpc_var) {
        // Above 1 the fpc is a population count of PSUs and cannot be below the G sampled. With G
        // = 10, a count of 40 gives 1 - 10/40 = 0.75, as does a rate of 0.25.
        if (F > 1 && F < G) return svy_fpc_total_small();
        t *= F <= 1 ? 1.0 - F : 1.0 - G / F;
    }
    symlower_scale(k, M, t);
    d->n_clust = G;
    d->n_strata = 1;
    return rvce_post(d, M, srs);
}

int svy_strata_psu_kernel(rvce_design *d, double *M, double *s, double *st, double *srs, double *s2)
{
    const int k = d->k;
    states g;
    double f = 0.0;
    if (int rc = strata_factor(d, &f)) return rc;
    int fpc_kind = 0;
    double strata = 0, psus = 0;
    for (int64_t r = 1; r <= d->n_obs;) {
        const int64_t e = stratum_end(d, r, &g.a);
        // 1. The stratum's total, its PSUs and its fpc.
        zero(st, k);
        double nh = 0, F = -1.0;
        for (int64_t q = r; q < e; ++q) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            const int64_t i = rvce_index_obs(d, q);
            // The first row of a stratum opens a unit even if its PSU value equals the last one of
            // the stratum before, so PSU 1 in two strata counts twice.
            if (q == r || !svy_group_value(d->psu_var, i, &g.b)) {
                if (q == r) svy_group_value(d->psu_var, -i, &g.b);
                nh += 1;
            }
            if (d->fpc_var)
                if (int rc = svy_fpc_get(&F, static_cast<int>(d->fpc_var), i)) return rc;
            if (!in_subpop(d, i)) continue;
            rvce_score_vector(d, i, s);
            svy_total_add(k, st, s, weight_of(d, i));
        }
        // 2. The stratum's multiplier.
        double mh = 0.0;
        if (int rc = stratum_multiplier(d, nh, F, unit_word(d), &f, &fpc_kind, &mh)) return rc;
        // 3. Each PSU's deviation from the stratum's mean total.
        double *z = s2;
        zero(z, k);
        for (int64_t q = r; q < e; ++q) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            const int64_t i = rvce_index_obs(d, q);
            if (q == r) {
                svy_group_value(d->psu_var, -i, &g.c);
            } else if (!svy_group_value(d->psu_var, i, &g.c)) {
                // A PSU without subpopulation rows arrives with z = 0 and still adds its
                // deviation, minus the stratum total. The call overwrites z, which is why it is
                // cleared next.
                svy_dev_accum(k, z, st, M, nh, mh);
                zero(z, k);
            }
            if (!in_subpop(d, i)) continue;
            const double w = weight_of(d, i);
            rvce_score_vector(d, i, s);
            if (d->vsrs) vce_outer_accum(k, s, srs, M, w);
            svy_total_add(k, z, s, w);
        }
        svy_dev_accum(k, z, st, M, nh, mh);
        // 4. The counts.
        strata += 1;
        psus += nh;
        r = e;
    }
    // A single-unit stratum can set f to zero after earlier strata were added, so the whole lower
    // triangle is blanked; the SRS sums above the diagonal stay.
    if (f == 0.0) symlower_scale(k, M, 0.0);
    d->n_strata = static_cast<uint64_t>(strata);
    d->n_clust = psus;
    return rvce_post(d, M, srs);
}

int svy_strata_obs_kernel(rvce_design *d, double *M, double *s, double *st, double *srs, double *s2)
{
    const int k = d->k;
    states g;
    double f = 0.0;
    if (int rc = strata_factor(d, &f)) return rc;
    // A frequency weight w makes a row stand for w equal units, so weights 2 and 3 give nh = 5.
    // Under other weights each row is one unit whose score is multiplied by w.
    const bool fw = d->wkind == WEIGHT_FW;
    int fpc_kind = 0;
    double strata = 0, units = 0;
    for (int64_t r = 1; r <= d->n_obs;) {
        const int64_t e = stratum_end(d, r, &g.a);
        zero(st, k);
        double nh = 0, F = -1.0;
        for (int64_t q = r; q < e; ++q) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            const int64_t i = rvce_index_obs(d, q);
            const double w = weight_of(d, i);
            nh += fw ? w : 1.0;
            if (d->fpc_var)
                if (int rc = svy_fpc_get(&F, static_cast<int>(d->fpc_var), i)) return rc;
            if (!in_subpop(d, i)) continue;
            rvce_score_vector(d, i, s);
            svy_total_add(k, st, s, w);
        }
        double mh = 0.0;
        if (int rc = stratum_multiplier(d, nh, F, "observation", &f, &fpc_kind, &mh)) return rc;
        for (int64_t q = r; q < e; ++q) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            const int64_t i = rvce_index_obs(d, q);
            const double w = weight_of(d, i);
            if (!in_subpop(d, i)) {
                // The score here counts as 0, so the deviation is -st, whose outer product equals
                // that of st. Passing st itself leaves it intact for the following rows.
                svy_outer_accum(k, st, M, mh * (fw ? w : 1.0));
                continue;
            }
            rvce_score_vector(d, i, s);
            if (d->vsrs) vce_outer_accum(k, s, srs, M, w);
            if (fw) {
                std::copy(s, s + k, s2);
                svy_dev_accum(k, s2, st, M, nh, mh * w);
            } else {
                for (int j = 0; j < k; ++j) s2[j] = w * s[j];
                svy_dev_accum(k, s2, st, M, nh, mh);
            }
        }
        strata += 1;
        units += nh;
        r = e;
    }
    if (f == 0.0) symlower_scale(k, M, 0.0);
    d->n_strata = static_cast<uint64_t>(strata);
    d->n_clust = units;
    return rvce_post(d, M, srs);
}
