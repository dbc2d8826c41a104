// Running dialog PROGRAMs: the command each statement builds from the
// controls, the return codes of the runner, its blocks and loops, and the
// always-printed messages.
#include <string>
#include <vector>

#include "tests/unit/dialogs/program/pgm_fixture.h"

namespace {

// Runs small PROGRAMs through the fixture and compares the return code, the command text and the
// reported object name. Most of the statement coverage sits in one table, and later tests take up
// what a table row cannot show: quoting of awkward texts, error priority, the loop limit, printed
// messages, debug traces and buffer limits. The last two go round run_lines, one calling runguipgm
// directly and the other entering through an event action. Tests that turn on interp.debug must
// turn it off again themselves, because the fixture does not.
class ProgramRun : public pgm_test {};

// Rows may leave out ename, and they then also assert that the run reported no object.
struct run_case {
    std::vector<std::string> lines;
    int rc;
    // Compared for failing rows too, since text built before an error can remain: a block that is
    // never closed gives 9009 and still "a".
    const char *cmd;
    const char *ename = "";
};

// The rows share one dialog and run in order, each replacing the PROGRAM "p". They only read the
// controls, so a row does not depend on the ones before it.
TEST_F(ProgramRun, StatementsBuildTheCommand)
{
    // Some rows worth tracing: a hidden object empties its whole put, so "a" main.hid "b" adds
    // nothing, and /hidden brings back apriceb. The weight row picks w2, the radio whose value is
    // 1, and joins its altvalue to the text of main.pop: [fweight=pop]. A skipped block is not
    // evaluated, so if main.nosuch inside a false if raises no error. exit -2 leaves just the
    // enclosing block, giving "ac" after an if and "xy" after a while, whereas a bare exit ends
    // the run with code 0.
    const run_case cases[] = {
        // put: values, literals, formats, hidden objects and other PROGRAMs.
        {{"put main.ed"}, 0, "mpg weight"},
        {{"put \"x\" main.sp"}, 0, "x3"},
        {{"put \"x\" %5.2f main.sp"}, 0, "x3.00"},
        {{"put \"a\" main.hid \"b\""}, 0, ""},
        {{"put \"a\" /hidden main.hid \"b\""}, 0, "apriceb"},
        {{"put /on main.ck \"-\" /on main.ck0"}, 0, "robust-"},
        {{"put /on main.ed"}, 9003, ""},
        {{"put %bad main.sp"}, 9014, ""},
        {{"put main.btn"}, 9013, ""},
        {{"put main.nosuch"}, 9016, ""},
        {{"put \"<\" /program sub \">\""}, 0, "<inner>"},
        {{"put /program bad.name"}, 9010, ""},
        {{"put /program nosuch"}, 9016, ""},
        // A name of 33 characters is refused, an invalid byte counting as
        // one; 32 are looked up.
        {{"put /program " + std::string(33, 'n')}, 9010, ""},
        {{"put /program a" + std::string(32, '\x80')}, 9010, ""},
        {{"put /program a" + std::string(31, '\x80')}, 9016, ""},
        {{"put /program \xC3\xA9" + std::string(31, 'n')}, 9016, ""},
        {{"put \"a\" /program needs"}, 101, "a", "main.ed2"},
        {{"put /program rec"}, 9996, ""},
        // addtocmd: one blank wherever either side asks for one.
        {{"put \"regress \"", "put \"  y\""}, 0, "regress y"},
        {{"put \"regress\"", "put \"y\""}, 0, "regressy"},
        {{"put \"summarize\"", "varlist main.ed", "put \"x\""}, 0, "summarize mpg weight x"},
        // option and optionarg.
        {{"option main.ck main.ck0"}, 0, "robust"},
        {{"option main.cknoalt"}, 9018, ""},
        {{"option main.ed"}, 9003, ""},
        {{"optionarg main.sp90"}, 0, "level(90)"},
        {{"optionarg /hidedefault main.sp"}, 0, ""},
        {{"optionarg /hidedefault main.sp90"}, 0, "level(90)"},
        {{"optionarg %5.1f main.sp90"}, 0, "level(90.0)"},
        {{"optionarg /oquoted main.two"}, 0, "title(\"two words\")"},
        {{"optionarg /oquoted main.q"}, 0, "title(`\"a \"b\" c\"')"},
        {{"optionarg /oquoted main.one"}, 0, "title(word)"},
        {{"optionarg /quoted main.one"}, 0, "title(\"word\")"},
        {{"optionarg /asis main.two"}, 0, "title(two words)"},
        {{"optionarg /asis /quoted main.one"}, 9019, ""},
        {{"optionarg /quoted %5.2f main.one"}, 9021, ""},
        {{"optionarg /weird main.one"}, 9020, ""},
        {{"optionarg %5.2f main.one"}, 9003, ""},
        {{"optionarg /asis main.sp"}, 9003, ""},
        {{"optionarg main.ed2"}, 0, ""},
        // options after ", " wherever they were written, xi.
        {{"put \"regress\"", "beginoptions", "option main.ck", "optionarg main.sp90", "endoptions", "varlist main.ed"},
         0, "regress mpg weight, robust level(90)"},
        {{"put \"summarize\"", "beginoptions", "option main.ck"}, 0, "summarize, robust"},
        {{"beginoptions", "beginoptions"}, 9011, ""},
        {{"endoptions"}, 9012, ""},
        {{"xi", "put \"regress\""}, 0, "xi: regress"},
        {{"allowxi", "put \"regress\"", "varlist main.vi"}, 0, "xi: regress i.rep78 mpg"},
        {{"put \"regress\"", "varlist main.vi"}, 0, "regress i.rep78 mpg"},
        {{"xi extra"}, 9002, ""},
        // clear.
        {{"put \"a\"", "clear", "put \"b\""}, 0, "b"},
        {{"put \"a\"", "beginoptions", "put \"o\"", "clear curstring", "endoptions"}, 0, "a"},
        {{"clear bogus"}, 9002, ""},
        // varlist.
        {{"varlist main.ed2 main.ed"}, 101, "", "main.ed2"},
        {{"varlist [main.ed2] main.ed"}, 0, "mpg weight"},
        {{"varlist main.ck"}, 9006, "", "main.ck"},
        {{"varlist main.hid main.ed"}, 100, "mpg weight ", "main.hid"},
        {{"varlist [main.hid] main.ed"}, 0, "mpg weight"},
        {{"varlist [main.ed"}, 9005, ""},
        {{"varlist ["}, 9015, ""},
        // by, bysort, ifexp, inrange, weight.
        {{"by main.one", "put \"regress\""}, 0, "by word: regress"},
        {{"bysort main.one", "put \"regress\""}, 0, "by word, sort : regress"},
        {{"bysort main.ed2"}, 0, ""},
        {{"by main.ck"}, 9003, ""},
        {{"by main.one main.ed"}, 9002, ""},
        {{"put \"list\"", "ifexp main.one"}, 0, "list if word"},
        {{"put \"list\"", "inrange main.lo main.hi"}, 0, "list in 5"},
        {{"put \"list\"", "inrange main.lo main.sp90"}, 0, "list in 5/90"},
        {{"put \"list\"", "inrange main.lo main.lo"}, 0, "list in 5"},
        {{"put \"list\"", "inrange main.lo1 main.hiN"}, 0, "list"},
        {{"inrange main.ed main.hi"}, 9007, "", "main.ed"},
        {{"inrange main.lo"}, 9015, ""},
        {{"put \"regress\"", "weight radio(main w1 w2) main.pop"}, 0, "regress [fweight=pop]"},
        {{"put \"regress\"", "weight radio(main w1 w2 gone) main.pop"}, 0, "regress [fweight=pop]"},
        {{"weight radio(main w1 w2) main.ck"}, 9003, ""},
        {{"put or(main.ed2 main.one main.ed)"}, 0, "word"},
        // Lines, comments and block structure.
        {{"* a comment", "", "put main.one"}, 0, "word"},
        {{"Put main.one"}, 9001, ""},
        {{"}"}, 9001, ""},
        {{"if main.ck {", "put \"on\"", "}", "else {", "put \"off\"", "}"}, 0, "on"},
        {{"if main.ck0 {", "put \"on\"", "}", "else {", "put \"off\"", "}"}, 0, "off"},
        {{"if main.ck0 {", "}", "else {", "}", "put \"after\""}, 0, "after"},
        {{"if (main.ck) {", "put \"p\"", "}"}, 0, "p"},
        {{"if main.ck {", "put \"a\"", "} else {", "put \"b\"", "}"}, 9001, "ab"},
        {{"if main.ck {", "put \"a\""}, 9009, "a"},
        {{"if main.ck0 {", "if main.ck {", "}"}, 9009, ""},
        {{"if main.ck", "put main.ed", "}"}, 9008, ""},
        {{"if (main.ck { ", "}"}, 9008, ""},
        {{"if (main.ck) { x", "}"}, 9002, ""},
        {{"if main.nosuch {", "}"}, 9008, ""},
        {{"if main.ck0 {", "if main.nosuch {", "put \"no\"", "}", "}", "put \"yes\""}, 0, "yes"},
        {{"if main.ck {", "put \"a\"", "exit -2", "put \"b\"", "}", "put \"c\""}, 0, "ac"},
        {{"put \"a\"", "exit", "put \"b\""}, 0, "a"},
        {{"put \"a\"", "exit 0"}, 0, "a"},
        {{"exit 7"}, 7, ""},
        {{"exit 1.5"}, 9002, ""},
        // A number beyond 32 bits is no code: it neither wraps to 0 (the run
        // going on) nor to -1 or -2.
        {{"exit 2147483647"}, 2147483647, ""},
        {{"exit -2147483648"}, -2147483647 - 1, ""},
        {{"put \"a\"", "exit 4294967296", "put \"b\""}, 9002, "a"},
        {{"put \"a\"", "exit 4294967295", "put \"b\""}, 9002, "a"},
        {{"if main.ck {", "exit 4294967294", "put \"b\"", "}"}, 9002, ""},
        {{"exit 99999999999999999999"}, 9002, ""},
        {{"while main.ck0 {", "put \"x\"", "}", "put \"y\""}, 0, "y"},
        {{"while main.ck {", "put \"x\"", "exit -2", "}", "put \"y\""}, 0, "xy"},
        {{"while main.ck {", "put \"x\""}, 9009, "x"},
        {{"call gaction nosuch.thing"}, 9997, ""},
        // require.
        {{"require main.ed2"}, 101, "", "main.ed2"},
        {{"require main.ck main.ed main.hid"}, 0, ""},
        {{"require"}, 9015, ""},
        {{"require main.nosuch"}, 9016, ""},
    };
    // Stored once before the loop, as run_lines refills only "p". needs fails with 101 because
    // main.ed2 is empty, and rec calls itself, which must end in 9996 instead of recursing without
    // limit.
    program("sub", {"put \"inner\""});
    program("needs", {"require main.ed2"});
    program("rec", {"put /program rec"});
    for (const run_case &c : cases) {
        std::string joined;
        // The joined lines identify the row in a failure message; "put \"a\"" followed by "exit"
        // shows as one line parted by slashes.
        for (const std::string &l : c.lines)
            joined += l + " / ";
        // A fresh capture for each row keeps the messages of rows that are meant to fail apart
        // from one another.
        err_capture cap;
        const pgm_result r = run_lines(c.lines);
        EXPECT_EQ(r.rc, c.rc) << joined;
        EXPECT_EQ(r.cmd, c.cmd) << joined;
        EXPECT_EQ(r.ename, c.ename) << joined;
    }
}

// optionarg /oquoted leaves a plain word bare and quotes by the command
// line's quoting rule every text that would not reach the command as
// itself bare: a typed text or a chosen file name with a macro sign, a
// backquote, an armed backslash, a line end or a parenthesis.
TEST_F(ProgramRun, OquotedQuotesWhatTheLineWouldChange)
{
    // The strings carry C++ escapes, so "a\\b.dta" is a\b.dta, which stays bare because its
    // backslash precedes an ordinary letter. In a\$b the backslash stands before a macro sign, so
    // it is written as `=char(92)' and the sign gets its own backslash. A final backslash gets the
    // same treatment, as it would otherwise touch the closing quote. Line end and tab become
    // char(10) and char(9). Quotes inside the text call for compound quotes, and a lone ) would
    // end title( too early.
    const struct {
        const char *text;
        const char *cmd;
    } cases[] = {
        {"a.dta", "title(a.dta)"},
        {"it's.dta", "title(it's.dta)"},
        {"a\\b.dta", "title(a\\b.dta)"},
        {"a$b.dta", "title(\"a\\$b.dta\")"},
        {"a`b.dta", "title(\"a\\`b.dta\")"},
        {"a\\$b", "title(\"a`=char(92)'\\$b\")"},
        {"dir\\", "title(\"dir`=char(92)'\")"},
        {"a\nb", "title(\"a`=char(10)'b\")"},
        {"a\tb", "title(\"a`=char(9)'b\")"},
        {"a)b.dta", "title(\"a)b.dta\")"},
        {"x y", "title(\"x y\")"},
        {"say \"hi\"", "title(`\"say \"hi\"\"')"},
    };
    for (const auto &c : cases) {
        // Only the value changes; the altvalue of the control stays "title", which is why every
        // expected command has that wrapper.
        set_text(ctl_("one"), "value", c.text);
        const pgm_result r = run_lines({"optionarg /oquoted main.one"});
        EXPECT_EQ(r.rc, 0) << c.text;
        EXPECT_EQ(r.cmd, c.cmd) << c.text;
    }
}

// Codes that stop the run keep what was built so far; a later code below
// 9000 does not replace an earlier error, a code of 9000 or above does.
TEST_F(ProgramRun, FirstErrorRule)
{
    // The hidden object comes first, yet the result is 101 with the name of the empty main.ed2.
    // The command stays "a", so neither the failing varlist nor the put after it has added text.
    pgm_result r = run_lines({"put \"a\"", "varlist main.hid main.ed2", "put \"b\""});
    EXPECT_EQ(r.rc, 101);
    EXPECT_EQ(r.ename, "main.ed2");
    EXPECT_EQ(r.cmd, "a");
    // On its own the hidden object leads to 100, but the checkbox after it is no varlist source,
    // and its 9006 is the code that comes back.
    r = run_lines({"put \"a\"", "varlist main.hid main.ck"});
    EXPECT_EQ(r.rc, 9006);
    EXPECT_EQ(r.cmd, "a");
}

// A runaway loop is an error even with debug off; its message is shown
// only under debug.
TEST_F(ProgramRun, RunawayWhileAlwaysFails)
{
    // The condition stays true and the body is empty, so only the runner's iteration limit can end
    // the loop.
    for (int debug : {0, 1}) {
        interp.debug = debug;
        // Made anew in each pass, so the message printed with debug on cannot be mistaken for
        // output of the quiet pass.
        err_capture cap;
        const pgm_result r = run_lines({"while main.ck {", "}", "put \"done\""});
        EXPECT_EQ(r.rc, 9024) << debug;
        // The put after the loop must not have run, which shows that the limit stops the PROGRAM
        // and not merely the loop.
        EXPECT_NE(r.cmd, "done");
        const bool shown = cap.text().find("Loop terminated because maximum iterations reached") != std::string::npos;
        EXPECT_EQ(shown, debug == 1);
    }
    // interp outlives the test and TearDown does not touch this field.
    interp.debug = 0;
}

TEST_F(ProgramRun, AlwaysPrintedMessages)
{
    // The two longer korva rows expect the same message: queue is accepted after hidden, so only x
    // is named. In the quote row the text never closes, so the quotes are reported; in the last
    // row the quotes match and the missing parenthesis is what remains.
    const struct {
        std::vector<std::string> lines;
        const char *message;
    } cases[] = {
        {{"put /bogus main.ed"}, "/bogus: invalid /cmd"},
        {{"korva fast"}, "korva; fast invalid modifier"},
        {{"korva hidden x"}, "korva hidden; x invalid modifier"},
        {{"korva hidden queue x"}, "korva hidden; x invalid modifier"},
        {{"if main.sp.iseq(\"3\") {", "}"}, "Numeric literal illegally quoted"},
        {{"if main.one.iseq(\"word) {", "}"}, "Quotes do not match"},
        {{"if main.one.iseq(\"word\" {", "}"}, "Parenthesis do not balance"},
    };
    for (const auto &c : cases) {
        err_capture cap;
        const pgm_result r = run_lines(c.lines);
        // Any non-zero code will do, as this test is about the wording; the exact codes are
        // compared in the statement table.
        EXPECT_NE(r.rc, 0) << c.message;
        EXPECT_NE(cap.text().find(c.message), std::string::npos) << c.message << " in: " << cap.text();
    }
}

// Traces need debug; with it the echo and the failing code are printed.
TEST_F(ProgramRun, DebugTraces)
{
    {
        // The inner block ends this capture before the next one starts, so the second part sees
        // the output of its own run alone.
        err_capture cap;
        run_lines({"option main.cknoalt"});
        EXPECT_EQ(cap.text().find("alt text not defined"), std::string::npos);
    }
    interp.debug = 1;
    err_capture cap;
    run_lines({"option main.cknoalt"});
    // Switched off straight after the run and before the checks, so that no later test inherits
    // the traces.
    interp.debug = 0;
    const std::string out = cap.text();
    // Three separate pieces are expected: the echo of the line, the reason with the object's name,
    // and the failing code.
    EXPECT_NE(out.find(">> option main.cknoalt"), std::string::npos) << out;
    EXPECT_NE(out.find("main.cknoalt: alt text not defined"), std::string::npos) << out;
    EXPECT_NE(out.find("error 9018"), std::string::npos) << out;
}

TEST_F(ProgramRun, BufferLimits)
{
    // PGM_CMD_MAX characters and a terminating NUL need one byte more than the buffer of run_lines
    // holds, so this single value cannot fit.
    std::string long_text(PGM_CMD_MAX, 'a');
    set_text(ctl_("one"), "value", long_text.c_str());
    pgm_result r = run_lines({"put main.one"});
    EXPECT_EQ(r.rc, 9004);
    // An ASSERT, because the next lines read element 0, which must exist.
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].text, "This command is too long for a dialog box.");
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);

    // Emptied so that the check for no box below speaks of the second run alone.
    fake_host::boxes.clear();
    // The test needs 6000 characters to fit and 12000 not to. The first put succeeds and the
    // second overflows what is already there, which gives 9003 without a message box and keeps the
    // first 6000 characters.
    set_text(ctl_("one"), "value", std::string(6000, 'b').c_str());
    r = run_lines({"put main.one", "put main.one"});
    EXPECT_EQ(r.rc, 9003);
    EXPECT_TRUE(fake_host::boxes.empty());
    EXPECT_EQ(r.cmd, std::string(6000, 'b'));
}

