// computemeasures, k-means and k-medians on 1, 4 and 8 threads (with the
// thresholds lowered so that small problems split too): the same
// measures, assignments and repairs; centres within 1e-15 relative; the
// first observation without a finite dissimilarity reported as a serial
// run reports it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/interp/core/parallel.h"
#include "tests/unit/estimation/cluster/cluster_test_data.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

namespace {

class ClusterParallel : public ParallelDataset {
public:
    // n observations of p variables (x1..xp), values from a fixed
    // generator; binary: 0/1 values. The last k observations are the
    // starting centres, copies of spread-out observations.
    void data(int n, int p, int k, bool binary)
    {
        dataset_clear(1);
        std::vector<double> rows;
        uint64_t z = 88172645463325252ull;
        for (int i = 0; i < n + k; ++i) {
            for (int j = 0; j < p; ++j) {
                z ^= z << 13, z ^= z >> 7, z ^= z << 17;
                const double u = static_cast<double>(z >> 11) * 0x1p-53;
                rows.push_back(binary ? (u < 0.4 ? 1.0 : 0.0) : std::floor(u * 1000) / 8 + (i % 3) * 40);
            }
        }
        // Centres: the first k observations, the last of them placed far
        // away so that its cluster starts empty and is repaired.
        for (int c = 0; c < k; ++c)
            for (int j = 0; j < p; ++j) rows[(n + c) * p + j] = rows[c * 7 * p + j] + (c == k - 1 && !binary ? 1e4 : 0);
        cl_test_columns("x", p, rows.data(), n + k);
        n_ = n;
        k_ = k;
        p_ = p;
    }
    struct outcome {
        int rc;
        std::vector<double> result;   // the generated variable
        std::vector<double> centres;  // the centre observations, variable by variable
    };
    outcome run_at(int32_t procs, const std::string &line, const char *var)
    {
        par_set_processors(procs);
        par_thresholds.MIN_KMEANS = 3;
        par_thresholds.MIN_COMPMEAS = 3;
        outcome o;
        std::string err;
        o.rc = test_run_line(line, &err);
        err_ = err;
        if (o.rc == 0) {
            o.result = cl_test_column(var);
            EXPECT_EQ(test_run_line(std::string("drop ") + var), 0);
        }
        for (int j = 1; j <= p_; ++j)
            for (int c = 1; c <= k_; ++c) o.centres.push_back(cl_test_value(("x" + std::to_string(j)).c_str(), n_ + c));
        return o;
    }
    std::string err_;
    int n_ = 0, k_ = 0, p_ = 0;
};

// Runs a k-means line at 1, 4 and 8 threads from the same starting
// centres.
void same_at_every_thread_count(ClusterParallel *t, const std::string &line, int n, int p, int k, bool binary)
{
    std::vector<std::vector<double>> results, centres;
    for (int32_t procs : {1, 4, 8}) {
        t->data(n, p, k, binary);
        auto o = t->run_at(procs, line, "g");
        ASSERT_EQ(o.rc, 0) << line << " at " << procs;
        results.push_back(o.result);
        centres.push_back(o.centres);
    }
    for (size_t r = 1; r < results.size(); ++r) {
        EXPECT_EQ(results[r], results[0]) << line;
        ASSERT_EQ(centres[r].size(), centres[0].size());
        for (size_t i = 0; i < centres[0].size(); ++i)
            EXPECT_LE(std::fabs(centres[r][i] - centres[0][i]), 1e-15 * std::fabs(centres[0][i])) << line << " " << i;
    }
}

TEST_F(ClusterParallel, KmeansAndKmediansAgreeAcrossThreadCounts)
{
    const std::string sel = "if _n <= 2000, ";
    same_at_every_thread_count(this, "_cluster x1-x4 " + sel + "L2 kmeans(5) means generate(g)", 2000, 4, 5, false);
    same_at_every_thread_count(this, "_cluster x1-x4 " + sel + "L1 kmeans(5) medians generate(g)", 2000, 4, 5, false);
    same_at_every_thread_count(this, "_cluster x1-x4 " + sel + "Gower kmeans(4) means generate(g)", 2000, 4, 4, false);
    same_at_every_thread_count(this, "_cluster x1-x6 " + sel + "Jaccard kmeans(4) means generate(g)", 2000, 6, 4, true);
    same_at_every_thread_count(this, "_cluster x1-x6 " + sel + "matching kmeans(4) medians generate(g)", 2000, 6, 4,
                               true);
}

TEST_F(ClusterParallel, MeasuresAgreeBitForBitAcrossThreadCounts)
{
    data(997, 5, 1, false);
    for (const char *m : {"L2", "L1", "L(3)", "Lpower(1.5)", "Linfinity", "Canberra", "correlation", "angular",
                          "Gower", "L2squared"}) {
        std::vector<std::vector<double>> r;
        for (int32_t procs : {1, 4, 8})
            r.push_back(run_at(procs, std::string("_cluster x1-x5 if _n > 3, ") + m +
                                          " computemeasures compare(5) generate(d)",
                               "d")
                            .result);
        EXPECT_EQ(r[1], r[0]) << m;
        EXPECT_EQ(r[2], r[0]) << m;
        EXPECT_EQ(r[0][0], CL_TEST_DOT) << m;  // outside the sample
    }
    data(997, 6, 1, true);
    for (const char *m : {"Jaccard", "Hamann", "Yule", "Pearson", "Kulczynski"}) {
        std::vector<std::vector<double>> r;
        for (int32_t procs : {1, 4, 8})
            r.push_back(run_at(procs, std::string("_cluster x1-x6, ") + m + " computemeasures compare(5) generate(d)",
                               "d")
                            .result);
        EXPECT_EQ(r[1], r[0]) << m;
        EXPECT_EQ(r[2], r[0]) << m;
    }
}

TEST_F(ClusterParallel, MissingDissimilarityReportsTheFirstSuchObservation)
{
    for (int32_t procs : {1, 8}) {
        data(600, 2, 2, false);
        // One missing value is enough; the later thread's row is not the
        // one reported.
        ASSERT_EQ(test_run_line("replace x1 = . in 430"), 0);
        ASSERT_EQ(test_run_line("replace x2 = . in 100"), 0);
        const int K = static_cast<int>(dsa_sys.mirror.K);
        const outcome o = run_at(procs, "_cluster x1-x2 if _n <= 600, L2 kmeans(2) means generate(g)", "g");
        EXPECT_EQ(o.rc, 459) << procs;
        EXPECT_EQ(err_, "observation 100 has a missing dissimilarity to every cluster center\n") << procs;
        EXPECT_EQ(static_cast<int>(dsa_sys.mirror.K), K) << "no variable kept";
    }
}

}  // namespace
