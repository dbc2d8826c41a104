// The measures of matrix dissimilarity: the fourteen binary similarities on
// the tables of agreement of five pairs, counts against proportions, the
// continuous measures and Gower's at their edges, the conversions of
// similarities, and sums that overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/data/test_dataset.h"

namespace {

constexpr double MISS = 0x1p1023;
using M = std::vector<std::vector<double>>;

class DissimMeasures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mac_capacity_ensure(), 0);
        for (int k : {9, 10, 11, 50, 51, 15}) nobj_free_kind(k);
        ksettings.matsize = 50;
    }
    void TearDown() override
    {
        for (int k : {9, 10, 11, 50, 51, 15}) nobj_free_kind(k);
        if (store_) dsa_destroy(store_);
        store_ = nullptr;
    }
    // A dataset whose observations are the rows, variables v1 .. vK.
    void data(const M &rows)
    {
        if (store_) dsa_destroy(store_);
        store_ = test_dataset_start(static_cast<int64_t>(rows.size()));
        ASSERT_NE(store_, nullptr);
        for (size_t k = 0; k < rows[0].size(); ++k)
            ASSERT_EQ(test_run_line("generate double v" + std::to_string(k + 1) + " = 0"), 0);
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t k = 0; k < rows[i].size(); ++k)
                dsa_put_double(store_, static_cast<int>(k + 1), i + 1, rows[i][k]);
        vars_ = "v1-v" + std::to_string(rows[0].size());
    }
    // matrix dissimilarity D = v1-vK rest; the matrix, empty on failure.
    M dissim(const std::string &rest, int *rc_out = nullptr)
    {
        const int rc = test_run_line("matrix dissimilarity D = " + vars_ + " " + rest);
        if (rc_out) *rc_out = rc;
        if (rc) return {};
        matst.matrix_class = MAT_CLASS_GLOBAL;
        matrix_handle h;
        mat_lookup("D", &h);
        M out(static_cast<size_t>(h.rows), std::vector<double>(h.cols));
        for (int i = 0; i < h.rows; ++i)
            for (int j = 0; j < h.cols; ++j) out[i][j] = mat_el(&h, i, j);
        nobj_free_kind(9);
        return out;
    }
    static void expect_near(const M &got, const M &want, double tol, const std::string &what)
    {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t j = 0; j < got[i].size(); ++j) {
                if (want[i][j] == MISS) EXPECT_EQ(got[i][j], MISS) << what << " " << i << "," << j;
                else EXPECT_NEAR(got[i][j], want[i][j], tol) << what << " " << i << "," << j;
            }
    }
    dsa_store *store_ = nullptr;
    std::string vars_;
};

