// Fisher's exact test: the network algorithm against an exact rational
// enumeration (tests/ref/fisher_ref.py) for tables up to 4 x 5, in both
// orientations; the bounds of a node against every completion; the 2 x 2
// test at its edges; the walk of a past-value tree that is a chain of a
// million nodes; and the limit of the record pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "kernel/estimation/fisher/fisher_exact.h"
#include "kernel/estimation/fisher/fisher_network.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/interp/core/interp_state.h"

namespace {

struct ref_table {
    int R, C;
    int cells[20];
    double p;
};

const ref_table REF[] = {
#include "tests/unit/estimation/fisher/fisher_ref.inc"
};

// A block of stride 81 with the cells of an R x C table and its margins.
std::vector<int32_t> block(int R, int C, const int *cells, bool transpose = false)
{
    std::vector<int32_t> b(FISHER_STRIDE * FISHER_STRIDE, 0);
    const int rr = transpose ? C : R, cc = transpose ? R : C;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            const int v = cells[i * C + j];
            const int a = transpose ? j : i, c = transpose ? i : j;
            b[a * FISHER_STRIDE + c] = v;
            b[a * FISHER_STRIDE + cc] += v;
            b[rr * FISHER_STRIDE + c] += v;
            b[rr * FISHER_STRIDE + cc] += v;
        }
    return b;
}

class Fisher : public ::testing::Test {
protected:
    void SetUp() override { interp.quiet_level = 5; }
    void TearDown() override
    {
        interp.quiet_level = 0;
        fisher_free();
    }
};

TEST_F(Fisher, NetworkMatchesRationalEnumerationInBothOrientations)
{
    for (const ref_table &t : REF)
        for (bool transpose : {false, true}) {
            std::vector<int32_t> b = block(t.R, t.C, t.cells, transpose);
            const int rows = transpose ? t.C : t.R, cols = transpose ? t.R : t.C;
            legacy_result_set(8, -1);
            ASSERT_EQ(fisher_exact_setup(b.data(), rows, cols, 1, true), 0) << t.R << "x" << t.C;
            EXPECT_NEAR(legacy_result(8), t.p, 1e-12) << t.R << "x" << t.C << " transposed " << transpose;
        }
}

TEST_F(Fisher, EmptyMarginsAndTheDimensionLimit)
{
    // r x c: an empty row or column has no network.
    const int empty_row[] = {1, 2, 3, 0, 0, 0};
    std::vector<int32_t> b = block(2, 3, empty_row);
    EXPECT_EQ(fisher_exact_setup(b.data(), 2, 3, 1, true), 2001);
    const int empty_col[] = {1, 0, 3, 2, 0, 1};
    b = block(2, 3, empty_col);
    EXPECT_EQ(fisher_exact_setup(b.data(), 2, 3, 1, true), 2001);
    // 81 rows are refused before anything is read.
    std::vector<int32_t> none(FISHER_STRIDE * FISHER_STRIDE, 0);
    EXPECT_EQ(fisher_exact_setup(none.data(), 81, 2, 1, true), 149);
    EXPECT_EQ(fisher_exact_setup(none.data(), 2, 81, 1, true), 149);
}

TEST_F(Fisher, TwoByTwoEdges)
{
    struct row {
        int cells[4];
        double p, p1;
    };
    const row ROWS[] = {
        // one margin 0: a single table
        {{3, 2, 0, 0}, 1, 1},
        {{3, 0, 4, 0}, 1, 1},
        // the observed cell at its expectation (1 of 3 x 4 / 12): the
        // smaller tail, 164/220 against 168/220
        {{1, 2, 3, 6}, 1, 164.0 / 220},
        // R: fisher.test(matrix(c(10,30,20,40),2)) and alternative="less"
        {{10, 20, 30, 40}, 0.5044757698516285, 0.2533310713617557},
        {{3, 0, 0, 3}, 0.1, 0.05},
    };
    for (const row &r : ROWS) {
        std::vector<int32_t> b = block(2, 2, r.cells);
        double work[2];
        ASSERT_EQ(fisher_exact_2x2(b.data(), work), 0);
        EXPECT_NEAR(legacy_result(8), r.p, 1e-12) << r.cells[0] << " " << r.cells[1];
        EXPECT_NEAR(legacy_result(14), r.p1, 1e-12) << r.cells[0] << " " << r.cells[1];
    }
}

// Every table with row totals x and column totals y.
void each_table(const std::vector<int32_t> &x, const std::vector<int32_t> &y,
                const std::function<void(const std::vector<int32_t> &)> &f)
{
    const size_t R = x.size(), C = y.size();
    std::vector<int32_t> cells(R * C), rem_col(y);
    std::function<void(size_t, size_t, int32_t)> go = [&](size_t i, size_t j, int32_t left) {
        if (i == R - 1) {
            // The last row takes what the columns have left.
            for (size_t l = 0; l < C; ++l) cells[i * C + l] = rem_col[l];
            f(cells);
            return;
        }
        if (j == C - 1) {
            if (left > rem_col[j]) return;
            cells[i * C + j] = left;
            rem_col[j] -= left;
            go(i + 1, 0, x[i + 1]);
            rem_col[j] += left;
            return;
        }
        for (int32_t v = 0; v <= std::min(left, rem_col[j]); ++v) {
            cells[i * C + j] = v;
            rem_col[j] -= v;
            go(i, j + 1, left - v);
            rem_col[j] += v;
        }
    };
    go(0, 0, x[0]);
}

