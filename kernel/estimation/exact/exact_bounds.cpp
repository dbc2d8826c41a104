// The feasibility bounds of the exact enumeration: what the observations
// not yet processed can still add to each conditioned statistic and to the
// group success totals, and the test of a candidate state against them.
#include <algorithm>
#include <cmath>

#include "kernel/estimation/exact/exact_enum.h"
#include "kernel/estimation/exact/exact_store.h"
#include "kernel/interp/core/err_msg.h"

// Builds one entry per conditioned covariate, positions counting from 0. A bad position returns
// 111 with no entries left. It also zeroes the sums in yx that exact_totals_pass adds to, so it
// must run before that pass.
int exact_condvars_parse(exact_ctx *ctx, const std::vector<int32_t> &positions, int32_t k)
{
    ctx->entries.clear();
    ctx->yx.assign(static_cast<size_t>(k), 0.0);
    ctx->n_condvars = 0;
    for (int32_t pos : positions) {
        if (pos < 0 || pos >= k) {
            ctx->entries.clear();
            return 111;
        }
        exact_condvar e;
        e.cov = pos;
        ctx->entries.push_back(std::move(e));
    }
    ctx->n_condvars = static_cast<int32_t>(ctx->entries.size());
    // A second loop, because the pair arrays need the final number of entries. They are indexed by
    // entry, whereas yx and the data rows are indexed by covariate position.
    for (exact_condvar &e : ctx->entries) {
        const size_t n = static_cast<size_t>(ctx->n_condvars);
        e.pair_11.assign(n, 0.0);
        e.pair_10.assign(n, 0.0);
        e.pair_01.assign(n, 0.0);
        e.pair_min1.assign(n, 0.0);
    }
    return 0;
}

// Assigning a fresh context releases the vectors and resets all fields together.
void exact_condvars_free(exact_ctx *ctx) { *ctx = exact_ctx{}; }

int exact_group_pass(const exact_data &d, exact_ctx *ctx, const exact_options &opt)
{
    if (!d.has_group) {
        // Without a group variable, conditioning on the constant treats the whole data as one
        // group.
        exact_set.n_groups = opt.condcons ? 1 : 0;
        return 0;
    }
    int32_t groups = 0;
    double prev = EXACT_DOT;
    for (int64_t j = 0; j < d.n(); ++j) {
        const double v = d.g[static_cast<size_t>(j)];
        if (exact_missing(v)) {
            err_print("group() has missing values\n");
            return 416;
        }
        // Counts runs of equal values, so the data must be sorted by group: 1, 1, 2, 5 gives 3
        // groups, but 1, 2, 1 also gives 3. The tolerance is relative to the value.
        if (j == 0 || std::fabs(v - prev) > std::fabs(v) * exact_set.eps) ++groups;
        prev = v;
    }
    exact_set.n_groups = groups;
    (void)ctx;
    return 0;
}

