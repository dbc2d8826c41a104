// Benchmark of the Kavu compiler and virtual machine:
//   for (i = 1; i <= 1e7; i++) s = s + i     against a hand-written C++ loop,
//     with kavuoptimize on and off
//     and against the command-language loop (forvalues with scalar, 1e6
//     iterations, scaled to 1e7);
//   z = x :+ y and z = x :* 2 on 10,000,000-element globals made through the
//     runtime, against a hand loop, with processors 1 and 8, and the hand
//     loops on 8 threads;
//   z = x :+ y on operands of 1,000 to 1,000,000 elements repeated to
//     10,000,000 elements in all, processors 8 against 1;
//   C = A * B for 1,000 x 1,000 reals against the system BLAS dgemm
//     (processors 1, and 8 against 1), 200 x 200 complex against zgemm;
//   y = 2 * x and y = -x on the 10,000,000-element global against hand loops;
//   _invsym() of a 500 x 500 positive definite matrix against LAPACK dpotrf
//     and dpotri;
//   compiling 100,000 statement lines without running them (lines a second).
// An argument sets another element count for the colon operators.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

int64_t N = 10000000;

using dgemm_fn = void (*)(const char *, const char *, const int *, const int *, const int *, const double *,
                         const double *, const int *, const double *, const int *, const double *, double *,
                         const int *, size_t, size_t);
using zgemm_fn = void (*)(const char *, const char *, const int *, const int *, const int *,
                         const std::complex<double> *, const std::complex<double> *, const int *,
                         const std::complex<double> *, const int *, const std::complex<double> *,
                         std::complex<double> *, const int *, size_t, size_t);
using dpotr_fn = void (*)(const char *, const int *, double *, const int *, int *, size_t);

void *library_symbol(const char *lib, const char *name)
{
    void *h = dlopen(lib, RTLD_NOW | RTLD_LOCAL);
    return h ? dlsym(h, name) : nullptr;
}

// Debian's reference BLAS (libblas3) by its own path: libblas.so.3 itself
// may be routed to OpenBLAS by the alternatives system.
constexpr char REFERENCE_BLAS[] = "/usr/lib/x86_64-linux-gnu/blas/libblas.so.3";

// A Kavu global of r x c from f(i, j).
template <typename F>
KavuValue *global_matrix(const char *name, int64_t r, int64_t c, int16_t type, F f)
{
    KavuValue *v = kv_new_named(name, type, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    const int64_t n = r * c;
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) {
            kv_real(v)[i * c + j] = f(i, j);
            if (type == KV_COMPLEX) kv_real(v)[n + i * c + j] = f(j, i) * 0.5;
        }
    return v;
}

