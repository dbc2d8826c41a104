// The estimation header and coefficient-table printer on posted results:
// the header's convergence notes, chi2 label and pseudo R2, the row
// statistics (eform limits, huge t), ancillary parameters, offset and
// exposure rows, the long vcetype, equation stubs in pieces of 12 and long
// level prefixes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Numbers from 2^1023 up count as missing, so this is the lowest missing value. The cases below
// expect it exactly where a statistic cannot be computed or shown.
constexpr double MISS = 0x1p1023;

// Fills the left half of a header line to 50 columns, where the right-hand statistics begin. A
// longer string would be cut to 50, so expected texts must stay within that.
std::string pad(std::string s)
{
    s.resize(50, ' ');
    return s;
}

// Runs the printers on results posted through real commands, over a dataset with no observations.
// The posted results, the stripe flag and the table's own state are global, so SetUp and TearDown
// reset them to keep one test from changing the next.
class EstTable : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        est_table_reset();
    }
    void TearDown() override
    {
        eret_clear(0);
        est.est_fv_stripe_flag = 0;
        // The dataset is cleared while its store still exists; destroying the store comes last.
        dataset_clear(1);
        dsa_destroy(s);
    }
    // A failed ASSERT returns from this helper alone. The calling test is marked failed but goes
    // on with its next statement.
    void run(const std::string &line) { ASSERT_EQ(test_run_line(line), 0) << line; }
    // Posts b = (values) over names with a diagonal V.
    void post(const std::string &names, const std::string &b, const std::string &v, const std::string &opts = "")
    {
        // Removes what an earlier post in the same test left behind, such as the offset macro
        // before the second ancillary table.
        eret_clear(0);
        run("matrix b = (" + b + ")");
        run("matrix colnames b = " + names);
        // The values are variances, so the table shows their square roots: .04 prints as a
        // standard error of .2.
        run("matrix V = diag((" + v + "))");
        run("matrix colnames V = " + names);
        run("matrix rownames V = " + names);
        run("ereturn post b V" + (opts.empty() ? "" : ", " + opts));
        // The matrix class decides where a matrix name is looked up. The printers are called
        // directly rather than from a command, so the class is set here, after the commands that
        // build b and V.
        matst.matrix_class = MAT_CLASS_EST;
    }
    static mlk_context context()
    {
        mlk_context c{};
        c.N = 74;
        c.ll = -25.5;
        c.iterations = 7;
        c.tolerance = 1e-4;
        c.ltolerance = 1e-7;
        std::snprintf(c.crittype, sizeof c.crittype, "log likelihood");
        return c;
    }
};

TEST_F(EstTable, HeaderTopAndConvergence)
{
    mlk_context c = context();
    err_capture cap;
    est_header_top(&c, "Logistic regression");
    c.status = 3;
    // Both headers go into one capture. With status 3 the title stands alone and the convergence
    // note takes the left half of the line that carries the number of observations.
    est_header_top(&c, "Logistic regression");
    EXPECT_EQ(cap.text(), "\n"
                          "Logistic regression                               Number of obs   =         74\n"
                          "\n"
                          "Logistic regression\n"
                          "convergence not achieved                          Number of obs   =         74\n");
}

TEST_F(EstTable, HeaderStatsByStatus)
{
    post("x _cons", "1, 2", "1, 1");
    eret_set_scalar("chi2", 12.345, RESULT_VISIBLE);
    // The 3 in chi2(3) must come from this scalar, since the posted model has a single slope.
    eret_set_scalar("df_m", 3, RESULT_VISIBLE);
    mlk_context c = context();
    // A tolerance note needs both the status and its flag: status 1 without tol_set leaves the
    // left half blank. The numbers in the notes are those set in context().
    struct {
        uint8_t status, tol_set, ltol_set;
        const char *left;
    } cases[] = {
        {0, 0, 0, ""},
        {1, 1, 0, "(coefficient tolerance .0001)"},
        {1, 0, 0, ""},
        {2, 0, 1, "(log-likelihood tolerance 1.00e-07)"},
        {3, 0, 0, "(stopped after 7 iterations)"},
        {4, 0, 0, "(estimated coefficients questionable)"},
    };
    for (const auto &k : cases) {
        c.status = k.status;
        c.tolerance_set = k.tol_set;
        c.ltolerance_set = k.ltol_set;
        // Each case gets its own capture, so the text compared is that of one header.
        err_capture cap;
        est_header_stats(&c);
        std::string left = k.left;
        left.resize(50, ' ');
        EXPECT_EQ(cap.text(), left + "chi2(3)         =      12.35\n"
                                     + pad("Log likelihood =      -25.5") + "Prob > chi2     =     0.0063\n"
                                     "\n")
            << int(k.status);
    }
}

