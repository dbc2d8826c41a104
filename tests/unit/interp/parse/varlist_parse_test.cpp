// Varlists: abbreviations, wildcards, ranges, "~", groups, operated words,
// new-variable lists, the context's capacity at the variable limit, the
// plain-array form, display abbreviations and the observation-free test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/interp/parse/syntax_parse_fixture.h"

namespace {

// Runs varlist_parse over a dataset of eleven variables whose 1-based numbers appear directly in
// the tables of expected results. Adding or moving a variable in SetUp shifts those numbers, and a
// new name can also make an abbreviation ambiguous that the tables expect to resolve.
class Varlists : public SyntaxParseTest<varlist_parse> {
protected:
    void SetUp() override
    {
        SyntaxParseTest::SetUp();
        // 1 price, 2 mpg, 3 weight, 4..8 x1..x5, 9 (e), 10 length, 11 make
        for (const char *n : {"price", "mpg", "weight", "x1", "x2", "x3", "x4", "x5"}) add(ST_DOUBLE, n);
        // Placed between x5 and length so that the range x5-length has to cross it.
        add(ST_BYTE, "(e)");
        add(ST_DOUBLE, "length");
        // A string variable: for strings the type value is the length, just as str5 gives type 5
        // in the new-variable cases. The refusal of L.make depends on it.
        add(static_cast<storage_type>(10), "make");
        start(3);
    }
    std::string names() const
    {
        std::string out;
        for (int v : vars()) out += (out.empty() ? "" : " ") + std::string(dsa_slot(s->nam, v - 1));
        return out;
    }
};

// Checks three things per line: the return code, the variable numbers in the order typed, and
// where the parser stopped. A list ends before if, a comma or an opening bracket, and the position
// is left on that character with the blanks before it already passed.
TEST_F(Varlists, ExistingVariableWords)
{
    // Number 9, the variable (e), is left out.
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11};
    struct {
        const char *line;
        std::vector<int> vars;
        const char *rest;   // what is left for the caller
    } cases[] = {
        {"", all, ""},                     // no list: every variable but (e)
        {"_all", all, ""},
        {"*", all, ""},                    // the pattern never matches (e)
        {"pr w", {1, 3}, ""},              // abbreviations
        {"x*", {4, 5, 6, 7, 8}, ""},
        {"x?", {4, 5, 6, 7, 8}, ""},
        {"*e*", {1, 3, 10, 11}, ""},
        {"x1-x5", {4, 5, 6, 7, 8}, ""},
        {"x3-x3", {6}, ""},                // a range of one
        {"x5-length", {8, 10}, ""},        // (e) inside a range is skipped
        {"x2 - x3 mpg", {5, 6, 2}, ""},    // blanks around the hyphen
        {"le~", {10}, ""},                 // ~ demands one match
        {"m~e", {11}, ""},
        {"mpg price if x1", {2, 1}, "if x1"},
        {"mpg, detail", {2}, ", detail"},
        {"mpg [fw=x1]", {2}, "[fw=x1]"},
        {"(price mpg) (x1-x2) weight", {1, 2, 4, 5, 3}, ""},
    };
    for (const auto &c : cases) {
        auto [rc, msg] = parse(c.line);
        EXPECT_EQ(rc, 0) << c.line << ": " << msg;
        EXPECT_EQ(vars(), c.vars) << c.line;
        EXPECT_STREQ(pc.position, c.rest) << c.line;
    }
    // The typed flag, and the group table of the last line.
    EXPECT_EQ(ctx.has_varlist, 1);
    // These checks read what the last table row left in ctx, so a row added after it would change
    // them. The row gives entries price, mpg, x1, x2, weight: group 0 starts at entry 0 and group
    // 1 at entry 2. The closing bound is 5, the length of the whole list, so it also takes in
    // weight, which stands outside the parentheses.
    EXPECT_EQ(ctx.group_count, 2);
    EXPECT_EQ(ctx.group_start[0], 0);
    EXPECT_EQ(ctx.group_start[1], 2);
    EXPECT_EQ(ctx.group_start[2], 5);
    EXPECT_EQ(parse("").first, 0);
    // An empty line still fills the list with variables, so this flag is what tells a typed list
    // from the default one.
    EXPECT_EQ(ctx.has_varlist, 0);
    // With abbreviation switched off only exact names are found.
    interp.varabbrev = 0;
    auto [rc, msg] = parse("pr");
    // Switched back on before the checks, because the setting is global and the other tests rely
    // on abbreviations.
    interp.varabbrev = 1;
    EXPECT_EQ(rc, 111);
    EXPECT_NE(msg.find("not found"), std::string::npos) << msg;
}

