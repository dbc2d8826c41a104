// The random-variate library: goodness of fit of each kernel against the
// distribution functions of the expression language (Pearson chi-square
// over equiprobable bins of the distribution function, or over the
// probabilities of a discrete distribution, at the 0.1% level), the method
// switches, out-of-domain parameters and the Break report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_mt64.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/dist_binomial.h"
#include "kernel/expr/mathfn/dist_closed.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/funcs/uniform_draws.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/expr/rvlib/rv_library.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr int MT64 = 2;
constexpr int64_t BIG = 1000000;

struct RvTest : ::testing::Test {
    mt64_state_t saved_mt = mt64_state;
    mt64s_streams_t saved_s = mt64s_streams;
    kiss32_state_t saved_k = kiss32_state;
    int16_t version = interp.version, user_version = interp.user_version;
    void SetUp() override { mt64_seed(20240521); }
    void TearDown() override
    {
        mt64_state = saved_mt;
        mt64s_streams = saved_s;
        kiss32_state = saved_k;
        interp.version = version;
        interp.user_version = user_version;
    }
};

using filler = std::function<void(int64_t, double *)>;

std::vector<double> sample(int64_t n, const filler &fill)
{
    std::vector<double> v(static_cast<size_t>(n), -1.0);
    fill(n, v.data());
    return v;
}

// Chi-square of the draws over 100 equiprobable bins of the distribution
// function. The draws are sorted, so each bin edge is found by bisection
// with a few evaluations of the distribution function.
void expect_fits_cdf(std::vector<double> x, const std::function<double(double)> &cdf, const std::string &what)
{
    for (double v : x) ASSERT_TRUE(v < MISS) << what;
    std::sort(x.begin(), x.end());
    std::vector<size_t> edge(101, 0);
    edge[100] = x.size();
    for (int k = 1; k < 100; ++k) {
        size_t lo = edge[k - 1], hi = x.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (cdf(x[mid]) < k / 100.0) lo = mid + 1;
            else hi = mid;
        }
        edge[k] = lo;
    }
    const double e = static_cast<double>(x.size()) / 100;
    double stat = 0;
    for (int k = 0; k < 100; ++k) {
        const double c = static_cast<double>(edge[k + 1] - edge[k]);
        stat += (c - e) * (c - e) / e;
    }
    EXPECT_LT(stat, bif_invchi2tail(99, 0.001)) << what;
}

// Chi-square of whole-number draws against probabilities pmf(k), k from
// lo upwards, with cells merged until each expects at least 5 draws.
void expect_fits_pmf(const std::vector<double> &x, const std::function<double(double)> &pmf, double lo,
                     const std::string &what)
{
    double hi = lo;
    for (double v : x) {
        ASSERT_TRUE(v < MISS && v == std::floor(v) && v >= lo) << what << " " << v;
        hi = std::max(hi, v);
    }
    const double n = static_cast<double>(x.size());
    std::vector<double> observed(static_cast<size_t>(hi - lo + 1), 0.0);
    for (double v : x) observed[static_cast<size_t>(v - lo)] += 1;
    std::vector<double> cell_o, cell_e;
    double o = 0, e = 0, total_e = 0;
    for (size_t k = 0; k < observed.size(); ++k) {
        double pk = pmf(lo + static_cast<double>(k));
        if (!(pk < MISS)) pk = 0;  // outside the support
        o += observed[k];
        e += n * pk;
        total_e += n * pk;
        if (e >= 5) {
            cell_o.push_back(o);
            cell_e.push_back(e);
            o = e = 0;
        }
    }
    // What lies beyond the largest draw joins the last cell.
    e += n - total_e;
    if (cell_e.empty() || e >= 5) {
        cell_o.push_back(o);
        cell_e.push_back(e);
    } else {
        cell_o.back() += o;
        cell_e.back() += e;
    }
    ASSERT_GE(cell_e.size(), 2u) << what;
    double stat = 0;
    for (size_t k = 0; k < cell_e.size(); ++k) stat += (cell_o[k] - cell_e[k]) * (cell_o[k] - cell_e[k]) / cell_e[k];
    EXPECT_LT(stat, bif_invchi2tail(static_cast<double>(cell_e.size() - 1), 0.001)) << what;
}