TEST_F(EstTable, HeaderChi2TypePseudoR2AndMissingWald)
{
    post("x _cons", "1, 2", "1, 1");
    eret_set_scalar("chi2", 123456789, RESULT_VISIBLE);
    eret_set_scalar("df_m", 2, RESULT_VISIBLE);
    eret_set_scalar("r2_p", .25, RESULT_VISIBLE);
    // The label keeps the first four letters, so LRtest prints as LRte. With r2_p posted, the
    // probability moves to a line of its own and the log likelihood shares its line with the
    // pseudo R2.
    eret_set_macro("chi2type", "LRtest", RESULT_VISIBLE);
    mlk_context c = context();
    {
        err_capture cap;
        est_header_stats(&c);
        EXPECT_EQ(cap.text(), std::string(50, ' ') + "LRte chi2(2)    =  1.235e+08\n" + std::string(50, ' ') +
                                  "Prob > chi2     =     0.0000\n"
                                  + pad("Log likelihood =      -25.5") + "Pseudo R2       =     0.2500\n\n");
    }
    // A missing Wald chi2 prints its label as a link; the text is the same.
    eret_drop("chi2");
    // With the scalar gone, chi2 reads as missing and prints as a dot after the new label.
    eret_drop("chi2type");
    eret_drop("r2_p");
    eret_set_macro("chi2type", "Wald", RESULT_VISIBLE);
    eret_set_scalar("r2_p", 2000, RESULT_VISIBLE);
    {
        err_capture cap;
        est_header_stats(&c);
        const std::string t = cap.text();
        EXPECT_NE(t.find("Wald chi2(2)    =          .\n"), std::string::npos) << t;
        EXPECT_NE(t.find("Pseudo R2       =  2.000e+03\n"), std::string::npos) << t;
    }
}

TEST_F(EstTable, RowComputeTable)
{
    // Under eform b and its error become exp(1.5) = 4.48 and 4.48 * 0.5 = 2.24, and the limits are
    // exponentiated, while the statistic and p stay those of the raw coefficient. exp(800)
    // overflows, so b, error and limits are missing but the statistic is still 800. 30000 / 0.01
    // gives 3 million, shown as missing with p = 0. A zero variance leaves b alone. A df of -1
    // means the normal distribution, 47 the t.
    struct {
        bool eform;
        double b, var, mult;
        int df;
        double eb, se, stat, p, lo, hi;
    } cases[] = {
        {false, 1.5, 0.25, 1.959963984540054, -1, 1.5, 0.5, 3.0, 0.0026997960632601866, 0.5200180077299731,
         2.479981992270027},
        {true, 1.5, 0.25, 1.959963984540054, -1, 4.4816890703380645, 2.2408445351690323, 3.0, 0.0026997960632601866,
         1.6820579394713333, 11.941049384720065},
        {true, 800, 1, 1.96, -1, MISS, MISS, 800, 0, MISS, MISS},
        {false, 30000, 1e-4, MISS, -1, 30000, 0.01, MISS, 0, MISS, MISS},
        {false, 2, 0, 1.96, -1, 2, MISS, MISS, MISS, MISS, MISS},
        {false, 1.5, 0.25, 2.0117405104757546, 47, 1.5, 0.5, 3.0, 0.004309111117094875, 0.4941297447621227,
         2.5058702552378773},
    };
    for (const auto &k : cases) {
        est_row_stats st{};
        st.mult = k.mult;
        st.df = k.df;
        est_row_compute(k.eform, k.b, k.var, &st);
        // The tolerance grows with the expected value and is about 1e-9 near zero. For an expected
        // MISS it is near 9e298, far less than the gap to any ordinary number, so a finite result
        // cannot pass as missing.
        auto near = [](double a, double b) { return a == b || std::fabs(a - b) <= 1e-9 * (1 + std::fabs(b)); };
        EXPECT_TRUE(near(st.b, k.eb)) << k.b << " " << st.b;
        EXPECT_TRUE(near(st.se, k.se)) << k.b << " " << st.se;
        EXPECT_TRUE(near(st.stat, k.stat)) << k.b << " " << st.stat;
        EXPECT_TRUE(near(st.p, k.p)) << k.b << " " << st.p;
        EXPECT_TRUE(near(st.lower, k.lo)) << k.b << " " << st.lower;
        EXPECT_TRUE(near(st.upper, k.hi)) << k.b << " " << st.upper;
    }
}

