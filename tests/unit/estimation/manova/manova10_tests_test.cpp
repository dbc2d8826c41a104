// The version-10 manova tests, table and _manovatest10 on hand-built
// version-10 fits: the model record with its cells, and "mL", e(xpxinv),
// e(B) and e(E) computed here from the data in memory with the constant
// first. The statistics must agree with those of the current fit of the
// same design (which the script tests check against R), the layout follows
// the version-10 table, and the term form reads "*" terms.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_products.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_constraints.h"
#include "kernel/estimation/manova/manova_post.h"
#include "kernel/estimation/manova/manova_table.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "tests/unit/estimation/est_dataset_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

using model_ptr = std::unique_ptr<manova10_model, void (*)(manova10_model *)>;

struct term_spec {
    std::vector<const char *> vars;
    uint8_t op = 1;     // 1 "*", 2 "|"
    bool slash = false; // a "/" before the term
};

// 2 x 3 design, two observations per cell but one in cell (2, 3).
const char *const TWO_BY_THREE[] = {
    "1 1 3.1 2.0", "1 1 4.0 2.4", "1 2 5.2 3.9", "1 2 6.1 3.1", "1 3 7.4 5.0", "1 3 6.6 4.1",
    "2 1 4.4 6.1", "2 1 5.9 5.2", "2 2 8.1 4.4", "2 2 7.0 5.6", "2 3 9.9 7.7",
};

