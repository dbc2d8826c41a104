// Dialog-language arguments: the text forms on a text of their own and on
// the command line, the quoted word list and its formatting, and the
// numeric forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/missing_values.h"
#include "tests/unit/dialogs/dlg_tree_fixture.h"

namespace {

constexpr double MISSING = 0x1p1023;

class DialogArguments : public dlg_tree_test {
protected:
    void SetUp() override
    {
        dlg_tree_test::SetUp();
        ret_clear();
        ret_set_scalar("N", 74, RESULT_VISIBLE);
        ret_set_macro("cmd", "summarize", RESULT_VISIBLE);
        ASSERT_EQ(mac_store("dlgword", "from a global"), 0);
        ASSERT_EQ(mac_store("dlgnum", "12.5"), 0);
        ASSERT_EQ(mac_store("_dlgloc", "a local"), 0);
        // A boolean property of the dialog, still missing, and a string one.
        flag = add_object(dialog, "flag", "d_boolean");
        ASSERT_NE(flag, nullptr);
        ASSERT_EQ(cls_set_double(cls_member(flag, "value"), MISSING), 0);
        cls_item *s = add_object(dialog, "word", "d_string");
        ASSERT_EQ(cls_set_string(cls_member(s, "value"), "42"), 0);
        // Names are resolved in the dialog of the running control.
        ck = control("ck", "d_checkbox");
        cls.context = ck;
    }
    void TearDown() override
    {
        mac_store("dlgword", "");
        mac_store("dlgnum", "");
        mac_store("_dlgloc", "");
        ret_clear();
        dlg_tree_test::TearDown();
    }
    cls_item *flag = nullptr;
    cls_item *ck = nullptr;
};

TEST_F(DialogArguments, TextOnItsOwn)
{
    const struct {
        const char *text;
        const char *want;
    } cases[] = {
        {"r(N)", "74"},
        {"r(N) ", "r(N) "},   // the last character is not ")": the text itself
        {"r(cmd)", "summarize"},
        {"global dlgword", "from a global"},
        {"global _dlgloc", "a local"},   // a local of the current level
        {"global", ""},
        {"class flag.value", ""},         // missing gives nothing
        {"class word.value", "42"},
        {"class nosuch.value", ""},
        {"resource NOSUCH_KEY", "NOSUCH_KEY"},
        {"resource ui_ex NOSUCH_KEY", "NOSUCH_KEY"},
        {"two words", "two words"},
        {"literal two words", "two"},
        {"literal \"quoted words\" more", "quoted words"},
    };
    char out[DLG_TEXT_SIZE];
    for (const auto &c : cases)
        EXPECT_STREQ(dlg_arg_text(c.text, out), c.want) << c.text;
    ASSERT_EQ(cls_set_double(cls_member(flag, "value"), 1), 0);
    EXPECT_STREQ(dlg_arg_text("class flag.value", out), "1");
}

TEST_F(DialogArguments, CharacteristicsWithoutMessages)
{
    ASSERT_EQ(char_set("_dta", "note1", "a note"), 0);
    const struct {
        const char *text;
        const char *want;
    } cases[] = {
        {"char _dta[note1]", "a note"},
        {"char _dta[nosuch]", ""},
        {"char nosuchvar[note1]", ""},   // no such variable
        {"char _dta[", ""},
        {"char", ""},
    };
    char out[DLG_TEXT_SIZE];
    for (const auto &c : cases) {
        err_capture cap;
        EXPECT_STREQ(dlg_arg_text(c.text, out), c.want) << c.text;
        EXPECT_EQ(cap.text(), "") << c.text;
        parse_over line(std::string(c.text) + " rest");
        dlg_arg_value(c.text, out);
        EXPECT_STREQ(out, c.want) << c.text;
        EXPECT_EQ(cap.text(), "") << c.text;
    }
    EXPECT_EQ(interp.quiet_level, 0);
    char_drop_all("_dta");
}

TEST_F(DialogArguments, ValueFromTheCommandLine)
{
    const struct {
        const char *line;
        const char *fallback;
        const char *want;
        const char *rest;   // what the command line still holds
    } cases[] = {
        {"r(N)", "r(N)", "74", "r(N)"},   // a result reference does not move the position
        {"global dlgword more", "global", "from a global", " more"},
        {"global _dlgloc", "global", "a local", ""},
        {"class word.value, x", "class", "42", ", x"},
        {"literal -5 x", "literal", "-", "5 x"},   // "-" is a separator of the full set
        {"literal \"a b\" c", "literal", "a b", " c"},
        {"plain words here", "plain words here", "plain words here", " words here"},
        {"\"quoted\" rest", "\"quoted\" rest", "quoted\" rest", " rest"},
    };
    char out[DLG_TEXT_SIZE];
    for (const auto &c : cases) {
        parse_over line(c.line);
        dlg_arg_value(c.fallback, out);
        EXPECT_STREQ(out, c.want) << c.line;
        EXPECT_EQ(line.rest(), c.rest) << c.line;
    }
}

TEST_F(DialogArguments, QuotedWordList)
{
    char out[DLG_TEXT_SIZE];
    {
        parse_over line("plain \"two words\"");
        EXPECT_STREQ(dlg_quote_args(out), "`\"plain\"' `\"two words\"'");
    }
    {
        // Each word is evaluated on its own; the full separator set splits
        // an unquoted result reference.
        parse_over line("\"r(N)\" \"global dlgword\" r(N)");
        EXPECT_STREQ(dlg_quote_args(out), "`\"74\"' `\"from a global\"' `\"r\"' `\"(\"' `\"N\"' `\")\"'");
    }
    {
        parse_over line("");
        EXPECT_STREQ(dlg_quote_args(out), "");
    }
    {
        // A word that would pass the buffer is left out; a later short one
        // still comes.
        const std::string big(3000, 'x');
        parse_over line("\"" + big + "\" \"" + big + "\" last");
        const std::string want = "`\"" + big + "\"' `\"last\"'";
        EXPECT_EQ(dlg_quote_args(out), want);
    }
}

TEST_F(DialogArguments, FormattedString)
{
    char out[DLG_TEXT_SIZE];
    parse_over line("\"{0} has {1} observations\" \"r(cmd)\" \"r(N)\"");
    EXPECT_STREQ(dlg_format_string(out), "summarize has 74 observations");
    // A pattern the formatter cannot read (not UTF-8): a note under set
    // debug only.
    for (const uint8_t debug : {0, 1}) {
        interp.debug = debug;
        parse_over bad("\"\xff {0}\" word");
        err_capture cap;
        dlg_format_string(out);
        EXPECT_EQ(cap.text(), debug ? "Error getting formatted string\n" : "") << (int)debug;
    }
    interp.debug = 0;
}

TEST_F(DialogArguments, NumbersFromTheCommandLine)
{
    const struct {
        const char *line;
        double want;
        const char *text;
        const char *rest;
    } cases[] = {
        {"r(N)", 74, "", "r(N)"},
        {"r(cmd)", MISSING, "", "r(cmd)"},        // only a numeric result counts
        {"e(N)", MISSING, "", "e(N)"},
        {"x(N)", MISSING, "", "x(N)"},
        {"c(pi)", M_PI, "", "c(pi)"},
        {"global dlgnum", 12.5, "12.5", ""},
        {"global dlgword", MISSING, "", ""},      // letters give missing and no text
        {"global nosuch", MISSING, "", ""},
        {"-5 more", -5, "-5", " more"},           // the sign stays with the number
        {"literal -2.5", -2.5, "-2.5", ""},
        {"literal abc", MISSING, "", ""},
        {".b", missing_double(2), ".b", ""},
        {"1e3", 1000, "1e3", ""},
        {"class word.value", 42, "42", ""},
        {"class flag.value", MISSING, "", ""},
        {"class nosuch", MISSING, "", ""},
        {"\"5\"", MISSING, "", ""},
        {"", MISSING, "", ""},
    };
    char text[DLG_TEXT_SIZE];
    for (const auto &c : cases) {
        parse_over line(c.line);
        const double x = dlg_arg_double(text);
        EXPECT_EQ(x, c.want) << c.line;
        EXPECT_STREQ(text, c.text) << c.line;
        EXPECT_EQ(line.rest(), c.rest) << c.line;
    }
}

TEST_F(DialogArguments, SavedEvaluationKeepsTheCommandLine)
{
    parse_over line("first second");
    tok_next(&interp.parse, DLG_SEP_FULL);
    const parse_ctx before = interp.parse;
    char text[DLG_TEXT_SIZE];
    EXPECT_EQ(dlg_eval_double_saved("literal 7", text), 7);
    EXPECT_STREQ(text, "7");
    EXPECT_EQ(interp.parse.position, before.position);
    EXPECT_EQ(interp.parse.token_start, before.token_start);
    EXPECT_STREQ(interp.parse.token, "first");
    EXPECT_STREQ(tok_next(&interp.parse, DLG_SEP_FULL), "second");
}

}  // namespace
