// Benchmark of the stripes of a 1 x 10,000 matrix (matsize 11000): naming
// its columns with matrix colnames, reading them back with : colfullnames,
// and finding elements by name against a strcmp scan of the same names.
// Prints times and ratios.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"

// Runs setup, naming, reading back and lookups in that order, since each step works on the matrix
// or names left by the one before. Returns 1 when a step fails or when the two searches disagree.
int main()
{
    const int K = 10000;
    if (!bench_store_start(1)) return 1;
    // Set before the matrix is stored, and above K, so that 10,000 columns fit the limit.
    ksettings.matsize = 11000;
    std::vector<double> row(K, 1.0);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_store("A", MAT_FULL, row.data(), K, 0, 0, 0, K - 1)) return 1;
    if (ms_set_default_both("A", MAT_CLASS_GLOBAL)) return 1;

    std::vector<std::string> names;
    std::string line = "matrix colnames A =";
    // Counts from 1 while the vector counts from 0: names[0] is "x1" and names[9999] is "x10000".
    for (int i = 1; i <= K; ++i) {
        names.push_back("x" + std::to_string(i));
        line += " " + names.back();
    }
    const double build = timed(line);
    // A negative time means the command failed.
    if (build < 0) return 1;
    const double read = timed("local c : colfullnames A");
    if (read < 0) return 1;
    const char *c = mac_value("_c");
    // A null macro value is reported as 0 bytes and does not stop the run.
    const size_t len = c ? std::strlen(c) : 0;

    // Lookups of names spread over the stripe.
    std::mt19937 rng(12345);
    // The fixed seed gives the same 200 draws in each run; a name may be drawn twice.
    std::vector<std::string> wanted;
    for (int i = 0; i < 200; ++i) wanted.push_back(names[rng() % K]);
    const ms_stripe *ms = ms_find_stripe("A", 11);
    // One descriptor serves all the lookups, so its allocation and release stay outside the timed
    // span.
    ms_eldesc *work = ms_desc_new();
    parse_ctx ctx{};
    long found = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (const auto &w : wanted) {
        int idx = -1;
        // Summing the positions gives a value to check against the scan; a lookup returning
        // nonzero adds nothing.
        if (ms_find(&ctx, ms, -1, w.c_str(), 2, 1, &idx, work) == 0) found += idx;
    }
    const double lookups = seconds_since(t0);
    ms_desc_free(work);
    long scanned = 0;
    t0 = std::chrono::steady_clock::now();
    for (int rep = 0; rep < 20; ++rep)
        for (const auto &w : wanted) {
            // The cost grows with the position: "x1" takes one strcmp, "x10000" takes 10,000.
            for (int i = 0; i < K; ++i)
                if (std::strcmp(names[i].c_str(), w.c_str()) == 0) {
                    scanned += i;
                    break;
                }
        }
    const double scan = seconds_since(t0) / 20;
    // Each of the 20 passes adds the same sum, so the division is exact: "x3" sits at index 2,
    // adds 40 in all and counts as 2.
    if (scanned / 20 != found) {
        std::printf("lookups disagree with the scan\n");
        return 1;
    }
    std::printf("matrix colnames, %d names: %.3f s (target: at most 0.5 s)\n", K, build);
    std::printf(": colfullnames, %zu bytes: %.4f s\n", len, read);
    std::printf("200 ms_find lookups: %.4f s; strcmp scans: %.5f s; ratio %.1f (target: at most 50)\n", lookups,
                scan, lookups / scan);
    return 0;
}
