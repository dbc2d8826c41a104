/*
 * Checks how typed options are found by name, how their arguments are read and how the remaining
 * ones are reported. A test puts option texts into a syntax context; a lookup marks the matching
 * entry, and the leftover report then turns an entry that was not used into a code and a message.
 * OPT_USED with OPT_SEEN means the option was taken, OPT_SEEN alone that its name matched but its
 * argument was refused. The report depends on these marks, so it has to come after the lookups.
 * The range checks at the end work without a context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// A syntax context holding the given option texts as typed.
class options {
public:
    // The context stores pointers into the strings of texts_, so that vector must stay unchanged
    // for as long as the context is in use.
    explicit options(std::vector<std::string> texts) : texts_(std::move(texts))
    {
        ctx_ = new syntax_ctx{};
        syntax_ctx_reset(ctx_);
        // The loop variable has to be a reference: with a copy, each stored pointer would refer to
        // a string that ends with its own pass of the loop.
        for (auto &t : texts_) ctx_->options[ctx_->option_count++] = t.data();
    }
    ~options() { delete ctx_; }
    syntax_ctx *ctx() { return ctx_; }
    // The index follows the order in which the texts were given, starting at 0.
    uint8_t flag(int i) const { return ctx_->option_flags[i]; }

private:
    std::vector<std::string> texts_;
    syntax_ctx *ctx_;
};

// Prepares the macro store before each test and lends the lookups a parser context; GoogleTest
// builds a new fixture per test, so no token carries over.
class OptLookup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mac_capacity_ensure(), 0); }
    parse_ctx tok{};
};

// The leftover report of a context: its code and rendered text.
std::pair<int, std::string> leftover(parse_ctx *tok, syntax_ctx *ctx)
{
    // Opened only now, so that the text holds what the report prints and nothing from earlier
    // lookups.
    err_capture cap;
    int rc = opt_report_leftover(tok, ctx);
    return {rc, cap.text()};
}

TEST_F(OptLookup, AbbreviationRuleAndLeftovers)
{
    // "le" is shorter than the minimum of 3, so the second option is used.
    options o({"le(90)", "level(95)"});
    EXPECT_EQ(opt_int_arg(&tok, o.ctx(), "level", 3, 0), 95);
    // An abbreviation that is too short is not even marked as seen, which is why the report calls
    // it not allowed and not incorrectly specified.
    EXPECT_EQ(o.flag(0), 0);
    EXPECT_EQ(o.flag(1), OPT_USED | OPT_SEEN);
    auto [rc, text] = leftover(&tok, o.ctx());
    EXPECT_EQ(rc, 198);
    // The report shows that an argument was typed but leaves out its content: le(90) becomes le().
    EXPECT_EQ(text, "option le() not allowed\n");

    struct match_case {
        const char *typed;
        const char *name;
        // A typed name matches when it is a prefix of the full name and has at least this many
        // characters.
        int min;
        bool found;
    };
    const match_case cases[] = {
        {"det", "detail", 1, true},
        {"d", "detail", 1, true},
        {"detail", "detail", 6, true},
        {"detai", "detail", 6, false},   // one letter short of the minimum
        {"details", "detail", 1, false}, // longer than the full name
        {"Detail", "detail", 1, false},  // case-sensitive
        {"dx", "detail", 1, false},
    };
    for (const auto &c : cases) {
        options p({c.typed});
        // Only found or not found matters here, so any nonzero result counts as a match.
        EXPECT_EQ(opt_find(&tok, p.ctx(), c.name, c.min, false) != 0, c.found) << c.typed;
    }
}

TEST_F(OptLookup, AllUsedReportsNothing)
{
    options o({"detail", "nolog"});
    // Each default is the opposite of the expected result, here 0 against 1 and 1 against 0 below,
    // so an option that was not found could not pass by its default.
    EXPECT_EQ(opt_switch(&tok, o.ctx(), "detail", 1, 0), 1);
    EXPECT_EQ(opt_switch(&tok, o.ctx(), "log", 3, 1), 0);
    auto [rc, text] = leftover(&tok, o.ctx());
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(text, "");
}

TEST_F(OptLookup, SwitchForms)
{
    struct switch_case {
        const char *typed;
        int result;
        const char *left;  // the leftover report afterwards
    };
    const switch_case cases[] = {
        {"log", 1, ""},
        {"nolog", 0, ""},
        {"nol", 7, "option nol not allowed\n"},  // the "no" form needs 5 characters
        {"log(1)", 7, "option log() incorrectly specified\n"},
        {"nolog(1)", 7, "option nolog() incorrectly specified\n"},
    };
    for (const auto &c : cases) {
        options o({c.typed});
        // The default 7 is neither on nor off, so a refused or unmatched option can be told from a
        // real 0 or 1.
        EXPECT_EQ(opt_switch(&tok, o.ctx(), "log", 3, 7), c.result) << c.typed;
        EXPECT_EQ(leftover(&tok, o.ctx()).second, c.left) << c.typed;
    }
}

// One lookup takes the first matching entry that is still unused. The repeat stays behind and
// would be reported, until a second lookup takes it.
TEST_F(OptLookup, RepeatedOptionIsConsumedOncePerLookup)
{
    options o({"nolog", "nolog"});
    EXPECT_EQ(opt_switch(&tok, o.ctx(), "log", 3, 1), 0);
    EXPECT_EQ(o.flag(0), OPT_USED | OPT_SEEN);
    EXPECT_EQ(o.flag(1), 0);
    EXPECT_EQ(leftover(&tok, o.ctx()).second, "option nolog not allowed\n");
    EXPECT_EQ(opt_switch(&tok, o.ctx(), "log", 3, 1), 0);
    EXPECT_EQ(leftover(&tok, o.ctx()).first, 0);
}

TEST_F(OptLookup, GlobalLookupIgnoresCase)
{
    struct global_case {
        const char *typed;
        int result;
    };
    const global_case cases[] = {{"LOG", 1}, {"NoLog", 0}, {"other", 0}};
    for (const auto &c : cases) {
        // The context is shared by the whole program, so each row starts by emptying it.
        syntax_ctx_reset(&syntax_global);
        std::string text = c.typed;
        syntax_global.options[0] = text.data();
        syntax_global.option_count = 1;
        // A result of 0 covers both NoLog and an option that was not given.
        EXPECT_EQ(opt_find_global(&tok, "log", 3), c.result) << c.typed;
        // The context still points into text, which ends with this pass of the loop, so the
        // pointer is dropped first.
        syntax_ctx_reset(&syntax_global);
    }
}

// A refused argument returns the default and leaves the option to the report, which calls it
// incorrectly specified; a different option is reported as not allowed. Refused are fractions,
// missing values, names, a second number and values beyond int such as 3e9.
TEST_F(OptLookup, IntegerArguments)
{
    struct int_case {
        const char *typed;
        int result;
        const char *left;
    };
    const int_case cases[] = {
        {"iter(3)", 3, ""},
        {"it(-12)", -12, ""},
        {"iter(2.5)", -1, "option iter() incorrectly specified\n"},
        {"iter(3e9)", -1, "option iter() incorrectly specified\n"},
        {"iter(.)", -1, "option iter() incorrectly specified\n"},
        {"iter(x)", -1, "option iter() incorrectly specified\n"},
        {"iter(1,2)", -1, "option iter() incorrectly specified\n"},
        {"iter", -1, "option iter incorrectly specified\n"},
        {"other(1)", -1, "option other() not allowed\n"},
    };
    for (const auto &c : cases) {
        options o({c.typed});
        EXPECT_EQ(opt_int_arg(&tok, o.ctx(), "iterate", 2, -1), c.result) << c.typed;
        EXPECT_EQ(leftover(&tok, o.ctx()).second, c.left) << c.typed;
    }

    // Whether the option was given does not hang on a value standing for
    // "absent": both ends of int are values like any other.
    struct given_case {
        const char *typed;
        bool given;
        int value;
    };
    const given_case given[] = {
        {"iter(-2147483648)", true, INT32_MIN}, {"iter(2147483647)", true, INT32_MAX},
        {"iter(0)", true, 0},                   {"iter(2.5)", false, 7},
        {"other(1)", false, 7},
    };
    for (const auto &c : given) {
        options o({c.typed});
        // The 7 must survive when the function returns false, so a caller may set its own default
        // beforehand.
        int v = 7;
        EXPECT_EQ(opt_int_arg_given(&tok, o.ctx(), "iterate", 2, &v), c.given) << c.typed;
        EXPECT_EQ(v, c.value) << c.typed;
    }

    // The long lookup accepts one typed character whatever the minimum.
    options l({"b(1099511627775)"});
    // 1099511627775 is 2 to the power 40 less 1 and still accepted; one more, in the next check,
    // gives the default -7.
    EXPECT_EQ(opt_long_arg(&tok, l.ctx(), "byvariable", 5, 0), 1099511627775LL);
    options big({"b(1099511627776)"});
    EXPECT_EQ(opt_long_arg(&tok, big.ctx(), "byvariable", 5, -7), -7);
}

// Any refusal gives a count of 0, be it a wrong separator, a trailing comma or more numbers than
// the array holds. With exact set, the name must also match in case.
TEST_F(OptLookup, NumberLists)
{
    struct numbers_case {
        const char *typed;
        bool exact;
        int count;
        std::vector<double> values;
    };
    const numbers_case cases[] = {
        {"at(1,-1.5e+3)", true, 2, {1, -1500}},
        {"at(7)", true, 1, {7}},
        {"at(1,2,3)", true, 0, {}},  // more than max
        {"at(1 2)", true, 0, {}},    // a blank does not separate numbers
        {"at(1,)", true, 0, {}},
        {"AT(4,5)", false, 2, {4, 5}},
        {"AT(4,5)", true, 0, {}},
        {"at(., .b)", true, 2, {0x1p1023, std::nan("")}},
    };
    for (const auto &c : cases) {
        options o({c.typed});
        double out[2] = {0, 0};
        EXPECT_EQ(opt_number_args(&tok, o.ctx(), "at", 2, out, 2, c.exact), c.count) << c.typed;
        // Runs over the expected values, so a refused row checks the count alone.
        for (size_t i = 0; i < c.values.size(); i++) {
            // The NaN in the table is only a marker. The value read must be a number above
            // 0x1p1023, and a real NaN would fail that comparison.
            if (std::isnan(c.values[i])) {
                EXPECT_GT(out[i], 0x1p1023) << c.typed;  // an extended missing value
            } else {
                EXPECT_EQ(out[i], c.values[i]) << c.typed;
            }
        }
    }
}

// Items are stripped of their outer quotes and joined by one blank, so x   y becomes x y. Compound
// quotes keep the plain quotes inside them. A quoted text counts as one item towards max_items.
TEST_F(OptLookup, StringArguments)
{
    struct string_case {
        const char *typed;
        int max_items;
        const char *result;
        uint8_t flag;
    };
    const string_case cases[] = {
        {"title(\"a b\" c)", 5, "a b c", OPT_USED | OPT_SEEN},
        {"title(`\"a \"b\"\"' c)", 5, "a \"b\" c", OPT_USED | OPT_SEEN},
        {"title(x   y)", 5, "x y", OPT_USED | OPT_SEEN},
        {"title()", 5, "", OPT_USED | OPT_SEEN},
        {"title(a b c)", 2, "", OPT_SEEN},           // more items than allowed
        {"title(\"a b)", 5, "", OPT_SEEN},           // unterminated quote
        {"title(abcdefghijklmnop)", 5, "", OPT_SEEN},  // does not fit dst
        {"title(f(x) y)", 5, "f(x) y", OPT_USED | OPT_SEEN},
    };
    for (const auto &c : cases) {
        options o({c.typed});
        // Filled beforehand to show that a refusal empties the field instead of leaving old text
        // in it. Twelve bytes hold eleven characters, too few for the sixteen-letter row.
        char dst[12] = "junk";
        char *r = opt_string_arg(&tok, o.ctx(), "title", 1, dst, sizeof dst, c.max_items);
        ASSERT_EQ(r, dst) << c.typed;
        EXPECT_STREQ(dst, c.result) << c.typed;
        EXPECT_EQ(o.flag(0), c.flag) << c.typed;
    }

    options raw({"note(a, (b) \"c)\" d)"});
    char dst[64];
    // The raw form keeps quotes, commas and spacing as typed. The parenthesis inside the quotes
    // does not close the argument.
    opt_string_arg_raw(&tok, raw.ctx(), "note", 1, dst, sizeof dst);
    EXPECT_STREQ(dst, "a, (b) \"c)\" d");
    EXPECT_EQ(raw.flag(0), OPT_USED | OPT_SEEN);

    options too_long({"note(abcdef)"});
    // The six characters of abcdef need a seventh byte for the terminator, so the text is refused
    // whole and not cut short.
    char small[6];
    opt_string_arg_raw(&tok, too_long.ctx(), "note", 1, small, sizeof small);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(too_long.flag(0), OPT_SEEN);
}

// A word or a quoted text longer than the tokenizer's longest token is
// still one item: it is taken whole when the field holds it, refused
// whole when it does not, and never cut into two words.
TEST_F(OptLookup, StringArgumentsLongerThanAToken)
{
    const std::string word(PARSE_TOKEN_MAX + 9, 'w');
    struct long_case {
        std::string typed;
        int max_items;
        // word.size() + 1 just fits the word and its terminator, and + 5 leaves room for the four
        // characters of " end" too. With word.size() alone the field is one byte short.
        size_t dst_size;
        std::string result;
        uint8_t flag;
    };
    const long_case cases[] = {
        {"title(" + word + ")", 1, word.size() + 1, word, OPT_USED | OPT_SEEN},
        {"title(\"" + word + "\")", 1, word.size() + 1, word, OPT_USED | OPT_SEEN},
        {"title(`\"" + word + "\"')", 1, word.size() + 1, word, OPT_USED | OPT_SEEN},
        {"title(" + word + " end)", 2, word.size() + 5, word + " end", OPT_USED | OPT_SEEN},
        {"title(" + word + ")", 1, word.size(), "", OPT_SEEN},  // does not fit dst
        {"title(\"" + word + ")", 1, word.size() + 1, "", OPT_SEEN},  // unterminated quote
    };
    for (const auto &c : cases) {
        options o({c.typed});
        // Filled without any terminator, so even a refused row relies on the function to write one
        // before the string is built below.
        std::vector<char> dst(c.dst_size, 'j');
        char *r = opt_string_arg(&tok, o.ctx(), "title", 1, dst.data(), (int)dst.size(), c.max_items);
        // Only the start of the typed text is shown on failure, as the full word would swamp the
        // output.
        ASSERT_EQ(r, dst.data()) << c.typed.substr(0, 8);
        EXPECT_EQ(std::string(dst.data()), c.result) << c.typed.substr(0, 8);
        EXPECT_EQ(o.flag(0), c.flag) << c.typed.substr(0, 8);
    }
}

TEST_F(OptLookup, FileArguments)
{
    struct file_case {
        const char *typed;
        bool replace_ok;
        // 0 means refused, 1 a file name alone, 2 a file name followed by replace. The word must
        // be spelled out, since rep is refused, and replace_ok must permit it.
        int result;
        const char *file;
        const char *left;
    };
    const file_case cases[] = {
        {"saving(x)", true, 1, "x", ""},
        {"saving(x, replace)", true, 2, "x", ""},
        {"saving(\"my file.dta\", replace)", true, 2, "my file.dta", ""},
        {"saving(x, rep)", true, 0, "x", "option saving() incorrectly specified\n"},
        {"saving(x, replace)", false, 0, "x", "option saving() incorrectly specified\n"},
        {"saving()", true, 0, "", "option saving() incorrectly specified\n"},
        {"saving(x y)", true, 0, "x", "option saving() incorrectly specified\n"},
    };
    for (const auto &c : cases) {
        options o({c.typed});
        // The function is given no size for this buffer, so the caller has to provide enough room
        // for the file name.
        std::vector<char> dst(5300, 0);
        EXPECT_EQ(opt_file_arg(&tok, o.ctx(), 3, dst.data(), "saving", c.replace_ok), c.result) << c.typed;
        // The name is compared only on success; the names listed in refused rows are not checked.
        if (c.result) EXPECT_STREQ(dst.data(), c.file) << c.typed;
        EXPECT_EQ(leftover(&tok, o.ctx()).second, c.left) << c.typed;
    }
}

// Here the lookup prints the reason itself, so the capture surrounds the call and no leftover
// report is needed. The option still ends as seen but not used.
TEST_F(OptLookup, VarlistArgumentsRefuseNonNames)
{
    struct varlist_case {
        const char *typed;
        const char *text;
    };
    const varlist_case cases[] = {
        {"by(if)", "if is invalid variable name\n"},
        {"by(double)", "double not allowed\n"},
        {"by(_skip)", "_skip not allowed\n"},
        {"by(i.x)", "factor-variable and time-series operators not allowed\n"},
    };
    for (const auto &c : cases) {
        options o({c.typed});
        std::vector<int32_t> vars;
        err_capture cap;
        EXPECT_EQ(opt_varlist_arg(&tok, o.ctx(), "by", 2, &vars, 0), 0) << c.typed;
        EXPECT_EQ(cap.text(), c.text) << c.typed;
        EXPECT_EQ(o.flag(0), OPT_SEEN) << c.typed;
    }
}

// The braces in a typed name must come out as ordinary characters; taken as a directive, {hline}
// would draw a line instead of showing the name.
TEST_F(OptLookup, LeftoverNameCannotOpenADirective)
{
    options o({"\"{hline}\""});
    EXPECT_EQ(leftover(&tok, o.ctx()).second, "option \"{hline} not allowed\n");
}

TEST_F(OptLookup, RangeChecks)
{
    {
        err_capture cap;
        EXPECT_EQ(int_range_check("reps()", 5, 1, 10), 0);
        EXPECT_EQ(int_range_check("reps()", 11, 1, 10), 198);
        EXPECT_EQ(cap.text(), "reps() must be between 1 and 10\n");
    }
    {
        err_capture cap;
        // A NaN passes, as it is neither below the lower nor above the upper bound.
        EXPECT_EQ(range_check_double("level()", std::nan(""), 10, 99.99), 0);
        EXPECT_EQ(range_check_double("level()", 50, 10, 99.99), 0);
        EXPECT_EQ(range_check_double("level()", 5, 10, 99.99), 198);
        // Bounds are printed with three decimals, so 99.99 appears as 99.990.
        EXPECT_EQ(cap.text(), "level() must be between 10.000 and 99.990\n");
    }
    {
        err_capture cap;
        EXPECT_EQ(obs_range_check("in", 0, 1, 74), 198);
        EXPECT_EQ(cap.text(),
                  "option in(), observation number out of range\n"
                  "    Observation number must be between 1 and 74.\n");
    }
    {
        err_capture cap;
        // Without an option name the message starts directly with the observation number. The
        // upper bound is printed with a comma, and the hint about typing numbers without commas
        // follows; the case with 74 above has neither.
        EXPECT_EQ(obs_range_check(nullptr, 5000, 1, 1200), 198);
        EXPECT_EQ(cap.text(),
                  "observation number out of range\n"
                  "    Observation number must be between 1 and 1,200.  (Observation numbers are\n"
                  "    typed without commas.)\n");
    }
}

}  // namespace
