// PROGRAM conditions: precedence, the built-in functions, the plain object
// test and the member tests, each through an if statement.
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/interp/core/missing_values.h"

#include "tests/unit/dialogs/program/pgm_fixture.h"

namespace {

// Wraps each condition in a small if/else PROGRAM, runs it against the fixture's dialog and reads
// the verdict from the command that was built: the first block puts T, the else block puts F. A
// non-zero return code takes the place of the verdict, so one expected string covers true, false
// and failure. The big table relies on the control states written by the base class, while the two
// later tests overwrite a control before each evaluation. SetUp writes the control values again
// for every test, so those changes do not leak into another one.
class ProgramConditions : public pgm_test {
protected:
    // "T" or "F" for the condition, or "rc N" when the if statement fails.
    std::string eval(const std::string &cond)
    {
        err_capture cap;
        // Each string is one PROGRAM line. The else has a line of its own because "} else {" is
        // refused with 9001. An empty condition gives "if  {", which fails with 9008 and so comes
        // back as "rc 9008".
        const pgm_result r = run_lines({"if " + cond + " {", "put \"T\"", "}", "else {", "put \"F\"", "}"});
        // Checked before the text, since a failed run can still leave a partly built command in
        // r.cmd.
        if (r.rc)
            return "rc " + std::to_string(r.rc);
        return r.cmd;
    }
};

TEST_F(ProgramConditions, Table)
{
    // Results follow from the fixture: main.sp is 3 with default 3, main.sp90 is 90 with default
    // 95, main.ed2 is empty. The row main.ck|main.ck&main.ed2 fixes the precedence: T|(T&F) is T,
    // whereas (T|T)&F would be F. Likewise !main.ck&main.ck0 is (!T)&F, so F, and the bracketed
    // form is T. Text equality minds case, but startsWith, endswith and the ignorecase forms do
    // not. A number list must pass as a whole: "2 5 9" lies in 1 to 10, "2 11" does not, and an
    // empty text is false.
    const struct {
        const char *cond;
        const char *result;
    } cases[] = {
        // Plain objects and precedence: | loosest, then &, then negation.
        {"main.ck", "T"},
        {"main.ck0", "F"},
        {"main.ed", "T"},
        {"main.ed2", "F"},
        {"main.w1", "F"},
        {"main.sp", "T"},
        {"main.btn", "F"},
        {"main.ck|main.ck&main.ed2", "T"},
        {"main.ed2&(main.ck|main.ck)", "F"},
        {"(main.ck|main.ck)&main.ed2", "rc 9008"},   // a leading group must be the whole condition
        {"!main.ck&main.ck0", "F"},
        {"!(main.ck&main.ck0)", "T"},
        {"~main.ck0", "T"},
        {"main.ck & main.nosuch", "rc 9008"},
        {"", "rc 9008"},
        {"_rc", "F"},
        {"_krbusy", "F"},
        // Built-in functions.
        {"D(main.dis)", "T"},
        {"D(main.hid)", "F"},
        {"H(main.hid)", "T"},
        {"H(main.dis)", "T"},
        {"H(main.ed)", "F"},
        {"Hcc(main.cc)", "T"},
        {"Hcc(main.ed)", "F"},
        {"default(main.sp)", "T"},
        {"default(main.sp90)", "F"},
        {"default(main.ed)", "F"},
        {"default(main.btn)", "rc 9008"},
        {"H(.main.ed)", "F"},
        {"H()", "rc 9008"},
        {"H(main.nosuch)", "rc 9008"},
        {"Foo(main.ed)", "rc 9008"},
        // Comparisons of numbers.
        {"main.sp.iseq(3)", "T"},
        {"main.sp.isEqual(4)", "F"},
        {"main.sp.isneq(4)", "T"},
        {"main.sp.islt(4)", "T"},
        {"main.sp.isle(3)", "T"},
        {"main.sp.isgt(3)", "F"},
        {"main.sp.isge(3)", "T"},
        {"main.sp.iseq(sp)", "rc 9008"},
        {"main.sp90.isgt(main.sp)", "T"},
        {"main.sp.iseq(main.one)", "rc 9008"},
        {"main.sp.iseq(\"3\")", "rc 9008"},
        {"main.sp.startswith(3)", "F"},
        // Comparisons of texts.
        {"main.one.iseq(\"word\")", "T"},
        {"main.one.iseq(\"WORD\")", "F"},
        {"main.one.iseqignorecase(\"WORD\")", "T"},
        {"main.one.isEqualIgnoreCase(\"WOR\")", "F"},
        {"main.one.startsWith(\"WO\")", "T"},
        {"main.one.endswith(\"RD\")", "T"},
        {"main.one.contains(\"or\")", "T"},
        {"main.one.contains(\"wordy\")", "F"},
        {"main.one.islt(\"x\")", "T"},
        {"main.one.isge(\"x\")", "F"},
        {"main.one.isgt(\"wor\")", "T"},
        {"main.one.iseq(word)", "T"},
        {"main.one.iseq(main.one)", "T"},
        {"main.two.iseq(main.one)", "F"},
        {"main.one.iseq(main.sp)", "rc 9008"},
        {"main.one.iseq(\"a|b\")", "F"},   // inside the parentheses: no split
        {"main.one.iseq(\"a\")|main.ck", "T"},
        {"main.one.isNotEqual(\"x\")", "T"},
        {"main.btn.iseq(1)", "rc 9008"},
        {"main.one.bogus()", "rc 9008"},
        // Number lists.
        {"main.nl.isNumlistInRange(1,10)", "T"},
        {"main.nl2.isNumlistInRange(1,10)", "F"},
        {"main.ed2.isNumlistInRange(1,10)", "F"},
        {"main.nl.isNumlistInRange(10,1)", "rc 9008"},
        {"main.nl.isNumlistInRange(1)", "rc 9008"},
        {"main.nl.isNumlistInRange(,1)", "rc 9008"},
        {"main.nl.isNumlistGT(1)", "T"},
        {"main.nl.isNumlistLT(9)", "F"},
        {"main.nl.isNumlistLE(9)", "T"},
        {"main.sp.isNumlistEQ(3)", "T"},
        {"main.ed.isNumlistGE(0)", "F"},
        // Value tests.
        {"main.ed.isvisible()", "T"},
        {"main.hid.isvisible()", "F"},
        {"main.dis.isenabled()", "F"},
        {"main.ed.isenabled()", "T"},
        {"main.sp.isdefault()", "T"},
        {"main.one.isvalidname()", "T"},
        {"main.two.isvalidname()", "F"},
        {"main.sp.isvalidname()", "T"},
        {"main.nl.isnumlist()", "T"},
        {"main.one.isnumlist()", "F"},
        {"main.sp.isnumlist()", "rc 9008"},
        {"main.one.isvarname()", "F"},
    };
    // The condition is streamed as the failure text, because the rows carry no other name.
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.cond), c.result) << c.cond;
}

}  // namespace

