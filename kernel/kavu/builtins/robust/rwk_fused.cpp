// All the stages of the robust variance work in one sweep over the sample.
// In a multi-stage design every stage has units, the strata of stage s are
// runs of one unit of stage s - 1 (and of one stratum identifier), and the
// units of stage s lie inside its strata: the stages nest. The sweep
// compares each position's identifiers with those of the position before
// (the shallowest stage whose unit and whose stratum begin there), forms
// each observation's design row once and adds it into the unit of the
// deepest stage; a closing unit adds its total into the unit of the
// stage above and joins its stratum's list; a closing stratum centres its
// units and adds their factor-weighted outer products. The finite-population
// fraction a stratum carries from the stages above is known only when those
// strata close, so each stage's sums wait in one accumulator per enclosing
// stage and are scaled as the enclosing strata close.
//
// Pieces own whole strata of the first stage (or, without first-stage
// strata, whole first-stage units, the sample being one stratum whose
// closing the driver does), so no piece reads outside its positions. With
// totals asked for, the sweep also adds up the weight totals and tests for
// a census, which then need no passes of their own. Any FPC fault leaves
// every output untouched and sends the call to the stage-by-stage kernels,
// which report it as they always have.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "kernel/kavu/builtins/robust/rwk.h"
#include "kernel/kavu/builtins/robust/svy_common.h"
#include "kernel/kavu/builtins/robust/svy_vec.h"
#include "kernel/kavu/vm/kv_value.h"