TEST_F(ProgramRun, WithoutAVersionNothingRuns)
{
    program("p", {"put \"a\""});
    // A second dialog that is never given a _dlg_version; the PROGRAM itself still belongs to the
    // fixture's dialog, so the missing version is what the runner stumbles over.
    cls_item *bare = nullptr;
    ASSERT_EQ(cls_new_global(&bare, "bare_dlg", "d_resource", false), 0);
    // Filled beforehand so that the empty string checked below proves that the runner cleared the
    // buffer.
    char buf[64] = "left over";
    std::string ename;
    EXPECT_EQ(runguipgm(buf, sizeof buf, cls_member(dialog, "p"), cls_global("bare_dlg"), true, &ename), 111);
    EXPECT_STREQ(buf, "");
}

// The event actions' "program" form reaches the runner.
TEST_F(ProgramRun, EventActionsRunPrograms)
{
    // put only builds text; korva is the statement that hands it to the host, so without it
    // nothing would show up as submitted.
    program("sub", {"put \"x\"", "korva"});
    ctrlinfo ci;
    // Gives the action the dialog in which the name "sub" is to be found.
    ci.rck = dialog;
    EXPECT_TRUE(handle_message(&ci, "program sub"));
    // Compares the whole list, so a second submission would fail the test as surely as a wrong
    // text.
    EXPECT_EQ(fake_host::submitted, (std::vector<std::string>{"x"}));
}

}  // namespace
