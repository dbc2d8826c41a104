/*
 * Drives the error printers through tables of cases, each run with an err_capture in scope, and
 * compares the captured text and usually the returned code with literals. The two are checked
 * apart because a printer may return a code other than the one it was given, or return one and
 * print nothing. What is shown also depends on global state: the quiet level, the by-loop and
 * by-group flags in interp, and matsize in ksettings. Tests set these just before the call, and a
 * value left behind would change what later tests see. Texts are compared after rendering, so line
 * breaks, indents and blanks all count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/programs/store/error_cmd.h"
#include "kernel/interp/core/interp_state.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// An entry is compared as stored, before any formatting, so a %s in the text is a literal part of
// the expected value.
struct entry_case {
    int index;
    const char *text;
};

TEST(ErrMsgList, EntriesByIndex)
{
    // The index is the only key, so the cases pin positions as well as words. An entry inserted
    // ahead of 25 would move "%s not allowed" to 26 and fail the cases from there on. Entries
    // without a final newline are single words or phrases, not whole lines.
    const entry_case cases[] = {
        {0, "not possible on xp data\n"},
        {4, "syntax"},
        {6, "%format"},
        {25, "%s not allowed\n"},
        {26, "%s required\n"},
        {27, ""},
        {39, ""},
        {40, "name"},
        {45, ""},
        {46, "unrecognized command\n"},
        {49, "file specification"},
        {56, ""},
        {57, "repeated categorical variable in term\n"},
        {65, "'%s' found where %s expected\n"},
        {68, ""},
        {71, "number"},
        {72, "nothing"},
        {73, "nothing"},      // past the end: the last entry
        {1000, "nothing"},
    };
    for (const auto &c : cases) EXPECT_STREQ(err_msg_entry(c.index), c.text) << "entry " << c.index;
}

// The code passed in and the code returned are separate fields because err_report maps some of
// them: 6101 comes back as 101, and 2000 as 0.
struct report_case {
    int code;
    const char *text;
    int returns;
};

TEST(ErrReport, StandardMessages)
{
    // Codes such as 100 and 110 print nothing yet are returned unchanged. The high codes select a
    // wording and return a more general code: 6101, 6104 and 6106 give 101, 7196 gives 180, 7197
    // and 7198 give 198, and 8001 to 8003 give 0. Of the two observation counts, 2000 returns 0
    // while 2001 returns itself. Case 120 also shows that a percent sign in a message is printed
    // as it stands.
    const report_case cases[] = {
        {0, "", 0},
        {110, "", 110},
        {100, "", 100},
        {9202, "", 9202},
        {601, "", 601},   // file messages come from the file layer
        {950, "", 950},   // out-of-memory texts come from the routine that ran out
        {3, "no dataset in use\n", 3},
        {4, "no; data in memory would be lost\n", 4},
        {102, "too few variables specified\n", 102},
        {103, "too many variables specified\n", 103},
        {107, "not possible with numeric variable\n", 107},
        {111, "no variables defined\n", 111},
        {120, "invalid %format\n", 120},
        {125, "invalid numlist has elements outside of allowed range\n", 125},
        {131, "not possible with test\n", 131},
        {134, "too many values\n", 134},
        {140, "repeated categorical variable in term\n", 140},
        {145, "term contains more than 8 variables\n", 145},
        {197, "invalid syntax\n", 197},
        {198, "invalid syntax\n", 198},
        {199, "unrecognized command\n", 199},
        {301, "last estimates not found\n", 301},
        {302, "last test not found\n", 302},
        {305, "ml model not found\n", 305},
        {611, "record too long\n", 611},
        {614, "dictionary invalid\n", 614},
        {1001, "too many values\n", 1001},
        {1002, "too many by variables\n", 1002},
        {2000, "no observations\n", 0},
        {2001, "insufficient observations\n", 2001},
        {3000, "Kavu compile-time error\n", 3000},
        {3500, "Kavu run-time error\n", 3500},
        {913,
         "op. sys. refuses to provide sufficient memory;\n"
         "    op. sys. provided base request, but then refused to provide\n"
         "    sufficient memory for matsize\n",
         913},
        {4024,
         "creators new, clone, clone1, copy, and reference may not be combined\n"
         " with super\n",
         4024},
        {6101, "time-series operators not allowed\n", 101},
        {6104, "factor-variable and time-series operators not allowed\n", 101},
        {6106, "iweights not allowed with robust\n", 101},
        {7196, "invalid attempt to modify label\n", 180},
        {7197, "invalid file specification\n", 198},
        {7198, "multiple by's not allowed\n", 198},
        {8001, "irrelevant under Windows\n", 0},
        {8002, "request ignored because of batch mode\n", 0},
        {8003, "request ignored because this feature has been disabled by your site\n", 0},
    };
    // The capture is made inside the loop, so the text of one code cannot run into the next.
    for (const auto &c : cases) {
        err_capture cap;
        EXPECT_EQ(err_report(c.code), c.returns) << "code " << c.code;
        EXPECT_EQ(cap.text(), c.text) << "code " << c.code;
    }
}

TEST(ErrReport, LinkDirectivesTakeEffect)
{
    err_capture cap;
    EXPECT_EQ(err_report(2), 2);
    // The expected text holds no braces, so a directive printed raw instead of rendered would fail
    // here.
    EXPECT_EQ(cap.text(), "connection timed out -- see help r(2) for troubleshooting\n");
}

// The setting is not touched here, so the note appears only if matsize is still below 11,000 when
// this runs.
TEST(ErrReport, MatsizeNoteUnderTheDefaultSetting)
{
    err_capture cap;
    EXPECT_EQ(err_report(146), 146);
    std::string t = cap.text();
    // A search from the right limited to position 0 can match only at the start, so this asks
    // whether the text begins with the line. The paragraph after it is looked for anywhere.
    EXPECT_EQ(t.rfind("too many variables or values (matsize too small)\n", 0), 0u) << t;
    EXPECT_NE(t.find("You can increase matsize using the set matsize command; see help matsize."),
              std::string::npos)
        << t;
}

TEST(ErrReport, MatsizeNotesFollowTheSetting)
{
    // Between here and the restore there are only EXPECT checks. A failing ASSERT would leave the
    // test at once and hand the changed matsize to the tests that follow.
    const int32_t saved = ksettings.matsize;
    ksettings.matsize = 500;
    {
        err_capture cap;
        EXPECT_EQ(err_report(908), 908);
        EXPECT_NE(cap.text().find("matsize; it is currently 500.  Use set matsize; see help matsize."),
                  std::string::npos)
            << cap.text();
    }
    // The boundary value itself already counts as large: the paragraph goes, and so do the words
    // "(matsize too small)" in the first line.
    ksettings.matsize = 11000;
    {
        // From 11,000 on no paragraph follows the first line.
        err_capture cap;
        EXPECT_EQ(err_report(146), 146);
        EXPECT_EQ(cap.text(), "too many variables or values\n");
    }
    ksettings.matsize = saved;
}

TEST(ErrReport, LimitNotesAreParagraphs)
{
    // The whole paragraph is compared, including the four-blank indent, the empty lines between
    // paragraphs and the place of each line break, so rewrapping a message means changing it here
    // too.
    const report_case cases[] = {
        {900,
         "no room to add more variables\n"
         "    Up to 5,000 variables are currently allowed, although you could reset the\n"
         "    maximum using set maxvar; see help memory.\n",
         900},
        {907,
         "maxvar too small\n"
         "    You have attempted to use an interaction with too many levels or\n"
         "    attempted to fit a model with too many variables.  You need to increase\n"
         "    maxvar; it is currently 5000.  Use set maxvar; see help maxvar.\n"
         "\n"
         "    If you are using factor variables and included an interaction that has\n"
         "    lots of missing cells, either increase maxvar or set emptycells drop to\n"
         "    reduce the required matrix size; see help set emptycells.\n"
         "\n"
         "    If you are using factor variables, you might have accidentally treated a\n"
         "    continuous variable as a categorical, resulting in lots of categories.\n"
         "    Use the c. operator on such variables.\n",
         907},
    };
    for (const auto &c : cases) {
        err_capture cap;
        EXPECT_EQ(err_report(c.code), c.returns);
        EXPECT_EQ(cap.text(), c.text) << "code " << c.code;
    }
}

// Under "set output inform" (quiet level 2) text-level output is hidden and
// error-level output shows, which tells the two levels apart.
TEST(ErrReport, CountsAndNotesPrintAtTheTextLevelWhereTheyShould)
{
    struct level_case {
        int code;
        bool by_loop;
        const char *shown;
    };
    // Codes 2000 and 2001 show normally but vanish in a by loop, which means they drop from the
    // error level to the text level there. Code 198 stays visible in the loop, so the flag does
    // not lower every message. Code 8002 is hidden even outside a loop, although it does have a
    // text at the normal quiet level.
    const level_case cases[] = {
        {2000, false, "no observations\n"},
        {2000, true, ""},
        {2001, false, "insufficient observations\n"},
        {2001, true, ""},
        {8002, false, ""},
        {198, true, "invalid syntax\n"},
    };
    for (const auto &c : cases) {
        err_capture cap;
        interp.quiet_level = 2;
        interp.by_recall_running = c.by_loop;
        err_report(c.code);
        // Cleared before the check, so the flag does not reach the next case or a later test.
        interp.by_recall_running = 0;
        EXPECT_EQ(cap.text(), c.shown) << c.code << (c.by_loop ? " in a by loop" : "");
    }
}

TEST(ErrReport, OutputLevelIsRestoredAndQuietHidesText)
{
    {
        err_capture cap;
        // The value has to differ from 3, the error level, or a restored level could not be told
        // from one left behind.
        interp.output_level = 1;
        err_report(198);
        EXPECT_EQ(interp.output_level, 1);
        // These printers leave the error level behind.
        err_invalid("x");
        EXPECT_EQ(interp.output_level, 3);
    }
    {
        err_capture cap;
        // Level 5 hides error-level output as well, but the codes are still returned and mapped:
        // 6102 gives 101 with nothing printed.
        interp.quiet_level = 5;
        EXPECT_EQ(err_report(198), 198);
        EXPECT_EQ(err_report(6102), 101);
        EXPECT_EQ(cap.text(), "");
    }
}

TEST(ErrPrinters, NamesMacrosAndVariables)
{
    struct name_case {
        int kind;
        const char *name;
        const char *text;
        int returns;
    };
    // The kind picks both the wording and the code. A null name drops the name together with the
    // blank after it, and kind 9 prints nothing and returns 9202.
    const name_case cases[] = {
        {1, "1x", "1x invalid name\n", 198},
        {1, nullptr, "invalid name\n", 198},
        {2, "a-b", "a-b invalid varname\n", 198},
        {3, "myprog", "myprog already defined\n", 110},
        {4, "ab", "ab ambiguous abbreviation\n", 111},
        {5, "price", "price not found\n", 111},
        {6, "lbl", "lbl not labeled\n", 182},
        {6, nullptr, "not labeled\n", 182},
        {9, "x", "", 9202},
    };
    for (const auto &c : cases) {
        err_capture cap;
        EXPECT_EQ(err_name_msg(c.kind, c.name), c.returns) << "kind " << c.kind;
        EXPECT_EQ(cap.text(), c.text) << "kind " << c.kind;
    }

    struct call_case {
        int (*call)(const char *);
        const char *arg;
        const char *text;
        int returns;
    };
    // A leading underscore marks a local macro and is removed for display: "_mylocal" is shown as
    // `mylocal'. A name without one is reported as global, with a dollar sign in front.
    const call_case calls[] = {
        {err_macro_not_found, "_mylocal", "local macro `mylocal' not found\n", 111},
        {err_macro_not_found, "myglobal", "global macro $myglobal not found\n", 111},
        {err_variable_not_found, "price", "variable price not found\n", 111},
        {err_not_found, "thing", "thing not found\n", 111},
        {err_equation_not_found, "eq1", "equation eq1 not found\n", 303},
        {err_equation_not_found, nullptr, "equation not found\n", 303},
        {err_on_or_off, "generate()", "generate() required\n", 100},
        // Typed text is shown as it is, braces included.
        {err_not_found, "{bf:x}", "{bf:x} not found\n", 111},
    };
    for (const auto &c : calls) {
        err_capture cap;
        EXPECT_EQ(c.call(c.arg), c.returns) << (c.arg ? c.arg : "(null)");
        EXPECT_EQ(cap.text(), c.text) << (c.arg ? c.arg : "(null)");
    }
}

TEST(ErrPrinters, PrefixEndsShortTextsWithAColon)
{
    // These lengths sit on either side of the limit. With 29 bytes the prefix takes a colon and
    // two blanks and the message follows on the same line; with 30 it gets a line of its own and
    // no colon.
    std::string t29(29, 'a'), t30(30, 'a');
    {
        err_capture cap;
        err_prefix(t29.c_str());
        err_report(198);
        EXPECT_EQ(cap.text(), t29 + ":  invalid syntax\n");
    }
    {
        err_capture cap;
        err_prefix(t30.c_str());
        err_report(198);
        EXPECT_EQ(cap.text(), t30 + "\ninvalid syntax\n");
    }
    {
        err_capture cap;
        // A null prefix prints nothing but still switches the output to the error level.
        err_prefix(nullptr);
        EXPECT_EQ(interp.output_level, 3);
        EXPECT_EQ(cap.text(), "");
    }
}

TEST(ErrPrinters, ReportWithPrefixIsOneParagraph)
{
    {
        // Here the colon is followed by one blank, not the two that err_prefix writes, and an
        // empty prefix leaves out the colon too.
        err_capture cap;
        EXPECT_EQ(err_report_with_prefix("d_control", 4012, true), 4012);
        EXPECT_EQ(cap.text(), "d_control: name not found\n");
    }
    {
        err_capture cap;
        EXPECT_EQ(err_report_with_prefix("", 198, true), 198);
        EXPECT_EQ(cap.text(), "invalid syntax\n");
    }
    EXPECT_EQ(interp.err_kmcl_header, 1);
}

TEST(ErrPrinters, NumlistMessages)
{
    // Every code has a wording for a list and one for a single number; for 124 the two are the
    // same.
    struct numlist_case {
        int code;
        const char *list;
        const char *single;
    };
    const numlist_case cases[] = {
        {121, "invalid numlist\n", "invalid number\n"},
        {122, "invalid numlist has too few elements\n", "number required\n"},
        {123, "invalid numlist has too many elements\n", "single number required\n"},
        {124, "invalid numlist has elements out of order\n", "invalid numlist has elements out of order\n"},
        {125, "invalid numlist has elements outside of allowed range\n", "invalid number, outside of allowed range\n"},
        {126, "invalid numlist has noninteger elements\n", "invalid number, noninteger value\n"},
        {127, "invalid numlist has missing values\n", "invalid number, missing not allowed\n"},
    };
    for (const auto &c : cases) {
        for (bool single : {false, true}) {
            err_capture cap;
            EXPECT_EQ(numlist_error(c.code, single), c.code);
            EXPECT_EQ(cap.text(), single ? c.single : c.list) << c.code;
        }
    }
    // 120 and 128 lie just outside the range 121 to 127. A return of 0 with no output tells the
    // caller that the code was not a numlist error, even though err_report has a text for 120.
    for (int code : {120, 128, 0}) {
        err_capture cap;
        EXPECT_EQ(numlist_error(code, false), 0);
        EXPECT_EQ(cap.text(), "");
    }
}

TEST(ErrPrinters, FoundWhereExpected)
{
    // The flags qt and qw ask for quotes around the text and around what was expected. They have
    // no effect on an empty or null value, which is shown as a bare "nothing".
    struct few_case {
        const char *text;
        bool qt;
        const char *what;
        bool qw;
        const char *shown;
    };
    const few_case cases[] = {
        {"abc", true, "varlist", false, "'abc' found where varlist expected\n"},
        {"abc", true, "varlist", true, "'abc' found where 'varlist' expected\n"},
        {"", true, "", true, "nothing found where nothing expected\n"},
        {nullptr, true, "number", false, "nothing found where number expected\n"},
        // 25 bytes: the first 19, "..." and the last 3.
        {"abcdefghijklmnopqrstuvwxy", true, "x", false, "'abcdefghijklmnopqrs...wxy' found where x expected\n"},
        // 20 bytes are shown whole.
        {"abcdefghijklmnopqrst", true, "x", false, "'abcdefghijklmnopqrst' found where x expected\n"},
        // Typed text never becomes a directive.
        {"{hline}", true, "x", false, "'{hline}' found where x expected\n"},
        {"{bf:x}", true, "{y}", true, "'{bf:x}' found where '{y}' expected\n"},
    };
    for (const auto &c : cases) {
        err_capture cap;
        EXPECT_EQ(err_found_where_expected(c.text, c.qt, c.what, c.qw), 198);
        EXPECT_EQ(cap.text(), c.shown) << (c.text ? c.text : "(null)");
    }
}

TEST(ErrorCommand, CodesFromValues)
{
    struct value_case {
        double value;
        int returns;
        const char *text;
    };
    // Values are rounded to the nearest code, so 0.4 gives 0 and 197.5 gives 198. Negative values,
    // values above 100000 and missing ones all become 100000 with no text. Unlike err_report, this
    // call returns 6101 and 2000 unchanged, prints "insufficient memory" for 950, and prints
    // "invalid syntax" for 100 and 111.
    const value_case cases[] = {
        {0, 0, ""},
        {0.4, 0, ""},
        {198.4, 198, "invalid syntax\n"},
        {197.5, 198, "invalid syntax\n"},
        {-3, 100000, ""},
        {1e12, 100000, ""},
        {100001, 100000, ""},
        {0x1p1023, 100000, ""},       // "."
        {std::nan(""), 100000, ""},
        {111, 111, "invalid syntax\n"},
        {100, 100, "invalid syntax\n"},
        {106, 106, "type mismatch\n"},
        {180, 180, "invalid attempt to modify label\n"},
        {182, 182, "not labeled\n"},
        {303, 303, "equation not found\n"},
        {950, 950, "insufficient memory\n"},
        {6101, 6101, "time-series operators not allowed\n"},
        {2000, 2000, "no observations\n"},
        {2001, 2001, "insufficient observations\n"},
        {459, 459, "something that should be true of your data is not\n"},
        {4, 4, "no; data in memory would be lost\n"},
    };
    for (const auto &c : cases) {
        err_capture cap;
        EXPECT_EQ(error_code_msg(c.value), c.returns) << c.value;
        EXPECT_EQ(cap.text(), c.text) << c.value;
    }
}

TEST(ErrorCommand, ByGroupEndsTheProgramSuccessfully)
{
    for (int code : {2000, 2001}) {
        err_capture cap;
        interp.program_by_group = 1;
        // Cleared first, so that the 1 found afterwards can only come from the call. In a by group
        // the message is still printed, but the code becomes 0 and an exit is requested, whereas
        // outside one 2000 and 2001 are returned as they are.
        interp.exit_request = 0;
        EXPECT_EQ(error_code_msg(code), 0);
        EXPECT_EQ(interp.exit_request, 1);
        EXPECT_EQ(cap.text(), code == 2000 ? "no observations\n" : "insufficient observations\n");
        // Both flags are put back so that later calls are not taken for part of a by group or of a
        // program about to exit.
        interp.program_by_group = 0;
        interp.exit_request = 0;
    }
}

}  // namespace
