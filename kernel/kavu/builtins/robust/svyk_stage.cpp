// The stage kernels of the survey estimates. A counting sweep finds each
// stage's strata and units and counts strata, single-unit and certainty
// strata (and at the first stage the omitted strata); the variance sweep
// totals each unit's weighted scores, centres them on the stratum and adds
// the factor-weighted outer products. Strata are runs of equal stratum
// values (and, after the first stage, equal unit ids of the stage before);
// units are runs of equal unit values within a stratum, or observations.
// A stratum is counted, and a unit accumulated, by the range holding its
// first observation; a range beginning inside a stratum scans it from its
// start, so that all ranges agree on its size, total and unit ids.
#include <cmath>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/robust/svyk.h"
#include "kernel/kavu/builtins/robust/svy_vec.h"
#include "kernel/interp/core/break_poll.h"

namespace {

struct svyk_stage_view {
    const svyk_ctx &c;
    int64_t s;
    bool S, U;
    const double *prev;

    bool same_stratum(int64_t p, int64_t q) const
    {
        if (s > 0 && prev[p] != prev[q]) return false;
        return !S || kbi_real_at(c.strata, p, s) == kbi_real_at(c.strata, q, s);
    }
    // q (> 0, in the stratum of q - 1) starts a new unit.
    bool new_unit(int64_t q) const { return !U || kbi_real_at(c.units, q - 1, s) != kbi_real_at(c.units, q, s); }
    // The kernel weight: the weight (times o with poststrata), 1 in the
    // multiplier modes.
    double weight(int64_t a) const
    {
        if (c.mult) return 1.0;
        const double w = svyk_w(c, a);
        return c.has_post ? w * c.o : w;
    }
};

bool svyk_poll_break(bool poll)
{
    if (!poll) return false;
    return interp_poll_break(winpoll.pollrate[0]) != 0;
}

void svyk_clear_marker(svyk_ctx &c, int64_t a)
{
    if (!c.has_marker) return;
    if (c.marker->view)
        kv_view_put(c.marker, a, 0, 0.0);
    else
        kv_real(c.marker)[a] = 0.0;
}

// The start of the stratum holding observation a. Unit ids are the
// positions of the units' first observations, so no count of the units
// before it is needed.
int64_t svyk_find_place(const svyk_stage_view &v, int64_t a)
{
    int64_t g = a;
    if (v.s == 0 && !v.S)
        g = 0;
    else
        while (g > 0 && v.same_stratum(g - 1, g)) --g;
    return g;
}

}  // namespace

void svyk_count_stage(svyk_ctx &c, int64_t s, bool with_strata, bool with_units, int64_t a, int64_t b, bool poll,
                      const double *prev, double *cur, svyk_count_out &o)
{
    const svyk_stage_view st{c, s, with_strata, with_units, prev};
    const bool fpc_stage = c.has_fpc && s < c.fpc->cols;
    const bool write_ids = with_units && s < c.h - 1;
    const bool plain = !with_strata && !with_units;
    if (plain && s == 0 && !fpc_stage && c.mult == 0) {
        // The whole sample, j = N, empty exactly when the in-group weight is 0.
        if (a != 0) return;
        const double j = static_cast<double>(c.N);
        if (c.in_weight == 0) {
            o.omit_strata += 1;
            o.omit_obs += j;
            for (int64_t i = 0; i < c.N; ++i) svyk_clear_marker(c, i);
        } else {
            o.units += j;
            o.strata += 1;
            o.strata_n += 1;
            if (j == 1) o.single_n += 1;
        }
        return;
    }
    const int64_t g = svyk_find_place(st, a);
    if (svyk_poll_break(poll)) {
        o.status = 1;
        return;
    }
    for (int64_t u = g; u < b;) {
        double f = 0;
        if (fpc_stage) {
            f = kbi_real_at(c.fpc, u, s);
            if (f < 0) {
                o.status = 460;
                return;
            }
        }
        // The FPC must agree within 1e-7 relative to f + 1 (a product,
        // not a quotient, per observation).
        const double fpc_tol = 1e-7 * (f + 1);
        double j = 0, cnt = 0, wsum = 0, id = static_cast<double>(u);
        bool empty = true;
        int64_t e = u;
        for (int64_t p = u;; ++p) {
            if (fpc_stage && std::fabs(f - kbi_real_at(c.fpc, p, s)) > fpc_tol) {
                o.status = 461;
                return;
            }
            const double w = st.weight(p);
            if (with_units) {
                if (p == u || st.new_unit(p)) {
                    id = static_cast<double>(p);
                    j += 1;
                }
            } else if (with_strata) {
                if (w != 0) j += 1;
            } else {
                j += 1;
            }
            if (empty) {
                if (w != 0 && svyk_group(c, p) >= 1) {
                    empty = false;
                } else {
                    cnt += 1;
                    wsum += w;
                }
            }
            if (write_ids && p >= a && p < b) cur[p] = id;
            if (p + 1 >= c.N || !st.same_stratum(p, p + 1)) {
                e = p + 1;
                break;
            }
        }
        if (u >= a) {
            if (s == 0 && empty) {
                o.omit_strata += 1;
                o.omit_obs += cnt;
                if (!plain) o.omit_w += wsum;
                for (int64_t p = u; p < e; ++p) svyk_clear_marker(c, p);
            } else if (s == 0) {
                o.units += j;
                o.strata += 1;
            }
            if (!empty) {
                o.strata_n += 1;
                if (fpc_stage && (f == 1.0 || f == j))
                    o.certain_n += 1;
                else if (j == 1)
                    o.single_n += 1;
            }
        }
        if (svyk_poll_break(poll)) {
            o.status = 1;
            return;
        }
        u = e;
    }
}

