// The counting and variance sweeps of every stage of the survey estimates
// in one pass over the sample, for nested designs whose every stage has
// units (see rwk_fused.cpp, which does the same for the robust variance
// work). Each observation's score is formed once and totalled into the
// unit of the deepest stage; a closing unit adds its total into the unit
// of the stage above and joins its stratum's list; a closing stratum is
// counted, centres its units and adds their factor-weighted outer
// products. The finite-population fraction a stratum carries from the
// stages above is applied as the enclosing strata close. Pieces own whole
// first-stage strata, or without first-stage strata whole first-stage
// units (whose count a first pass over the first-stage identifiers gives,
// so that their centre is known). The sweep also tests for a census. Any
// FPC fault leaves every output untouched and sends the call
// to the stage kernels, which report it as they always have.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "kernel/kavu/builtins/robust/svy_common.h"
#include "kernel/kavu/builtins/robust/svy_vec.h"
#include "kernel/kavu/builtins/robust/svyk.h"
#include "kernel/kavu/vm/kv_value.h"

namespace {

const double *plain(const KavuValue *v) { return static_cast<const double *>(v->data); }

// What one piece adds up.
struct piece_out {
    std::vector<double> acc;                          // h blocks of k x k
    std::vector<double> strata_n, certain_n, single_n;   // h
    std::vector<char> single_flag;                    // h
    double units = 0, strata = 0, omit_strata = 0, omit_obs = 0, omit_w = 0;
    std::vector<std::pair<int64_t, int64_t>> omitted;
    // Without first-stage strata: the piece's part of the one first-stage stratum.
    double cnt0 = 0, wsum0 = 0;
    bool contrib0 = false;
    std::vector<double> pend0;                        // h blocks waiting for its fraction
    bool census = true;                               // every first-stage FPC 1
    int status = 0;                                   // 0, 1 (Break), 2 (an FPC fault)
};

// The first-stage stratum of a design without first-stage strata: the
// whole sample, j units, centre and factor known before the sweep.
struct whole_stratum {
    double j = 0, F = 0, P = 0, rate = 0;
    bool certainty = false;
    std::vector<double> centre;
};

// What a run of observations inside one deepest unit reads, and the sums
// it carries on.
struct run_in {
    const double *Fa;             // FPC rows of fcol elements
    int64_t fcol;
    const double *F, *tol;        // the open strata's fractions and tolerances
    const double *wt, *grp, *X;   // weights, groups, rows of P variables
    int kind;                     // 1 totals, 2 means
    double Wj;                    // the group's weight total (means)
    const double *T;              // the totals (means)
    const svyk_ctx *c;            // for the general score of a weight that is not finite
    double *z;                    // work room of P elements
};
struct run_sums {
    double cnt, ws;
    bool any, ones;
};

// The observations of a run of totals or means (MEAN) of one group of P
// variables from p up to p1 or to the first of a weight that is not
// finite, whose position comes back (p1 for none) with its count and
// weight added but not its score: each observation's score, times its
// weight, into acc, held in registers meanwhile. A mean's score
// (x Wj - T) / Wj^2 is formed with the reciprocal r of Wj^2.
template <int64_t P, bool MEAN>
int64_t group_stretch(const run_in &in, int64_t p, int64_t p1, double r, double *__restrict acc, run_sums &t)
{
    double a[P], Tq[P];
    for (int64_t q = 0; q < P; ++q) {
        a[q] = acc[q];
        Tq[q] = MEAN ? in.T[q] : 0;
    }
    const double Wj = in.Wj;
    const int64_t fcol = in.fcol;
    const double *__restrict wt = in.wt, *__restrict grp = in.grp, *__restrict X = in.X, *__restrict Fa = in.Fa;
    double cnt = t.cnt, ws = t.ws;
    bool any = t.any;
    for (; p < p1; ++p) {
        // The rows a stretch ahead, asked for now.
        const int64_t j = p + SVY_AHEAD;
        __builtin_prefetch(X + j * P);
        __builtin_prefetch(X + j * P + P - 1);
        __builtin_prefetch(wt + j);
        __builtin_prefetch(grp + j);
        __builtin_prefetch(Fa + j * fcol);
        const double w = wt[p];
        // In the group: a truncated group number of 1 (there is one group).
        const int64_t gi = svyk_trunc(grp[p]) - 1;
        const bool in_group = gi >= 0;
        any = any || (w != 0 && in_group);
        cnt += 1;
        ws += w;
        if (w == 0) continue;
        if (!std::isfinite(w)) break;
        if (!in_group) continue;
        const double *x = X + p * P;
        if (MEAN) {
#pragma GCC unroll 16
            for (int64_t q = 0; q < P; ++q) a[q] += w * ((x[q] * Wj - Tq[q]) * r);
        } else {
#pragma GCC unroll 16
            for (int64_t q = 0; q < P; ++q) a[q] += w * x[q];
        }
    }
    for (int64_t q = 0; q < P; ++q) acc[q] = a[q];
    t.cnt = cnt;
    t.ws = ws;
    t.any = any;
    return p;
}

// The run [p0, p1) of totals or means (MEAN) of one group of P variables,
// plain data without precomputed scores, poststrata or standardization,
// into acc. The run's sampling fractions are tested first; an observation
// of a weight that is not finite adds its general score, times the weight.
// False on an FPC fault.
template <int64_t P, bool MEAN>
bool one_group_run(const run_in &in, int64_t p0, int64_t p1, double *__restrict acc, run_sums &t)
{
    if (svy_run_strays(in.Fa, in.fcol, in.F, in.tol, p0, p1, t.ones)) return false;
    const double r = MEAN ? 1 / (in.Wj * in.Wj) : 0;
    for (int64_t p = p0; (p = group_stretch<P, MEAN>(in, p, p1, r, acc, t)) < p1; ++p) {
        const double w = in.wt[p];
        const int64_t gi = svyk_trunc(in.grp[p]) - 1;
        in.c->score(in.z, *in.c, p, gi);
        for (int64_t q = 0; q < P; ++q) acc[q] += w * in.z[q];
    }
    return true;
}

using run_fn = bool (*)(const run_in &, int64_t, int64_t, double *, run_sums &);

// The run kernel of p variables (up to 16), totals or means.
template <bool MEAN, int64_t... Ps>
run_fn pick_run_for(int64_t p, std::integer_sequence<int64_t, Ps...>)
{
    run_fn f = nullptr;
    ((p == Ps + 1 ? (f = one_group_run<Ps + 1, MEAN>, 0) : 0), ...);
    return f;
}
run_fn pick_run(int64_t p, bool mean)
{
    const auto up_to_16 = std::make_integer_sequence<int64_t, 16>{};
    return mean ? pick_run_for<true>(p, up_to_16) : pick_run_for<false>(p, up_to_16);
}

void fused_piece(const svyk_ctx &c, const whole_stratum &w0, int64_t a, int64_t b, bool poll, piece_out &o)
{
    const int64_t m = c.h, k = c.k, kk = k * k, N = c.N;
    const bool S0 = c.has_strata && c.strata->cols > 0;
    const int64_t scol = S0 ? c.strata->cols : 0;
    const double *Sa = S0 ? plain(c.strata) : nullptr, *Ua = plain(c.units);
    auto mark = [&](int64_t p) { return svy_stage_mark(p, p - 1, m, Sa, scol, Ua); };
    // A first-stage stratum (or without strata a first-stage unit) begins at p.
    auto starts = [&](int64_t p) { return S0 ? Sa[p * scol] != Sa[(p - 1) * scol] : Ua[p * m] != Ua[(p - 1) * m]; };
    const int64_t fcol = c.has_fpc ? c.fpc->cols : 0;
    const double *Fa = fcol ? plain(c.fpc) : nullptr;
    const double *wt = plain(c.weight), *grp = plain(c.group);
    o.acc.assign(static_cast<size_t>(m * kk), 0.0);
    o.strata_n.assign(static_cast<size_t>(m), 0.0);
    o.certain_n.assign(static_cast<size_t>(m), 0.0);
    o.single_n.assign(static_cast<size_t>(m), 0.0);
    o.single_flag.assign(static_cast<size_t>(m), 0);
    o.pend0.assign(static_cast<size_t>(m * kk), 0.0);
    // Totals and means of plain data without precomputed scores, poststrata
    // or standardization: their scores are formed in place.
    const bool fast = !c.X->view && !c.has_pre && !c.has_post &&
                      (c.kind == 1 || (c.kind == 2 && !c.has_std));
    const double *Xp = plain(c.X);
    std::vector<double> unit(static_cast<size_t>(m * k), 0.0), ctr(static_cast<size_t>(k)), z(static_cast<size_t>(k));
    std::vector<std::vector<double>> list(static_cast<size_t>(m));
    // pend[(s * m + t) * kk]: stage-s sums inside the open stratum of stage t.
    std::vector<double> pend(static_cast<size_t>(m * m * kk), 0.0);
    std::vector<double> nh(static_cast<size_t>(m), 0.0), F(static_cast<size_t>(m), 0.0), tol(static_cast<size_t>(m), 0.0);
    std::vector<char> contrib(static_cast<size_t>(m), 0);
    std::vector<int64_t> first(static_cast<size_t>(m), 0);
    double cnt0 = 0, wsum0 = 0;

    auto open_stratum = [&](int64_t s, int64_t p) {
        const size_t q = static_cast<size_t>(s);
        F[q] = s < fcol ? Fa[p * fcol + s] : 0;
        tol[q] = 1e-7 * (F[q] + 1);
        nh[q] = 0;
        contrib[q] = 0;
        list[q].clear();
        first[q] = p;
        if (s == 0) cnt0 = wsum0 = 0;
        return F[q] < 0;
    };
    auto close_unit = [&](int64_t s) {
        double *u = unit.data() + s * k;
        if (s == 0 && !S0) {
            if (w0.P > 0) svy_outer_add(k, u, w0.centre.data(), w0.P, o.acc.data());
        } else {
            std::vector<double> &l = list[static_cast<size_t>(s)];
            l.insert(l.end(), u, u + k);
        }
        if (s > 0) vec_axpy(unit.data() + (s - 1) * k, u, 1, k);
    };
    auto close_stratum = [&](int64_t s, int64_t end) {
        const size_t q = static_cast<size_t>(s);
        if (s > 0 && contrib[q]) contrib[q - 1] = 1;
        const double j = nh[q], f0 = F[q];
        const bool fpc_stage = s < fcol;
        const bool empty = !contrib[q];
        const bool certainty = fpc_stage && (f0 == 1.0 || f0 == j);
        if (s == 0) {
            if (empty) {
                o.omit_strata += 1;
                o.omit_obs += cnt0;
                o.omit_w += wsum0;
                o.omitted.emplace_back(first[0], end);
            } else {
                o.units += j;
                o.strata += 1;
            }
        }
        if (!empty) {
            o.strata_n[q] += 1;
            if (certainty)
                o.certain_n[q] += 1;
            else if (j == 1)
                o.single_n[q] += 1;
            if (j == 1 && f0 != 1.0) o.single_flag[q] = 1;
        }
        double mult = 1;
        // One unit is passed over: the sweep does not run centred on the mean.
        if (!(empty || certainty || j == 1)) {
            const std::vector<double> &l = list[q];
            vec_fill(ctr.data(), 0, k);
            for (size_t x = 0; x < l.size(); x += static_cast<size_t>(k)) vec_axpy(ctr.data(), l.data() + x, 1, k);
            for (double &x : ctr) x /= j;
            double P = j / (j - 1), f = f0;
            if (fpc_stage) {
                if (f > 1) {
                    if (f < j) return false;
                    f = j / f;
                }
                P *= 1 - f;
            }
            // Without FPC only the first stage counts.
            if (s > 0 && !c.has_fpc) P = 0;
            if (P > 0) {
                double *K = s == 0 ? o.acc.data() : pend.data() + (s * m + s - 1) * kk;
                for (size_t x = 0; x < l.size(); x += static_cast<size_t>(k)) svy_outer_add(k, l.data() + x, ctr.data(), P, K);
            }
            if (c.has_fpc && s < m - 1) mult = f;
        }
        svy_flush_pending(s, mult, m, k, pend.data(), o.acc.data());
        return true;
    };

    auto open_unit = [&](int64_t s) {
        vec_fill(unit.data() + s * k, 0, k);
        nh[static_cast<size_t>(s)] += 1;
    };
    const int64_t p_ = c.p, G = c.G;
    const double *T = c.T.data(), *Wg = c.wsums.data();
    bool all_one = true;
    // One group of up to 16 variables: a run kernel compiled for the count.
    const run_fn run = fast && G == 1 && k == p_ ? pick_run(p_, c.kind == 2) : nullptr;
    const run_in in{Fa, fcol, F.data(), tol.data(), wt, grp, Xp, c.kind, G == 1 ? Wg[0] : 0, T, &c, z.data()};
    auto observe = [&](int64_t p0, int64_t p1) {
        if (run) {
            run_sums t{cnt0, wsum0, false, all_one};
            if (!run(in, p0, p1, unit.data() + (m - 1) * k, t)) return false;
            if (t.any) contrib[static_cast<size_t>(m - 1)] = 1;
            cnt0 = t.cnt;
            wsum0 = t.ws;
            all_one = t.ones;
            return true;
        }
        double Fs[16], Ts[16];
        for (int64_t s = 0; s < fcol; ++s) {
            Fs[s] = F[static_cast<size_t>(s)];
            Ts[s] = tol[static_cast<size_t>(s)];
        }
        double *__restrict acc = unit.data() + (m - 1) * k;
        // Added in locals, in the order of the positions.
        double cnt = cnt0, ws = wsum0;
        bool any = false, ones = true;
        for (int64_t p = p0; p < p1; ++p) {
            const double *fr = Fa + p * fcol;
            for (int64_t s = 0; s < fcol; ++s)
                if (std::fabs(Fs[s] - fr[s]) > Ts[s]) return false;
            if (fcol && fr[0] != 1.0) ones = false;
            const double w = c.has_post ? wt[p] * c.o : wt[p];
            const int64_t gi = svyk_trunc(grp[p]) - 1;
            any = any || (w != 0 && gi >= 0);
            cnt += 1;
            ws += w;
            if (w == 0) continue;
            if (fast && std::isfinite(w)) {
                // The score's nonzero entries only: the others add w * 0.
                if (gi < 0) continue;
                const double *x = Xp + p * p_;
                if (c.kind == 1) {
                    for (int64_t q = 0; q < p_; ++q) acc[q * G + gi] += w * x[q];
                } else {
                    const double Wj = Wg[gi], W2 = Wj * Wj;
                    for (int64_t q = 0; q < p_; ++q) {
                        const int64_t e = q * G + gi;
                        acc[e] += w * ((x[q] * Wj - T[e]) / W2);
                    }
                }
            } else {
                c.score(z.data(), c, p, gi);
                vec_axpy(acc, z.data(), w, k);
            }
        }
        if (any) contrib[static_cast<size_t>(m - 1)] = 1;
        cnt0 = cnt;
        wsum0 = ws;
        all_one = all_one && ones;
        return true;
    };
    auto run_end = [&](int64_t q) { return svy_run_end(q, N, m, Ua, Sa, scol); };
    o.status =
        svy_sweep(a, b, N, m, S0, starts, mark, run_end, poll, close_unit, close_stratum, open_stratum, open_unit, observe);
    if (o.status) return;
    o.census = all_one;
    if (!S0) {
        for (int64_t s = 1; s < m; ++s)
            std::copy(pend.data() + (s * m) * kk, pend.data() + (s * m + 1) * kk, o.pend0.data() + s * kk);
        o.contrib0 = contrib[0] != 0;
        o.cnt0 = cnt0;
        o.wsum0 = wsum0;
    }
}

}  // namespace