// The inverse of the MT19937-64 tempering.
uint64_t untemper(uint64_t y)
{
    y ^= y >> 43;
    y ^= (y << 37) & 0xFFF7EEE000000000ull;
    uint64_t x = y;
    for (int k = 0; k < 4; ++k) x = y ^ ((x << 17) & 0x71D67FFFEDA60000ull);
    y = x;
    for (int k = 0; k < 3; ++k) x = y ^ ((x >> 29) & 0x5555555555555555ull);
    return x;
}

// Makes the next mt64 uniforms the given values (to 2^-52).
void inject_uniforms(const std::vector<double> &u)
{
    mt64_seed(1);
    mt64_next();  // the block exists; the next outputs come from words 1, 2, ...
    for (size_t k = 0; k < u.size(); ++k) {
        const uint64_t top = static_cast<uint64_t>(std::floor(u[k] * 0x1p52));
        mt64_state.words[1 + k] = untemper((top << 12) | 0xFFFu);
    }
}

int64_t mt64_position() { return mt64_state.index; }

}  // namespace

TEST_F(RvTest, NormalFitsEachGenerator)
{
    expect_fits_cdf(sample(BIG, [](int64_t n, double *o) { rv_normal(0, 1, n, o, 1, MT64); }), normal_cdf,
                    "normal mt64");
    expect_fits_cdf(sample(BIG / 4, [](int64_t n, double *o) { rv_normal(3, 2, n, o, 1, 3); }),
                    [](double x) { return normal_cdf((x - 3) / 2); }, "normal(3, 2) mt64s");
    kiss32_seed(77);
    expect_fits_cdf(sample(BIG / 4, [](int64_t n, double *o) { rv_normal(0, 1, n, o, 1, 1); }), normal_cdf,
                    "normal kiss32 level 5");
    // Level 1 takes the cell and sign from one step's words.
    kiss32_seed(78);
    kiss32_state.level = 1;
    expect_fits_cdf(sample(BIG / 4, [](int64_t n, double *o) { rv_normal(0, 1, n, o, 1, 1); }), normal_cdf,
                    "normal kiss32 level 1");
}

TEST_F(RvTest, NormalConsumptionAndChecks)
{
    // Two raw words, then at least one uniform per draw.
    mt64_seed(5);
    mt64_next();
    double x = 0;
    rv_normal(0, 1, 1, &x, 1, MT64);
    EXPECT_GE(mt64_position(), 4);
    // KISS32: three steps for the cell and sign at level 5 and one at level
    // 1, then the uniforms (a step each).
    for (uint16_t level : {uint16_t(5), uint16_t(1)}) {
        kiss32_seed(3);
        kiss32_state.level = level;
        const kiss32_state_t start = kiss32_state;
        rv_normal(0, 1, 1, &x, 1, 1);
        const kiss32_state_t after = kiss32_state;
        kiss32_state = start;
        int steps = 0;
        while (std::memcmp(&after, &kiss32_state, sizeof after) != 0 && steps < 1000) {
            kiss32_step();
            ++steps;
        }
        EXPECT_GE(steps, level == 5 ? 4 : 2);
        EXPECT_LT(steps, 1000);
    }
    mt64_seed(5);
    // The checking entry: copies of m or missing values, consuming nothing.
    const mt64_state_t before = mt64_state;
    double out[3] = {0, 0, 0};
    rv_normal_entry(5, 0, 3, out, 1, MT64);
    EXPECT_EQ(out[2], 5);
    rv_normal_entry(5, -1, 3, out, 1, MT64);
    EXPECT_EQ(out[0], MISS);
    rv_normal_entry(MISS, 1, 3, out, 1, MT64);
    EXPECT_EQ(out[1], MISS);
    EXPECT_EQ(std::memcmp(&before, &mt64_state, sizeof before), 0);

    // Strides, and nothing at all for n = 0.
    double strided[6] = {-1, -1, -1, -1, -1, -1};
    rv_normal(0, 1, 3, strided, 2, MT64);
    EXPECT_NE(strided[4], -1);
    EXPECT_EQ(strided[5], -1);
    const mt64_state_t mid = mt64_state;
    rv_normal(0, 1, 0, strided, 1, MT64);
    EXPECT_EQ(std::memcmp(&mid, &mt64_state, sizeof mid), 0);
}