namespace {

const double *plain(const KavuValue *v) { return static_cast<const double *>(v->data); }

// acc[q] += x (s xr[q]) for q < n: each element as the stage kernels form it.
inline void add_scaled(double *__restrict acc, const double *__restrict xr, double x, double s, int64_t n)
{
    for (int64_t q = 0; q < n; ++q) acc[q] += x * (s * xr[q]);
}

// What a run of observations inside one deepest unit reads, and the sums
// it carries on (in the order of the positions).
struct run_in {
    const double *ord;            // the order, or null for positions in order
    const double *Fa;             // FPC rows of fcol elements
    int64_t fcol;
    const double *F, *tol;        // the open strata's fractions and tolerances
    const double *wt, *sub;
    const double *sc;             // score rows of mcols elements
    int64_t mcols;
    const double *X;              // one equation's covariate rows of nc elements
    int64_t nc;
    bool cons;
};
struct run_sums {
    double cnt, ws, d, ns, e;
    bool any, ones;
};

// The run [p0, p1) of a design of one equation with covariates: each
// observation's design row, scaled by its weight, added into acc (k
// elements), its weight into the sums. NC > 0 is the covariate count known
// when compiled: the unit total is then held in registers, two elements
// to a register, through the run; 0 takes the count from in.nc. PLAIN: the
// observations are the positions (no order), their sampling fractions are
// tested first and the rows a stretch ahead are asked for. False on an
// FPC fault.
template <int64_t NC, bool PLAIN>
bool one_equation_run(const run_in &in, int64_t p0, int64_t p1, double *__restrict acc, run_sums &t)
{
    const int64_t nc = NC > 0 ? NC : in.nc;
    constexpr int64_t NV = NC / 2 > 0 ? NC / 2 : 1;
    const int64_t fcol = in.fcol, mcols = in.mcols;
    const double *__restrict X = in.X;
    const double *__restrict F = in.F, *__restrict tol = in.tol, *__restrict Fa = in.Fa;
    const double *__restrict wt = in.wt, *__restrict sub = in.sub, *__restrict sc = in.sc, *ord = in.ord;
    bool ones = t.ones;
    if (PLAIN && svy_run_strays(Fa, fcol, F, tol, p0, p1, ones)) return false;
    v2d a[NV];
    double tail = 0, cons = 0;
    if (NC > 0) {
        for (int64_t v = 0; v < NC / 2; ++v) a[v] = load2(acc + 2 * v);
        if (NC % 2) tail = acc[NC - 1];
    }
    if (in.cons) cons = acc[nc];
    double cnt = t.cnt, ws = t.ws, d = t.d, ns = t.ns, e = t.e;
    bool any = t.any;
    bool ok = true;
    const v2d F2 = {fcol == 2 ? F[0] : 0, fcol == 2 ? F[1] : 0}, T2 = {fcol == 2 ? tol[0] : 0, fcol == 2 ? tol[1] : 0};
    for (int64_t p = p0; p < p1; ++p) {
        const int64_t i = PLAIN ? p : (ord ? rwk_trunc(ord[p]) - 1 : p);
        if (PLAIN) {
            // The rows a stretch ahead, asked for now.
            const int64_t j = i + SVY_AHEAD;
            __builtin_prefetch(X + j * nc);
            __builtin_prefetch(X + j * nc + nc - 1);
            __builtin_prefetch(wt + j);
            __builtin_prefetch(sub + j);
            __builtin_prefetch(sc + j * mcols);
            __builtin_prefetch(Fa + j * fcol);
        } else {
            const double *fr = Fa + i * fcol;
            if (fpc_row_strays(fr, fcol, F, tol, F2, T2)) {
                ok = false;
                break;
            }
            if (fcol && fr[0] != 1.0) ones = false;
        }
        const double x = wt[i];
        // The truncated subpopulation code: above 0 for 1 and more (and
        // for what is not a number), 0 for (-1, 1).
        const double sb = sub[i];
        const bool pos = !(sb < 1), nonzero = !(std::fabs(sb) < 1);
        any = any || (nonzero && x != 0);
        ws += x;
        d += x;
        // Adding -0 leaves every sum as it is.
        e += pos ? x : -0.0;
        ns += pos && x != 0 ? 1.0 : 0.0;
        if (pos) {
            const double sv = sc[i * mcols];
            const double *xr = X + i * nc;
            // The weight times the score, then times each covariate.
            const double xs = x * sv;
            if (NC > 0) {
                const v2d xv = {xs, xs};
                for (int64_t v = 0; v < NC / 2; ++v) a[v] += xv * load2(xr + 2 * v);
                if (NC % 2) tail += xs * xr[NC - 1];
            } else {
                for (int64_t q = 0; q < nc; ++q) acc[q] += xs * xr[q];
            }
            cons += xs;
        } else if (!std::isfinite(x)) {
            if (NC > 0) {
                const v2d z = {x * 0.0, x * 0.0};
                for (int64_t v = 0; v < NC / 2; ++v) a[v] += z;
                if (NC % 2) tail += x * 0.0;
            } else {
                for (int64_t q = 0; q < nc; ++q) acc[q] += x * 0.0;
            }
            cons += x * 0.0;
        }
    }
    if (NC > 0) {
        for (int64_t v = 0; v < NC / 2; ++v) store2(acc + 2 * v, a[v]);
        if (NC % 2) acc[NC - 1] = tail;
    }
    if (in.cons) acc[nc] = cons;
    // Each observation of the run counts 1 (a whole number, added exactly).
    if (ok) cnt += static_cast<double>(p1 - p0);
    t = {cnt, ws, d, ns, e, any, ones};
    return ok;
}

using run_fn = bool (*)(const run_in &, int64_t, int64_t, double *, run_sums &);

// The run kernel for nc covariates (compiled for up to 16), observations
// in the order of the positions or not.
template <bool PLAIN, int64_t... NCs>
run_fn pick_run_for(int64_t nc, std::integer_sequence<int64_t, NCs...>)
{
    run_fn f = one_equation_run<0, PLAIN>;
    ((nc == NCs + 1 ? (f = one_equation_run<NCs + 1, PLAIN>, 0) : 0), ...);
    return f;
}
run_fn pick_run(int64_t nc, bool plain)
{
    const auto up_to_16 = std::make_integer_sequence<int64_t, 16>{};
    return plain ? pick_run_for<true>(nc, up_to_16) : pick_run_for<false>(nc, up_to_16);
}

}  // namespace

bool rwk_fused_fits(const rwk_ctx &c)
{
    if (!c.has_v || c.m < 1 || c.m > RWK_FUSED_MAX_STAGES || c.post_rows || !c.has_units) return false;
    if (c.units->cols != c.m || c.units->view || c.weight->view || c.subpop->view || c.order->view) return false;
    if ((c.has_strata && c.strata->view) || (c.has_fpc && c.fpc->view)) return false;
    const KavuValue *M = c.has_alt ? c.scores_alt : c.scores;
    if (M->view) return false;
    for (const KavuValue *X : c.cov)
        if (X && X->view) return false;
    return true;
}