// The five pairs, four positions each: (A) a = 2, b = 1, c = 1, d = 0; (B)
// a = 1, b = 1, c = 0, d = 2; (C) no 1 in either; (D) disagreement
// everywhere; (E) with proportions, an item of four 0.5 on the diagonal.
TEST_F(DissimMeasures, BinaryMeasuresOnFivePairs)
{
    data({{1, 1, 1, 0}, {1, 1, 0, 1},
          {1, 1, 0, 0}, {1, 0, 0, 0},
          {0, 0, 0, 0}, {0, 0, 0, 0},
          {1, 1, 0, 0}, {0, 0, 1, 1},
          {.5, .5, .5, .5}, {0, 1, 0, 1}});
    const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
    struct measure_row {
        const char *word;
        double A, B, C, D, E;
    };
    for (const measure_row &m : std::vector<measure_row>{
             {"Kulczynski", 2. / 3, 3. / 4, 1, 0, 1. / 2},
             {"Anderberg", 1. / 3, 19. / 24, 1, 0, 1. / 2},
             {"Hamann", 0, 1. / 2, 1, -1, 0},
             {"matching", 1. / 2, 3. / 4, 1, 0, 1. / 2},
             {"Jaccard", 1. / 2, 1. / 2, 1, 0, 1. / 3},
             {"Russell", 1. / 2, 1. / 4, 0, 0, 1. / 4},
             {"Dice", 2. / 3, 2. / 3, 1, 0, 1. / 2},
             {"antiDice", 1. / 3, 1. / 3, 1, 0, 1. / 5},
             {"Rogers", 1. / 3, 3. / 5, 1, 0, 1. / 3},
             {"Sneath", 2. / 3, 6. / 7, 1, 0, 2. / 3},
             {"Ochiai", 2. / 3, 1 / r2, 1, 0, 1. / 2},
             {"Yule", -1, 1, 1, -1, 0},
             {"Gower2", 0, 1 / r3, 1, 0, 1. / 4},
             {"Pearson", -1. / 3, 1 / r3, 1, -1, 0},
         }) {
        const double want[4] = {m.A, m.B, m.C, m.D};
        for (int pair = 0; pair < 4; ++pair) {
            const int o = 2 * pair + 1;
            const M d = dissim("in " + std::to_string(o) + "/" + std::to_string(o + 1) + ", " + m.word);
            ASSERT_EQ(d.size(), 2u) << m.word << " " << pair;
            EXPECT_NEAR(d[0][1], want[pair], 1e-15) << m.word << " pair " << "ABCD"[pair];
            EXPECT_EQ(d[1][0], d[0][1]);
            // Counting, the diagonal is 1 (Russell: the share of ones).
            if (std::string(m.word) != "Russell") EXPECT_EQ(d[0][0], 1) << m.word;
        }
        const M e = dissim("in 9/10, proportions " + std::string(m.word));
        ASSERT_EQ(e.size(), 2u) << m.word;
        EXPECT_NEAR(e[0][0], m.E, 1e-15) << m.word << " pair E";
    }
}

