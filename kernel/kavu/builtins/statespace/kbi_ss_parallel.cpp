// Many state-space model copies evaluated at once for numerical
// derivatives: _ss_hessian_u() runs the filter with scores on every copy,
// _ss_nls_omp() forms every copy's moment residuals, on OpenMP threads in
// editions with parallel loops (serially, with the same results, in the
// others); _ss_F_u() forms the moment residuals of one model.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/builtins/statespace/ss_filter.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

int64_t ss_moment_count(const ss_model &mo)
{
    const int64_t k = mo.k;
    return k * (k + 1) / 2 + k + (mo.n - 2 * mo.m - 1) * (k + k * (k + 1));
}

int ss_moment_residuals(const ss_model &mo, int64_t nr, double *out, int64_t first, double *a, double *work)
{
    const int64_t m = mo.m, k = mo.k, ne = mo.ne;
    if (m < 1 || mo.r < 1) return 1;
    KavuValue *const *M = mo.mem;
    const double c = nr >= 0 ? std::sqrt(static_cast<double>(nr)) : MATH_MISSING;
    const int64_t mx = std::max(m, k);
    double *x = work, *g = x + ne, *h = g + mx, *u = h + mx, *up = u + mx, *P = up + mx, *Cl = P + mx * mx,
           *X1 = Cl + mx * mx, *W = X1 + mx * mx;
    const double *T = kv_real(M[18]), *Z = kv_real(M[21]), *V = kv_real(M[29]);
    const double *U = mo.q != 0 ? kv_real(M[30]) : nullptr;
    const bool useC = ne > 0 && M[19]->cols == ne && M[19]->rows > 0;
    const bool useD = ne > 0 && M[22]->cols == ne && M[22]->rows > 0;
    const double *Cm = useC ? kv_real(M[19]) : nullptr, *Dm = useD ? kv_real(M[22]) : nullptr;
    for (int64_t i = 0; i < m; ++i) {
        g[i] = a[i];
        h[i] = 0;
    }
    std::copy(V, V + m * m, P);
    std::fill(Cl, Cl + m * m, 0.0);
    std::fill(up, up + k, 0.0);
    int64_t o = 0;
    // r := A v through W, which holds nothing between the observations (it
    // has mx * mx >= m places): the kernel allocates nothing of its own.
    auto mulvec = [&](const double *A, const double *v, double *r) {
        for (int64_t i = 0; i < m; ++i) {
            double s = 0;
            for (int64_t j = 0; j < m; ++j) s += A[i * m + j] * v[j];
            W[i] = s;
        }
        std::copy(W, W + m, r);
    };
    for (int64_t t = first; t < mo.n; ++t) {
        for (int64_t j = 0; j < ne; ++j) x[j] = kbi_real_at(M[35], t, j);
        if (t > first) {
            mulvec(T, g, g);
            if (useC) {
                mulvec(T, h, h);
                for (int64_t i = 0; i < m; ++i) {
                    double s = 0;
                    for (int64_t j = 0; j < ne; ++j) s += Cm[i * ne + j] * x[j];
                    h[i] += s;
                    a[i] = g[i] + h[i];
                }
            } else {
                std::copy(g, g + m, a);
            }
            // P := T P T' + V.
            ss_gemm(false, false, m, m, m, 1, T, m, P, m, 0, X1, m);
            ss_gemm(false, true, m, m, m, 1, X1, m, T, m, 0, P, m);
            for (int64_t i = 0; i < m * m; ++i) P[i] += V[i];
        }
        for (int64_t i = 0; i < k; ++i) {
            double s = kbi_real_at(M[34], t, i);
            for (int64_t j = 0; j < m; ++j) s -= Z[i * m + j] * a[j];
            if (useD)
                for (int64_t j = 0; j < ne; ++j) s -= Dm[i * ne + j] * x[j];
            u[i] = s;
        }
        for (int64_t i = 0; i < k && o < nr; ++i) out[o++] = u[i] / c;
        ss_gemm(false, false, k, m, m, 1, Z, m, P, m, 0, X1, m);
        ss_gemm(false, true, k, k, m, 1, X1, m, Z, m, 0, W, k);
        for (int64_t i = 0; i < k; ++i)
            for (int64_t j = i; j < k && o < nr; ++j)
                out[o++] = (u[j] * u[i] - W[j * k + i] - (U ? U[j * k + i] : 0)) / c;
        if (t > first) {
            // Cl := T Cl T' + T V; W := Z Cl Z'.
            ss_gemm(false, false, m, m, m, 1, T, m, Cl, m, 0, X1, m);
            ss_gemm(false, true, m, m, m, 1, X1, m, T, m, 0, Cl, m);
            ss_gemm(false, false, m, m, m, 1, T, m, V, m, 1, Cl, m);
            ss_gemm(false, false, k, m, m, 1, Z, m, Cl, m, 0, X1, m);
            ss_gemm(false, true, k, k, m, 1, X1, m, Z, m, 0, W, k);
            for (int64_t i = 0; i < k; ++i)
                for (int64_t j = i; j < k && o < nr; ++j) out[o++] = (u[j] * up[i] - W[j * k + i]) / c;
        }
        std::copy(u, u + k, up);
    }
    return 0;
}