// Covers the lines that must fail, with the exact message. The fixture's names decide several of
// them: x is ambiguous because x1 to x5 all start with it, and x5-x1 is out of order because x5 is
// variable 8 and x1 is variable 4.
TEST_F(Varlists, ExistingVariableErrors)
{
    struct {
        const char *line;
        int rc;
        const char *msg;
    } cases[] = {
        {"x", 111, "x ambiguous abbreviation\n"},
        {"nosuch", 111, "variable nosuch not found\n"},
        {"z*", 111, "variable z* not found\n"},
        {"x~", 111, "x~ ambiguous abbreviation\n"},
        {"x~*", 198, "x~*:  may not combine ~ and *-or-? notation\n"},
        {"x?~", 198, "x?~:  may not combine ~ and *-or-? notation\n"},
        {"q~", 111, "variable q~ not found\n"},
        {"x5-x1", 111, "variables out of order\n"},
        {"price-nosuch", 111, "variable nosuch not found\n"},
        {"L.price", 101, "factor-variable and time-series operators not allowed\n"},
        {"L(1/2).price", 101, "factor-variable and time-series operators not allowed\n"},
        {"int price", 101, "int not allowed\n"},
        {"str5", 101, "str5 not allowed\n"},
        {"_skip", 101, "_skip not allowed\n"},
        {"price # mpg", 101, "interactions not allowed\n"},
        {"price )", 101, ") not allowed\n"},
        {"(price (mpg))", 101, "( not allowed\n"},
        {"(price mpg", 198, "invalid syntax\n"},
        {"(price) (x1) (x2) (x3) (x4)", 198, "invalid syntax\n"},
    };
    for (const auto &c : cases) {
        auto [rc, msg] = parse(c.line);
        EXPECT_EQ(rc, c.rc) << c.line;
        // The lookup messages set the name in bold.
        std::string plain = msg;
        // Both directives are four characters long, which is what erase(p, 4) counts on. The
        // search starts again after each removal, so repeated directives go too.
        for (const char *d : {"{bf}", "{sf}"})
            for (size_t p; (p = plain.find(d)) != std::string::npos;) plain.erase(p, 4);
        EXPECT_EQ(plain, c.msg) << c.line;
    }
    // A wildcard followed by "-" forms no range: the hyphen is the next word.
    auto [rc, msg] = parse("x* - mpg");
    EXPECT_NE(rc, 0);
    // The element settings: not allowed, required.
    auto na = parse("price", [](syntax_ctx &x) { x.varlist_setting = SYNTAX_NOT_ALLOWED; });
    EXPECT_EQ(na.first, 101);
    EXPECT_EQ(na.second, "varlist not allowed\n");
    // Without this setting an empty line means the default list of variables; with it the same
    // line is error 100.
    auto req = parse("", [](syntax_ctx &x) { x.varlist_setting = SYNTAX_REQUIRED; });
    EXPECT_EQ(req.first, 100);
    EXPECT_EQ(req.second, "varlist required\n");
    // The setting refuses a list that is typed, not its absence. Here "if" ends the list at once,
    // and the count stays 0 instead of taking the default list.
    auto none = parse("if 1", [](syntax_ctx &x) { x.varlist_setting = SYNTAX_NOT_ALLOWED; });
    EXPECT_EQ(none.first, 0);
    EXPECT_EQ(ctx.var_count, 0);
}

