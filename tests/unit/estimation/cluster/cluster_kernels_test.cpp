// The measure kernels of computemeasures and the k-means dissimilarity on
// the small cases whose values are known: the binary measures in all four
// forms, identical and opposite rows, the continuous measures, Gower, and
// the dissimilarity to a centre of every measure code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/estimation/cluster/cluster_test_data.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

using ClusterKernels = EstDataset;

// Checks the measures through two entry points that use different scales. The command with
// computemeasures writes similarities for the binary measures, while kmeans_distance_obs returns
// dissimilarities. Both work on small datasets with observation 1 as the subject and observation 2
// as the comparison or centre. The order of this table matters, because word i is measure code i +
// 1 and the expected arrays follow it. In CentreDistance, data() must come before dist(), since
// the variable list reaches the routine through the global syntax context.
const char *const BINARY_WORDS[14] = {"Kulczynski", "Anderberg", "Hamann", "matching", "Jaccard",
                                      "Russell",    "Dice",      "antiDice", "Rogers", "Sneath",
                                      "Ochiai",     "Yule",      "Gower2", "Pearson"};

// Observation 1 against comparison observation 2 over v1..vp for each
// binary measure, with the given proportion options.
std::vector<double> binary_row(const std::vector<double> &obs, const std::vector<double> &cmp,
                               const std::string &props)
{
    const int p = static_cast<int>(obs.size());
    std::vector<double> rows(obs);
    // The values go in row by row, so the comparison follows the observation as the second row.
    rows.insert(rows.end(), cmp.begin(), cmp.end());
    cl_test_columns("v", p, rows.data(), 2);
    std::vector<double> out;
    for (const char *w : BINARY_WORDS) {
        std::string err;
        EXPECT_EQ(test_run_line("_cluster v1-v" + std::to_string(p) + ", " + w +
                                    " computemeasures compare(2) generate(s) " + props,
                                &err),
                  0)
            << w << ": " << err;
        out.push_back(cl_test_value("s", 1));
        // Each measure generates s again, so the name has to be free.
        EXPECT_EQ(test_run_line("drop s"), 0);
    }
    return out;
}

void expect_row(const std::vector<double> &got, const std::vector<double> &want, const std::string &what)
{
    // Stops here on a length mismatch, before the loop can index past the end of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-15) << what << " " << BINARY_WORDS[i];
}

TEST_F(ClusterKernels, BinaryMeasuresInTheFourForms)
{
    // a = b = c = d (relative to p) in every form: the same similarities.
    const std::vector<double> quarter = {0.5, 0.5, 0, 0.5, 1.0 / 3, 0.25, 0.5, 0.2, 1.0 / 3, 2.0 / 3,
                                         0.5, 0,   0.25, 0};
    // The two 0/1 rows put one variable in each cell, so a = b = c = d = 1 with p = 4. With two
    // rows of halves, each variable adds 0.5 x 0.5 to each cell, and four of them again make 1.
    // Jaccard, for example, is 1 / (1 + 1 + 1) = 1/3.
    const std::vector<double> half(4, 0.5), one_one = {1, 1, 0, 0}, one_zero = {1, 0, 1, 0};
    expect_row(binary_row(one_one, one_zero, ""), quarter, "neither");
    expect_row(binary_row(half, half, "propvars propcompares"), quarter, "both");
    // propcompares marks the comparison row as proportions and propvars the observation, so the
    // mixed forms swap the two rows.
    expect_row(binary_row(one_one, half, "propcompares"), quarter, "propcompares");
    expect_row(binary_row(half, one_one, "propvars"), quarter, "propvars");
}

