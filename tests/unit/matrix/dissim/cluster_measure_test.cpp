// The dissimilarity measure parser: the words and their abbreviations, L()
// and Lpower(), the groups of synonyms, two measures, the variable-count
// messages and the default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

class MeasureParse : public ::testing::Test {
protected:
    void SetUp() override
    {
        store_ = test_dataset_start(3);
        ASSERT_NE(store_, nullptr);
        ASSERT_EQ(test_run_line("generate x = _n"), 0);
        ASSERT_EQ(test_run_line("generate y = _n"), 0);
    }
    void TearDown() override
    {
        if (store_) dsa_destroy(store_);
        store_ = nullptr;
    }
    struct result {
        int rc = 0;
        int32_t code = 0;
        double arg = -1;
        uint8_t continuous = 9;
        std::string text;      // what was printed
        int leftover = 0;      // the code of the check of left-over options
    };
    // Parses "varlist, options" into the global context and reads the measure.
    result parse(const std::string &line, bool required = false, bool check = true)
    {
        text_ = line;
        syntax_ctx *sc = &syntax_global;
        EXPECT_EQ(syntax_ctx_ensure(sc), 0);
        syntax_ctx_reset(sc);
        sc->options_setting = SYNTAX_ALLOWED;
        parse_ctx_point(&interp.parse, text_.data());
        result r;
        err_capture cap;
        EXPECT_EQ(syntax_parse(&interp.parse, sc), 0) << line;
        r.rc = cluster_measure_parse(&r.code, &r.arg, required, check, &r.continuous);
        r.text = cap.text();
        if (r.rc == 0) {
            err_capture quiet;
            r.leftover = opt_report_leftover(&interp.parse, sc);
        }
        return r;
    }
    dsa_store *store_ = nullptr;
    std::string text_;
};

TEST_F(MeasureParse, WordsAndAbbreviations)
{
    struct word_case {
        const char *options;
        int32_t code;
        double arg;
        uint8_t continuous;
    };
    for (const word_case &c : std::vector<word_case>{
             {"euclidean", 20, 0, 1}, {"EUCL", 20, 0, 1}, {"l2", 20, 0, 1}, {"Euc", 20, 0, 1},
             {"L1", 19, 0, 1}, {"abs", 19, 0, 1}, {"Manhat", 19, 0, 1}, {"cityb", 19, 0, 1},
             {"L2squared", 21, 0, 1}, {"Linf", 22, 0, 1}, {"max", 22, 0, 1}, {"maximum", 22, 0, 1},
             {"L(1)", 19, 1, 1}, {"L(2)", 20, 2, 1}, {"L(3)", 17, 3, 1}, {"L(0.5)", 17, 0.5, 1},
             {"L(1.0000001)", 17, 1.0000001, 1}, {"Lpower(2)", 21, 2, 1}, {"Lpow(1)", 19, 1, 1},
             {"Lpow(3)", 18, 3, 1}, {"Canb", 23, 0, 1}, {"corr", 15, 0, 0}, {"ang", 16, 0, 0},
             {"angular", 16, 0, 0}, {"match", 4, 0, 0}, {"Jac", 5, 0, 0}, {"Russ", 6, 0, 0},
             {"Hamman", 3, 0, 0}, {"Hamann", 3, 0, 0}, {"Dice", 7, 0, 0}, {"antiDice", 8, 0, 0},
             {"Rogers", 9, 0, 0}, {"Sneath", 10, 0, 0}, {"Ochiai", 11, 0, 0}, {"Yule", 12, 0, 0},
             {"Ander", 2, 0, 0}, {"Kulc", 1, 0, 0}, {"Gower2", 13, 0, 0}, {"Pearson", 14, 0, 0},
             {"Gower", 24, 0, 1}, {"gower", 24, 0, 1},
             // No measure: the default.
             {"", 20, 0, 1},
         }) {
        const result r = parse(std::string("x y, ") + c.options);
        EXPECT_EQ(r.rc, 0) << c.options << ": " << r.text;
        EXPECT_EQ(r.code, c.code) << c.options;
        EXPECT_EQ(r.arg, c.arg) << c.options;
        EXPECT_EQ(r.continuous, c.continuous) << c.options;
        EXPECT_EQ(r.leftover, 0) << c.options;
    }
}