namespace {

// The team size of the evaluation loops: every evaluation may have its own
// thread, up to the processors setting.
int32_t team_size(int64_t count)
{
    return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(par_processors(), count)));
}

// Element i of a pointer column: a pointer value of rows x 1 (3257, 3200).
int entry_column(KavuValue *list, int64_t i, int64_t rows, KavuValue **out)
{
    KavuValue *e = static_cast<KavuValue **>(list->data)[i];
    if (!e || kv_is_function(e) || e->eltype != KV_POINTER) return 3257;
    if (e->rows != rows || e->cols != 1) return 3200;
    *out = e;
    return 0;
}

KavuValue *entry(KavuValue *col, int64_t j) { return static_cast<KavuValue **>(col->data)[j]; }

// The list argument and np: 3257 for a list that is not a pointer column,
// 3200 for one shorter than 2 np; np 1 x 1 and real.
int list_and_np(KavuValue *list, KavuValue *npv, int64_t *np)
{
    if (kv_is_function(list) || list->eltype != KV_POINTER) return 3257;
    if (int rc = kbi_need_value(npv)) return rc;
    if (int rc = kbi_need_scalar(npv)) return rc;
    if (int rc = kbi_need_real(npv)) return rc;
    const double x = kbi_scalar_value(npv);
    *np = x >= 0 && x < 1e15 ? static_cast<int64_t>(x) : -1;
    if (*np < 1 || list->rows * list->cols < 2 * *np) return 3200;
    return 0;
}

// One evaluation of _ss_hessian_u(): its records, storage and outputs.
struct ss_eval {
    ss_model mo;
    ss_filter f;
    ss_work w;
    KavuValue *ll = nullptr, *sc = nullptr;
    bool own = false;
    int flag = 0;
};

// One evaluation of the moment residuals.
struct ss_nls_eval {
    ss_model mo;
    KavuValue *a = nullptr, *res = nullptr;
    int flag = 0;
};