// Sums weights, successes and statistics over all observations. It needs n_groups from
// exact_group_pass and adds to the entries' totals, so it must run once on freshly parsed entries.
int exact_totals_pass(const exact_data &d, exact_ctx *ctx)
{
    const int32_t k = d.k, G = exact_set.n_groups;
    ctx->g_sy.assign(static_cast<size_t>(G > 0 ? G : 0), 0.0);
    ctx->g_n.assign(static_cast<size_t>(G > 0 ? G : 0), 0.0);
    double N = 0, T = 0, largest_closed = 0;
    int32_t gi = -1;
    double prev = EXACT_DOT;
    for (int64_t j = 0; j < d.n(); ++j) {
        const size_t jj = static_cast<size_t>(j);
        const double y = d.y[jj];
        if (exact_missing(y)) {
            err_print("depvar has missing values\n");
            return 416;
        }
        const double w = d.w[jj];
        if (exact_missing(w)) {
            err_print("weights has missing values\n");
            return 416;
        }
        N += w;
        // Checked at each step so that an overflowing sum stops the pass before anything is
        // derived from it.
        if (!std::isfinite(N) || exact_missing(N)) {
            err_print("sum of the frequency weights overflowed\n");
            return 459;
        }
        T += w * y;
        if (!std::isfinite(T) || exact_missing(T)) {
            err_print("dependent variable sum overflowed\n");
            return 459;
        }
        if (G > 1) {
            const double v = d.g[jj];
            // Must stay the same test as in exact_group_pass, or the group index would drift from
            // the count; running past the count returns 498.
            if (gi < 0 || std::fabs(v - prev) > std::fabs(v) * exact_set.eps) {
                if (gi >= 0) largest_closed = std::max(largest_closed, ctx->g_sy[static_cast<size_t>(gi)]);
                if (++gi >= G) return 498;
            }
            prev = v;
        } else if (G == 1) {
            gi = 0;
        }
        if (G > 0) {
            ctx->g_sy[static_cast<size_t>(gi)] += w * y;
            ctx->g_n[static_cast<size_t>(gi)] += w;
        }
        const double *x = d.row(j);
        for (int32_t l = 0; l < k; ++l) {
            if (exact_missing(x[l])) {
                err_print("data has missing values\n");
                return 416;
            }
            // The enumeration adds x once per success and makes a sum that
            // is zero within rounding exactly 0; the observed statistics
            // follow the same rule, so that their state is among those
            // enumerated (0.1, 0.2 and -0.3 add up to 0, not 5.6e-17).
            const double add = w * y * x[l];
            double sum = ctx->yx[static_cast<size_t>(l)] + add;
            if (add != 0 && sum != 0 && std::fabs(x[l]) * exact_set.eps > std::fabs(sum)) sum = 0;
            ctx->yx[static_cast<size_t>(l)] = sum;
        }
        for (exact_condvar &e : ctx->entries) {
            const double xv = x[e.cov];
            // One value that is neither 0 nor 1 within eps makes the covariate non-binary for
            // good.
            if (!(std::fabs(xv - 1) <= exact_set.eps || std::fabs(xv) <= exact_set.eps)) e.binary = 0;
            const double wx = w * xv;
            e.total += wx;
            // Splits the sum by sign: a product of 4 adds 4 to pos_left and 0 to neg_left, and -3
            // adds 0 and -3.
            e.pos_left += (std::fabs(wx) + wx) / 2;
            e.neg_left += (wx - std::fabs(wx)) / 2;
        }
    }
    ctx->sum_w = N;
    ctx->sum_wy = T;
    // The loop compares a group's total only when the next group begins, so the last group is
    // taken in here.
    if (G > 0 && gi >= 0) largest_closed = std::max(largest_closed, ctx->g_sy[static_cast<size_t>(gi)]);
    ctx->y_max = G > 0 ? largest_closed : T;
    ctx->n_binary = 0;
    for (const exact_condvar &e : ctx->entries) ctx->n_binary += e.binary;
    return 0;
}

// Cross-tabulates weights for pairs of binary covariates, after exact_totals_pass has settled the
// binary flags. The first digit is this entry's value and the second the other's: with w = 3, this
// one 1 and the other 0, pair_10 grows by 3.
void exact_pair_pass(const exact_data &d, exact_ctx *ctx)
{
    const int32_t nc = ctx->n_condvars;
    for (int64_t j = 0; j < d.n(); ++j) {
        const double w = d.w[static_cast<size_t>(j)];
        const double *x = d.row(j);
        for (int32_t i = 0; i < nc; ++i) {
            exact_condvar &e = ctx->entries[static_cast<size_t>(i)];
            if (!e.binary) continue;
            const double S = w * x[e.cov];
            if (exact_set.n_groups > 0) {
                // An entry's own slot holds the weight where it is 1 in pair_11 and where it is 0
                // in pair_10.
                e.pair_11[static_cast<size_t>(i)] += S;
                e.pair_10[static_cast<size_t>(i)] += w - S;
            }
            for (int32_t m = 0; m < nc; ++m) {
                const exact_condvar &o = ctx->entries[static_cast<size_t>(m)];
                if (m == i || !o.binary) continue;
                const double xm = x[o.cov];
                e.pair_10[static_cast<size_t>(m)] += (1 - xm) * S;
                e.pair_11[static_cast<size_t>(m)] += xm * S;
                e.pair_01[static_cast<size_t>(m)] += (w - S) * xm;
            }
        }
    }
}