void rwk_fused_piece(const rwk_ctx &c, int64_t a, int64_t b, bool poll, bool totals, rwk_fused_out &o)
{
    const int64_t m = c.m, k = c.k, kk = k * k, N = c.N;
    const bool S0 = c.has_strata && c.strata->cols > 0;
    const int64_t fcol = c.has_fpc ? c.fpc->cols : 0;
    const double *Fa = fcol ? plain(c.fpc) : nullptr;
    const double *wt = plain(c.weight), *sub = plain(c.subpop);
    const KavuValue *M = c.has_alt ? c.scores_alt : c.scores;
    const double *sc = plain(M);
    const int64_t P = c.P, mcols = M->cols;
    const int mode = static_cast<int>(std::trunc(c.single_mode));
    const int64_t scol = S0 ? c.strata->cols : 0;
    const double *Sa = S0 ? plain(c.strata) : nullptr, *Ua = plain(c.units);
    const double *ord = c.order->rows ? plain(c.order) : nullptr;
    auto obs = [ord](int64_t p) { return ord ? rwk_trunc(ord[p]) - 1 : p; };
    auto mark = [&](int64_t p) { return svy_stage_mark(obs(p), obs(p - 1), m, Sa, scol, Ua); };
    // A first-stage stratum (or without strata a first-stage unit) begins at p.
    auto starts = [&](int64_t p) {
        const int64_t i = obs(p), j = obs(p - 1);
        return S0 ? Sa[i * scol] != Sa[j * scol] : Ua[i * m] != Ua[j * m];
    };
    o.acc.assign(static_cast<size_t>(m * kk), 0.0);
    o.strata_n.assign(static_cast<size_t>(m), 0.0);
    o.certain_n.assign(static_cast<size_t>(m), 0.0);
    o.single_n.assign(static_cast<size_t>(m), 0.0);
    o.single_flag.assign(static_cast<size_t>(m), 0);
    o.raw0.assign(static_cast<size_t>(kk), 0.0);
    o.pend0.assign(static_cast<size_t>(m * kk), 0.0);
    o.first_unit.assign(static_cast<size_t>(k), 0.0);
    // The equations' covariate blocks, read in place.
    struct eqn {
        int64_t j;
        const double *x;
        int64_t nc;
        bool cons;
    };
    std::vector<eqn> eq;
    for (int64_t j = 0; j < P; ++j) {
        const KavuValue *X = c.cov[static_cast<size_t>(j)];
        eq.push_back({j, X ? plain(X) : nullptr, X ? X->cols : 0, c.cons[static_cast<size_t>(j)] != 0});
    }
    std::vector<double> unit(static_cast<size_t>(m * k), 0.0), ctr(static_cast<size_t>(k));
    std::vector<std::vector<double>> list(static_cast<size_t>(m));
    std::vector<size_t> listed(static_cast<size_t>(m), 0);   // elements in use of each list
    // pend[(s * m + t) * kk]: stage-s sums inside the open stratum of stage t.
    std::vector<double> pend(static_cast<size_t>(m * m * kk), 0.0);
    std::vector<double> nh(static_cast<size_t>(m), 0.0), F(static_cast<size_t>(m), 0.0), tol(static_cast<size_t>(m), 0.0);
    std::vector<char> contrib(static_cast<size_t>(m), 0);
    std::vector<int64_t> first(static_cast<size_t>(m), 0);
    double cnt0 = 0, wsum0 = 0;
    const double *centre0 = c.centre.data();

    auto open_stratum = [&](int64_t s, int64_t p) {
        F[static_cast<size_t>(s)] = s < fcol ? Fa[obs(p) * fcol + s] : 0;
        tol[static_cast<size_t>(s)] = 1e-7 * (F[static_cast<size_t>(s)] + 1);
        nh[static_cast<size_t>(s)] = 0;
        contrib[static_cast<size_t>(s)] = 0;
        listed[static_cast<size_t>(s)] = 0;
        first[static_cast<size_t>(s)] = p;
        if (s == 0) cnt0 = wsum0 = 0;
        return F[static_cast<size_t>(s)] < 0;
    };
    auto close_unit = [&](int64_t s) {
        double *u = unit.data() + s * k;
        if (s == 0 && !S0) {
            if (nh[0] == 1) std::copy(u, u + k, o.first_unit.begin());
            for (int64_t e = 0; e < k; ++e)
                for (int64_t g = e; g < k; ++g) o.raw0[static_cast<size_t>(e * k + g)] += u[e] * u[g];
        } else {
            // The unit joins its stratum's list (grown by doubling).
            std::vector<double> &l = list[static_cast<size_t>(s)];
            size_t &n = listed[static_cast<size_t>(s)];
            if (n + static_cast<size_t>(k) > l.size()) l.resize(std::max(2 * l.size(), n + static_cast<size_t>(k)));
            for (int64_t q = 0; q < k; ++q) l[n + static_cast<size_t>(q)] = u[q];
            n += static_cast<size_t>(k);
        }
        if (s > 0) vec_axpy(unit.data() + (s - 1) * k, u, 1, k);
    };
    // Returns false on an FPC fault.
    auto close_stratum = [&](int64_t s, int64_t end) {
        const size_t z = static_cast<size_t>(s);
        if (s > 0 && contrib[z]) contrib[z - 1] = 1;
        const double n = nh[z], f0 = F[z];
        const bool fpc_stage = s < fcol;
        const bool omitted = !contrib[z];
        const bool certainty = fpc_stage && (f0 == 1.0 || f0 == n);
        if (s == 0) {
            if (omitted) {
                o.omit_strata += 1;
                o.omit_obs += cnt0;
                o.omit_w += wsum0;
                o.omitted.emplace_back(first[0], end);
            } else {
                o.strata_count += 1;
                o.unit_count += static_cast<int64_t>(n);
            }
        }
        if (!omitted) {
            o.strata_n[z] += 1;
            if (certainty) {
                o.certain_n[z] += 1;
            } else if (n == 1) {
                o.single_flag[z] = 1;
                o.single_n[z] += 1;
            }
        }
        double mult = 1;
        if (!(omitted || certainty || (n == 1 && mode != 3))) {
            const std::vector<double> &l = list[z];
            const size_t ln = listed[z];
            const double *centre = centre0;
            if (n >= 2) {
                vec_fill(ctr.data(), 0, k);
                for (size_t q = 0; q < ln; q += static_cast<size_t>(k)) vec_axpy(ctr.data(), l.data() + q, 1, k);
                for (double &x : ctr) x /= n;
                centre = ctr.data();
            }
            double f = n >= 2 && c.minus != 0 ? n / (n - 1) : 1;
            double r = 0;
            if (fpc_stage) {
                if (f0 > 1 && f0 < n) return false;
                r = f0 <= 1 ? f0 : n / f0;
                f *= 1 - r;
            }
            // Without FPC only the first stage counts.
            if (f > 0 && (s == 0 || c.has_fpc)) {
                double *K = s == 0 ? o.acc.data() : pend.data() + (s * m + s - 1) * kk;
                for (size_t q = 0; q < ln; q += static_cast<size_t>(k)) svy_outer_add(k, l.data() + q, centre, f, K);
            }
            if (c.has_fpc && s < m - 1) mult = r;
        }
        svy_flush_pending(s, mult, m, k, pend.data(), o.acc.data());
        return true;
    };

    auto open_unit = [&](int64_t s) {
        vec_fill(unit.data() + s * k, 0, k);
        nh[static_cast<size_t>(s)] += 1;
    };
    // One equation with covariates: its rows are read straight through, by
    // a run kernel compiled for the covariate count.
    const bool one_eq = P == 1 && eq[0].x;
    const run_fn run = one_eq ? pick_run(eq[0].nc, !ord) : nullptr;
    run_sums sums{0, 0, 0, 0, 0, false, true};
    const double *Fs = F.data(), *Ts = tol.data();
    const run_in in{ord, Fa, fcol, Fs, Ts, wt, sub, sc, mcols, one_eq ? eq[0].x : nullptr, one_eq ? eq[0].nc : 0,
                    one_eq && eq[0].cons};
    auto observe = [&](int64_t p0, int64_t p1) {
        // The design rows, scaled by the weight, into the deepest unit (in
        // several equations element by element as the stage kernels form
        // them).
        double *__restrict acc = unit.data() + (m - 1) * k;
        sums.cnt = cnt0;
        sums.ws = wsum0;
        sums.any = false;
        if (one_eq) {
            if (!run(in, p0, p1, acc, sums)) return false;
        } else {
            // Added in locals, in the order of the positions.
            double cnt = sums.cnt, ws = sums.ws, d = sums.d, ns = sums.ns, e = sums.e;
            bool any = false, ones = sums.ones;
            for (int64_t p = p0; p < p1; ++p) {
                const int64_t i = obs(p);
                const double *fr = Fa + i * fcol;
                for (int64_t s = 0; s < fcol; ++s)
                    if (std::fabs(Fs[s] - fr[s]) > Ts[s]) return false;
                if (fcol && fr[0] != 1.0) ones = false;
                const double x = wt[i];
                const int64_t code = rwk_trunc(sub[i]);
                any = any || (code != 0 && x != 0);
                cnt += 1;
                ws += x;
                d += x;
                if (code >= 1) {
                    e += x;
                    if (x != 0) ns += 1;
                }
                if (code > 0) {
                    const double *mr = sc + i * mcols;
                    int64_t at = 0;
                    for (const eqn &q : eq) {
                        const double s = mr[q.j];
                        add_scaled(acc + at, q.x + i * q.nc, x, s, q.nc);
                        at += q.nc;
                        if (q.cons) acc[at++] += x * s;
                    }
                } else if (!std::isfinite(x)) {
                    for (int64_t q = 0; q < k; ++q) acc[q] += x * 0.0;
                }
            }
            sums = {cnt, ws, d, ns, e, any, ones};
        }
        if (sums.any) contrib[static_cast<size_t>(m - 1)] = 1;
        cnt0 = sums.cnt;
        wsum0 = sums.ws;
        return true;
    };
    auto run_end = [&](int64_t q) {
        if (!ord) return svy_run_end(q, N, m, Ua, Sa, scol);
        while (q < N && mark(q).u == m) ++q;
        return q;
    };
    o.status =
        svy_sweep(a, b, N, m, S0, starts, mark, run_end, poll, close_unit, close_stratum, open_stratum, open_unit, observe);
    if (o.status) return;
    if (totals) {
        o.D = sums.d;
        o.n_sub = sums.ns;
        o.E = sums.e;
        o.census = sums.ones;
    }
    if (!S0) {
        for (int64_t s = 1; s < m; ++s)
            std::copy(pend.data() + (s * m) * kk, pend.data() + (s * m + 1) * kk, o.pend0.data() + s * kk);
        o.nh0 = nh[0];
        o.contrib0 = contrib[0] != 0;
        o.cnt0 = cnt0;
        o.wsum0 = wsum0;
    }
}