// Loads and examines evaluation i (0-based); n0, I0 from evaluation 1.
int load_hessian_eval(KavuValue *list, int64_t i, int64_t np, const ss_eval *first, ss_eval *e)
{
    KavuValue *col = nullptr;
    if (int rc = entry_column(list, i, 4, &col)) return rc;
    for (int j = 0; j < 4; ++j)
        if (!entry(col, j)) return 3257;
    KavuValue *mcol = nullptr, *fcol = nullptr;
    if (int rc = ss_struct_column(entry(col, 0), 1, &mcol)) return rc;
    if (int rc = ss_model_load(mcol, true, &e->mo)) return rc;
    if (np != e->mo.np) return 3200;
    if (int rc = ss_check_deriv_stores(e->mo)) return rc;
    // The copies differ in their parameters, not in their sizes: the filter
    // and the score rows of every copy are those of the first.
    if (first && (e->mo.n != first->mo.n || e->mo.m != first->mo.m || e->mo.k != first->mo.k)) return 3200;
    const int64_t m = first ? first->mo.m : e->mo.m, k = first ? first->mo.k : e->mo.k;
    if (int rc = ss_struct_column(entry(col, 1), 1, &fcol)) return rc;
    if (int rc = ss_filter_load(fcol, m, k, &e->f)) return rc;
    if (first && e->f.I != first->f.I) return 3200;
    const int64_t n = first ? first->mo.n : e->mo.n;
    const int64_t len = e->mo.method == 2 ? 1 : e->mo.n;
    e->ll = entry(col, 2);
    e->sc = entry(col, 3);
    for (KavuValue *v : {e->ll, e->sc})
        if (kv_is_function(v) || v->eltype != KV_REAL || v->view) return 3200;
    if (e->ll->rows != len || e->ll->cols != 1) return 3200;
    if (e->sc->rows != (e->mo.method == 2 ? 1 : n) || e->sc->cols != np) return 3200;
    if (int rc = ss_check_state_stores(e->mo, e->f.I)) return rc;
    if (e->mo.diffuse()) {
        if (int rc = ss_fresh_collapse_members(&e->mo, false)) return rc;
        e->own = true;
    }
    return 0;
}

// The copies run side by side: no copy may write a value another copy
// writes (its filter, derivative stores, collapse outputs, ll and scores),
// and no ll or score matrix may be a value any copy reads. 0 or 3002.
int hessian_apart(const std::vector<ss_eval> &ev)
{
    std::unordered_map<const KavuValue *, size_t> owner;
    std::unordered_set<const KavuValue *> members;
    std::vector<const KavuValue *> vals;
    for (size_t i = 0; i < ev.size(); ++i) {
        vals.clear();
        ss_written_values(ev[i].mo, ev[i].f, &vals);
        vals.push_back(ev[i].ll);
        vals.push_back(ev[i].sc);
        for (const KavuValue *v : vals) {
            auto it = owner.emplace(v, i).first;
            if (it->second != i) return 3002;
        }
        if (ev[i].ll == ev[i].sc) return 3002;
        vals.clear();
        ss_member_values(ev[i].mo, &ev[i].f, &vals);
        members.insert(vals.begin(), vals.end());
    }
    for (const ss_eval &e : ev)
        if (members.count(e.ll) || members.count(e.sc)) return 3002;
    return 0;
}

// The moment residual copies likewise: each state and residual vector
// belongs to one copy and is no member of any model. 0 or 3002.
int nls_apart(const std::vector<ss_nls_eval> &ev)
{
    std::unordered_set<const KavuValue *> members, outs;
    std::vector<const KavuValue *> vals;
    for (const ss_nls_eval &e : ev) {
        vals.clear();
        ss_member_values(e.mo, nullptr, &vals);
        members.insert(vals.begin(), vals.end());
    }
    for (const ss_nls_eval &e : ev)
        for (const KavuValue *v : {e.a, e.res})
            if (members.count(v) || !outs.insert(v).second) return 3002;
    return 0;
}

void release_own(std::vector<ss_eval> *ev)
{
    for (ss_eval &e : *ev)
        if (e.own) {
            kv_release(e.mo.mem[15]);
            kv_release(e.mo.mem[33]);
            e.own = false;
        }
}

void run_hessian_eval(ss_eval *e)
{
    int r = ss_filter_run(&e->mo, &e->f, true, e->ll, e->sc, &e->w);
    if (r == 0 && e->mo.diffuse()) r = ss_finish(&e->mo, e->ll, e->mo.ps, e->sc, &e->w);
    // A recorded run's score steps come later: their system-matrix
    // derivatives are formed here, once, for every parameter group to read.
    if (e->w.rec.on && e->w.rec.steps > 0) ss_scores_prepare(e->mo, &e->w);
    e->flag = r;
}

int64_t score_params(const ss_model &mo) { return std::max<int64_t>(0, std::min(mo.ps, mo.np)); }

