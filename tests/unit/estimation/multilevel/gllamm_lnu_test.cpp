// _gllamm_lnu: three quadrature points of a level-2 step (cluster sums, the
// first point, a later point 600 above the first that moves the scale, the
// posterior moments and point weights) and a level-3 first point (weighted
// logs, moments divided by the level below's integral, reset) against
// scipy's closed forms; the adaptive and variable priors; the underflow
// stop; the refusals; macro texts of any length, the moment walk with
// tprf 0 and a missing M_nrfc element; the same cells on 1, 4 and 8 threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/estimation/results/scalars.h"
#include "tests/unit/estimation/multilevel/gllamm_fixture.h"

#include "tests/unit/estimation/multilevel/gllamm_ref.inc"

namespace {

const double L2_CLUSTER[] = GLL_REF_L2_CLUSTER;
const double L2_LINTPRV[] = GLL_REF_L2_LINTPRV;
const double L2_ZPS1[] = GLL_REF_L2_ZPS1;
const double L2_ZPS2[] = GLL_REF_L2_ZPS2;
const double L2_SRC[4][3][8] = GLL_REF_L2_SRC;
const double L2_LPROD[] = GLL_REF_L2_LPROD;
const double L2_LOGINT[] = GLL_REF_L2_LOGINT;
const double L2_MOM[4][8] = GLL_REF_L2_MOM;
const double L2_PROB[3][8] = GLL_REF_L2_PROB;

const double L3_PRVSORT[] = GLL_REF_L3_PRVSORT;
const double L3_SORTLST[] = GLL_REF_L3_SORTLST;
const double L3_LINTPRV[] = GLL_REF_L3_LINTPRV;
const double L3_LFACPRV[] = GLL_REF_L3_LFACPRV;
const double L3_WT[] = GLL_REF_L3_WT;
const double L3_E2[] = GLL_REF_L3_E2;
const double L3_V2[] = GLL_REF_L3_V2;
const double L3_LPROD[] = GLL_REF_L3_LPROD;
const double L3_LFAC[] = GLL_REF_L3_LFAC;
const double L3_E3[] = GLL_REF_L3_E3;
const double L3_V3[] = GLL_REF_L3_V3;

const double AD_W[] = GLL_REF_AD_W;
const double AD_A[] = GLL_REF_AD_A;
const double AD_SD[2][4] = GLL_REF_AD_SD;
const double AD_E[2][4] = GLL_REF_AD_E;
const double AD_LZP[] = GLL_REF_AD_LZP;

std::vector<double> vec(const double *p, int n) { return std::vector<double>(p, p + n); }

std::string num(double x)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", x);
    return b;
}

