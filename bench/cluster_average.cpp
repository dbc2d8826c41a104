// Benchmark of the pairwise hierarchical engine:
//   _cluster x1-x10, L2 average idvar() ordvar() hgtvar() phtvar()
//   on N observations of 10 doubles (N the first argument, 5,000 unless
//   given) with processors 1 and 8, against scipy's
//   linkage(pdist(X), 'average') on the same values, rounds interleaved
//   (korva 1, korva 8, scipy), best of the rounds (the second argument, 3
//   unless given). The sorted heights must agree with scipy's, and the two
//   thread counts must give the same order, heights and steps. Target: at
//   most 2 times scipy at processors 1, and processors 8 no slower than 1.
//   With KORVA_BENCH_DUMP set to a file name, the order, heights (as %a)
//   and steps of both thread counts are written there, for byte
//   comparisons of builds.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_cluster.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/cluster/cluster_data.h"

namespace {

constexpr int P = 10;

// One timing of scipy on the CSV file; its heights, sorted, go to
// csv + ".h". Negative when python or scipy is missing.
double scipy_time(const std::string &csv)
{
    const std::string script =
        "/usr/bin/python3 -c \"import time, numpy as np\n"
        "from scipy.cluster.hierarchy import linkage\nfrom scipy.spatial.distance import pdist\n"
        "X = np.loadtxt('" + csv + "', delimiter=',')\nt = time.time()\n"
        "Z = linkage(pdist(X), 'average')\nt = time.time() - t\n"
        "print('%.6f' % t)\n"
        "np.savetxt('" + csv + ".h', np.sort(Z[:, 2]))\"";
    FILE *py = popen(script.c_str(), "r");
    double st = -1;
    if (!py || std::fscanf(py, "%lf", &st) != 1) st = -1;
    if (py) pclose(py);
    return st;
}

}  // namespace

int main(int argc, char **argv)
{
    const int64_t N = argc > 1 ? std::atoll(argv[1]) : 5000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    bench_print_load();
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    const std::string csv = "/tmp/korva_bench_average_" + std::to_string(getpid()) + ".csv";
    if (!bench_cluster_data(s, N, P, csv)) return 1;
    if (!bench_cluster_syntax_ready()) return 1;
    const uint32_t base = static_cast<uint32_t>(s->K);
    interp.committed_vars = static_cast<int32_t>(base);
    const std::string line = "_cluster x1-x10, L2 average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)";
    double best[2] = {1e30, 1e30}, sbest = 1e30;
    std::vector<double> ord[2], hgt[2], pht[2];
    const int procs[2] = {1, 8};
    bool scipy = true;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            set_processors(procs[k]);
            const double t = timed(line);
            if (t < 0) return 1;
            best[k] = std::min(best[k], t);
            // id, ord, pht, hgt follow the data.
            ord[k].clear(), hgt[k].clear(), pht[k].clear();
            for (int64_t i = 1; i <= N; ++i) {
                ord[k].push_back(cl_value(static_cast<int>(base) + 2, i));
                pht[k].push_back(cl_value(static_cast<int>(base) + 3, i));
                hgt[k].push_back(cl_value(static_cast<int>(base) + 4, i));
            }
            dsa_drop_vars_after(s, base, 0);
            dsa_mirror_load(s);
            interp.committed_vars = static_cast<int32_t>(base);
        }
        if (scipy) {
            const double st = scipy_time(csv);
            if (st < 0) scipy = false;
            else sbest = std::min(sbest, st);
        }
    }
    set_processors(1);
    if (const char *dump = std::getenv("KORVA_BENCH_DUMP")) {
        if (FILE *f = std::fopen(dump, "w")) {
            for (int k = 0; k < 2; ++k)
                for (int64_t i = 0; i < N; ++i)
                    std::fprintf(f, "%d %lld %.17g %a %.17g\n", procs[k], static_cast<long long>(i + 1),
                                 ord[k][static_cast<size_t>(i)], hgt[k][static_cast<size_t>(i)],
                                 pht[k][static_cast<size_t>(i)]);
            std::fclose(f);
        }
    }
    std::printf("average linkage, L2, %lld observations of %d doubles, best of %d interleaved rounds\n",
                static_cast<long long>(N), P, rounds);
    std::printf("  korva, processors 1         %8.3f s\n", best[0]);
    std::printf("  korva, processors 8         %8.3f s   speed-up %.2f (target: no slower than 1)\n", best[1],
                best[0] / best[1]);
    std::printf("  order, heights and steps identical on 1 and 8 threads: %s\n",
                ord[0] == ord[1] && hgt[0] == hgt[1] && pht[0] == pht[1] ? "yes" : "NO");
    std::fflush(stdout);
    if (!scipy) {
        std::printf("  scipy not available\n");
        std::remove(csv.c_str());
        dsa_destroy(s);
        return 0;
    }
    std::vector<double> h(hgt[0].begin(), hgt[0].end() - 1);
    std::sort(h.begin(), h.end());
    const double worst = bench_cluster_height_gap(csv, h, N);
    print_ratio("  processors 1 against scipy", best[0], sbest, "scipy linkage+pdist");
    print_ratio("  processors 8 against scipy", best[1], sbest, "scipy linkage+pdist");
    std::printf("  target: processors 1 at most 2 times scipy\n");
    std::printf("  largest relative height difference %.3g\n", worst);
    dsa_destroy(s);
    return 0;
}
