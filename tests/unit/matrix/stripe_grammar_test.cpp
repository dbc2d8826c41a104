// The stripe grammar: elements by version, parts, latent level lists,
// function parts, and the canonical text that writing a parsed element
// back gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Outcome of one parse call. text and message are copies and stay as they were, but desc points at
// the fixture's single descriptor, so the next parse changes what an earlier result's desc shows.
struct parsed {
    int rc;
    std::string text;     // mode 3, plain quotes
    std::string message;
    ms_eldesc *desc;
};

// Tests share one descriptor per case and the global interp versions. SetUp fixes both versions at
// 1510 and TearDown puts them back, because MarksCountsAndFlags lowers interp.version in mid-test
// and the global outlives the fixture.
class StripeGrammar : public ::testing::Test {
protected:
    void SetUp() override
    {
        spec_ = ms_desc_new();
        ASSERT_NE(spec_, nullptr);
        interp.version = 1510;
        interp.user_version = 1510;
    }
    void TearDown() override
    {
        ms_desc_free(spec_);
        interp.version = 1510;
        interp.user_version = 1510;
    }
    // Parses text into spec_ and, on success, writes it back. The version argument goes to the
    // parser and is separate from interp.version, which stays as the test left it. After a failure
    // text stays empty, so rc has to be checked first.
    parsed parse(const char *text, int version, int mode = 0, int quiet = 0)
    {
        parse_ctx ctx{};
        err_capture cap;
        parsed p{};
        p.rc = ms_desc_parse(&ctx, spec_, text, version, quiet, mode, 1);
        // Copied before the element is formatted, so message holds just what the parser printed.
        p.message = cap.text();
        std::vector<char> buf(PARSE_TOKEN_SIZE);
        // Mode 2 reads a term without an equation and is written in the same mode; the other parse
        // modes are written in mode 3, which puts the equation in front.
        if (p.rc == 0 && ms_desc_format(spec_, mode == 2 ? 2 : 3, 0, buf.data(), PARSE_TOKEN_SIZE) == 0)
            p.text = buf.data();
        p.desc = spec_;
        return p;
    }
    ms_eldesc *spec_ = nullptr;
};

TEST_F(StripeGrammar, ElementsReadAndWriteBackCanonically)
{
    // eq is the equation name expected in the descriptor and out the text in mode 3. The two can
    // differ from the input together: "L1.gdp:x" gives the equation "L.gdp" and the text
    // "L.gdp:x". An omitted mark survives in an interaction when the other part is omitted or base
    // too, so "3o.a#2b.b" keeps its o while "3o.a#2.b" becomes "3.a#2.b".
    struct {
        const char *in;
        int version;
        int type;
        const char *eq;
        const char *out;
    } cases[] = {
        {"x", 1510, MS_TT_simple, "", "x"},
        {"L2D.gdp", 1510, MS_TT_simple, "", "L2D.gdp"},
        {"L1.gdp", 1510, MS_TT_simple, "", "L.gdp"},
        {"y:_cons", 1510, MS_TT_simple, "y", "y:_cons"},
        {":x", 1510, MS_TT_simple, "", "x"},
        {"_:x", 1510, MS_TT_simple, "", "x"},
        {"\"my eq\":x", 1510, MS_TT_simple, "my eq", "my eq:x"},
        {"L1.gdp:x", 1510, MS_TT_simple, "L.gdp", "L.gdp:x"},
        {"2.h", 1510, MS_TT_factor, "", "2.h"},
        {"1b.g", 1510, MS_TT_factor, "", "1b.g"},
        {"1bn.g", 1510, MS_TT_factor, "", "1bn.g"},
        {"3o.a", 1510, MS_TT_factor, "", "3o.a"},
        {"r2vs1.group", 1510, MS_TT_factor, "", "r2vs1.group"},
        {"2L.x", 1510, MS_TT_factor, "", "2L.x"},
        {"e.y", 1510, MS_TT_error, "", "e.y"},
        {"o.x", 1510, MS_TT_simple, "", "o.x"},
        {"c.x", 1510, MS_TT_simple, "", "x"},
        {"1b.g#c.w", 1510, MS_TT_interaction, "", "1b.g#c.w"},
        {"1.a*2.b", 1510, MS_TT_product, "", "1.a*2.b"},
        {"1.a@2.b", 1510, MS_TT_interaction, "", "1.a@2.b"},
        {"3o.a#2b.b", 1510, MS_TT_interaction, "", "3o.a#2b.b"},
        {"3o.a#2.b", 1510, MS_TT_interaction, "", "3.a#2.b"},
        {"x#z", 1100, MS_TT_interaction, "", "c.x#c.z"},
        {"x#", 1100, MS_TT_simple, "", "x#"},
        {"|", 1510, MS_TT_simple, "", "|"},
        {"M1[school>class]", 1510, MS_TT_latent, "", "M1[school>class]"},
        {"M1[class<school]", 1510, MS_TT_latent, "", "M1[school>class]"},
        {"M1[a>_n]", 1510, MS_TT_latent, "", "M1[_n]"},
        {"M1[a#_all]", 1510, MS_TT_latent, "", "M1[a]"},
        {"M1[]", 1510, MS_TT_latent, "", "M1"},
        {"var(e.y)", 1510, MS_TT_function, "", "var(e.y)"},
        {"var(e.y)", 1400, MS_TT_simple, "", "var(e.y)"},
        {"cov(x1,x2)", 1510, MS_TT_function, "", "cov(x1,x2)"},
        {"var(x1,x2)", 1510, MS_TT_function, "", "cov(x1,x2)"},
        {"cov(x1)", 1510, MS_TT_function, "", "var(x1)"},
        {"corr(x,x)", 1510, MS_TT_function, "", "var(x)"},
        {"cov(a,b,c)", 1510, MS_TT_simple, "", "cov(a,b,c)"},
        {"Wald test", 1510, MS_TT_simple, "", "Wald test"},
        {"\"Wald test\"", 1510, MS_TT_simple, "", "Wald test"},
        {"xyz.1bar", 1510, MS_TT_simple, "", "xyz.1bar"},
        {"/sigma", 1400, MS_TT_simple, "sigma", "sigma:_cons"},
        {"/sigma", 1510, MS_TT_simple, "/", "/sigma"},
        {"/lnsig:_cons", 1510, MS_TT_simple, "/lnsig", "/lnsig:_cons"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.in) + " at " + std::to_string(c.version));
        parsed p = parse(c.in, c.version);
        ASSERT_EQ(p.rc, 0) << p.message;
        // The descriptor checks have to stay above the second parse, which overwrites the
        // descriptor that p.desc points to.
        EXPECT_EQ(p.desc->type, c.type);
        EXPECT_STREQ(p.desc->eq, c.eq);
        EXPECT_EQ(p.text, c.out);
        // The canonical text reads back into the same text.
        parsed again = parse(p.text.c_str(), c.version);
        // Canonical text has to be a fixed point. "cov(x1)" becomes "var(x1)", for example, and
        // that must come back as "var(x1)" again.
        ASSERT_EQ(again.rc, 0) << again.message;
        EXPECT_EQ(again.text, p.text);
    }
}