class GllammLnu : public Gllamm {
protected:
    // The variables every step names, over n observations.
    void level_vars(int n)
    {
        std::vector<double> id;
        for (int i = 1; i <= n; ++i) id.push_back(i);
        make("id", id);
        for (const char *v : {"lintlv", "lintprv", "lprodlv", "lfaclv", "lfacprv", "extra"})
            make(v, std::vector<double>(static_cast<size_t>(n), 0));
    }
    std::string step(int lev, int first, int what, const std::string &sortlst = "c",
                     const std::string &prvsort = "id")
    {
        return "_gllamm_lnu, levno(" + std::to_string(lev) +
               ") lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) "
               "lnf(ll) prvsort(" + prvsort + ") sortlst(" + sortlst + ") first(" + std::to_string(first) +
               ") what(" + std::to_string(what) + ")";
    }
    // The level-2 data with two latent variables, points 1 .. 3.
    void level2_setup(int what)
    {
        level_vars(8);
        make("c", vec(L2_CLUSTER, 8));
        fill("lintprv", vec(L2_LINTPRV, 8));
        const char *src[] = {"e11", "v111", "e21", "v221"}, *acc[] = {"e12", "v112", "e22", "v222"};
        for (int v = 0; v < 4; ++v) {
            make(src[v], std::vector<double>(8, 0));
            make(acc[v], std::vector<double>(8, 0));
            run(std::string("global HG_") + (src[v][0] == 'e' ? "E" : "V") + (src[v] + 1) + " " + src[v]);
            run(std::string("global HG_") + (acc[v][0] == 'e' ? "E" : "V") + (acc[v] + 1) + " " + acc[v]);
        }
        for (int i = 1; i <= 3; ++i) {
            make("p" + std::to_string(i), std::vector<double>(8, 0));
            run("global HG_p" + std::to_string(i) + " p" + std::to_string(i));
        }
        run("global HG_tprf 2");
        run("global HG_adapt 0");
        run("global HG_lzpr lzprobg");
        run("matrix M_nrfc = (0, 2 \\ 1, 3)");
        run("matrix M_nip = (1, 2 \\ 1, 2)");
        run("matrix M_zps1 = (" + num(L2_ZPS1[0]) + ", " + num(L2_ZPS1[1]) + ", " + num(L2_ZPS1[2]) + ")");
        run("matrix M_zps2 = (" + num(L2_ZPS2[0]) + ", " + num(L2_ZPS2[1]) + ", " + num(L2_ZPS2[2]) + ")");
        (void)what;
    }
    void level2_point(int p, int what)
    {
        const char *src[] = {"e11", "v111", "e21", "v221"};
        for (int v = 0; v < 4; ++v) fill(src[v], vec(L2_SRC[v][p - 1], 8));
        run("matrix M_ip = (" + std::to_string(p) + ", " + std::to_string(p) + ")");
        run(step(2, p == 1, what));
    }
    // The last observation of o's cluster of c.
    int64_t end_of(int64_t o, const std::string &c)
    {
        while (o < n_obs && at(c, o) == at(c, o + 1)) ++o;
        return o;
    }
};

TEST_F(GllammLnu, LevelTwoPointsMomentsAndScaleMove)
{
    level2_setup(1);
    const double Z1 = L2_ZPS1[0] + L2_ZPS2[0];
    level2_point(1, 1);
    // Cluster sums: "." inside the clusters, 0 for the all-missing one.
    for (int o = 1; o <= 8; ++o) EXPECT_TRUE(near_or_missing(at("lprodlv", o), L2_LPROD[o - 1], 1e-15)) << o;
    // First point: lintlv 1, extra 0, lfaclv = -(lprodlv + prior).
    for (int o = 1; o <= 8; ++o) {
        EXPECT_EQ(at("lintlv", o), 1);
        EXPECT_EQ(at("extra", o), 0);
        if (L2_LPROD[o - 1] < MISS) {
            EXPECT_NEAR(at("lfaclv", o), -(L2_LPROD[o - 1] + Z1), 1e-15) << o;
        }
    }
    level2_point(2, 1);
    level2_point(3, 1);
    for (int o = 1; o <= 8; ++o) {
        const int64_t e = end_of(o, "c");
        const double F = at("lfaclv", e);
        // The third point lies 600 above the first: the scale moved by -100.
        EXPECT_NEAR(at("extra", e), -100, 1e-9) << o;
        EXPECT_NEAR(std::log(at("lintlv", e)) - F, L2_LOGINT[o - 1], 1e-12 * 600) << o;
        const char *acc[] = {"e12", "v112", "e22", "v222"};
        for (int v = 0; v < 4; ++v)
            EXPECT_NEAR(at(acc[v], o) * std::exp(-F), L2_MOM[v][o - 1], 1e-12 * std::fabs(L2_MOM[v][o - 1]))
                << acc[v] << " " << o;
    }
    // Level 2: nothing is reset.
    EXPECT_EQ(column("lintprv"), vec(L2_LINTPRV, 8));
}

TEST_F(GllammLnu, LevelTwoPointWeights)
{
    level2_setup(2);
    for (int p = 1; p <= 3; ++p) level2_point(p, 2);
    for (int o = 1; o <= 8; ++o) {
        const double F = at("lfaclv", end_of(o, "c"));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(at("p" + std::to_string(i + 1), o) * std::exp(-F), L2_PROB[i][o - 1], 1e-12 * L2_PROB[i][o - 1])
                << i << " " << o;
    }
    // The moment variables are left alone by what(2).
    EXPECT_EQ(column("e12"), std::vector<double>(8, 0));
}

