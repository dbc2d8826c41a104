// _cov_ms() and _cov_ss(): the weighted third central moments of a data
// matrix X about the given means m (p x p*, pairs of variables in vech
// order), and the fourth central moments less the products of the given
// covariances S (p* x p*, symmetric). Every sum is compensated (Neumaier's
// rule; the error of each addition is exact, so the branch-free two-sum of
// the observation loops gives the same sums). The loops run on threads,
// partitioned by output elements when there are many pairs (each element
// then gets its additions in observation order, as in a serial run) and
// by observations otherwise (pieces of a size set by the data alone,
// combined in piece order, so the same result with any thread count).
#if KORVA_PARALLEL
#include <omp.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/kbi_obs_chunks.h"
#include "kernel/kavu/builtins/mopt/mopt_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// The compensated addition without a branch: the rounding error of s + x
// taken by the two-sum rule, which gives the exact error whatever the
// magnitudes, so the same error neumaier_add picks (its rule is exact when
// the larger operand is subtracted first). Loops over many elements use it so
// that they can be vectorised.
inline void kla_csum2(double &s, double &c, double x)
{
    const double t = s + x;
    const double xp = t - s;
    c += (s - (t - xp)) + (x - xp);
    s = t;
}

// The data: X (array or real view), its means, the weights (null: none).
struct kla_data_in {
    const KavuValue *X;
    const double *m, *w;
    int64_t N, p;
    double x(int64_t n, int64_t i) const { return kbi_real_at(X, n, i) - m[i]; }
};

// The element layout in accumulation order: rows of pairs (f, e), f <= e in
// vech order. Third moments (i, b, d): row i (p rows) holds every pair
// (b, d); element z_i z_b z_d. Fourth moments (c, d, f, e): row q, the pair
// (c, d) in vech order, holds the pairs (f, e) from (c, d) on; element
// z_c z_d z_f z_e. Products are taken left to right, so an element is
// (a_row z_f) z_e with a_row = z_i, respectively z_c z_d.
struct kla_layout {
    bool fourth = false;
    int64_t p = 0, ps = 0, rows = 0;
    std::vector<int64_t> f, e;      // pair u = (f[u], e[u])
    std::vector<int64_t> start;     // first element of each row; start[rows] = K
    std::vector<int64_t> first;     // first pair of each row
    void init(int64_t p_, bool fourth_)
    {
        p = p_;
        fourth = fourth_;
        ps = p * (p + 1) / 2;
        f.clear();
        e.clear();
        for (int64_t a = 0; a < p; ++a)
            for (int64_t b = a; b < p; ++b) {
                f.push_back(a);
                e.push_back(b);
            }
        rows = fourth ? ps : p;
        start.assign(static_cast<size_t>(rows + 1), 0);
        first.assign(static_cast<size_t>(rows), 0);
        for (int64_t r = 0; r < rows; ++r) {
            first[static_cast<size_t>(r)] = fourth ? r : 0;
            start[static_cast<size_t>(r + 1)] = start[static_cast<size_t>(r)] + ps - first[static_cast<size_t>(r)];
        }
    }
    int64_t count() const { return start[static_cast<size_t>(rows)]; }
    // The row factor a_row for the centred observation z.
    double factor(int64_t r, const double *z) const
    {
        return fourth ? z[f[static_cast<size_t>(r)]] * z[e[static_cast<size_t>(r)]] : z[r];
    }
};

// Before an observation: thread 0 pumps the window layer; the Break flag
// (read by every thread) ends the loop with its code.
int kla_obs_stop()
{
#if KORVA_PARALLEL
    const bool first = omp_get_thread_num() == 0;
#else
    const bool first = true;
#endif
    if (first) win_poll(winpoll.pollrate[0]);
    return interp.break_flag;
}

// The observation loop is compiled for the wider vector unit too and
// picked at run time; lanes only carry independent elements, each formed
// and added as written (no contraction), so every variant gives the same
// bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define KLA_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KLA_CLONES
#endif

