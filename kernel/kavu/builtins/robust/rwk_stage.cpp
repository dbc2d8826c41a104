// The stage variance kernel of the robust variance work. At stage s the
// strata are runs of positions with equal stratum identifiers (at stage 0)
// or equal unit numbers of stage s - 1 and stratum identifiers (later),
// the units runs of equal unit identifiers inside a stratum, or the single
// observations. Each stratum's units are totalled, centred and their outer
// products added, scaled by the small-sample and finite-population
// factors. A stratum belongs to the range holding its first position; a
// range that begins inside a stratum reads the stratum from its start, so
// every range sees the same counts, totals and unit numbers as a serial run.
// A unit's number is the position of its first observation: distinct for
// every unit and known to every range without counting the units before it.
#include <cmath>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/robust/rwk.h"
#include "kernel/kavu/builtins/robust/svy_vec.h"
#include "kernel/interp/core/break_poll.h"

namespace {

struct rwk_stage_view {
    const rwk_ctx &c;
    int64_t s;
    bool S, U;
    const double *prev;

    bool same_id(const KavuValue *ids, int64_t p, int64_t q) const
    {
        return kbi_real_at(ids, rwk_obs(c, p), s) == kbi_real_at(ids, rwk_obs(c, q), s);
    }
    bool same_stratum(int64_t p, int64_t q) const
    {
        if (s > 0 && prev[p] != prev[q]) return false;
        return !S || same_id(c.strata, p, q);
    }
    // Position q (> 0, same stratum as q - 1) starts a new unit.
    bool new_unit(int64_t q) const { return !U || !same_id(c.units, q - 1, q); }
};

void rwk_clear_inuse(rwk_ctx &c, int64_t i)
{
    if (!c.has_inuse) return;
    if (c.inuse->view)
        kv_view_put(c.inuse, i, 0, 0.0);
    else
        kv_real(c.inuse)[i] = 0.0;
}

}  // namespace

void rwk_outer_accumulate(int64_t k, const double *z, const double *centre, double f, double *K)
{
    if (!(f > 0)) return;
    for (int64_t e = 0; e < k; ++e) {
        const double de = f * (z[e] - centre[e]);
        for (int64_t g = e; g < k; ++g) K[e * k + g] += de * (z[g] - centre[g]);
    }
}

void rwk_add_stage(rwk_ctx &c, int64_t s, const double *acc)
{
    double scale = 1;
    const double single = std::trunc(c.single_n[static_cast<size_t>(s)]);
    if (c.single_mode == 2 && single != 0) {
        const double q = std::trunc(c.strata_n[static_cast<size_t>(s)] - c.certain_n[static_cast<size_t>(s)]);
        if (q <= single) return;
        scale = q / (q - single);
    }
    const int64_t k = c.k;
    double *v = kv_real(c.v);
    for (int64_t e = 0; e < k; ++e)
        for (int64_t g = e; g < k; ++g) v[e * k + g] += scale * acc[e * k + g];
}