TEST_F(GllammLnu, LevelThreeFirstPointWeightsNormalisesAndResets)
{
    level_vars(6);
    make("pv", vec(L3_PRVSORT, 6));
    make("c", vec(L3_SORTLST, 6));
    make("wt", vec(L3_WT, 6));
    fill("lintprv", vec(L3_LINTPRV, 6));
    fill("lfacprv", vec(L3_LFACPRV, 6));
    make("e12", vec(L3_E2, 6));
    make("v112", vec(L3_V2, 6));
    make("e13", std::vector<double>(6, GLL_REF_L3_ACC0));
    make("v113", std::vector<double>(6, GLL_REF_L3_ACC0));
    for (const char *m : {"HG_E12 e12", "HG_V112 v112", "HG_E13 e13", "HG_V113 v113", "HG_wt2 wt", "HG_tprf 2",
                          "HG_adapt 0", "HG_lzpr lzprobm"})
        run(std::string("global ") + m);
    run("matrix M_nrfc = (0, 1, 2 \\ 1, 2, 2)");
    run("matrix M_nip = (1, 1 \\ 1, 1)");
    run("matrix M_ip = (1, 1)");
    run("matrix M_zps1 = (" + num(GLL_REF_L3_ZPS) + ")");
    run(step(3, 1, 1, "c", "pv"));
    for (int o = 1; o <= 6; ++o) {
        EXPECT_TRUE(near_or_missing(at("lprodlv", o), L3_LPROD[o - 1], 1e-14)) << o;
        if (L3_LPROD[o - 1] < MISS) {
            EXPECT_NEAR(at("lfaclv", o), L3_LFAC[o - 1], 1e-14) << o;
        }
        EXPECT_NEAR(at("e13", o), L3_E3[o - 1], 1e-14) << o;
        EXPECT_NEAR(at("v113", o), L3_V3[o - 1], 1e-14) << o;
    }
    // The reset pass: the level below's moments and integral start afresh.
    for (const char *v : {"e12", "v112", "lintprv", "lfacprv"})
        EXPECT_EQ(column(v), std::vector<double>(6, 0)) << v;
}

TEST_F(GllammLnu, TprfZeroWalksTwoEntriesPerLatentVariable)
{
    // Two latent variables below with tprf 0: each has its mean and its own
    // variance, four entries in all, which the table holds and divides by
    // the integral below; the level's update carries them over.
    level_vars(2);
    make("c", {1, 1});
    make("wt", {1, 1});
    fill("lintprv", {2, 4});
    const char *below[] = {"e12", "v112", "e22", "v222"}, *here[] = {"e13", "v113", "e23", "v223"};
    for (int k = 0; k < 4; ++k) {
        make(below[k], {8, 8});
        make(here[k], {0, 0});
        for (const char *v : {below[k], here[k]})
            run(std::string("global HG_") + (v[0] == 'e' ? "E" : "V") + (v + 1) + " " + v);
    }
    for (const char *m : {"HG_wt2 wt", "HG_tprf 0", "HG_adapt 0", "HG_lzpr lzprobm"})
        run(std::string("global ") + m);
    run("matrix M_nrfc = (0, 1, 1 \\ 1, 3, 3)");
    run("matrix M_nip = (1, 1 \\ 1, 1)");
    run("matrix M_ip = (1, 1)");
    run("matrix M_zps1 = (0)");
    EXPECT_EQ(gllamm_moment_count(3, 0), 4);
    run(step(3, 1, 1, "c", "id"));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(column(here[k]), std::vector<double>({4, 2})) << here[k];
        EXPECT_EQ(column(below[k]), std::vector<double>({0, 0})) << below[k];
    }
}