TEST_F(RvTest, GammaFitsEachMethod)
{
    for (double a : {1.0, 0.3, 1.6, 5.0, 60.0}) {
        expect_fits_cdf(sample(a == 5 ? BIG : BIG / 4, [a](int64_t n, double *o) { rv_gamma(a, 1, n, o, 1, MT64); }),
                        [a](double x) { return bif_gammap(a, x); }, "gamma " + std::to_string(a));
    }
    // The scale multiplies the same draws.
    mt64_seed(9);
    const std::vector<double> one = sample(100, [](int64_t n, double *o) { rv_gamma(0.5, 1, n, o, 1, MT64); });
    mt64_seed(9);
    const std::vector<double> two = sample(100, [](int64_t n, double *o) { rv_gamma(0.5, 2, n, o, 1, MT64); });
    for (size_t i = 0; i < one.size(); ++i) EXPECT_EQ(two[i], 2 * one[i]);
    // a = 1 is -ln U.
    mt64_seed(10);
    const double u = bif_uniform_dispatch(MT64);
    mt64_seed(10);
    double x = 0;
    rv_gamma(1, 1, 1, &x, 1, MT64);
    EXPECT_EQ(x, -std::log(u));
}

TEST_F(RvTest, BetaFitsEachMethod)
{
    struct row {
        double a, b;
        const char *method;
    } rows[] = {{1, 1, "uniform"},       {1, 2, "minimum"},       {2, 1, "maximum"},       {1, 3.5, "power 1 - y"},
                {2.5, 1, "power"},       {3, 3, "symmetric"},     {2, 5, "B4PE"},          {5, 1.5, "B4PE b <= 2"},
                {1.5, 1.7, "B4PE small"}, {3, 0.5, "switch 1 - x"}, {0.5, 3, "switch"},    {0.7, 0.8, "switch both"},
                {0.1, 0.2, "Johnk"}};
    for (const row &r : rows) {
        const int64_t n = std::string(r.method) == "B4PE" ? BIG : BIG / 5;
        expect_fits_cdf(sample(n, [&](int64_t k, double *o) { rv_beta(r.a, r.b, k, o, 1, MT64); }),
                        [&](double x) { return bif_ibeta(r.a, r.b, x); }, r.method);
    }
    // Minimum and maximum of two uniforms.
    mt64_seed(4);
    const double u1 = bif_uniform_dispatch(MT64), u2 = bif_uniform_dispatch(MT64);
    mt64_seed(4);
    double x = 0;
    rv_beta(1, 2, 1, &x, 1, MT64);
    EXPECT_EQ(x, std::min(u1, u2));
}