int rwk_fused_stages(rwk_ctx &c, int64_t n, int64_t chunk, int32_t threads, bool totals)
{
    if (!rwk_fused_fits(c)) return 2;
    const int64_t m = c.m, k = c.k, kk = k * k;
    // Many pieces a thread (svy_fine_chunk), handed to the next free thread: strata differ
    // in size and the threads share the machine.
    if (threads > 1) chunk = svy_fine_chunk(n, threads);
    const size_t pieces = static_cast<size_t>((n + chunk - 1) / chunk);
    std::vector<rwk_fused_out> out(pieces);
    svy_run_dynamic(n, chunk, threads, [&](int64_t lo, int64_t hi, int32_t piece) {
        rwk_fused_piece(c, lo, hi, lo == 0, totals, out[piece]);
    });
    for (const rwk_fused_out &o : out)
        if (o.status == 1) return 1;
    for (const rwk_fused_out &o : out)
        if (o.status) return 2;
    if (kbi_break_pending()) return 1;
    const bool S0 = c.has_strata && c.strata->cols > 0;
    const bool fpc0 = c.has_fpc && c.fpc->cols > 0;
    const double F0 = fpc0 ? plain(c.fpc)[rwk_obs(c, 0) * c.fpc->cols] : 0;
    if (!S0 && fpc0 && F0 > 1) {
        // The sample's one first-stage stratum: more units than its
        // population is the stage kernels' fault to report.
        double nh = 0;
        for (const rwk_fused_out &o : out) nh += o.nh0;
        if (F0 < nh) return 2;
    }

    // Sums in piece order.
    std::vector<double> acc(static_cast<size_t>(m * kk), 0.0);
    std::vector<char> flags(static_cast<size_t>(m), 0);
    rwk_fused_out w;   // the one first-stage stratum without first-stage strata
    w.raw0.assign(static_cast<size_t>(kk), 0.0);
    w.pend0.assign(static_cast<size_t>(m * kk), 0.0);
    const double *first_unit = nullptr;
    for (const rwk_fused_out &o : out) {
        if (o.acc.empty()) continue;
        for (int64_t s = 0; s < m; ++s) {
            svy_add_upper(k, o.acc.data() + s * kk, acc.data() + s * kk);
            const size_t z = static_cast<size_t>(s);
            c.strata_n[z] += o.strata_n[z];
            c.certain_n[z] += o.certain_n[z];
            c.single_n[z] += o.single_n[z];
            flags[z] = flags[z] || o.single_flag[z];
        }
        c.unit_count += o.unit_count;
        c.strata_count += o.strata_count;
        c.omit_strata += o.omit_strata;
        c.omit_obs += o.omit_obs;
        c.omit_w += o.omit_w;
        if (totals) {
            c.D += o.D;
            c.n_sub += o.n_sub;
            c.E += o.E;
            c.census = c.census && o.census;
        }
        if (o.nh0 == 1 && !first_unit) first_unit = o.first_unit.data();
        w.nh0 += o.nh0;
        w.cnt0 += o.cnt0;
        w.wsum0 += o.wsum0;
        w.contrib0 = w.contrib0 || o.contrib0;
        svy_add_upper(k, o.raw0.data(), w.raw0.data());
        for (int64_t s = 1; s < m; ++s) svy_add_upper(k, o.pend0.data() + s * kk, w.pend0.data() + s * kk);
    }
    std::vector<std::pair<int64_t, int64_t>> omitted;
    if (!S0) {
        // Close the sample's one first-stage stratum.
        const double nh = w.nh0, F = F0;
        const bool fpc_stage = fpc0;
        const bool certainty = fpc_stage && (F == 1.0 || F == nh);
        if (!w.contrib0) {
            c.omit_strata += 1;
            c.omit_obs += w.cnt0;
            c.omit_w += w.wsum0;
            omitted.emplace_back(0, c.N);
        } else {
            c.strata_count += 1;
            c.unit_count += static_cast<int64_t>(nh);
            c.strata_n[0] += 1;
            if (certainty) {
                c.certain_n[0] += 1;
            } else if (nh == 1) {
                flags[0] = 1;
                c.single_n[0] += 1;
            }
        }
        const int mode = static_cast<int>(std::trunc(c.single_mode));
        double mult = 1;
        if (!(!w.contrib0 || certainty || (nh == 1 && mode != 3))) {
            double f = nh >= 2 && c.minus != 0 ? nh / (nh - 1) : 1;
            double r = 0;
            if (fpc_stage) {
                r = F <= 1 ? F : nh / F;
                f *= 1 - r;
            }
            if (f > 0) {
                if (nh < 2) {
                    if (first_unit) svy_outer_add(k, first_unit, c.centre.data(), f, acc.data());
                } else {
                    for (int64_t e = 0; e < k; ++e)
                        for (int64_t g = e; g < k; ++g) acc[static_cast<size_t>(e * k + g)] += f * w.raw0[static_cast<size_t>(e * k + g)];
                }
            }
            if (c.has_fpc && m > 1) mult = r;
        }
        if (c.has_fpc && mult > 0)
            for (int64_t s = 1; s < m; ++s)
                for (int64_t e = 0; e < k; ++e)
                    for (int64_t g = e; g < k; ++g)
                        acc[static_cast<size_t>(s * kk + e * k + g)] += mult * w.pend0[static_cast<size_t>(s * kk + e * k + g)];
    }
    // Omitted first-stage strata leave the estimation sample.
    if (c.has_inuse) {
        auto clear = [&](int64_t lo, int64_t hi) {
            for (int64_t p = lo; p < hi; ++p) {
                const int64_t i = rwk_obs(c, p);
                if (c.inuse->view)
                    kv_view_put(c.inuse, i, 0, 0.0);
                else
                    kv_real(c.inuse)[i] = 0.0;
            }
        };
        for (const rwk_fused_out &o : out)
            for (const auto &r : o.omitted) clear(r.first, r.second);
        for (const auto &r : omitted) clear(r.first, r.second);
    }
    for (int64_t s = 0; s < m; ++s) {
        c.single_flag = c.single_flag || flags[static_cast<size_t>(s)];
        if (!(c.single_mode == 0 && c.single_flag)) rwk_add_stage(c, s, acc.data() + s * kk);
    }
    return 0;
}