void svyk_var_stage(svyk_ctx &c, int64_t s, bool with_strata, bool with_units, int64_t a, int64_t b, bool poll,
                    const double *prev, double *cur, svyk_var_out &o)
{
    const int64_t k = c.k;
    o.acc.assign(static_cast<size_t>(k * k), 0.0);
    const svyk_stage_view st{c, s, with_strata, with_units, prev};
    const bool fpc_stage = c.has_fpc && s < c.fpc->cols;
    const bool write_ids = with_units && s < c.h - 1;
    const bool plain = !with_strata && !with_units;
    const bool no_sum = !with_strata && s == 0 && c.mult == 0;   // _p and plain at stage 0
    const int mode = static_cast<int>(c.single_mode);
    std::vector<double> z(static_cast<size_t>(k)), sum(static_cast<size_t>(k)), t(static_cast<size_t>(k)),
        centre(static_cast<size_t>(k));
    int64_t g;
    bool whole = plain && s == 0 && !fpc_stage && c.mult == 0;
    // With units, the first pass keeps the totals of the units this range
    // owns, so the second pass forms no score again; the sums are taken in
    // the same order, so the numbers are those of a second pass.
    const bool cache = with_units && !whole && !no_sum;
    std::vector<int64_t> unit_start;
    std::vector<double> unit_t;
    if (whole) {
        g = 0;
    } else {
        g = svyk_find_place(st, a);
        if (svyk_poll_break(poll)) {
            o.status = 1;
            return;
        }
    }
    for (int64_t u = g; u < b;) {
        double f = fpc_stage ? kbi_real_at(c.fpc, u, s) : 0;
        double j = 0, id = static_cast<double>(u);
        bool empty = true;
        int64_t e = u;
        if (whole) {
            j = static_cast<double>(c.N);
            empty = c.in_weight == 0;
            e = c.N;
        } else {
            vec_fill(sum.data(), 0, k);
            unit_start.clear();
            unit_t.clear();
            bool owned_unit = false;
            for (int64_t p = u;; ++p) {
                const double w = st.weight(p);
                const int64_t gi = svyk_group(c, p) - 1;
                if (with_units) {
                    if (p == u || st.new_unit(p)) {
                        id = static_cast<double>(p);
                        j += 1;
                        owned_unit = cache && p >= a && p < b;
                        if (owned_unit) {
                            unit_start.push_back(p);
                            unit_t.resize(unit_t.size() + static_cast<size_t>(k), 0.0);
                        }
                    }
                }
                // The observations of a group without weight add nothing,
                // to the stratum's sum as to its unit's total (in the
                // multiplier modes their weight here is 1, and a score of
                // theirs in the centre alone would give that group a
                // variance).
                if (w != 0 && !no_sum && !(gi >= 0 && c.wsums[static_cast<size_t>(gi)] == 0)) {
                    c.score(z.data(), c, p, gi);
                    vec_axpy(sum.data(), z.data(), w, k);
                    if (owned_unit) vec_axpy(unit_t.data() + unit_t.size() - static_cast<size_t>(k), z.data(), w, k);
                }
                if (!with_units) j += with_strata ? (w != 0 ? 1 : 0) : 1;
                if (empty && w != 0 && gi >= 0) empty = false;
                if (write_ids && p >= a && p < b) cur[p] = id;
                if (p + 1 >= c.N || !st.same_stratum(p, p + 1)) {
                    e = p + 1;
                    break;
                }
            }
        }
        const bool owner = u >= a;
        if (s == 0 && owner && empty)
            for (int64_t p = u; p < e; ++p) svyk_clear_marker(c, p);
        const bool certainty = fpc_stage && (f == 1.0 || f == j);
        if (owner && !empty && j == 1 && f != 1.0) o.single_flag = true;
        const int64_t next = e;
        if (svyk_poll_break(poll)) {
            o.status = 1;
            return;
        }
        if (empty || certainty || (j == 1 && mode != 3)) {
            u = next;
            continue;
        }
        // Centre.
        if (j == 1) {
            if (c.kind == 1) {
                const double n = c.strata_n[static_cast<size_t>(s)];
                for (int64_t q = 0; q < k; ++q) centre[static_cast<size_t>(q)] = c.centre[static_cast<size_t>(q)] * c.W / n;
            } else {
                centre.assign(c.centre.begin(), c.centre.end());
            }
        } else if (no_sum) {
            for (int64_t q = 0; q < k; ++q) centre[static_cast<size_t>(q)] = c.centre[static_cast<size_t>(q)] * c.W / j;
        } else {
            for (int64_t q = 0; q < k; ++q) centre[static_cast<size_t>(q)] = sum[static_cast<size_t>(q)] / j;
        }
        // Factor.
        double P;
        if (c.mult == 0) {
            P = j > 1 ? j / (j - 1) : 1;
        } else {
            P = svyk_w(c, u);
            if (c.mult == 1 && j > 1 && P == 1.0) P = (j - 1) / j;
        }
        // The units this range owns: those beginning in [a, b).
        int64_t q0 = u;
        if (u < a) {
            q0 = a;
            while (q0 < e && st.same_stratum(a - 1, q0) && !st.new_unit(q0)) ++q0;
            if (q0 >= e) {
                u = next;
                continue;
            }
        }
        if (c.has_fpc) {
            // The fraction of the stratum's observations (all equal before
            // this stage), read from the first unit this range owns.
            P *= c.fractions[static_cast<size_t>(q0)];
        } else if (s > 0) {
            // Without FPC only the first stage contributes.
            P = 0;
        }
        if (fpc_stage) {
            if (f > 1) {
                if (f < j) {
                    o.status = 462;
                    return;
                }
                f = j / f;
            }
            P *= 1 - f;
        }
        if (cache) {
            const size_t units = unit_start.size();
            for (size_t n = 0; n < units; ++n) {
                const int64_t q = unit_start[n];
                if (s < c.h - 1 && c.has_fpc) {
                    // The last owned unit may run past b: its end is found.
                    int64_t end = n + 1 < units ? unit_start[n + 1] : q + 1;
                    if (n + 1 == units)
                        while (end < e && !st.new_unit(end)) ++end;
                    for (int64_t p = q; p < end; ++p) {
                        const int64_t gi = svyk_group(c, p) - 1;
                        if (gi >= 0 && c.wsums[static_cast<size_t>(gi)] == 0) continue;
                        c.fractions[static_cast<size_t>(p)] *= f;
                    }
                }
                if (P > 0) {
                    const double *tt = unit_t.data() + n * static_cast<size_t>(k);
                    for (int64_t x = 0; x < k; ++x) {
                        const double dx = P * (tt[x] - centre[static_cast<size_t>(x)]);
                        for (int64_t y = x; y < k; ++y)
                            o.acc[static_cast<size_t>(x * k + y)] += dx * (tt[y] - centre[static_cast<size_t>(y)]);
                    }
                }
            }
            u = next;
            continue;
        }
        for (int64_t q = q0; q < e && q < b;) {
            int64_t end = q + 1;
            if (with_units)
                while (end < e && !st.new_unit(end)) ++end;
            vec_fill(t.data(), 0, k);
            for (int64_t p = q; p < end; ++p) {
                const int64_t gi = svyk_group(c, p) - 1;
                if (gi >= 0 && c.wsums[static_cast<size_t>(gi)] == 0) continue;
                if (with_units && s < c.h - 1 && c.has_fpc) c.fractions[static_cast<size_t>(p)] *= f;
                const double w = st.weight(p);
                if (w == 0) continue;
                c.score(z.data(), c, p, gi);
                vec_axpy(t.data(), z.data(), w, k);
            }
            if (P > 0)
                for (int64_t x = 0; x < k; ++x) {
                    const double dx = P * (t[static_cast<size_t>(x)] - centre[static_cast<size_t>(x)]);
                    for (int64_t y = x; y < k; ++y)
                        o.acc[static_cast<size_t>(x * k + y)] += dx * (t[static_cast<size_t>(y)] - centre[static_cast<size_t>(y)]);
                }
            q = end;
        }
        u = next;
    }
}

void svyk_add_stage(const svyk_ctx &c, int64_t s, const double *acc, KavuValue *V)
{
    const double q = std::trunc(c.strata_n[static_cast<size_t>(s)] - c.certain_n[static_cast<size_t>(s)]);
    const double m = std::trunc(c.single_n[static_cast<size_t>(s)]);
    double scale = 1;
    if (c.single_mode == 2 && m != 0) {
        if (q <= m) return;
        scale = q / (q - m);
    }
    const int64_t k = c.k;
    double *v = kv_real(V);
    for (int64_t x = 0; x < k; ++x)
        for (int64_t y = x; y < k; ++y) v[x * k + y] += scale * acc[x * k + y];
}
