// The parse engine through syntax and parse over a small dataset: varlists
// with abbreviations and type restrictions, if, in, weights, options,
// new-variable lists with and without generate.
#include "kernel/interp/parse/parse_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/parse_options.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Names without the leading underscore that clear_locals adds, so "0" stands for _0, which
// run_syntax fills with the arguments. A local that a test reads but that is absent here could
// still hold the value of an earlier case.
const char *const LOCALS[] = {"by", "varlist", "if", "in", "exp", "weight", "using", "options", "typlist",
                              "level", "detail", "n", "0"};

// Each test gets a fresh dataset of six variables and three observations. The macros and interp
// are global and outlive a test, so TearDown empties the locals and puts the version back.
class ParseEngine : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    int16_t saved_version = 0;
    void SetUp() override
    {
        // Macro storage has to exist before the line buffer is sized from it and before the first
        // mac_store.
        ASSERT_EQ(mac_capacity_ensure(), 0);
        if (!interp.cmdline) {
            // Static because interp.cmdline keeps pointing at this buffer after the test object is
            // gone.
            static std::vector<char> line(mac_line_capacity());
            interp.cmdline = line.data();
        }
        saved_version = interp.version;
        interp.version = 1510;
        interp.from_program = 0;
        ASSERT_EQ(dsa_system_init(), 0);
        s = dsa_create(1, 0);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_start(s), 0);
        // Three observations are what ranges such as in 2/3 and the loop over 1 to 3 further down
        // count on.
        ASSERT_EQ(dsa_add_obs(s, 3, 1), 0);
        // The order of these calls is the dataset order, which the tests rely on: price-weight
        // runs over price, mpg, make and weight and so meets a string variable. The names matter
        // too: mpg and make both begin with m, so "m" is ambiguous while "mp" is not.
        add(ST_FLOAT, "price");
        add(ST_INT, "mpg");
        // A plain number as the type is a string of that width; a str5 variable is likewise
        // expected to have type 5 below.
        add(10, "make");
        add(ST_DOUBLE, "weight");
        add(ST_BYTE, "foreign");
        add(ST_STRL, "notes");
        clear_locals();
    }
    void TearDown() override
    {
        clear_locals();
        dsa_destroy(s);
        interp.version = saved_version;
    }
    // A failed ASSERT here leaves only this helper, not SetUp, which goes on with the next
    // variable.
    void add(storage_type t, const char *name) { ASSERT_EQ(dsa_add_var(s, t, name, "%9.0g"), 0); }
    void clear_locals()
    {
        for (const char *n : LOCALS) mac_store((std::string("_") + n).c_str(), "");
    }
    static std::string local(const char *name)
    {
        const char *v = mac_value((std::string("_") + name).c_str());
        return v ? v : "<none>";
    }
    // Runs syntax SPEC on the arguments; the return code and what it printed.
    int run_syntax(const std::string &syntax_line, const std::string &args, std::string *out)
    {
        // The clearing comes first because "0" is among LOCALS; in the other order the arguments
        // would be wiped before syntax reads them.
        clear_locals();
        mac_store("_0", args.c_str());
        err_capture cap;
        int rc = cmd_exec_builtin_string(("syntax " + syntax_line).c_str());
        *out = cap.text();
        return rc;
    }
};

// aweight stands first and is therefore what a bare [w=...] turns into. The closing * lets unknown
// options through into the local options instead of refusing them, which is why extra(1 2) and q
// are accepted below.
const char *const MAIN_SPEC =
    "varlist(min=2 numeric) [if] [in] [aweight fweight] [, Level(cilevel) Detail N(integer 10) *]";

struct syntax_case {
    const char *args;
    int rc;
    // Only the locals named here are compared, so the failing cases, which leave the map empty,
    // check just the return code and the text.
    std::map<std::string, std::string> locals;
    const char *printed;   // a text the output must contain ("" for none)
};