bool svyk_fused_fits(const svyk_ctx &c)
{
    if (c.h < 1 || c.h > 16 || c.mult != 0 || c.single_mode == 3 || !c.has_units || c.units->cols != c.h) return false;
    if (c.units->view || c.weight->view || c.group->view) return false;
    if ((c.has_strata && c.strata->view) || (c.has_fpc && c.fpc->view)) return false;
    // A group without weight takes its observations out of the unit
    // totals and the strata's sums: the stage kernels do that, this sweep
    // does not.
    for (int64_t g = 0; g < c.G; ++g)
        if (c.wsums[static_cast<size_t>(g)] == 0) return false;
    return true;
}

int svyk_fused_stages(svyk_ctx &c, int32_t threads, int64_t chunk, KavuValue *V, bool *census)
{
    if (!svyk_fused_fits(c)) return 2;
    const int64_t m = c.h, k = c.k, kk = k * k, N = c.N;
    // Many pieces a thread (svy_fine_chunk), handed to the next free thread: strata differ
    // in size and the threads share the machine.
    if (threads > 1) chunk = svy_fine_chunk(N, threads);
    const size_t pieces = static_cast<size_t>((N + chunk - 1) / chunk);
    const int64_t scol = c.has_strata ? c.strata->cols : 0;
    const bool S0 = scol > 0;
    std::vector<double> units0(pieces, 0.0);
    if (!S0) {
        // The first-stage units of the sample's one first-stage stratum.
        const double *U = plain(c.units);
        svy_run(N, chunk, threads, [&](int64_t lo, int64_t hi, int32_t piece) {
            double n = 0;
            for (int64_t p = lo; p < hi; ++p) n += p == 0 || U[p * m] != U[(p - 1) * m];
            units0[piece] = n;
        });
    }
    whole_stratum w0;
    const bool fpc0 = c.has_fpc && c.fpc->cols > 0;
    if (!S0) {
        for (double n : units0) w0.j += n;
        w0.F = fpc0 ? plain(c.fpc)[0] : 0;
        if (w0.F < 0 || (w0.F > 1 && w0.F < w0.j)) return 2;
        w0.certainty = fpc0 && (w0.F == 1.0 || w0.F == w0.j);
        if (w0.j >= 2 && !w0.certainty) {
            w0.centre.resize(static_cast<size_t>(k));
            for (int64_t q = 0; q < k; ++q) w0.centre[static_cast<size_t>(q)] = c.centre[static_cast<size_t>(q)] * c.W / w0.j;
            w0.P = w0.j / (w0.j - 1);
            w0.rate = w0.F > 1 ? w0.j / w0.F : w0.F;
            if (fpc0) w0.P *= 1 - w0.rate;
        }
    }
    std::vector<piece_out> out(pieces);
    svy_run_dynamic(N, chunk, threads, [&](int64_t lo, int64_t hi, int32_t piece) {
        fused_piece(c, w0, lo, hi, lo == 0, out[piece]);
    });
    for (const piece_out &o : out)
        if (o.status == 1) return 1;
    for (const piece_out &o : out)
        if (o.status) return 2;
    if (kbi_break_pending()) return 1;

    std::vector<double> acc(static_cast<size_t>(m * kk), 0.0), pend0(static_cast<size_t>(m * kk), 0.0);
    std::vector<char> flags(static_cast<size_t>(m), 0);
    double cnt0 = 0, wsum0 = 0;
    bool contrib0 = false;
    if (census) *census = true;
    for (const piece_out &o : out) {
        if (census) *census = *census && o.census;
        if (o.acc.empty()) continue;
        for (int64_t s = 0; s < m; ++s) {
            const size_t q = static_cast<size_t>(s);
            svy_add_upper(k, o.acc.data() + s * kk, acc.data() + s * kk);
            c.strata_n[q] += o.strata_n[q];
            c.certain_n[q] += o.certain_n[q];
            c.single_n[q] += o.single_n[q];
            flags[q] = flags[q] || o.single_flag[q];
            if (s > 0) svy_add_upper(k, o.pend0.data() + s * kk, pend0.data() + s * kk);
        }
        c.unit_count += o.units;
        c.strata_count += o.strata;
        c.omit_strata += o.omit_strata;
        c.omit_obs += o.omit_obs;
        c.omit_w += o.omit_w;
        cnt0 += o.cnt0;
        wsum0 += o.wsum0;
        contrib0 = contrib0 || o.contrib0;
    }
    std::vector<std::pair<int64_t, int64_t>> omitted;
    if (!S0) {
        // Close the sample's one first-stage stratum.
        const bool empty = !contrib0;
        if (empty) {
            c.omit_strata += 1;
            c.omit_obs += cnt0;
            c.omit_w += wsum0;
            omitted.emplace_back(0, N);
            std::fill(acc.begin(), acc.begin() + kk, 0.0);
        } else {
            c.unit_count += w0.j;
            c.strata_count += 1;
            c.strata_n[0] += 1;
            if (w0.certainty)
                c.certain_n[0] += 1;
            else if (w0.j == 1)
                c.single_n[0] += 1;
            if (w0.j == 1 && w0.F != 1.0) flags[0] = 1;
        }
        double mult = 1;
        if (!(empty || w0.certainty || w0.j == 1) && c.has_fpc && m > 1) mult = w0.rate;
        if (c.has_fpc && mult > 0)
            for (int64_t s = 1; s < m; ++s)
                for (int64_t e = 0; e < k; ++e)
                    for (int64_t g = e; g < k; ++g)
                        acc[static_cast<size_t>(s * kk + e * k + g)] += mult * pend0[static_cast<size_t>(s * kk + e * k + g)];
    }
    // Empty first-stage strata leave the sample marker.
    if (c.has_marker) {
        auto clear = [&](int64_t lo, int64_t hi) {
            for (int64_t p = lo; p < hi; ++p) {
                if (c.marker->view)
                    kv_view_put(c.marker, p, 0, 0.0);
                else
                    kv_real(c.marker)[p] = 0.0;
            }
        };
        for (const piece_out &o : out)
            for (const auto &r : o.omitted) clear(r.first, r.second);
        for (const auto &r : omitted) clear(r.first, r.second);
    }
    for (int64_t s = 0; s < m; ++s) {
        c.single_flag = c.single_flag || flags[static_cast<size_t>(s)];
        if (!(c.single_mode == 0 && c.single_flag)) svyk_add_stage(c, s, acc.data() + s * kk, V);
    }
    return 0;
}