TEST_F(DissimMeasures, BinaryCountsTheirEdges)
{
    // The column item is 1 everywhere, the row item not (a = 3, b = 0,
    // c = 1, d = 0); two items that are 1 everywhere; 2, -1 and 0.5 count
    // as 1.
    data({{1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {2, -1, 0.5, 7}});
    struct edge {
        const char *word;
        double pair12, pair23, pair34;
    };
    for (const edge &e : std::vector<edge>{{"Anderberg", 0, 1, 1}, {"Yule", 0, 1, 1}, {"Gower2", 0, 1, 1},
                                           {"Pearson", 0, 1, 1}, {"Kulczynski", 7. / 8, 1, 1},
                                           {"Russell", 3. / 4, 1, 1}, {"matching", 3. / 4, 1, 1}}) {
        const M d = dissim(std::string(", ") + e.word);
        ASSERT_EQ(d.size(), 4u) << e.word;
        EXPECT_NEAR(d[0][1], e.pair12, 1e-15) << e.word;
        EXPECT_NEAR(d[1][2], e.pair23, 1e-15) << e.word;
        EXPECT_NEAR(d[2][3], e.pair34, 1e-15) << e.word;
    }
    // Russell's diagonal is the share of positions that count as 1.
    const M r = dissim(", Russell");
    EXPECT_EQ(r[0][0], 0.75);
    EXPECT_EQ(r[3][3], 1);
}

TEST_F(DissimMeasures, ProportionsAgreeWithCountsOnZeroOneData)
{
    data({{1, 0, 1, 0, 1}, {1, 1, 0, 0, 1}, {0, 0, 0, 1, 1}, {1, 1, 1, 1, 0}});
    for (const char *w : {"Kulczynski", "Anderberg", "Hamann", "matching", "Jaccard", "Russell", "Dice", "antiDice",
                          "Rogers", "Sneath", "Ochiai", "Yule", "Gower2", "Pearson"}) {
        EXPECT_EQ(dissim(std::string(", ") + w), dissim(std::string(", proportions ") + w)) << w;
        EXPECT_EQ(dissim(std::string(", variables ") + w), dissim(std::string(", variables proportions ") + w)) << w;
    }
    // With fractions the diagonal is computed: Kulczynski sum x^2 / sum x,
    // matching sum (x^2 + (1 - x)^2) / p, Russell sum x^2 / p.
    data({{.2, .5, 1, 0}, {0, 0, 0, 0}});
    EXPECT_NEAR(dissim(", prop Kulczynski")[0][0], (.04 + .25 + 1) / 1.7, 1e-15);
    EXPECT_EQ(dissim(", prop Kulczynski")[1][1], 1);
    EXPECT_NEAR(dissim(", prop matching")[0][0], (.04 + .64 + .25 + .25 + 1 + 1) / 4, 1e-15);
    EXPECT_NEAR(dissim(", prop Russell")[0][0], (.04 + .25 + 1) / 4, 1e-15);
}

TEST_F(DissimMeasures, BinaryOverOneObservation)
{
    // Comparing variables over one observation (p = 1).
    data({{0, 0, 1}});
    for (const char *w : {"Kulczynski", "Anderberg", "Hamann", "matching", "Jaccard", "Russell", "Dice", "antiDice",
                          "Rogers", "Sneath", "Ochiai", "Yule", "Gower2", "Pearson"}) {
        const M d = dissim(std::string(", variables ") + w);
        ASSERT_EQ(d.size(), 3u) << w;
        const std::string s = w;
        EXPECT_EQ(d[0][1], s == "Russell" ? 0 : 1) << w;
        const bool minus = s == "Hamann" || s == "Yule" || s == "Pearson";
        EXPECT_EQ(d[0][2], minus ? -1 : 0) << w;
    }
}

TEST_F(DissimMeasures, ContinuousMeasuresAtTheirEdges)
{
    data({{0, 0}, {1, 2}, {5, 5}, {7, 7}, {1, 5}, {4, 6}, {0, 1}, {0, 3}, {0, 0}});
    struct pair_case {
        const char *options;
        int i, j;     // 1-based observations
        double want;
    };
    for (const pair_case &c : std::vector<pair_case>{
             {"Lpower(3)", 1, 2, 9},
             {"L(3)", 1, 2, std::cbrt(9.0)},
             {"L(1)", 1, 2, 3},
             {"L1", 1, 2, 3},
             {"Lpower(2)", 1, 2, 5},
             {"L2squared", 1, 2, 5},
             {"", 1, 2, std::sqrt(5.0)},
             {"Linfinity", 5, 6, 3},
             {"Canberra", 7, 8, 0.5},
             {"corr", 3, 4, 1},     // two constant observations
             {"corr", 3, 5, 0},     // a constant one and a varying one
             {"angular", 1, 9, 1},  // two all-zero items
             {"angular", 1, 2, 0},  // an all-zero item against another
         }) {
        const std::string io = std::to_string(c.i), jo = std::to_string(c.j);
        const M d = dissim("if _n == " + io + " | _n == " + jo + ", " + c.options);
        ASSERT_FALSE(d.empty()) << c.options;
        ASSERT_EQ(d.size(), 2u) << c.options;
        EXPECT_NEAR(d[0][1], c.want, 1e-15) << c.options << " " << c.i << " " << c.j;
    }
    // Diagonals: 1 for the similarities, 0 for the dissimilarities.
    for (const char *w : {"corr", "angular", "L2", "L1", "Linf", "Canberra", "L(3)", "Lpower(3)"}) {
        const M d = dissim(std::string(", ") + w);
        const double diag = (w[0] == 'c' || w[0] == 'a') ? 1 : 0;
        for (size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i][i], diag) << w;
    }
    // Over one observation every variable is constant: correlation 1.
    const M one = dissim("in 2, variables corr");
    EXPECT_EQ(one, (M{{1, 1}, {1, 1}}));
    int rc = 0;
    dissim(", L(0.5)", &rc);
    EXPECT_EQ(rc, 198);
}

TEST_F(DissimMeasures, SumsThatOverflowAreMissing)
{
    // (1e200 - -1e200)^2 is beyond ".": the cell is ".", not the root of ".".
    data({{1e200, 0}, {-1e200, 0}, {1, 2}, {11, 2}});
    for (const char *w : {"L2", "L2squared", "L(3)", "Lpower(64)", "L1", "Linfinity"}) {
        const M d = dissim(std::string(", ") + w);
        ASSERT_EQ(d.size(), 4u) << w;
        if (std::string(w) == "L1" || std::string(w) == "Linfinity") EXPECT_EQ(d[0][1], 2e200) << w;
        else EXPECT_EQ(d[0][1], MISS) << w;
        EXPECT_EQ(d[1][0], d[0][1]);
    }
    // A high power of a modest difference overflows as well.
    EXPECT_EQ(dissim(", Lpower(400)")[2][3], MISS);
    EXPECT_NEAR(dissim(", L(3)")[2][3], 10, 1e-13);
}

