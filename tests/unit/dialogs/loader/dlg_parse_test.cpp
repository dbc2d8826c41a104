// The definition loader's reading of files: tokens and names, VERSION,
// the top-level statements, blocks, INCLUDE, the limits and their codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/dialogs/loader/dlg_stmt.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_item.h"
#include "tests/unit/dialogs/loader/loader_fixture.h"

namespace {

// Checks the definition reader from single tokens up to whole files. The first two tests call the
// tokenizer and the name check directly. The DialogLoader tests write small .dlg and .idlg files,
// parse them, and compare the return code, the printed text and the fields of def. Most go through
// parse_body, which puts a VERSION and a POSITION line before the given text; tests that need
// their own first lines, or the debug echo, write the file themselves and call parse. A parse
// frees the record of the one before it, so pointers taken from def hold until the next parse.
std::vector<std::string> tokens(const std::string &text, const char *set)
{
    // The context is pointed at writable characters, so the text is copied. The copy has to live
    // as long as pc, which goes on reading from it.
    std::string copy = text;
    parse_ctx pc{};
    parse_ctx_point(&pc, copy.data());
    std::vector<std::string> out;
    for (;;) {
        // Taking the token into a string of its own keeps the pieces already collected independent
        // of the next call. An empty token is read as the end of the text.
        const std::string t = tok_next(&pc, set);
        if (t.empty())
            break;
        out.push_back(t);
    }
    return out;
}

// Joins n copies of s, and gives an empty string for n of 0. The tests use it to build input that
// lies exactly on a limit or one past it.
std::string repeat(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

}  // namespace

TEST(DialogTokens, SeparatorSetsSplitAsTheStatementsNeed)
{
    struct row {
        const char *text;
        const char *set;
        std::vector<std::string> want;
    };
    // In the expected tokens a quoted text has lost its closing quote but kept one opening quote,
    // for plain and compound quotes alike. That leading quote is what still tells "Go on" from a
    // bare word. The same +10 is two tokens under DLG_SEP_STMT and one under DLG_SEP_NUMBER, so
    // the set has to fit the part of the statement being read.
    const row rows[] = {
        // Statements: separators are tokens of their own, quoted texts one token.
        {"OK ok1, label(\"Go on\")", DLG_SEP_STMT, {"OK", "ok1", ",", "label", "(", "\"Go on", ")"}},
        {"TEXT t1 +10 -5 @", DLG_SEP_STMT, {"TEXT", "t1", "+", "10", "-", "5", "@"}},
        {"x `\"a b\"' y", DLG_SEP_STMT, {"x", "\"a b", "y"}},
        {"a<=b", DLG_SEP_STMT, {"a", "<=", "b"}},
        // Numbers and positions keep their signs and decimals.
        {"14.1 +10 -5 . @ 20", DLG_SEP_NUMBER, {"14.1", "+10", "-5", ".", "@", "20"}},
        {"@x", DLG_SEP_NUMBER, {"@", "x"}},
        // DEFINE values keep the at sign with the word.
        {"@xsize -5 @y", DLG_SEP_DEFINE, {"@xsize", "-5", "@y"}},
    };
    for (const row &r : rows)
        EXPECT_EQ(tokens(r.text, r.set), r.want) << r.text;
}

TEST(DialogTokens, NamesAreShortAndFreeOfSpecialCharacters)
{
    struct row {
        std::string name;
        bool valid;
    };
    // The length limit is tried from both sides, with 32 and 33 characters. The accented letter
    // takes two bytes in UTF-8, so 32 of them fill 64 bytes and must still pass; a check by strlen
    // would refuse them.
    const row rows[] = {
        {"main", true},
        {"_x1", true},
        {"1st", true},  // a leading digit is allowed
        {std::string(32, 'a'), true},
        {std::string(33, 'a'), false},
        {"\xc3\xa9t\xc3\xa9", true},                           // characters, not bytes, are counted
        {repeat("\xc3\xa9", 32), true},
        {repeat("\xc3\xa9", 33), false},
        {"", false},
        {"a.b", false},
        {"a-b", false},
        {"a'b", false},
        {"\"a", false},
        {"a|b", false},
        {"a:b", false},
    };
    for (const row &r : rows)
        EXPECT_EQ(dlg_name_valid(r.name.c_str()), r.valid) << r.name;
}

using DialogLoader = loader_test;

// The version is kept as an integer of a hundred times its value, so one decimal counts as tenths:
// 9.2 becomes 920 and 12.15 becomes 1215.
TEST_F(DialogLoader, VersionNumbersByTheirShape)
{
    struct row {
        const char *number;
        int rc;
        int version;
    };
    // Accepted numbers run from 1 to 15.1. The refused rows are either out of that range (0.5,
    // 15.2, 16, 114) or badly shaped: three decimals, no digit before or after the point, or a
    // letter. Both sorts give the same code 9.
    const row rows[] = {
        {"14", 0, 1400},   {"14.0", 0, 1400},  {"14.00", 0, 1400}, {"9.2", 0, 920},   {"9", 0, 900},
        {"15.1", 0, 1510}, {"1", 0, 100},      {"12.15", 0, 1215}, {"15.2", 9, 0},    {"14.123", 9, 0},
        {"16", 9, 0},      {"0.5", 9, 0},      {"14.", 9, 0},      {"114", 9, 0},     {"1a", 9, 0},
        {".5", 9, 0},
    };
    for (const row &r : rows) {
        // The POSITION line is there because a definition without one fails with 100, which would
        // hide the result for the version.
        dlg_file("v", std::string("VERSION ") + r.number + "\nPOSITION 1 2 3 4\n");
        std::string out;
        ASSERT_EQ(parse("v", &out, true), r.rc) << r.number;
        if (r.rc == 0)
            EXPECT_EQ(def->version, r.version) << r.number;
        else
            EXPECT_NE(out.find(std::string("VERSION ") + r.number + " not supported"), std::string::npos) << out;
    }
}

TEST_F(DialogLoader, VersionMessagesOnlyUnderDebug)
{
    // The code stays 9 with debug off; just the text is held back. A caller therefore can't rely
    // on the output to learn why a load failed.
    dlg_file("v", "VERSION 15.2\nPOSITION 1 2 3 4\n");
    std::string out;
    EXPECT_EQ(parse("v", &out, false), 9);
    EXPECT_EQ(out.find("not supported"), std::string::npos) << out;

    // A missing number is a syntax failure, 198, and not the 9 of a number that is present but
    // unsupported.
    dlg_file("v", "VERSION\nPOSITION 1 2 3 4\n");
    EXPECT_EQ(parse("v", &out, true), 198);
    EXPECT_NE(out.find("VERSION statement missing version number"), std::string::npos) << out;
}

// The words after the number name the systems a dialog is meant for. A list passes when it holds
// UNIX or WINDOWS, at whatever place; MACINTOSH is a known word but isn't enough alone. An unknown
// word fails the list even after a good one, as "UNIX BEOS" shows.
TEST_F(DialogLoader, OperatingSystemWords)
{
    struct row {
        const char *words;
        int rc;
        const char *box;   // text the box shows, "" for none
    };
    // The expected texts are those the fixture writes to ui_ex.resource, with the offending word
    // put in for {0}. They are seen with debug off, unlike the message for an unsupported number.
    const row rows[] = {
        {"", 0, ""},
        {"UNIX", 0, ""},
        {"WINDOWS", 0, ""},
        {"UNIX WINDOWS", 0, ""},
        {"MACINTOSH UNIX", 0, ""},
        {"MACINTOSH", 198, "not for this system"},
        {"LINUX", 198, "bad system LINUX"},
        {"UNIX BEOS", 198, "bad system BEOS"},
    };
    for (const row &r : rows) {
        dlg_file("v", std::string("VERSION 14.0 ") + r.words + "\nPOSITION 1 2 3 4\n");
        std::string out;
        EXPECT_EQ(parse("v", &out), r.rc) << r.words;
        // An accepted list must print nothing at all, so the empty case compares the whole output
        // and does not merely search it.
        if (*r.box)
            EXPECT_NE(out.find(r.box), std::string::npos) << r.words << ": " << out;
        else
            EXPECT_EQ(out, "") << r.words;
    }
}

TEST_F(DialogLoader, VersionMustComeFirst)
{
    dlg_file("v", "* a comment\n\nDIALOG main\nBEGIN\nEND\nVERSION 14\nPOSITION 1 2 3 4\n");
    std::string out;
    EXPECT_EQ(parse("v", &out), 198);
    EXPECT_EQ(out, "");
    // The same file is read twice, first silently and then with debug on, to show that debug adds
    // the explanation and leaves the code alone.
    EXPECT_EQ(parse("v", &out, true), 198);
    EXPECT_NE(out.find("VERSION must be set at top of dialog file"), std::string::npos) << out;
}

// Every body here follows the VERSION and POSITION lines of parse_body, so the rows that begin
// with one of these words are a second occurrence. The codes fall into groups: 110 for something
// defined twice, 101 for words left over after a complete statement, 601 for an include file that
// isn't found, and 198 for the other failures.
TEST_F(DialogLoader, TopLevelFailures)
{
    struct row {
        std::string body;
        int rc;
    };
    const row rows[] = {
        {"POSITION 1 2 3 4\n", 110},            // POSITION a second time
        {"OK ok1\nOK ok2\n", 110},
        {"HELP h1\nHELP h2\n", 110},
        {"VERSION 14\n", 198},
        {"BEGIN\n", 198},
        {"END\n", 198},
        {"CHECKBOX c 1 2 3 4\n", 198},           // a control outside a page
        {"FOO\n", 198},
        {"OK ok.1\n", 198},
        {"OK ok-1\n", 101},                      // the name is "ok", then "-1" is no option
        {"OK ok1, label(a) bogus\n", 198},
        {"HELP h1, uaction(x)\n", 198},          // HELP takes view(), not uaction()
        {"OK ok1, uactio(x)\n", 198},             // the full option names
        {"OK ok1, targe(x)\n", 198},
        {"HELP h1, vie(x)\n", 198},
        {"DIALOG a.b\n", 198},
        {"DIALOG main, title(" + std::string(256, 'x') + ")\n", 198},
        {"SCRIPT s extra\nBEGIN\nEND\n", 101},
        {"LIST l extra\n", 101},
        {"PROGRAM p extra\n", 101},
        {"SCRIPT s\nBEGIN now\n", 101},
        {"SCRIPT s\nSTART\n", 198},
        {"DIALOG main\nBEGIN\nFOO x 1 2 3 4\nEND\n", 198},
        {"DEFINE a 10 20\n", 101},
        {"DEFINE a.b 10\n", 198},
        {"DEFINE a-b 10\n", 101},                // DEFINE a with the value -b, then 10
        {"INCLUDE\n", 198},
        {"INCLUDE nosuch\n", 601},
        {"INCLUDE inc more\n", 101},
    };
    for (const row &r : rows) {
        std::string out;
        EXPECT_EQ(parse_body(r.body, &out), r.rc) << r.body;
        // A failed parse must leave no pages counted, also in the rows whose body had opened a
        // DIALOG before the failure.
        EXPECT_EQ(def->page_count, 0);
    }
}

// This failure can be known no earlier than the end of the file, since POSITION may come after
// other statements. Its text is printed with debug off, and the comparison is exact, so an extra
// line would fail the test.
TEST_F(DialogLoader, PositionIsRequired)
{
    dlg_file("v", "VERSION 14\nDIALOG main\nBEGIN\nEND\n");
    std::string out;
    EXPECT_EQ(parse("v", &out), 100);
    EXPECT_EQ(out, "position information required\n");
}

TEST_F(DialogLoader, SecondPositionNamedUnderDebug)
{
    // The same 110 as in TopLevelFailures, here with debug on to see the text that names the
    // statement.
    dlg_file("v", "VERSION 14\nPOSITION 1 2 3 4\nPOSITION 1 2 3 4\n");
    std::string out;
    EXPECT_EQ(parse("v", &out, true), 110);
    EXPECT_NE(out.find("POSITION already defined"), std::string::npos) << out;
}

// Each button is given with its name alone, so what def holds for label, action and target is the
// default.
TEST_F(DialogLoader, BarButtonsGetTheirDefaults)
{
    ASSERT_EQ(parse_body("OK ok1\nCANCEL can1\nSUBMIT sub1\nRESET res1\nHELP hlp1\nCOPY copy1\n"), 0);
    struct row {
        int which;
        const char *name, *label, *action, *target;
    };
    // "Send" is the fixture's BTN_SUBMIT text, which shows that the label is looked up and not
    // fixed. RESET, HELP and COPY, for which the fixture writes no text, show the keyword itself.
    // CANCEL has neither action nor target.
    const row rows[] = {
        {DLG_BTN_OK, "ok1", "OK", "command", "korva"},
        {DLG_BTN_CANCEL, "can1", "Cancel", "", ""},
        {DLG_BTN_SUBMIT, "sub1", "Send", "command", "korva"},
        {DLG_BTN_RESET, "res1", "RESET", "_dlg_reset", ""},
        {DLG_BTN_HELP, "hlp1", "HELP", "help contents##|_new", ""},
        {DLG_BTN_COPY, "copy1", "COPY", "command", "clipboard"},
    };
    for (const row &r : rows) {
        EXPECT_TRUE(def->bar_seen[r.which]) << r.name;
        EXPECT_STREQ(def->bar[r.which].name, r.name);
        EXPECT_STREQ(def->bar[r.which].label, r.label);
        EXPECT_STREQ(def->bar[r.which].action, r.action);
        EXPECT_STREQ(def->bar[r.which].target, r.target);
    }
}

// An option replaces its own default and leaves the others, so "CANCEL c1, target(x)" still has
// the label Cancel. The label may be shortened to l(), whereas TopLevelFailures refuses uactio(),
// targe() and vie().
TEST_F(DialogLoader, BarButtonOptions)
{
    struct row {
        const char *stmt;
        int which;
        const char *label, *action, *target;
    };
    // HELP changes its view text before storing it: trailing blanks go, "##" is added unless the
    // text already has it, and "|_new" ends it. Thus "help regress   " becomes "help
    // regress##|_new", while "help regress##intro" just gains "|_new".
    const row rows[] = {
        {"OK ok1, label(\"Go on\") uaction(myprog) target(korva)", DLG_BTN_OK, "Go on", "myprog", "korva"},
        {"OK ok1, l(Run it) uaction(p2) target(clipboard)", DLG_BTN_OK, "Run it", "p2", "clipboard"},
        {"CANCEL c1, target(x)", DLG_BTN_CANCEL, "Cancel", "", "x"},
        {"HELP h1, view(\"help regress   \")", DLG_BTN_HELP, "HELP", "help regress##|_new", ""},
        {"HELP h1, view(help regress##intro)", DLG_BTN_HELP, "HELP", "help regress##intro|_new", ""},
        {"HELP h1, label(Help me) view(view x.smcl)", DLG_BTN_HELP, "Help me", "view x.smcl##|_new", ""},
    };
    for (const row &r : rows) {
        ASSERT_EQ(parse_body(std::string(r.stmt) + "\n"), 0) << r.stmt;
        EXPECT_STREQ(def->bar[r.which].label, r.label) << r.stmt;
        EXPECT_STREQ(def->bar[r.which].action, r.action) << r.stmt;
        EXPECT_STREQ(def->bar[r.which].target, r.target) << r.stmt;
    }
    // The fields' sizes: a label of 255 bytes fits, one of 256 does not.
    EXPECT_EQ(parse_body("OK ok1, label(" + std::string(255, 'x') + ")\n"), 0);
    std::string out;
    // One byte too many is refused and not cut off, and the message appears without debug.
    EXPECT_EQ(parse_body("OK ok1, label(" + std::string(256, 'x') + ")\n", &out), 198);
    EXPECT_NE(out.find("incorrectly specified"), std::string::npos) << out;
    // The action takes 1023 bytes and no more, which with the closing null makes 1024.
    EXPECT_EQ(parse_body("OK ok1, uaction(" + std::string(1023, 'x') + ")\n"), 0);
    EXPECT_EQ(parse_body("OK ok1, uaction(" + std::string(1024, 'x') + ")\n"), 198);
    // A view text leaves room for what HELP appends to it.
    ASSERT_EQ(parse_body("HELP h1, view(" + std::string(1016, 'x') + ")\n"), 0);
    // The added "##|_new" is 7 bytes long, so 1016 + 7 gives 1023, the longest action that fits.
    // With 1017 the sum is 1024 and the statement is refused. If the suffix changes length, these
    // two numbers move with it.
    EXPECT_EQ(std::string(def->bar[DLG_BTN_HELP].action), std::string(1016, 'x') + "##|_new");
    EXPECT_EQ(parse_body("HELP h1, view(" + std::string(1017, 'x') + ")\n"), 198);
}

// SYNCHRONOUS_ONLY ignores the words after it, unlike SCRIPT, LIST and PROGRAM, where extra words
// give 101. A page's title may be written as title() or label().
TEST_F(DialogLoader, FlagsAndPages)
{
    ASSERT_EQ(parse_body("SYNCHRONOUS_ONLY whatever follows\nMODAL\n"
                         "DIALOG main, title(\"Main page\") tabtitle(Main)\nBEGIN\nEND\n"
                         "DIALOG opts, label(\"Options\")\nBEGIN\nEND\n"),
              0);
    EXPECT_EQ(def->synchronous_only, 1);
    EXPECT_EQ(def->modal, 1);
    ASSERT_EQ(def->page_count, 2);
    EXPECT_STREQ(def->pages[0]->name, "main");
    EXPECT_STREQ(def->pages[0]->title, "Main page");
    EXPECT_STREQ(def->pages[0]->tabtitle, "Main");
    EXPECT_STREQ(def->pages[1]->title, "Options");
    // label is fetched only when title is empty, so both are refused.
    EXPECT_EQ(parse_body("DIALOG both, title(T) label(L)\nBEGIN\nEND\n"), 198);
    EXPECT_EQ(def->page_count, 0);
    // The pointer has to be null as well as the count zero: the fixture calls dlg_def_free on this
    // same record again, before the next parse or in TearDown.
    EXPECT_EQ(def->pages[0], nullptr);   // freed with the failed parse
}

// Script and program lines are stored without the blanks around them but otherwise as written,
// quotes included. List entries are taken further: the quotes around an entry are removed and an
// expression is replaced by its value. END closes a block even when it is indented.
TEST_F(DialogLoader, BlocksKeepTheirLines)
{
    ASSERT_EQ(parse_body("SCRIPT s1\n* a comment between header and BEGIN\nBEGIN\n"
                         "   main.x.enable   \n"
                         "INCLUDE notafile\n"
                         "  END\n"
                         "PROGRAM command\nBEGIN\n  put \"regress \"\n  varlist main.dv\nEND\n"
                         "LIST colours\nBEGIN\n\"Alpha\"\n  Beta gamma  \n`\"Delta\"'\nliteral Eps\nINCLUDE x\nEND\n"),
              0);
    // The counts are asserted, not just expected, because the lines after them index into the
    // arrays.
    ASSERT_EQ(def->script_count, 1);
    EXPECT_STREQ(def->scripts[0]->name, "s1");
    ASSERT_EQ(def->scripts[0]->count, 2);
    EXPECT_STREQ(def->scripts[0]->lines[0], "main.x.enable");
    EXPECT_STREQ(def->scripts[0]->lines[1], "INCLUDE notafile");   // no INCLUDE inside a script
    ASSERT_EQ(def->program_count, 1);
    ASSERT_EQ(def->programs[0]->count, 2);
    EXPECT_STREQ(def->programs[0]->lines[0], "put \"regress \"");
    EXPECT_STREQ(def->programs[0]->lines[1], "varlist main.dv");
    ASSERT_EQ(def->list_count, 1);
    ASSERT_EQ(def->lists[0]->count, 5);
    EXPECT_STREQ(def->lists[0]->entries[0], "Alpha");
    EXPECT_STREQ(def->lists[0]->entries[1], "Beta gamma");
    EXPECT_STREQ(def->lists[0]->entries[2], "Delta");
    EXPECT_STREQ(def->lists[0]->entries[3], "Eps");   // evaluated
    EXPECT_STREQ(def->lists[0]->entries[4], "INCLUDE x");   // no INCLUDE inside a list
}

// A block is added to the record when its END is read. One still open when the file ends is
// dropped without an error, so the parse returns 0 and the second page is missing from the count.
TEST_F(DialogLoader, AnOpenBlockAtTheEndIsIgnored)
{
    ASSERT_EQ(parse_body("DIALOG main\nBEGIN\nTEXT t1 10 10 100 .\nEND\nDIALOG second\nBEGIN\n"
                         "TEXT t2 10 10 100 .\n"),
              0);
    EXPECT_EQ(def->page_count, 1);
    ASSERT_EQ(parse_body("SCRIPT s\nBEGIN\nx\n"), 0);
    EXPECT_EQ(def->script_count, 0);
}

// Each limit is tried at its last good value and one past it. Too many items give 1001 and too
// long a line gives 1004. The 25 pages all share the name p, and the 500 controls the name t, so a
// repeated name is no failure at this stage.
TEST_F(DialogLoader, Limits)
{
    struct row {
        std::string body;
        int rc;
    };
    auto pages = [](int n) { return repeat("DIALOG p\nBEGIN\nEND\n", n); };
    // The rows that go over a count use lines of one byte, so that the length can't be what fails;
    // the rows that go over a length use a single line for the same reason.
    auto script = [](int lines, size_t width) {
        return "SCRIPT s\nBEGIN\n" + repeat(std::string(width, 'x') + "\n", lines) + "END\n";
    };
    auto program = [](int lines, size_t width) {
        return "PROGRAM p\nBEGIN\n" + repeat(std::string(width, 'x') + "\n", lines) + "END\n";
    };
    auto list = [](int entries, size_t width) {
        return "LIST l\nBEGIN\n" + repeat(std::string(width, 'x') + "\n", entries) + "END\n";
    };
    auto controls = [](int n) { return "DIALOG p\nBEGIN\n" + repeat("TEXT t 1 2 3 4\n", n) + "END\n"; };
    const row rows[] = {
        {pages(25), 0},          {pages(26), 1001},
        {script(400, 1023), 0},  {script(401, 1), 1001},   {script(1, 1024), 1004},
        {program(500, 5000), 0}, {program(501, 1), 1001},  {program(1, 5001), 1004},
        {list(150, 511), 0},     {list(151, 1), 1001},     {list(1, 512), 1004},
        {controls(500), 0},      {controls(501), 1001},
        // The line count is tested before the length.
        {"SCRIPT s\nBEGIN\n" + repeat("x\n", 400) + std::string(2000, 'y') + "\nEND\n", 1001},
    };
    // The largest body is about 2.5 MB (500 program lines of 5,000 bytes), so a failure prints its
    // first 40 bytes and the size.
    for (const row &r : rows)
        EXPECT_EQ(parse_body(r.body), r.rc) << r.body.substr(0, 40) << " (" << r.body.size() << " bytes)";
}

TEST_F(DialogLoader, ManyScriptsListsAndPrograms)
{
    auto blocks = [](const char *kw, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += std::string(kw) + " b" + std::to_string(i) + "\nBEGIN\nEND\n";
        return s;
    };
    // Lists have a lower limit, 300, than scripts with 1,000.
    EXPECT_EQ(parse_body(blocks("LIST", 300)), 0);
    EXPECT_EQ(def->list_count, 300);
    EXPECT_EQ(parse_body(blocks("LIST", 301)), 1001);
    EXPECT_EQ(parse_body(blocks("SCRIPT", 1000)), 0);
    // The first 1001 is the number of blocks and the second the return code; that they are equal
    // is chance.
    EXPECT_EQ(parse_body(blocks("SCRIPT", 1001)), 1001);
    EXPECT_EQ(parse_body(blocks("PROGRAM", 1001)), 1001);
}

// An included file is read as if its lines stood in place of the INCLUDE. The control from common
// lands between t1 and t3, and its DEFINE is still known when t3 is read after the include has
// ended.
TEST_F(DialogLoader, IncludeAddsToThePageOrProgramItSitsIn)
{
    idlg_file("common", "TEXT t2 10 30 100 .\nDEFINE inc_y 50\n");
    idlg_file("pgmpart", "put \"from include\"\n");
    idlg_file("top", "OK ok1\n");
    ASSERT_EQ(parse_body("INCLUDE top\nDIALOG main\nBEGIN\nTEXT t1 10 10 100 .\nINCLUDE common\n"
                         "TEXT t3 10 inc_y 100 .\nEND\n"
                         "PROGRAM command\nBEGIN\nput \"a\"\nINCLUDE pgmpart\nput \"b\"\nEND\n"),
              0);
    EXPECT_TRUE(def->bar_seen[DLG_BTN_OK]);
    ASSERT_EQ(def->pages[0]->count, 3);
    EXPECT_STREQ(dlg_control_name(&def->pages[0]->controls[1]), "t2");
    EXPECT_EQ(dlg_control_pos(&def->pages[0]->controls[2])->y, 50);
    ASSERT_EQ(def->programs[0]->count, 3);
    EXPECT_STREQ(def->programs[0]->lines[1], "put \"from include\"");
    // Each reader is closed when its file ends, so none may be left after the parse.
    EXPECT_EQ(def->reader_count, 0);
}

// The open block belongs to the parse and not to the file it began in: head ends with its page
// open, and the END in the main file closes it. Both controls land on the one page.
TEST_F(DialogLoader, ABlockMayEndInAnotherFile)
{
    idlg_file("head", "DIALOG main\nBEGIN\nTEXT t1 10 10 100 .\n");
    ASSERT_EQ(parse_body("INCLUDE head\nTEXT t2 10 10 100 .\nEND\n"), 0);
    ASSERT_EQ(def->page_count, 1);
    EXPECT_EQ(def->pages[0]->count, 2);
}

TEST_F(DialogLoader, TenOpenFilesAtMost)
{
    // inc1 includes inc2 ... each one more file open: the definition and
    // nine includes make ten; the tenth nested INCLUDE would make eleven.
    auto chain = [&](int depth) {
        // Each file holds a single INCLUDE of the next, and the last one holds MODAL, so
        // def->modal shows that the innermost file was really reached.
        for (int i = 1; i <= depth; ++i)
            idlg_file("inc" + std::to_string(i),
                      i < depth ? "INCLUDE inc" + std::to_string(i + 1) + "\n" : "MODAL\n");
    };
    chain(9);
    std::string out;
    EXPECT_EQ(parse_body("INCLUDE inc1\n", &out), 0) << out;
    EXPECT_EQ(def->modal, 1);
    // Writes the files again, so that inc9 now includes inc10 where it held MODAL before.
    chain(10);
    EXPECT_EQ(parse_body("INCLUDE inc1\n", &out), 1000);
    EXPECT_NE(out.find("system limit exceeded"), std::string::npos) << out;
    // The failure comes with the whole chain open, and all of its readers have to be closed on the
    // way out.
    EXPECT_EQ(def->reader_count, 0);
}

// A bad name is refused with 198 before it can count as a missing file, which would be 601. The
// limit of 32 characters is the one from the name test.
TEST_F(DialogLoader, IncludeNamesAreReported)
{
    struct row {
        std::string stmt;
        int rc;
        const char *msg;
    };
    const row rows[] = {
        {"INCLUDE", 198, "nothing found where name expected"},
        {"INCLUDE a.b", 198, "invalid name"},
        {"INCLUDE " + std::string(33, 'n'), 198, "invalid name"},
    };
    for (const row &r : rows) {
        std::string out;
        EXPECT_EQ(parse_body(r.stmt + "\n", &out), r.rc) << r.stmt;
        EXPECT_NE(out.find(r.msg), std::string::npos) << r.stmt << ": " << out;
    }
}

TEST_F(DialogLoader, DefineAndPositions)
{
    ASSERT_EQ(parse_body("DIALOG main\nBEGIN\n"
                         "DEFINE wide 200\n"
                         "TEXT a 10 20 wide .\n"
                         "TEXT b @ +15 -50 @\n"
                         "DEFINE bx @x\nDEFINE by @y\nDEFINE bw @xsize\nDEFINE bw3 @xs\nDEFINE bh @cy\n"
                         "DEFINE again wide\nDEFINE lit hello\n"
                         "TEXT c bx by again 7\n"
                         "END\n"),
              0);
    // Worked through: "b" takes x from "a" (10), y is 20 + 15 = 35, cx is 200 - 50 = 150, and cy
    // stays unset. The DEFINEs then read the position of "b", so bx is 10 and by is 35, while
    // again leads through wide to 200.
    const dlg_pos want[3] = {{10, 20, 200, DLG_POS_UNSET}, {10, 35, 150, DLG_POS_UNSET}, {10, 35, 200, 7}};
    for (int i = 0; i < 3; ++i) {
        const dlg_pos *p = dlg_control_pos(&def->pages[0]->controls[i]);
        EXPECT_EQ(p->x, want[i].x) << i;
        EXPECT_EQ(p->y, want[i].y) << i;
        EXPECT_EQ(p->cx, want[i].cx) << i;
        EXPECT_EQ(p->cy, want[i].cy) << i;
    }
    // The last position is kept in the shared dlg_loader and not in def, so it outlives the parse.
    // The fixture sets it to zeros before each test for that reason.
    EXPECT_EQ(dlg_loader.last_pos.cy, 7);
    EXPECT_EQ(def->define_obj, nullptr);   // released after the parse
}

TEST_F(DialogLoader, DefineValuesFromTheLastPosition)
{
    // What a DEFINE stores is seen through a position that names it.
    struct row {
        const char *value;
        int32_t x;
    };
    // The four numbers of the first control differ, so the result tells which field was read.
    // Shortened words such as @xs and @ysiz are accepted, but a longer or unknown one is not. An x
    // of -1 marks the rows that must fail.
    const row rows[] = {
        {"@x", 20},   {"@y", 30},     {"@cx", 40},     {"@xs", 40},   {"@xsize", 40},
        {"@cy", 50},  {"@ysiz", 50},  {"33", 33},      {"@xsizes", -1}, {"@x2", -1},
    };
    for (const row &r : rows) {
        const int rc = parse_body(std::string("DIALOG main\nBEGIN\nTEXT a 20 30 40 50\nDEFINE v ") + r.value +
                                  "\nTEXT b v 1 1 1\nEND\n");
        if (r.x < 0) {
            EXPECT_EQ(rc, 198) << r.value;   // the token itself, which is no integer
            continue;
        }
        ASSERT_EQ(rc, 0) << r.value;
        EXPECT_EQ(dlg_control_pos(&def->pages[0]->controls[1])->x, r.x) << r.value;
    }
}

// The interpreter's own context is in the middle of a command when a dialog is loaded, so the
// loader must hand it back unchanged, or the rest of that command would be lost. This is checked
// after a good parse and after a failing one, since the error path has to restore it too.
TEST_F(DialogLoader, ParseContextIsPutBack)
{
    char line[] = "regress y x, robust";
    parse_ctx_point(&interp.parse, line);
    tok_next(&interp.parse, TOK_SEP_COMMAND);
    // A copy by value, because interp.parse itself is what the loader might change.
    const parse_ctx before = interp.parse;
    ASSERT_EQ(parse_body("DIALOG main\nBEGIN\nTEXT t 1 2 3 4, label(x)\nEND\n"), 0);
    EXPECT_EQ(interp.parse.position, before.position);
    EXPECT_STREQ(interp.parse.token, "regress");
    EXPECT_EQ(parse_body("DIALOG main\nBEGIN\nTEXT t 1 2 3 4, bogus\nEND\n"), 198);
    EXPECT_EQ(interp.parse.position, before.position);
    EXPECT_STREQ(interp.parse.token, "regress");
}

// The title shows that the inline comment and the /// continuation were both resolved before the
// statement was split. The count of 1 shows that the starred line made no control and that the
// trailing comment was not taken for part of the position.
TEST_F(DialogLoader, CommentsAndContinuationsAsForDoFiles)
{
    ASSERT_EQ(parse_body("// a line comment\n/* a block\n comment */\n"
                         "DIALOG main /* inline */ , ///\n   title(\"Joined\")\nBEGIN\n"
                         "   * an indented comment\n"
                         "TEXT t 1 2 3 4 // trailing\n"
                         "END\n"),
              0);
    EXPECT_STREQ(def->pages[0]->title, "Joined");
    EXPECT_EQ(def->pages[0]->count, 1);
}

TEST_F(DialogLoader, DebugEchoesEveryLine)
{
    dlg_file("t", "VERSION 14\nPOSITION 1 2 3 4\n");
    std::string out;
    ASSERT_EQ(parse("t", &out, true), 0);
    // Compared as a whole, so the prefix, the order and the absence of other output are all fixed.
    EXPECT_EQ(out, "- VERSION 14\n- POSITION 1 2 3 4\n");
}

// The echo follows the order of reading: the INCLUDE statement, then the lines of the included
// file, then the rest of the outer one.
TEST_F(DialogLoader, DebugEchoesIncludedLinesWhereTheyAreRead)
{
    idlg_file("part", "MODAL\n");
    dlg_file("t", "VERSION 14\nINCLUDE part\nPOSITION 1 2 3 4\n");
    std::string out;
    ASSERT_EQ(parse("t", &out, true), 0);
    EXPECT_EQ(out, "- VERSION 14\n- INCLUDE part\n- MODAL\n- POSITION 1 2 3 4\n");
}

TEST_F(DialogLoader, MissingDefinition)
{
    EXPECT_EQ(parse("nosuch"), 601);
}

TEST_F(DialogLoader, LineTooLongIsAFailure)
{
    // A line longer than the interpreter's line buffer is no end of file.
    std::string out;
    // The length is taken from the interpreter's present buffer size, so the line is too long
    // whatever that size is. If the reader took this for the end of the file, the open script
    // would be dropped and the result would be 0, as in AnOpenBlockAtTheEndIsIgnored.
    EXPECT_EQ(parse_body("SCRIPT s\nBEGIN\n" + std::string(interp.line_cap + 10, 'x') + "\nEND\n", &out), 1000);
    EXPECT_NE(out.find("input too long"), std::string::npos) << out;
}
