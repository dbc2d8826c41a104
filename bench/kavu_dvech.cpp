// Benchmark of the diagonal-vech kernels and the storage-order conversion:
//   _dvech_nogaps_tdist_u with k = 3, p = q = 1, T = 1,000,000 against a
//     hand-written C++ loop of the same recursion with LAPACK's dpotrf and
//     dtrtri in the same run, and against the recursion written in Kavu
//     statements with _cholesky() and invsym() (20,000 observations, scaled);
//   _dvech_ipmult of 2,000 x 2,000 matrices with processors 1 and 8 (the
//     speed-up) and against the BLAS dgemm;
//   _flopin of 5,000 x 5,000 with kavufavor speed and space against a plain
//     transposing copy, with the memory each needs beyond the matrix (the
//     growth of the process's peak resident size).
// An argument sets another T for the likelihood; a second argument "tdist"
// runs the likelihood part only.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

using potrf_fn = void (*)(const char *, const int *, double *, const int *, int *, size_t);
using trtri_fn = void (*)(const char *, const char *, const int *, double *, const int *, int *, size_t, size_t);
using dgemm_fn = void (*)(const char *, const char *, const int *, const int *, const int *, const double *,
                         const double *, const int *, const double *, const int *, const double *, double *,
                         const int *, size_t, size_t);

void *library_symbol(const char *lib, const char *name)
{
    void *h = dlopen(lib, RTLD_NOW | RTLD_LOCAL);
    return h ? dlsym(h, name) : nullptr;
}

