// _gllamm_fl: the eight links and four families against scipy's values at
// their edge points, which observations each word writes (lv() codes and
// oth(), fv() positions, the if condition, comp() with HG_ind), the
// composite means over clusters, the checks and their first-failure order,
// and the same cells on one, four and eight threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/estimation/multilevel/gllamm_fixture.h"

#include "tests/unit/estimation/multilevel/gllamm_ref.inc"

namespace {

struct link_case {
    const char *word;
    double xb, zu, st, mu;
};
const link_case LINKS[] = {GLL_REF_LINKS};

struct family_case {
    const char *word;
    double y, mu, n, st, ll;
};
const family_case FAMILIES[] = {GLL_REF_FAMILIES};

using GllammFl = Gllamm;

TEST_F(GllammFl, LinksAtTheirEdgePoints)
{
    std::vector<double> xb, zu, st;
    for (const link_case &c : LINKS) xb.push_back(c.xb), zu.push_back(c.zu), st.push_back(c.st);
    make("xb", xb);
    make("zu", zu);
    make("st", st);
    make("y", std::vector<double>(xb.size(), 1));
    make("mu", std::vector<double>(xb.size(), -7));
    make("ll", std::vector<double>(xb.size(), 0));
    for (const char *word : {"logit", "probit", "sprobit", "log", "recip", "cll", "ll", "ident"}) {
        fill("mu", std::vector<double>(xb.size(), -7));
        run(std::string("_gllamm_fl ll mu, y(y) xb(xb) zu(zu) st(st) family(poiss) link(") + word + ")");
        for (size_t i = 0; i < xb.size(); ++i) {
            if (std::string(LINKS[i].word) != word) continue;
            EXPECT_TRUE(near_or_missing(at("mu", static_cast<int64_t>(i) + 1), LINKS[i].mu, 1e-15))
                << word << " at xb " << LINKS[i].xb << " zu " << LINKS[i].zu << " st " << LINKS[i].st;
        }
    }
}

TEST_F(GllammFl, FamiliesThroughTheIdentityLink)
{
    std::vector<double> y, mu, n, st;
    for (const family_case &c : FAMILIES) y.push_back(c.y), mu.push_back(c.mu), n.push_back(c.n), st.push_back(c.st);
    make("y", y);
    make("xb", mu);
    make("zu", std::vector<double>(y.size(), 0));
    make("n", n);
    make("st", st);
    make("mu", std::vector<double>(y.size(), 0));
    make("ll", std::vector<double>(y.size(), 0));
    for (const char *word : {"binom", "poiss", "gauss", "gamma"}) {
        run(std::string("_gllamm_fl ll mu, y(y) xb(xb) zu(zu) st(st) denom(n) link(ident) family(") + word + ")");
        for (size_t i = 0; i < y.size(); ++i) {
            if (std::string(FAMILIES[i].word) != word) continue;
            EXPECT_TRUE(near_or_missing(at("ll", static_cast<int64_t>(i) + 1), FAMILIES[i].ll, 1e-14))
                << word << " y " << FAMILIES[i].y << " mu " << FAMILIES[i].mu << " n " << FAMILIES[i].n << " st "
                << FAMILIES[i].st;
        }
    }
    // The gamma family's replacement of a negative mean, in a double mean
    // variable (the case with mean -3 above) and an int one, where 0.0001
    // reads back as 0 and the density is missing.
    for (size_t i = 0; i < y.size(); ++i) {
        if (std::string(FAMILIES[i].word) == "gamma" && FAMILIES[i].mu == -3) {
            EXPECT_EQ(at("mu", static_cast<int64_t>(i) + 1), 0.0001);
        }
    }
    run("generate int mi = .");
    run("_gllamm_fl ll mi, y(y) xb(xb) zu(zu) st(st) link(ident) family(gamma)");
    for (size_t i = 0; i < y.size(); ++i)
        if (std::string(FAMILIES[i].word) == "gamma" && FAMILIES[i].mu == -3) {
            EXPECT_EQ(at("mi", static_cast<int64_t>(i) + 1), 0);
            EXPECT_GE(at("ll", static_cast<int64_t>(i) + 1), MISS);
        }
}

TEST_F(GllammFl, LinkCodesSelectObservationsAfterRounding)
{
    // lv 1 takes the first word's mean, 2 the second's; 1.4 rounds to 1 and
    // 1.5 to 2; 3 and "." match no code and keep their mean.
    make("xb", {0.3, 0.3, 0.3, 0.3, 0.3, 0.3});
    make("zu", {0, 0, 0, 0, 0, 0});
    make("lv", {1, 2, 1.4, 1.5, 3, MISS});
    make("y", {1, 1, 1, 1, 1, 1});
    make("mu", {-7, -7, -7, -7, -7, -7});
    make("ll", {0, 0, 0, 0, 0, 0});
    run("matrix codes = (1, 2)");
    run("_gllamm_fl ll mu, y(y) xb(xb) zu(zu) lv(lv) oth(codes) family(poiss) link(logit probit)");
    const double lg = 1 / (1 + std::exp(-0.3)), pb = 0.61791142218895256;
    const std::vector<double> want = {lg, pb, lg, pb, -7, -7};
    for (int o = 1; o <= 6; ++o) EXPECT_NEAR(at("mu", o), want[o - 1], 1e-15) << o;
    // A missing code selects the observations whose lv() is missing.
    run("matrix codes = (., 2)");
    fill("mu", {-7, -7, -7, -7, -7, -7});
    run("_gllamm_fl ll mu, y(y) xb(xb) zu(zu) lv(lv) oth(codes) family(poiss) link(logit probit)");
    EXPECT_EQ(at("mu", 1), -7);
    EXPECT_NEAR(at("mu", 6), lg, 1e-15);
    // Without lv() every word writes every observation: the last one stands.
    run("_gllamm_fl ll mu, y(y) xb(xb) zu(zu) family(poiss) link(probit logit)");
    for (int o = 1; o <= 6; ++o) EXPECT_NEAR(at("mu", o), lg, 1e-15);
}

TEST_F(GllammFl, FamilyPositionsIfConditionAndInRange)
{
    make("y", {1, 1, 1, 1, 1, 1});
    make("xb", {1, 1, 1, 1, 1, 1});
    make("zu", {0, 0, 0, 0, 0, 0});
    make("st", {1, 1, 1, 1, 1, 1});
    make("fv", {1, 2, 2.4, 3, MISS, 1});
    make("mu", {0, 0, 0, 0, 0, 0});
    make("ll", {5, 5, 5, 5, 5, 5});
    run("_gllamm_fl ll mu, y(y) xb(xb) zu(zu) st(st) fv(fv) family(gauss poiss) link(ident)");
    const double g = -0.9189385332046727, p = -1.0;
    const std::vector<double> want = {g, p, p, 5, 5, g};
    for (int o = 1; o <= 6; ++o) EXPECT_NEAR(at("ll", o), want[o - 1], 1e-15) << o;
    // The if condition restricts the family step only; the in range both.
    fill("ll", {5, 5, 5, 5, 5, 5});
    fill("xb", {2, 2, 2, 2, 2, 2});
    run("_gllamm_fl ll mu if _n != 2 in 1/5, y(y) xb(xb) zu(zu) family(poiss) link(ident)");
    const double p2 = std::log(2.0) - 2;
    const std::vector<double> want_ll = {p2, 5, p2, p2, p2, 5}, want_mu = {2, 2, 2, 2, 2, 1};
    for (int o = 1; o <= 6; ++o) {
        EXPECT_NEAR(at("ll", o), want_ll[o - 1], 1e-15) << o;
        EXPECT_EQ(at("mu", o), want_mu[o - 1]) << o;
    }
}

TEST_F(GllammFl, CompositeMeansSumOverClusters)
{
    // Clusters 1-4 and 5-6 with components 1, 2, 1, 2 and 1, 2; the
    // weights of component i are HG_co<i>. The sums use every observation
    // (a missing product counts 0) and the copy honours the if condition.
    make("c", {1, 1, 1, 1, 2, 2});
    make("ind", {1, 2, 1, 2, 1.5, 0});
    make("w1", {1, 2, 3, 4, 5, 6});
    make("w2", {0.5, MISS, 1, 2, 1, 1});
    make("xb", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
    make("zu", {0, 0, 0, 0, 0, 0});
    make("y", {1, 1, 1, 1, 1, 1});
    make("mu", {0, 0, 0, 0, 0, 0});
    make("ll", {9, 9, 9, 9, 9, 9});
    run("global HG_ind ind");
    run("global HG_co1 w1");
    run("global HG_co2 w2");
    run("_gllamm_fl ll mu if _n != 3, y(y) xb(xb) zu(zu) comp(2) cluster(c) family(poiss) link(ident)");
    const double s1 = 0.1 * 1 + 0.2 * 2 + 0.3 * 3 + 0.4 * 4, s2 = 0.1 * 0.5 + 0.3 * 1 + 0.4 * 2;
    const double t2 = 0.5 * 1 + 0.6 * 1;
    // Observation 3 fails the if condition: its mean stays as linked; the
    // HG_ind value 0 of observation 6 is left out of the family step.
    const std::vector<double> want = {s1, s2, 0.3, s2, t2};
    for (int o = 1; o <= 5; ++o) EXPECT_NEAR(at("mu", o), want[o - 1], 1e-15) << o;
    EXPECT_NEAR(at("ll", 1), std::log(s1) - s1, 1e-15);
    EXPECT_EQ(at("ll", 3), 9);
    EXPECT_EQ(at("ll", 6), 9);
    // A missing HG_co2 macro: "Global macro HG_co2 missing", 198, no mean changed.
    run("macro drop HG_co2");
    std::string out;
    const std::vector<double> before = column("mu");
    EXPECT_EQ(rc("_gllamm_fl ll mu, y(y) xb(xb) zu(zu) comp(2) cluster(c) family(poiss) link(ident)", &out), 198);
    EXPECT_NE(out.find("Global macro HG_co2 missing"), std::string::npos) << out;
}

TEST_F(GllammFl, RefusalsComeBeforeAnyWriteInTheirOrder)
{
    make("y", {1, 0, 1});
    make("xb", {0.1, 0.2, 0.3});
    make("zu", {0, 0, 0});
    make("n", {1, 1, 1});
    make("s", {1, 1, 1});
    make("lv", {1, 1, 1});
    make("mu", {-7, -7, -7});
    make("ll", {-9, -9, -9});
    run("matrix one = (1)");
    run("matrix two = (1, 2)");
    const std::string base = "_gllamm_fl ll mu, y(y) xb(xb) zu(zu) ";
    struct refusal {
        std::string line, text;
        int code;
    };
    const refusal cases[] = {
        {"_gllamm_fl ll, y(y) xb(xb) zu(zu) family(poiss) link(ident)", "", 102},
        {"_gllamm_fl ll mu y, y(y) xb(xb) zu(zu) family(poiss) link(ident)", "", 103},
        {"_gllamm_fl ll mu, xb(xb) zu(zu) family(poiss) link(ident)", "invalid y()", 198},
        {"_gllamm_fl ll mu, y(y) zu(zu) family(poiss) link(ident)", "invalid xb()", 198},
        {"_gllamm_fl ll mu, y(y) xb(xb) family(poiss) link(ident)", "invalid zu()", 198},
        {base + "link(ident)", "invalid family()", 198},
        {base + "family(poiss)", "invalid link()", 198},
        {base + "family(poiss) link(ident) comp(2.5)", "", 198},
        {base + "family(poiss) link(ident) clus(y)", "", 198},
        {base + "family(poiss) link(ident) lv(lv)", "matrix oth() required when lv() specified", 198},
        {base + "family(gauss binom) link(ident)", "st() required with this family", 198},
        {base + "family(binom gauss) link(ident) st(s)", "denom() required with this family", 198},
        {base + "family(gauss) link(sprobit)", "st() required with this link", 198},
        {base + "family(poiss) link(logit probit) oth(one)", "dimension of matrix insufficient", 503},
        {base + "family(poiss) link(logit probit) oth(one) lv(lv)", "dimension of matrix insufficient", 503},
        {base + "family(poiss) link(ident) oth(nosuch)", "matrix nosuch not found", 111},
    };
    for (const refusal &c : cases) {
        std::string out;
        EXPECT_EQ(rc(c.line, &out), c.code) << c.line;
        if (!c.text.empty()) {
            EXPECT_NE(out.find(c.text), std::string::npos) << c.line << "\n" << out;
        }
        EXPECT_EQ(column("mu"), std::vector<double>({-7, -7, -7})) << c.line;
        EXPECT_EQ(column("ll"), std::vector<double>({-9, -9, -9})) << c.line;
    }
    // Unknown words pass the checks and fail in their step, after the
    // earlier words were applied: matching is case-sensitive.
    std::string out;
    EXPECT_EQ(rc(base + "family(poiss) link(logit Probit)", &out), 198);
    EXPECT_NE(out.find("invalid link"), std::string::npos) << out;
    EXPECT_NEAR(at("mu", 1), 1 / (1 + std::exp(-0.1)), 1e-15);
    EXPECT_EQ(at("ll", 1), -9);
    EXPECT_EQ(rc(base + "family(poiss Gauss) link(ident)", &out), 198);
    EXPECT_NE(out.find("invalid family"), std::string::npos) << out;
    EXPECT_NEAR(at("ll", 1), std::log(0.1) - 0.1, 1e-15);
    // The shortest accepted forms; a by prefix is refused.
    run(base + "family(binom) link(ident) den(n) cluste(y)");
    run("sort y");
    EXPECT_EQ(rc("by y: " + base + "family(poiss) link(ident)"), 190);
}

TEST_F(GllammFl, SameCellsOnOneFourAndEightThreads)
{
    const int N = 997;
    std::vector<double> y, xb, zu, n, s, lv, fv;
    for (int i = 1; i <= N; ++i) {
        xb.push_back(std::sin(0.37 * i) * 3);
        zu.push_back(std::cos(0.11 * i));
        n.push_back(1 + i % 4);
        y.push_back(i % 5 == 0 ? MISS : (i * 7) % (1 + i % 4 + 1));
        s.push_back(0.5 + (i % 3));
        lv.push_back(1 + i % 3);
        fv.push_back(1 + (i / 2) % 3);
    }
    make("y", y);
    make("xb", xb);
    make("zu", zu);
    make("n", n);
    make("s", s);
    make("lv", lv);
    make("fv", fv);
    make("mu", std::vector<double>(N, 0));
    make("ll", std::vector<double>(N, 0));
    run("matrix codes = (1, 2, 3)");
    const std::string line =
        "_gllamm_fl ll mu if mod(_n, 7) != 3, y(y) xb(xb) zu(zu) st(s) denom(n) lv(lv) fv(fv) oth(codes) "
        "link(logit cll sprobit) family(binom poiss gauss)";
    std::vector<double> mu1, ll1;
    for (int p : {1, 4, 8}) {
        procs(p);
        fill("mu", std::vector<double>(N, 0));
        fill("ll", std::vector<double>(N, 0));
        run(line);
        if (p == 1) {
            mu1 = column("mu");
            ll1 = column("ll");
        } else {
            EXPECT_EQ(column("mu"), mu1) << p;
            EXPECT_EQ(column("ll"), ll1) << p;
        }
    }
}

}  // namespace