class Manova10Tests : public EstFitDataset {
protected:
    std::vector<double> eig, work;
    int32_t MS = 0;
    void SetUp() override
    {
        EstDataset::SetUp();
        ksettings.matsize = 60;
        MS = 60;
        eig.assign((size_t)MS, 0.0);
        work.assign((size_t)MS * MS, 0.0);
    }
    void TearDown() override
    {
        est.est_state = 0;
        for (int k : {(int)MAT_CLASS_EST, (int)MAT_EST_STRIPE_KIND}) nobj_free_kind(k);
        EstDataset::TearDown();
    }
    void load(const std::vector<const char *> &rows)
    {
        run("set obs " + std::to_string(rows.size()));
        const char *names[4] = {"a", "b", "y1", "y2"};
        for (int j = 0; j < 4; ++j) {
            run(std::string("generate double ") + names[j] + " = .");
            for (size_t i = 0; i < rows.size(); ++i) {
                std::string r = rows[i], w;
                for (int k = 0; k <= j; ++k) {
                    const size_t b = r.find(' ');
                    w = r.substr(0, b);
                    r = b == std::string::npos ? "" : r.substr(b + 1);
                }
                run(std::string("quietly replace ") + names[j] + " = " + w + " in " + std::to_string(i + 1));
            }
        }
    }
    // All elements of a matrix of class cls, row-major; empty when absent.
    static std::vector<double> matrix(const char *name, int cls)
    {
        matrix_handle h;
        matst.matrix_class = cls;
        mat_lookup(name, &h);
        matst.matrix_class = MAT_CLASS_EST;
        std::vector<double> v;
        if (!h.payload) return v;
        for (int32_t i = 0; i < h.rows; ++i)
            for (int32_t j = 0; j < h.cols; ++j) v.push_back(mat_el(&h, i, j));
        return v;
    }
    static void near(const std::vector<double> &a, const std::vector<double> &b, const char *what)
    {
        ASSERT_EQ(a.size(), b.size()) << what;
        ASSERT_FALSE(a.empty()) << what;
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9 * std::max(1.0, std::fabs(b[i]))) << what;
    }
    static void stripe(const char *name, const std::vector<std::string> &elems)
    {
        ms_drop(name, MAT_EST_STRIPE_KIND, 0);
        ms_stripe *s = ms_create(name, MAT_EST_STRIPE_KIND, (int32_t)elems.size());
        ASSERT_NE(s, nullptr);
        for (const std::string &e : elems) ms_append(s, nullptr, 0, "", e.c_str());
    }
    static void store_in(const char *name, int cls, int storage, const std::vector<double> &v, int r, int c)
    {
        matst.matrix_class = cls;
        ASSERT_NE(mat_store(name, storage, v.data(), c, 0, r - 1, 0, c - 1), nullptr) << name;
        matst.matrix_class = MAT_CLASS_EST;
    }
    // The version-10 model of the terms over the data in memory (cells in
    // level order, codes = level ranks) and its fit with the constant
    // first, stored as the fit leaves it: "manova", "mvn", "_bn", "mL" and
    // e(xpxinv), e(B), e(E); the e-class of version-10 manova results.
    model_ptr fit(const std::vector<term_spec> &terms, bool constant = true)
    {
        model_ptr m(manova10_model_new(nullptr), manova10_model_free);
        EXPECT_TRUE(m);
        m->ndeps = 2;
        m->depvars[0] = var("y1");
        m->depvars[1] = var("y2");
        m->am.constant = constant ? 1 : 0;
        std::vector<std::vector<int32_t>> tv;
        for (const term_spec &t : terms) {
            std::vector<int32_t> v;
            for (const char *n : t.vars) v.push_back(var(n));
            std::vector<uint8_t> ops(v.size(), t.op);
            ops.back() = 0;
            EXPECT_EQ(manova10_add_term(m.get(), (int)v.size(), v.data(), ops.data(), t.slash), 0);
            tv.push_back(v);
        }
        for (int32_t i = 0; i < m->am.nvars; ++i) m->am.kinds[(size_t)i] = 0;
        const int64_t N = (int64_t)dsa_nobs(dsa_sys.cur);
        std::map<int32_t, std::vector<double>> levels;
        for (const auto &v : tv)
            for (int32_t x : v) {
                std::set<double> s;
                for (int64_t i = 1; i <= N; ++i) s.insert(value(x, i));
                levels[x].assign(s.begin(), s.end());
            }
        for (size_t k = 0; k < tv.size(); ++k) {
            std::set<std::vector<double>> combos;
            for (int64_t i = 1; i <= N; ++i) {
                std::vector<double> c;
                for (int32_t x : tv[k]) c.push_back(value(x, i));
                combos.insert(c);
            }
            const int32_t t = anova10_term_at(&m->am, (int32_t)k);
            for (const auto &c : combos) {
                std::vector<float> f(c.begin(), c.end());
                EXPECT_GT(manova10_add_cell(m.get(), t, f.data()), 0);
                const int32_t cc = anova10_term_ncells(&m->am, t) - 1;
                for (size_t j = 0; j < c.size(); ++j) {
                    const auto &l = levels[tv[k][j]];
                    anova10_set_cell_code(&m->am, t, cc, (int)j,
                                          (int32_t)(std::find(l.begin(), l.end(), c[j]) - l.begin()) + 1);
                }
            }
        }
        // Design index of a cell: col - 1 with the constant, col - 2 without.
        const int off = constant ? 1 : 2;
        const int K = m->am.constant + m->am.ncols, p = 2;
        std::vector<double> XX((size_t)K * K, 0.0), XY((size_t)K * p, 0.0), YY(4, 0.0), x((size_t)K);
        const int yv[2] = {var("y1"), var("y2")};
        // With a constant the responses are centred first, as the fit's
        // dev default does: the overall test's constraints then take in
        // the constant's row of "mL".
        double ybar[2] = {0, 0};
        for (int j = 0; j < p && constant; ++j) {
            for (int64_t i = 1; i <= N; ++i) ybar[j] += value(yv[j], i);
            ybar[j] /= (double)N;
            m->ybar[(size_t)j] = ybar[j];
        }
        m->am.centre = constant ? 1 : 0;
        auto y = [&](int j, int64_t i) { return value(yv[j], i) - ybar[j]; };
        for (int64_t i = 1; i <= N; ++i) {
            std::fill(x.begin(), x.end(), 0.0);
            if (constant) x[0] = 1;
            for (size_t k = 0; k < tv.size(); ++k) {
                const int32_t t = anova10_term_at(&m->am, (int32_t)k);
                for (int32_t c = 0; c < anova10_term_ncells(&m->am, t); ++c) {
                    bool same = true;
                    for (size_t j = 0; j < tv[k].size(); ++j)
                        same = same && (float)value(tv[k][j], i) == anova10_cell_value(&m->am, t, c, (int)j);
                    if (same) x[(size_t)(anova10_cell_col(&m->am, t, c) - off)] = 1;
                }
            }
            for (int a = 0; a < K; ++a) {
                for (int j = 0; j < p; ++j) XY[(size_t)a * p + j] += x[(size_t)a] * y(j, i);
                for (int b = 0; b < K; ++b) XX[(size_t)a * K + b] += x[(size_t)a] * x[(size_t)b];
            }
            for (int a = 0; a < p; ++a)
                for (int b = 0; b < p; ++b) YY[(size_t)a * p + b] += y(a, i) * y(b, i);
        }
        std::vector<double> G = XX, GX((size_t)K * K, 0.0), B((size_t)K * p, 0.0), E = YY;
        EXPECT_EQ(mat_invsym_sweep_stride(G.data(), K, 0, K - 1, nullptr, -1), 0);
        int zero = 0;
        for (int i = 0; i < K; ++i) zero += G[(size_t)i * K + i] == 0.0;
        for (int i = 0; i < K; ++i)
            for (int l = 0; l < K; ++l) {
                for (int j = 0; j < p; ++j) B[(size_t)i * p + j] += G[(size_t)i * K + l] * XY[(size_t)l * p + j];
                for (int j = 0; j < K; ++j) GX[(size_t)i * K + j] += G[(size_t)i * K + l] * XX[(size_t)l * K + j];
            }
        for (double &v : GX) v = anova_snap_value(v);
        for (int a = 0; a < p; ++a)
            for (int b = 0; b < p; ++b)
                for (int l = 0; l < K; ++l) E[(size_t)a * p + b] -= XY[(size_t)l * p + a] * B[(size_t)l * p + b];
        m->kept = K - zero;
        m->nobs = (double)N;
        eret_clear(0);
        for (int kind : {(int)MAT_CLASS_EST, (int)MAT_EST_STRIPE_KIND}) nobj_free_kind(kind);
        stripe("mvn", {"a", "b"});
        stripe("_bn", {"y1", "y2"});
        EXPECT_NE(manova10_model_store(m.get(), K), nullptr);
        store_in("mL", MAT_CLASS_EST, MAT_FULL, GX, K, K);
        store_in("xpxinv", MAT_CLASS_E, MAT_FULL, G, K, K);
        store_in("B", MAT_CLASS_E, MAT_FULL, B, K, p);
        store_in("E", MAT_CLASS_E, MAT_SYMMETRIC, E, p, p);
        est.est_state = 25;
        return m;
    }
    // The current fit's e(name) matrices of the listed names.
    std::map<std::string, std::vector<double>> current(const std::string &cmd, const std::vector<std::string> &names)
    {
        run("quietly " + cmd);
        std::map<std::string, std::vector<double>> out;
        for (const std::string &n : names) out[n] = matrix(n.c_str(), MAT_CLASS_E);
        for (const std::string &n : names) out["df:" + n] = {scalar(("df_" + n.substr(n.find('_') + 1)).c_str())};
        return out;
    }
    int post(const manova10_model *m) { return manova10_post_tests(m, eig.data(), work.data()); }
};

