// Per-observation Hessians of a gaussian log likelihood with respect to
// the parameters of a linear structural model (__gsem_deriv__gauss_sm_d2L()):
// the chain rule J_u' T J_v + g' d2z/(du dv) from the caller's derivatives
// of the means and of vech Sigma, z = (mu, vech Sigma). The parameters are
// the free coefficients among the dependent variables (b), each
// equation's explanatory-variable coefficients (x) and, in the 19-argument
// form, its own random-effect parameters (l), then the covariance
// parameters (P) and, in that form, the random-effect mean parameters (m)
// and the further random-effect parameters (s).
#include <cmath>
#include <new>
#include <vector>

#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_error.h"

namespace {

enum sm_kind : int8_t { SM_B, SM_X, SM_L, SM_P, SM_M, SM_S };

// One parameter of theta: its kind, its index within the kind (j of b_j,
// the running x index t, r of P_r) and, for the random-effect kinds, the
// row of its mean derivatives among the per-observation rows rho; an l
// parameter also keeps its equation and its place there.
struct sm_param {
    sm_kind kind;
    int64_t idx, rho, eq, sub;
};

struct sm_job {
    int64_t k, K, L, R, E, M, N, H, I, w, S;
    const double *Amap;                 // k x k structural map
    const int64_t *Cj, *cj;             // row and column of each b_j
    const std::vector<sm_param> *theta;
    const double *dmudb, *dmudx, *dSdb, *dSdP, *d2bb, *d2bx, *d2Sbb, *d2SbP, *g, *Hz;
    double *out;
    const double *const *pdRdl, *const *pdRdM, *const *pdRdS;  // per equation, F x ...
    const int64_t *nsel;                // nREsel with negative counts as 0
    double *work;                       // per thread: T (I x I), d (I), rho rows
    int64_t wstride;
};

// The column of dz/dtheta of one parameter: a mu part of k entries
// (contiguous, or null when 0) and a Sigma part of H entries read with a
// stride (null when 0).
struct sm_col {
    const double *mu;
    const double *sig;
    int64_t sstride;
};

int sm_slice(void *p, int32_t thread, int64_t first, int64_t end)
{
    const sm_job &J = *static_cast<const sm_job *>(p);
    const int64_t k = J.k, K = J.K, L = J.L, R = J.R, H = J.H, I = J.I, w = J.w;
    const int64_t Fcols2 = k * K * (K + 1) / 2, Fcolsx = k * K * L;
    const std::vector<sm_param> &th = *J.theta;
    double *T = J.work + thread * J.wstride, *d = T + I * I, *rho = d + I;
    const int64_t hz = I * (I + 1) / 2;
    for (int64_t a = first; a < end; ++a) {
        if (gsem_row_break(thread)) return 0;
        const double *hz_row = J.Hz + a * hz;
        for (int64_t c = 0, q = 0; c < I; ++c)
            for (int64_t r = c; r < I; ++r, ++q) T[r * I + c] = T[c * I + r] = hz_row[q];
        // Mean rows of the random-effect parameters: l of equation q, then m, then s.
        int64_t row = 0;
        for (int64_t q = 0; q < k; ++q)
            for (int64_t i = 0; i < J.nsel[q]; ++i, ++row) {
                const double f = J.pdRdl[q][a * J.nsel[q] + i];
                for (int64_t c = 0; c < k; ++c) rho[row * k + c] = f * J.Amap[q * k + c];
            }
        auto sum_rows = [&](const double *const *pd, int64_t cnt) {
            for (int64_t t = 0; t < cnt; ++t, ++row) {
                double *dst = rho + row * k;
                for (int64_t c = 0; c < k; ++c) dst[c] = 0;
                for (int64_t q = 0; q < k; ++q) {
                    const double f = pd[q][a * cnt + t];
                    for (int64_t c = 0; c < k; ++c) dst[c] += f * J.Amap[q * k + c];
                }
            }
        };
        if (J.M > 0) sum_rows(J.pdRdM, J.M);
        if (J.N > 0) sum_rows(J.pdRdS, J.N);
        const double *g = J.g + a * I;
        auto column = [&](const sm_param &u) {
            sm_col c{nullptr, nullptr, 0};
            switch (u.kind) {
            case SM_B:
                c.mu = J.dmudb + a * k * K + k * u.idx;
                c.sig = J.dSdb + u.idx;
                c.sstride = K;
                break;
            case SM_X: c.mu = J.dmudx + a * k * L + k * u.idx; break;
            case SM_P:
                c.sig = J.dSdP + u.idx;
                c.sstride = R;
                break;
            default: c.mu = rho + u.rho * k; break;
            }
            return c;
        };
        double *out = J.out + a * J.S;
        int64_t pos = 0;
        for (int64_t ui = 0; ui < w; ++ui) {
            const sm_param &u = th[static_cast<size_t>(ui)];
            const sm_col cu = column(u);
            for (int64_t n2 = 0; n2 < I; ++n2) d[n2] = 0;
            if (cu.mu)
                for (int64_t i = 0; i < k; ++i) {
                    const double x = cu.mu[i];
                    const double *Ti = T + i * I;
                    for (int64_t n2 = 0; n2 < I; ++n2) d[n2] += x * Ti[n2];
                }
            if (cu.sig)
                for (int64_t s = 0; s < H; ++s) {
                    const double x = cu.sig[s * cu.sstride];
                    const double *Ts = T + (k + s) * I;
                    for (int64_t n2 = 0; n2 < I; ++n2) d[n2] += x * Ts[n2];
                }
            for (int64_t vi = ui; vi < w; ++vi, ++pos) {
                const sm_param &v = th[static_cast<size_t>(vi)];
                const sm_col cv = column(v);
                double tot = 0;
                if (cv.mu)
                    for (int64_t i = 0; i < k; ++i) tot += cv.mu[i] * d[i];
                if (cv.sig)
                    for (int64_t s = 0; s < H; ++s) tot += cv.sig[s * cv.sstride] * d[k + s];
                if (u.kind == SM_B) {
                    const int64_t j = u.idx;
                    switch (v.kind) {
                    case SM_B: {
                        const int64_t jp = v.idx, pb = j * K - j * (j - 1) / 2 + (jp - j);
                        const double *m2 = J.d2bb + a * Fcols2 + k * pb;
                        for (int64_t i = 0; i < k; ++i) tot += m2[i] * g[i];
                        const int64_t np = K * (K + 1) / 2;
                        for (int64_t s = 0; s < H; ++s) tot += J.d2Sbb[s * np + pb] * g[k + s];
                        break;
                    }
                    case SM_X: {
                        const double *m2 = J.d2bx + a * Fcolsx + k * (j * L + v.idx);
                        for (int64_t i = 0; i < k; ++i) tot += m2[i] * g[i];
                        break;
                    }
                    case SM_P: {
                        const int64_t col = j * R + v.idx, nc = K * R;
                        for (int64_t s = 0; s < H; ++s) tot += J.d2SbP[s * nc + col] * g[k + s];
                        break;
                    }
                    default: {
                        const double rc = rho[v.rho * k + J.cj[j]];
                        const double *Ar = J.Amap + J.Cj[j] * k;
                        for (int64_t i = 0; i < k; ++i) tot += rc * (Ar[i] * g[i]);
                        break;
                    }
                    }
                }
                out[pos] = tot;
            }
        }
    }
    return 0;
}

// Reads an integer count vector: 3300 (with its message) for a non-integer
// element, 3200 for one no argument could match; counts below 0 are 0 in
// the sums and in the walk alike.
int sm_counts(const KavuValue *v, const char *msg, std::vector<int64_t> *out, int64_t *sum)
{
    const double *x = static_cast<const double *>(v->data);
    const int64_t n = v->rows * v->cols;
    out->assign(static_cast<size_t>(n), 0);
    for (int64_t i = 0; i < n; ++i)
        if (std::isnan(x[i]) || x[i] != std::trunc(x[i])) {
            kv_error_msg(3300, msg);
            return 3300;
        }
    *sum = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (x[i] > KBI_MAX_SIZE) {
            kv_vm.error_word = 3200;
            return 3200;
        }
        const int64_t c = x[i] > 0 ? static_cast<int64_t>(x[i]) : 0;
        (*out)[static_cast<size_t>(i)] = c;
        *sum += c;
    }
    return 0;
}

