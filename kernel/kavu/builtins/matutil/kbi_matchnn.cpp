// _matchnn_neighbors_u(R, k, tol, caliper, across, O, T, S, W, wflag, X, E,
// STATS, method, which, P): the k nearest observations of the other
// treatment group (across = 1) or of the own group of every sample
// observation, with a caliper, exact matching on E, frequency weights and
// ties within tol. The matches go into the pointer vectors MATCHES and
// MATCHEDBY that R's first member points to; STATS becomes (smallest and
// largest weighted match count, observations flagged in O, most matches).
// An observation with too few matches is flagged in the view O, or, when O
// is empty, reported with a message and the result 459. With processors
// above 1 the searches run on that many threads, then a serial pass records
// them (so both give the same matches).
//
// _matchnn_ematch_validate_u() only reports that it is obsolete (3498).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr double M = MATH_MISSING;
constexpr double EPS_DOUBLE = 0x1.0p-52;

struct Problem {
    int64_t n = 0, k = 0;
    double tol = 0, caliper = M;
    bool across = true, wflag = false, sorted = false;
    int64_t which = 0, method = 0;
    const double *T = nullptr, *S = nullptr, *W = nullptr, *X = nullptr, *E = nullptr, *P = nullptr;
    int64_t p = 0, q = 0;
    KavuValue *O = nullptr;
    KavuValue **matches = nullptr, **matchedby = nullptr;
};

// The distance of rows a and b of the n x c matrix Z, columns with a
// missing value skipped; missing when the sum is not a finite number.
double distance(const double *Z, int64_t c, int64_t a, int64_t b)
{
    double s = 0;
    for (int64_t j = 0; j < c; ++j) {
        const double x = Z[a * c + j], y = Z[b * c + j];
        if (kbi_missing(x) || kbi_missing(y)) continue;
        s += (x - y) * (x - y);
    }
    if (!std::isfinite(s) || kbi_missing(s)) return M;
    return std::sqrt(s);
}

int64_t trunc_of(double x) { return static_cast<int64_t>(std::trunc(x)); }

bool selected(const Problem &p, int64_t i)
{
    if (p.S[i] == 0) return false;
    if (p.which == 3) return p.T[i] != 0;
    if (p.which == 2) return p.T[i] == 0;
    return true;
}

// One thread's candidate list and its result.
struct Search {
    std::vector<int64_t> pos;
    std::vector<double> dist;
    int64_t len = 0;
    std::vector<int64_t> chosen;  // 1-based positions, nearest first
};

// The search for observation i from position start; the matches in
// s->chosen. In sorted mode *start moves to the smallest match.
void search(const Problem &p, int64_t i, int64_t *start, Search *s)
{
    const bool ti = p.T[i] != 0;
    const int64_t g = p.across ? (ti ? 1 : 0) : (ti ? 0 : 1);
    s->len = 0;
    s->chosen.clear();
    const bool self_ok = !p.across && p.wflag && p.W[i] > 1;
    bool changed = false;
    for (int64_t j = *start; j < p.n; ++j) {
        if (p.S[j] == 0 || trunc_of(p.T[j]) == g) continue;
        if (j == i && !self_ok) continue;
        if (p.q > 0 && distance(p.E, p.q, i, j) > p.tol) continue;
        const double d = p.p > 0 ? distance(p.X, p.p, i, j) : 0;
        bool now = false;
        if (d <= p.caliper) {
            int64_t e = 0;
            while (e < s->len && !((1 + p.tol) * s->dist[static_cast<size_t>(e)] > d)) ++e;
            const int64_t old = s->len;
            // Shift back one place from e (the old last entry moves to
            // position old), then decide whether the list keeps it.
            for (int64_t m = old; m > e; --m) {
                s->pos[static_cast<size_t>(m)] = s->pos[static_cast<size_t>(m - 1)];
                s->dist[static_cast<size_t>(m)] = s->dist[static_cast<size_t>(m - 1)];
            }
            s->pos[static_cast<size_t>(e)] = j;
            s->dist[static_cast<size_t>(e)] = d;
            bool grows = old < p.k;
            if (!grows) grows = s->dist[static_cast<size_t>(p.k - 1)] >= (1 - p.tol) * s->dist[static_cast<size_t>(old)];
            if (grows) s->len = old + 1;
            now = grows || e < old;
        }
        if (p.sorted) {
            if (!now && changed) break;
            changed = changed || now;
        }
    }
    double count = 0;
    int64_t m = 0;
    for (; m < s->len && count < static_cast<double>(p.k); ++m) {
        const int64_t j = s->pos[static_cast<size_t>(m)];
        count += j == i ? p.W[j] - 1 : p.wflag ? p.W[j] : 1;
    }
    if (count >= static_cast<double>(p.k) && m > 0) {
        const double d = s->dist[static_cast<size_t>(m - 1)];
        while (m < s->len && std::fabs(d - s->dist[static_cast<size_t>(m)]) <= p.tol * d) ++m;
    }
    int64_t least = p.n;
    for (int64_t e = 0; e < m; ++e) {
        s->chosen.push_back(s->pos[static_cast<size_t>(e)] + 1);
        least = std::min(least, s->pos[static_cast<size_t>(e)]);
    }
    if (p.sorted && m > 0) *start = std::min(least, p.across ? p.n : i);
}

