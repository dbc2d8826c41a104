// k-means under L1, L2, L2squared and Linfinity, whose assignment makes a
// row's distances to all centres together and whose pass leaves the mean
// centres' sums for the update: against a plain loop (each distance by the
// centre-by-centre measure routine, the tie rule, compensated means taken
// row by row) bit for bit, with values on a coarse grid (ties, repeated
// rows, rows equal to centres), float and int variables,
// and k below, at and above the vector widths; on 1 and 8 threads the
// choices and tallies of a pass are the plain rule's, and the centres
// from the pass's sums equal those of the rows summed afresh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/estimation/cluster/cluster_test_data.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

namespace {

const double DOT = CL_TEST_DOT;
const int32_t CODES[] = {19, 20, 21, 22};

struct rng {
    uint64_t z;
    double operator()()
    {
        z ^= z << 13, z ^= z >> 7, z ^= z << 17;
        return static_cast<double>(z >> 11) * 0x1p-53;
    }
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class KmeansSweep : public ParallelDataset {
protected:
    // n rows of p variables around k groups on a grid of quarters, then k
    // centres copied from rows of different groups (so no cluster starts
    // empty); x2 a float and x3 an int variable when p allows.
    void data(int n, int p, int k, uint64_t seed)
    {
        rng u{seed};
        std::vector<double> rows;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < p; ++j) rows.push_back((i % k) * 1.5 + std::floor(u() * 8) / 4);
        for (int c = 0; c < k; ++c)
            for (int j = 0; j < p; ++j) rows.push_back(rows[static_cast<size_t>((c + k * (c % 3)) * p + j)]);
        dataset_clear(1);
        n_ = n, p_ = p, k_ = k;
        ASSERT_EQ(test_run_line("set obs " + std::to_string(n + k)), 0);
        for (int j = 1; j <= p; ++j) {
            const char *type = j == 2 ? "float" : j == 3 ? "int" : "double";
            ASSERT_EQ(test_run_line(std::string("generate ") + type + " x" + std::to_string(j) + " = 0"), 0);
        }
        // Stored by type: rounded to float in x2, truncated in x3.
        for (int i = 0; i < n + k; ++i)
            for (int j = 0; j < p; ++j)
                cl_store(var(("x" + std::to_string(j + 1)).c_str()), i + 1, rows[static_cast<size_t>(i * p + j)]);
    }
    std::string varlist() const
    {
        std::string v;
        for (int j = 1; j <= p_; ++j) v += (j > 1 ? " x" : "x") + std::to_string(j);
        return v;
    }
    int var(const char *name) { return varname_find_checked(name, false); }
    // The clustering variables as the measure routine reads them: the
    // varlist of the global syntax context.
    void use_varlist()
    {
        line_ = varlist();
        syntax_ctx *sc = &syntax_global;
        ASSERT_EQ(syntax_ctx_ensure(sc), 0);
        syntax_ctx_reset(sc);
        parse_ctx_point(&interp.parse, line_.data());
        ASSERT_EQ(syntax_parse(&interp.parse, sc), 0);
    }
    std::string line_;
    // The values of row o (observation number) by storage type.
    std::vector<double> row(int64_t o)
    {
        std::vector<double> v;
        for (int j = 1; j <= p_; ++j) v.push_back(cl_test_value(("x" + std::to_string(j)).c_str(), o));
        return v;
    }
    // The plain rule for observation o against the centre observations
    // n+1 .. n+k with current cluster cur: the cluster and its distance.
    int32_t plain_choice(int32_t code, int64_t o, int32_t cur, double *dist)
    {
        double best = DOT;
        int32_t m = 0;
        const std::vector<double> x = row(o);
        for (int32_t c = 1; c <= k_; ++c) {
            double d = 0;
            EXPECT_EQ(kmeans_distance_obs(&d, code, 0, o, n_ + c, 0, 0, 0), 0);
            if (best > d) {
                m = c, best = d;
            } else if (d == best && (c == cur || row(n_ + c) == x)) {
                m = c, best = d;
            }
        }
        *dist = best;
        return m;
    }
    int n_ = 0, p_ = 0, k_ = 0;
};

TEST_F(KmeansSweep, CommandEqualsThePlainLoop)
{
    static const char *const words[] = {"L1", "L2", "L2squared", "Linfinity"};
    const int ks[] = {1, 3, 4, 5, 8, 13, 19};
    int compared = 0, cases = 0;
    for (int32_t code : CODES)
        for (int k : ks)
            for (int p : {1, 3, 7}) {
                const int n = 40 + 9 * k;
                const uint64_t seed = 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(code * 131 + k * 7 + p);
                const std::string what = std::string(words[code - 19]) + " k " + std::to_string(k) + " p " +
                                         std::to_string(p);
                ++cases;
                // The plain loop, with the centres kept in the dataset (so
                // that they are stored by type as the command stores them):
                // passes of assignment and compensated means until one
                // moves nothing; a cluster that empties would be repaired,
                // and such a case is not compared.
                ASSERT_NO_FATAL_FAILURE(data(n, p, k, seed));
                ASSERT_NO_FATAL_FAILURE(use_varlist());
                std::vector<std::vector<double>> X;
                for (int o = 1; o <= n; ++o) X.push_back(row(o));
                std::vector<int32_t> g(n, 2147483621);
                bool emptied = false, changed = true;
                const int limit = 6;
                for (int pass = 0; pass < limit && changed && !emptied; ++pass) {
                    changed = false;
                    for (int o = 1; o <= n; ++o) {
                        double d = 0;
                        const int32_t m = plain_choice(code, o, g[o - 1], &d);
                        ASSERT_GT(m, 0) << what << " row " << o;
                        if (m != g[o - 1]) changed = true;
                        g[o - 1] = m;
                    }
                    std::vector<double> sum(static_cast<size_t>(k * p), 0.0), comp(sum.size(), 0.0);
                    std::vector<int> count(k, 0);
                    for (int o = 1; o <= n; ++o) {
                        const int c = g[o - 1] - 1;
                        count[c] += 1;
                        for (int j = 0; j < p; ++j) neumaier_add(sum[c * p + j], comp[c * p + j], X[o - 1][j]);
                    }
                    for (int c = 0; c < k; ++c) {
                        if (count[c] == 0) emptied = true;
                        for (int j = 0; j < p && !emptied; ++j)
                            cl_store(var(("x" + std::to_string(j + 1)).c_str()), n + c + 1,
                                     (comp[c * p + j] + sum[c * p + j]) / double(count[c]));
                    }
                }
                if (emptied) continue;
                std::vector<std::vector<double>> want_centres;
                for (int c = 1; c <= k; ++c) want_centres.push_back(row(n + c));
                ASSERT_NO_FATAL_FAILURE(data(n, p, k, seed));
                std::string err;
                ASSERT_EQ(test_run_line("_cluster " + varlist() + " if _n <= " + std::to_string(n) + ", " +
                                            words[code - 19] + " kmeans(" + std::to_string(k) +
                                            ") means generate(g) iterate(" + std::to_string(limit) + ")",
                                        &err),
                          0)
                    << what << ": " << err;
                for (int o = 1; o <= n; ++o) ASSERT_EQ(cl_test_value("g", o), g[o - 1]) << what << " row " << o;
                for (int c = 1; c <= k; ++c) {
                    const std::vector<double> got = row(n + c);
                    for (int j = 0; j < p; ++j)
                        EXPECT_TRUE(same_bits(got[j], want_centres[c - 1][j]))
                            << what << " centre " << c << " x" << j + 1 << ": " << got[j] << " against "
                            << want_centres[c - 1][j];
                }
                ++compared;
            }
    // Nearly every case runs without a repair.
    EXPECT_GT(compared, cases * 3 / 4);
}

TEST_F(KmeansSweep, PassChoicesAndSumsOnThreads)
{
    for (int32_t code : CODES)
        for (int k : {2, 8, 19}) {
            const int n = 500, p = 5;
            ASSERT_NO_FATAL_FAILURE(data(n, p, k, 0x2545F4914F6CDD1Dull + static_cast<uint64_t>(code + k)));
            ASSERT_EQ(test_run_line("generate long g = 2147483621"), 0);
            for (const char *v : {"list_", "tally_", "spread_"})
                ASSERT_EQ(test_run_line(std::string("generate double ") + v + " = 0"), 0);
            for (int r = 1; r <= n + k; ++r) cl_store(var("list_"), r, r);
            // A current cluster for every row, so that its ties count.
            for (int r = 1; r <= n; ++r) dsa_put_long(dsa_sys.cur, var("g"), r, 1 + (r * 7) % k);
            ASSERT_NO_FATAL_FAILURE(use_varlist());
            // The plain rule's choices and tallies.
            std::vector<int32_t> want(n);
            std::vector<int32_t> count(k + 1, 0), far(k + 1, 0);
            std::vector<double> far_d(k + 1, -DOT);
            for (int r = 1; r <= n; ++r) {
                double d = 0;
                want[r - 1] = plain_choice(code, r, dsa_get_long(dsa_sys.cur, var("g"), r), &d);
                const int32_t m = want[r - 1];
                ASSERT_GT(m, 0) << code << " row " << r;
                count[m] += 1;
                if (d > far_d[m]) far_d[m] = d, far[m] = r;
            }
            const std::vector<int32_t> start = [&] {
                std::vector<int32_t> v;
                for (int r = 1; r <= n; ++r) v.push_back(dsa_get_long(dsa_sys.cur, var("g"), r));
                return v;
            }();
            std::vector<double> first_centres;
            for (int procs : {1, 8}) {
                const std::string what = std::to_string(code) + " k " + std::to_string(k) + " processors " +
                                         std::to_string(procs);
                for (int r = 1; r <= n; ++r) dsa_put_long(dsa_sys.cur, var("g"), r, start[r - 1]);
                par_set_processors(procs);
                par_thresholds.MIN_KMEANS = 3;
                kmeans.want_sums = true;
                uint8_t changed = 0;
                ASSERT_EQ(kmeans_assign(code, 0, 0, k, n, var("g"), var("list_"), var("tally_"), var("spread_"),
                                        &changed),
                          0)
                    << what;
                for (int r = 1; r <= n; ++r) ASSERT_EQ(dsa_get_long(dsa_sys.cur, var("g"), r), want[r - 1]) << what;
                for (int c = 1; c <= k; ++c) {
                    EXPECT_EQ(cl_test_value("tally_", c), count[c]) << what << " cluster " << c;
                    EXPECT_EQ(cl_test_value("tally_", k + c), far[c]) << what << " cluster " << c;
                    EXPECT_TRUE(same_bits(cl_test_value("spread_", c), far_d[c])) << what << " cluster " << c;
                }
                EXPECT_TRUE(kmeans.sums_ready) << what;
                // The centres from the pass's sums, then from the rows
                // summed afresh (the centres put back in between).
                std::vector<double> saved;
                for (int c = 1; c <= k; ++c)
                    for (double v : row(n + c)) saved.push_back(v);
                ASSERT_EQ(kmeans_update_means(var("g"), var("list_"), k, n, var("tally_"), var("spread_")), 0);
                EXPECT_FALSE(kmeans.sums_ready) << what;
                std::vector<double> from_pass;
                for (int c = 1; c <= k; ++c)
                    for (double v : row(n + c)) from_pass.push_back(v);
                for (int c = 1; c <= k; ++c)
                    for (int j = 0; j < p; ++j)
                        cl_store(var(("x" + std::to_string(j + 1)).c_str()), n + c, saved[(c - 1) * p + j]);
                ASSERT_EQ(kmeans_update_means(var("g"), var("list_"), k, n, var("tally_"), var("spread_")), 0);
                std::vector<double> afresh;
                for (int c = 1; c <= k; ++c)
                    for (double v : row(n + c)) afresh.push_back(v);
                for (size_t x = 0; x < afresh.size(); ++x)
                    EXPECT_TRUE(same_bits(from_pass[x], afresh[x])) << what << " value " << x;
                if (procs == 1) first_centres = afresh;
                kmeans.want_sums = false;
                par_set_processors(1);
                for (int c = 1; c <= k; ++c)
                    for (int j = 0; j < p; ++j)
                        cl_store(var(("x" + std::to_string(j + 1)).c_str()), n + c, saved[(c - 1) * p + j]);
            }
            EXPECT_FALSE(first_centres.empty());
        }
}

}  // namespace
