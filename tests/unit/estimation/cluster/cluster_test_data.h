// Datasets for the cluster tests: double variables filled row by row from
// arrays, and cells read back.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/data/store/varname.h"
#include "tests/unit/data/test_dataset.h"

// Sets the observation count and makes double variables <stem>1..<stem>p
// holding rows[i * p + j] at observation i + 1 (first_obs + i when given).
inline void cl_test_columns(const char *stem, int p, const double *rows, int n, int64_t first_obs = 1)
{
    if (static_cast<int64_t>(dsa_sys.mirror.N) < first_obs + n - 1)
        ASSERT_EQ(test_run_line("set obs " + std::to_string(first_obs + n - 1)), 0);
    for (int j = 0; j < p; ++j) {
        const std::string name = stem + std::to_string(j + 1);
        int v = varname_find_checked(name.c_str(), false);
        if (v <= 0) {
            ASSERT_EQ(test_run_line("generate double " + name + " = 0"), 0);
            v = static_cast<int>(dsa_sys.cur->K);
        }
        for (int i = 0; i < n; ++i)
            dsa_put_double(dsa_sys.cur, v, static_cast<uint64_t>(first_obs + i), rows[i * p + j]);
    }
}

// The system missing value as a cell reads.
constexpr double CL_TEST_DOT = 0x1p1023;

// The value of the named variable at observation obs.
inline double cl_test_value(const char *name, int64_t obs)
{
    const int v = varname_find_checked(name, false);
    EXPECT_GT(v, 0) << name;
    return v > 0 ? expr_cell_number(v, obs) : 0.0;
}

inline std::vector<double> cl_test_column(const char *name)
{
    std::vector<double> out;
    for (int64_t i = 1; i <= static_cast<int64_t>(dsa_sys.mirror.N); ++i) out.push_back(cl_test_value(name, i));
    return out;
}

// A dendrogram against a reference linkage c (n, heights, cuts, cut,
// labels): row the observations in position order, d the n - 1 heights
// between neighbouring positions on the dissimilarity scale. The rows are
// a permutation, the last height is missing, the sorted heights equal the
// reference's, and at every cut the runs of positions joined at or below
// it are the reference's clusters (the same cluster exactly when the same
// label).
template <class Case>
void cl_test_dendrogram_matches(const Case &c, const std::vector<int> &row, const std::vector<double> &d,
                                const std::string &what)
{
    EXPECT_GE(cl_test_value("hgt", c.n), CL_TEST_DOT) << what;
    std::vector<int> seen(row);
    std::sort(seen.begin(), seen.end());
    for (int j = 0; j < c.n; ++j) ASSERT_EQ(seen[j], j + 1) << what << ": not a permutation";
    std::vector<double> sorted(d);
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k + 1 < c.n; ++k)
        EXPECT_LE(std::fabs(sorted[k] - c.heights[k]), 1e-12 * std::max(1.0, std::fabs(c.heights[k])))
            << what << " height " << k;
    for (int t = 0; t < c.cuts; ++t) {
        const int *lab = c.labels + static_cast<size_t>(t) * c.n;
        std::map<int, int> run_of_label, label_of_run;
        int run = 0;
        for (int j = 0; j < c.n; ++j) {
            if (j > 0 && d[j - 1] > c.cut[t]) ++run;
            const int g = lab[row[j] - 1];
            auto a = run_of_label.emplace(g, run).first;
            auto b = label_of_run.emplace(run, g).first;
            ASSERT_EQ(a->second, run) << what << " cut " << c.cut[t] << " position " << j + 1;
            ASSERT_EQ(b->second, g) << what << " cut " << c.cut[t] << " position " << j + 1;
        }
    }
}