std::string sp(int n) { return std::string((size_t)n, ' '); }
// A version-10 label cell: 24 columns, the bar and a blank.
std::string cell(const std::string &label) { return sp(24 - (int)label.size()) + label + " | "; }
// A row without statistics: the cell, 11 blanks and the df in 6 columns.
std::string df_row(const std::string &label, int df)
{
    char b[16];
    std::snprintf(b, sizeof b, "%6d", df);
    return cell(label) + sp(11) + b + "\n";
}

// The tests of a two-factor model with interaction: the same statistics,
// hypothesis matrices and eigenvalues as the current fit, the version-10
// scalars (no e(k), e(rank)), "*" in the term texts.
TEST_F(Manova10Tests, TwoFactorTestsMatchTheCurrentFit)
{
    load({std::begin(TWO_BY_THREE), std::end(TWO_BY_THREE)});
    const std::vector<std::string> names = {"stat_m", "eigvals_m", "H_m", "stat_1", "H_1", "stat_2",
                                            "H_2",    "stat_3",    "H_3", "eigvals_3"};
    auto ref = current("_manova y1 y2 = i.a i.b i.a#i.b", names);
    model_ptr m = fit({{{"a"}}, {{"b"}}, {{"a", "b"}}});
    ASSERT_EQ(post(m.get()), 0);
    for (int g = 1; g <= 3; ++g) {
        const std::string d = "df_" + std::to_string(g);
        EXPECT_EQ(scalar(d.c_str()), ref["df:stat_" + std::to_string(g)][0]) << d;
    }
    EXPECT_EQ(scalar("N"), 11);
    EXPECT_EQ(scalar("df_m"), 5);
    EXPECT_EQ(scalar("df_r"), 5);
    EXPECT_EQ(scalar("k_eq"), 2);
    EXPECT_EQ(scalar("k"), -12345.0);
    EXPECT_EQ(scalar("rank"), -12345.0);
    EXPECT_EQ(macro("term_1"), "a");
    EXPECT_EQ(macro("term_3"), "a*b");
    // The work constraints are the version-10 ones.
    EXPECT_NE(nobj_find_payload("mH", MAT_CLASS_EST), nullptr);
    EXPECT_EQ(nobj_find_payload("L", MAT_CLASS_EST), nullptr);
}