TEST_F(ParseEngine, TheMainSpecificationAgainstValidAndInvalidArguments)
{
    // In the second case pri and mp are completed to price and mpg, det is enough for Detail
    // because only its capital D is obligatory, n(4) replaces the default 10, and what the
    // specification does not know ends up in options in the order typed. The 109 of price-weight
    // comes from make, which lies between the two ends of the range.
    const std::vector<syntax_case> cases = {
        {"price mpg", 0, {{"varlist", "price mpg"}, {"level", "95"}, {"n", "10"}, {"detail", "<none>"},
                          {"if", "<none>"}, {"options", "<none>"}}, ""},
        {"pri mp if foreign in 2/3, det n(4) level(99) extra(1 2) q", 0,
         {{"varlist", "price mpg"}, {"if", "if foreign"}, {"in", "in 2/3"}, {"detail", "detail"}, {"n", "4"},
          {"level", "99"}, {"options", "extra(1 2) q"}}, ""},
        {"price mpg [w=weight]", 0, {{"weight", "aweight"}, {"exp", "= weight"}}, "(analytic weights assumed)"},
        {"price mpg [fw=weight]", 0, {{"weight", "fweight"}, {"exp", "= weight"}}, ""},
        {"price mpg [aw=weight]", 0, {{"weight", "aweight"}, {"exp", "= weight"}}, ""},
        {"price-weight", 109, {}, "string variables not allowed in varlist;"},
        {"price make", 109, {}, "make is a string variable"},
        {"", 100, {}, "varlist required"},
        {"price", 102, {}, "too few variables specified"},
        {"m price", 111, {}, "ambiguous abbreviation"},
        {"price nosuch", 111, {}, "not found"},
        {"price mpg [pw=weight]", 101, {}, ""},
        {"price mpg, n(abc)", 198, {}, "option n() incorrectly specified"},
        {"price mpg, level(abc)", 198, {}, ""},
        {"price mpg = 2", 198, {}, "invalid syntax"},
    };
    for (const auto &c : cases) {
        std::string out;
        int rc = run_syntax(MAIN_SPEC, c.args, &out);
        EXPECT_EQ(rc, c.rc) << c.args << "\n" << out;
        for (const auto &[name, value] : c.locals) EXPECT_EQ(local(name.c_str()), value) << c.args << ": " << name;
        // An empty text skips this check; it does not demand that nothing was printed.
        if (*c.printed) EXPECT_NE(out.find(c.printed), std::string::npos) << c.args << "\n" << out;
    }
}

TEST_F(ParseEngine, TypeRestrictionsOfTheOtherKinds)
{
    struct tcase { const char *syntax_line; const char *args; int rc; const char *printed; };
    // The last case has no restriction in parentheses, so a fixed-width string, a long string and
    // a number may stand in one varlist.
    const tcase cases[] = {
        {"varlist(string)", "make", 0, ""},
        {"varlist(string)", "price", 109, "numeric variables not allowed in varlist;"},
        {"varlist", "make notes price", 0, ""},
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(run_syntax(c.syntax_line, c.args, &out), c.rc) << c.syntax_line << " " << c.args << "\n" << out;
        if (*c.printed) EXPECT_NE(out.find(c.printed), std::string::npos) << out;
    }
    std::string out;
    // ASSERT rather than EXPECT, since the local says something about parsing only when the
    // command succeeded.
    ASSERT_EQ(run_syntax("[varlist]", "", &out), 0) << out;
    EXPECT_EQ(local("varlist"), "price mpg make weight foreign notes") << "an omitted varlist is every variable";
    ASSERT_EQ(run_syntax("[varlist(default=none)]", "", &out), 0) << out;
    EXPECT_EQ(local("varlist"), "<none>");
    // The same rule as in MAIN_SPEC with the kinds swapped: the generic word weight gives fweight
    // here because fweight is listed first.
    ASSERT_EQ(run_syntax("[varlist] [fweight aweight]", "price [weight=mpg]", &out), 0) << out;
    EXPECT_EQ(local("weight"), "fweight") << "the first kind listed is the default";
    EXPECT_NE(out.find("(frequency weights assumed)"), std::string::npos) << out;
    ASSERT_EQ(run_syntax("[if] [in/]", "in 2/3", &out), 0) << out;
    EXPECT_EQ(local("in"), "2/3") << "noprefix drops the keyword";
}

