// Benchmark of single linkage without a pairwise matrix:
//   _cluster x1-x10, L2 single idvar() ordvar() hgtvar() pivar() lamvar()
//   on 20,000 observations of 10 doubles, against scipy's
//   linkage(pdist(X), 'single') on the same values in the same run (the
//   sorted heights must agree). Prints times and peak resident memory.
#include <sys/resource.h>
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

namespace {

constexpr int64_t N = 20000;
constexpr int P = 10;

// Linux gives ru_maxrss in kilobytes, hence the division. It is a high-water mark for the whole
// process and never falls, so a later reading includes earlier peaks.
long peak_rss_mb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

}  // namespace

int main()
{
    bench_print_load();
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    const std::string csv = "/tmp/korva_bench_slink_" + std::to_string(getpid()) + ".csv";
    if (!bench_cluster_data(s, N, P, csv)) return 1;
    if (!bench_cluster_syntax_ready()) return 1;
    interp.committed_vars = static_cast<int32_t>(s->K);
    // Read once the data are loaded, so that the memory of the setup can be told from what the
    // command adds.
    const long rss0 = peak_rss_mb();
    const double t = timed("_cluster x1-x10, L2 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)");
    if (t < 0) return 1;
    std::vector<double> h;
    // K is read after the command has added its five variables: with 10 before it, K is 15 and hgt
    // is variable 13.
    const int hv = static_cast<int>(s->K) - 2;  // hgt, before pi and lam
    // N observations merge N - 1 times, so the last observation's hgt is left out and 19,999
    // heights remain, as many as scipy's rows.
    for (int64_t i = 1; i < N; ++i) h.push_back(dsa_get_double(s, hv, static_cast<uint64_t>(i)));
    std::sort(h.begin(), h.end());
    std::printf("single linkage, L2, %lld observations of %d doubles\n", static_cast<long long>(N), P);
    std::printf("  korva                      %8.3f s   peak RSS %ld MB (%ld MB before the command)\n", t,
                peak_rss_mb(), rss0);
    std::fflush(stdout);

    // The clock starts after loadtxt, so reading the CSV is not timed, though its memory counts in
    // the peak.
    const std::string script =
        "/usr/bin/python3 -c \"import time, resource, numpy as np\n"
        "from scipy.cluster.hierarchy import linkage\nfrom scipy.spatial.distance import pdist\n"
        "X = np.loadtxt('" + csv + "', delimiter=',')\nt = time.time()\n"
        "Z = linkage(pdist(X), 'single')\nt = time.time() - t\n"
        "print('%.6f %d' % (t, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024))\n"
        "np.savetxt('" + csv + ".h', np.sort(Z[:, 2]))\"";
    FILE *py = popen(script.c_str(), "r");
    double st = 0;
    long srss = 0;
    // A failed import prints no numbers, so fewer than two are read; the run still ends with 0.
    if (!py || std::fscanf(py, "%lf %ld", &st, &srss) != 2) {
        std::printf("  scipy not available\n");
        if (py) pclose(py);
        return 0;
    }
    // pclose waits for python to exit. The script saves the heights after printing, so the
    // comparison must come after this.
    pclose(py);
    const double worst = bench_cluster_height_gap(csv, h, N);
    print_ratio("  against scipy", t, st, "scipy linkage+pdist");
    std::printf("  scipy peak RSS %ld MB; largest relative height difference %.3g\n", srss, worst);
    dsa_destroy(s);
    return 0;
}