TEST_F(MeasureParse, WordsThatAreNoMeasure)
{
    // Too short, or consumed as "no" + word: no measure, so the default, and
    // what was not taken is left for the caller's check.
    struct leftover_case {
        const char *options;
        int leftover;
    };
    for (const leftover_case &c : std::vector<leftover_case>{
             {"Eu", 198}, {"ma", 198}, {"noL1", 0}, {"L", 198}, {"L(1,2)", 198}, {"L(x)", 198}}) {
        const result r = parse(std::string("x y, ") + c.options);
        EXPECT_EQ(r.rc, 0) << c.options;
        EXPECT_EQ(r.code, 20) << c.options;
        EXPECT_EQ(r.leftover, c.leftover) << c.options;
    }
    // A malformed L() is left for the caller, marked incorrectly specified.
    for (const char *opt : {"L(x)", "L(1,2)", "Lpower()"}) {
        text_ = std::string("x y, ") + opt;
        syntax_ctx *sc = &syntax_global;
        syntax_ctx_reset(sc);
        sc->options_setting = SYNTAX_ALLOWED;
        parse_ctx_point(&interp.parse, text_.data());
        ASSERT_EQ(syntax_parse(&interp.parse, sc), 0);
        int32_t code = 0;
        double arg = 0;
        uint8_t cont = 0;
        ASSERT_EQ(cluster_measure_parse(&code, &arg, false, true, &cont), 0);
        err_capture cap;
        EXPECT_EQ(opt_report_leftover(&interp.parse, sc), 198);
        EXPECT_NE(cap.text().find("incorrectly specified"), std::string::npos) << opt << ": " << cap.text();
    }
    // A second synonym of the same group stays among the left-over options.
    const result r = parse("x y, L1 absolute");
    EXPECT_EQ(r.code, 19);
    EXPECT_EQ(r.leftover, 198);
}

TEST_F(MeasureParse, Refusals)
{
    struct refusal {
        const char *line;
        bool required;
        const char *text;
    };
    for (const refusal &c : std::vector<refusal>{
             {"x y, L1 Canberra", false, "invalid syntax\n"},
             {"x y, corr Gower", false, "invalid syntax\n"},
             {"x y, L(0)", false, "invalid L() option\n"},
             {"x y, Lpower(-1)", false, "invalid L() option\n"},
             {"x y", true, "invalid syntax\n"},
             {"x, Gower", false, "Gower matching coefficient requires two or more variables\n"},
             {"x, corr", false, "correlation distance requires two or more variables\n"},
             {"x, ang", false, "angle distance requires two or more variables\n"},
             {"x, Russell", false, "Russell--Rao matching coefficient requires two or more variables\n"},
             {"x, antiDice", false, "anti Dice matching coefficient requires two or more variables\n"},
             {"x, Rogers", false, "Rogers--Tanimoto matching coefficient requires two or more variables\n"},
             {"x, Sneath", false, "Sneath--Sokal matching coefficient requires two or more variables\n"},
         }) {
        const result r = parse(c.line, c.required);
        EXPECT_EQ(r.rc, 198) << c.line;
        EXPECT_EQ(r.text, c.text) << c.line;
    }
    // The duplicate test comes before the variable count: a second measure
    // is reported as such even when it would also need two variables.
    {
        const result r = parse("x, L1 Gower");
        EXPECT_EQ(r.rc, 198);
        EXPECT_EQ(r.text, "invalid syntax\n");
    }
    // The dissimilarities take one variable; without the check so does every
    // measure.
    EXPECT_EQ(parse("x, L2").rc, 0);
    const result r = parse("x, Gower", false, false);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.code, 24);
}

}  // namespace
