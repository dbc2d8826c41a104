// Benchmark of k-means, k-medians and computemeasures through the command
// dispatcher:
//   _cluster x1-x10 if _n <= 1e6, L2 kmeans(8) means generate(g)
//   iterate(I) (I the second argument, 30 unless given) on 1,000,000
//   overlapping observations of 10 doubles that do not settle within I
//   passes, processors 1 and 8 in interleaved rounds, against the
//   hand-written Lloyd loop and R's kmeans(algorithm = "Lloyd") from the
//   same starts in the same run; per pass, target at most R at processors
//   1 and at most 18 ms at processors 8 (with KORVA_BENCH_DUMP set to a
//   file name, the assignments and centres, as %a, of both thread counts
//   are written there for byte comparisons of builds);
//   _cluster x1-x10 if _n <= 1e6, L2 kmeans(10) means generate(g)
//   iterate(20) on 1,000,000 observations of 10 doubles plus 10 centre
//   observations, processors 1 and 8, against a hand-written Lloyd loop
//   over 10 plain double columns from the same centres, with the same tie
//   rule and compensated means (the assignments must be equal);
//   the same with L1 and medians, processors 1 and 8;
//   _cluster ..., L2 computemeasures over 10,000,000 observations of 5
//   doubles, processors 1 and 8, against a hand-written loop.
// Prints times and ratios. The first argument chooses the parts: "k8"
// (the first), "kmeans" (the second and third), "measures" (the last) or
// "all" (the default).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_cluster.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/interp/core/neumaier.h"

namespace {

constexpr int64_t N = 1000000;
constexpr int P = 10;
int K = 10, ITER = 20;

// Lloyd's iteration over column arrays: nearest centre by the sum of
// squares (lowest centre on ties, unless the current one or an equal
// centre ties), then compensated means; at most ITER passes (*passes: the
// passes made).
std::vector<int> hand_lloyd(const std::vector<std::vector<double>> &x, std::vector<double> c /* K x P */,
                            int *passes = nullptr, std::vector<double> *centres = nullptr)
{
    std::vector<int> g(static_cast<size_t>(N), 0);
    std::vector<double> row(P);
    for (int it = 0; it < ITER; ++it) {
        bool moved = false;
        for (int64_t i = 0; i < N; ++i) {
            for (int j = 0; j < P; ++j) row[j] = x[j][static_cast<size_t>(i)];
            const int cur = g[static_cast<size_t>(i)];
            double best = 0x1p1023;
            int m = 0;
            for (int k = 1; k <= K; ++k) {
                const double *ck = &c[static_cast<size_t>((k - 1) * P)];
                double d = 0;
                for (int j = 0; j < P; ++j) {
                    const double t = ck[j] - row[j];
                    d += t * t;
                }
                if (best > d) {
                    m = k;
                    best = d;
                } else if (d == best && (k == cur || std::equal(row.begin(), row.end(), ck))) {
                    m = k;
                }
            }
            if (m != cur) moved = true;
            g[static_cast<size_t>(i)] = m;
        }
        for (int j = 0; j < P; ++j) {
            std::vector<double> s(K + 1, 0.0), comp(K + 1, 0.0);
            std::vector<int64_t> n(K + 1, 0);
            for (int64_t i = 0; i < N; ++i) {
                const int k = g[static_cast<size_t>(i)];
                neumaier_add(s[k], comp[k], x[j][static_cast<size_t>(i)]);
                n[k] += 1;
            }
            for (int k = 1; k <= K; ++k) c[static_cast<size_t>((k - 1) * P + j)] = (comp[k] + s[k]) / double(n[k]);
        }
        if (passes) *passes = it + 1;
        if (!moved) break;
    }
    if (centres) *centres = c;
    return g;
}

void put_centres(dsa_store *s, const std::vector<double> &c)
{
    for (int k = 0; k < K; ++k)
        for (int j = 0; j < P; ++j) dsa_put_double(s, j + 1, static_cast<uint64_t>(N + 1 + k), c[k * P + j]);
}

double run_kmeans(dsa_store *s, const std::vector<double> &start, const std::string &line, int procs,
                  std::vector<int> *g, int runs = 3, std::vector<double> *centres = nullptr)
{
    set_processors(procs);
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        put_centres(s, start);
        const double t = timed(line);
        if (t < 0) return t;
        best = std::min(best, t);
        if (g) {
            g->assign(static_cast<size_t>(N), 0);
            for (int64_t i = 0; i < N; ++i)
                (*g)[static_cast<size_t>(i)] = dsa_get_long(s, P + 1, static_cast<uint64_t>(i + 1));
        }
        if (centres) {
            centres->assign(static_cast<size_t>(K * P), 0.0);
            for (int k = 0; k < K; ++k)
                for (int j = 0; j < P; ++j)
                    (*centres)[static_cast<size_t>(k * P + j)] =
                        dsa_get_double(s, j + 1, static_cast<uint64_t>(N + 1 + k));
        }
        dsa_drop_vars_after(s, P, 0);
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(s->K);
    }
    return best;
}