TEST_F(ClusterKernels, BinaryValuesOtherThanOneArePresent)
{
    std::vector<double> want(14, 1.0);
    want[5] = 0.75;  // Russell: a / p
    // Any nonzero value counts as present, negative ones too. Both rows read as 1, 0, 1, 1, so a =
    // 3, d = 1 and b = c = 0, and Russell is 3/4.
    expect_row(binary_row({2, 0, 5, -1}, {1, 0, -3, 7}, ""), want, "present values");
    // Every variable absent in both: Russell 0, the others 1.
    want[5] = 0;
    expect_row(binary_row({0, 0, 0, 0}, {0, 0, 0, 0}, ""), want, "all absent");
    // Complete disagreement: Hamann, Yule and Pearson -1, the others 0.
    std::vector<double> opp(14, 0.0);
    opp[2] = opp[11] = opp[13] = -1;
    expect_row(binary_row({1, 0, 1, 0}, {0, 1, 0, 1}, ""), opp, "disagreement");
    // Gower2 and Pearson with a = 2, b = 1, c = 0, d = 1.
    const std::vector<double> r = binary_row({1, 1, 1, 0}, {1, 1, 0, 0}, "");
    // ad over the root of (a + b)(a + c)(d + b)(d + c) is 2 / sqrt(3 x 2 x 2 x 1). Pearson has ad
    // - bc on top, and since c = 0 it comes to the same value.
    EXPECT_NEAR(r[12], 2 / std::sqrt(12.0), 1e-15);
    EXPECT_NEAR(r[13], 2 / std::sqrt(12.0), 1e-15);
}

// Observation 1 against observation 2 over c1..cp by one measure.
double continuous(const std::string &measure, const std::vector<double> &obs, const std::vector<double> &cmp)
{
    const int p = static_cast<int>(obs.size());
    std::vector<double> rows(obs);
    rows.insert(rows.end(), cmp.begin(), cmp.end());
    cl_test_columns("c", p, rows.data(), 2);
    std::string err;
    EXPECT_EQ(test_run_line("_cluster c1-c" + std::to_string(p) + ", " + measure +
                                " computemeasures compare(2) generate(d)",
                            &err),
              0)
        << measure << ": " << err;
    const double d = cl_test_value("d", 1);
    EXPECT_EQ(test_run_line("drop d"), 0);
    return d;
}

TEST_F(ClusterKernels, ContinuousMeasures)
{
    struct cont_case {
        const char *measure;
        std::vector<double> obs, cmp;
        double want;
    };
    // The later cases fix the results where a formula would divide by zero. Two zero rows have
    // angular 1 and Canberra 0, and one zero row has angular 0. A constant row has correlation 0
    // with a varying row and 1 with another constant row. The identical rows under L(3) must give
    // exactly zero distance.
    for (const cont_case &c : std::vector<cont_case>{
             {"L1", {1, 2, 3}, {3, 2, 1}, 4},
             {"L2", {1, 2, 3}, {3, 2, 1}, std::sqrt(8.0)},
             {"L2squared", {1, 2, 3}, {3, 2, 1}, 8},
             {"Linfinity", {1, 2, 3}, {3, 2, 1}, 2},
             {"Canberra", {1, 2, 3}, {3, 2, 1}, 1},
             {"correlation", {1, 2, 3}, {3, 2, 1}, -1},
             {"L(3)", {1, 2}, {2, 3}, std::exp(std::log(2.0) / 3)},
             {"Lpower(3)", {1, 2}, {2, 3}, 2},
             {"angular", {0, 0}, {0, 0}, 1},
             {"angular", {0, 0}, {1, 2}, 0},
             {"Canberra", {0, 0}, {0, 0}, 0},
             {"correlation", {2, 2, 2}, {1, 2, 4}, 0},
             {"correlation", {2, 2, 2}, {5, 5, 5}, 1},
             {"L(3)", {4, 5, 6}, {4, 5, 6}, 0},
         }) {
        EXPECT_NEAR(continuous(c.measure, c.obs, c.cmp), c.want, 1e-15) << c.measure;
    }
}

TEST_F(ClusterKernels, GowerMixesBinaryAndRangedVariables)
{
    // g1 is 0/1 over the sample; g2 runs from 10 to 20; g3 is constant.
    const double rows[] = {0, 17, 3, 1, 12, 3, 0, 10, 3, 1, 20, 3};
    // Observations 3 and 4 are there to set the range of g2: 20 - 10 = 10 over the whole sample,
    // although only 17 and 12 are compared.
    cl_test_columns("g", 3, rows, 4);
    ASSERT_EQ(test_run_line("_cluster g1-g2, Gower computemeasures compare(2) generate(d)"), 0);
    // g1 differs and adds 1, g2 adds |17 - 12| / 10 = 0.5, and the mean over two variables is
    // 0.75.
    EXPECT_DOUBLE_EQ(cl_test_value("d", 1), 0.75);
    EXPECT_EQ(cl_test_value("d", 2), 0);
    ASSERT_EQ(test_run_line("drop d"), 0);
    // A constant variable adds nothing and still counts in p.
    ASSERT_EQ(test_run_line("_cluster g1-g3, Gower computemeasures compare(2) generate(d)"), 0);
    // The same total of 1.5 is now divided by 3.
    EXPECT_DOUBLE_EQ(cl_test_value("d", 1), 0.5);
}