TEST_F(GllammLnu, MomentCountIsTheWalksLength)
{
    // Against the walk itself, for bounds that are small, equal to the
    // count of latent variables, larger, zero and negative.
    for (int64_t n = 0; n <= 7; ++n)
        for (int64_t tprf = -2; tprf <= 9; ++tprf) {
            int64_t walk = 0;
            for (int64_t j = 1; j <= n - 1; ++j)
                for (int64_t k = j; k == j || k < tprf; ++k) ++walk;
            EXPECT_EQ(gllamm_moment_count(n, tprf), walk + (n - 1 > 0 ? n - 1 : 0)) << n << " " << tprf;
        }
    // A missing M_nrfc element (2147483647) cannot be counted into a table.
    EXPECT_EQ(gllamm_moment_count(2147483647, 0), -1);
    EXPECT_EQ(gllamm_moment_count(2147483647, 2147483647), -1);
}

TEST_F(GllammLnu, AdaptivePriorOfTwoLatentVariables)
{
    // Each observation its own cluster with lintprv 0: at the first point
    // lfaclv is minus the prior.
    level_vars(4);
    make("sd1", vec(AD_SD[0], 4));
    make("sd2", vec(AD_SD[1], 4));
    make("e1", vec(AD_E[0], 4));
    make("e2", vec(AD_E[1], 4));
    for (const char *m : {"HG_SD1 sd1", "HG_SD2 sd2", "HG_E11 e1", "HG_E21 e2", "HG_adapt 1", "HG_lzpr lzprobg"})
        run(std::string("global ") + m);
    run("matrix M_nrfc = (1, 3 \\ 1, 3)");
    run("matrix M_nip = (0, 5, 6 \\ 0, 5, 6)");
    run("matrix M_ip = (0, 1, 2)");
    run("matrix M_zps5 = (" + num(AD_W[0]) + ", 0)");
    run("matrix M_zps6 = (0, " + num(AD_W[1]) + ")");
    run("matrix M_znow = (" + num(AD_A[0]) + ", " + num(AD_A[1]) + ")");
    for (int p : {1, 4}) {
        procs(p);
        fill("lfaclv", {0, 0, 0, 0});
        run(step(2, 1, 0, "id"));
        for (int o = 1; o <= 4; ++o) {
            if (AD_LZP[o - 1] >= MISS) {
                EXPECT_LE(at("lfaclv", o), -MISS) << o;
            } else {
                EXPECT_NEAR(-at("lfaclv", o), AD_LZP[o - 1], 1e-14 * std::fabs(AD_LZP[o - 1])) << o;
            }
        }
    }
    // lzprobm with the same points: the level's latent variables come from
    // row 2 of M_nrfc and the constant from the first one's point set.
    run("global HG_lzpr lzprobm");
    run("matrix M_nrfc = (1, 1 \\ 1, 2)");
    run("matrix M_nip = (0, 5 \\ 0, 5)");
    run("matrix M_ip = (0, 1)");
    run(step(2, 1, 0, "id"));
    for (int o = 1; o <= 4; ++o) {
        const double sd = AD_SD[0][o - 1], e = AD_E[0][o - 1];
        if (sd > 0)
            EXPECT_NEAR(-at("lfaclv", o), ((AD_A[0] * AD_A[0] - e * e) * 0.5 + AD_W[0]) + std::log(sd), 1e-14) << o;
        else
            EXPECT_LE(at("lfaclv", o), -MISS) << o;
    }
}

TEST_F(GllammLnu, VariablePriorOfLzprobf)
{
    level_vars(3);
    make("pw", {-1, -2, -3});
    for (const char *m : {"HG_adapt 0", "HG_lzpr lzprobf", "HG_p21 pw"}) run(std::string("global ") + m);
    run("matrix M_nrfc = (1, 2)");
    run("matrix M_nip = (0, 0 \\ 0, 2)");
    run("matrix M_ip = (0, 1)");
    run("matrix M_zps2 = (-0.5)");
    // Without M_np the constant prior stands, and nothing is said about it.
    std::string out;
    EXPECT_EQ(rc(step(2, 1, 0, "id"), &out), 0);
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    EXPECT_EQ(column("lfaclv"), std::vector<double>({0.5, 0.5, 0.5}));
    run("matrix M_np = (0, 1)");
    run(step(2, 1, 0, "id"));
    EXPECT_EQ(column("lfaclv"), std::vector<double>({1, 2, 3}));
}