// A new m x 1 real vector of the values; null (error word 3900) on failure.
KavuValue *column_of(const std::vector<int64_t> &v)
{
    KavuValue *c = kv_new_matrix(KV_REAL, static_cast<uint64_t>(v.size()), 1);
    if (!c) return nullptr;
    for (size_t e = 0; e < v.size(); ++e) kv_real(c)[e] = static_cast<double>(v[e]);
    return c;
}

// Appends x to the real column at el[i] (a new vector one longer).
bool append(KavuValue **el, int64_t i, double x)
{
    const KavuValue *old = el[i];
    const int64_t len = old ? old->rows * old->cols : 0;
    KavuValue *c = kv_new_matrix(KV_REAL, static_cast<uint64_t>(len + 1), 1);
    if (!c) return false;
    for (int64_t e = 0; e < len; ++e) kv_real(c)[e] = kbi_real_flat(old, e);
    kv_real(c)[len] = x;
    kv_set_ptr(el, i, c);
    return true;
}

void deficiency_message(const Problem &p, int64_t i)
{
    const char *kind = p.q > 0 ? "exact" : p.method == 1 ? "propensity-score" : "nearest-neighbor";
    const long long obs = p.sorted ? static_cast<long long>(p.P[i]) : static_cast<long long>(i + 1);
    char buf[200];
    if (p.k < 2)
        std::snprintf(buf, sizeof buf, "{error}{p}no %s ", kind);
    else
        std::snprintf(buf, sizeof buf, "{error}{p}fewer than %lld %s ", static_cast<long long>(p.k), kind);
    disp_text_mode(buf, 1);
    std::snprintf(buf, sizeof buf, "matches for observation %lld", obs);
    disp_text_mode(buf, 1);
    if (p.q == 0 && !kbi_missing(p.caliper)) {
        std::snprintf(buf, sizeof buf, " within caliper %g", p.caliper);
        disp_text_mode(buf, 1);
    }
    if (!p.across) {
        disp_text_mode(" when in-group matching ", 1);
        disp_text_mode("for the {bf:robust()} ", 1);
        disp_text_mode("option", 1);
    }
    disp_text_mode("; use option ", 1);
    std::snprintf(buf, sizeof buf, "{helpb teffects %s##osample:", p.method == 1 ? "psmatch" : "nnmatch");
    disp_text_mode(buf, 1);
    disp_text_mode("osample}{bf:()} to identify all ", 1);
    disp_text_mode("observations with deficient ", 1);
    disp_text_mode("matches{p_end}", 1);
    disp_newline();
}

struct Stats {
    double least = 9223372036854775807.0, most = 0, flagged = 0, longest = 0;
};

// Steps 3 and 4 of the recording of observation i with its matches: 0,
// 459 after the message, 3900 or 3999.
int record(const Problem &p, int64_t i, const std::vector<int64_t> &chosen, bool store, Stats *st)
{
    double B = 0;
    for (int64_t j : chosen) {
        if (j < 1) return 3999;
        B += p.W[j - 1];
    }
    if (B < static_cast<double>(p.k) - EPS_DOUBLE) {
        if (p.O) {
            kv_view_put(p.O, i, 0, 1);
            st->flagged += 1;
            return 0;
        }
        deficiency_message(p, i);
        return 459;
    }
    if (chosen.empty()) return 0;
    if (store) {
        KavuValue *c = column_of(chosen);
        if (!c) return 3900;
        kv_set_ptr(p.matches, i, c);
    }
    for (int64_t j : chosen)
        if (!append(p.matchedby, j - 1, static_cast<double>(i + 1))) return 3900;
    const double b = std::trunc(B);
    st->least = std::min(st->least, b);
    st->most = std::max(st->most, b);
    st->longest = std::max(st->longest, static_cast<double>(chosen.size()));
    return 0;
}

// The parallel search: each piece is one thread's range of observations.
struct Shared {
    const Problem *p;
    std::vector<int64_t> lo, hi;
    std::vector<int32_t> failed;
    std::vector<uint8_t> found;  // 1 when observation i got matches in this call
    std::mutex pool;             // every value pool operation and MATCHES store
};