// R's Lloyd k-means from the same starts on the values written as raw
// doubles (column by column) to bin, the centres to bin + ".c": the time of
// kmeans() alone and its passes; negative when R is missing.
double r_lloyd(const std::string &bin, int *passes)
{
    const std::string script = "Rscript -e \"X <- matrix(readBin('" + bin + "', 'double', " + std::to_string(N * P) +
                               "), ncol = " + std::to_string(P) + "); C <- matrix(readBin('" + bin +
                               ".c', 'double', " + std::to_string(K * P) + "), ncol = " + std::to_string(P) +
                               "); t <- system.time(km <- suppressWarnings(kmeans(X, C, iter.max = " +
                               std::to_string(ITER) +
                               ", algorithm = 'Lloyd')))[['elapsed']]; cat(sprintf('%.6f %d', t, km\\$iter))\" "
                               "2>/dev/null";
    FILE *r = popen(script.c_str(), "r");
    double t = -1;
    if (!r || std::fscanf(r, "%lf %d", &t, passes) != 2) t = -1;
    if (r) pclose(r);
    // R counts one more than iter.max when the passes did not settle.
    if (*passes > ITER) *passes = ITER;
    return t;
}

// The row of 8 clusters: interleaved rounds of processors 1, 8 and R.
int kmeans8_part(int iterations)
{
    K = 8;
    ITER = iterations;
    dsa_store *s = bench_store_start(N + K);
    if (!s) return 1;
    std::vector<std::vector<double>> cols(P, std::vector<double>(static_cast<size_t>(N)));
    for (int j = 0; j < P; ++j) dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(j + 1)).c_str(), "%9.0g");
    // Eight groups whose spreads overlap, so that the passes keep moving
    // observations.
    bench_uniform u;
    for (int64_t i = 0; i < N; ++i) {
        const int grp = static_cast<int>(i % K);
        for (int j = 0; j < P; ++j) {
            const double v = ((grp * 5 + j * 3) % 8) * 0.35 + (u() + u() + u()) * 1.5;
            cols[j][static_cast<size_t>(i)] = v;
            dsa_put_double(s, j + 1, static_cast<uint64_t>(i + 1), v);
        }
    }
    std::vector<double> start(static_cast<size_t>(K * P));
    for (int k = 0; k < K; ++k)
        for (int j = 0; j < P; ++j) start[static_cast<size_t>(k * P + j)] = cols[j][static_cast<size_t>(k * 1009 + k)];
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);

    const std::string bin = "/tmp/korva_bench_kmeans_" + std::to_string(getpid()) + ".bin";
    bool have_r = false;
    if (FILE *f = std::fopen(bin.c_str(), "wb")) {
        for (int j = 0; j < P; ++j) std::fwrite(cols[j].data(), sizeof(double), static_cast<size_t>(N), f);
        std::fclose(f);
        if (FILE *c = std::fopen((bin + ".c").c_str(), "wb")) {
            for (int j = 0; j < P; ++j)
                for (int k = 0; k < K; ++k) std::fwrite(&start[static_cast<size_t>(k * P + j)], sizeof(double), 1, c);
            std::fclose(c);
            have_r = true;
        }
    }
    int hand_passes = 0;
    std::vector<double> hand_centres;
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<int> hg = hand_lloyd(cols, start, &hand_passes, &hand_centres);
    const double hand = seconds_since(t0);
    const std::string line = "_cluster x1-x10 if _n <= 1e6, L2 kmeans(8) means generate(g) iterate(" +
                             std::to_string(ITER) + ")";
    std::vector<int> g1, g8;
    std::vector<double> c1, c8;
    double t1 = 1e30, t8 = 1e30, tr = 1e30;
    int r_passes = 0;
    for (int round = 0; round < 3; ++round) {
        t1 = std::min(t1, run_kmeans(s, start, line, 1, &g1, 1, &c1));
        t8 = std::min(t8, run_kmeans(s, start, line, 8, &g8, 1, &c8));
        if (have_r) {
            const double t = r_lloyd(bin, &r_passes);
            if (t < 0) have_r = false;
            else tr = std::min(tr, t);
        }
    }
    std::remove(bin.c_str());
    std::remove((bin + ".c").c_str());
    if (const char *dump = std::getenv("KORVA_BENCH_DUMP")) {
        if (FILE *f = std::fopen(dump, "w")) {
            for (int k = 0; k < K * P; ++k)
                std::fprintf(f, "c %d %a %a\n", k, c1[static_cast<size_t>(k)], c8[static_cast<size_t>(k)]);
            for (int64_t i = 0; i < N; ++i)
                std::fprintf(f, "g %d %d\n", g1[static_cast<size_t>(i)], g8[static_cast<size_t>(i)]);
            std::fclose(f);
        }
    }
    const double pass = ITER;
    std::printf("k-means, L2, 8 clusters, %d passes, %lld observations of %d doubles, best of 3 interleaved rounds\n",
                ITER, static_cast<long long>(N), P);
    std::printf("  hand-written Lloyd loop    %8.3f s   %7.1f ms a pass (%d passes)\n", hand,
                1e3 * hand / hand_passes, hand_passes);
    std::printf("  processors 1               %8.3f s   %7.1f ms a pass   ratio to the loop %.2f\n", t1,
                1e3 * t1 / pass, (t1 / pass) / (hand / hand_passes));
    std::printf("  processors 8               %8.3f s   %7.1f ms a pass   speed-up over 1 %.2f (target at most 18 ms)\n",
                t8, 1e3 * t8 / pass, t1 / t8);
    if (have_r) {
        std::printf("  R kmeans Lloyd             %8.3f s   %7.1f ms a pass (%d passes)\n", tr, 1e3 * tr / r_passes,
                    r_passes);
        std::printf("  processors 1 against R, per pass: ratio %.2f (target at most 1)\n",
                    (t1 / pass) / (tr / r_passes));
    } else {
        std::printf("  R not available\n");
    }
    std::printf("  assignments equal to the loop's: %s (1 thread), %s (8 threads); centres %s (1 thread)\n",
                g1 == hg ? "yes" : "NO", g8 == hg ? "yes" : "NO", c1 == hand_centres ? "equal" : "DIFFER");
    std::fflush(stdout);
    dsa_destroy(s);
    return 0;
}