TEST_F(Varlists, OperatedWords)
{
    auto ts = [](syntax_ctx &x) { x.tsops_setting = SYNTAX_ALLOWED; };
    struct {
        const char *line;
        std::vector<int> vars;
        std::vector<int> lags;    // per entry, 0 for no operator
        std::vector<int> diffs;
        // Counts different lag and difference pairs, not entries: D.(price mpg) has two entries
        // and one record, while L(1 2)D.x3 L.x3 has the pairs 1/1, 2/1 and 1/0, hence three. L0
        // leaves no operator and makes no record, which is why that line succeeds with no time
        // variable.
        int records;              // distinct operator records
        const char *rest;
    } cases[] = {
        {"L.price", {1}, {1}, {0}, 1, ""},
        {"L(1/3).price mpg", {1, 1, 1, 2}, {1, 2, 3, 0}, {0, 0, 0, 0}, 3, ""},
        {"D.(price mpg), x", {1, 2}, {0, 0}, {1, 1}, 1, ", x"},
        {"L.(x1 D.x2)", {4, 5}, {1, 1}, {0, 1}, 2, ""},
        {"F2.le~", {10}, {-2}, {0}, 1, ""},
        {"L(1 2)D.x3 L.x3", {6, 6, 6}, {1, 2, 1}, {1, 1, 0}, 3, ""},
        {"L0.mpg", {2}, {0}, {0}, 0, ""},
    };
    for (const auto &c : cases) {
        auto [rc, msg] = parse(c.line, ts);
        // Every operated list needs the dataset's time-series declaration,
        // which no dataset has yet; the entries are read before that.
        EXPECT_EQ(rc, c.records ? 111 : 0) << c.line << ": " << msg;
        if (c.records) EXPECT_EQ(msg, "time variable not set\n") << c.line;
        EXPECT_EQ(vars(), c.vars) << c.line;
        // Must stop the test on a mismatch, since the loop below indexes lags and diffs by
        // ctx.var_count.
        ASSERT_EQ(ctx.var_count, static_cast<int>(c.lags.size())) << c.line;
        for (int i = 0; i < ctx.var_count; ++i) {
            // A null operator means a plain variable and is compared as lag 0 and difference 0.
            const ts_operator *op = ctx.var_refs[i].op;
            EXPECT_EQ(op ? op->lag : 0, c.lags[static_cast<size_t>(i)]) << c.line << " entry " << i;
            EXPECT_EQ(op ? op->diff : 0, c.diffs[static_cast<size_t>(i)]) << c.line << " entry " << i;
        }
        EXPECT_EQ(ctx.tsop_count, c.records) << c.line;
    }
    // Entries with equal operators share one record.
    parse("D.(price mpg)", ts);
    // The pointers themselves are equal, so a change made to the record through one entry would
    // show in the other.
    EXPECT_EQ(ctx.var_refs[0].op, ctx.var_refs[1].op);

    struct {
        const char *line;
        int rc;
        const char *msg;
    } bad[] = {
        {"L(1/3.price", 198, "invalid varlist\n"},
        {"L(a).price", 198, "L(a)\nnumlist in operator invalid\n"},
        {"L.make", 109, "make:  may not use time-series operators on string variables\n"},
        {"L.nosuch", 111, "variable nosuch not found\n"},
    };
    for (const auto &c : bad) {
        auto [rc, msg] = parse(c.line, ts);
        EXPECT_EQ(rc, c.rc) << c.line;
        std::string plain = msg;
        for (const char *d : {"{bf}", "{sf}"})
            for (size_t p; (p = plain.find(d)) != std::string::npos;) plain.erase(p, 4);
        EXPECT_EQ(plain, c.msg) << c.line;
    }
}