void rwk_var_stage_kernel(rwk_ctx &c, int64_t s, bool with_strata, bool with_units, int64_t a, int64_t b,
                          bool poll, const double *prev, double *cur, rwk_stage_out &o)
{
    const int64_t k = c.k;
    o.acc.assign(static_cast<size_t>(k * k), 0.0);
    const rwk_stage_view st{c, s, with_strata, with_units, prev};
    const bool fpc_stage = c.has_fpc && s < c.fpc->cols;
    const bool number = with_units && s < c.m - 1;
    const bool need_total = with_strata || s > 0;
    const int mode = static_cast<int>(std::trunc(c.single_mode));
    std::vector<double> row(static_cast<size_t>(k)), z(static_cast<size_t>(k)), total(static_cast<size_t>(k));
    std::vector<int64_t> unit_start;
    std::vector<double> unit_z, run(static_cast<size_t>(k));
    const std::vector<double> zero(static_cast<size_t>(k), 0.0);
    auto break_now = [&]() {
        if (!poll) return false;
        return interp_poll_break(winpoll.pollrate[0]) != 0;
    };
    // The fraction a stratum's observations carry from the earlier
    // stages. Without FPC there are no fractions: the first stage holds the
    // whole (with-replacement) variance and later stages add nothing.
    auto fraction = [&](int64_t i) { return c.has_fpc ? c.fractions[static_cast<size_t>(i)] : s == 0 ? 1.0 : 0.0; };

    if (!with_strata && !with_units && s == 0 && !fpc_stage) {
        // The whole sample as one stratum of observations.
        const double nh = static_cast<double>(c.Np);
        const bool omitted = c.E == 0;
        if (a == 0) {
            if (omitted) {
                o.omit_strata += 1;
                o.omit_obs += nh;
                for (int64_t i = 0; i < c.N; ++i) {
                    o.omit_w += rwk_weight(c, i);
                    rwk_clear_inuse(c, i);
                }
            } else {
                o.strata_count += 1;
                o.unit_count += c.Np;
                o.strata_n += 1;
                if (nh == 1) {
                    o.single_flag = true;
                    o.single_n += 1;
                }
            }
        }
        if (break_now()) {
            o.status = 1;
            return;
        }
        if (omitted || (nh == 1 && mode != 3)) return;
        const double *centre = nh < 2 ? c.centre.data() : zero.data();
        double f = nh >= 2 && c.minus != 0 ? nh / (nh - 1) : 1;
        if (c.has_fpc) f *= fraction(rwk_obs(c, a));
        for (int64_t p = a; p < b; ++p) {
            const int64_t i = rwk_obs(c, p);
            const double x = rwk_weight(c, i);
            rwk_design_row(c, i, rwk_code(c, i), row.data());
            if (c.wtype == 1) {
                rwk_outer_accumulate(k, row.data(), centre, f * x, o.acc.data());
            } else {
                vec_scale(z.data(), row.data(), x, k);
                rwk_outer_accumulate(k, z.data(), centre, f, o.acc.data());
            }
        }
        return;
    }

    // The stratum holding a, and the number of units before it.
    int64_t g = a;
    if (s == 0 && !with_strata)
        g = 0;
    else
        while (g > 0 && st.same_stratum(g - 1, g)) --g;

    for (int64_t h = g; h < b;) {
        // First pass: checks, units, emptiness, total, unit numbers.
        const int64_t i0 = rwk_obs(c, h);
        double F = 0;
        if (fpc_stage) {
            F = kbi_real_at(c.fpc, i0, s);
            if (F < 0) {
                o.status = 7;
                return;
            }
        }
        // The FPC must agree within 1e-7 relative to F + 1 (a product,
        // not a quotient, per observation).
        const double fpc_tol = 1e-7 * (F + 1);
        double nh = 0, cnt = 0, wsum = 0;
        bool contributes = false;
        if (need_total) vec_fill(total.data(), 0, k);
        int64_t e = h;
        double this_unit = static_cast<double>(h);
        // With units and a total, each unit is totalled in this pass and
        // the stratum total is the sum of its unit totals; the totals of
        // the units this range owns are kept, so the second pass builds no
        // score row again. Every range sums a stratum in the same order.
        const bool cache = need_total && with_units;
        unit_start.clear();
        unit_z.clear();
        double *uz = nullptr;   // the current unit's total
        auto unit_end = [&]() {
            if (uz) vec_axpy(total.data(), uz, 1, k);
        };
        for (int64_t p = h;; ++p) {
            const int64_t i = rwk_obs(c, p);
            if (fpc_stage && std::fabs(F - kbi_real_at(c.fpc, i, s)) > fpc_tol) {
                o.status = 8;
                return;
            }
            const double x = rwk_weight(c, i);
            if (with_units) {
                if (p == h || st.new_unit(p)) {
                    nh += 1;
                    this_unit = static_cast<double>(p);
                    if (cache) {
                        unit_end();
                        if (p >= a && p < b) {
                            unit_start.push_back(p);
                            unit_z.resize(unit_z.size() + static_cast<size_t>(k), 0.0);
                            uz = unit_z.data() + unit_z.size() - static_cast<size_t>(k);
                        } else {
                            vec_fill(run.data(), 0, k);
                            uz = run.data();
                        }
                    }
                }
            } else {
                nh += c.wtype == 1 ? std::trunc(x) : 1;
            }
            const int64_t code = rwk_code(c, i);
            if (!contributes) {
                if (code != 0 && x != 0) {
                    contributes = true;
                } else {
                    cnt += 1;
                    wsum += x;
                }
            }
            if (need_total) {
                rwk_add_design_row(c, i, code, x, cache ? uz : total.data(), row.data());
            }
            if (number && p >= a && p < b) cur[p] = this_unit;
            if (p + 1 >= c.N || !st.same_stratum(p, p + 1)) {
                e = p + 1;
                if (cache) unit_end();
                break;
            }
        }
        if (break_now()) {
            o.status = 1;
            return;
        }
        const bool owner = h >= a;
        const bool omitted = !contributes;
        const bool certainty = fpc_stage && (F == 1.0 || F == nh);
        if (owner) {
            if (s == 0 && omitted) {
                o.omit_strata += 1;
                o.omit_obs += cnt;
                o.omit_w += wsum;
                for (int64_t p = h; p < e; ++p) rwk_clear_inuse(c, rwk_obs(c, p));
            } else if (s == 0) {
                o.strata_count += 1;
                o.unit_count += static_cast<int64_t>(nh);
            }
            if (!omitted) {
                o.strata_n += 1;
                if (certainty) {
                    o.certain_n += 1;
                } else if (nh == 1) {
                    o.single_flag = true;
                    o.single_n += 1;
                }
            }
        }
        const int64_t next = e;
        if (omitted || certainty || (nh == 1 && mode != 3)) {
            h = next;
            continue;
        }
        // Centre and factor.
        std::vector<double> centre_row;
        const double *centre;
        if (nh < 2) {
            centre = c.centre.data();
        } else if (need_total) {
            centre_row.assign(total.begin(), total.end());
            for (double &x : centre_row) x /= nh;
            centre = centre_row.data();
        } else {
            centre = zero.data();
        }
        double f = nh >= 2 && c.minus != 0 ? nh / (nh - 1) : 1;
        double r = 0;
        if (fpc_stage) {
            if (F > 1 && F < nh) {
                o.status = 9;
                return;
            }
            r = F <= 1 ? F : nh / F;
            f *= 1 - r;
        }
        // Second pass over the units this range owns: those starting in
        // [a, b), each added in full.
        bool have_fraction = false;
        double f_use = f;
        if (cache) {
            const size_t units = unit_start.size();
            for (size_t u = 0; u < units; ++u) {
                const int64_t q = unit_start[u];
                if (!have_fraction) {
                    f_use = f * fraction(rwk_obs(c, q));
                    have_fraction = true;
                }
                if (number && c.has_fpc) {
                    // The last owned unit may run past b: its end is found.
                    int64_t end = u + 1 < units ? unit_start[u + 1] : q + 1;
                    if (u + 1 == units)
                        while (end < e && !st.new_unit(end)) ++end;
                    for (int64_t p = q; p < end; ++p) c.fractions[static_cast<size_t>(rwk_obs(c, p))] *= r;
                }
                rwk_outer_accumulate(k, unit_z.data() + u * static_cast<size_t>(k), centre, f_use, o.acc.data());
            }
            h = next;
            continue;
        }
        for (int64_t q = h; q < e;) {
            int64_t end = q + 1;
            if (with_units)
                while (end < e && !st.new_unit(end)) ++end;
            if (q >= b) break;
            if (q < a) {
                q = end;
                continue;
            }
            if (!have_fraction) {
                if (c.has_fpc || s > 0) f_use = f * fraction(rwk_obs(c, q));
                have_fraction = true;
            }
            double uw = 1;
            if (with_units) {
                vec_fill(z.data(), 0, k);
                for (int64_t p = q; p < end; ++p) {
                    const int64_t i = rwk_obs(c, p);
                    rwk_add_design_row(c, i, rwk_code(c, i), rwk_weight(c, i), z.data(), row.data());
                    if (number && c.has_fpc) c.fractions[static_cast<size_t>(i)] *= r;
                }
            } else {
                const int64_t i = rwk_obs(c, q);
                const double x = rwk_weight(c, i);
                rwk_design_row(c, i, rwk_code(c, i), row.data());
                if (c.wtype == 1) {
                    vec_scale(z.data(), row.data(), 1, k);
                    uw = x;
                } else {
                    vec_scale(z.data(), row.data(), x, k);
                }
            }
            rwk_outer_accumulate(k, z.data(), centre, f_use * uw, o.acc.data());
            q = end;
        }
        h = next;
    }
}