// Whether evaluation e may have its score steps taken apart from its filter
// run, in parameter groups on other threads: scores asked for, one state
// column and no diffuse structures (so the scores feed nothing back into
// the filter or the finishing), and a derivative store of its own for every
// parameter (so the groups' steps touch disjoint values).
bool splittable(const ss_eval &e)
{
    if (e.mo.diffuse() || e.f.I != 1 || e.mo.method == 2 || score_params(e.mo) < 2) return false;
    const int64_t np = score_params(e.mo);
    KavuValue **dA = static_cast<KavuValue **>(e.mo.mem[37]->data), **dP = static_cast<KavuValue **>(e.mo.mem[38]->data);
    std::vector<const void *> p;
    for (int64_t i = 0; i < np; ++i) {
        p.push_back(dA[i]);
        p.push_back(dP[i]);
        p.push_back(dA[i]->data);
        p.push_back(dP[i]->data);
    }
    std::sort(p.begin(), p.end());
    return std::adjacent_find(p.begin(), p.end()) == p.end();
}

// The score steps of parameter group g of G of evaluation e's recorded run,
// added to its score rows through a private block (the groups of one run
// share the rows' cache lines). false when the block could not be had.
bool score_group(ss_eval *e, int64_t g, int64_t G)
{
    const ss_record &r = e->w.rec;
    if (r.steps == 0) return true;
    const int64_t np = score_params(e->mo), p0 = g * np / G, p1 = (g + 1) * np / G, gs = p1 - p0;
    if (gs <= 0) return true;
    thread_local std::vector<double> block, S;
    try {
        block.resize(static_cast<size_t>(r.steps * gs));
        double *sc = kv_real(e->sc);
        const int64_t ld = e->sc->cols;
        for (int64_t s = 0; s < r.steps; ++s)
            std::copy_n(sc + r.t[static_cast<size_t>(s)] * ld + p0, gs, block.data() + s * gs);
        ss_scores_replay(e->mo, e->w, p0, p1, block.data(), &S);
        for (int64_t s = 0; s < r.steps; ++s)
            std::copy_n(block.data() + s * gs, gs, sc + r.t[static_cast<size_t>(s)] * ld + p0);
    } catch (...) {
        return false;
    }
    return true;
}

// The list of model copies (a pointer column whose first entry has the
// given number of elements) and the parameter count, the first two
// arguments of the parallel evaluations; the lock is marked unused.
int copies_args(int32_t n, int64_t entries, KavuValue **list, KavuValue **col, int64_t *np)
{
    ss_lock_used = false;
    *list = kv_arg(n, 1);
    if (kv_is_function(*list) || (*list)->eltype != KV_POINTER) return 3257;
    if ((*list)->rows * (*list)->cols < 1) return 3200;
    if (int rc = entry_column(*list, 0, entries, col)) return rc;
    return list_and_np(*list, kv_arg(n, 2), np);
}

