// What the linkage benchmarks share: their data (p doubles an
// observation, also written to a CSV file for scipy) and the comparison of
// the sorted merge heights with those scipy wrote.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/parse/syntax_ctx.h"

// The parsed-command state as the dispatcher leaves it between commands
// (existing variables expected in a varlist); a benchmark that starts its
// store by hand runs its first command from here. False on failure.
inline bool bench_cluster_syntax_ready()
{
    if (syntax_ctx_ensure(&syntax_global) != 0) return false;
    syntax_ctx_reset(&syntax_global);
    return true;
}

// Variables x1..xp of n observations of bench_uniform values in s, the same
// values in rows of the CSV file csv; false when the file cannot be written.
inline bool bench_cluster_data(dsa_store *s, int64_t n, int p, const std::string &csv)
{
    FILE *f = std::fopen(csv.c_str(), "w");
    if (!f) return false;
    for (int j = 0; j < p; ++j) dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(j + 1)).c_str(), "%9.0g");
    bench_uniform u;
    for (int64_t i = 1; i <= n; ++i)
        for (int j = 0; j < p; ++j) {
            const double v = u();
            dsa_put_double(s, j + 1, static_cast<uint64_t>(i), v);
            std::fprintf(f, "%.17g%c", v, j + 1 < p ? ',' : '\n');
        }
    std::fclose(f);
    dsa_mirror_load(s);
    return true;
}

// The largest relative difference between the n - 1 sorted heights h and
// those scipy wrote to csv + ".h" (one a line); both files are removed.
inline double bench_cluster_height_gap(const std::string &csv, const std::vector<double> &h, int64_t n)
{
    const std::string heights = csv + ".h";
    FILE *hf = std::fopen(heights.c_str(), "r");
    double worst = 0;
    for (int64_t i = 0; hf && i + 1 < n; ++i) {
        double z = 0;
        if (std::fscanf(hf, "%lf", &z) != 1) break;
        worst = std::max(worst, std::fabs(z - h[static_cast<size_t>(i)]) / std::max(1.0, std::fabs(z)));
    }
    if (hf) std::fclose(hf);
    std::remove(csv.c_str());
    std::remove(heights.c_str());
    return worst;
}