// Moves observation j from "left" to "done" in every bound. Observations must be passed in data
// order, since everything after j is taken as still to come.
void exact_bounds_advance(const exact_data &d, int64_t j, exact_ctx *ctx, double w)
{
    const int32_t nc = ctx->n_condvars;
    const double *x = d.row(j);
    // Extremes of what is left can't be updated by subtraction, so the later rows are scanned
    // again on each call. This is costly and done only with groups and at least one non-binary
    // covariate.
    const bool look = ctx->group_mode != 0 && ctx->n_binary < nc;
    for (int32_t n = 0; n < nc; ++n) {
        exact_condvar &e = ctx->entries[static_cast<size_t>(n)];
        const double S = w * x[e.cov];
        if (!e.binary) {
            // Start values for a maximum and a minimum, which any real value replaces.
            e.max_left = EXACT_MINDOUBLE;
            e.min_left = EXACT_MAXDOUBLE;
        }
        e.done += S;
        // Takes out the same signed split that exact_totals_pass put in.
        e.pos_left -= (std::fabs(S) + S) / 2;
        e.neg_left -= (S - std::fabs(S)) / 2;
        if (e.binary) {
            const double D = w - S;
            if (ctx->group_mode != 0) {
                e.pair_11[static_cast<size_t>(n)] -= S;
                e.pair_10[static_cast<size_t>(n)] -= D;
            }
            for (int32_t m = 0; m < nc; ++m) {
                if (m == n) continue;
                const exact_condvar &o = ctx->entries[static_cast<size_t>(m)];
                const size_t mm = static_cast<size_t>(m);
                if (o.binary) {
                    const double xm = x[o.cov];
                    e.pair_11[mm] -= xm * S;
                    e.pair_10[mm] -= (1 - xm) * S;
                    e.pair_01[mm] -= D * xm;
                } else if (ctx->group_mode != 0) {
                    // For a non-binary partner the slots hold extremes instead of weights: its
                    // largest and smallest value where this covariate is 1 (pair_11, pair_min1)
                    // and where it is 0 (pair_10, pair_01).
                    e.pair_11[mm] = EXACT_MINDOUBLE;
                    e.pair_10[mm] = EXACT_MINDOUBLE;
                    e.pair_01[mm] = EXACT_MAXDOUBLE;
                    e.pair_min1[mm] = EXACT_MAXDOUBLE;
                }
            }
        }
        // Without groups, max_left and min_left keep their start values, and exact_state_feasible
        // reads pos_left and neg_left instead.
        if (!look) continue;
        // Runs over all later observations, not just those of the current group.
        for (int64_t m = j + 1; m < d.n(); ++m) {
            const double *xm = d.row(m);
            const double X = xm[e.cov];
            if (e.binary) {
                for (int32_t q = 0; q < nc; ++q) {
                    const exact_condvar &o = ctx->entries[static_cast<size_t>(q)];
                    if (q == n || o.binary) continue;
                    const size_t qq = static_cast<size_t>(q);
                    const double v = xm[o.cov];
                    if (std::trunc(X) != 0) {
                        e.pair_11[qq] = std::max(e.pair_11[qq], v);
                        e.pair_min1[qq] = std::min(e.pair_min1[qq], v);
                    } else {
                        e.pair_10[qq] = std::max(e.pair_10[qq], v);
                        e.pair_01[qq] = std::min(e.pair_01[qq], v);
                    }
                }
            } else {
                e.max_left = std::max(e.max_left, X);
                e.min_left = std::min(e.min_left, X);
            }
        }
        if (e.binary) {
            for (int32_t q = 0; q < nc; ++q) {
                if (q == n || ctx->entries[static_cast<size_t>(q)].binary) continue;
                const size_t qq = static_cast<size_t>(q);
                // A start value still in place means that no such row is left. It becomes 0 so
                // that the products in exact_state_feasible add nothing rather than a huge number.
                if (e.pair_11[qq] <= EXACT_MINDOUBLE) e.pair_11[qq] = 0;
                if (e.pair_10[qq] <= EXACT_MINDOUBLE) e.pair_10[qq] = 0;
                if (e.pair_01[qq] >= EXACT_MAXDOUBLE) e.pair_01[qq] = 0;
                if (e.pair_min1[qq] >= EXACT_MAXDOUBLE) e.pair_min1[qq] = 0;
            }
        } else {
            if (e.max_left <= EXACT_MINDOUBLE) e.max_left = 0;
            if (e.min_left >= EXACT_MAXDOUBLE) e.min_left = 0;
        }
    }
}