// a / b|a: a tested against b|a, which only posts its H and df. b|a
// holds a, so a's hypothesis is its type III one, the same as in a b a*b
// (R's car::Anova type III SSP of a: 11.70286 14.81143 / 18.74571).
TEST_F(Manova10Tests, ErrorTermsTestTheMainEffectAgainstTheNestedTerm)
{
    load({std::begin(TWO_BY_THREE), std::end(TWO_BY_THREE)});
    auto ref = current("_manova y1 y2 = i.a i.b i.a#i.b", {"H_1"});
    near(ref["H_1"], {11.702857142857, 14.811428571429, 14.811428571429, 18.745714285714}, "R");
    model_ptr m = fit({{{"a"}}, {{"b", "a"}, 2, true}});
    ASSERT_EQ(post(m.get()), 0);
    near(matrix("H_1", MAT_CLASS_E), ref["H_1"], "H_1");
    const std::vector<double> stat1 = matrix("stat_1", MAT_CLASS_E);
    ASSERT_EQ(stat1.size(), 24u);
    EXPECT_EQ(stat1[3], 3.0);  // Wilks exact: df2 = nu_e - p + 1 with nu_e = 4
    EXPECT_EQ(macro("errorterm_1"), "b|a");
    EXPECT_EQ(scalar("df_2"), 4);
    EXPECT_TRUE(matrix("stat_2", MAT_CLASS_E).empty());
    EXPECT_TRUE(matrix("eigvals_2", MAT_CLASS_E).empty());
    // _manovatest10 of the same terms.
    {
        std::string out;
        ASSERT_EQ(test_run_line("_manovatest10 a / b|a", &out), 0);
        near(matrix("stat", MAT_CLASS_R), stat1, "a / b|a");
        EXPECT_NE(out.find(df_row("b|a", 4)), std::string::npos) << out;
    }
    // The table: a's statistics, b|a with its df only and a full rule.
    err_capture cap;
    ASSERT_EQ(manova10_table(m.get(), work.data()), 0);
    const std::string out = cap.text();
    EXPECT_NE(out.find(df_row("b|a", 4)), std::string::npos) << out;
    EXPECT_NE(out.find("\n" + sp(14) + std::string(11, '-') + "+" + std::string(50, '-') + "\n"), std::string::npos)
        << out;
}