void kbi_ss_hessian_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_ss_hessian_u()";
    KavuValue *list = nullptr, *col = nullptr;
    int64_t np = 0;
    if (int rc = copies_args(n, 4, &list, &col, &np)) return kbi_fail(rc);
    const int64_t count = 2 * np;
    std::vector<ss_eval> ev;
    try {
        ev.resize(static_cast<size_t>(count));
    } catch (...) {
        return kbi_fail(3900);
    }
    auto fail = [&](int rc) {
        release_own(&ev);
        kbi_fail(rc);
    };
    for (int64_t i = 0; i < count; ++i) {
        if (int rc = load_hessian_eval(list, i, np, i ? &ev[0] : nullptr, &ev[static_cast<size_t>(i)])) return fail(rc);
        if (int rc = ss_work_alloc(ev[static_cast<size_t>(i)].mo, ev[static_cast<size_t>(i)].f,
                                   ev[static_cast<size_t>(i)].mo.ps > 0, &ev[static_cast<size_t>(i)].w))
            return fail(rc);
    }
    try {
        if (int rc = hessian_apart(ev)) return fail(rc);
    } catch (...) {
        return fail(3900);
    }
    // With more threads than copies to spare, each copy's run is split: the
    // filter alone (its steps recorded), then its score steps in parameter
    // groups, each group a task of its own, so the threads stay busy to the
    // end instead of waiting on the last round of whole copies. The groups
    // run the same score steps on the same filter quantities as the whole
    // run does, so the results do not depend on the split. Serial editions,
    // and runs whose records would take more than 256 MiB, run the copies
    // whole.
    int64_t groups = 1;
    const int64_t procs = KORVA_PARALLEL ? par_processors() : 1;
    if (procs > 1) {
        groups = std::min<int64_t>(np, (6 * procs + count - 1) / count);
        double bytes = 0;
        for (const ss_eval &e : ev) {
            if (!splittable(e)) groups = 1;
            bytes += 8.0 * static_cast<double>(e.mo.n) * static_cast<double>(ss_record_stride(e.mo) + 1);
        }
        if (bytes > 256.0 * 1024 * 1024) groups = 1;
    }
    for (size_t i = 0; groups > 1 && i < ev.size(); ++i)
        if (ss_record_alloc(ev[i].mo, &ev[i].w)) {
            for (ss_eval &e : ev) ss_record_release(&e.w);
            groups = 1;
        }
    bool short_of_memory = false;
    {
        const kvl_call call;
        ss_lock_begin();
        // Each task is a whole filter run or a group's score steps, and
        // there are seldom many more than threads: a thread takes the next
        // one when it is done, so one slowed thread (the processors are
        // shared) holds up no others' share. The filter runs come first. A
        // copy's run is claimed by the first task that comes to it, its own
        // or one of its groups', so a group waits only on a run that a
        // thread is doing, whatever order the tasks are handed out in.
        const int64_t tasks = groups > 1 ? count * (1 + groups) : count;
        const int32_t threads = team_size(tasks);
        std::vector<std::atomic<int>> state(static_cast<size_t>(count));  // 0 new, 1 running, 2 done
        std::atomic<int> oom{0};
        auto run_once = [&](int64_t c) {
            int fresh = 0;
            if (!state[static_cast<size_t>(c)].compare_exchange_strong(fresh, 1)) return;
            run_hessian_eval(&ev[static_cast<size_t>(c)]);
            state[static_cast<size_t>(c)].store(2, std::memory_order_release);
        };
#if KORVA_PARALLEL
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
#endif
        for (int64_t j = 0; j < tasks; ++j) {
            const int64_t c = j < count ? j : (j - count) / groups;
            run_once(c);
            if (j < count) continue;
            while (state[static_cast<size_t>(c)].load(std::memory_order_acquire) != 2) std::this_thread::yield();
            if (!score_group(&ev[static_cast<size_t>(c)], (j - count) % groups, groups)) oom.store(1);
        }
#if KORVA_PARALLEL
        omp_set_num_threads(par_processors());
#endif
        (void)threads;
        ss_lock_end();
        short_of_memory = oom.load() != 0;
    }
    if (short_of_memory) return fail(3900);
    release_own(&ev);
    if (kv_vm.error_word) return;
    int result = 0;
    for (const ss_eval &e : ev)
        if (e.flag > 0) result = 1;
    kbi_return_real(n, result);
}

// Loads evaluation i: model, state m x 1 and residuals nr x 1 (m and nr of
// evaluation 1 when first is given).
int load_nls_eval(KavuValue *list, int64_t i, const ss_nls_eval *first, int64_t nr1, ss_nls_eval *e)
{
    KavuValue *col = nullptr, *mcol = nullptr;
    if (int rc = entry_column(list, i, 3, &col)) return rc;
    for (int j = 0; j < 3; ++j)
        if (!entry(col, j)) return 3257;
    if (int rc = ss_struct_column(entry(col, 0), 1, &mcol)) return rc;
    if (int rc = ss_model_load(mcol, true, &e->mo)) return rc;
    if (!first && (e->mo.m < 1 || e->mo.r < 1)) return 3300;
    // The evaluations differ in their parameters, not in their sizes.
    if (first && (e->mo.n != first->mo.n || e->mo.k != first->mo.k || e->mo.m != first->mo.m)) return 3200;
    const int64_t m = first ? first->mo.m : e->mo.m;
    const int64_t nr = first ? nr1 : ss_moment_count(e->mo);
    e->a = entry(col, 1);
    e->res = entry(col, 2);
    for (KavuValue *v : {e->a, e->res})
        if (kv_is_function(v) || v->eltype != KV_REAL || v->view) return 3200;
    if (e->a->rows != m || e->a->cols != 1) return 3200;
    if (e->res->rows != nr || e->res->cols != 1) return 3200;
    return 0;
}