TEST_F(ParseEngine, OperatorsRefusedAndOptionVarlists)
{
    std::string out;
    EXPECT_EQ(run_syntax("varlist", "L.price", &out), 101);
    EXPECT_NE(out.find("time-series operators not allowed"), std::string::npos) << out;
    // The variable list inside an option follows the same rule as the main varlist: without ts in
    // its specification an operator gives 101.
    EXPECT_EQ(run_syntax("[, By(varlist)]", ", by(D.mpg)", &out), 101) << "operators need ts";
    EXPECT_EQ(run_syntax("[, By(varname numeric)]", ", by(make)", &out), 109);
    EXPECT_NE(out.find("string variables not allowed in option by();"), std::string::npos) << out;
    // varname admits a single variable, so a second one is too many and gives 103, while an
    // unknown name gives 111 and a message that ends by naming the option.
    EXPECT_EQ(run_syntax("[, By(varname)]", ", by(price mpg)", &out), 103);
    EXPECT_EQ(run_syntax("[, By(varlist)]", ", by(nosuch)", &out), 111);
    EXPECT_NE(out.find("(error in option by())"), std::string::npos) << out;
}

TEST_F(ParseEngine, ByPrefixVariablesStayOutOfVarlists)
{
    std::string out;
    // The program's locals _sortindex and _byindex, as by and sortpreserve
    // leave them.
    mac_store("__sortindex", "foreign");
    // Two underscores because the local's own name starts with one and the store adds another.
    // LOCALS holds neither of these two names, so the clear_locals that follows leaves them in
    // place.
    mac_store("__byindex", "notes");
    clear_locals();
    mac_store("_0", "");
    // The local varlist carries the specification into parse and the result out of it, so it has
    // to be stored again before the second call.
    mac_store("_varlist", "opt ex");
    {
        err_capture cap;
        ASSERT_EQ(cmd_exec_builtin_string("parse"), 0) << cap.text();
    }
    // With nothing typed the list would be all six variables; foreign and notes are taken out
    // because the two index locals name them.
    EXPECT_EQ(local("varlist"), "price mpg make weight");
    mac_store("_varlist", "opt ex");
    mac_store("_options", "By(varlist)");
    {
        err_capture cap;
        // The names are dropped even when typed, both from the main list and from the option:
        // price foreign leaves price, and by(mpg foreign) leaves mpg.
        ASSERT_EQ(cmd_exec_builtin_string("parse \"price foreign, by(mpg foreign)\""), 0) << cap.text();
    }
    EXPECT_EQ(local("varlist"), "price");
    EXPECT_EQ(local("by"), "mpg");
    // Emptied by hand because clear_locals does not know these names; left set, they would remove
    // foreign and notes from the varlists of later tests.
    mac_store("__sortindex", "");
    mac_store("__byindex", "");
}

TEST_F(ParseEngine, RequiredIfAndOptionsRequiredOrRefused)
{
    std::string out;
    // An element outside square brackets is required, so leaving out the if gives 100, whereas a
    // missing required option gives 198.
    EXPECT_EQ(run_syntax("[varlist] if", "price", &out), 100);
    EXPECT_NE(out.find("if exp required"), std::string::npos) << out;
    EXPECT_EQ(run_syntax("[varlist] , Title(string)", "price", &out), 198);
    EXPECT_NE(out.find("option title() required"), std::string::npos) << out;
    EXPECT_EQ(run_syntax("[varlist] [, Detail]", "price, bogus", &out), 198);
    EXPECT_NE(out.find("option bogus not allowed"), std::string::npos) << out;
    EXPECT_EQ(run_syntax("[varlist] [, Detail]", "price, detail", &out), 0) << out;
    EXPECT_EQ(local("detail"), "detail");
    // Without capitals the shortest accepted form is the whole word: detail needs six letters and
    // det has three.
    EXPECT_EQ(run_syntax("[varlist] [, detail]", "price, det", &out), 198) << "lower case must be typed in full";
}