TEST_F(EstTable, AncillaryParametersAndOffsets)
{
    post("x _cons lnsig", "1, 2, .5", "1, 1, .04", "depname(y)");
    // An offset written as ln(name) prints as the bare name marked as exposure, with the blanks
    // inside the parentheses dropped. The plain name further down prints as an offset.
    eret_set_macro("offset", "ln( exposed )", RESULT_VISIBLE);
    {
        err_capture cap;
        // The second argument counts the parameters at the end of b that are ancillary: here
        // lnsig, set off by a rule and shown without test or interval.
        est_table_row(false, 1, -1, -1, -1, true);
        EXPECT_EQ(cap.text(), "           x |          1          1     1.00   0.317     -.959964    2.959964\n"
                              "       _cons |          2          1     2.00   0.046      .040036    3.959964\n"
                              "     exposed | (exposure)\n"
                              "-------------+----------------------------------------------------------------\n"
                              "       lnsig |         .5         .2           (Ancillary parameter)\n")
            << cap.text();
    }
    post("x _cons s1 s2", "1, 2, .5, .25", "1, 1, .04, .01", "depname(y)");
    eret_set_macro("offset1", "off", RESULT_VISIBLE);
    {
        err_capture cap;
        // With two ancillary parameters the note turns plural and stands on the first of them; the
        // row of s2 ends after its standard error.
        est_table_row(false, 2, -1, -1, -1, true);
        const std::string t = cap.text();
        EXPECT_NE(t.find("         off |   (offset)\n"), std::string::npos) << t;
        EXPECT_NE(t.find("          s1 |         .5         .2          (Ancillary parameters)\n"), std::string::npos) << t;
        EXPECT_NE(t.find("          s2 |        .25         .1 \n"), std::string::npos) << t;
    }
    // eform leaves out the constant and the ancillary block.
    {
        err_capture cap;
        est_table_row(true, 2, -1, -1, -1, true);
        const std::string t = cap.text();
        EXPECT_EQ(t.find("_cons"), std::string::npos) << t;
        EXPECT_EQ(t.find("s1"), std::string::npos) << t;
        // The coefficient of x is 1, so its eform value is e.
        EXPECT_NE(t.find("           x |   2.718282"), std::string::npos) << t;
    }
    // Without "colnames" the rows end with 950.
    eret_clear(0);
    EXPECT_EQ(est_table_row(false, 0, -1, -1, -1, true), 950);
}

TEST_F(EstTable, VcetypeCentringAndLongText)
{
    post("x _cons", "1, 2", "1, 1", "depname(y)");
    eret_set_macro("vcetype", "Robust", RESULT_VISIBLE);
    // The label set here heads the stub column when the header is printed, so it must come before
    // est_table_header. Robust is centred over the Std. Err. column.
    est_table_pending_label("y");
    {
        err_capture cap;
        est_table_header("Coef.");
        EXPECT_EQ(cap.text(), "             |               Robust\n"
                              "           y |      Coef.   Std. Err.      z    P>|z|     [95% Conf. Interval]\n");
    }
    // From 38 bytes on there is no room to centre: the text follows the bar.
    const std::string longtext(40, 'v');
    eret_set_macro("vcetype", longtext.c_str(), RESULT_VISIBLE);
    // A second table in the same test starts like a new one: reset, then label, then header.
    est_table_reset();
    est_table_pending_label("y");
    {
        err_capture cap;
        est_table_header("Coef.");
        // Compares just the first line: 13 blanks and the bar, the 40 letters, and the newline.
        EXPECT_EQ(cap.text().substr(0, 14 + 40 + 1), "             |" + longtext + "\n");
    }
}

TEST_F(EstTable, EquationStubsInPieces)
{
    // This flag makes the stub show the equation name. The 30 letters are cut into 12, 12 and 6,
    // the dot follows the last piece, and the variable gets its own row. A short name fits on one
    // row as eq.x.
    est.est_fv_stripe_flag = 1;
    const std::string eq30 = "abcdefghijklmnopqrstuvwxyz0123";
    {
        err_capture cap;
        est_table_stub("price", eq30.c_str(), false);
        // No newline ends the last row, because the cells of the table follow the bar.
        EXPECT_EQ(cap.text(), "abcdefghijkl |\nmnopqrstuvwx |\nyz0123.      |\n       price |");
    }
    {
        err_capture cap;
        est_table_stub("x", "eq", false);
        EXPECT_EQ(cap.text(), "        eq.x |");
    }
    {
        err_capture cap;
        // The prefix is cut by length and not between operators, so S5 is split over the two rows.
        // Only the last row takes the dot.
        est_stub_level_row("L2D3S12S4S5S6S7S8S9", 14);
        EXPECT_EQ(cap.text(), " L2D3S12S4S  |\n  5S6S7S8S9. |");
    }
    {
        err_capture cap;
        // An operator without a number is shown with order 1.
        est_stub_level_row("L", 14);
        EXPECT_EQ(cap.text(), "         L1. |");
    }
    // With the flag off, the same call drops the equation name and prints the variable alone.
    est.est_fv_stripe_flag = 0;
    {
        err_capture cap;
        est_table_stub("price", eq30.c_str(), false);
        EXPECT_EQ(cap.text(), "       price |");
    }
}

}  // namespace