TEST_F(RvTest, BetaSwitchSplitPointFollowsTheSetUpCall)
{
    // A fill of 5 sets t = 0.5; a later fill of 6 with the same shapes keeps
    // it, so it repeats what a fill of 5 and single draws give.
    auto draws = [](std::initializer_list<int64_t> sizes) {
        mt64_seed(31);
        std::vector<double> all;
        for (int64_t n : sizes) {
            std::vector<double> v = sample(n, [](int64_t k, double *o) { rv_beta(0.6, 0.9, k, o, 1, MT64); });
            all.insert(all.end(), v.begin(), v.end());
        }
        return all;
    };
    rv_beta(0.3, 0.9, 1, std::vector<double>(1).data(), 1, MT64);  // another set-up first
    const std::vector<double> five_six = draws({5, 6});
    rv_beta(0.3, 0.9, 1, std::vector<double>(1).data(), 1, MT64);
    const std::vector<double> five_one = draws({5, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(five_six, five_one);
    // A fill of 6 set up from scratch splits elsewhere.
    rv_beta(0.3, 0.9, 1, std::vector<double>(1).data(), 1, MT64);
    mt64_seed(31);
    std::vector<double> six = sample(11, [](int64_t k, double *o) { rv_beta(0.6, 0.9, k, o, 1, MT64); });
    EXPECT_NE(six, five_six);
    expect_fits_cdf(sample(BIG / 5, [](int64_t k, double *o) { rv_beta(0.6, 0.9, k, o, 1, MT64); }),
                    [](double x) { return bif_ibeta(0.6, 0.9, x); }, "switch, root split");
}

TEST_F(RvTest, ContinuousFits)
{
    for (double df : {1.0, 2.5, 10.0, 200.0})
        expect_fits_cdf(sample(df == 2.5 ? BIG : BIG / 4, [df](int64_t n, double *o) { rv_t(df, n, o, 1, MT64); }),
                        [df](double x) { return bif_t(df, x); }, "t " + std::to_string(df));
    expect_fits_cdf(sample(BIG, [](int64_t n, double *o) { rv_logistic(2, 3, n, o, 1, MT64); }),
                    [](double x) { return bif_invlogit((x - 2) / 3); }, "logistic");
    expect_fits_cdf(sample(BIG, [](int64_t n, double *o) { rv_weibull(2, 3, 1, n, o, 1, MT64); }),
                    [](double x) { return bif_weibull(2, 3, 1, x); }, "weibull");
    expect_fits_cdf(sample(BIG / 5, [](int64_t n, double *o) { rv_weibull2(1, 3, n, o, 1, MT64); }),
                    [](double x) { return bif_weibull(1, 3, 0, x); }, "weibull a = 1");
    expect_fits_cdf(sample(BIG, [](int64_t n, double *o) { rv_weibullph(1.5, 2, 0.5, n, o, 1, MT64); }),
                    [](double x) { return bif_weibullph(1.5, 2, 0.5, x); }, "weibullph");
    expect_fits_cdf(sample(BIG, [](int64_t n, double *o) { rv_exponential(2, n, o, 1, MT64); }),
                    [](double x) { return bif_exponential(2, x); }, "exponential");
    for (double m : {1.0, 3.0})
        expect_fits_cdf(sample(m == 1 ? BIG : BIG / 4, [m](int64_t n, double *o) { rv_igaussian(m, 2, n, o, 1, MT64); }),
                        [m](double x) { return igaussian(m, 2, x); }, "igaussian " + std::to_string(m));
    expect_fits_cdf(sample(BIG, [](int64_t n, double *o) { rv_laplace(1, 2, n, o, 1, MT64); }),
                    [](double x) { return bif_laplace(1, 2, x); }, "laplace");
    expect_fits_cdf(sample(BIG, [](int64_t n, double *o) { rv_cauchy(-1, 0.5, n, o, 1, MT64); }),
                    [](double x) { return bif_cauchy(-1, 0.5, x); }, "cauchy");
}

TEST_F(RvTest, ContinuousExactForms)
{
    // Weibull with a = 1 is g - b ln U; the proportional-hazards form g - ln U / b.
    mt64_seed(6);
    const double u = bif_uniform_dispatch(MT64);
    mt64_seed(6);
    double x = 0;
    rv_weibull(1, 3, 2, 1, &x, 1, MT64);
    EXPECT_EQ(x, 2 - 3 * std::log(u));
    mt64_seed(6);
    rv_weibullph(1, 3, 2, 1, &x, 1, MT64);
    EXPECT_EQ(x, 2 - std::log(u) / 3);
    // A logistic scale below the smallest normal double gives the mean, and
    // the scale-only form 0.
    double out[2];
    rv_logistic(4, 1e-310, 2, out, 1, MT64);
    EXPECT_EQ(out[1], 4);
    rv_logistic_scale(1e-310, 2, out, 1, MT64);
    EXPECT_EQ(out[0], 0);
    // The inverse Gaussian: one normal draw, then one uniform.
    mt64_seed(8);
    double z = 0;
    rv_normal(0, 1, 1, &z, 1, MT64);
    const int32_t after_normal = mt64_state.index;
    mt64_seed(8);
    rv_igaussian(1, 2, 1, &x, 1, MT64);
    EXPECT_EQ(mt64_state.index, after_normal + 1);
}

TEST_F(RvTest, OutOfDomainGivesMissingWithoutDrawing)
{
    mt64_seed(12);
    const mt64_state_t before = mt64_state;
    const std::vector<std::pair<std::string, filler>> cases = {
        {"gamma a", [](int64_t n, double *o) { rv_gamma(1e-5, 1, n, o, 1, MT64); }},
        {"gamma b", [](int64_t n, double *o) { rv_gamma(2, 0, n, o, 1, MT64); }},
        {"beta b", [](int64_t n, double *o) { rv_beta(0.2, 0.1, n, o, 1, MT64); }},
        {"t", [](int64_t n, double *o) { rv_t(0.5, n, o, 1, MT64); }},
        {"t big", [](int64_t n, double *o) { rv_t(0x1p53, n, o, 1, MT64); }},
        {"logistic", [](int64_t n, double *o) { rv_logistic(0, -1, n, o, 1, MT64); }},
        {"weibull", [](int64_t n, double *o) { rv_weibull(0.005, 1, 0, n, o, 1, MT64); }},
        {"weibullph", [](int64_t n, double *o) { rv_weibullph(1, 0, 0, n, o, 1, MT64); }},
        {"exponential", [](int64_t n, double *o) { rv_exponential(0, n, o, 1, MT64); }},
        {"igaussian", [](int64_t n, double *o) { rv_igaussian(-1, 1, n, o, 1, MT64); }},
        {"laplace", [](int64_t n, double *o) { rv_laplace(0, 1e-301, n, o, 1, MT64); }},
        {"cauchy", [](int64_t n, double *o) { rv_cauchy(0, 1e-101, n, o, 1, MT64); }},
        {"poisson", [](int64_t n, double *o) { rv_poisson(1e-7, n, o, 1, MT64); }},
        {"binomial p 0", [](int64_t n, double *o) { rv_binomial(10, 0, n, o, 1, MT64); }},
        {"binomial p 1", [](int64_t n, double *o) { rv_binomial(10, 1, n, o, 1, MT64); }},
        {"hypergeometric K = N", [](int64_t n, double *o) { rv_hypergeometric(10, 10, 3, n, o, 1, MT64); }},
        {"hypergeometric n = N", [](int64_t n, double *o) { rv_hypergeometric(10, 4, 10, n, o, 1, MT64); }},
        {"nbinomial p", [](int64_t n, double *o) { rv_nbinomial(2, 1, n, o, 1, MT64); }},
        {"nbinomial n", [](int64_t n, double *o) { rv_nbinomial(1e-5, 0.5, n, o, 1, MT64); }},
    };
    for (const auto &c : cases) {
        const std::vector<double> v = sample(3, c.second);
        for (double x : v) EXPECT_EQ(x, MISS) << c.first;
        EXPECT_EQ(std::memcmp(&before, &mt64_state, sizeof before), 0) << c.first;
    }
    // Just inside the domain.
    double x = MISS;
    rv_cauchy(0, 1e-99, 1, &x, 1, MT64);
    EXPECT_LT(x, MISS);
}

TEST_F(RvTest, PoissonFitsAndSwitchesMethods)
{
    for (double m : {0.5, 3.0, 15.0, 15.5, 60.0, 125.0, 126.0, 1000.0, 1e6})
        expect_fits_pmf(sample(m == 15.0 || m == 126.0 ? BIG : BIG / 4,
                               [m](int64_t n, double *o) { rv_poisson(m, n, o, 1, MT64); }),
                        [m](double k) { return bif_poissonp(m, k); }, 0, "poisson " + std::to_string(m));
    // With u = 0.15, inversion from the pair {15, 16} (means up to 15) gives
    // 16 where the search down from the mode gives 14; above 15 the mode
    // search gives 15 at the mean 15.5.
    double x = 0;
    inject_uniforms({0.15});
    rv_poisson(15, 1, &x, 1, MT64);
    EXPECT_EQ(x, 16);
    inject_uniforms({0.15});
    rv_poisson(15.5, 1, &x, 1, MT64);
    EXPECT_EQ(x, 15);
    // Above 125 every try of PTPE takes two uniforms; the mode search one.
    mt64_seed(3);
    for (int k = 0; k < 200; ++k) {
        const int32_t at = mt64_state.index;
        rv_poisson(126, 1, &x, 1, MT64);
        const int32_t used = (mt64_state.index - at + 312) % 312;
        EXPECT_EQ(used % 2, 0);
    }
    int32_t at = mt64_state.index;
    rv_poisson(125, 1, &x, 1, MT64);
    EXPECT_EQ((mt64_state.index - at + 312) % 312, 1);
}

TEST_F(RvTest, BinomialFitsAndFlips)
{
    struct row {
        double n, p;
    } rows[] = {{10, 0.3}, {10, 0.9}, {10.9, 0.3}, {1e6, 1e-5}, {100, 0.3}, {400, 0.8}, {1000, 0.7}, {1e6, 0.4}};
    for (const row &r : rows)
        expect_fits_pmf(sample(r.n == 1000 ? BIG : BIG / 4, [&](int64_t n, double *o) { rv_binomial(r.n, r.p, n, o, 1, MT64); }),
                        [&](double k) { return bif_binomialp(std::floor(r.n), k, r.p); }, 0,
                        "binomial " + std::to_string(r.n) + " " + std::to_string(r.p));
    // p = 0.9 draws the failures with p = 0.1 and returns 10 minus them.
    for (double n : {10.0, 300.0, 5000.0}) {
        mt64_seed(44);
        const std::vector<double> high = sample(50, [n](int64_t k, double *o) { rv_binomial(n, 0.9, k, o, 1, MT64); });
        mt64_seed(44);
        const std::vector<double> low = sample(50, [n](int64_t k, double *o) { rv_binomial(n, 0.1, k, o, 1, MT64); });
        for (size_t i = 0; i < high.size(); ++i) EXPECT_EQ(high[i], n - low[i]) << n;
    }
}

TEST_F(RvTest, HypergeometricFitsAndMapsTypesBack)
{
    struct row {
        double N, K, n;
    } rows[] = {{50, 20, 10}, {50, 35, 10}, {50, 20, 40}, {50, 35, 40}, {1000, 400, 300}, {100000, 30000, 45000}};
    for (const row &r : rows)
        expect_fits_pmf(sample(r.N == 1000 ? BIG : BIG / 4,
                               [&](int64_t n, double *o) { rv_hypergeometric(r.N, r.K, r.n, n, o, 1, MT64); }),
                        [&](double k) { return bif_hypergeometricp(r.N, r.K, r.n, k); }, 0,
                        "hypergeometric " + std::to_string(r.K) + " " + std::to_string(r.n));
    // The four types draw the reduced problem (n1 special items, a sample
    // of m) and map back.
    struct map {
        double N, K, n;  // the problem
        double rK, rn;   // its reduced form
        std::function<double(double)> back;
    } maps[] = {{10, 3, 2, 3, 2, [](double x) { return x; }},
                {10, 7, 2, 3, 2, [](double x) { return 2 - x; }},
                {10, 3, 8, 3, 2, [](double x) { return 3 - x; }},
                {10, 7, 8, 3, 2, [](double x) { return x + 10 - 3 - 2; }}};
    for (const map &m : maps) {
        mt64_seed(55);
        const std::vector<double> got =
            sample(40, [&](int64_t k, double *o) { rv_hypergeometric(m.N, m.K, m.n, k, o, 1, MT64); });
        mt64_seed(55);
        const std::vector<double> reduced =
            sample(40, [&](int64_t k, double *o) { rv_hypergeometric(m.N, m.rK, m.rn, k, o, 1, MT64); });
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], m.back(reduced[i])) << m.K << " " << m.n;
    }
}