TEST_F(ParseEngine, NewVariableListsAreDroppedUnlessGenerate)
{
    std::string out;
    // The count before the commands, to tell variables that exist only during parsing from those
    // that stay.
    const uint32_t k = s->K;
    ASSERT_EQ(run_syntax("newvarlist(min=2)", "a double b", &out), 0) << out;
    EXPECT_EQ(local("varlist"), "a b");
    // A type applies to the name after it: a has none and gets float, b follows double.
    EXPECT_EQ(local("typlist"), "float double");
    EXPECT_EQ(s->K, k) << "made only while parsing";

    ASSERT_EQ(run_syntax("newvarname(generate)", "str5 z", &out), 0) << out;
    EXPECT_EQ(local("typlist"), "str5");
    // Stops the test before typ[k] is read if no variable was added. The array counts from 0, so
    // index k is the variable numbered k + 1.
    ASSERT_EQ(s->K, k + 1);
    EXPECT_EQ(s->typ[k], 5);

    // A new variable must not exist yet, hence 110 for price; two names where one is allowed give
    // 103, as for varname.
    EXPECT_EQ(run_syntax("newvarname", "price", &out), 110) << out;
    EXPECT_EQ(run_syntax("newvarname", "a b", &out), 103) << out;
}

TEST_F(ParseEngine, ParseLeavesNewVariablesFilledWithMissing)
{
    mac_store("_varlist", "req new");
    std::string out;
    {
        err_capture cap;
        ASSERT_EQ(cmd_exec_builtin_string("parse \"c d\""), 0) << cap.text();
    }
    // Six variables from SetUp plus c and d. The check must hold before variable 7 is read.
    ASSERT_EQ(s->K, 8u);
    EXPECT_EQ(local("varlist"), "c d");
    // Variables and observations count from 1 here, so 7 is c, the first of the two new ones.
    for (uint64_t r = 1; r <= 3; ++r) EXPECT_TRUE(float_is_missing(dsa_get_float(s, 7, r)));
    EXPECT_EQ(interp.committed_vars, 8) << "the new variables are kept when the command ends";
}

TEST_F(ParseEngine, InvalidElementSpecificationsGive197)
{
    // In turn an unknown word, a minimum above the maximum, a parenthesis left open and a count
    // that is not a number.
    const char *bad[] = {"req bogus", "min(3) max(2)", "min(", "min(x)"};
    for (const char *syntax_line : bad) {
        mac_store("_varlist", syntax_line);
        err_capture cap;
        EXPECT_EQ(cmd_exec_builtin_string("parse \"price\""), 197) << syntax_line;
    }
    mac_store("_exp", "opt");
    mac_store("_weight", "fw");
    err_capture cap;
    EXPECT_EQ(cmd_exec_builtin_string("parse \"\""), 198) << "=exp and weights exclude each other";
}

// The translation of syntax lines into the specification locals.
TEST_F(ParseEngine, SyntaxLinesTranslated)
{
    // The locals hold specification text here, not parsed results, because cmd_syntax is called
    // directly and not through run_syntax.
    struct tcase { const char *line; std::map<std::string, std::string> want; };
    // Options outside square brackets are required and get a plus sign, at the end of a bare name
    // but inside the parentheses when there is an argument: A becomes A+, Generate(name) becomes
    // Generate(+name), and the bracketed B(integer 1) stays as it is. A slash becomes noprefix,
    // and varname is a varlist with max(1).
    const std::vector<tcase> cases = {
        {"[varlist(numeric min=2 default=none)]", {{"varlist", "opt ex numeric min(2) none"}}},
        {"newvarname", {{"varlist", "required new max(1)"}, {"if", "<none>"}}},
        {"varname(ts) [if] [in]", {{"varlist", "required ex max(1) ts"}, {"if", "opt"}, {"in", "opt"}}},
        {"using/", {{"using", "required noprefix"}}},
        {"[fweight aweight]", {{"weight", "fw aw"}}},
        {"[pw iw/]", {{"weight", "pw iw noprefix"}}},
        {"[=/exp]", {{"exp", "opt noprefix"}}},
        {"[, Detail Level(cilevel) *]", {{"options", "Detail Level(cilevel) *"}}},
        {", Generate(name)", {{"options", "Generate(+name)"}}},
        {", A [B(integer 1)] C", {{"options", "A+ B(integer 1) C+"}}},
    };
    for (const auto &c : cases) {
        clear_locals();
        std::string text = c.line;
        // The parser reads from this buffer in place, so text has to stay alive until cmd_syntax
        // returns.
        parse_ctx_point(&interp.parse, text.data());
        err_capture cap;
        ASSERT_EQ(cmd_syntax(0), 0) << c.line << ": " << cap.text();
        for (const auto &[name, value] : c.want) EXPECT_EQ(local(name.c_str()), value) << c.line << ": " << name;
    }
}