// The k-means dissimilarity of observation 1 to observation 2 (the
// centre) over k1..kp.
class CentreDistance : public EstDataset {
protected:
    // Stores the two rows and parses k1-kp into syntax_global, where the routine finds its
    // variables. The text is kept in line_ because the parser is pointed at it.
    void data(const std::vector<double> &obs, const std::vector<double> &centre)
    {
        const int p = static_cast<int>(obs.size());
        std::vector<double> rows(obs);
        rows.insert(rows.end(), centre.begin(), centre.end());
        cl_test_columns("k", p, rows.data(), 2);
        line_ = "k1-k" + std::to_string(p);
        syntax_ctx *sc = &syntax_global;
        ASSERT_EQ(syntax_ctx_ensure(sc), 0);
        syntax_ctx_reset(sc);
        parse_ctx_point(&interp.parse, line_.data());
        ASSERT_EQ(syntax_parse(&interp.parse, sc), 0);
    }
    // Calls the routine with form 1 and form 2, requires both results to agree, and returns the
    // first.
    double dist(int32_t code, double arg = 0, int rc_want = 0)
    {
        // No dissimilarity is negative, so a result that was never written stands out.
        double d = -123;
        const uint8_t binary = code >= 1 && code <= 14;
        EXPECT_EQ(kmeans_distance_obs(&d, code, arg, 1, 2, binary, 1, 0), rc_want) << code;
        double e = -123;
        EXPECT_EQ(kmeans_distance_obs(&e, code, arg, 1, 2, binary, 2, 0), rc_want) << code;
        // Comparing the bytes also tells 0 from -0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&d, &e, sizeof d), 0) << "the two forms differ for code " << code;
        return d;
    }
    std::string line_;
};

TEST_F(CentreDistance, BinaryMeasuresAgainstAProportionCentre)
{
    data({1, 0}, {0.5, 0.5});
    // Here a = b = c = d = 0.5. Most entries are one minus the similarity, such as Jaccard 1 -
    // 1/3. The first two are not averaged: Kulczynski is 2 minus the sum of its two ratios, 2 - 1
    // = 1, and Anderberg is 4 minus the sum of its four, 4 - 2 = 2.
    const double want[14] = {1, 2, 1, 0.5, 2.0 / 3, 0.75, 0.5, 0.8, 2.0 / 3, 1.0 / 3, 0.5, 1, 0.75, 1};
    for (int c = 1; c <= 14; ++c) EXPECT_NEAR(dist(c), want[c - 1], 1e-15) << BINARY_WORDS[c - 1];
    data({1, 0, 1, 0}, {0, 1, 0, 1});
    for (int c = 1; c <= 14; ++c) {
        // Hamann, Yule and Pearson have similarity -1 for opposite rows, so they reach 1 + 1 = 2.
        // Kulczynski and Anderberg have ratios of zero and reach their full 2 and 4.
        const double w = c == 1 ? 2 : c == 2 ? 4 : (c == 3 || c == 12 || c == 14) ? 2 : 1;
        EXPECT_EQ(dist(c), w) << BINARY_WORDS[c - 1];
    }
    data({1, 1, 1, 0}, {1, 1, 0, 0});
    // With a = 2, b = 1, c = 0 and d = 1 this is 2 - (2/3 + 2/2).
    EXPECT_NEAR(dist(1), 1.0 / 3, 1e-15);
    // This is 4 - (2/3 + 2/2 + 1/1 + 1/2) = 4 - 19/6.
    EXPECT_NEAR(dist(2), 5.0 / 6, 1e-15);
    EXPECT_NEAR(dist(13), 1 - 2 / std::sqrt(12.0), 1e-15);
    EXPECT_NEAR(dist(14), 1 - 2 / std::sqrt(12.0), 1e-15);
    EXPECT_EQ(dist(12), 0);
    // An observation equal to a 0/1 centre: 0, Russell the share absent.
    data({1, 0, 1, 0}, {1, 0, 1, 0});
    for (int c = 1; c <= 14; ++c) EXPECT_EQ(dist(c), c == 6 ? 0.5 : 0) << BINARY_WORDS[c - 1];
}

