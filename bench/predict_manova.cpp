// Benchmark of _predict after _manova y1 y2 y3 = i.a i.b i.a#i.b (a and b
// with 10 levels each, 121 design columns a equation) over 10,000,000
// observations (KORVA_BENCH_N overrides): `_predict double p` at
// processors 1 against a hand-written loop over plain double arrays that
// finds each term's cell by scanning its levels and forms the dot product
// of the design row with the first equation's coefficients, and at
// processors 8 against processors 1 and against the hand loop on 8
// threads; rounds interleaved, best of three. Targets: at most 2 times the
// hand loop with 1 processor, at least 4 times faster with 8 than with 1.
// A line "bits" gives a hash of the prediction's bytes, to compare builds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

constexpr int L = 10;                 // levels of a and of b
constexpr int K = 1 + L + L + L * L;  // design columns with the constant (last)

// The hand loop on T threads: cells of a, b and a#b in design order.
double baseline(const std::vector<double> &a, const std::vector<double> &b, const std::vector<double> &coef,
                std::vector<double> *out, int T)
{
    const int64_t n = (int64_t)a.size();
    std::vector<float> la(L), lb(L), lab(2 * L * L);
    for (int i = 0; i < L; ++i) la[(size_t)i] = lb[(size_t)i] = (float)(i + 1);
    for (int i = 0; i < L; ++i)
        for (int j = 0; j < L; ++j) {
            lab[(size_t)(2 * (i * L + j))] = (float)(i + 1);
            lab[(size_t)(2 * (i * L + j) + 1)] = (float)(j + 1);
        }
    return best_time(3, [&] {
#pragma omp parallel for num_threads(T) schedule(static)
        for (int t = 0; t < T; ++t) {
            double x[K];
            for (int64_t o = n * t / T; o < n * (t + 1) / T; ++o) {
                for (int j = 0; j < K; ++j) x[j] = 0;
                x[K - 1] = 1;
                const float fa = (float)a[(size_t)o], fb = (float)b[(size_t)o];
                int ca = -1, cb = -1, cab = -1;
                for (int c = 0; c < L && ca < 0; ++c)
                    if (la[(size_t)c] == fa) ca = c;
                for (int c = 0; c < L && cb < 0; ++c)
                    if (lb[(size_t)c] == fb) cb = c;
                for (int c = 0; c < L * L && cab < 0; ++c)
                    if (lab[(size_t)(2 * c)] == fa && lab[(size_t)(2 * c + 1)] == fb) cab = c;
                double xb = 0x1p1023;
                if (ca >= 0 && cb >= 0 && cab >= 0) {
                    x[ca] = 1;
                    x[L + cb] = 1;
                    x[2 * L + cab] = 1;
                    xb = 0;
                    for (int j = 0; j < K; ++j) xb += x[j] * coef[(size_t)j];
                }
                (*out)[(size_t)o] = xb;
            }
        }
    });
}

}  // namespace

int main()
{
    bench_print_load();
    const char *env = std::getenv("KORVA_BENCH_N");
    const int64_t N = env ? std::atoll(env) : 10000000;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ksettings.matsize = 800;
    set_processors(8);
    timed("generate double a = mod(_n * 7, 10) + 1");
    timed("generate double b = mod(_n * 13 + floor(_n / 10), 10) + 1");
    timed("generate double y1 = a / 3 + b / 5 + mod(_n * 31, 89) / 7");
    timed("generate double y2 = a * b / 7 + mod(_n * 17, 83) / 5");
    timed("generate double y3 = a - b + mod(_n * 11, 79) / 3");
    dsa_mirror_load(s);
    interp.committed_vars = (int32_t)s->K;
    const double fit = timed("_manova y1 y2 y3 = i.a i.b i.a#i.b");
    std::printf("_manova fit on 8 processors: %.3f s\n", fit);
    if (fit < 0) return 1;
    const uint32_t k0 = s->K;
    // The hand loop's inputs.
    std::vector<double> a((size_t)N), b((size_t)N), out((size_t)N);
    const int va = 1, vb = 2;
    for (int64_t o = 1; o <= N; ++o) {
        a[(size_t)o - 1] = dsa_cell_number(s->typ[va - 1], dsa_cell_at(s, va, (uint64_t)o));
        b[(size_t)o - 1] = dsa_cell_number(s->typ[vb - 1], dsa_cell_at(s, vb, (uint64_t)o));
    }
    matrix_handle h;
    matst.matrix_class = MAT_CLASS_EST;
    if (!mat_lookup("_b", &h)) return 1;
    std::vector<double> coef((size_t)K);
    for (int j = 0; j < K; ++j) coef[(size_t)j] = mat_el(&h, 0, j);
    double t[2] = {1e30, 1e30}, hand[2] = {1e30, 1e30};
    unsigned long long bits[2] = {0, 0};
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 2; ++i) {
            set_processors(i == 0 ? 1 : 8);
            const double ti = timed("_predict double p");
            if (ti < 0) return 1;
            t[i] = std::min(t[i], ti);
            uint64_t hh = 1469598103934665603ull;
            for (int64_t o = 1; o <= N; ++o) {
                const double x = dsa_get_double(s, static_cast<int>(s->K), static_cast<uint64_t>(o));
                unsigned char c[8];
                std::memcpy(c, &x, 8);
                for (unsigned char ch : c) hh = (hh ^ ch) * 1099511628211ull;
            }
            bits[i] = static_cast<unsigned long long>(hh);
            dsa_drop_vars_after(s, k0, 0);
            dsa_mirror_load(s);
            interp.committed_vars = static_cast<int32_t>(s->K);
            hand[i] = std::min(hand[i], baseline(a, b, coef, &out, i == 0 ? 1 : 8));
        }
    std::printf("bits _predict p: processors 1 %016llx, processors 8 %016llx\n", bits[0], bits[1]);
    print_ratio("_predict p, 1 processor", t[0], hand[0], "hand loop, 1 thread");
    print_ratio("_predict p, 8 processors", t[1], hand[1], "hand loop, 8 threads");
    print_ratio("_predict p, 8 processors", t[1], t[0], "_predict p, 1 processor");
    std::printf("speed-up 1 / 8: _predict %.2f, hand loop %.2f (targets: ratio <= 2 at 1 processor, speed-up >= 4)\n",
                t[0] / t[1], hand[0] / hand[1]);
    return 0;
}