// Parsing a new-variable list really adds the variables to the dataset, so the test checks the
// stored names and types and then removes them. A type word covers just the next word or
// parenthesized group: in "double a b" a is double and b falls back to float. A numbered range
// keeps the first name as typed and writes the rest without padding, so y01-y03 gives y01, y2, y3.
TEST_F(Varlists, NewVariableLists)
{
    auto fresh = [](syntax_ctx &x) {
        x.varlist_existing = 0;
        x.skip_allowed = 1;
    };
    struct {
        const char *line;
        std::vector<std::string> names;      // created, in order ("" for _skip)
        std::vector<storage_type> types;
    } cases[] = {
        {"double(a b) c", {"a", "b", "c"}, {ST_DOUBLE, ST_DOUBLE, ST_FLOAT}},
        {"double a b", {"a", "b"}, {ST_DOUBLE, ST_FLOAT}},
        {"y1-y3", {"y1", "y2", "y3"}, {ST_FLOAT, ST_FLOAT, ST_FLOAT}},
        {"int y01-y03", {"y01", "y2", "y3"}, {ST_INT, ST_INT, ST_INT}},
        {"a _skip(2) b _skip", {"a", "", "", "b", ""}, {ST_FLOAT, 0, 0, ST_FLOAT, 0}},
        {"str5 s long(n1 n2)", {"s", "n1", "n2"}, {5, ST_LONG, ST_LONG}},
    };
    // The variable count before any case runs: the point to drop back to, and also the 0-based
    // slot of the first new variable.
    const uint32_t K = s->K;
    for (const auto &c : cases) {
        auto [rc, msg] = parse(c.line, fresh);
        EXPECT_EQ(rc, 0) << c.line << ": " << msg;
        ASSERT_EQ(ctx.var_count, static_cast<int>(c.names.size())) << c.line;
        for (int i = 0; i < ctx.var_count; ++i) {
            const int v = ctx.varlist[i];
            if (c.names[static_cast<size_t>(i)].empty()) {
                // A skipped position holds -1 in place of a variable number, and _skip(2) takes
                // two such entries. There is no variable to look up, so the name and type checks
                // are passed over.
                EXPECT_EQ(v, -1) << c.line;
                continue;
            }
            ASSERT_GT(v, 0) << c.line;
            // Entries in varlist count from 1, while the name and type arrays count from 0, hence
            // v - 1.
            EXPECT_STREQ(dsa_slot(s->nam, static_cast<uint32_t>(v - 1)), c.names[static_cast<size_t>(i)].c_str())
                << c.line;
            EXPECT_EQ(s->typ[v - 1], c.types[static_cast<size_t>(i)]) << c.line;
        }
        // Without the drop, the next line that reuses a name such as a or b would fail with 110,
        // already defined. The mirror is loaded again afterwards so that it matches the shorter
        // dataset.
        dsa_drop_vars_after(s, K, 1);
        dsa_mirror_load(s);
    }
    // Value-label names: one name, and a range that shares one.
    ASSERT_EQ(parse("a:yesno b1-b2:lab c", fresh).first, 0);
    // The new variables a, b1, b2 and c take slots K to K + 3. Both ends of the range get the
    // label lab, and c, typed without a label, has an empty one.
    EXPECT_STREQ(dsa_slot(s->lbl, K), "yesno");
    EXPECT_STREQ(dsa_slot(s->lbl, K + 1), "lab");
    EXPECT_STREQ(dsa_slot(s->lbl, K + 2), "lab");
    EXPECT_STREQ(dsa_slot(s->lbl, K + 3), "");
    dsa_drop_vars_after(s, K, 1);
    dsa_mirror_load(s);

    struct {
        const char *line;
        int rc;
        const char *msg;
    } bad[] = {
        {"y1-y1", 198, "invalid syntax\n"},
        {"y1-z3", 198, "invalid syntax\n"},
        {"y-y3", 198, "invalid syntax\n"},
        {"y1-", 198, "invalid syntax\n"},
        {"_skip(0)", 198, "invalid syntax\n"},
        {"_skip(x)", 198, "invalid syntax\n"},
        {"_all", 101, "_all not allowed\n"},
        {"double(a int b)", 101, "int not allowed\n"},
        {"a )", 101, ") not allowed\n"},
        {"double(a b", 198, "invalid syntax\n"},
        {"price", 110, "variable price already defined\n"},
        {"str3 s:lab", 181, "may not label strings\n"},
    };
    for (const auto &c : bad) {
        auto [rc, msg] = parse(c.line, fresh);
        EXPECT_EQ(rc, c.rc) << c.line;
        std::string plain = msg;
        for (const char *d : {"{bf}", "{sf}"})
            for (size_t p; (p = plain.find(d)) != std::string::npos;) plain.erase(p, 4);
        EXPECT_EQ(plain, c.msg) << c.line;
        // Done after failures as well, so that names a line managed to add before its error cannot
        // disturb the next case.
        dsa_drop_vars_after(s, K, 1);
        dsa_mirror_load(s);
    }
    // The same setup as fresh but without skip_allowed, which turns _skip into a refused word.
    auto noskip = parse("_skip", [](syntax_ctx &x) { x.varlist_existing = 0; });
    EXPECT_EQ(noskip.first, 101);
    EXPECT_EQ(noskip.second, "_skip not allowed\n");
}