int sm_need_ptrs(const KavuValue *v)
{
    if (kv_is_function(v)) return 3102;
    if (v->view) return 3103;
    return v->eltype == KV_POINTER ? 0 : 3257;
}

int sm_need_elem(const KavuValue *e, int64_t rows, int64_t cols)
{
    if (kv_is_function(e)) return 3102;
    if (e->view) return 3103;
    if (e->eltype != KV_REAL) return 3253;
    return e->rows == rows && (cols < 0 || e->cols == cols) ? 0 : 3200;
}

int sm_fail_msg(int32_t code, const char *msg)
{
    kv_error_msg(code, msg);
    return code;
}

// Checks the arguments and runs the assembly; returns 0 or the error code
// (already recorded when it came with a message).
int sm_run(int32_t n)
{
    if (n != 14 && n != 19) return 3200;
    const bool re = n == 19;
    const int32_t sh = re ? 5 : 0;
    KavuValue *eqb = kv_arg(n, 1), *Am = kv_arg(n, 2), *nX = kv_arg(n, 3);
    if (int rc = gsem_need_real(eqb)) return rc;
    if (int rc = gsem_need_real(Am)) return rc;
    if (int rc = gsem_need_real_row(nX)) return rc;
    KavuValue *nsel = nullptr, *nmeans = nullptr, *pl = nullptr, *pM = nullptr, *pS = nullptr;
    if (re) {
        nsel = kv_arg(n, 4), nmeans = kv_arg(n, 5), pl = kv_arg(n, 6), pM = kv_arg(n, 7), pS = kv_arg(n, 8);
        if (int rc = gsem_need_real(nsel)) return rc;
        if (int rc = gsem_need_real_scalar(nmeans)) return rc;
        for (KavuValue *v : {pl, pM, pS})
            if (int rc = sm_need_ptrs(v)) return rc;
    }
    KavuValue *a[11];
    for (int32_t i = 0; i < 11; ++i) {
        a[i] = kv_arg(n, 4 + sh + i);
        if (int rc = gsem_need_real(a[i])) return rc;
    }
    KavuValue *dmudb = a[0], *dmudx = a[1], *dSdb = a[2], *dSdP = a[3], *d2bb = a[4], *d2bx = a[5], *d2Sbb = a[6],
              *d2SbP = a[7], *gv = a[8], *Hzv = a[9], *res = a[10];
    const int64_t F = gv->rows;
    if (eqb->rows != eqb->cols) return sm_fail_msg(3200, "eq_beta arg has incorrect row count");
    const int64_t k = eqb->cols, H = k * (k + 1) / 2, I = k + H;
    std::vector<int64_t> Cj, cj;
    {
        const double *e = kv_real(eqb);
        for (int64_t r = 0; r < k; ++r)
            for (int64_t c = 0; c < k; ++c)
                if (e[r * k + c] != 0) Cj.push_back(r), cj.push_back(c);
    }
    const int64_t K = static_cast<int64_t>(Cj.size());
    if (Am->rows != k || Am->cols != k) return 3200;
    if (nX->cols != k) return sm_fail_msg(3200, "nX arg has incorrect row count");
    std::vector<int64_t> nx, ns(static_cast<size_t>(k), 0);
    int64_t L = 0, E = 0, M = 0, N = 0;
    if (int rc = sm_counts(nX, "nX arg has non-integer element value", &nx, &L)) return rc;
    std::vector<const double *> pdl(static_cast<size_t>(k), nullptr), pdM(static_cast<size_t>(k), nullptr),
        pdS(static_cast<size_t>(k), nullptr);
    if (re) {
        if (nsel->rows != k || nsel->cols != 1) return 3200;
        if (int rc = sm_counts(nsel, "nREsel arg has non-integer element value", &ns, &E)) return rc;
        const double mm = gsem_scalar(nmeans);
        if (std::isnan(mm) || mm != std::trunc(mm)) return sm_fail_msg(3300, "nREmeans arg has non-integer value");
        if (mm > KBI_MAX_SIZE) return 3200;
        M = mm > 0 ? static_cast<int64_t>(mm) : 0;
        if (pl->rows != 1 || pl->cols != k) return 3200;
        KavuValue *const *el = static_cast<KavuValue *const *>(pl->data);
        for (int64_t q = 0; q < k; ++q) {
            if (!el[q]) {
                if (ns[static_cast<size_t>(q)] != 0)
                    return sm_fail_msg(3200, "NULL element of pdRdl that should not be NULL");
                continue;
            }
            if (int rc = sm_need_elem(el[q], F, ns[static_cast<size_t>(q)])) return rc;
            pdl[static_cast<size_t>(q)] = kv_real(el[q]);
        }
        if (pM->rows != 1 || pM->cols != k) return 3200;
        if (M > 0) {
            el = static_cast<KavuValue *const *>(pM->data);
            for (int64_t q = 0; q < k; ++q) {
                if (!el[q]) return sm_fail_msg(3010, "elements of pdRdM arg may not be NULL");
                if (int rc = sm_need_elem(el[q], F, M)) return rc;
                pdM[static_cast<size_t>(q)] = kv_real(el[q]);
            }
        }
        if (pS->rows != 1 || pS->cols != k) return 3200;
        el = static_cast<KavuValue *const *>(pS->data);
        for (int64_t q = 0; q < k; ++q) {
            if (!el[q]) return sm_fail_msg(3010, "elements of pdRdS arg may not be NULL");
            if (int rc = sm_need_elem(el[q], F, q == 0 ? -1 : N)) return rc;
            if (q == 0) N = el[q]->cols;
            pdS[static_cast<size_t>(q)] = kv_real(el[q]);
        }
    }
    if (dmudb->rows != F || dmudb->cols != k * K) return 3200;
    if (dmudx->rows != F || dmudx->cols != k * L) return 3200;
    if (dSdb->cols != K) return sm_fail_msg(3200, "dSdb arg has incorrect column count");
    if (dSdb->rows != H) return sm_fail_msg(3200, "dSdb arg has incorrect row count");
    if (dSdP->rows != H) return sm_fail_msg(3200, "dSdP arg has incorrect row count");
    const int64_t R = dSdP->cols;
    const int64_t w = K + L + E + R + M + N, S = w * (w + 1) / 2;
    if (d2bb->rows != F || d2bb->cols != k * K * (K + 1) / 2) return 3200;
    if (d2bx->rows != F || d2bx->cols != k * K * L) return 3200;
    if (d2Sbb->rows != H || d2Sbb->cols != K * (K + 1) / 2) return 3200;
    if (d2SbP->rows != H || d2SbP->cols != K * R) return 3200;
    if (gv->cols != I) return 3200;
    if (Hzv->rows != F || Hzv->cols != I * (I + 1) / 2) return 3200;
    if (res->rows != F || res->cols != S) return 3200;
    // Parameter order and per-thread records.
    std::vector<sm_param> theta;
    std::vector<double> work;
    const int64_t stride = I * I + I + (E + M + N) * k + 8;
    try {
        theta.reserve(static_cast<size_t>(w));
        for (int64_t j = 0; j < K; ++j) theta.push_back({SM_B, j, 0, 0, 0});
        int64_t t = 0, row = 0;
        for (int64_t q = 0; q < k; ++q) {
            for (int64_t i = 0; i < nx[static_cast<size_t>(q)]; ++i) theta.push_back({SM_X, t++, 0, q, i});
            for (int64_t i = 0; i < ns[static_cast<size_t>(q)]; ++i) theta.push_back({SM_L, 0, row++, q, i});
        }
        for (int64_t r = 0; r < R; ++r) theta.push_back({SM_P, r, 0, 0, 0});
        for (int64_t m = 0; m < M; ++m) theta.push_back({SM_M, m, row++, 0, 0});
        for (int64_t s = 0; s < N; ++s) theta.push_back({SM_S, s, row++, 0, 0});
        work.assign(static_cast<size_t>(stride * gsem_thread_slots()), 0.0);
    } catch (const std::bad_alloc &) {
        return 3900;
    }
    sm_job job{k,           K,           L,          R,          E,           M,          N,
               H,           I,           w,          S,          kv_real(Am), Cj.data(), cj.data(),
               &theta,      kv_real(dmudb), kv_real(dmudx), kv_real(dSdb), kv_real(dSdP), kv_real(d2bb),
               kv_real(d2bx), kv_real(d2Sbb), kv_real(d2SbP), kv_real(gv), kv_real(Hzv), kv_real(res),
               pdl.data(),  pdM.data(),  pdS.data(), ns.data(), work.data(), stride};
    kv_vm.error_word = 0;
    return gsem_parallel_rows(F, sm_slice, &job);
}

void kbi_gsem_deriv_gauss_sm_d2L(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_deriv__gauss_sm_d2L()";
    if (int rc = sm_run(n)) {
        // A check with its own message has already recorded it.
        if (kv_vm.error_word != 10001) kv_vm.error_word = rc;
        return;
    }
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_gsem_smhess[] = {
    {"__gsem_deriv__gauss_sm_d2L", kbi_gsem_deriv_gauss_sm_d2L, 14, 19},
    {nullptr, nullptr},
};