// The one-way data: the version-10 table rows, observations line, legend
// and footnote; p >= N - k is refused where the current test goes on.
TEST_F(Manova10Tests, OneWayTableAndResidualRefusal)
{
    // E = (15, 3 \ 3, 15); eigenvalues of E^-1 H 6.837407 and 0.014445.
    const double g[12] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    const double y1[12] = {4.5, 5.0, 5.0, 5.5, 0.5, 2.0, 4.0, 5.5, 1.0, 1.0, 1.0, 1.0};
    const double y2[12] = {2.5, 2.0, 3.0, 0.5, 2.5, 7.0, 6.0, 4.5, 7.0, 7.0, 7.0, 7.0};
    std::vector<std::string> rows;
    for (int i = 0; i < 12; ++i) {
        char b[96];
        std::snprintf(b, sizeof b, "%g 1 %g %g", g[i], y1[i], y2[i]);
        rows.push_back(b);
    }
    std::vector<const char *> rp;
    for (const std::string &r : rows) rp.push_back(r.c_str());
    load(rp);
    model_ptr m = fit({{{"a"}}});
    ASSERT_EQ(post(m.get()), 0);
    err_capture cap;
    ASSERT_EQ(manova10_table(m.get(), work.data()), 0);
    const std::string out = cap.text();
    for (const std::string &line : {
             sp(27) + "Number of obs =      12\n",
             sp(27) + "W = Wilks' lambda      L = Lawley-Hotelling trace\n",
             sp(27) + "P = Pillai's trace     R = Roy's largest root\n",
             sp(18) + "Source |  Statistic     df   F(df1,    df2) =   F   Prob>F\n",
             cell("a") + "W   0.1258      2     4.0    16.0     7.28 0.0015 e\n",
             cell("") + "P   0.8866            4.0    18.0     3.58 0.0256 a\n",
             cell("") + "L   6.8519            4.0    14.0    11.99 0.0002 a\n",
             cell("") + "R   6.8374            2.0     9.0    30.77 0.0001 u\n",
             df_row("Residual", 9),
             df_row("Total", 11),
             sp(25) + "  e = exact, a = approximate, u = upper bound on F\n",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    EXPECT_EQ(out.find("Model"), std::string::npos);

    // N - k = p: the current test goes on, the version-10 one stops.
    m->nobs = 5;
    eret_clear(0);
    err_capture cap2;
    EXPECT_EQ(post(m.get()), 506);
    EXPECT_NE(cap2.text().find("insufficient residual degrees of freedom for this multivariate model"),
              std::string::npos);
}

// _manovatest10: "*" terms in either order give the model's e(stat_#);
// the error-term form; test() lists a coefficient followed by a blank;
// ytransform(); 301 after current results; "#" is not a version-10
// operator.
TEST_F(Manova10Tests, ManovatestTen)
{
    load({std::begin(TWO_BY_THREE), std::end(TWO_BY_THREE)});
    auto ref = current("_manova y1 y2 = i.a i.b i.a#i.b", {"stat_3", "stat_1"});
    {
        err_capture c;
        EXPECT_NE(test_run_line("_manovatest10 a"), 0);  // current results: 301
    }
    model_ptr m = fit({{{"a"}}, {{"b"}}, {{"a", "b"}}});
    ASSERT_EQ(post(m.get()), 0);
    const std::vector<double> s3 = matrix("stat_3", MAT_CLASS_E);
    for (const char *cmd : {"_manovatest10 a*b", "_manovatest10 b*a"}) {
        std::string out;
        ASSERT_EQ(test_run_line(cmd, &out), 0) << cmd;
        near(matrix("stat", MAT_CLASS_R), s3, cmd);
        near(s3, ref["stat_3"], "current");
        EXPECT_NE(out.find(cell("a*b") + "W "), std::string::npos) << out;
    }
    {
        std::string out;
        ASSERT_EQ(test_run_line("_manovatest10 a", &out), 0);
        near(matrix("stat", MAT_CLASS_R), ref["stat_1"], "a");
    }
    {
        // a*b has 2 degrees of freedom for 2 responses: too few.
        std::string out;
        EXPECT_EQ(test_run_line("_manovatest10 a / a*b", &out), 506);
        EXPECT_NE(out.find("insufficient denominator degrees of freedom"), std::string::npos) << out;
    }
    {
        std::string out;
        EXPECT_EQ(test_run_line("_manovatest10 a#b", &out), 111);
        EXPECT_EQ(test_run_line("_manovatest10 i.a"), 111);
        EXPECT_EQ(test_run_line("_manovatest10 a*a"), 147);
    }
    // The constraints "mH" of the term a as a test() matrix: the term's
    // statistics again.
    {
        std::string out;
        ASSERT_EQ(test_run_line("_manovatest10 a", &out), 0);
        const std::vector<double> L = matrix("mH", MAT_CLASS_EST);
        ASSERT_EQ(L.size(), 12u);
        store_in("C", MAT_CLASS_GLOBAL, MAT_FULL, L, 1, 12);
        ASSERT_EQ(test_run_line("_manovatest10 , test(C)", &out), 0);
        EXPECT_NE(out.find(cell("manovatest") + "W "), std::string::npos) << out;
        near(matrix("stat", MAT_CLASS_R), ref["stat_1"], "test(C)");
    }
    // The listings: a coefficient other than 1 followed by a blank.
    run("matrix D = (0, 2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    {
        std::string out;
        test_run_line("_manovatest10 , test(D)", &out);
        EXPECT_NE(out.find("(1)    2 a[1] - a[2] = 0"), std::string::npos) << out;
    }
    run("matrix T = (1, -1)");
    {
        std::string out;
        ASSERT_EQ(test_run_line("_manovatest10 a, ytransform(T)", &out), 0);
        EXPECT_NE(out.find("(1)    y1 - y2"), std::string::npos) << out;
        EXPECT_EQ(matrix("E", MAT_CLASS_R).size(), 1u);
    }
    {
        std::string out;
        ASSERT_EQ(test_run_line("_manovatest10 , showorder", &out), 0);
        EXPECT_NE(out.find("Order of columns in the design matrix"), std::string::npos) << out;
    }
}

// The term constraints: the highest-order term is its own rows of "mL";
// a main effect has its part in the interaction's row space removed; a
// term whose columns the fit dropped leaves no "mH".
TEST_F(Manova10Tests, TermConstraints)
{
    load({std::begin(TWO_BY_THREE), std::end(TWO_BY_THREE)});
    model_ptr m = fit({{{"a"}}, {{"b"}}, {{"a", "b"}}});
    using terms_ptr = std::unique_ptr<anova_terms, void (*)(anova_terms *)>;
    const std::vector<double> mL = matrix("mL", MAT_CLASS_EST);
    const int K = 12;
    std::vector<int32_t> cols((size_t)MS);
    int32_t n = 0;
    for (int k = 0; k < 3; ++k) {
        terms_ptr s(anova_terms_new(&m->am), anova_terms_free);
        ASSERT_EQ(anova10_term_load(&m->am, anova10_term_at(&m->am, k), s.get()), 0);
        ASSERT_EQ(manova10_term_constraints(m.get(), s.get(), &n, cols.data(), work.data()), 0);
        const std::vector<double> L = matrix("mH", MAT_CLASS_EST);
        ASSERT_EQ(L.size(), (size_t)n * K);
        if (k == 2) {
            // a*b: six cells of which the fit kept two (its degrees of
            // freedom); the others' rows of "mL" are zero and dropped.
            EXPECT_EQ(n, 2);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < K; ++j) EXPECT_EQ(L[(size_t)i * K + j], mL[(size_t)cols[i] * K + j]);
        } else {
            // Orthogonal to every row of the interaction's block of "mL".
            for (int i = 0; i < n; ++i)
                for (int r = 6; r < 12; ++r) {
                    double d = 0;
                    for (int j = 0; j < K; ++j) d += L[(size_t)i * K + j] * mL[(size_t)r * K + j];
                    EXPECT_NEAR(d, 0.0, 1e-9);
                }
        }
    }
    // All of a term's rows zero: no constraints at all.
    std::vector<double> z = mL;
    for (int r = 1; r <= 2; ++r)
        for (int j = 0; j < K; ++j) z[(size_t)r * K + j] = 0;
    store_in("mL", MAT_CLASS_EST, MAT_FULL, z, K, K);
    terms_ptr s(anova_terms_new(&m->am), anova_terms_free);
    ASSERT_EQ(anova10_term_load(&m->am, anova10_term_at(&m->am, 0), s.get()), 0);
    ASSERT_EQ(manova10_term_constraints(m.get(), s.get(), &n, cols.data(), work.data()), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(nobj_find_payload("mH", MAT_CLASS_EST), nullptr);
}

}  // namespace