namespace {

// The stripe-term tests rewrite a valid term in its canonical form.
TEST_F(ProgramConditions, StripeTermsAreRewritten)
{
    // The after column matters as much as the result: an accepted l.x becomes L.x, while a refused
    // text, the empty one included, must stay exactly as it was.
    const struct {
        const char *test, *value, *result, *after;
    } cases[] = {
        {"_isValidTSVarSpec()", "l.x", "T", "L.x"},
        {"_isValidTSVarSpec()", "two words", "F", "two words"},
        {"_isValidIVarSpec()", "l.x", "T", "L.x"},
        {"_isValidTSVarSpec()", "", "F", ""},
    };
    for (const auto &c : cases) {
        // Written for every row because the evaluation itself may change the control; after the
        // first row it holds L.x, not l.x.
        set_text(ctl_("one"), "value", c.value);
        EXPECT_EQ(eval(std::string("main.one.") + c.test), c.result) << c.test << " " << c.value;
        // Has to follow eval, which is what triggers the rewriting.
        EXPECT_EQ(text_of(ctl_("one"), "value"), c.after) << c.test << " " << c.value;
    }
}

}  // namespace

namespace {

// A number is true when neither 0 nor missing, extended missing values
// included.
TEST_F(ProgramConditions, MissingNumbersAreFalse)
{
    // Built as an integer bit pattern: two steps above the base pattern is the second extended
    // missing value.
    uint64_t bits = MV_DOUBLE_BITS + 2 * MV_DOUBLE_STEP;   // .b
    double dot_b = 0;
    // Copies the bits unchanged; a plain assignment would convert the integer to a double of the
    // same numeric value instead.
    std::memcpy(&dot_b, &bits, sizeof dot_b);
    const struct {
        double value;
        const char *result;
    } cases[] = {{0, "F"}, {2, "T"}, {-1, "T"}, {0x1p1023, "F"}, {dot_b, "F"}};
    // Every row goes through the same checkbox, whose value is not limited to 0 and 1 here: -1
    // counts as true, while 0x1p1023, a finite number to C++, counts as missing and so false.
    for (const auto &c : cases) {
        set_number(ctl_("ck0"), "value", c.value);
        EXPECT_EQ(eval("main.ck0"), c.result) << c.value;
    }
}

}  // namespace
