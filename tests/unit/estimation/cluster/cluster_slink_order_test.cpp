// The dendrogram order from a pointer representation: the documented
// examples, rows that are a subset of the observations, heights at "."
// (which must not stop the conversion from ending), and on random data the
// order's defining property checked against single-linkage heights
// computed directly from all pairwise distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/cluster/cluster_slink_order.h"
#include "tests/unit/estimation/cluster/cluster_test_data.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

class SlinkOrder : public EstDataset {
protected:
    // Rows 1..n at the observations obs[k - 1] of a dataset of N
    // observations, with the pointers and heights given.
    void data(int64_t N, const std::vector<int> &obs, const std::vector<int> &pi, const std::vector<double> &lam)
    {
        dataset_clear(1);
        run("set obs " + std::to_string(N));
        for (const char *v : {"long rowmap", "long pi", "double lam", "long ord", "double hgt", "double dist",
                              "long lnk"})
            run(std::string("generate ") + v + " = 0");
        for (size_t k = 0; k < obs.size(); ++k) {
            dsa_put_long(s, var("rowmap"), k + 1, obs[k]);
            dsa_put_long(s, var("pi"), obs[k], pi[k]);
            dsa_put_double(s, var("lam"), obs[k], lam[k]);
        }
        n_ = static_cast<int64_t>(obs.size());
        obs_ = obs;
    }
    int var(const char *name) { return varname_find_checked(name, false); }
    int order()
    {
        return cluster_slink_order(var("rowmap"), n_, var("pi"), var("lam"), var("ord"), var("hgt"), var("dist"),
                                   var("lnk"));
    }
    // The rows in position order and their heights.
    std::vector<double> positions(const char *v)
    {
        std::vector<double> out;
        for (int64_t j = 1; j <= n_; ++j) out.push_back(cl_test_value(v, obs_[j - 1]));
        return out;
    }
    int64_t n_ = 0;
    std::vector<int> obs_;
};

constexpr double DOT = CL_TEST_DOT;

TEST_F(SlinkOrder, DocumentedExamples)
{
    struct order_case {
        std::vector<int> pi;
        std::vector<double> lam, ord, hgt;
    };
    for (const order_case &c : std::vector<order_case>{
             {{1}, {DOT}, {1}, {DOT}},
             {{2, 2}, {4, DOT}, {1, 2}, {4, DOT}},
             {{3, 3, 3}, {0, 0, DOT}, {1, 2, 3}, {0, 0, DOT}},
             {{3, 4, 5, 5, 5}, {1, 1, 4, 5, DOT}, {2, 4, 1, 3, 5}, {1, 5, 1, 4, DOT}},
             {{2, 3, 3}, {1, 2, DOT}, {1, 2, 3}, {1, 2, DOT}},
         }) {
        std::vector<int> obs;
        for (size_t k = 0; k < c.pi.size(); ++k) obs.push_back(static_cast<int>(k) + 1);
        data(static_cast<int64_t>(obs.size()), obs, c.pi, c.lam);
        ASSERT_EQ(order(), 0);
        EXPECT_EQ(positions("ord"), c.ord);
        EXPECT_EQ(positions("hgt"), c.hgt);
    }
}

TEST_F(SlinkOrder, ObservationsOutsideTheRowsAreMissing)
{
    // Rows 1..3 at observations 2, 3 and 5 of 6.
    data(6, {2, 3, 5}, {3, 3, 3}, {0, 0, DOT});
    ASSERT_EQ(order(), 0);
    EXPECT_EQ(positions("ord"), (std::vector<double>{1, 2, 3}));
    for (int o : {1, 4, 6}) {
        EXPECT_EQ(cl_test_value("ord", o), DOT) << o;
        EXPECT_EQ(cl_test_value("hgt", o), DOT) << o;
    }
}

TEST_F(SlinkOrder, MissingHeightsStandBeforeTheLastRow)
{
    // A height of "." finds no row with a greater one: the row goes just
    // before row n, and the conversion ends.
    data(3, {1, 2, 3}, {3, 3, 3}, {DOT, 0, DOT});
    ASSERT_EQ(order(), 0);
    EXPECT_EQ(positions("ord"), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(positions("hgt"), (std::vector<double>{DOT, 0, DOT}));
    data(4, {1, 2, 3, 4}, {4, 4, 4, 4}, {DOT, DOT, 1, DOT});
    ASSERT_EQ(order(), 0);
    const std::vector<double> ord = positions("ord");
    EXPECT_EQ(ord.back(), 4);
    std::vector<double> sorted = ord;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{1, 2, 3, 4}));
}

// The pointer representation of single linkage on one variable (Sibson's
// construction), and the single-linkage height of two rows: the smallest
// largest step of a path between them (all pairs, Floyd-Warshall).
void pointer_representation(const std::vector<double> &x, std::vector<int> *pi, std::vector<double> *lam)
{
    const size_t n = x.size();
    pi->assign(n, 0);
    lam->assign(n, DOT);
    std::vector<double> M(n);
    for (size_t i = 0; i < n; ++i) {
        (*pi)[i] = static_cast<int>(i);
        (*lam)[i] = DOT;
        for (size_t j = 0; j < i; ++j) M[j] = std::fabs(x[i] - x[j]);
        for (size_t j = 0; j < i; ++j) {
            const size_t pj = static_cast<size_t>((*pi)[j]);
            if ((*lam)[j] >= M[j]) {
                M[pj] = std::min(M[pj], (*lam)[j]);
                (*lam)[j] = M[j];
                (*pi)[j] = static_cast<int>(i);
            } else {
                M[pj] = std::min(M[pj], M[j]);
            }
        }
        for (size_t j = 0; j < i; ++j)
            if ((*lam)[j] >= (*lam)[static_cast<size_t>((*pi)[j])]) (*pi)[j] = static_cast<int>(i);
    }
    for (int &p : *pi) p += 1;
}

TEST_F(SlinkOrder, OrderMatchesSingleLinkageHeights)
{
    uint64_t z = 0x2545F4914F6CDD1Dull;
    for (int n : {2, 3, 7, 20, 41}) {
        std::vector<double> x(static_cast<size_t>(n));
        for (double &v : x) {
            z ^= z << 13, z ^= z >> 7, z ^= z << 17;
            v = static_cast<double>(z >> 11) * 0x1p-53 * 100;
        }
        std::vector<int> pi;
        std::vector<double> lam;
        pointer_representation(x, &pi, &lam);
        std::vector<int> obs;
        for (int k = 1; k <= n; ++k) obs.push_back(k);
        data(n, obs, pi, lam);
        ASSERT_EQ(order(), 0) << n;
        const std::vector<double> ord = positions("ord"), hgt = positions("hgt");
        EXPECT_EQ(ord.back(), n);
        std::vector<double> sorted = ord;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < n; ++k) ASSERT_EQ(sorted[k], k + 1) << "not a permutation, n = " << n;
        std::vector<std::vector<double>> H(n, std::vector<double>(n));
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) H[a][b] = std::fabs(x[a] - x[b]);
        for (int m = 0; m < n; ++m)
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b) H[a][b] = std::min(H[a][b], std::max(H[a][m], H[m][b]));
        for (int a = 0; a < n; ++a) {
            double top = 0;
            for (int b = a + 1; b < n; ++b) {
                top = std::max(top, hgt[b - 1]);
                const int ra = static_cast<int>(ord[a]) - 1, rb = static_cast<int>(ord[b]) - 1;
                ASSERT_EQ(top, H[ra][rb]) << "n = " << n << " positions " << a + 1 << ", " << b + 1;
            }
        }
    }
}

}  // namespace
