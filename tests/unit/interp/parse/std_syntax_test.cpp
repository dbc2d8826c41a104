// The standard-syntax parser over lines without expressions: varlists, in
// ranges, using, weight words, options and the element settings' messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/interp/parse/syntax_parse_fixture.h"

namespace {

// Runs short command lines through syntax_parse and compares the return code, the printed message
// and the fields left in ctx. The fixture's parse() resets ctx, applies the settings a test passes
// as a lambda, then parses, so settings do not carry over from one case to the next, and results
// must be read from ctx before the next call. Two checks go round that path: the weight words call
// syntax_weight_type directly, and the last test works on the global interp.parse without a
// fixture.
class SyntaxParse : public SyntaxParseTest<syntax_parse> {
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, since it readies the stores that add() uses, and
        // start() last, since it mirrors the finished dataset. The order of the add() calls fixes
        // the variable numbers the tests expect: price 1, mpg 2, weight 3, x1 4.
        SyntaxParseTest::SetUp();
        add(ST_DOUBLE, "price");
        add(ST_DOUBLE, "mpg");
        add(ST_DOUBLE, "weight");
        add(ST_DOUBLE, "x1");
        start(10);
    }
};

TEST_F(SyntaxParse, VarlistsAndRanges)
{
    // Variables are compared by number in the order typed, so "mpg price" gives {2, 1} and not {1,
    // 2}. Both ends of first..last are included, and without an in range they span all ten
    // observations.
    struct {
        const char *line;
        std::vector<int> vars;
        int first, last;
    } cases[] = {
        {"", {1, 2, 3, 4}, 1, 10},          // an empty list means every variable
        {"mpg price", {2, 1}, 1, 10},
        {"pr w", {1, 3}, 1, 10},            // abbreviations
        {"price-weight", {1, 2, 3}, 1, 10}, // a range
        {"_all in 3/5", {1, 2, 3, 4}, 3, 5},
        {"x* in -1", {4}, 10, 10},          // the last observation
        {"m?? in f/l", {2}, 1, 10},         // ? is exactly one character
        {"price in 7", {1}, 7, 7},
    };
    for (const auto &c : cases) {
        auto [rc, msg] = parse(c.line);
        EXPECT_EQ(rc, 0) << c.line << ": " << msg;
        EXPECT_EQ(vars(), c.vars) << c.line;
        EXPECT_EQ(ctx.first, c.first) << c.line;
        EXPECT_EQ(ctx.last, c.last) << c.line;
    }
    // The pattern needs a name of exactly two letters. With mpg as the only name in m, nothing
    // matches, and a pattern without a match is an error rather than an empty list.
    auto [rc, msg] = parse("m?");
    EXPECT_EQ(rc, 111);
    EXPECT_EQ(msg, "variable m? not found\n");
}

TEST_F(SyntaxParse, InRangeFailures)
{
    // Two kinds of refusal share code 198. 0, x and 1099511627776 are not accepted as observation
    // numbers at all, while 11 is a good number that lies past the ten observations. The same
    // message covers a reversed range such as l/f, which reads as 10/1.
    struct {
        const char *line;
        int in_setting;
        int rc;
        const char *msg;
    } cases[] = {
        {"in l/f", 0, 198, "observation numbers out of range\n"},
        {"in 1/0", 0, 198, "'0' invalid observation number\n"},
        {"in 0", 0, 198, "'0' invalid observation number\n"},
        {"in 11", 0, 198, "observation numbers out of range\n"},
        {"in 1099511627776", 0, 198, "'1099511627776' invalid observation number\n"},
        {"in x", 0, 198, "'x' invalid observation number\n"},
        {"in 1", 3, 101, "in range not allowed\n"},
        {"in 1 in 2", 0, 198, "invalid syntax\n"},
    };
    for (const auto &c : cases) {
        // Setting 0 lets the line have an in range and 3 refuses it, which gives 101 even though
        // "in 1" itself is well formed.
        auto [rc, msg] = parse(c.line, [&](syntax_ctx &x) { x.in_setting = static_cast<uint8_t>(c.in_setting); });
        EXPECT_EQ(rc, c.rc) << c.line;
        EXPECT_EQ(msg, c.msg) << c.line;
    }
    // Numbers past the last observation under the wide setting, which then
    // reads as optional again.
    auto [rc, msg] = parse("in 10/l", [](syntax_ctx &x) { x.in_setting = SYNTAX_IN_ALLOWED_WIDE; });
    EXPECT_EQ(rc, 0) << msg;
    EXPECT_EQ(ctx.first, 10);
    // Under the wide setting l stands for the largest observation number, one less than the
    // 1099511627776 refused above, and not for the dataset's last observation, 10.
    EXPECT_EQ(ctx.last, 1099511627775LL);
    EXPECT_EQ(ctx.in_setting, SYNTAX_ALLOWED);
    EXPECT_STREQ(ctx.in_text, "10/l");
}

