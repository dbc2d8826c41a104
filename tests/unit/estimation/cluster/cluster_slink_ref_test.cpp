// Single linkage without a pairwise matrix against scipy's single linkage
// (kept in cluster_hier_ref.inc by tests/ref/cluster_hier_ref.py): the
// sorted heights of the dendrogram order equal scipy's merge heights, and
// at every cut height the runs of consecutive positions joined below it
// are the clusters fcluster gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/estimation/cluster/cluster_test_data.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

#include "tests/unit/estimation/cluster/cluster_hier_ref.inc"

using SlinkRef = EstDataset;

bool similarity(const std::string &option)
{
    return option != "L2" && option != "L1" && option != "L2squared" && option != "Linfinity" &&
           option.rfind("L(", 0) != 0 && option != "Canberra";
}

TEST_F(SlinkRef, HeightsAndPartitionsAgreeWithScipy)
{
    for (const slref_case &c : SLREF_CASES) {
        const std::string option = c.option, stem = c.stem;
        const bool bin = stem == "b";
        const int p = bin ? SLREF_PB : SLREF_P;
        dataset_clear(1);
        cl_test_columns(c.stem, p, bin ? SLREF_BIN : SLREF_CONT, c.n);
        const std::string what = option + " n=" + std::to_string(c.n);
        ASSERT_EQ(test_run_line("_cluster " + stem + "1-" + stem + std::to_string(p) + ", " + option +
                                " single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)"),
                  0)
            << what;
        // Heights in position order on the dissimilarity scale.
        std::vector<int> row(c.n);
        std::vector<double> d(c.n - 1);
        for (int j = 1; j <= c.n; ++j) {
            row[j - 1] = static_cast<int>(cl_test_value("ord", j));
            if (j < c.n) {
                const double h = cl_test_value("hgt", j);
                d[j - 1] = similarity(option) ? 1.0 - h : h;
            }
        }
        EXPECT_EQ(row[c.n - 1], c.n) << what;
        ASSERT_NO_FATAL_FAILURE(cl_test_dendrogram_matches(c, row, d, what));
    }
}

}  // namespace