void kbi_ss_nls_omp(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_ss_nls_omp_u()";
    KavuValue *list = nullptr, *col = nullptr;
    int64_t np = 0;
    if (int rc = copies_args(n, 3, &list, &col, &np)) return kbi_fail(rc);
    const int64_t count = 2 * np;
    std::vector<ss_nls_eval> ev;
    std::vector<double> work;
    int64_t nr = 0, per = 0;
    try {
        ev.resize(static_cast<size_t>(count));
        if (int rc = load_nls_eval(list, 0, nullptr, 0, &ev[0])) return kbi_fail(rc);
        nr = ss_moment_count(ev[0].mo);
        const int64_t mx = std::max(ev[0].mo.m, ev[0].mo.k);
        per = ev[0].mo.ne + 4 * mx * (mx + 1);
        for (int64_t i = 1; i < count; ++i)
            if (int rc = load_nls_eval(list, i, &ev[0], nr, &ev[static_cast<size_t>(i)])) return kbi_fail(rc);
        // Every evaluation's exogenous count may differ: size by the largest.
        for (const ss_nls_eval &e : ev) per = std::max(per, e.mo.ne + 4 * mx * (mx + 1));
        if (int rc = nls_apart(ev)) return kbi_fail(rc);
        work.assign(static_cast<size_t>(per * count), 0.0);
    } catch (...) {
        return kbi_fail(3900);
    }
    const int64_t first = 2 * ev[0].mo.m;
    const int32_t threads = team_size(count);
#if KORVA_PARALLEL
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
#endif
    for (int64_t i = 0; i < count; ++i) {
        ss_nls_eval &e = ev[static_cast<size_t>(i)];
        e.flag = ss_moment_residuals(e.mo, nr, kv_real(e.res), first, kv_real(e.a), work.data() + i * per) ? 1 : 0;
    }
#if KORVA_PARALLEL
    omp_set_num_threads(par_processors());
#endif
    (void)threads;
    int result = 0;
    for (const ss_nls_eval &e : ev)
        if (e.flag) {
            result = e.flag;
            break;
        }
    kbi_return_real(n, result);
}

void kbi_ss_F_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_ss_F_u()";
    KavuValue *mcol = nullptr;
    ss_model mo;
    if (int rc = ss_struct_column(kv_arg(n, 1), 57, &mcol)) return kbi_fail(rc);
    if (int rc = ss_model_load(mcol, true, &mo)) return kbi_fail(rc);
    KavuValue *res = kv_arg(n, 2), *a = kv_arg(n, 3);
    for (KavuValue *v : {res, a}) {
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
        if (int rc = kbi_need_real(v)) return kbi_fail(rc);
        if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    }
    if (a->rows != mo.m || a->cols != 1) return kbi_fail(3200);
    if (mo.m < 1 || mo.r < 1) return kbi_fail(3300);
    const int64_t nr = ss_moment_count(mo);
    if (res->rows != nr || res->cols != 1) return kbi_fail(3200);
    std::vector<const KavuValue *> members;
    try {
        ss_member_values(mo, nullptr, &members);
    } catch (...) {
        return kbi_fail(3900);
    }
    if (int rc = ss_outputs_apart(members, {res, a})) return kbi_fail(rc);
    const int64_t mx = std::max(mo.m, mo.k);
    std::vector<double> work;
    try {
        work.assign(static_cast<size_t>(mo.ne + 4 * mx * (mx + 1)), 0.0);
    } catch (...) {
        return kbi_fail(3900);
    }
    ss_moment_residuals(mo, nr, kv_real(res), 2 * mo.m, kv_real(a), work.data());
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_ss_parallel[] = {
    {"_ss_hessian_u", kbi_ss_hessian_u, 2, 2},
    {"_ss_nls_omp", kbi_ss_nls_omp, 2, 2},
    {"_ss_F_u", kbi_ss_F_u, 3, 3},
    {nullptr, nullptr},
};