TEST_F(RvTest, NegativeBinomialFitsEachMethod)
{
    struct row {
        double n, p;
    } rows[] = {{1, 0.3}, {2, 0.5}, {0.5, 0.4}, {50, 0.1}, {3, 0.02}};
    for (const row &r : rows)
        expect_fits_pmf(sample(r.n == 50 ? BIG : BIG / 4, [&](int64_t n, double *o) { rv_nbinomial(r.n, r.p, n, o, 1, MT64); }),
                        [&](double k) { return bif_nbinomialp(r.n, k, r.p); }, 0,
                        "nbinomial " + std::to_string(r.n) + " " + std::to_string(r.p));
    // n = 1 is geometric: floor(ln U / ln(1 - p)).
    mt64_seed(66);
    const double u = bif_uniform_dispatch(MT64);
    mt64_seed(66);
    double x = 0;
    rv_nbinomial(1, 0.3, 1, &x, 1, MT64);
    EXPECT_EQ(x, std::floor(std::log(u) / std::log(0.7)));
    // The mixture makes every gamma draw of the fill before the Poisson draws.
    mt64_seed(67);
    const std::vector<double> got = sample(4, [](int64_t n, double *o) { rv_nbinomial(50, 0.1, n, o, 1, MT64); });
    mt64_seed(67);
    std::vector<double> g = sample(4, [](int64_t n, double *o) { rv_gamma(50, 9, n, o, 1, MT64); });
    for (size_t i = 0; i < g.size(); ++i) {
        double y = 0;
        rv_poisson(g[i], 1, &y, 1, MT64);
        EXPECT_EQ(got[i], y);
    }
}