TEST_F(SyntaxParse, WeightWords)
{
    // An unknown word gives 198 and a known kind that the command does not take gives 101. Setting
    // SYNTAX_ALLOWED still leaves iweights and pweights refused. "fre" is not accepted as a short
    // form, although "freq" is.
    struct {
        const char *line;
        int rc;
        const char *msg;
    } cases[] = {
        {"[a=mpg]", 198, "a unknown weight type\n"},
        {"[fre=mpg]", 198, "fre unknown weight type\n"},
        {"[iw=mpg]", 101, "iweights not allowed\n"},
        {"[pweight=mpg]", 101, "pweights not allowed\n"},
    };
    for (const auto &c : cases) {
        auto [rc, msg] = parse(c.line, [](syntax_ctx &x) { x.weight_setting = SYNTAX_ALLOWED; });
        EXPECT_EQ(rc, c.rc) << c.line;
        EXPECT_EQ(msg, c.msg) << c.line;
    }
    // Several words lead to one kind: w and weight name no particular type and give 0, cell and
    // aweight give 1, freq and fw give 2.
    struct {
        const char *word;
        int kind;
    } kinds[] = {{"w", 0}, {"weight", 0}, {"cell", 1}, {"freq", 2}, {"fw", 2}, {"aweight", 1}};
    for (const auto &k : kinds) {
        syntax_ctx_reset(&ctx);
        err_capture cap;
        EXPECT_EQ(syntax_weight_type(&ctx, k.word), 0) << k.word;
        EXPECT_EQ(ctx.weight_kind, k.kind) << k.word;
    }
    // Empty brackets are ignored; weights not allowed at all.
    EXPECT_EQ(parse("[]", [](syntax_ctx &x) { x.weight_setting = SYNTAX_ALLOWED; }).first, 0);
    // No setting is applied here, so the weight is refused with 101 although fw is a known word
    // and mpg exists.
    auto [rc, msg] = parse("[fw=mpg]");
    EXPECT_EQ(rc, 101);
    EXPECT_EQ(msg, "weights not allowed\n");
}

TEST_F(SyntaxParse, OptionsAndUsing)
{
    auto opts = [](syntax_ctx &x) {
        x.options_setting = SYNTAX_ALLOWED;
        x.using_setting = SYNTAX_ALLOWED;
    };
    // A closing parenthesis inside quotes does not end an option. In a(1 (2) ")") the inner pair
    // nests and the quoted one is skipped, and the compound quotes in c() protect theirs the same
    // way, so the count is three. Using may also follow the options.
    auto [rc, msg] = parse("price, a(1 (2) \")\") b c(`\"q)\"'), using \"my file\"", opts);
    EXPECT_EQ(rc, 0) << msg;
    ASSERT_EQ(ctx.option_count, 3);
    // Only the leading characters are compared, which leaves open where an option's text ends.
    EXPECT_EQ(std::string(ctx.options[1]).substr(0, 1), "b");
    EXPECT_EQ(std::string(ctx.options[2]).substr(0, 2), "c(");
    EXPECT_STREQ(ctx.using_name, "my file");

    struct {
        const char *line;
        int using_setting;
        int rc;
        const char *msg;
    } cases[] = {
        {", a(1", 0, 100, ") required\n"},
        {", a(\"x)", 0, 198, "unmatched quote\n"},
        {"using", 1, 198, "invalid file specification\n"},
        {"", 1, 100, "using required\n"},
        {"using a using b", 0, 198, "invalid syntax\n"},
        {"price )", 0, 101, ") not allowed\n"},
        {"price if", 3, 101, "if not allowed\n"},
        {"price extra", 0, 111, "variable extra not found\n"},
    };
    for (const auto &c : cases) {
        auto [rc2, msg2] = parse(c.line, [&](syntax_ctx &x) {
            x.options_setting = SYNTAX_ALLOWED;
            x.using_setting = static_cast<uint8_t>(c.using_setting);
            // The value 3 does two jobs: it is stored in using_setting like the others, and it
            // marks the one row, "price if", that must also refuse an if condition.
            if (c.using_setting == 3) x.if_setting = SYNTAX_NOT_ALLOWED;
        });
        EXPECT_EQ(rc2, c.rc) << c.line;
        EXPECT_EQ(msg2, c.msg) << c.line;
    }
    // A bare "using" names every file under the wide setting.
    auto [rc3, msg3] = parse("using, x", [](syntax_ctx &x) {
        x.using_setting = SYNTAX_IN_ALLOWED_WIDE;
        x.options_setting = SYNTAX_ALLOWED;
    });
    EXPECT_EQ(rc3, 0) << msg3;
    EXPECT_STREQ(ctx.using_name, "*.*");
    EXPECT_EQ(ctx.using_setting, SYNTAX_REQUIRED);
}