TEST_F(StripeGrammar, MarksCountsAndFlags)
{
    parsed p = parse("/sigma", 1510);
    // With parser version 1510 "/sigma" is a free parameter; with 1400 the same text is the
    // constant of the equation sigma, so the flag is 0.
    EXPECT_EQ(p.desc->freeparm, 1);
    p = parse("/sigma", 1400);
    EXPECT_EQ(p.desc->freeparm, 0);
    p = parse("1b.g#c.w", 1510);
    EXPECT_EQ(p.desc->nfacs, 1);
    EXPECT_EQ(p.desc->nvars, 1);
    // An interaction counts as omitted when its parts are all base or omitted. 1b.g#c.w has the
    // plain continuous part w, so it is 0; 3o.a#2b.b below gives 1, and 3o.a#2.b gives 0 because
    // 2.b is an ordinary level.
    EXPECT_EQ(p.desc->omit, 0);
    p = parse("3o.a#2b.b", 1510);
    EXPECT_EQ(p.desc->omit, 1);
    p = parse("3o.a#2.b", 1510);
    EXPECT_EQ(p.desc->omit, 0);
    p = parse("1.a@2.b", 1510);
    EXPECT_EQ(p.desc->atbar[0], '@');
    EXPECT_EQ(p.desc->has_atbar, 1);
    // Here the global version changes while the parser still gets 1510. The '@' is recorded on the
    // part either way, but has_atbar is set under 1510 and not under 1400.
    interp.version = 1400;
    p = parse("1.a@2.b", 1510);
    EXPECT_EQ(p.desc->atbar[0], '@');
    EXPECT_EQ(p.desc->has_atbar, 0);
    interp.version = 1510;
    p = parse("M1[school>class]", 1510);
    ASSERT_EQ(p.desc->Lvars[0].nidvars, 2);
    // Depth counts from the left of the '>' form: school is 0 and class is 1.
    EXPECT_EQ(p.desc->Lvars[0].iddepth[0], 0);
    EXPECT_EQ(p.desc->Lvars[0].iddepth[1], 1);
    p = parse("r2vs1.group", 1510);
    EXPECT_EQ(p.desc->facs[0].coding, FVC_r);
    // In r2vs1 the first number is the level and the second the one it is compared with.
    EXPECT_EQ(p.desc->facs[0].level, 2);
    EXPECT_EQ(p.desc->facs[0].versus, 1);
    p = parse("L1.x", 1510);
    // A lag of one loses its number, so L1 is stored as "L".
    EXPECT_STREQ(p.desc->vars[0].op, "L");
}

