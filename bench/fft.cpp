// Benchmark of the fft command: the direct discrete Fourier transform of a
// real and of a complex series of 65,536 points (262,144 with the argument
// 18), at 1 and at 8 processors, against a hand-written loop of the same
// direct sums (same tables, folding, operation order) over plain arrays on
// as many threads, in the same run, rounds interleaved, best of three
// (targets: at most 3x the loop, since the command keeps its tables in
// dataset variables; at least 6x faster at 8 processors than at 1); FFTW's
// time at that size, and at 2^22 points (where the direct sums would take
// hours) for FFTW alone, as reference figures.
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
                    std::vector<double> *im, int nt)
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
    bench_omp_for(nt, q, 64, [&](int, int64_t f) {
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
    });
    for (int64_t f = q; f < N; ++f) {
        (*re)[f] = (*re)[N - f];
        (*im)[f] = -(*im)[N - f];
    }
    double sum = 0;
    for (int64_t f = 0; f < N; ++f) sum += (*re)[f] + (*im)[f];
    return sum;
}

// FNV-1a over the bytes of the two output variables (4 and 5), observation
// by observation: equal digests before and after a change of the command
// show that it keeps every bit.
uint64_t output_digest(dsa_store *s, int64_t N)
{
    uint64_t d = 1469598103934665603ULL;
    for (int64_t o = 1; o <= N; ++o)
        for (int v = 4; v <= 5; ++v) {
            const double x = dsa_get_double(s, v, static_cast<uint64_t>(o));
            unsigned char b[sizeof x];
            std::memcpy(b, &x, sizeof x);
            for (unsigned char c : b) d = (d ^ c) * 1099511628211ULL;
        }
    return d;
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

int main(int argc, char **argv)
{
    const int64_t N = argc > 1 && std::strcmp(argv[1], "18") == 0 ? int64_t{1} << 18 : int64_t{1} << 16;
    bench_print_load();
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

    std::vector<double> re, im;
    int64_t differ_all = 0;
    struct job {
        const char *what;
        bool complex;
    } jobs[] = {{"fft x", false}, {"fft x y", true}};
    for (const job &j : jobs) {
        const std::string line = std::string(j.what) + ", gen(re im)";
        double ours[2] = {1e30, 1e30}, plain[2] = {1e30, 1e30};
        int64_t differ = 0;
        uint64_t digest = 0;
        for (int round = 0; round < 3; ++round) {
            for (int k = 0; k < 2; ++k) {
                const int nt = k == 0 ? 1 : 8;
                set_processors(nt);
                const double t = timed(line);
                if (t < 0) return 1;
                ours[k] = std::min(ours[k], t);
                // The command's results must be the hand-written loop's, bit
                // for bit, at every processors setting.
                const auto t0 = std::chrono::steady_clock::now();
                plain_direct(x, j.complex ? &y : nullptr, &re, &im, nt);
                plain[k] = std::min(plain[k], seconds_since(t0));
                for (int64_t o = 1; o <= N; ++o)
                    if (dsa_get_double(s, 4, static_cast<uint64_t>(o)) != re[o - 1] ||
                        dsa_get_double(s, 5, static_cast<uint64_t>(o)) != im[o - 1])
                        ++differ;
                digest = output_digest(s, N);
                dsa_drop_vars_after(s, keep, 0);
                dsa_mirror_load(s);
                interp.committed_vars = static_cast<int32_t>(keep);
            }
        }
        for (int k = 0; k < 2; ++k) {
            const std::string what = std::string(j.what) + ", " + std::to_string(N) + (k ? " at 8" : " at 1");
            print_ratio(what.c_str(), ours[k], plain[k], k ? "loop, 8 threads" : "loop, 1 thread");
        }
        std::printf("  8 processors against 1: %.2fx faster (target at least 6x)\n", ours[0] / ours[1]);
        std::printf("  digest of the outputs' bytes: %016llx\n", static_cast<unsigned long long>(digest));
        if (differ) std::printf("  %lld frequencies differ from the plain-array loop\n", static_cast<long long>(differ));
        differ_all += differ;
#if KORVA_BENCH_FFTW
        const double fw = fftw_time(N, 5);
        std::printf("  FFTW, %lld points (complex):  %10.6f s   the command at 8 takes %.0fx as long\n",
                    static_cast<long long>(N), fw, ours[1] / fw);
#endif
    }
#if KORVA_BENCH_FFTW
    std::printf("FFTW, 4,194,304 points (complex):   %10.6f s   (the direct sums would take hours)\n",
                fftw_time(int64_t{1} << 22, 3));
#else
    std::printf("FFTW not found: no reference figures\n");
#endif
    // Any output that is not the plain loop's, bit for bit, fails the run.
    return differ_all ? 1 : 0;
}