TEST_F(GllammLnu, UnderflowBelowTheLevelStopsTheStep)
{
    level_vars(3);
    make("c", {1, 1, 1});
    make("wt", {1, 1, 1});
    for (const char *m : {"HG_adapt 0", "HG_lzpr lzprobm", "HG_wt2 wt"}) run(std::string("global ") + m);
    run("matrix M_nrfc = (0, 1, 2 \\ 1, 1, 1)");
    run("matrix M_nip = (1, 1 \\ 1, 1)");
    run("matrix M_ip = (1, 1)");
    run("matrix M_zps1 = (0)");
    run("scalar ll = -5");
    // Exactly 1e-307 passes.
    fill("lintprv", {1e-307, 0.5, 0.5});
    run(step(3, 1, 0));
    EXPECT_EQ(at("lintprv", 1), 0);  // the reset ran
    // A value below it: the message, the lnf() scalar missing, return 0 and
    // nothing else done.
    for (double bad : {9e-308, 0.0, -1.0}) {
        run("scalar ll = -5");
        fill("lintprv", {0.5, bad, 0.5});
        fill("lprodlv", {7, 7, 7});
        std::string out;
        EXPECT_EQ(rc(step(3, 1, 0), &out), 0);
        EXPECT_NE(out.find("overflow at level 2 "), std::string::npos) << out;
        double v = 0;
        ASSERT_EQ(scalar_get_num("ll", &v, false), 0);
        EXPECT_GE(v, MISS);
        EXPECT_EQ(column("lprodlv"), std::vector<double>({7, 7, 7}));
        EXPECT_EQ(at("lintprv", 2), bad);
    }
}