// Each refused text is parsed twice. The first run pins the return code and the complete message,
// newlines included; the second, with quiet set, must return the same code and print nothing.
TEST_F(StripeGrammar, RefusalsWithTheirMessages)
{
    struct {
        const char *in;
        int version;
        int rc;
        const char *message;
    } cases[] = {
        {"1.a#2.a", 1510, 198, "interaction with duplicate factor variables not allowed\n"},
        {"1.a#2.b*x", 1510, 198, "invalid interaction specification;\n'*' may not be used in an interaction\n"},
        {"x*1.a#2.b", 1510, 198, "invalid interaction specification;\n'*' may not be used in an interaction\n"},
        {"x@1.a", 1510, 198, "invalid interaction specification;\n'@' may not be used with continuous variables\n"},
        {"/sigma:x", 1400, 198, "invalid syntax\n"},
        {"xyz.bar", 1510, 198, "xyz:  operator invalid\n"},
        {"a3vs2.x", 1510, 198, "a3vs2:  operator invalid\n"},
        {"r2vs2.x", 1510, 198, "r2vs2:  operator invalid\n"},
        {"M1[a<b>c]", 1510, 198,
         "invalid latent variable specification;\nboth '<' and '>' detected within the same specification\n"},
        {"M1[a>b", 1510, 198, "invalid latent variable specification;\nunmatched open bracket\n"},
        {"M1[a>]", 1510, 198,
         "invalid latent variable specification;\nnothing found where a level variable name was expected\n"},
        {"M1[a>b>c>d>e>f>g>h>i]", 1510, 103, "invalid latent variable specification;\ntoo many level variables specified\n"},
        {"2.M1[a]", 1510, 198, "invalid latent variable specification;\nfactor variable operators are not allowed\n"},
        {"y:M1[a]b", 1510, 198, "invalid matrix stripe;\ny:M1[a]b\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        parsed p = parse(c.in, c.version);
        EXPECT_EQ(p.rc, c.rc);
        EXPECT_EQ(p.message, c.message);
        // The last argument is quiet, after mode 0. Callers that only probe a text rely on the
        // code being the same without output.
        parsed q = parse(c.in, c.version, 0, 1);
        EXPECT_EQ(q.rc, c.rc);
        EXPECT_EQ(q.message, "");
    }
}

TEST_F(StripeGrammar, LatentLevelListsKeepOnlyLegalPlaces)
{
    // _n is accepted as the innermost level, as in M1[a>_n], but refused with another level below
    // it. The message is checked in two pieces, so its remaining wording is free to change.
    parsed p = parse("M1[_n>a]", 1510);
    EXPECT_EQ(p.rc, 198);
    EXPECT_NE(p.message.find("is not valid because"), std::string::npos);
    EXPECT_NE(p.message.find("_n"), std::string::npos);
}

TEST_F(StripeGrammar, OverlongTextsAreNameErrors)
{
    std::string eq(1338, 'e');
    // The term x is valid by itself, so the refusal comes from the 1338-byte equation name.
    parsed p = parse((eq + ":x").c_str(), 1510);
    EXPECT_EQ(p.rc, 198);
    std::string label(129, 'a');
    // The blank makes this free text such as "Wald test", which is kept as one simple element; the
    // length is then what decides.
    label[3] = ' ';
    p = parse(label.c_str(), 1510);
    EXPECT_EQ(p.rc, 198);
    // 129 bytes were refused and 128 are accepted and written back unchanged, so the limit
    // includes 128. The cut removes the last byte, leaving the blank at position 3.
    label.resize(128);
    p = parse(label.c_str(), 1510);
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.text, label);
    std::string op = "L2D3S4S5S6S7S8S9S10S11.x";   // canonical operator text of 22 bytes
    p = parse(op.c_str(), 1510);
    EXPECT_EQ(p.rc, 1000);
    EXPECT_NE(p.message.find("operator too long"), std::string::npos);
}