// Option specifications read on their own.
TEST(OptionSpec, NamesKindsAndInvalidForms)
{
    // min is the number of leading characters that must be typed, up to the last one of the
    // capitals: DETail gives 3, __Name gives 3 because the underscores count, and an
    // all-lower-case word gives its full length.
    struct ocase { const char *text; int rc; const char *name; int min; int kind; int required; };
    // N(integer) is invalid for want of a default value, but N(+integer) is accepted because a
    // required option needs none.
    const ocase cases[] = {
        {"Detail", 0, "detail", 1, POK_FLAG, 0},
        {"detail", 0, "detail", 6, POK_FLAG, 0},
        {"DETail", 0, "detail", 3, POK_FLAG, 0},
        {"__Name", 0, "__name", 3, POK_FLAG, 0},
        {"Req+", 0, "req", 1, POK_FLAG, 1},
        {"N(integer 10)", 0, "n", 1, POK_INTEGER, 0},
        {"N(+integer)", 0, "n", 1, POK_INTEGER, 1},
        {"Tol(real 1e-6)", 0, "tol", 1, POK_REAL, 0},
        {"Title(string asis)", 0, "title", 1, POK_STRING, 0},
        {"Level(cilevel)", 0, "level", 1, POK_CILEVEL, 0},
        {"OPts(passthru)", 0, "opts", 2, POK_PASSTHRU, 0},
        {"At(numlist >=0 <10 integer)", 0, "at", 1, POK_NUMLIST, 0},
        {"BY(varlist max=3 numeric)", 0, "by", 2, POK_VARLIST, 0},
        {"Gen(name local)", 0, "gen", 1, POK_NAMELIST, 0},
        {"*", 0, "", 0, POK_REST, 0},
        {"N(integer)", 197, "", 0, 0, 0},
        {"X(foo)", 197, "", 0, 0, 0},
        {"X(numlist ascending descending)", 197, "", 0, 0, 0},
        {"X(varlist min=0)", 197, "", 0, 0, 0},
        {"X(string", 197, "", 0, 0, 0},
        {"Tol(real .)", 197, "", 0, 0, 0},
    };
    for (const auto &c : cases) {
        std::vector<parse_opt_spec> list;
        int rc = parse_option_spec_text(c.text, &list);
        EXPECT_EQ(rc, c.rc) << c.text;
        if (rc) continue;
        ASSERT_EQ(list.size(), 1u) << c.text;
        EXPECT_EQ(list[0].name, c.name) << c.text;
        EXPECT_EQ(list[0].kind, c.kind) << c.text;
        EXPECT_EQ(list[0].required, c.required) << c.text;
        // The * entry has no name, so there is no abbreviation to compare.
        if (c.kind != POK_REST) EXPECT_EQ(list[0].min_abbrev, c.min) << c.text;
    }
    std::vector<parse_opt_spec> list;
    ASSERT_EQ(parse_option_spec_text("noLOG", &list), 0);
    EXPECT_EQ(list[0].name, "log");
    EXPECT_EQ(list[0].no_flag, 1);
    list.clear();
    ASSERT_EQ(parse_option_spec_text("noise(integer 1)", &list), 0);
    EXPECT_EQ(list[0].name, "noise") << "a no-word with parentheses keeps its no";
}

TEST(OptionSpec, AtMost256Entries)
{
    std::string text;
    // Each entry ends in a blank, so the word appended later is a 257th entry and does not merge
    // with o255.
    for (int i = 0; i < 256; ++i) text += "o" + std::to_string(i) + " ";
    std::vector<parse_opt_spec> list;
    EXPECT_EQ(parse_option_spec_text(text.c_str(), &list), 0);
    EXPECT_EQ(list.size(), 256u);
    // Emptied so that the refusal comes from the 257 entries of this text alone.
    list.clear();
    text += "one_more";
    EXPECT_EQ(parse_option_spec_text(text.c_str(), &list), 197);
}

}  // namespace
