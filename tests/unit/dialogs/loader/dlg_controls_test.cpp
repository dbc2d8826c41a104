// The control statements of a DIALOG block: their keywords and kinds,
// positions, options with their abbreviations, sizes and defaults.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/dialogs/loader/dlg_def.h"
#include "tests/unit/dialogs/loader/loader_fixture.h"

using DialogControls = loader_test;

// Runs a one-control dialog through the fixture's parse_control for each keyword, which returns
// the parser's code and leaves the parsed result in def. The control is then read back from the
// first slot of the first page. The loop after it feeds malformed statements, so the accepted and
// refused forms sit side by side.
TEST_F(DialogControls, KeywordsAndKinds)
{
    struct row {
        const char *keyword;
        int32_t kind;
    };
    // Three kinds are reached by two keywords: HLINK and HYPERLINK, VARLIST and VARNAME, FILE and
    // BROWSE. The kind alone therefore does not tell which word was written. For VARNAME the
    // difference survives in the record's single flag, which OptionsAndTheirRecords checks.
    const row rows[] = {
        {"CHECKBOX", DLG_KIND_CHECKBOX}, {"BUTTON", DLG_KIND_BUTTON},     {"HLINK", DLG_KIND_HYPERLINK},     {"HYPERLINK", DLG_KIND_HYPERLINK},
        {"TEXT", DLG_KIND_TEXT},         {"TEXTBOX", DLG_KIND_TEXTBOX},   {"RADIO", DLG_KIND_RADIO},     {"GROUPBOX", DLG_KIND_GROUPBOX},
        {"FRAME", DLG_KIND_FRAME},       {"EDIT", DLG_KIND_EDIT},         {"LISTBOX", DLG_KIND_LISTBOX}, {"TREEVIEW", DLG_KIND_TREEVIEW},
        {"COMBOBOX", DLG_KIND_COMBOBOX}, {"COLOR", DLG_KIND_COLOR},       {"VARLIST", DLG_KIND_VARLIST}, {"VARNAME", DLG_KIND_VARLIST},
        {"SPINNER", DLG_KIND_SPINNER},   {"FILE", DLG_KIND_BROWSE},       {"BROWSE", DLG_KIND_BROWSE},   {"EXP", DLG_KIND_EXP},
    };
    for (const row &r : rows) {
        // ASSERT rather than EXPECT, because the next line indexes pages[0], and RefusedOptions
        // shows that a refused control leaves page_count at 0. A failure here ends the whole test,
        // so later keywords are not tried.
        ASSERT_EQ(parse_control(std::string(r.keyword) + " ctl_1 10 20 30 40"), 0) << r.keyword;
        const dlg_def_control &c = def->pages[0]->controls[0];
        EXPECT_EQ(c.kind, r.kind) << r.keyword;
        EXPECT_STREQ(dlg_control_name(&c), "ctl_1") << r.keyword;
        // Name and position are read through accessors that take the control whatever its kind, so
        // one loop can serve rows whose record types differ. The four coordinates are distinct, so
        // two swapped fields would show up.
        const dlg_pos *p = dlg_control_pos(&c);
        EXPECT_EQ(p->x, 10);
        EXPECT_EQ(p->y, 20);
        EXPECT_EQ(p->cx, 30);
        EXPECT_EQ(p->cy, 40);
    }
    // One fault per statement: wrong letter case, an unknown keyword, a dot in the name, three
    // numbers instead of four, a number with trailing text, an extra word without the comma, a
    // keyword with nothing after it, and an unknown option. The test asks for a nonzero code and
    // does not pin which one.
    for (const char *bad : {"Text t 1 2 3 4", "LABEL t 1 2 3 4", "TEXT t.1 1 2 3 4", "TEXT t 1 2 3",
                            "TEXT t 1 2 3 4x", "TEXT t 1 2 3 4 extra", "TEXT", "CHECKBOX c 1 2 3 4, foo"})
        EXPECT_NE(parse_control(bad), 0) << bad;
}