TEST_F(StripeGrammar, ModesOneAndTwo)
{
    parsed p = parse("L1.gdp", 1510, 1);
    ASSERT_EQ(p.rc, 0);
    // Mode 1 reads the complete text as an equation name, still in canonical form: L1.gdp becomes
    // L.gdp.
    EXPECT_STREQ(p.desc->eq, "L.gdp");
    p = parse("1.a#2.b", 1510, 2);
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.text, "1.a#2.b");
    // ms_canon_term rewrites its argument in place, which is why these are writable arrays of full
    // token size and not literals.
    char canon[PARSE_TOKEN_SIZE] = "L1D.gdp";
    EXPECT_EQ(ms_canon_term(canon), 0);
    EXPECT_STREQ(canon, "LD.gdp");
    char two[PARSE_TOKEN_SIZE] = "a b";
    // Blanks are refused here although ms_desc_parse accepts "Wald test" as a label.
    EXPECT_EQ(ms_canon_term(two), 198);
    char fac[PARSE_TOKEN_SIZE] = "2.g";
    // The plain variant refuses a factor level with 101 but lets the error term e.y through.
    EXPECT_EQ(ms_canon_term_plain(fac), 101);
    char plain[PARSE_TOKEN_SIZE] = "e.y";
    EXPECT_EQ(ms_canon_term_plain(plain), 0);
}

TEST_F(StripeGrammar, ValueLabelLevels)
{
    dsa_store *store = test_dataset_start(2);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(test_run_line("generate byte sex = _n"), 0);
    ASSERT_EQ(test_run_line("_label define sexlab 1 male 2 female"), 0);
    ASSERT_EQ(test_run_line("_label values sex sexlab"), 0);
    ASSERT_EQ(test_run_line("generate byte nolab = 1"), 0);
    // The quoted label is turned into its value: sexlab maps female to 2, so the element is level
    // 2 of sex.
    parsed p = parse("i(\"female\").sex", 1510);
    ASSERT_EQ(p.rc, 0) << p.message;
    EXPECT_EQ(p.desc->facs[0].level, 2);
    p = parse("i(\"other\").sex", 1510);
    EXPECT_EQ(p.rc, 111);
    EXPECT_EQ(p.message, "\"other\" not found in value label sexlab\n");
    // nolab exists but has no label attached. The code is 111 as for an unknown label text, so the
    // message is what tells the two cases apart.
    p = parse("i(\"male\").nolab", 1510);
    EXPECT_EQ(p.rc, 111);
    EXPECT_EQ(p.message, "variable nolab does not have a value label\n");
    dsa_destroy(store);
}

TEST_F(StripeGrammar, WriterModesAndQuoteStyles)
{
    // Parses quietly at 1510 and returns the element written in the given mode and quote style. A
    // failed expectation names the input and lets the remaining rows run.
    auto text = [&](const char *in, int mode, int quote) {
        parse_ctx ctx{};
        EXPECT_EQ(ms_desc_parse(&ctx, spec_, in, 1510, 1, 0, 1), 0) << in;
        char buf[256];
        EXPECT_EQ(ms_desc_format(spec_, mode, quote, buf, sizeof buf), 0);
        return std::string(buf);
    };
    // Mode 0 writes the equation alone, with "_" standing for an unnamed one.
    EXPECT_EQ(text("x", 0, 0), "_");
    EXPECT_EQ(text("y:x", 1, 0), "_");
    // Quote style 1 puts the equation in brackets and drops the colon; style 2 quotes the equation
    // and encloses the whole in compound quotes.
    EXPECT_EQ(text("y:_cons", 3, 1), "[y]_cons");
    EXPECT_EQ(text("y:_cons", 3, 2), "`\"\"y\":_cons\"'");
    EXPECT_EQ(text("x", 2, 2), "\"x\"");
    // Mode 5 spells out the unnamed equation, where mode 3 would give just "x".
    EXPECT_EQ(text("x", 5, 0), "_:x");
    EXPECT_EQ(text("y:x", 0, 2), "\"y\"");
    // Mode 4 replaces each level with c, so the result names the factors and not the cell.
    EXPECT_EQ(text("1.g#2.h", 4, 0), "c.g#c.h");
    EXPECT_EQ(text("1.a*x", 2, 0), "1.a*x");
    EXPECT_EQ(text("/sigma", 3, 0), "/sigma");
    // The colon is dropped only for the equation "/".
    EXPECT_EQ(text("/lnsig:_cons", 3, 0), "/lnsig:_cons");
    // An unknown mode is no error: the call returns 0 and leaves an empty string.
    EXPECT_EQ(text("x", 9, 0), "");
    // A buffer one byte too short keeps what fitted.
    parse_ctx ctx{};
    ASSERT_EQ(ms_desc_parse(&ctx, spec_, "y:abc", 1510, 1, 0, 1), 0);
    // "y:abc" needs six bytes with its terminator. The equation and colon fit and the name is left
    // out whole, so the buffer ends up as a terminated "y:".
    char small[5];
    EXPECT_EQ(ms_desc_format(spec_, 3, 0, small, sizeof small), 1000);
    EXPECT_STREQ(small, "y:");
}

}  // namespace