TEST_F(RvTest, NegativeBinomialInversionEndsWhenTheMassUnderflows)
{
    // u = 1 - 2^-53, the largest mt64 uniform: the summed masses round below
    // it. With p = 0.7 the mass underflows to 0; with p = 0.05 it would
    // stall at the smallest subnormal. Both give a missing draw at once.
    for (double p : {0.7, 0.05, 0.3}) {
        inject_uniforms({1 - 0x1p-53});
        EXPECT_EQ(bif_uniform_dispatch(MT64), 1 - 0x1p-53);
        inject_uniforms({1 - 0x1p-53});
        double x = 0;
        rv_nbinomial(p == 0.7 ? 2 : 0.5, p, 1, &x, 1, MT64);
        EXPECT_EQ(x, MISS) << p;
    }
}

TEST_F(RvTest, BreakEndsAFillAndReachesTheKavuErrorWord)
{
    std::vector<double> out(2000, -1);
    interp.break_flag = 1;
    kv_vm.error_word = 0;
    rv_exponential(1, 2000, out.data(), 1, MT64);
    interp.break_flag = 0;
    EXPECT_EQ(kv_vm.error_word, 1);
    kv_vm.error_word = 0;
    EXPECT_NE(out[499], -1);  // the 500th draw is made, then the poll stops the fill
    EXPECT_EQ(out[500], -1);
}