TEST_F(SyntaxParse, RequiredElementsAndLeftovers)
{
    // With one_of set no single element is required, but an empty line supplies none of them and
    // fails with 100.
    auto [rc, msg] = parse("", [](syntax_ctx &x) {
        x.varlist_setting = SYNTAX_NOT_ALLOWED;
        x.one_of = 1;
    });
    EXPECT_EQ(rc, 100);
    EXPECT_EQ(msg, "varlist, if exp, or in range required\n");
    std::tie(rc, msg) = parse("", [](syntax_ctx &x) { x.in_setting = SYNTAX_REQUIRED; });
    EXPECT_EQ(rc, 100);
    EXPECT_EQ(msg, "in range required\n");
    std::tie(rc, msg) = parse("price in 2 ]");
    EXPECT_EQ(rc, 198);
    EXPECT_EQ(msg, "invalid ']'\n");
    // Stopping quietly leaves the token to the command.
    std::tie(rc, msg) = parse("price in 2 ]", [](syntax_ctx &x) { x.stop_quietly = 1; });
    EXPECT_EQ(rc, 0);
    // The parser stops in front of the token it cannot use, so the caller's next read returns "]"
    // itself and not the text after it.
    EXPECT_STREQ(tok_next(&pc, SYNTAX_SEP_STD), "]");
    // Under by a command that refuses by fails first.
    interp.by_phase = 1;
    std::tie(rc, msg) = parse("price");
    // by_phase is global, so it goes back to 0 before the checks, or later parses would also run
    // as if under by.
    interp.by_phase = 0;
    EXPECT_EQ(rc, 190);
    EXPECT_EQ(msg, "request may not be combined with by\n");
}

TEST(SyntaxWords, SyntaxWordsAndPeek)
{
    // Whole words are compared: "if" counts but "ifx" does not, and "=" counts but "==" does not.
    // The empty token counts too, so the end of a line is treated like a syntax word.
    for (const char *w : {"", "with", "using", "if", "in", "%", "=", ","}) EXPECT_TRUE(name_is_syntax_word(w)) << w;
    for (const char *w : {"x", "ifx", "=="}) EXPECT_FALSE(name_is_syntax_word(w)) << w;

    // When more of an expression follows, as in "x+1", an "=" is pushed back as the next token
    // although none was typed. The position stays at the start of the line, so the expression text
    // is still unread.
    struct {
        const char *line;
        bool pushed;
    } peeks[] = {{"x+1", true}, {"= x", false}, {", opt", false}, {"", false}};
    for (const auto &p : peeks) {
        std::string t = p.line;
        parse_ctx_point(&interp.parse, t.data());
        tok_peek_continues();
        EXPECT_EQ(interp.parse.pushed_back != 0, p.pushed) << p.line;
        if (p.pushed) EXPECT_STREQ(interp.parse.token, "=");
        EXPECT_EQ(interp.parse.position, t.data()) << p.line;
        // The flag lives in the global parse context and would otherwise still be set when the
        // next line is peeked at.
        interp.parse.pushed_back = 0;
    }
}

}  // namespace
