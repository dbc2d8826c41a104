// Benchmark of the pairwise hierarchical engine:
//   _cluster x1-x10, L2 average idvar() ordvar() hgtvar() phtvar()
//   on 2,000 observations of 10 doubles with processors 1 and 8 (the merge
//   loop scans the whole triangle at every step, so its work is cubic),
//   against scipy's linkage(pdist(X), 'average') on the same values in the
//   same run (the sorted heights must agree). The two thread counts must
//   give the same order and heights.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_cluster.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/cluster/cluster_data.h"

namespace {

constexpr int64_t N = 2000;
constexpr int P = 10;

}  // namespace

int main()
{
    bench_print_load();
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    const std::string csv = "/tmp/korva_bench_average_" + std::to_string(getpid()) + ".csv";
    if (!bench_cluster_data(s, N, P, csv)) return 1;
    const uint32_t base = static_cast<uint32_t>(s->K);
    interp.committed_vars = static_cast<int32_t>(base);
    const std::string line = "_cluster x1-x10, L2 average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)";
    double t[2] = {0, 0};
    std::vector<double> ord[2], hgt[2];
    const int procs[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
        set_processors(procs[k]);
        t[k] = timed(line);
        if (t[k] < 0) return 1;
        // id, ord, pht, hgt follow the data.
        for (int64_t i = 1; i <= N; ++i) {
            ord[k].push_back(cl_value(static_cast<int>(base) + 2, i));
            hgt[k].push_back(cl_value(static_cast<int>(base) + 4, i));
        }
        dsa_drop_vars_after(s, base, 0);
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(base);
    }
    set_processors(1);
    std::printf("average linkage, L2, %lld observations of %d doubles\n", static_cast<long long>(N), P);
    std::printf("  korva, processors 1         %8.3f s\n", t[0]);
    std::printf("  korva, processors 8         %8.3f s   speed-up %.2f\n", t[1], t[0] / t[1]);
    std::printf("  order and heights identical on 1 and 8 threads: %s\n",
                ord[0] == ord[1] && hgt[0] == hgt[1] ? "yes" : "NO");
    std::fflush(stdout);

    const std::string script =
        "/usr/bin/python3 -c \"import time, numpy as np\n"
        "from scipy.cluster.hierarchy import linkage\nfrom scipy.spatial.distance import pdist\n"
        "X = np.loadtxt('" + csv + "', delimiter=',')\nt = time.time()\n"
        "Z = linkage(pdist(X), 'average')\nt = time.time() - t\n"
        "print('%.6f' % t)\n"
        "np.savetxt('" + csv + ".h', np.sort(Z[:, 2]))\"";
    FILE *py = popen(script.c_str(), "r");
    double st = 0;
    if (!py || std::fscanf(py, "%lf", &st) != 1) {
        std::printf("  scipy not available\n");
        if (py) pclose(py);
        std::remove(csv.c_str());
        return 0;
    }
    pclose(py);
    std::vector<double> h(hgt[0].begin(), hgt[0].end() - 1);
    std::sort(h.begin(), h.end());
    const double worst = bench_cluster_height_gap(csv, h, N);
    print_ratio("  against scipy (processors 8)", t[1], st, "scipy linkage+pdist");
    std::printf("  largest relative height difference %.3g\n", worst);
    dsa_destroy(s);
    return 0;
}