TEST_F(DialogControls, OptionsAndTheirRecords)
{
    // Pairs a statement with a function instead of an expected value, because the record type and
    // the fields worth checking change from row to row.
    struct row {
        std::string stmt;
        std::function<void(const dlg_def_control &)> check;
    };
    // Rows with a single expectation hold the defaults and precedence cases. For example, TEXT
    // without an alignment word gives 0, and a BUTTON given onpush, push and onpush98 together is
    // accepted and keeps the text of onpush.
    const row rows[] = {
        {"CHECKBOX c 1 2 3 4, label(\"Use it\") clickon(script on) clickoff(script off) groupbox default(1)",
         [](const dlg_def_control &c) {
             // The record pointer is untyped, so nothing checks this cast. The type named here
             // must match the keyword at the start of the row's statement; a mismatch would read
             // the wrong layout instead of failing cleanly.
             auto *r = static_cast<const dlg_ctl_checkbox *>(c.record);
             EXPECT_STREQ(r->label, "Use it");
             // The short spelling clickon fills the same field as onclickon in the next row. An
             // argument without quotes keeps its inner blank, and the quoted label above loses its
             // quotes.
             EXPECT_STREQ(r->onclickon, "script on");
             EXPECT_STREQ(r->onclickoff, "script off");
             EXPECT_EQ(r->groupbox, 1);
             // The default is kept as text, so default(1) is the string "1" and not a number.
             EXPECT_STREQ(r->deflt, "1");
             EXPECT_EQ(r->nomemory, 0);
         }},
        {"CHECKBOX c 1 2 3 4, onclickon(a) nomemory op(robust) tool(\"a tip\") e(Err)",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_checkbox *>(c.record);
             // This row mixes a long spelling with abbreviations: op, tool and e must land in
             // option, tooltip and error.
             EXPECT_STREQ(r->onclickon, "a");
             EXPECT_EQ(r->nomemory, 1);
             EXPECT_STREQ(r->option, "robust");
             EXPECT_STREQ(r->tooltip, "a tip");
             EXPECT_STREQ(r->error, "Err");
         }},
        {"TEXT t 1 2 3 4, right",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_text *>(c.record)->alignment, 2); }},
        {"TEXT t 1 2 3 4, center",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_text *>(c.record)->alignment, 1); }},
        {"TEXT t 1 2 3 4, label(\"x\")",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_text *>(c.record)->alignment, 0); }},
        {"HLINK h 1 2 3 4, label(Click) right onpush(view help)",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_hlink *>(c.record);
             // The bare word right stands between two options that take arguments, and is still
             // recognised there.
             EXPECT_EQ(r->alignment, 2);
             EXPECT_STREQ(r->onpush, "view help");
         }},
        {"EDIT e 1 2 3 4",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_edit *>(c.record)->max, -1); }},
        {"EDIT e 1 2 3 4, max(12) numonly password multiline onreturnkey(script go)",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_edit *>(c.record);
             // The row above shows that max is -1 when the option is absent, so a limit that was
             // given can be told from none at all.
             EXPECT_EQ(r->max, 12);
             EXPECT_EQ(r->numonly, 1);
             EXPECT_EQ(r->password, 1);
             EXPECT_EQ(r->multiline, 1);
             EXPECT_STREQ(r->onreturnkey, "script go");
         }},
        {"LISTBOX l 1 2 3 4, contents(mylist) values(myvals)",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_listbox *>(c.record);
             // Neither multiselect option is given, and the field then holds 11. That differs from
             // the 0 of nomultiselect and the 1 of multisel in the following rows, so code that
             // treats the field as a plain true or false would take the unset case for a chosen
             // one.
             EXPECT_EQ(r->multiselect, 11);
             EXPECT_STREQ(r->contents, "mylist");
             EXPECT_STREQ(r->values, "myvals");
         }},
        {"LISTBOX l 1 2 3 4, nomultiselect onselchangelist(acts)",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_listbox *>(c.record);
             EXPECT_EQ(r->multiselect, 0);
             // An option that was not given leaves an empty string, not a null pointer; STREQ
             // would fail on null here. The two change options exclude one another, as
             // RefusedOptions checks.
             EXPECT_STREQ(r->onselchange, "");
             EXPECT_STREQ(r->onselchangelist, "acts");
         }},
        {"LISTBOX l 1 2 3 4, multisel",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_listbox *>(c.record)->multiselect, 1); }},
        {"TREEVIEW tv 1 2 3 4, idx_by_parent nocollapse",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_treeview *>(c.record);
             EXPECT_EQ(r->idx_by_parent, 1);
             // The no form writes 0 into collapse rather than setting a flag of its own.
             EXPECT_EQ(r->collapse, 0);
         }},
        {"RADIO r 1 2 3 4",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_radio *>(c.record)->loc, 2); }},
        {"RADIO r 1 2 3 4, first panebutton",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_radio *>(c.record);
             // loc is 1 for first, 2 for middle and 3 for last. The row without a word also gives
             // 2, so middle and no choice cannot be told apart from the record.
             EXPECT_EQ(r->loc, 1);
             EXPECT_EQ(r->panebutton, 1);
         }},
        {"RADIO r 1 2 3 4, last",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_radio *>(c.record)->loc, 3); }},
        {"RADIO r 1 2 3 4, middle",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_radio *>(c.record)->loc, 2); }},
        {"COMBOBOX cb 1 2 3 4, dropdown append",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_combobox *>(c.record);
             EXPECT_EQ(r->dropdown, 1);
             EXPECT_EQ(r->append, 1);
             // append is accepted beside dropdown here and beside regular two rows down, but
             // RefusedOptions shows it refused beside dropdownlist.
             EXPECT_EQ(r->dropdownlist, 0);
         }},
        {"COMBOBOX cb 1 2 3 4, dropdownlist editreadonly",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_combobox *>(c.record);
             EXPECT_EQ(r->dropdownlist, 1);
             EXPECT_EQ(r->editreadonly, 1);
             EXPECT_EQ(r->append, 0);
         }},
        {"COMBOBOX cb 1 2 3 4, regular append",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_combobox *>(c.record);
             EXPECT_EQ(r->dropdown, 0);
             EXPECT_EQ(r->append, 1);
         }},
        {"VARLIST v 1 2 3 4, allowcat ts fv numeric",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_varlist *>(c.record);
             EXPECT_EQ(r->allowcat, 1);
             EXPECT_EQ(r->ts, 1);
             EXPECT_EQ(r->fv, 1);
             // vtype is 1 for numeric and 2 for string. The two words exclude each other, so the
             // field needs no combined value.
             EXPECT_EQ(r->vtype, 1);
             EXPECT_EQ(r->single, 0);
         }},
        {"VARNAME v 1 2 3 4, string",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_varlist *>(c.record);
             EXPECT_EQ(r->vtype, 2);
             // single comes from the keyword VARNAME and not from an option; the VARLIST row above
             // leaves it 0. It goes with a narrower option set, since allowcat is refused for
             // VARNAME.
             EXPECT_EQ(r->single, 1);
         }},
        {"SPINNER s 1 2 3 4",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_spinner *>(c.record);
             EXPECT_EQ(r->min, 0);
             EXPECT_EQ(r->max, 100);
             // With no options the range is 0 to 100, and the default is an expression text built
             // from the minimum, hence "literal 0".
             EXPECT_STREQ(r->deflt, "literal 0");
         }},
        {"SPINNER s 1 2 3 4, min(10) max(5)",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_spinner *>(c.record);
             EXPECT_EQ(r->min, 10);
             // A maximum below the minimum is raised to it instead of being refused: min(10)
             // max(5) ends as 10 to 10. The built default follows the given minimum and becomes
             // "literal 10".
             EXPECT_EQ(r->max, 10);
             EXPECT_STREQ(r->deflt, "literal 10");
         }},
        {"SPINNER s 1 2 3 4, min(-3.7) max(7.9) default(literal 4)",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_spinner *>(c.record);
             // Fractions are cut toward zero, so -3.7 gives -3 where rounding down would give -4,
             // and 7.9 gives 7. The spinner is lenient here: min(abc) in the next row parses and
             // yields 0, while EDIT refuses max(5.5).
             EXPECT_EQ(r->min, -3);
             EXPECT_EQ(r->max, 7);
             EXPECT_STREQ(r->deflt, "literal 4");
         }},
        {"SPINNER s 1 2 3 4, min(abc)",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_spinner *>(c.record)->min, 0); }},
        {"FILE f 1 2 3 4, save filter(\"Data|*.kdta\") defext(kdta) dialogtitle(Save as) directory",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_browse *>(c.record);
             // 80 is the width used when buttonwidth is absent; the BROWSE row below replaces it
             // with 120, and EXP starts from the same 80.
             EXPECT_EQ(r->buttonwidth, 80);
             EXPECT_EQ(r->save, 1);
             EXPECT_STREQ(r->filter, "Data|*.kdta");
             EXPECT_STREQ(r->defext, "kdta");
             EXPECT_STREQ(r->dialogtitle, "Save as");
             EXPECT_EQ(r->directory, 1);
             EXPECT_EQ(r->multiselect, 0);
         }},
        {"BROWSE f 1 2 3 4, buttonwidth(120)",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_browse *>(c.record)->buttonwidth, 120); }},
        {"EXP x 1 2 3 4",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_exp *>(c.record);
             // Mode 0 means that no mode word was given. The rows below give 1 for parameter with
             // simple and 4 for bayessum with bayes, so two words combine into one number.
             EXPECT_EQ(r->mode, 0);
             EXPECT_EQ(r->buttonwidth, 80);
         }},
        {"EXP x 1 2 3 4, parameter simple",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_exp *>(c.record)->mode, 1); }},
        {"EXP x 1 2 3 4, bayessum bayes",
         [](const dlg_def_control &c) { EXPECT_EQ(static_cast<const dlg_ctl_exp *>(c.record)->mode, 4); }},
        {"BUTTON b 1 2 3 4, push(script a)",
         [](const dlg_def_control &c) { EXPECT_STREQ(static_cast<const dlg_ctl_button *>(c.record)->onpush, "script a"); }},
        {"BUTTON b 1 2 3 4, onpush(script a) push(script b) onpush98(script c)",
         [](const dlg_def_control &c) { EXPECT_STREQ(static_cast<const dlg_ctl_button *>(c.record)->onpush, "script a"); }},
        {"TEXTBOX tb 1 2 3 4, label(" + std::string(2048, 'w') + ")",
         [](const dlg_def_control &c) {
             // A text box takes a label of 2048 characters without loss, whereas RefusedOptions
             // has a check box refusing one of 256. The limit depends on the kind of control.
             EXPECT_EQ(std::string(static_cast<const dlg_ctl_textbox *>(c.record)->label), std::string(2048, 'w'));
         }},
        {"COLOR co 1 2 3 4, default(\"255 0 0\") onchange(script c)",
         [](const dlg_def_control &c) {
             auto *r = static_cast<const dlg_ctl_color *>(c.record);
             EXPECT_STREQ(r->deflt, "255 0 0");
             EXPECT_STREQ(r->onchange, "script c");
         }},
    };
    for (const row &r : rows) {
        std::string out;
        // Stops at the first refused statement, since the check would otherwise index a page that
        // is not there. The captured output is added to the message so that the parser's own
        // reason is visible.
        ASSERT_EQ(parse_control(r.stmt, &out), 0) << r.stmt << "\n" << out;
        // The check functions do not know their row, so without this trace a failure inside one
        // would not say which statement caused it.
        SCOPED_TRACE(r.stmt);
        r.check(def->pages[0]->controls[0]);
    }
}