void products_and_inverses(const double *xd)
{
    bench_uniform u;
    const int n = 1000;
    global_matrix("A", n, n, KV_REAL, [&](int64_t, int64_t) { return u(); });
    global_matrix("B", n, n, KV_REAL, [&](int64_t, int64_t) { return u(); });
    auto dgemm = reinterpret_cast<dgemm_fn>(library_symbol(REFERENCE_BLAS, "dgemm_"));
    auto zgemm = reinterpret_cast<zgemm_fn>(library_symbol(REFERENCE_BLAS, "zgemm_"));
    std::vector<double> a(static_cast<size_t>(n) * n), b(a.size()), c(a.size());
    for (double &v : a) v = u();
    for (double &v : b) v = u();
    const double one = 1, zero = 0;
    const double ref = dgemm ? best_time(2, [&] {
        dgemm("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n, 1, 1);
    })
                             : -1;
    set_processors(1);
    const double mm1 = best_time(2, [] { kavu_bench_statement("C = A * B"); });
    set_processors(8);
    const double mm8 = best_time(2, [] { kavu_bench_statement("C = A * B"); });
    set_processors(1);
    if (ref > 0) print_ratio("C = A * B, 1000 x 1000, processors 1", mm1, ref, "reference dgemm");
    std::printf("C = A * B, 1000 x 1000: processors 1 %.3f s, 8 %.3f s, speed-up %.2f\n", mm1, mm8, mm1 / mm8);
    const int m = 200;
    global_matrix("Z", m, m, KV_COMPLEX, [&](int64_t, int64_t) { return u(); });
    std::vector<std::complex<double>> za(static_cast<size_t>(m) * m), zb(za.size()), zc(za.size());
    for (auto &v : za) v = {u(), u()};
    for (auto &v : zb) v = {u(), u()};
    const std::complex<double> zone = 1, zzero = 0;
    const double zref = zgemm ? best_time(3, [&] {
        zgemm("N", "N", &m, &m, &m, &zone, za.data(), &m, zb.data(), &m, &zzero, zc.data(), &m, 1, 1);
    })
                              : -1;
    const double zmm = best_time(3, [] { kavu_bench_statement("W = Z * Z"); });
    if (zref > 0) print_ratio("W = Z * Z, 200 x 200 complex, processors 1", zmm, zref, "reference zgemm");

    std::vector<double> out(static_cast<size_t>(N));
    const double hand_scale = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) out[k] = 2 * xd[k];
    });
    const double hand_neg = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) out[k] = -xd[k];
    });
    kavu_bench_pair({"y = 2 * x", "y = 2 * x", "2 * x", hand_scale, "hand loop"},
                    {"y = -x", "y = -x", "-x", hand_neg, "hand loop"}, true);

    const int k = 500;
    std::vector<double> spd(static_cast<size_t>(k) * k), work(spd.size());
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) spd[static_cast<size_t>(i) * k + j] = (i == j ? k : 0) + 1.0 / (1 + i + j);
    KavuValue *S = kv_new_named("S", KV_REAL, k, k);
    auto dpotrf = reinterpret_cast<dpotr_fn>(library_symbol("liblapack.so.3", "dpotrf_"));
    auto dpotri = reinterpret_cast<dpotr_fn>(library_symbol("liblapack.so.3", "dpotri_"));
    const double lref = dpotrf && dpotri ? best_time(3, [&] {
        work = spd;
        int info;
        dpotrf("L", &k, work.data(), &k, &info, 1);
        dpotri("L", &k, work.data(), &k, &info, 1);
    })
                                         : -1;
    const double inv = best_time(3, [&] {
        std::copy(spd.begin(), spd.end(), kv_real(S));
        kavu_bench_statement("_invsym(S)");
    });
    if (lref > 0) print_ratio("_invsym(S), 500 x 500", inv, lref, "dpotrf + dpotri");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) N = std::atoll(argv[1]);
    if (N < 1000) N = 1000;
    if (!bench_store_start(1) || !kv_stack_init()) return 1;

    // The scalar loop.
    kavu_bench_statement("s = 0");
    const double kavu_loop = best_time(3, [] { kavu_bench_statement("for (i = 1; i <= 1e7; i++) s = s + i"); });
    volatile double sink = 0;
    const double cpp_loop = best_time(3, [&] {
        double s = 0;
        for (double i = 1; i <= 1e7; i++) s = s + i;
        sink = s;
    });
    print_ratio("kavu for loop, 1e7 iterations", kavu_loop, cpp_loop, "C++ loop");
    set_shared.kavuoptimize = 0;
    const double plain_loop = best_time(3, [] { kavu_bench_statement("for (i = 1; i <= 1e7; i++) s = s + i"); });
    set_shared.kavuoptimize = 1;
    print_ratio("the same loop, kavuoptimize off", plain_loop, cpp_loop, "C++ loop");
    timed("scalar s = 0");
    {
        FILE *f = std::fopen("/tmp/bench_kavu_loop.do", "w");
        if (f) {
            std::fputs("forvalues i = 1/1000000 {\n    scalar s = s + `i'\n}\n", f);
            std::fclose(f);
        }
    }
    const double lang_loop = timed("run /tmp/bench_kavu_loop.do");
    std::remove("/tmp/bench_kavu_loop.do");
    if (lang_loop > 0) print_ratio("kavu for loop, 1e7 iterations", kavu_loop, lang_loop * 10, "forvalues, scaled");

    // The colon operators.
    KavuValue *x = kv_new_named("x", KV_REAL, 1, static_cast<uint64_t>(N));
    KavuValue *y = kv_new_named("y", KV_REAL, 1, static_cast<uint64_t>(N));
    bench_uniform u;
    for (int64_t k = 0; k < N; ++k) {
        kv_real(x)[k] = u();
        kv_real(y)[k] = u();
    }
    std::vector<double> out(static_cast<size_t>(N));
    const double *xd = kv_real(x), *yd = kv_real(y);
    const double hand_add = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) out[k] = xd[k] + yd[k];
    });
    const double hand_mul = best_time(3, [&] {
        for (int64_t k = 0; k < N; ++k) out[k] = xd[k] * 2;
    });
    kavu_bench_pair({"z = x :+ y", "z = x :+ y", ":+", hand_add, "hand loop"},
                    {"z = x :* 2", "z = x :* 2", ":*", hand_mul, "hand loop"}, true);
    // The same loops on 8 threads, pieces of 65,536 elements taken by free
    // threads: what this machine's memory lets a plain loop reach.
    {
        const int64_t piece = 65536, pieces = (N + piece - 1) / piece;
        const auto hand8 = [&](auto &&f) {
            return best_time(3, [&] {
                bench_omp_for(8, pieces, 1, [&](int, int64_t p) {
                    const int64_t hi = std::min(N, (p + 1) * piece);
                    for (int64_t k = p * piece; k < hi; ++k) out[k] = f(k);
                });
            });
        };
        const double add8 = hand8([&](int64_t k) { return xd[k] + yd[k]; });
        const double mul8 = hand8([&](int64_t k) { return xd[k] * 2; });
        std::printf("hand loops on 8 threads: x + y %.3f s (speed-up %.2f), x * 2 %.3f s (speed-up %.2f)\n", add8,
                    hand_add / add8, mul8, hand_mul / mul8);
    }
    // Smaller operands, as many elements in all: a Kavu loop repeats
    // z = x :+ y, processors 8 against 1 (at most 1: a region that costs
    // more than the work it splits is not opened).
    for (int64_t n : {int64_t{1000}, int64_t{10000}, int64_t{30000}, int64_t{100000}, int64_t{1000000}}) {
        KavuValue *a = kv_new_named("xs", KV_REAL, 1, static_cast<uint64_t>(n));
        KavuValue *b = kv_new_named("ys", KV_REAL, 1, static_cast<uint64_t>(n));
        for (int64_t k = 0; k < n; ++k) {
            kv_real(a)[k] = u();
            kv_real(b)[k] = u();
        }
        const std::string loop = "for (i = 1; i <= " + std::to_string(10000000 / n) + "; i++) zs = xs :+ ys";
        double t[2];
        for (int p : {1, 8}) {
            set_processors(p);
            kavu_bench_statement(loop);
            t[p == 8] = best_time(3, [&] { kavu_bench_statement(loop); });
        }
        set_processors(1);
        std::printf("z = x :+ y, 1 x %-8lld x %5lld: processors 1 %.4f s, 8 %.4f s, 8/1 %.2f (target <= 1)\n",
                    static_cast<long long>(n), static_cast<long long>(10000000 / n), t[0], t[1], t[1] / t[0]);
    }

    products_and_inverses(xd);

    // Compiling without running.
    const int lines = 100000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < lines; ++k) {
        kvc_ctl = kvc_lex_control();
        kvc_compile("z = (x :+ y) :* 2 + " + std::to_string(k), 1);
    }
    const double compile = seconds_since(t0);
    std::printf("compiling %d lines: %.3f s, %.0f lines a second\n", lines, compile, lines / compile);
    (void)sink;
    return 0;
}