TEST_F(GllammLnu, RefusalsAndTheirMessages)
{
    level_vars(2);
    make("c", {1, 2});
    make("wt", {1, 1});
    make("e12", {1, 1});
    for (const char *m : {"HG_adapt 0", "HG_lzpr lzprobm", "HG_tprf 2", "HG_E12 e12"})
        run(std::string("global ") + m);
    run("matrix M_nrfc = (0, 1, 1 \\ 1, 2, 1)");
    run("matrix M_nip = (1, 1 \\ 1, 1)");
    run("matrix M_ip = (1, 1)");
    run("matrix M_zps1 = (0)");
    const std::string vars = " lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv)"
                             " extra(extra) lnf(ll) prvsort(id) sortlst(c)";
    auto line = [&](const std::string &levno, const std::string &rest) {
        return "_gllamm_lnu, levno(" + levno + ")" + rest;
    };
    // Refused before the step begins, nothing is written and the scratch
    // variable is not made; a prior routine that fails comes after the
    // cluster sums (late).
    struct refusal {
        std::string setup, line, text;
        int code;
        bool late = false;
    };
    const refusal cases[] = {
        {"", line("2.5", vars + " first(1) what(0)"), "invalid levno()", 198},
        {"", line("-1", vars + " first(1) what(0)"), "invalid levno()", 198},
        {"", line(".", vars + " first(1) what(0)"), "invalid levno()", 198},
        {"", "_gllamm_lnu, lintlvx(lintlv) levno(2) first(1) what(0)", "invalid lintlv()", 198},
        {"", line("2", " lintlv(lintlv) first(1) what(0)"), "invalid lintprv()", 198},
        {"", line("2", " lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) "
                       "extra(extra) prvsort(id) sortlst(c) first(1) what(0)"),
         "invalid lnf()", 198},
        {"", line("2", vars + " what(0)"), "invalid first()", 198},
        {"", line("2", vars + " first(-1) what(0)"), "invalid first()", 198},
        {"", line("2", vars + " first(1)"), "invalid what()", 198},
        {"macro drop HG_tprf", line("2", vars + " first(1) what(1)"), "HG_tprf macro missing", 198},
        {"macro drop HG_adapt", line("2", vars + " first(1) what(0)"), "HG_adapt macro missing", 198},
        {"global HG_adapt x1", line("2", vars + " first(1) what(0)"), "error in HG_adapt macro", 198},
        {"matrix drop M_ip", line("2", vars + " first(1) what(0)"), "matrix M_ip not found", 111},
        {"macro drop HG_lzpr", line("2", vars + " first(1) what(0)"), "HG_lzpr macro missing", 198},
        {"global HG_lzpr LZPROBM", line("2", vars + " first(1) what(0)"), "program LZPROBM not found", 198, true},
        {"global HG_lzpr lzprobz", line("2", vars + " first(1) what(0)"), "program lzprobz not found", 198, true},
        {"matrix drop M_zps1", line("2", vars + " first(1) what(0)"), "matrix M_zps1 not found", 111, true},
        {"", line("3", vars + " first(1) what(0)"), "Global macro HG_wt2 missing", 198},
        {"global HG_wt2 nosuchvar", line("3", vars + " first(1) what(0)"), "variable nosuchvar not found", 111},
        {"macro drop HG_E12", line("3", vars + " first(1) what(1)"),
         "Global macro HG_E12 missingError retrieving variables", 111},
        {"matrix M_nrfc = (0, 1, 1)", line("3", vars + " first(1) what(1)"), "", 909},
        {"sort c", "by c: " + line("2", vars + " first(1) what(0)"), "", 190},
    };
    const int k0 = static_cast<int>(dsa_sys.cur->K);
    for (const refusal &c : cases) {
        // Every case starts from the same settings.
        for (const char *m : {"HG_adapt 0", "HG_lzpr lzprobm", "HG_tprf 2", "HG_E12 e12"})
            run(std::string("global ") + m);
        run("macro drop HG_wt2");
        run("matrix M_nrfc = (0, 1, 1 \\ 1, 2, 1)");
        run("matrix M_ip = (1, 1)");
        run("matrix M_zps1 = (0)");
        fill("lintprv", {0.5, 0.25});
        fill("lprodlv", {3, 3});
        if (!c.setup.empty()) run(c.setup);
        std::string out;
        EXPECT_EQ(rc(c.line, &out), c.code) << c.line;
        if (!c.text.empty()) {
            EXPECT_NE(out.find(c.text), std::string::npos) << c.line << "\n" << out;
        }
        if (!c.late) {
            EXPECT_EQ(column("lprodlv"), std::vector<double>({3, 3})) << c.line;
        }
        EXPECT_EQ(static_cast<int>(dsa_sys.cur->K), k0) << c.line;  // the scratch variable is dropped
    }
}

TEST_F(GllammLnu, MacroTextsOfAnyLength)
{
    level_vars(2);
    make("c", {1, 2});
    run("global HG_adapt 1" + std::string(300, '0') + "x");  // a long number: the text is read whole
    run("global HG_lzpr lzprobm");
    run("matrix M_nrfc = (0, 1 \\ 1, 1)");
    run("matrix M_nip = (1, 1 \\ 1, 1)");
    run("matrix M_ip = (1, 1)");
    run("matrix M_zps1 = (0)");
    run("matrix M_znow = (0)");
    std::string out;
    EXPECT_EQ(rc(step(2, 1, 0), &out), 0) << out;
    // A prior routine's name of 300 characters is no routine.
    const std::string long_name = std::string(300, 'l');
    run("global HG_lzpr " + long_name);
    EXPECT_EQ(rc(step(2, 1, 0), &out), 198);
    // (the display breaks the long line, marking each continuation)
    for (size_t at = out.find("\n> "); at != std::string::npos; at = out.find("\n> ")) out.erase(at, 3);
    EXPECT_NE(out.find("program " + long_name + " not found"), std::string::npos) << out;
    // A variable macro holding a text far longer than a name gets the
    // variable lookup's message.
    run("global HG_adapt 0");
    run("global HG_lzpr lzprobm");
    run("global HG_wt2 " + std::string(200, 'w'));
    fill("lintprv", {0.5, 0.5});
    const int code = rc(step(3, 1, 0), &out);
    EXPECT_NE(code, 0);
    EXPECT_NE(out.find("invalid"), std::string::npos) << out;
    // The macro name built from a long stem is not cut either.
    EXPECT_EQ(gllamm_macro_var_n(std::string(200, 'S').c_str(), 1, 2, 3), -198);
}