KavuValue *global(const char *name, int64_t r, int64_t c, double fill)
{
    KavuValue *v = kv_new_named(name, KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    for (int64_t k = 0; k < r * c; ++k) kv_real(v)[k] = fill;
    return v;
}

// The process's peak resident size in kB after resetting it to the
// current size (Linux: writing 5 to clear_refs).
long peak_kb(bool reset)
{
    if (reset) {
        FILE *f = std::fopen("/proc/self/clear_refs", "w");
        if (f) {
            std::fputs("5", f);
            std::fclose(f);
        }
    }
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

// The recursion by hand: H_t = C + A o P + B o Q with lag 1 (H0 before the
// first observation), its Cholesky factor by dpotrf, the inverse factor by
// dtrtri, and the contribution. Column-major 3 x 3 work arrays.
double hand_likelihood(int64_t T, const double *E, const double *C, const double *A, const double *B,
                       const double *H0, double nu, double c0, potrf_fn potrf, trtri_fn trtri, double *ll,
                       std::vector<double> &EE, std::vector<double> &HH)
{
    const int k = 3;
    double L[9];
    for (int64_t t = 0; t < T; ++t) {
        const double *e = E + 3 * t;
        double *ee = &EE[static_cast<size_t>(9 * t)], *h = &HH[static_cast<size_t>(9 * t)];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) ee[i * 3 + j] = e[i] * e[j];
        const double *P = t == 0 ? H0 : &EE[static_cast<size_t>(9 * (t - 1))];
        const double *Q = t == 0 ? H0 : &HH[static_cast<size_t>(9 * (t - 1))];
        for (int i = 0; i < 9; ++i) h[i] = (C[i] + A[i] * P[i]) + B[i] * Q[i];
        std::memcpy(L, h, sizeof L);
        int info = 0;
        potrf("L", &k, L, &k, &info, 1);
        if (info) return -1;
        double det = 1;
        for (int i = 0; i < 3; ++i) det *= L[i * 4] * L[i * 4];
        trtri("L", "N", &k, L, &k, &info, 1, 1);
        double q = 0;
        for (int r = 0; r < 3; ++r) {
            double s = 0;
            for (int j = 0; j <= r; ++j) s += L[j * 3 + r] * e[j];
            q += s * s;
        }
        ll[t] = c0 - std::log(det) * 0.5 - ((3 + nu) * 0.5) * std::log(q / (nu - 2) + 1);
    }
    return 0;
}

void likelihood(int64_t T)
{
    const double C[9] = {0.2, 0.02, 0.01, 0.02, 0.25, 0.03, 0.01, 0.03, 0.3};
    const double A[9] = {0.1, 0.05, 0.05, 0.05, 0.1, 0.05, 0.05, 0.05, 0.1};
    const double B[9] = {0.8, 0.6, 0.6, 0.6, 0.8, 0.6, 0.6, 0.6, 0.8};
    const double H0[9] = {1, 0.1, 0.1, 0.1, 1, 0.1, 0.1, 0.1, 1};
    const double nu = 6, c0 = -2;
    bench_uniform u;
    KavuValue *E = global("bE", T, 3, 0);
    for (int64_t k = 0; k < 3 * T; ++k) kv_real(E)[k] = u() * 2;
    std::memcpy(kv_real(global("bC", 3, 3, 0)), C, sizeof C);
    std::memcpy(kv_real(global("bA", 3, 3, 0)), A, sizeof A);
    std::memcpy(kv_real(global("bB", 3, 3, 0)), B, sizeof B);
    std::memcpy(kv_real(global("bH0", 3, 3, 0)), H0, sizeof H0);
    global("bEE", 3, 3 * T, 0);
    global("bHH", 3, 3 * T, 0);
    global("bind", T, 1, 1);
    KavuValue *ll = global("bll", T, 1, 0);
    kavu_bench_statement("bW1 = J(3, 3, 0)");
    kavu_bench_statement("bW2 = J(3, 3, 0)");
    kavu_bench_statement("bHw = J(3, 3, 0)");
    char call[400];
    std::snprintf(call, sizeof call,
                  "brc = _dvech_nogaps_tdist_u(3, %lld, %g, %g, bW1, bW2, 1, 1, bA, bEE, 1, 1, bB, bHH, bC, bHw, "
                  "bH0, bE, bind, bll)",
                  static_cast<long long>(T), nu, c0);
    const std::string line = call;
    const double ours = best_time(3, [&] { kavu_bench_statement(line); });

    auto potrf = reinterpret_cast<potrf_fn>(library_symbol("liblapack.so.3", "dpotrf_"));
    auto trtri = reinterpret_cast<trtri_fn>(library_symbol("liblapack.so.3", "dtrtri_"));
    if (!potrf || !trtri) {
        std::printf("LAPACK dpotrf/dtrtri not found\n");
        return;
    }
    std::vector<double> hand(static_cast<size_t>(T)), EE(static_cast<size_t>(9 * T)), HH(EE.size());
    // Symmetric inputs, so row- and column-major are the same arrays.
    const double base = best_time(3, [&] {
        hand_likelihood(T, kv_real(E), C, A, B, H0, nu, c0, potrf, trtri, hand.data(), EE, HH);
    });
    double diff = 0;
    for (int64_t t = 0; t < T; ++t) diff = std::fmax(diff, std::fabs(hand[static_cast<size_t>(t)] - kv_real(ll)[t]));
    char what[80];
    std::snprintf(what, sizeof what, "_dvech_nogaps_tdist_u, T = %lld", static_cast<long long>(T));
    print_ratio(what, ours, base, "C++ dpotrf + dtrtri");
    std::printf("  largest difference of ll_t from the hand loop: %.3g\n", diff);

    // The same recursion in Kavu statements, over fewer observations.
    const int64_t Ts = T < 20000 ? T : 20000;
    char loop[1200];
    std::snprintf(loop, sizeof loop,
                  "for (t = 1; t <= %lld; t++) { e = bE[t, .]; bEE[|1, 3 * t - 2 \\ 3, 3 * t|] = e' * e; "
                  "if (t == 1) { P = bH0; Q = bH0; } else { P = bEE[|1, 3 * t - 5 \\ 3, 3 * t - 3|]; "
                  "Q = bHH[|1, 3 * t - 5 \\ 3, 3 * t - 3|]; } H = (bC + bA :* P) + bB :* Q; "
                  "bHH[|1, 3 * t - 2 \\ 3, 3 * t|] = H; L = H; _cholesky(L); "
                  "d = (L[1, 1] * L[2, 2] * L[3, 3])^2; z = e * invsym(H) * e'; "
                  "bll[t] = %g - ln(d) * 0.5 - ((3 + %g) * 0.5) * ln(z / (%g - 2) + 1) }",
                  static_cast<long long>(Ts), c0, nu, nu);
    const double kavu = kavu_bench_statement(loop);
    if (kavu > 0) {
        double d2 = 0;
        for (int64_t t = 0; t < Ts; ++t) d2 = std::fmax(d2, std::fabs(hand[static_cast<size_t>(t)] - kv_real(ll)[t]));
        std::snprintf(what, sizeof what, "the recursion in Kavu statements");
        print_ratio(what, kavu * static_cast<double>(T) / static_cast<double>(Ts), ours, "_dvech_nogaps_tdist_u");
        std::printf("  (timed over %lld observations and scaled; largest difference %.3g)\n",
                    static_cast<long long>(Ts), d2);
    }
}

void ipmult()
{
    const int n = 2000;
    bench_uniform u;
    KavuValue *A = global("mA", n, n, 0), *B = global("mB", n, n, 0);
    for (int64_t k = 0; k < static_cast<int64_t>(n) * n; ++k) {
        kv_real(A)[k] = u();
        kv_real(B)[k] = u();
    }
    global("mC", n, n, 0);
    double t1 = 0;
    for (int p : {1, 8}) {
        set_processors(p);
        const double t = best_time(2, [] { kavu_bench_statement("_dvech_ipmult(mA, mB, mC)"); });
        std::printf("_dvech_ipmult 2000 x 2000, processors %d: %.3f s\n", p, t);
        if (p == 1)
            t1 = t;
        else
            std::printf("  speed-up from 1 to 8 processors: %.2f\n", t1 / t);
    }
    set_processors(1);
    auto dgemm = reinterpret_cast<dgemm_fn>(library_symbol("libblas.so.3", "dgemm_"));
    if (!dgemm) return;
    std::vector<double> c(static_cast<size_t>(n) * n);
    const double one = 1, zero = 0;
    const double ref = best_time(2, [&] {
        dgemm("N", "N", &n, &n, &n, &one, kv_real(B), &n, kv_real(A), &n, &zero, c.data(), &n, 1, 1);
    });
    print_ratio("_dvech_ipmult, processors 1", t1, ref, "dgemm (libblas.so.3)");
}

void flopin()
{
    const int64_t n = 5000;
    bench_uniform u;
    KavuValue *F = global("fF", n, n, 0);
    for (int64_t k = 0; k < n * n; ++k) kv_real(F)[k] = u();
    const double *f = kv_real(F);
    std::vector<double> out;
    long before = peak_kb(true);
    const double copy = best_time(3, [&] {
        out.clear();
        out.shrink_to_fit();
        std::vector<double> t(static_cast<size_t>(n * n));
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < n; ++j) t[static_cast<size_t>(j * n + i)] = f[i * n + j];
        out.swap(t);
    });
    const long copy_kb = peak_kb(false) - before;
    out.clear();
    out.shrink_to_fit();
    const int favor = perm_settings.kavufavor;
    for (int s : {1, 0}) {
        perm_settings.kavufavor = static_cast<decltype(perm_settings.kavufavor)>(s);
        before = peak_kb(true);
        // Each timing flops the matrix in and out again, so F keeps its order.
        const double t = best_time(3, [] {
            kavu_bench_statement("_flopin(fF)");
            kavu_bench_statement("_flopout(fF)");
        });
        const long kb = peak_kb(false) - before;
        char what[80];
        std::snprintf(what, sizeof what, "_flopin + _flopout, kavufavor %s", s ? "speed" : "space");
        print_ratio(what, t / 2, copy, "transposing copy");
        std::printf("  peak memory beyond the matrix: %ld kB (the copy: %ld kB)\n", kb, copy_kb);
    }
    perm_settings.kavufavor = static_cast<decltype(perm_settings.kavufavor)>(favor);
}

}  // namespace

int main(int argc, char **argv)
{
    int64_t T = 1000000;
    if (argc > 1) T = std::atoll(argv[1]);
    if (T < 10) T = 10;
    if (!bench_store_start(1) || !kv_stack_init()) return 1;
    set_processors(1);
    likelihood(T);
    if (argc > 2 && std::strcmp(argv[2], "tdist") == 0) return 0;
    ipmult();
    flopin();
    return 0;
}