TEST_F(CentreDistance, ContinuousMeasuresAreNotRooted)
{
    // The differences are 3 and 4. L2 gives 9 + 16 = 25, the same as L2squared, and both power
    // forms with argument 3 give 27 + 64 = 91. Canberra is 3/5 + 4/8 = 1.1.
    data({1, 2}, {4, 6});
    EXPECT_EQ(dist(19), 7);
    EXPECT_EQ(dist(20), 25);
    EXPECT_EQ(dist(21), 25);
    EXPECT_EQ(dist(17, 3), 91);
    EXPECT_EQ(dist(18, 3), 91);
    EXPECT_EQ(dist(22), 4);
    EXPECT_NEAR(dist(23), 1.1, 1e-15);
    data({2, 2, 2}, {1, 2, 4});
    EXPECT_EQ(dist(15), 1);  // a constant observation
    data({1, 2, 4}, {3, 3, 3});
    EXPECT_EQ(dist(15), 1);  // a constant centre
    data({1, 2, 3}, {3, 2, 1});
    // The correlation is -1, so the dissimilarity is 1 + 1.
    EXPECT_NEAR(dist(15), 2, 1e-15);
    data({0, 0}, {1, 2});
    EXPECT_EQ(dist(16), 1);
}

TEST_F(CentreDistance, GowerUsesTheRunsArrays)
{
    data({1, 3, 7}, {0, 8, 7});
    uint8_t binary[3] = {1, 0, 0};
    double range[3] = {1, 10, 0};
    kmeans.gower_binary = binary;
    kmeans.gower_range = range;
    // The binary variable differs and adds 1, the second adds 5/10, and the third has range 0 and
    // adds nothing but still counts in the divisor.
    EXPECT_DOUBLE_EQ(dist(24), 1.5 / 3);
    // A binary variable against a centre between 0 and 1: 0 against 1,
    // 1 against 0.
    data({1, 3, 7}, {0.3, 3, 7});
    EXPECT_EQ(dist(24), 0);
    data({0, 3, 7}, {0.3, 3, 7});
    // The centre's 0.3 counts as present, so an observed 0 is a full mismatch of 1, not 0.3.
    EXPECT_DOUBLE_EQ(dist(24), 1.0 / 3);
    // The arrays are locals of this test, so the global pointers must not keep pointing at them
    // after it ends.
    kmeans.gower_binary = nullptr;
    kmeans.gower_range = nullptr;
}

TEST_F(CentreDistance, CodesOutsideTheTableLeaveTheResult)
{
    data({1, 2}, {4, 6});
    // The codes just below and just above the range 1 to 24.
    for (int32_t code : {0, 25}) {
        double d = -123;
        EXPECT_EQ(kmeans_distance_obs(&d, code, 0, 1, 2, 0, 1, 0), 9389);
        EXPECT_EQ(d, -123);
    }
}

TEST(KmeansCompensatedSum, KeepsWhatAPlainSumLoses)
{
    double s = 0, c = 0;
    // Doubles near 1e16 are 2 apart, so a plain sum loses the 1 and ends at 0. Here c carries what
    // s drops, and the true total is c + s.
    for (double x : {1e16, 1.0, -1e16}) neumaier_add(s, c, x);
    EXPECT_EQ((c + s) / 3, 1.0 / 3);
    s = c = 0;
    // Ten plain additions of 0.1 end just below 1, so a tenth of that sum would not equal 0.1.
    for (int i = 0; i < 10; ++i) neumaier_add(s, c, 0.1);
    EXPECT_EQ((c + s) / 10, 0.1);
}

}  // namespace