// Observations [n0, n1) into elements [k0, k1), held at s[k - k0] and
// c[k - k0].
KLA_CLONES int kla_accum(const kla_data_in &in, const kla_layout &lay, int64_t n0, int64_t n1, int64_t k0, int64_t k1, double *s,
              double *c)
{
    const size_t ps = static_cast<size_t>(lay.ps);
    std::vector<double> z(static_cast<size_t>(in.p)), zf(ps), ze(ps);
    for (int64_t n = n0; n < n1; ++n) {
        if (int rc = kla_obs_stop()) return rc;
        for (int64_t i = 0; i < in.p; ++i) z[static_cast<size_t>(i)] = in.x(n, i);
        for (size_t u = 0; u < ps; ++u) {
            zf[u] = z[static_cast<size_t>(lay.f[u])];
            ze[u] = z[static_cast<size_t>(lay.e[u])];
        }
        const double w = in.w ? in.w[n] : 1;
        for (int64_t r = 0; r < lay.rows; ++r) {
            const int64_t rs = lay.start[static_cast<size_t>(r)], re = lay.start[static_cast<size_t>(r + 1)];
            const int64_t lo = std::max(k0, rs), hi = std::min(k1, re);
            if (lo >= hi) continue;
            const double a = lay.factor(r, z.data());
            // Element k of the row takes pair u = first + (k - rs).
            const size_t u0 = static_cast<size_t>(lay.first[static_cast<size_t>(r)] + (lo - rs));
            const double *pf = zf.data() + u0, *pe = ze.data() + u0;
            double *sk = s + (lo - k0), *ck = c + (lo - k0);
            const int64_t len = hi - lo;
            if (in.w) {
                for (int64_t j = 0; j < len; ++j) kla_csum2(sk[j], ck[j], ((a * pf[j]) * pe[j]) * w);
            } else {
                for (int64_t j = 0; j < len; ++j) kla_csum2(sk[j], ck[j], (a * pf[j]) * pe[j]);
            }
        }
    }
    return 0;
}

// The compensated sum of the N weights: pieces of a size set by N alone,
// combined in piece order (the same sum with any thread count); the Break
// code when Break is seen.
int kla_weight_sum(const double *w, int64_t N, double *out)
{
    const int64_t chunk = kbi_chunk_size(N, 4096, 16), pieces = kbi_chunk_count(N, chunk);
    std::vector<double> ps(static_cast<size_t>(pieces), 0.0), pc(ps);
    std::vector<int> code(ps.size(), 0);
    const int32_t threads = kbi_chunk_threads(N, chunk, par_thresholds.MIN_SUMM);
    kbi_run_chunks(N, chunk, threads, [&](int64_t lo, int64_t hi, int64_t piece, int32_t) {
        double s = 0, c = 0;
        for (int64_t n = lo; n < hi; ++n) {
            if (int rc = kla_obs_stop()) {
                code[static_cast<size_t>(piece)] = rc;
                return;
            }
            neumaier_add(s, c, w[n]);
        }
        ps[static_cast<size_t>(piece)] = s;
        pc[static_cast<size_t>(piece)] = c;
    });
    double s = 0, c = 0;
    for (size_t t = 0; t < ps.size(); ++t) {
        if (code[t] != 0) return code[t];
        neumaier_add(s, c, ps[t]);
        c += pc[t];
    }
    *out = s + c;
    return 0;
}

// The sums of the pieces of a loop on threads: each piece's pair of n
// sums and n compensations in cache lines of its own, so that threads
// never write to one line (sharing one would make every observation pass
// it from processor to processor). A piece's compensations start half a
// page after its sums, so that a load of one never waits on a recent store
// to the other at an address 4 kB away. Not zeroed here: each piece zeroes
// its own block on the thread that sums it.
struct kla_piece_sums {
    std::unique_ptr<double[]> buf;
    int64_t n = 0, half = 0, stride = 0, base = 0;
    bool init(int64_t pieces, int64_t n_)
    {
        n = n_;
        half = (n + 511) / 512 * 512 + 256;
        stride = 2 * half;
        buf.reset(new (std::nothrow) double[static_cast<size_t>(pieces * stride + 8)]);
        if (!buf) return false;
        const uintptr_t a = reinterpret_cast<uintptr_t>(buf.get());
        base = static_cast<int64_t>(((64 - a % 64) % 64) / sizeof(double));
        return true;
    }
    double *s(int64_t piece) { return buf.get() + base + piece * stride; }
    double *c(int64_t piece) { return s(piece) + half; }
};