// Requires three things of each bad statement: the code 198, the expected message, and no page
// left in the definition. The rows cover options that exclude each other, repeated options, bad
// arguments, and options the control does not have.
TEST_F(DialogControls, RefusedOptions)
{
    struct row {
        std::string stmt;
        const char *msg;   // part of what is printed, "" for nothing
    };
    // In a conflict the message names the later word: left right complains about right. 3000000000
    // is a whole number but lies above the 32-bit signed limit of 2147483647. Parameter with
    // simple and bayes is the one row refused without printing anything.
    const row rows[] = {
        {"TEXT t 1 2 3 4, left right", "option right not allowed"},
        {"TEXT t 1 2 3 4, center right", "not allowed"},
        {"EDIT e 1 2 3 4, max(5.5)", "option max() incorrectly specified"},
        {"EDIT e 1 2 3 4, max(3000000000)", "incorrectly specified"},
        {"VARNAME v 1 2 3 4, allowcat", "option allowcat not allowed"},
        {"VARLIST v 1 2 3 4, numeric string", "-string- and -numeric- may not be specified together"},
        {"COMBOBOX cb 1 2 3 4, dropdownlist append", "option append not allowed"},
        {"COMBOBOX cb 1 2 3 4, dropdownlist dropdown", "not allowed"},
        {"COMBOBOX cb 1 2 3 4, dropdown regular", "option regular not allowed"},
        {"EXP x 1 2 3 4, parameter simple bayes", ""},
        {"LISTBOX l 1 2 3 4, values(a b)", "option values() incorrectly specified"},
        {"LISTBOX l 1 2 3 4, onselchange(x) onselchangelist(y)", "not allowed"},
        {"CHECKBOX c 1 2 3 4, onclickon(a) clickon(b)", "option clickon() not allowed"},
        {"CHECKBOX c 1 2 3 4, label(" + std::string(256, 'x') + ")", "incorrectly specified"},
        {"GROUPBOX g 1 2 3 4, tooltip(x)", "not allowed"},
        {"BROWSE f 1 2 3 4, buttonwidth(80.4)", "incorrectly specified"},
        {"RADIO r 1 2 3 4, first last", "option last not allowed"},
        {"TEXT t 1 2 3 4, l", "option l incorrectly specified"},   // label wants its argument
        {"CHECKBOX c 1 2 3 4, memory memory", "not allowed"},
    };
    for (const row &r : rows) {
        std::string out;
        EXPECT_EQ(parse_control(r.stmt, &out), 198) << r.stmt;
        // An empty msg needs its own branch, because find("") succeeds on every string and would
        // prove nothing; silence is checked by comparing the whole output.
        if (*r.msg)
            EXPECT_NE(out.find(r.msg), std::string::npos) << r.stmt << ": " << out;
        else
            EXPECT_EQ(out, "") << r.stmt;
        // Holds even though the DIALOG block was already being read when the option failed: a
        // refused control must not leave a partly filled page counted.
        EXPECT_EQ(def->page_count, 0);
    }
}