void search_piece(int64_t, int64_t, int32_t piece, void *data)
{
    Shared &sh = *static_cast<Shared *>(data);
    const Problem &p = *sh.p;
    Search s;
    s.pos.resize(static_cast<size_t>(p.n) + 1);
    s.dist.resize(static_cast<size_t>(p.n) + 1);
    int64_t start = 0;
    for (int64_t i = sh.lo[static_cast<size_t>(piece)]; i < sh.hi[static_cast<size_t>(piece)]; ++i) {
        if (interp.break_flag || sh.failed[static_cast<size_t>(piece)]) continue;
        if (!selected(p, i)) continue;
        search(p, i, &start, &s);
        if (s.chosen.empty()) continue;
        // Creating the vector, storing it and releasing the one it replaces
        // all change the shared value pool: one lock for all of them.
        std::lock_guard<std::mutex> hold(sh.pool);
        KavuValue *c = column_of(s.chosen);
        if (!c) {
            sh.failed[static_cast<size_t>(piece)] = 3900;
            continue;
        }
        kv_set_ptr(p.matches, i, c);
        sh.found[static_cast<size_t>(i)] = 1;
    }
}

int real_scalar(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    return kbi_need_scalar(v);
}

int real_column(const KavuValue *v, bool view_ok)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (v->cols > 1) return 3203;
    return view_ok ? 0 : kbi_need_array(v);
}

int real_array(const KavuValue *v, bool vector)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (vector && v->rows != 1 && v->cols != 1) return 3201;
    return kbi_need_array(v);
}

// R's MATCHES and MATCHEDBY pointer vectors of n rows; 0 or the code.
int result_vectors(KavuValue *R, int64_t n, KavuValue ***matches, KavuValue ***matchedby)
{
    if (R->eltype != KV_STRUCT || R->rows * R->cols < 1) return 3259;
    const KavuValue *inst = static_cast<KavuValue **>(R->data)[0];
    if (!inst || inst->rows < 1) return 3259;
    const KavuValue *first = static_cast<KavuValue **>(inst->data)[0];
    if (!first || first->eltype != KV_POINTER) return 3257;
    if (first->cols != 1) return 3203;
    if (first->rows != 2) return 3200;
    KavuValue *both[2];
    for (int e = 0; e < 2; ++e) {
        KavuValue *v = static_cast<KavuValue **>(first->data)[e];
        if (!v || v->eltype != KV_POINTER) return 3257;
        if (v->cols != 1) return 3203;
        if (v->rows != n) return 3200;
        both[e] = v;
    }
    *matches = static_cast<KavuValue **>(both[0]->data);
    *matchedby = static_cast<KavuValue **>(both[1]->data);
    return 0;
}

int check_arguments(int32_t n)
{
    for (int a : {2, 3, 4, 5})
        if (int rc = real_scalar(kv_arg(n, a))) return rc;
    const KavuValue *O = kv_arg(n, 6);
    if (int rc = real_column(O, true)) return rc;
    for (int a : {7, 8, 9})
        if (int rc = real_column(kv_arg(n, a), false)) return rc;
    if (int rc = real_scalar(kv_arg(n, 10))) return rc;
    for (int a : {11, 12})
        if (int rc = real_array(kv_arg(n, a), false)) return rc;
    if (int rc = real_array(kv_arg(n, 13), true)) return rc;
    for (int a : {14, 15})
        if (int rc = real_scalar(kv_arg(n, a))) return rc;
    return real_array(kv_arg(n, 16), true);
}