int kmeans_part()
{
    K = 10;
    ITER = 20;
    dsa_store *s = bench_store_start(N + K);
    if (!s) return 1;
    std::vector<std::vector<double>> cols(P, std::vector<double>(static_cast<size_t>(N)));
    for (int j = 0; j < P; ++j) dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(j + 1)).c_str(), "%9.0g");
    // Ten groups around centres spread over the space.
    bench_uniform u;
    for (int64_t i = 0; i < N; ++i) {
        const int grp = static_cast<int>(i % K);
        for (int j = 0; j < P; ++j) {
            const double v = ((grp * 7 + j * 3) % 10) * 2.0 + (u() + u() + u()) * 1.5;
            cols[j][static_cast<size_t>(i)] = v;
            dsa_put_double(s, j + 1, static_cast<uint64_t>(i + 1), v);
        }
    }
    std::vector<double> start(static_cast<size_t>(K * P));
    for (int k = 0; k < K; ++k)
        for (int j = 0; j < P; ++j) start[k * P + j] = cols[j][static_cast<size_t>(k * 1009 + k)];
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);

    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<int> hg = hand_lloyd(cols, start);
    const double base = seconds_since(t0);
    const std::string means = "_cluster x1-x10 if _n <= 1e6, L2 kmeans(10) means generate(g) iterate(20)";
    std::vector<int> g1, g8;
    const double m1 = run_kmeans(s, start, means, 1, &g1);
    const double m8 = run_kmeans(s, start, means, 8, &g8);
    std::printf("k-means, L2, 10 clusters, 20 iterations, %lld observations of %d doubles\n",
                static_cast<long long>(N), P);
    std::printf("  hand-written Lloyd loop    %8.3f s\n", base);
    std::printf("  processors 1               %8.3f s   ratio to the loop %.2f (target at most 4)\n", m1, m1 / base);
    std::printf("  processors 8               %8.3f s   speed-up over 1 %.2f (target at least 5)\n", m8, m1 / m8);
    std::printf("  assignments equal to the loop's: %s (1 thread), %s (8 threads)\n", g1 == hg ? "yes" : "NO",
                g8 == hg ? "yes" : "NO");
    std::fflush(stdout);

    const std::string medians = "_cluster x1-x10 if _n <= 1e6, L1 kmeans(10) medians generate(g) iterate(20)";
    // One run each: every iteration orders the observations by each
    // variable.
    const double d1 = run_kmeans(s, start, medians, 1, nullptr, 1);
    const double d8 = run_kmeans(s, start, medians, 8, nullptr, 1);
    std::printf("k-medians, L1, 10 clusters, 20 iterations (one run each)\n");
    std::printf("  processors 1               %8.3f s\n", d1);
    std::printf("  processors 8               %8.3f s   speed-up over 1 %.2f\n", d8, d1 / d8);
    dsa_destroy(s);
    return 0;
}