TEST_F(Fisher, BoundsEncloseEveryCompletion)
{
    std::mt19937 gen(20240603);
    auto split = [&](int n, int parts) {
        std::vector<int32_t> cuts;
        for (int k = 0; k + 1 < parts; ++k) cuts.push_back(static_cast<int32_t>(gen() % static_cast<unsigned>(n + 1)));
        std::sort(cuts.begin(), cuts.end());
        std::vector<int32_t> out;
        int32_t prev = 0;
        for (int32_t c : cuts) {
            out.push_back(c - prev);
            prev = c;
        }
        out.push_back(n - prev);
        std::sort(out.begin(), out.end());
        return out;
    };
    int checked = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int R = 2 + static_cast<int>(gen() % 4), k = 2 + static_cast<int>(gen() % 3);
        const int n = 4 + static_cast<int>(gen() % 20);
        const std::vector<int32_t> x = split(n, R), y = split(n, k);
        double K = 0;
        for (int32_t v : y) K += std::lgamma(v + 1.0);
        double longest = -1e300, shortest = 1e300;
        each_table(x, y, [&](const std::vector<int32_t> &cells) {
            double s = 0;
            for (int32_t v : cells) s += std::lgamma(v + 1.0);
            longest = std::max(longest, K - s);
            shortest = std::min(shortest, K - s);
        });
        EXPECT_GE(fisher_longest_path(x, y, K), longest - 1e-9);
        if (k <= 3) {
            double sp = 0;
            ASSERT_EQ(fisher_shortest_path(x, y, K, &sp), 0);
            EXPECT_LE(sp, shortest + 1e-9);
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(Fisher, AChainOfAMillionNodesIsWalkedInOrder)
{
    constexpr int N = 1000000;
    for (bool to_the_left : {false, true}) {
        ASSERT_EQ(fisher_workspace_init(1, false), 0);
        std::vector<fisher_tnode> nodes(N);
        for (int i = 0; i < N; ++i) {
            // Smaller values to the right, larger ones to the left.
            nodes[static_cast<size_t>(i)] = fisher_tnode{(to_the_left ? 1 : -1) * 1e-6 * i, 1 + static_cast<uint64_t>(i % 3), nullptr, nullptr};
            if (i > 0) (to_the_left ? nodes[static_cast<size_t>(i - 1)].left : nodes[static_cast<size_t>(i - 1)].right) = &nodes[static_cast<size_t>(i)];
        }
        fisher_sys.obs = 1;
        fisher_sys.D = 0;
        fisher_sys.p = neumaier_sum{};
        fisher_visit v;
        v.lp = -10;   // every completion counts
        ASSERT_EQ(fisher_visit_tree(&nodes[0], v), 0);
        neumaier_sum want;
        for (const fisher_tnode &t : nodes) want.add(static_cast<double>(t.mult) * std::exp(t.value));
        EXPECT_EQ(fisher_sys.p.value(), want.value()) << to_the_left;
        fisher_free();
    }
}

TEST_F(Fisher, TheLastColumnPassesOverMoreProbableValues)
{
    ASSERT_EQ(fisher_workspace_init(1, false), 0);
    // 5 with 7 to its left (larger) and 3 to its right; 8 under 7 and 2
    // under 3.
    fisher_tnode n8{8, 1, nullptr, nullptr}, n2{2, 1, nullptr, nullptr};
    fisher_tnode n7{7, 1, &n8, nullptr}, n3{3, 10, nullptr, &n2};
    fisher_tnode root{5, 100, &n7, &n3};
    fisher_sys.obs = 4;
    fisher_sys.D = 0;
    fisher_sys.p = neumaier_sum{};
    fisher_visit v;
    v.last = true;   // lp = sp = g = 0
    ASSERT_EQ(fisher_visit_tree(&root, v), 0);
    EXPECT_DOUBLE_EQ(fisher_sys.p.value(), 10 * std::exp(3.0) + std::exp(2.0));
}

TEST_F(Fisher, PoolsStopAtTenBlocksPerWorkspaceUnit)
{
    for (int workspace : {1, 3}) {
        ASSERT_EQ(fisher_workspace_init(workspace, false), 0);
        fisher_pool *p = &fisher_sys.bounds;
        int grown = 1, rc = 0;
        while ((rc = fisher_pool_grow(p)) == 0 && grown < 1000) ++grown;
        EXPECT_EQ(rc, 910);
        EXPECT_EQ(grown, 10 * workspace);
        // A reset keeps the first block and lets the pool grow again.
        fisher_pool_reset(p);
        EXPECT_EQ(p->blocks.size(), 1u);
        EXPECT_EQ(fisher_pool_grow(p), 0);
        fisher_free();
    }
}

}  // namespace