TEST_F(GllammLnu, SameCellsOnOneFourAndEightThreads)
{
    // 1,000 observations in clusters of ten, one long cluster over
    // observations 300 to 520: with four threads (blocks of 250) every
    // block starts a cluster; with eight (blocks of 125) blocks start
    // inside clusters and one holds no cluster end.
    const int N = 1000;
    std::vector<double> c, pv, lint, lfp, wt, src, sd;
    for (int o = 1; o <= N; ++o) {
        c.push_back(o >= 300 && o <= 520 ? 30 : (o - 1) / 10);
        pv.push_back((o - 1) / 3);
        lint.push_back(o % 17 == 0 ? MISS : 0.05 + std::fabs(std::sin(0.37 * o)));
        lfp.push_back(-std::cos(0.1 * o));
        wt.push_back(1 + o % 2);
        src.push_back(std::sin(0.9 * o));
        sd.push_back(0.5 + std::fabs(std::cos(0.3 * o)));
    }
    level_vars(N);
    make("c", c);
    make("pv", pv);
    make("wt", wt);
    make("sd1", sd);
    make("sd2", sd);
    const char *names[] = {"e11", "v111", "e21", "v221", "e12", "v112", "e22", "v222", "e13", "v113", "p1", "p2"};
    for (const char *v : names) make(v, src);
    for (const char *m : {"HG_E11 e11", "HG_V111 v111", "HG_E21 e21", "HG_V221 v221", "HG_E12 e12", "HG_V112 v112",
                          "HG_E22 e22", "HG_V222 v222", "HG_E13 e13", "HG_V113 v113", "HG_p1 p1", "HG_p2 p2",
                          "HG_SD1 sd1", "HG_SD2 sd2", "HG_SD3 sd1", "HG_E32 e22", "HG_wt2 wt", "HG_tprf 2", "HG_adapt 1", "HG_lzpr lzprobg"})
        run(std::string("global ") + m);
    run("matrix M_nrfc = (1, 3, 4 \\ 1, 3, 2)");
    run("matrix M_nip = (0, 1, 2, 1 \\ 0, 1, 2, 1)");
    run("matrix M_zps1 = (-1.2, -0.4)");
    run("matrix M_zps2 = (-0.7, -2.5)");
    run("matrix M_znow = (0.3, -0.6, 1.1)");
    std::vector<std::vector<double>> ref;
    std::vector<std::string> all = {"lintlv", "lprodlv", "lfaclv", "extra", "lintprv", "lfacprv"};
    for (const char *v : names) all.push_back(v);
    for (int p : {1, 4, 8})
        for (int rep = 0; rep < 2; ++rep) {
            procs(p);
            fill("lintprv", lint);
            fill("lfacprv", lfp);
            for (const char *v : names) fill(v, src);
            for (int point = 1; point <= 2; ++point) {
                run("matrix M_ip = (0, " + std::to_string(point) + ", " + std::to_string(3 - point) + ", 1)");
                run(step(2, point == 1, point, "c", "pv"));
            }
            fill("lintprv", lint);
            run(step(3, 1, 1, "c", "pv"));
            std::vector<std::vector<double>> got;
            for (const std::string &v : all) got.push_back(column(v));
            if (p == 1 && rep == 0) {
                ref = got;
                continue;
            }
            for (size_t k = 0; k < all.size(); ++k)
                for (int o = 0; o < N; ++o) {
                    const double a = got[k][o], b = ref[k][o];
                    if (a == b) continue;
                    EXPECT_NEAR(a, b, 1e-12 * std::fabs(b)) << all[k] << " obs " << o + 1 << " processors " << p;
                }
        }
}

}  // namespace