TEST_F(DissimMeasures, GowerWithMissingAndMixedValues)
{
    // v1 binary (0, 1, missing), v2 continuous 0, 1, 2 (range 2), v3
    // constant (range 0), v4 missing everywhere (binary, never used).
    data({{0, 0, 3, MISS}, {1, 1, 3, MISS}, {MISS, 2, 3, MISS}, {1, MISS, MISS, MISS}, {MISS, MISS, MISS, MISS}});
    const M d = dissim(", Gower");
    ASSERT_EQ(d.size(), 5u);
    // obs1 / obs2: v1 differs (1), v2 |1 - 0| / 2, v3 range 0 (counts, adds 0).
    EXPECT_NEAR(d[0][1], (1 + 0.5 + 0) / 3, 1e-15);
    EXPECT_NEAR(d[0][2], (1.0 + 0) / 2, 1e-15);
    EXPECT_NEAR(d[1][3], 0, 1e-15);
    // The last observation shares no variable with any other.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d[i][4], MISS) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d[i][i], 0);
    for (size_t i = 0; i < 5; ++i)
        for (size_t j = 0; j < 5; ++j) EXPECT_TRUE(d[i][j] == MISS || (d[i][j] >= 0 && d[i][j] <= 1));
    // Binary data without missing values: the share of variables that differ.
    data({{0, 1, 1, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}});
    const M b = dissim(", Gower");
    EXPECT_EQ(b[0][1], 0.5);
    EXPECT_EQ(b[0][2], 0.5);
    EXPECT_EQ(b[1][2], 0.5);
    // Comparing variables: two binary ones by their share of differing
    // observations; with a continuous one by each observation's range.
    data({{0, 1, 2, 2}, {1, 1, 5, 5}, {MISS, 0, 0, 0}, {1, 0, 4, 4}});
    const M v = dissim(", variables Gower");
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0][1], 2.0 / 3, 1e-15);       // obs 1, 2, 4 present: differ at 1 and 4
    EXPECT_NEAR(v[0][2], (2.0 / 2 + 4.0 / 4 + 3.0 / 4) / 3, 1e-15);
    EXPECT_EQ(v[2][3], 0);                      // equal at every observation
}

TEST_F(DissimMeasures, ConversionsOfSimilarities)
{
    data({{1, 0, 1, 1}, {1, 1, 0, 0}, {0, 1, 1, 0}});
    const M s = dissim(", matching");
    const M h = dissim(", Hamann");
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) EXPECT_EQ(h[i][j], 2 * s[i][j] - 1) << i << j;
    const M om = dissim(", matching dissim(oneminus)");
    const M st = dissim(", matching dissim(standard)");
    EXPECT_EQ(dissim(", matching s2d(sta)"), st);
    EXPECT_EQ(dissim(", matching s2d(oneminus)"), om);
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(om[i][j], 1 - s[i][j]) << i << j;
            if (i == j) EXPECT_EQ(st[i][j], 0);
            else EXPECT_NEAR(st[i][j], std::sqrt(2 * (1 - s[i][j])), 1e-15) << i << j;
        }
    // A dissimilarity takes dissim() and s2d() and is not converted.
    for (const char *w : {"L2", "Canberra", "Gower"}) {
        const M plain = dissim(std::string(", ") + w);
        EXPECT_EQ(dissim(std::string(", dissim(oneminus) ") + w), plain) << w;
        EXPECT_EQ(dissim(std::string(", s2d(st) ") + w), plain) << w;
    }
    int rc = 0;
    for (const char *bad : {", matching dissim(s)", ", matching dissim(standards)", ", matching dissim(one)"}) {
        dissim(bad, &rc);
        EXPECT_EQ(rc, 198) << bad;
    }
}

}  // namespace
