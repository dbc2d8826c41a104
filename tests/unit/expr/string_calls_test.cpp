// Calls of the string functions through the compiler: every name and form
// resolves, wrong counts and kinds fail, and each call leaves the record's
// safety flags as its family needs: the byte functions keep them, the file
// and Unicode functions clear both, abbrev(), geturi() and kmcl2txt() clear
// parallel_safe only. (Arguments are written without blanks after the
// commas: the compiler is entered here without a command line.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/unit/expr/expr_test_compile.h"

namespace {

// Each test writes calls as expression text, compiles them into a `compiled` object and checks
// that object. The first two tests need a return code of 0 before they look at the two safety
// flags of the record `e`; the third mostly compares failure codes; the last asks for results
// through text() and value(). The tables are the place to extend: a new function needs a row for
// its flags and rows for its wrong counts and kinds.
class StringCalls : public ::testing::Test {
protected:
    // The test framework runs this before every test in the fixture, so no test depends on an
    // earlier one having started the pools.
    void SetUp() override { strval_pools_start(2); }
};

TEST_F(StringCalls, SafetyFlagsByFamily)
{
    // A row expecting 1 may join several calls, since one call that cleared the flag would fail
    // the whole row. Rows expecting 0 hold a single call, so a cleared flag cannot be credited to
    // a neighbour.
    struct row {
        const char *text;
        int parallel_safe, one_pass_safe;
    };
    const row rows[] = {
        // The byte functions keep both flags.
        {"substr(\"abc\",1,2)", 1, 1},
        {"bsubstr(\"abc\",1,2)", 1, 1},
        {"strpos(\"abc\",\"b\")+strrpos(\"a\",\"a\")+index(\"a\",\"a\")+indexnot(\"a\",\"b\")", 1, 1},
        {"upper(lower(proper(trim(ltrim(rtrim(itrim(reverse(\"a\"))))))))", 1, 1},
        {"subinstr(\"a\",\"a\",\"b\",.)+subinword(\"a\",\"a\",\"b\",1)+word(\"a\",1)", 1, 1},
        {"wordcount(\"a\")+inrange(\"b\",\"a\",\"c\")+inlist(\"a\",\"b\",\"a\")", 1, 1},
        {"plural(2,\"a\")+plural(2,\"a\",\"+b\")+strsubdp(\"1.5\")", 1, 1},
        {"soundex(\"a\")+soundex_nara(\"a\")+strtoname(\"1a\")+strtoname(\"1a\",0)", 1, 1},
        {"strmatch(\"a\",\"*\")+match(\"a\",\"?\")", 1, 1},
        {"_stristext(\"a\")+_strisbinary(\"a\")", 1, 1},
        // abbrev() builds its text in a process-wide buffer; geturi() reads
        // the current folder, kmcl2txt() the output layer's shared state.
        {"abbrev(\"abc\",5)", 0, 1},
        {"geturi(\"a\")", 0, 1},
        {"kmcl2txt(\"a\")", 0, 1},
        // Files: one thread, in observation order.
        {"fileread(\"x\")", 0, 0},
        {"filewrite(\"x\",\"a\")", 0, 0},
        {"filewrite(\"x\",\"a\",1)", 0, 0},
        {"fileexists(\"x\")", 0, 0},
        {"filereaderror(\"x\")", 0, 0},
        // The Unicode functions: the layer's kept objects.
        {"ustrlen(\"a\")", 0, 0},
        {"usubstr(\"a\",1,1)", 0, 0},
        {"ustrupper(\"a\")", 0, 0},
        {"ustrcompare(\"a\",\"b\")", 0, 0},
        {"ustrregexm(\"a\",\"a\")", 0, 0},
        {"ustrfrom(\"a\",\"latin1\",1)", 0, 0},
        {"uchar(65)", 0, 0},
        {"isascii(\"a\")", 0, 0},
        {"tobytes(\"a\")", 0, 0},
    };
    for (const row &r : rows) {
        // Rows yield numbers as well as strings, strpos() against upper() for example, so either
        // kind of result is accepted.
        compiled c(r.text, EXPR_EXPECT_EITHER);
        // This must stop the test rather than just record a failure, because the next checks read
        // through c.e.
        ASSERT_EQ(c.rc, 0) << r.text;
        EXPECT_EQ(c.e->parallel_safe, r.parallel_safe) << r.text;
        EXPECT_EQ(c.e->one_pass_safe, r.one_pass_safe) << r.text;
    }
}

TEST_F(StringCalls, EveryUnicodeFormCompilesWithBothFlagsCleared)
{
    // A lone s marks a string argument, while numbers are compiled as written. Optional arguments
    // get an entry of their own, so ustrpos appears with two arguments and with three.
    const char *const calls[] = {
        "udstrlen(s)", "udsubstr(s,1,2)", "stringleftcol(s,1)", "stringrightcol(s,1)", "ustrleft(s,1)",
        "ustrright(s,1)", "stringcharidxofcol(s,1)", "ustrfrom(s,s,1)", "ustrto(s,s,1)", "ustrlen(s)", "ulength(s)",
        "ustrinvalidcnt(s)", "ustrtohex(s)", "ustrtohex(s,1)", "ustrtoname(s)", "ustrtoname(s,0)", "ustrreverse(s)",
        "ustrpos(s,s)", "ustrpos(s,s,1)", "ustrfindfirst(s,s)", "ustrfindfirst(s,s,1)", "ustrupper(s)",
        "ustrupper(s,s)", "uupper(s)", "uupper(s,s)", "ustrlower(s)", "ustrlower(s,s)", "ulower(s)", "ulower(s,s)",
        "ustrnormalize(s,s)", "ustrregexm(s,s)", "ustrregexm(s,s,1)", "ustrregexrf(s,s,s)", "ustrregexrf(s,s,s,1)",
        "ustrregexra(s,s,s)", "ustrregexra(s,s,s,1)", "ustrregexs(1)", "ustrrtrim(s)", "ustrtrim(s)", "ustrltrim(s)",
        "ustrsortkey(s)", "ustrsortkey(s,s)", "ustrcompare(s,s)", "ustrcompare(s,s,s)", "ustrfix(s)", "ustrfix(s,s)",
        "ustrtitle(s)", "ustrtitle(s,s)", "usubstr(s,1,1)", "ustrunescape(s)", "ustrrpos(s,s)", "ustrrpos(s,s,1)",
        "ustrfindlast(s,s)", "ustrfindlast(s,s,1)", "ustrreplace(s,s,s,1)", "usubinstr(s,s,s,1)",
        "ustrwordcount(s)", "ustrwordcount(s,s)", "ustrwordcnt(s)", "ustrwordcnt(s,s)", "ustrword(s,1)",
        "ustrword(s,1,s)", "uchar(1)", "ustrcompareex(s,s,s,1,1,1,1,1,1,1)", "ustrsortkeyex(s,s,1,1,1,1,1,1,1)",
        "printablebytes(s)", "collatorversion(s)", "collatorlocale(s,1)", "wordbreaklocale(s,1)", "tobytes(s)",
        "tobytes(s,1)", "byte_to_charlead(s,1)", "byte_to_charend(s,1)", "byteleftadj(s,1)", "ubsubstr(s,1,1)",
        "uisletter(s)", "uisdigit(s)", "isascii(s)",
    };
    for (const char *call : calls) {
        // A literal in place of every argument written s.
        std::string fixed;
        for (size_t i = 0; i < std::strlen(call); ++i) {
            // Only an s that fills a whole argument counts: ustrpos(s,s,1) becomes
            // ustrpos("x","x",1) and the s inside the name stays. The i > 0 test protects call[i -
            // 1] for names that start with s, and call[i + 1] is at worst the closing NUL. A blank
            // after a comma would leave that s unreplaced.
            const bool arg = i > 0 && call[i] == 's' && (call[i - 1] == '(' || call[i - 1] == ',') &&
                             (call[i + 1] == ',' || call[i + 1] == ')');
            fixed += arg ? std::string("\"x\"") : std::string(1, call[i]);
        }
        compiled c(fixed, EXPR_EXPECT_EITHER);
        ASSERT_EQ(c.rc, 0) << fixed;
        EXPECT_EQ(c.e->parallel_safe, 0) << fixed;
        EXPECT_EQ(c.e->one_pass_safe, 0) << fixed;
    }
}

TEST_F(StringCalls, CountsAndKindsAreChecked)
{
    struct row {
        const char *text;
        int rc;
    };
    // The codes separate three failures: 198 for a wrong number of arguments, 109 for a string
    // where a number belongs or the reverse, and 133 for a name that does not resolve. Names are
    // case-sensitive, hence Substr. The two ustrcompareex rows differ in this way: nine arguments
    // give 198, ten with a string in last place give 109.
    const row rows[] = {
        {"substr(\"a\",1)", 198},
        {"substr(1,1,1)", 109},
        {"substr(\"a\",\"b\",1)", 109},
        {"strpos(\"a\")", 198},
        {"strpos(1,\"a\")", 109},
        {"lower(1)", 109},
        {"lower(\"a\",\"b\")", 198},
        {"plural(\"a\",\"b\")", 109},
        {"plural(1)", 198},
        {"filewrite(\"a\")", 198},
        {"filewrite(\"a\",\"b\",1,2)", 198},
        {"inrange(1,\"a\",\"b\")", 109},
        {"inrange(\"a\",\"b\")", 198},
        {"inlist(\"a\")", 198},
        {"inlist(\"a\",1)", 109},
        {"ustrlen(1)", 109},
        {"ustrlen()", 198},
        {"ustrcompareex(\"a\",\"b\",\"en\",1,1,1,1,1,1)", 198},
        {"ustrcompareex(\"a\",\"b\",\"en\",1,1,1,1,1,1,\"x\")", 109},
        {"ustrword(\"a\",\"b\")", 109},
        {"uchar(\"a\")", 109},
        {"ustrregexs()", 198},
        {"Substr(\"a\",1,1)", 133},
        {"ustrLen(\"a\")", 133},
    };
    for (const row &r : rows) {
        compiled c(r.text, EXPR_EXPECT_EITHER);
        // A mismatch is recorded without leaving the loop, so one run reports every wrong row;
        // nothing after it depends on success.
        EXPECT_EQ(c.rc, r.rc) << r.text;
    }
    // The counterpart to the failing inlist rows: the only match for "a" is the last candidate, so
    // a search that ended early would give 0.
    compiled ok("inlist(\"a\",\"b\",\"c\",\"a\")");
    ASSERT_EQ(ok.rc, 0);
    EXPECT_EQ(ok.value(), 1);
}

TEST_F(StringCalls, ValuesThroughTheEvaluator)
{
    struct row {
        const char *text;
        const char *want;
    };
    // Several rows pin an edge case. The "-xes" suffix leaves "box" alone because "box" does not
    // end in xes. In "1 a" the leading digit gains an underscore and the blank becomes one.
    // uchar(223) is a single letter whose uppercase is two, SS. uchar(233) is one character but
    // two bytes, so usubstr must return both.
    const row rows[] = {
        {"substr(\"abcdef\",2,3)", "bcd"},
        {"subinstr(\"a b a\",\"a\",\"x\",1)", "x b a"},
        {"plural(2,\"box\",\"-xes\")", "box"},
        {"proper(\"mary-jo o'neil\")", "Mary-Jo O'Neil"},
        {"soundex_nara(\"Ashcraft\")", "A261"},
        {"strtoname(\"1 a\")", "_1_a"},
        {"ustrupper(\"stra\"+uchar(223)+\"e\",\"en\")", "STRASSE"},
        {"usubstr(\"a\"+uchar(233)+\"b\",2,1)", "\xC3\xA9"},
        {"ustrregexra(\"a1b2\",\"\\d\",\"#\")", "a#b#"},
    };
    for (const row &r : rows) {
        compiled c(r.text, EXPR_EXPECT_EITHER);
        ASSERT_EQ(c.rc, 0) << r.text;
        EXPECT_EQ(c.text(), r.want) << r.text;
    }
    // The factor 10 keeps the two positions in separate decimal digits, so a wrong total shows
    // which function moved. The units digit is strpos(): "ca" starts at byte 3 of "abcabc".
    compiled n("strpos(\"abcabc\",\"ca\")+10*ustrpos(uchar(128512)+\"x\",\"x\")");
    ASSERT_EQ(n.rc, 0);
    EXPECT_EQ(n.value(), 33);
}

}  // namespace