// A dataset at the variable limit can be named as a whole; one variable
// more than the limit cannot.
TEST(VarlistCapacity, TheLimitFits)
{
    const int32_t saved = ksettings.maxvar;
    // Lowered before the data system and the context are set up, so that both start under the
    // limit of 6. The setting is global and is put back at the end.
    ksettings.maxvar = 6;
    ASSERT_EQ(dsa_system_init(), 0);
    dsa_store *s = dsa_create(1, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(dsa_start(s), 0);
    for (const char *n : {"a", "b", "c", "d", "e", "f"}) ASSERT_EQ(dsa_add_var(s, ST_FLOAT, n, "%9.0g"), 0);
    dsa_mirror_load(s);
    syntax_ctx ctx{};
    ASSERT_EQ(syntax_ctx_init(&ctx), 0);
    for (const char *line : {"_all", "", "a-f", "*"}) {
        std::string text = line;
        parse_ctx pc{};
        parse_ctx_point(&pc, text.data());
        err_capture cap;
        EXPECT_EQ(varlist_parse(&pc, &ctx), 0) << line << ": " << cap.text();
        // One context serves all four lines. A count of 6 each time shows that a parse starts a
        // new list instead of adding to the previous one.
        EXPECT_EQ(ctx.var_count, 6) << line;
    }
    // The store itself accepts a seventh variable; it is the varlist that refuses to name it.
    ASSERT_EQ(dsa_add_var(s, ST_FLOAT, "g", "%9.0g"), 0);
    dsa_mirror_load(s);
    std::string text = "_all";
    parse_ctx pc{};
    parse_ctx_point(&pc, text.data());
    err_capture cap;
    EXPECT_EQ(varlist_parse(&pc, &ctx), 103);
    // After error 103 the count stops at the capacity of 6 and does not run past it.
    EXPECT_EQ(ctx.var_count, 6);
    syntax_ctx_free(&ctx);
    dsa_destroy(s);
    ksettings.maxvar = saved;
}

TEST_F(Varlists, ContextWithoutArraysMakesThem)
{
    // A context that no command line has parsed through yet has no varlist
    // arrays; a list parsed into it (plain, and as a factor-variable list)
    // makes them instead of counting every name as one too many.
    for (int fv : {0, 1}) {
        // Zeroed and deliberately not passed through syntax_ctx_init. Since zero in
        // varlist_existing asks for new variables, the flag has to be set by hand, or price would
        // be refused as already defined.
        syntax_ctx ctx{};
        ctx.varlist_existing = 1;
        ctx.fv_setting = (uint8_t)fv;
        std::string text = "price x1-x3";
        parse_ctx pc{};
        parse_ctx_point(&pc, text.data());
        err_capture cap;
        EXPECT_EQ(varlist_parse(&pc, &ctx), 0) << fv << ": " << cap.text();
        ASSERT_EQ(ctx.var_count, 4) << fv;
        EXPECT_EQ(std::vector<int>(ctx.varlist, ctx.varlist + 4), (std::vector<int>{1, 4, 5, 6})) << fv;
        fvlist_reset_slot(&ctx, 0);
        syntax_ctx_free(&ctx);
    }
}

// Checks the form that writes into a caller's array with a stated maximum. A closing parenthesis
// ends the list and is consumed, leaving " weight" with its blank. After an error the count still
// covers the names stored before it: x* with room for 4 returns 103 and leaves 4, 5, 6, 7.
TEST_F(Varlists, PlainArrays)
{
    struct {
        const char *line;
        int max;
        int rc;
        std::vector<int32_t> vars;
        const char *msg;
        // Null where the parse fails; the position is then not checked.
        const char *rest;
    } cases[] = {
        {"price x2-x3) weight", 10, 0, {1, 5, 6}, "", " weight"},
        {"x*", 5, 0, {4, 5, 6, 7, 8}, "", ""},           // exactly the maximum fits
        {"x*", 4, 103, {4, 5, 6, 7}, "too many variables specified\n", nullptr},
        {"price if", 10, 198, {1}, "if is invalid variable name\n", nullptr},
        {"price [", 10, 198, {1}, "[ is invalid variable name\n", nullptr},
        {"L.price", 10, 101, {}, "factor-variable and time-series operators not allowed\n", nullptr},
        {"byte", 10, 101, {}, "byte not allowed\n", nullptr},
    };
    for (const auto &c : cases) {
        std::string t = c.line;
        parse_ctx_point(&pc, t.data());
        // Twelve places exceed the largest maximum in the table, 10. Cutting the vector to count
        // afterwards leaves just the entries reported as stored.
        std::vector<int32_t> out(12, 0);
        int count = 0;
        err_capture cap;
        EXPECT_EQ(varlist_parse_ctx(&pc, out.data(), &count, c.max), c.rc) << c.line;
        out.resize(static_cast<size_t>(count));
        EXPECT_EQ(out, c.vars) << c.line;
        EXPECT_EQ(cap.text(), c.msg) << c.line;
        if (c.rest) EXPECT_STREQ(pc.position, c.rest) << c.line;
    }
    // One word into a growing vector, as the varlist options use it.
    std::string t = "x4-x5";
    parse_ctx_point(&pc, t.data());
    // varlist_expand_word works on a word already read, so the first token has to be fetched
    // before the call. The range then goes on from there: x4-x5 becomes 7 and 8.
    tok_next(&pc, VARLIST_SEP_WORD);
    std::vector<int32_t> got;
    int count = 0;
    EXPECT_EQ(varlist_expand_word(&pc, &got, &count, 0), 0);
    EXPECT_EQ(got, (std::vector<int32_t>{7, 8}));
}

// Checks the shortening of names to a column width: the head, a tilde and the tail together fill
// the width. weight at width 3 is treated as width 5, giving 3 + 1 + 1 columns, wei~t. A number at
// the end is kept whole, so abcdefgh12 at width 8 becomes five letters, the tilde and 12.
TEST_F(Varlists, DisplayAbbreviations)
{
    struct {
        const char *name;
        int width;
        const char *shown;
    } cases[] = {
        {"price", 8, "price"},              // fits unchanged
        {"price", 3, "price"},              // widths below 5 act as 5
        {"weight", 3, "wei~t"},
        {"longername", 3, "lon~e"},
        {"abcdefgh12", 8, "abcde~12"},      // the digit tail
        {"x5", 5, "x5"},
    };
    for (const auto &c : cases) EXPECT_STREQ(name_abbrev_display(c.name, c.width), c.shown) << c.name;

    // Tails grow until the short form names one variable.
    add(ST_DOUBLE, "turnaround");
    add(ST_DOUBLE, "turnsignal");
    dsa_mirror_load(s);
    EXPECT_STREQ(name_abbrev_display("turnaround", 8), "turnar~d");
    EXPECT_STREQ(name_abbrev_display("turnsignal", 8), "turnsi~l");
    // Names that share their heads and tails with another name keep the
    // part where they differ between two tildes.
    add(ST_DOUBLE, "abcdefghijklmz");
    add(ST_DOUBLE, "abcdefQijklmz");
    add(ST_DOUBLE, "abcdefgYY");
    dsa_mirror_load(s);
    // Both names would shorten to abcdef~z. The piece kept begins after the longest head shared
    // with another name: abcdefg is shared with abcdefgYY, so it starts at h, while the second
    // name shares abcdef and starts at Q. The width is 1 + 1 + 4 + 1 + 1 = 8.
    EXPECT_STREQ(name_abbrev_display("abcdefghijklmz", 8), "a~hijk~z");
    EXPECT_STREQ(name_abbrev_display("abcdefQijklmz", 8), "a~Qijk~z");
    // A name of wide characters is cut by display columns.
    const std::string wide = "\xE6\x95\xB0\xE6\x8D\xAE\xE5\x88\x86\xE6\x9E\x90\xE7\xBB\x93\xE6\x9E\x9C";  // 6 x 2 columns
    const std::string shown = name_abbrev_display(wide.c_str(), 8);
    // Two wide characters, the tilde and one more take 4 + 1 + 2 = 7 columns. A further wide
    // character would need 9, so the result stays one column short of the width instead of
    // splitting a character.
    EXPECT_EQ(shown, "\xE6\x95\xB0\xE6\x8D\xAE~\xE6\x9E\x9C");
}

// With a single variable there is no other name to tell it apart from, so the plain form of six
// letters, tilde and last letter stands at width 8. A width of 40 returns the name unchanged.
TEST(VarlistDisplay, OneVariableDataset)
{
    ASSERT_EQ(dsa_system_init(), 0);
    dsa_store *s = dsa_create(1, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(dsa_start(s), 0);
    ASSERT_EQ(dsa_add_var(s, ST_FLOAT, "averyverylongname", "%9.0g"), 0);
    dsa_mirror_load(s);
    EXPECT_STREQ(name_abbrev_display("averyverylongname", 8), "averyv~e");
    EXPECT_STREQ(name_abbrev_display("averyverylongname", 40), "averyverylongname");
    dsa_destroy(s);
}

// Despite its name, syntax_has_fv_ops is checked here as a test that is true when the code reads
// no observation. It has to walk the code by instruction, since a number counts as an instruction
// or as an operand depending on its place: 76 alone gives false, but in the last row 76 and 20 are
// passed over as operands and the result is true.
TEST(VarlistExpr, ReadsNoObservation)
{
    auto e = std::make_unique<compiled_expr>();
    struct {
        std::vector<int32_t> code;
        bool expected;
    } cases[] = {
        {{}, true},
        {{21, 0, 21, 1, 2}, true},     // two literals and an operator
        {{21, 74}, true},              // 74 as an operand word is stepped over
        {{21, 0, 74, 3}, false},       // a variable at the current observation
        {{76}, false},                 // _n
        {{20}, false},                 // a uniform random number
        {{22, 109}, false},
        {{35, 76, 181, 20, 5}, true},
    };
    for (const auto &c : cases) {
        for (size_t i = 0; i < c.code.size(); ++i) e->code[i] = c.code[i];
        // Index of the last word, not a length, so empty code gives -1. The array is shared by the
        // cases and keeps words from longer ones, so this bound is what keeps the scan off them.
        e->code_last = static_cast<int32_t>(c.code.size()) - 1;
        EXPECT_EQ(syntax_has_fv_ops(e.get()), c.expected) << c.code.size();
    }
}

}  // namespace

namespace {

// varname_lookup_wild returns the variable number on success and the negated error code on
// failure, so one value carries both. A tilde may stand at the start or the end but must match a
// single name: le~ finds length, while m~ fits both mpg and make.
TEST_F(Varlists, OneNameWithTilde)
{
    struct {
        const char *name;
        int result;
        const char *msg;
    } cases[] = {
        {"pr", 1, ""},
        {"le~", 10, ""},
        {"~gth", 10, ""},
        {"x~", -111, "x~ ambiguous abbreviation\n"},
        {"m~", -111, "m~ ambiguous abbreviation\n"},
        {"(~", -111, "variable (~ not found\n"},   // never the estimation-sample variable
        {"q~", -111, "variable q~ not found\n"},
        {"x", -111, "x ambiguous abbreviation\n"},
    };
    for (const auto &c : cases) {
        err_capture cap;
        EXPECT_EQ(varname_lookup_wild(c.name), c.result) << c.name;
        std::string plain = cap.text();
        for (const char *d : {"{bf}", "{sf}"})
            for (size_t p; (p = plain.find(d)) != std::string::npos;) plain.erase(p, 4);
        EXPECT_EQ(plain, c.msg) << c.name;
    }
}

}  // namespace

namespace {

// Checks the expansion of a list to names separated by blanks, for existing and for new variables.
// Abbreviations come back in full, so pr becomes price, and in a new list the type words are left
// out of the text. On an error the output stays empty.
TEST_F(Varlists, LoopListsAsText)
{
    struct {
        const char *text;
        bool new_names;
        int rc;
        const char *names;
    } cases[] = {
        {"x1-x3 pr", false, 0, "x1 x2 x3 price"},
        {"le~ *ake", false, 0, "length make"},
        {"nosuch", false, 111, ""},
        {"L.price", false, 111, ""},       // operated names need the time-series declaration
        {"a b1-b3", true, 0, "a b1 b2 b3"},
        {"double(a b) c", true, 0, "a b c"},
        {"price", true, 110, ""},
    };
    const uint32_t K = s->K;
    for (const auto &c : cases) {
        std::string out;
        err_capture cap;
        EXPECT_EQ(syntax_varlist_expand(c.text, c.new_names, &out), c.rc) << c.text << ": " << cap.text();
        EXPECT_EQ(out, c.names) << c.text;
        // The names of a new list are made and dropped again.
        EXPECT_EQ(s->K, K) << c.text;
    }
}

}  // namespace