int measures_part()
{
    constexpr int64_t M = 10000000;
    constexpr int Q = 5;
    dsa_store *s = bench_store_start(M);
    if (!s) return 1;
    std::vector<std::vector<double>> cols(Q, std::vector<double>(static_cast<size_t>(M)));
    bench_uniform u;
    for (int j = 0; j < Q; ++j) {
        dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(j + 1)).c_str(), "%9.0g");
        for (int64_t i = 0; i < M; ++i) {
            const double v = u() * 100;
            cols[j][static_cast<size_t>(i)] = v;
            dsa_put_double(s, j + 1, static_cast<uint64_t>(i + 1), v);
        }
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    std::vector<double> out(static_cast<size_t>(M));
    const double base = best_time(3, [&] {
        for (int64_t i = 0; i < M; ++i) {
            double S = 0;
            for (int j = 0; j < Q; ++j) {
                const double d = cols[j][0] - cols[j][static_cast<size_t>(i)];
                S += d * d;
            }
            out[static_cast<size_t>(i)] = std::sqrt(S);
        }
    });
    const std::string line = "_cluster x1-x5, L2 computemeasures compare(1) generate(d)";
    set_processors(1);
    const double c1 = best_of(line, s, Q);
    set_processors(8);
    const double c8 = best_of(line, s, Q);
    std::printf("computemeasures, L2, %lld observations of %d doubles (check %g)\n", static_cast<long long>(M), Q,
                out[static_cast<size_t>(M / 2)]);
    std::printf("  hand-written loop          %8.3f s\n", base);
    std::printf("  processors 1               %8.3f s   ratio to the loop %.2f\n", c1, c1 / base);
    std::printf("  processors 8               %8.3f s   speed-up over 1 %.2f\n", c8, c1 / c8);
    dsa_destroy(s);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    const char *part = argc > 1 ? argv[1] : "all";
    const int iterations = argc > 2 ? std::atoi(argv[2]) : 30;
    const bool all = std::strcmp(part, "all") == 0;
    bench_print_load();
    if (!bench_cluster_syntax_ready()) return 1;
    if (all || std::strcmp(part, "k8") == 0)
        if (int rc = kmeans8_part(iterations > 0 ? iterations : 30)) return rc;
    if (all || std::strcmp(part, "kmeans") == 0)
        if (int rc = kmeans_part()) return rc;
    if (all || std::strcmp(part, "measures") == 0) return measures_part();
    return 0;
}