// Fixes how short an option may be written. Where a row pair exists, one spelling is accepted and
// a shorter one refused, so a change to a minimum length in either direction shows up.
TEST_F(DialogControls, AbbreviationsAtTheirMinimum)
{
    struct row {
        const char *stmt;
        int rc;
    };
    // Some options must be written in full, such as default, groupbox, clickon, clickoff, numonly,
    // center and right. Others may be cut: cont is enough for contents while con is not. dropdownl
    // is the first spelling that differs from the separate option dropdown.
    const row rows[] = {
        {"CHECKBOX c 1 2 3 4, defaul(x)", 198}, {"CHECKBOX c 1 2 3 4, default(x)", 0},
        {"CHECKBOX c 1 2 3 4, mem", 0},         {"CHECKBOX c 1 2 3 4, nomem", 0},
        {"CHECKBOX c 1 2 3 4, me", 198},        {"CHECKBOX c 1 2 3 4, o(x)", 198},
        {"CHECKBOX c 1 2 3 4, op(x)", 0},       {"CHECKBOX c 1 2 3 4, groupbo", 198}, {"CHECKBOX c 1 2 3 4, clickof(x)", 198},
        {"CHECKBOX c 1 2 3 4, clickon(x)", 0},  {"CHECKBOX c 1 2 3 4, clickoff(x)", 0},
        {"EDIT e 1 2 3 4, ma(3)", 198},         {"EDIT e 1 2 3 4, numonly", 0},
        {"EDIT e 1 2 3 4, numonl", 198},         {"EDIT e 1 2 3 4, onretur(x)", 198},
        {"LISTBOX l 1 2 3 4, cont(x)", 0},      {"LISTBOX l 1 2 3 4, con(x)", 198},
        {"COMBOBOX c 1 2 3 4, dropdownl", 0},   {"COMBOBOX c 1 2 3 4, dropdow", 198},
        {"TEXT t 1 2 3 4, cente", 198},         {"TEXT t 1 2 3 4, righ", 198},
        {"EXP x 1 2 3 4, param", 0},            {"EXP x 1 2 3 4, bayess", 0},
        {"SPINNER s 1 2 3 4, mi(1)", 198},      {"FILE f 1 2 3 4, buttonw(5)", 0},
    };
    for (const row &r : rows)
        EXPECT_EQ(parse_control(r.stmt), r.rc) << r.stmt;
}

// The parser alone does not tie a variable list to its place: after a good parse the page name is
// still empty and the index 0. Code that reads these two fields straight after parsing gets no
// usable location.
TEST_F(DialogControls, VarlistIndexesAreLeftForThePageBuilder)
{
    ASSERT_EQ(parse_control("VARLIST v 1 2 3 4"), 0);
    auto *r = control<dlg_ctl_varlist>();
    EXPECT_STREQ(r->page_name, "");
    EXPECT_EQ(r->control_index, 0);
}

TEST_F(DialogControls, PositionFailuresKeepThePreviousList)
{
    // The second control fails on its fourth number, after 10, 20 and 30 were read without
    // trouble. This is the case where a parser that stored numbers as it went would leave a
    // mixture behind.
    EXPECT_EQ(parse_control("TEXT a 5 6 7 8\nTEXT b 10 20 30 4x"), 198);
    // The position remembered is still that of control a, 5 6 7 8. Checking the first and the last
    // member catches an early overwrite: x would be 10 if the numbers had been stored one by one.
    EXPECT_EQ(dlg_loader.last_pos.x, 5);
    EXPECT_EQ(dlg_loader.last_pos.cy, 8);
}