// Tests whether a state with sums v, group successes sg and total successes s can still end at the
// observed statistics. Returns 0 as soon as one bound fails; 1 means only that no bound ruled it
// out.
int exact_state_feasible(const exact_ctx *ctx, const double *v, double sg, double s)
{
    const double eps = exact_set.eps;
    const double T = ctx->sum_wy;
    const double b = T - s;
    // Caps on successes per unit of weight. Normally that is 1; in the Poisson case a single unit
    // may take every count still open, so the caps become the remaining or total counts.
    double e = 1, f = 1, c = 1;
    if (exact_set.poisson) {
        e = ctx->group_sy - sg;
        f = b;
        c = T;
    }
    if (exact_set.n_groups > 0) {
        const double Tg = ctx->group_sy, ng = ctx->group_n, dg = ctx->group_done;
        // The rest of the group can add at most its remaining weight. With a group total of 3, 5
        // units and 4 done, sg must be 2 or 3.
        const double lo = std::max(0.0, Tg - (ng - dg) * e), hi = std::min(Tg, dg * c);
        if (!(lo - eps <= sg && sg <= hi + eps)) return 0;
        if (ctx->n_binary > 0) {
            for (int32_t i = 0; i < ctx->n_condvars; ++i) {
                const exact_condvar &en = ctx->entries[static_cast<size_t>(i)];
                if (!en.binary) continue;
                const size_t ii = static_cast<size_t>(i);
                const double V = v[en.cov], Y = ctx->yx[static_cast<size_t>(en.cov)];
                // Of the b successes still to place, those that don't fit where the covariate is 0
                // must fall where it is 1. With b = 4, pair_10 = 3 and pair_11 = 2, the sum grows
                // by 1 to 2.
                if (!(std::max(0.0, b - f * en.pair_10[ii]) + V - eps <= Y &&
                      Y <= std::min(b, f * en.pair_11[ii]) + V + eps))
                    return 0;
            }
        }
    }
    for (int32_t i = 0; i < ctx->n_condvars; ++i) {
        const exact_condvar &en = ctx->entries[static_cast<size_t>(i)];
        const double V = v[en.cov], Y = ctx->yx[static_cast<size_t>(en.cov)];
        if (!en.binary) {
            double hi, lo;
            if (ctx->group_mode != 0) {
                // With groups, each of the b open successes adds between min_left and max_left;
                // without them, the bounds are all the positive or all the negative values left.
                hi = b * en.max_left;
                lo = b * en.min_left;
            } else {
                hi = f * en.pos_left;
                lo = f * en.neg_left;
            }
            if (!(lo + V - eps <= Y && Y <= hi + V + eps)) return 0;
            continue;
        }
        // The state may lack no more than the remaining weight can supply: with Y = 5, total 10
        // and 7 done, V must lie between 2 and 5.
        if (!(std::max(0.0, Y - (en.total - en.done) * f) - eps <= V && V <= std::min(Y, en.done * c) + eps))
            return 0;
        // The successes still needed where this covariate is 1; the other b - h must fall where it
        // is 0.
        const double h = Y - V;
        for (int32_t jn = 0; jn < ctx->n_condvars; ++jn) {
            if (jn == i) continue;
            const exact_condvar &o = ctx->entries[static_cast<size_t>(jn)];
            const size_t jj = static_cast<size_t>(jn);
            const double Vj = v[o.cov], Yj = ctx->yx[static_cast<size_t>(o.cov)];
            if (o.binary) {
                // Same reasoning within the h successes, plus what the partner can gain where this
                // covariate is 0. With h = 3, pair_10 = 1, pair_11 = 2 and pair_01 = 4, it gains 2
                // to 6.
                if (!(std::max(0.0, h - f * en.pair_10[jj]) + Vj - eps <= Yj &&
                      Yj <= std::min(h, f * en.pair_11[jj]) + f * en.pair_01[jj] + Vj + eps))
                    return 0;
            } else if (ctx->group_mode != 0) {
                // Here the slots are extremes: h successes add between pair_min1 and pair_11 each,
                // and the other b - h between pair_01 and pair_10.
                if (!(h * en.pair_min1[jj] + Vj + (b - h) * en.pair_01[jj] - eps <= Yj &&
                      Yj <= h * en.pair_11[jj] + Vj + (b - h) * en.pair_10[jj] + eps))
                    return 0;
            }
        }
    }
    return 1;
}