// All observations into the K elements of s and c (all 0 on entry), on
// threads.
int kla_accum_all(const kla_data_in &in, const kla_layout &lay, double *s, double *c)
{
    const int64_t K = lay.count();
    const int64_t pairs = in.p * (in.p + 1) / 2;
    if (pairs > setv.vxvarpar) {
        const mopt_plan plan = mopt_partition(K, par_thresholds.MIN_BRAW_VAR);
        if (plan.pieces <= 1) return kla_accum(in, lay, 0, in.N, 0, K, s, c);
        kla_piece_sums ps;
        if (!ps.init(plan.pieces, plan.chunk)) return 909;
        std::vector<int> code(static_cast<size_t>(plan.pieces), 0);
        mopt_run(plan, [&](int64_t lo, int64_t hi, int32_t piece) {
            std::fill(ps.s(piece), ps.s(piece) + (hi - lo), 0.0);
            std::fill(ps.c(piece), ps.c(piece) + (hi - lo), 0.0);
            code[static_cast<size_t>(piece)] = kla_accum(in, lay, 0, in.N, lo, hi, ps.s(piece), ps.c(piece));
        });
        for (int rc : code)
            if (rc) return rc;
        for (int64_t piece = 0; piece < plan.pieces; ++piece) {
            const int64_t lo = piece * plan.chunk, hi = std::min(K, lo + plan.chunk);
            std::copy(ps.s(piece), ps.s(piece) + (hi - lo), s + lo);
            std::copy(ps.c(piece), ps.c(piece) + (hi - lo), c + lo);
        }
        return 0;
    }
    // Pieces of observations whose sizes depend on N and K alone, summed
    // apart and combined in piece order: the result is the same, bit for
    // bit, with any number of threads (one included). Many small pieces,
    // each taken by the next thread that is free, keep the threads busy to
    // the end even when some of them share their processors with other
    // work; their sums stay within a fixed memory budget.
    const int64_t chunk = kbi_chunk_size(in.N, 4096, 16 * K), pieces = kbi_chunk_count(in.N, chunk);
    if (pieces <= 1) return kla_accum(in, lay, 0, in.N, 0, K, s, c);
    kla_piece_sums ps;
    if (!ps.init(pieces, K)) return 909;
    std::vector<int> code(static_cast<size_t>(pieces), 0);
    const int32_t threads = kbi_chunk_threads(in.N, chunk, par_thresholds.MIN_BRAW_OBS);
    kbi_run_chunks(in.N, chunk, threads, [&](int64_t lo, int64_t hi, int64_t piece, int32_t) {
        double *pst = ps.s(piece), *pct = ps.c(piece);
        std::fill(pst, pst + K, 0.0);
        std::fill(pct, pct + K, 0.0);
        code[static_cast<size_t>(piece)] = kla_accum(in, lay, lo, hi, 0, K, pst, pct);
    });
    for (int rc : code)
        if (rc) return rc;
    // Piece by piece, every element's running sum takes the piece's sum
    // by the compensated rule and the compensations are added.
    for (int64_t t = 0; t < pieces; ++t) {
        const double *pst = ps.s(t), *pct = ps.c(t);
        for (int64_t k = 0; k < K; ++k) {
            double err = 0;
            kla_csum2(s[k], err, pst[k]);
            c[k] = (c[k] + pct[k]) + err;
        }
    }
    return 0;
}

// The checks shared by both: X, the weights (used when two or more rows),
// m. 0 or the error code; *w null when unweighted.
int kla_moment_args(const KavuValue *X, const KavuValue *wv, const KavuValue *m, const double **w)
{
    if (int rc = kbi_need_value(X)) return rc;
    if (int rc = kbi_need_real(X)) return rc;
    if (int rc = kbi_need_plain_view(X)) return rc;
    *w = nullptr;
    if (wv && wv->rows >= 2) {
        if (wv->rows != X->rows) return 3200;
        // The weights are read as stored numbers: only a real array has them.
        if (int rc = kbi_need_value(wv)) return rc;
        if (int rc = kbi_need_array(wv)) return rc;
        if (int rc = kbi_need_real(wv)) return rc;
        *w = static_cast<const double *>(wv->data);
    }
    if (int rc = kbi_need_value(m)) return rc;
    if (int rc = kbi_need_array(m)) return rc;
    if (m->rows != 1) return 3202;
    if (int rc = kbi_need_real(m)) return rc;
    if (m->cols != X->cols) return 3200;
    return 0;
}

// The divisor: N, or the weights' sum; 0 or the error code.
int kla_divisor(const kla_data_in &in, double *W)
{
    if (!in.w) {
        *W = static_cast<double>(in.N);
        return 0;
    }
    return kla_weight_sum(in.w, in.N, W);
}

// (s + c) / W, or "." when the weights sum to 0.
inline double kla_finish_one(double s, double c, double W) { return W == 0 ? MATH_MISSING : (s + c) / W; }