void kbi_matchnn_neighbors(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_matchnn_neighbors_u()";
    if (int rc = check_arguments(n)) return kbi_fail(rc);
    Problem p;
    const KavuValue *S = kv_arg(n, 8), *T = kv_arg(n, 7), *W = kv_arg(n, 9), *X = kv_arg(n, 11),
                    *E = kv_arg(n, 12), *Pv = kv_arg(n, 16);
    KavuValue *O = kv_arg(n, 6), *STATS = kv_arg(n, 13);
    p.n = S->rows;
    if (int rc = result_vectors(kv_arg(n, 1), p.n, &p.matches, &p.matchedby)) return kbi_fail(rc);
    const bool has_O = O->rows > 0;
    bool ok = T->rows == p.n;
    if (has_O) {
        if (O->rows != p.n || O->cols != 1) return kbi_fail(3200);
        if (!O->view) return kbi_fail(3104);
    }
    if (X->cols > 0)
        ok = ok && X->rows == p.n && (E->cols == 0 || E->rows == p.n);
    else
        ok = ok && E->cols > 0 && E->rows == p.n;
    // The deficiency test reads W for every match.
    ok = ok && W->rows >= p.n;
    if (!ok) return kbi_fail(3200);

    p.k = trunc_of(kbi_scalar_value(kv_arg(n, 2)));
    p.tol = kbi_scalar_value(kv_arg(n, 3));
    p.caliper = kbi_scalar_value(kv_arg(n, 4));
    p.across = trunc_of(kbi_scalar_value(kv_arg(n, 5))) == 1;
    p.wflag = trunc_of(kbi_scalar_value(kv_arg(n, 10))) == 1;
    p.method = trunc_of(kbi_scalar_value(kv_arg(n, 14)));
    p.which = trunc_of(kbi_scalar_value(kv_arg(n, 15)));
    p.T = static_cast<const double *>(T->data);
    p.S = static_cast<const double *>(S->data);
    p.W = static_cast<const double *>(W->data);
    p.X = static_cast<const double *>(X->data);
    p.E = static_cast<const double *>(E->data);
    p.p = X->cols;
    p.q = E->cols;
    p.O = has_O ? O : nullptr;
    p.sorted = p.method == 1 && Pv->rows * Pv->cols == p.n;
    p.P = static_cast<const double *>(Pv->data);

    if (kv_value_reshape(STATS, KV_REAL, 0, 4, 1)) return;
    int32_t t = par_processors();
    if (p.sorted && t > 2 && t % 2) --t;

    Stats st;
    int rc = 0;
    if (t <= 1) {
        Search s;
        s.pos.resize(static_cast<size_t>(p.n) + 1);
        s.dist.resize(static_cast<size_t>(p.n) + 1);
        int64_t start[2] = {0, 0};
        for (int64_t i = 0; i < p.n && rc == 0; ++i) {
            if (!selected(p, i)) continue;
            if (kbi_break_pending()) return;
            search(p, i, &start[p.T[i] != 0 ? 1 : 0], &s);
            rc = record(p, i, s.chosen, true, &st);
        }
    } else {
        Shared sh;
        sh.p = &p;
        sh.failed.assign(static_cast<size_t>(t), 0);
        sh.found.assign(static_cast<size_t>(p.n), 0);
        sh.lo.assign(static_cast<size_t>(t), 0);
        sh.hi.assign(static_cast<size_t>(t), 0);
        auto cut = [&](int64_t from, int64_t to, int32_t first, int32_t count) {
            const int64_t len = to - from, chunk = count > 0 ? (len + count - 1) / count : 0;
            for (int32_t c = 0; c < count; ++c) {
                sh.lo[static_cast<size_t>(first + c)] = std::min(to, from + c * chunk);
                sh.hi[static_cast<size_t>(first + c)] = std::min(to, from + (c + 1) * chunk);
            }
        };
        if (p.sorted) {
            const int32_t h = t / 2;
            int64_t first = 0;
            while (first < p.n && p.S[first] == 0) ++first;
            int64_t b = 0;
            for (int64_t j = first + 1; j < p.n; ++j)
                if (p.S[j] != 0 && trunc_of(p.T[j]) != trunc_of(p.T[first])) {
                    b = j;
                    break;
                }
            cut(0, b, 0, h);
            cut(b, p.n, h, t - h);
        } else {
            cut(0, p.n, 0, t);
        }
        // Break is polled once on this thread as the search starts; the
        // pieces (on whatever threads) only read the flag.
        if (kbi_break_pending()) return;
        par_for_chunks(t, 1, t, search_piece, &sh);
        if (interp.break_flag) {
            kv_vm.error_word = 1;
            return;
        }
        for (int32_t f : sh.failed)
            if (f) return kbi_fail(f);
        std::vector<int64_t> chosen;
        for (int64_t i = 0; i < p.n && rc == 0; ++i) {
            if (!selected(p, i)) continue;
            if (kbi_break_pending()) return;
            chosen.clear();
            const KavuValue *m = sh.found[static_cast<size_t>(i)] ? p.matches[i] : nullptr;
            if (m)
                for (int64_t e = 0; e < m->rows * m->cols; ++e) chosen.push_back(trunc_of(kbi_real_flat(m, e)));
            rc = record(p, i, chosen, false, &st);
        }
    }
    if (rc >= 500) return kbi_fail(rc);
    double *out = kv_real(STATS);
    out[0] = st.least;
    out[1] = st.most;
    out[2] = st.flagged;
    out[3] = st.longest;
    kv_vm.error_word = 0;
    kbi_return_real(n, static_cast<double>(rc));
}

void kbi_matchnn_ematch_validate(int32_t, int32_t)
{
    kv_vm.running_builtin = "_matchnn_ematch_validate_u()";
    disp_text_mode("{error}obsolete function", 1);
    disp_newline();
    kbi_fail(3498);
}

}  // namespace

const KavuBuiltinImpl kbi_family_matchnn[] = {
    {"_matchnn_neighbors_u", kbi_matchnn_neighbors, 16, 16},
    {"_matchnn_ematch_validate_u", kbi_matchnn_ematch_validate, 6, 6},
    {nullptr, nullptr},
};
