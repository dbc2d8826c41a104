// Benchmark of the fft command: the direct discrete Fourier transform of a
// real and of a complex series of 65,536 points, against a hand-written
// loop of the same direct sums (same tables, folding, operation order) over
// plain arrays, in the same run (the target: at most 3x, since the command
// keeps its tables in dataset variables); FFTW's time at that size, and at
// 2^22 points (where the direct sums would take hours) for FFTW alone, as
// reference figures.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"

#if KORVA_BENCH_FFTW
#include <fftw3.h>
#endif

namespace {

// The direct sums over plain arrays: what the command computes, without
// the dataset. Returns a checksum so that nothing is optimised away.
double plain_direct(const std::vector<double> &x, const std::vector<double> *y, std::vector<double> *re,
                    std::vector<double> *im)
{
    const int64_t N = static_cast<int64_t>(x.size()), h = N / 2;
    const double w = 6.283185307179586 / static_cast<double>(N);
    std::vector<double> C(N), S(N), F(N), G(N, 0.0);
    C[0] = 1;
    S[0] = 0;
    for (int64_t j = 1; j <= h; ++j) {
        const double c = std::cos(static_cast<double>(j) * w), s = -std::sin(static_cast<double>(j) * w);
        C[N - j] = c;
        S[N - j] = -s;
        C[j] = c;
        S[j] = s;
    }
    for (int64_t j = 1; j <= h; ++j) {
        F[N - j] = x[j] - x[N - j];
        F[j] = x[j] + x[N - j];
        if (y) {
            G[N - j] = (*y)[j] - (*y)[N - j];
            G[j] = (*y)[j] + (*y)[N - j];
        }
    }
    F[0] = x[0];
    G[0] = y ? (*y)[0] : 0.0;
    const bool even = N % 2 == 0;
    const double xh = even ? x[h] : 0, yh = even && y ? (*y)[h] : 0;
    const int64_t q = !y ? h + 1 : N;
    re->assign(N, 0.0);
    im->assign(N, 0.0);
    for (int64_t f = 0; f < q; ++f) {
        double r = F[0], i = G[0], c = 1;
        int64_t p = 0;
        if (y) {
            for (int64_t j = 1; j <= h; ++j) {
                p += f;
                if (p > N - 1) p -= N;
                c = C[p];
                const double sn = S[p];
                const double dr = F[j] * c - G[N - j] * sn;
                const double di = F[N - j] * sn + G[j] * c;
                r = r + dr;
                i = i + di;
            }
        } else {
            for (int64_t j = 1; j <= h; ++j) {
                p += f;
                if (p > N - 1) p -= N;
                c = C[p];
                r = r + F[j] * c;
                i = i + F[N - j] * S[p];
            }
        }
        if (even) {
            r = r - xh * c;
            if (y) i = i - yh * c;
        }
        (*re)[f] = r;
        (*im)[f] = i;
    }
    for (int64_t f = q; f < N; ++f) {
        (*re)[f] = (*re)[N - f];
        (*im)[f] = -(*im)[N - f];
    }
    double sum = 0;
    for (int64_t f = 0; f < N; ++f) sum += (*re)[f] + (*im)[f];
    return sum;
}

#if KORVA_BENCH_FFTW
// The best of runs FFTW executions of a planned transform of n points.
double fftw_time(int64_t n, int runs)
{
    fftw_complex *in = fftw_alloc_complex(n), *out = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(n), in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    bench_uniform u;
    for (int64_t k = 0; k < n; ++k) {
        in[k][0] = u();
        in[k][1] = u();
    }
    const double t = best_time(runs, [&] { fftw_execute(plan); });
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return t;
}
#endif

}  // namespace

int main()
{
    constexpr int64_t N = 65536;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, ST_DOUBLE, "t", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "y", "%9.0g");
    bench_uniform u;
    std::vector<double> x(N), y(N);
    for (int64_t o = 1; o <= N; ++o) {
        x[o - 1] = u();
        y[o - 1] = u();
        dsa_put_double(s, 1, static_cast<uint64_t>(o), static_cast<double>(o));
        dsa_put_double(s, 2, static_cast<uint64_t>(o), x[o - 1]);
        dsa_put_double(s, 3, static_cast<uint64_t>(o), y[o - 1]);
    }
    s->srt[0] = 1;
    s->srt[1] = 0;
    dsa_mirror_load(s);
    char_set("_dta", "_TStvar", "t");
    const uint32_t keep = s->K;
    interp.committed_vars = static_cast<int32_t>(keep);
    set_processors(1);

    std::vector<double> re, im;
    struct job {
        const char *what, *line;
        bool complex;
    } jobs[] = {{"fft x, 65,536 points", "fft x, gen(re im)", false},
                {"fft x y, 65,536 points", "fft x y, gen(re im)", true}};
    for (const job &j : jobs) {
        const double ours = timed(j.line);
        if (ours < 0) return 1;
        // The command's results must be the hand-written loop's, bit for bit.
        const auto t0 = std::chrono::steady_clock::now();
        plain_direct(x, j.complex ? &y : nullptr, &re, &im);
        const double plain = seconds_since(t0);
        int64_t differ = 0;
        for (int64_t o = 1; o <= N; ++o)
            if (dsa_get_double(s, 4, static_cast<uint64_t>(o)) != re[o - 1] ||
                dsa_get_double(s, 5, static_cast<uint64_t>(o)) != im[o - 1])
                ++differ;
        dsa_drop_vars_after(s, keep, 0);
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(keep);
        print_ratio(j.what, ours, plain, "plain-array loop");
        if (differ) std::printf("  %lld frequencies differ from the plain-array loop\n", static_cast<long long>(differ));
#if KORVA_BENCH_FFTW
        const double fw = fftw_time(N, 5);
        std::printf("  FFTW, 65,536 points (complex):     %10.6f s   the command takes %.0fx as long\n", fw, ours / fw);
#endif
    }
#if KORVA_BENCH_FFTW
    std::printf("FFTW, 4,194,304 points (complex):   %10.6f s   (the direct sums would take hours)\n",
                fftw_time(int64_t{1} << 22, 3));
#else
    std::printf("FFTW not found: no reference figures\n");
#endif
    return 0;
}