void kla_cov_ms(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_cov_ms()";
    KavuValue *X = kv_arg(n, 1), *wv = n == 3 ? kv_arg(n, 2) : nullptr, *m = kv_arg(n, n);
    const double *w = nullptr;
    if (int rc = kla_moment_args(X, wv, m, &w)) return kbi_fail(rc);
    if (kbi_prepare(X)) return kbi_fail(3598);
    const int64_t p = X->cols, ps = p * (p + 1) / 2, K = p * ps;
    const kla_data_in in{X, kv_real(m), w, X->rows, p};
    std::vector<double> c;
    try {
        c.assign(static_cast<size_t>(K), 0.0);
    } catch (...) {
        return kbi_fail(3900);
    }
    KavuValue *R = kv_new_matrix(KV_REAL, static_cast<uint64_t>(p), static_cast<uint64_t>(ps));
    if (!R) return;
    double *r = kv_real(R);
    for (int64_t k = 0; k < K; ++k) r[k] = 0;
    double W = 0;
    int rc = kla_divisor(in, &W);
    kla_layout lay;
    lay.init(p, false);
    if (!rc) rc = kla_accum_all(in, lay, r, c.data());
    if (rc) {
        kv_free_value(R);
        if (!kv_vm.error_word) kv_vm.error_word = rc;
        return;
    }
    for (int64_t k = 0; k < K; ++k) r[k] = kla_finish_one(r[k], c[static_cast<size_t>(k)], W);
    kv_builtin_return(n, R);
}

void kla_cov_ss(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_cov_ss()";
    KavuValue *X = kv_arg(n, 1), *wv = n == 4 ? kv_arg(n, 2) : nullptr, *m = kv_arg(n, n - 1), *S = kv_arg(n, n);
    const double *w = nullptr;
    if (int rc = kla_moment_args(X, wv, m, &w)) return kbi_fail(rc);
    if (int rc = kbi_need_value(S)) return kbi_fail(rc);
    if (int rc = kbi_need_array(S)) return kbi_fail(rc);
    if (int rc = kbi_need_real(S)) return kbi_fail(rc);
    if (S->rows != S->cols || S->rows != X->cols) return kbi_fail(3200);
    if (kbi_prepare(X)) return kbi_fail(3598);
    const int64_t p = X->cols, ps = p * (p + 1) / 2, K = ps * (ps + 1) / 2;
    const kla_data_in in{X, kv_real(m), w, X->rows, p};
    std::vector<double> s, c;
    try {
        s.assign(static_cast<size_t>(K), 0.0);
        c.assign(static_cast<size_t>(K), 0.0);
    } catch (...) {
        return kbi_fail(3900);
    }
    KavuValue *R = kv_new_matrix(KV_REAL, static_cast<uint64_t>(ps), static_cast<uint64_t>(ps));
    if (!R) return;
    double W = 0;
    int rc = kla_divisor(in, &W);
    kla_layout lay;
    lay.init(p, true);
    if (!rc) rc = kla_accum_all(in, lay, s.data(), c.data());
    if (rc) {
        kv_free_value(R);
        if (!kv_vm.error_word) kv_vm.error_word = rc;
        return;
    }
    // Element (q, u) of the layout is entry (q, u) of the result, u >= q.
    const double *sv = kv_real(S);
    double *r = kv_real(R);
    for (int64_t q = 0, k = 0; q < ps; ++q)
        for (int64_t u = q; u < ps; ++u, ++k) {
            const int64_t cq = lay.f[static_cast<size_t>(q)], dq = lay.e[static_cast<size_t>(q)];
            const int64_t fu = lay.f[static_cast<size_t>(u)], eu = lay.e[static_cast<size_t>(u)];
            const double v = kla_finish_one(s[static_cast<size_t>(k)], c[static_cast<size_t>(k)], W);
            r[q * ps + u] = v == MATH_MISSING ? v : v - sv[fu * p + eu] * sv[cq * p + dq];
        }
    for (int64_t a = 0; a < ps; ++a)
        for (int64_t b = 0; b < a; ++b) r[a * ps + b] = r[b * ps + a];
    kv_builtin_return(n, R);
}

}  // namespace

const KavuBuiltinImpl kbi_family_lapack_moments[] = {
    {"_cov_ms", kla_cov_ms, 2, 3},
    {"_cov_ss", kla_cov_ss, 3, 4},
    {nullptr, nullptr},
};
