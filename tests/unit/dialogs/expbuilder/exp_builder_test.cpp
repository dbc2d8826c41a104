// The expression builder without a desktop: its reference tables as
// shipped, the category trees of each mode, the lists of live state with
// their descriptions and insertion texts, and the builder's window logic
// driven through an in-memory host (OK, Cancel, the keypad, the "( )"
// caret, item insertion, a second builder, Enter and Escape).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/varname.h"
#include "kernel/dialogs/expbuilder/exp_builder.h"
#include "kernel/dialogs/expbuilder/exp_categories.h"
#include "kernel/dialogs/expbuilder/exp_ref_tables.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/dialogs/objects/dlg_test_fixture.h"

namespace {

using items = std::vector<std::string>;

// An in-memory host of the builder: each window a record with its kind,
// identifier, text and selection (in characters; the tests use ASCII), the
// list's items and selection, and the tree's items.
struct fake_exp {
    struct win {
        // Stays -1 until a window is made: 100 marks the builder's own window, 200 a target made
        // by a test, and other values are the child kind from the request.
        int kind = -1;
        int32_t id = 0;
        std::string text;
        // The two ends of the selection, in either order; equal ends are a caret.
        int a = 0, b = 0;
        items list;
        // A value of -1 means no item is selected, and list_text refuses it as an index.
        int selected = -1;
        struct node { void *parent; std::string text; int32_t data; };
        std::vector<node> tree;
        bool focused = false;
    };
    // Static, because the hooks are lambdas without captures and have no object to reach. A
    // std::map keeps references valid while other windows are added, so a test may hold one record
    // across clicks.
    static inline std::map<void *, win> wins;
    // Grows by 0x10 for each window and is not reset by install, so a handle left over from an
    // earlier test never names a new window.
    static inline uintptr_t next = 0x9000;
    static inline std::function<void()> during;   // what the user does while the loop runs
    static inline int modal_runs = 0, ends = 0, destroyed = 0;
    // Refuses only the list, so the builder's own window already exists when the failure comes.
    static inline bool refuse_child = false;
    static inline exp_window_request last_req;
    static inline std::string last_title;
    static inline std::string target_title;

    // An unknown handle gets a blank record of kind -1 instead of an error, so a mistyped handle
    // shows up as empty text.
    static win &of(void *w) { return wins[w]; }

    // Clears every window record, so it has to run before a test makes its target. Hooks not set
    // here stay empty because the whole hook structure is reset first.
    static void install()
    {
        wins.clear();
        during = nullptr;
        modal_runs = ends = destroyed = 0;
        refuse_child = false;
        target_title.clear();
        exp_host = exp_host_hooks{};
        exp_host.create_window = [](const exp_window_request *r) -> dlg_window {
            last_req = *r;
            last_title = r->title;
            void *w = (void *)(next += 0x10);
            wins[w].kind = 100;
            wins[w].text = r->title;
            return w;
        };
        exp_host.create_child = [](const exp_child_request *r) -> dlg_window {
            if (refuse_child && r->kind == EXP_CHILD_LIST) return nullptr;
            void *w = (void *)(next += 0x10);
            wins[w].kind = r->kind;
            wins[w].id = r->id;
            wins[w].text = r->text;
            return w;
        };
        // Only counts. The record stays, so a test can still read texts and buttons after the
        // dialog has returned.
        exp_host.destroy_window = [](dlg_window) { ++destroyed; };
        exp_host.tree_add = [](dlg_window t, void *parent, const char *text, int32_t data) -> void * {
            auto &tr = wins[t].tree;
            tr.push_back({parent, text, data});
            // The handle is the item's position counted from 1: the first item gets 1, which keeps
            // it distinct from a null parent.
            return (void *)(uintptr_t)(tr.size());
        };
        exp_host.list_set = [](dlg_window l, const items &v) { wins[l].list = v; };
        exp_host.list_select = [](dlg_window l, int i) { wins[l].selected = i; };
        exp_host.list_selected = [](dlg_window l) { return wins[l].selected; };
        exp_host.list_text = [](dlg_window l, int i, std::string *out) {
            const items &v = wins[l].list;
            // Both a missing selection (-1) and an index past the end fail here and leave the
            // output text as it was.
            if (i < 0 || (size_t)i >= v.size()) return false;
            *out = v[(size_t)i];
            return true;
        };
        exp_host.get_text = [](dlg_window w, std::string *out) {
            *out = wins[w].text;
            return true;
        };
        exp_host.set_text = [](dlg_window w, const char *t) { wins[w].text = t; };
        exp_host.get_selection = [](dlg_window w, int *a, int *b) {
            *a = wins[w].a;
            *b = wins[w].b;
            return true;
        };
        exp_host.set_selection = [](dlg_window w, int a, int b) {
            wins[w].a = a;
            wins[w].b = b;
        };
        // Leaves a caret behind the new text, as an edit field does: replacing characters 4 to 5
        // with eight characters puts both ends at 12. A builder that wants the inserted text
        // selected must select it itself. Both ends must lie within the text, since substr throws
        // beyond it.
        exp_host.replace_selection = [](dlg_window w, const char *t) {
            win &x = wins[w];
            const int a = std::min(x.a, x.b), b = std::max(x.a, x.b);
            x.text = x.text.substr(0, (size_t)a) + t + x.text.substr((size_t)b);
            x.a = x.b = a + (int)std::string(t).size();
            return true;
        };
        exp_host.set_focus = [](dlg_window w) {
            // Focus belongs to one window at a time, so the others lose it first.
            for (auto &p : wins) p.second.focused = false;
            wins[w].focused = true;
        };
        // Stands in for the message loop: it runs the test's actions once and returns, whether or
        // not they ended the dialog. A test therefore has to click OK or Cancel itself to take the
        // normal way out.
        exp_host.run_modal = [](dlg_window) {
            ++modal_runs;
            if (during) during();
        };
        exp_host.end_modal = [](dlg_window) { ++ends; };
        exp_host.set_vw_target = [](const exp_vw_target *r) { target_title = r->title; };
    }
    // The builder's child window with the identifier.
    static void *child(int32_t id)
    {
        // Handles rise, so the map is walked from the oldest window. As destroyed windows keep
        // their records, a second dialog in one test would find the first one's children unless
        // install is called in between.
        for (auto &p : wins)
            if (p.second.id == id && p.second.kind != 100) return p.first;
        return nullptr;
    }
};

// Each test gets the fake host, a closed builder and freshly read tables on top of the dialog
// fixture. TearDown removes what the tests left in the interpreter, since results and data would
// otherwise fill the lists of the next test.
class ExpBuilder : public dlg_test {
protected:
    void SetUp() override
    {
        dlg_test::SetUp();
        fake_exp::install();
        // A mark left by a failed test would make the next exp_dialog believe that a builder is
        // already open, so the mark and the state are both reset.
        exp_open_mark = nullptr;
        exp_state = exp_builder{};
        // The shipped tables and interface texts.
        mac_store("S_ADO", (root + ";" + std::string(KORVA_SOURCE_DIR) + "/ado/base/").c_str());
        // The search path has just changed, so tables and texts read earlier are dropped and the
        // next access loads the shipped ones.
        exp_ref_tables_reset();
        l10n_cache_clear();
        saved_version = interp.version;
    }
    void TearDown() override
    {
        // Put back before the commands below, so that the clean-up runs under the version the test
        // started with.
        interp.version = saved_version;
        // What the tests made: matrices, data and results.
        run("capture matrix drop _all");
        // capture swallows the error when there is nothing to drop.
        run("capture drop _all");
        exp_host = exp_host_hooks{};
        exp_open_mark = nullptr;
        eret_clear(0);
        ret_clear();
        dlg_test::TearDown();
    }
    // The expectation does not stop the test, so after a failure the caller compares whatever was
    // filled in.
    static items fill(int mode, int category)
    {
        items v;
        EXPECT_EQ(exp_fill_category(&v, mode, category), 0);
        return v;
    }
    // A target window holding text.
    static void *target(const std::string &text)
    {
        // Writes only to the fake's records, not through a hook, so it works even when the host
        // hooks are empty. The identifier stays 0.
        void *t = (void *)(fake_exp::next += 0x10);
        fake_exp::wins[t].kind = 200;
        fake_exp::wins[t].text = text;
        return t;
    }
    int16_t saved_version = 0;
};

// ---- tables ------------------------------------------------------------------------------

TEST_F(ExpBuilder, ShippedTablesHaveTheirRows)
{
    // The counts pin the shipped table files: adding or removing a row there means changing the
    // number here, and the failure message names the file.
    const struct { int id; size_t rows; } sizes[] = {
        {EXP_TBL_PARAMETERS, 3}, {EXP_TBL_ARITHMETIC, 7}, {EXP_TBL_LOGICAL, 6}, {EXP_TBL_RELATIONAL, 8},
        {EXP_TBL_STRING_OPS, 2}, {EXP_TBL_TIMESERIES, 4}, {EXP_TBL_DATE, 65}, {EXP_TBL_MATH, 26},
        {EXP_TBL_MATRIX, 29}, {EXP_TBL_PROGRAMMING, 40}, {EXP_TBL_RANDOM, 25}, {EXP_TBL_TIMESPAN, 2},
        {EXP_TBL_STRING, 75}, {EXP_TBL_TRIG, 13}, {EXP_TBL_SUBSCRIPTS, 4},
    };
    for (const auto &s : sizes) EXPECT_EQ(exp_ref_table(s.id).size(), s.rows) << exp_ref_table_file(s.id);
    // One count for each of the twenty consecutive tables from EXP_TBL_DIST_FIRST; the order
    // follows the table numbers.
    const size_t dist[20] = {8, 5, 6, 11, 2, 5, 11, 11, 2, 6, 6, 15, 5, 11, 5, 11, 2, 10, 10, 2};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(exp_ref_table(EXP_TBL_DIST_FIRST + i).size(), dist[i]) << i;
    const size_t c[17] = {22, 10, 12, 16, 6, 7, 20, 9, 5, 1, 9, 3, 7, 7, 3, 12, 8};
    for (int i = 0; i < 17; ++i) {
        const auto &t = exp_ref_table(EXP_TBL_C_FIRST + i);
        EXPECT_EQ(t.size(), c[i]) << i;
        // The template follows from the list name alone: the name pi must have the template c(pi).
        for (const exp_ref_row &r : t) EXPECT_EQ(r.templ, "c(" + r.list_name + ")");
    }
    // Every row of every table has a description.
    for (int id = 0; id < EXP_TBL_COUNT; ++id)
        for (const exp_ref_row &r : exp_ref_table(id)) EXPECT_FALSE(r.description.empty()) << r.list_name;
    // Twelve string functions carry a trailing blank in their list name.
    int blanks = 0;
    for (const exp_ref_row &r : exp_ref_table(EXP_TBL_STRING)) {
        if (r.list_name.back() == ' ') {
            ++blanks;
            // The blank belongs to the list name only and must not end up in the inserted
            // expression.
            EXPECT_NE(r.templ.back(), ' ');
        }
    }
    EXPECT_EQ(blanks, 12);
    EXPECT_EQ(exp_ref_table(EXP_TBL_DATE)[0].templ, "bofd(\"cal\",e_d)");
    EXPECT_STREQ(exp_doc_lookup(EXP_DOC_ESCALARS, "regress", "F"), "F statistic");
    EXPECT_STREQ(exp_doc_lookup(EXP_DOC_ESCALARS, "regress", "r2_a"), "adjusted R-squared");
    EXPECT_STREQ(exp_doc_lookup(EXP_DOC_EMACROS, "ereturn", "wtype"), "weight type");
    EXPECT_STREQ(exp_doc_lookup(EXP_DOC_EMATRICES, "ereturn", "V"), "variance-covariance matrix of the estimators");
    // Headings and families match only themselves.
    EXPECT_EQ(exp_doc_lookup(EXP_DOC_ESCALARS, "xtreg", "N_g"), nullptr);
    // The heading has to match in full, option included: the same result name is found under
    // "xtreg, fe" but not under "xtreg" above.
    EXPECT_NE(exp_doc_lookup(EXP_DOC_ESCALARS, "xtreg, fe", "N_g"), nullptr);
    EXPECT_EQ(exp_doc_lookup(EXP_DOC_ESCALARS, "anova", "F_1"), nullptr);
}

TEST_F(ExpBuilder, TableTextsParseAndEndAtABadRow)
{
    // The comment line is skipped and the carriage return of the first row is stripped. The third
    // row has an empty template, which ends the reading, so d() is never reached and two rows
    // remain. The blank after b() is part of its name and is kept.
    const auto rows = exp_ref_parse("# comment\na()\ta(x)\tfirst\r\nb() \tb(y)\tsecond\nc()\t\tnone\nd()\td()\tafter\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].list_name, "b() ");
    EXPECT_EQ(rows[1].description, "second");
    EXPECT_TRUE(exp_ref_parse("only one field\n").empty());
    // A row of empty fields ends this table too, so the F row behind it is lost and one row is
    // left.
    const auto docs = exp_doc_parse("regress\tN\tobs\n\t\t\nregress\tF\tlater\n");
    EXPECT_EQ(docs.size(), 1u);
}

// ---- trees -----------------------------------------------------------------------------------

TEST_F(ExpBuilder, TreesOfTheModes)
{
    // A category is a row number of its mode's tree, so the 77 rows of the full tree give the
    // categories 0 to 76.
    EXPECT_EQ(exp_tree_row_count(EXP_TREE_MATRIX), 4);
    EXPECT_EQ(exp_tree_row_count(EXP_TREE_SIMPLE), 44);
    EXPECT_EQ(exp_tree_row_count(EXP_TREE_FULL), 77);
    // The default mode leaves out "Parameters"; mode parameter shows it.
    const auto def = exp_tree_items(EXP_MODE_NONE);
    ASSERT_FALSE(def.empty());
    EXPECT_EQ(def[0].text, "Operators");
    // Leaving out "Parameters" does not renumber the rest: the first item shown still has category
    // 1.
    EXPECT_EQ(def[0].category, 1);
    for (const auto &it : def) EXPECT_NE(it.text, "Parameters");
    const auto par = exp_tree_items(EXP_MODE_PARAMETER);
    EXPECT_EQ(par[0].text, "Parameters");
    EXPECT_EQ(par.size(), 77u);
    EXPECT_EQ(exp_tree_items(EXP_MODE_BAYESSUM)[0].text, "Parameters");
    // Levels: the distributions are third-level items with their own names.
    bool beta = false;
    // Category 15 has the path "Functions > Statistical > Beta" in the full tree. Its three parts
    // give level 3, and the last part is the item's text. The flag proves that the row was met at
    // all.
    for (const auto &it : def)
        if (it.category == 15) {
            beta = true;
            EXPECT_EQ(it.text, "Beta");
            EXPECT_EQ(it.level, 3);
        }
    EXPECT_TRUE(beta);
    EXPECT_STREQ(exp_tree_rows(EXP_TREE_FULL)[15].path, "Functions > Statistical > Beta");
    EXPECT_STREQ(exp_tree_rows(EXP_TREE_SIMPLE)[26].path, "Functions > Statistical > Wishart");
    EXPECT_STREQ(exp_tree_rows(EXP_TREE_FULL)[76].path, "Characteristics");
    EXPECT_EQ(exp_tree_of_mode(EXP_MODE_MATRIXONLY), EXP_TREE_MATRIX);
    EXPECT_EQ(exp_tree_of_mode(EXP_MODE_SIMPLE), EXP_TREE_SIMPLE);
    // A mode without a tree of its own falls back to the full one.
    EXPECT_EQ(exp_tree_of_mode(7), EXP_TREE_FULL);
    // The value counts only when the flag is true: 2 then gives the matrix-only mode, and the
    // default mode without it. An unknown value such as 9 also gives the default.
    EXPECT_EQ(exp_mode_from_value(2, true), EXP_MODE_MATRIXONLY);
    EXPECT_EQ(exp_mode_from_value(2, false), EXP_MODE_NONE);
    EXPECT_EQ(exp_mode_from_value(9, true), EXP_MODE_NONE);
}

// ---- lists, descriptions and insertion ----------------------------------------------------

TEST_F(ExpBuilder, ReferenceItemsDescribeAndInsertTheirTemplates)
{
    // Category 8 lists the date table row by row, so an item's position in the list is its row
    // number in the table.
    const items date = fill(EXP_MODE_NONE, 8);
    ASSERT_EQ(date.size(), 65u);
    EXPECT_EQ(date[0], "bofd()");
    // Finding the text at position 0 with rfind is a test for a prefix: the template, a colon and
    // two blanks come before the description.
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 8, 0, "bofd()").rfind("bofd(\"cal\",e_d):  ", 0), 0u);
    std::string text;
    ASSERT_EQ(exp_insert_text(EXP_MODE_NONE, 8, 0, "bofd()", &text), 0);
    // The blanks on both sides keep the template from running into the text next to the caret.
    EXPECT_EQ(text, " bofd(\"cal\",e_d) ");
    // The two runiform() items insert different templates by position.
    const items rnd = fill(EXP_MODE_NONE, 12);
    ASSERT_EQ(rnd[0], "runiform()");
    ASSERT_EQ(rnd[1], "runiform()");
    exp_insert_text(EXP_MODE_NONE, 12, 0, rnd[0], &text);
    EXPECT_EQ(text, " runiform() ");
    exp_insert_text(EXP_MODE_NONE, 12, 1, rnd[1], &text);
    EXPECT_EQ(text, " runiform(a,b) ");
    // A c() value: template, " = ", its value and line break, the description.
    const std::string d = exp_describe(EXP_MODE_NONE, 67, 0, "pi");
    // Category 67 is the last of the seventeen c() tables, which start at 51: 51 + 16 = 67.
    EXPECT_EQ(d.rfind("c(pi) = 3.14159", 0), 0u) << d;
    EXPECT_NE(d.find("\r\nthe number pi"), std::string::npos);
    exp_insert_text(EXP_MODE_NONE, 67, 0, "pi", &text);
    // Insertion wraps the template in macro quotes, so the value is expanded when the expression
    // is used, while the description shows the bare c(pi).
    EXPECT_EQ(text, " `c(pi)' ");
    // Every c() row: the template and " = ", the value and a line break
    // when c() knows the name (nothing when it does not), the description.
    for (int t = 0; t < 17; ++t) {
        const auto &rows = exp_ref_table(EXP_TBL_C_FIRST + t);
        for (size_t i = 0; i < rows.size(); ++i) {
            const exp_ref_row &r = rows[i];
            const std::string value = exp_creturn_text(r.list_name);
            // The value text brings its own line break. For a name c() does not know it is empty,
            // and the description then follows " = " directly.
            EXPECT_EQ(exp_describe(EXP_MODE_NONE, 51 + t, (int)i, r.list_name), r.templ + " = " + value + r.description);
            if (!value.empty())
                EXPECT_EQ(value.substr(value.size() - 2), "\r\n");
        }
    }
    EXPECT_TRUE(exp_creturn_text("no_such_value").empty());
    // Mode parameter lists the parameter table; the Statistical root and a
    // number past the last row insert nothing and fail.
    EXPECT_EQ(fill(EXP_MODE_PARAMETER, 0), (items{"{parmname}", "{xb: varlist}", "{xb: varname, xb}"}));
    exp_insert_text(EXP_MODE_PARAMETER, 0, 0, "{parmname}", &text);
    EXPECT_EQ(text, " {parmname} ");
    // Row 14 is the Statistical root of the full tree and row 6 that of the simple one. The simple
    // tree has 44 rows, 0 to 43, so 44 is the first number past its end.
    EXPECT_EQ(exp_insert_text(EXP_MODE_NONE, 14, 0, "x", &text), 1);
    EXPECT_EQ(exp_insert_text(EXP_MODE_SIMPLE, 6, 0, "x", &text), 1);
    EXPECT_EQ(exp_insert_text(EXP_MODE_SIMPLE, 44, 0, "x", &text), 1);
    EXPECT_TRUE(fill(EXP_MODE_NONE, 7).empty());   // a root lists nothing
    // Unlike the Statistical root, this root succeeds and gives an empty text.
    EXPECT_EQ(exp_insert_text(EXP_MODE_NONE, 7, 0, "", &text), 0);
    EXPECT_EQ(text, "");
    // The matrix-only tree lists the matrix functions in its category 3.
    EXPECT_EQ(fill(EXP_MODE_MATRIXONLY, 3).size(), 29u);
}

TEST_F(ExpBuilder, EmptyLiveStateListsNoneWithTheCategoryText)
{
    // The same list has another category number in each tree: the coefficients are 40 in the full
    // tree and 30 in the simple one, the estimation matrices 45 in the full tree and 0 in the
    // matrix-only one.
    const struct { int mode, category; const char *text; } rows[] = {
        {EXP_MODE_NONE, 40, "No coefficients in memory."},
        {EXP_MODE_NONE, 41, "No standard errors in memory."},
        {EXP_MODE_NONE, 43, "No estimation result scalars in memory."},
        {EXP_MODE_NONE, 44, "No estimation result macros in memory."},
        {EXP_MODE_NONE, 45, "No estimation result matrices in memory."},
        {EXP_MODE_NONE, 47, "No returned result scalars in memory."},
        {EXP_MODE_NONE, 48, "No returned result macros in memory."},
        {EXP_MODE_NONE, 49, "No returned result matrices in memory."},
        {EXP_MODE_NONE, 68, "No matrices in memory."},
        {EXP_MODE_NONE, 70, "No local macros in memory."},
        {EXP_MODE_NONE, 73, "No numeric scalars in memory."},
        {EXP_MODE_NONE, 74, "No string scalars in memory."},
        {EXP_MODE_NONE, 75, "No notes in memory."},
        {EXP_MODE_NONE, 76, "No characteristics in memory."},
        {EXP_MODE_SIMPLE, 30, "No coefficients in memory."},
        {EXP_MODE_MATRIXONLY, 0, "No estimation result matrices in memory."},
    };
    eret_clear(0);
    ret_clear();
    for (const auto &r : rows) {
        EXPECT_EQ(fill(r.mode, r.category), items{EXP_NONE_ITEM}) << r.category;
        EXPECT_EQ(exp_describe(r.mode, r.category, 0, EXP_NONE_ITEM), r.text);
        // Starts filled, so that the empty text checked below proves the call cleared it.
        std::string text = "x";
        EXPECT_EQ(exp_insert_text(r.mode, r.category, 0, EXP_NONE_ITEM, &text), 0);
        EXPECT_EQ(text, "");
    }
}

TEST_F(ExpBuilder, HiddenResultsAreNeverListed)
{
    ret_clear();
    // Visibility is given with each result. Only the visible ones may reach the lists below;
    // hidden and historical ones are kept in the store but left out.
    ret_set_scalar("shown", 1, RESULT_VISIBLE);
    ret_set_scalar("secret", 2, RESULT_HIDDEN);
    ret_set_scalar("old", 3, RESULT_HISTORICAL);
    ret_set_macro("rm", "text", RESULT_VISIBLE);
    ret_set_macro("rmh", "text", RESULT_HIDDEN);
    eret_clear(0);
    eret_set_scalar("N", 12, RESULT_VISIBLE);
    eret_set_scalar("Nh", 12, RESULT_HIDDEN);
    eret_set_macro("cmd", "regress", RESULT_VISIBLE);
    eret_set_macro("hid", "x", RESULT_HIDDEN);
    EXPECT_EQ(fill(EXP_MODE_NONE, 47), items{"shown"});
    EXPECT_EQ(fill(EXP_MODE_NONE, 48), items{"rm"});
    EXPECT_EQ(fill(EXP_MODE_NONE, 43), items{"N"});
    EXPECT_EQ(fill(EXP_MODE_NONE, 44), items{"cmd"});
    // e(N) after regress: its value, the line break, the note of the row.
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 43, 0, "N"), "e(N) = 12\r\nnumber of observations");
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 47, 0, "shown"), "r(shown) = 1\r\n");
    std::string text;
    exp_insert_text(EXP_MODE_NONE, 43, 0, "N", &text);
    EXPECT_EQ(text, " `e(N)' ");
    exp_insert_text(EXP_MODE_NONE, 48, 0, "rm", &text);
    EXPECT_EQ(text, " `r(rm)' ");
}

TEST_F(ExpBuilder, CnsOnlyUnderVersion11)
{
    eret_clear(0);
    const double one = 1;
    // Three one-element matrices placed straight into the store under their internal names. The
    // list must show _b as b and VCE as V.
    nobj_alloc_copy("_b", MAT_CLASS_EST, MAT_FULL, &one, sizeof one);
    nobj_alloc_copy("VCE", MAT_CLASS_EST, MAT_FULL, &one, sizeof one);
    nobj_alloc_copy("Cns", MAT_CLASS_EST, MAT_FULL, &one, sizeof one);
    // The version is held times one hundred: 1000 is version 10 and 1100 is version 11, the first
    // to list Cns.
    interp.version = 1000;
    EXPECT_EQ(fill(EXP_MODE_NONE, 45), (items{"b", "V"}));
    interp.version = 1100;
    EXPECT_EQ(fill(EXP_MODE_NONE, 45), (items{"b", "V", "Cns"}));
    std::string text;
    // Matrix expressions take the matrix itself, so this mode inserts a bare e(b). The default
    // mode puts the same item in macro quotes.
    exp_insert_text(EXP_MODE_MATRIXONLY, 0, 0, "b", &text);
    EXPECT_EQ(text, " e(b) ");
    exp_insert_text(EXP_MODE_NONE, 45, 0, "b", &text);
    EXPECT_EQ(text, " `e(b)' ");
    // They were allocated directly, so the test frees them itself, by the names it gave them.
    for (const char *n : {"_b", "VCE", "Cns"}) nobj_free(nobj_find_payload(n, MAT_CLASS_EST));
}

TEST_F(ExpBuilder, MacrosAreShownCutAt251Bytes)
{
    // The lengths lie on both sides of the limit. 250 bytes are shown whole, 251 already get the
    // dots although every byte is still shown, and 300 lose their last 49.
    const std::string v250(250, 'a'), v251(251, 'b'), v300(300, 'c');
    mac_store("g250", v250.c_str());
    mac_store("g251", v251.c_str());
    mac_store("g300", v300.c_str());
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 71, 0, "g250"), "g250 = " + v250);
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 71, 0, "g251"), "g251 = " + v251 + "...");
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 71, 0, "g300"), "g300 = " + std::string(251, 'c') + "...");
    // A cut never splits a character: 250 bytes of "a" and a two-byte é.
    mac_store("gutf", (v250 + "\xC3\xA9").c_str());
    // The text has 252 bytes, and a cut at 251 would keep only the first byte of the last
    // character. The cut moves back to 250.
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 71, 0, "gutf"), "gutf = " + v250 + "...");
    items globals = fill(EXP_MODE_NONE, 71);
    EXPECT_NE(std::find(globals.begin(), globals.end(), "g251"), globals.end());
    std::string text;
    exp_insert_text(EXP_MODE_NONE, 71, 0, "g251", &text);
    // A global is inserted with a dollar sign and a local in macro quotes, both without the blanks
    // that surround a template, so they can be joined to neighbouring text.
    EXPECT_EQ(text, "$g251");
    exp_insert_text(EXP_MODE_NONE, 70, 0, "x", &text);
    // No local x is set here: the inserted text is made from the item's name without looking up
    // the macro.
    EXPECT_EQ(text, "`x'");
    for (const char *n : {"g250", "g251", "g300", "gutf"}) mac_store(n, "");
}

TEST_F(ExpBuilder, BayesianParameterLists)
{
    eret_clear(0);
    eret_set_macro("parnames", "a b", RESULT_VISIBLE);
    // Each word of e(parnames) becomes an item in braces, and the two fixed entries follow.
    EXPECT_EQ(fill(EXP_MODE_BAYESSUM, 0), (items{"{a}", "{b}", "_loglikelihood", "_logposterior"}));
    EXPECT_EQ(exp_describe(EXP_MODE_BAYESSUM, 0, 0, "{a}"), "Parameter created with bayesmh dialog");
    std::string text;
    exp_insert_text(EXP_MODE_BAYESSUM, 0, 0, "{a}", &text);
    EXPECT_EQ(text, " {a} ");
    eret_clear(0);
    // Without parameters the fixed entries remain, and the none item is added behind them.
    EXPECT_EQ(fill(EXP_MODE_BAYESSUM, 0), (items{"_loglikelihood", "_logposterior", EXP_NONE_ITEM}));
    // A word of 130 bytes ends the list at once.
    eret_set_macro("parnames", ("a " + std::string(130, 'w')).c_str(), RESULT_VISIBLE);
    // The overlong word also stops the two fixed entries from being added; the none item closes
    // the list.
    EXPECT_EQ(fill(EXP_MODE_BAYESSUM, 0), (items{"{a}", EXP_NONE_ITEM}));
    eret_clear(0);
    sret_set_macro("params", "{mu} {sigma2}");
    // This mode reads s(params) instead of e(parnames) and takes its words as they stand, since
    // they already have braces.
    EXPECT_EQ(fill(EXP_MODE_BAYES, 0), (items{"{mu}", "{sigma2}"}));
    // TearDown clears the e() and r() results but not s(), so the test empties its own entry.
    sret_set_macro("params", "");
}

TEST_F(ExpBuilder, VariablesNotesAndCharacteristics)
{
    ASSERT_EQ(run("quietly set obs 6"), 0);
    ASSERT_EQ(run("quietly generate x = _n"), 0);
    ASSERT_EQ(run("quietly generate y = cond(_n==1,1,cond(_n==2,3,cond(_n==3,2,cond(_n==4,5,cond(_n==5,4,6)))))"), 0);
    ASSERT_EQ(run("label variable x \"the regressor\""), 0);
    ASSERT_EQ(run("quietly _regress y x"), 0);
    // The regression leaves an extra variable named "(e)" in the data. It has to exist here, or
    // the next check would not show that the list leaves it out.
    ASSERT_GT(varname_find_exact("(e)"), 0);
    EXPECT_EQ(fill(EXP_MODE_NONE, 38), (items{"x", "y"}));
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 38, 0, "x"), "x:  the regressor");
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 38, 1, "y"), "y:  No variable label defined");
    ASSERT_EQ(run("char x[note1] first note"), 0);
    ASSERT_EQ(run("char x[note0] 1"), 0);
    ASSERT_EQ(run("char _dta[note10000] too far"), 0);
    ASSERT_EQ(run("char _dta[who] me"), 0);
    // Only x[note1] counts as a note. note0, the number 10000 and the name who are all refused
    // here, but the four remain characteristics and appear in the next list.
    EXPECT_EQ(fill(EXP_MODE_NONE, 75), items{"x[note1]"});
    const items chars = fill(EXP_MODE_NONE, 76);
    EXPECT_EQ(chars.size(), 4u);
    EXPECT_NE(std::find(chars.begin(), chars.end(), "_dta[who]"), chars.end());
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 76, 0, "_dta[who]"), "_dta[who] = me");
    // A characteristic that does not exist is described with an empty value, not as an error.
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 76, 0, "_dta[none]"), "_dta[none] = ");
}

TEST_F(ExpBuilder, StandardErrorsAreTheRootsOfTheVarianceDiagonal)
{
    ASSERT_EQ(run("quietly set obs 6"), 0);
    ASSERT_EQ(run("quietly generate x = _n"), 0);
    // y is 1, 3, 2, 5, 4, 6 for x from 1 to 6. Both means are 3.5, the cross products sum to 15.5
    // and the squares of x to 17.5. The slope is 15.5 / 17.5 = 0.8857 and the intercept 3.5 -
    // 0.8857 * 3.5 = 0.4.
    ASSERT_EQ(run("quietly generate y = cond(_n==1,1,cond(_n==2,3,cond(_n==3,2,cond(_n==4,5,cond(_n==5,4,6)))))"), 0);
    ASSERT_EQ(run("quietly _regress y x"), 0);
    EXPECT_EQ(fill(EXP_MODE_NONE, 40), (items{"x", "_cons"}));
    EXPECT_EQ(fill(EXP_MODE_NONE, 41), (items{"x", "_cons"}));
    // Computed independently (closed-form least squares): slope 0.8857143,
    // intercept 0.4, standard errors 0.2321154 and 0.9039595.
    const struct { const char *name; double b, se; } rows[] = {
        {"x", 0.8857142857142857, 0.2321153829895989},
        {"_cons", 0.4, 0.9039595439746501},
    };
    ASSERT_EQ(run("matrix EV = e(V)"), 0);
    // EV is an ordinary matrix, so the store is switched to the global class for the lookup; the
    // estimation class is set again once the comparison is done.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    ASSERT_NE(mat_lookup("EV", &h), nullptr);
    for (int i = 0; i < 2; ++i) {
        const auto &r = rows[i];
        // The values come back as display text, so they are parsed and compared with a tolerance
        // instead of exactly.
        const std::string b = exp_coef_text(r.name, false), se = exp_coef_text(r.name, true);
        EXPECT_NEAR(std::atof(b.c_str()), r.b, 1e-6) << b;
        EXPECT_NEAR(std::atof(se.c_str()), r.se, 1e-6) << se;
        EXPECT_NEAR(std::atof(se.c_str()), std::sqrt(mat_el(&h, i, i)), 1e-6);
    }
    matst.matrix_class = MAT_CLASS_EST;
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 41, 0, "x"), "_se[x] = " + exp_coef_text("x", true));
    EXPECT_EQ(exp_describe(EXP_MODE_NONE, 40, 1, "_cons").rfind("_b[_cons] = .4", 0), 0u);
    // A name that is no coefficient gives an empty text.
    EXPECT_EQ(exp_coef_text("nosuch", true), "");
    std::string text;
    exp_insert_text(EXP_MODE_NONE, 41, 0, "x", &text);
    EXPECT_EQ(text, " _se[x] ");
    exp_insert_text(EXP_MODE_NONE, 40, 0, "x", &text);
    EXPECT_EQ(text, " _b[x] ");
    // e(cmd) is the bare command: the e(N) note of regress follows the value.
    const std::string n = exp_describe(EXP_MODE_NONE, 43, 0, "N");
    EXPECT_EQ(n, "e(N) = 6\r\nnumber of observations");
    run("drop _all");
}

TEST_F(ExpBuilder, StandardErrorsAfterAnovaAreScaledAsTheVarianceIs)
{
    // anova keeps its variance unscaled too (another class code than
    // regress): its standard errors are still the roots of e(V)'s diagonal.
    ASSERT_EQ(run("quietly set obs 8"), 0);
    ASSERT_EQ(run("quietly generate a = mod(_n,2)"), 0);
    ASSERT_EQ(run("quietly generate y = _n*_n/3 + a"), 0);
    // The regression on the factor a is turned into anova results by the next command, so the test
    // needs no full anova run.
    ASSERT_EQ(run("quietly _regress y i.a, AnovaExtras"), 0);
    ASSERT_EQ(run("quietly _reg_to_anova, buildit"), 0);
    // Makes sure that the results really are of the other class; otherwise the loop below would
    // only repeat the regress case.
    ASSERT_EQ(_check_eclass(), 10);
    const items coefs = fill(EXP_MODE_NONE, 41);
    ASSERT_GE(coefs.size(), 2u);
    ASSERT_EQ(run("matrix EV = e(V)"), 0);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    ASSERT_NE(mat_lookup("EV", &h), nullptr);
    // Row i of the variance must belong to item i of the list, since the loop pairs them by
    // position alone.
    ASSERT_EQ(h.rows, (int32_t)coefs.size());
    int checked = 0;
    for (int i = 0; i < h.rows; ++i) {
        const double v = mat_el(&h, i, i);
        // The estimation class is set only around the call that reads the coefficient, and the
        // global class comes back before the next turn of the loop.
        matst.matrix_class = MAT_CLASS_EST;
        const std::string se = exp_coef_text(coefs[(size_t)i], true);
        matst.matrix_class = MAT_CLASS_GLOBAL;
        // A coefficient with no variance has no root to compare, so it is left out of the count.
        if (v <= 0) continue;
        // The tolerance grows with the standard error, because the text carries a limited number
        // of digits.
        EXPECT_NEAR(std::atof(se.c_str()), std::sqrt(v), 1e-6 * (1 + std::sqrt(v))) << coefs[(size_t)i] << " " << se;
        ++checked;
    }
    matst.matrix_class = MAT_CLASS_EST;
    // Without this the test could pass after skipping every row.
    EXPECT_GE(checked, 2);
    run("drop _all");
}

// ---- the builder window ------------------------------------------------------------------

TEST_F(ExpBuilder, OkReplacesTheWholeTargetWithTheWholeExpression)
{
    void *t = target("old text");
    // Runs inside exp_dialog, from the fake's modal loop, while the builder's child windows exist.
    fake_exp::during = [] {
        void *edit = fake_exp::child(EXP_ID_EDIT);
        EXPECT_EQ(fake_exp::of(edit).text, "old text");
        // Far longer than an ordinary expression, so a length limit on the way back to the target
        // would show.
        fake_exp::of(edit).text = std::string(3000, 'z');
        EXPECT_EQ(exp_builder_click(exp_state.window, EXP_ID_OK), 0);
        // OK clears the running flag that Enter and Escape leave at 1 in a later test.
        EXPECT_EQ(exp_running, 0);
    };
    EXPECT_TRUE(exp_dialog(nullptr, t));
    EXPECT_EQ(fake_exp::of(t).text, std::string(3000, 'z'));
    EXPECT_EQ(fake_exp::ends, 1);
    EXPECT_EQ(fake_exp::destroyed, 1);
    EXPECT_EQ(exp_open_mark, nullptr);
    // The window: 420 x 312 dialog units, the builder's title.
    EXPECT_EQ(fake_exp::last_req.width, 420);
    EXPECT_EQ(fake_exp::last_req.height, 312);
    EXPECT_EQ(fake_exp::last_title, "Expression builder");
}

TEST_F(ExpBuilder, CancelAndCloseLeaveTheTarget)
{
    for (int how = 0; how < 2; ++how) {
        // Starts each round without the windows of the last one, so child finds this round's edit
        // field.
        fake_exp::install();
        void *t = target("keep");
        fake_exp::during = [how] {
            fake_exp::of(fake_exp::child(EXP_ID_EDIT)).text = "changed";
            if (how == 0) exp_builder_click(exp_state.window, EXP_ID_CANCEL);
            else exp_builder_close(&exp_state);
        };
        // True in both cases, so that the control's onchange action runs.
        EXPECT_TRUE(exp_dialog(nullptr, t));
        EXPECT_EQ(fake_exp::of(t).text, "keep");
    }
}

TEST_F(ExpBuilder, ButtonsInsertTheirLabels)
{
    void *t = target("");
    fake_exp::during = [] {
        void *edit = fake_exp::child(EXP_ID_EDIT);
        auto &e = fake_exp::of(edit);
        // "( )" with an empty selection: the caret between "(" and " )".
        e.text = "ab";
        e.a = e.b = 1;
        // Button identifiers are four apart, so operator button k has the first identifier plus 4
        // * k; number 10 is "( )".
        ASSERT_EQ(exp_builder_click(exp_state.window, EXP_ID_OPERATOR_FIRST + 4 * 10), 0);
        EXPECT_EQ(e.text, "a( )b");
        // The caret was at 1 and moves one past the opening parenthesis, not to the end of the
        // inserted text.
        EXPECT_EQ(e.a, 2);
        EXPECT_EQ(e.b, 2);
        EXPECT_TRUE(e.focused);
        // "&&" inserts one ampersand; the others their labels, no blanks.
        e.text.clear();
        e.a = e.b = 0;
        // The five clicks are keypad 13, keypad 0, operator 7, keypad 10 and keypad 11, giving
        // "&", "7", ">=", "0" and "." in turn. Each relies on the caret standing behind the text
        // inserted before it.
        exp_builder_click(exp_state.window, EXP_ID_KEYPAD_FIRST + 4 * 13);
        exp_builder_click(exp_state.window, EXP_ID_KEYPAD_FIRST + 4 * 0);
        exp_builder_click(exp_state.window, EXP_ID_OPERATOR_FIRST + 4 * 7);
        exp_builder_click(exp_state.window, EXP_ID_KEYPAD_FIRST + 4 * 10);
        exp_builder_click(exp_state.window, EXP_ID_KEYPAD_FIRST + 4 * 11);
        EXPECT_EQ(e.text, "&7>=0.");
        // Enter and Escape reach the builder as commands 1 and 2: nothing
        // changes, the selection stays.
        e.a = 0;
        e.b = 3;
        EXPECT_EQ(exp_builder_click(exp_state.window, 1), 0);
        EXPECT_EQ(exp_builder_click(exp_state.window, 2), 0);
        EXPECT_EQ(e.text, "&7>=0.");
        EXPECT_EQ(e.a, 0);
        EXPECT_EQ(e.b, 3);
        EXPECT_EQ(exp_running, 1);
        exp_builder_click(exp_state.window, EXP_ID_CANCEL);
    };
    EXPECT_TRUE(exp_dialog(nullptr, t));
    // Fourteen keypad buttons, twelve operators, OK and Cancel.
    int buttons = 0;
    for (auto &p : fake_exp::wins) buttons += p.second.kind == EXP_CHILD_BUTTON;
    EXPECT_EQ(buttons, 28);
}

TEST_F(ExpBuilder, ItemsInsertSelectedAndNoneDeletesOnlyTheSelection)
{
    void *t = target("x + y");
    fake_exp::during = [] {
        void *edit = fake_exp::child(EXP_ID_EDIT);
        void *list = fake_exp::child(EXP_ID_LIST);
        auto &e = fake_exp::of(edit);
        // The tree of the default mode, no category selected yet.
        const auto &tree = fake_exp::of(fake_exp::child(EXP_ID_TREE)).tree;
        // The full tree's 77 rows without "Parameters".
        ASSERT_EQ(tree.size(), 76u);
        EXPECT_EQ(tree[0].text, "Operators");
        EXPECT_TRUE(fake_exp::of(list).list.empty());
        // Mathematical functions: abs() selected and described.
        exp_tree_selection_changed(&exp_state, 9);
        // Choosing a category fills the list, selects its first item and describes it, so an item
        // can be activated at once.
        EXPECT_EQ(fake_exp::of(list).selected, 0);
        EXPECT_EQ(fake_exp::of(fake_exp::child(EXP_ID_DESCRIPTION)).text, "abs(x):  the absolute value of x");
        EXPECT_TRUE(e.focused);
        e.a = 4;
        e.b = 5;   // "y" selected
        ASSERT_EQ(exp_item_activated(&exp_state), 0);
        // The blank already before position 4 and the template's own leading blank give two in a
        // row. The template has eight characters, so the selection runs from 4 to 4 + 8 = 12.
        EXPECT_EQ(e.text, "x +  abs(x) ");
        EXPECT_EQ(e.a, 4);
        EXPECT_EQ(e.b, 12);   // exactly the inserted text is selected
        // "<None>" (no coefficients) deletes the selection and inserts nothing.
        exp_tree_selection_changed(&exp_state, 40);
        EXPECT_EQ(fake_exp::of(list).list, items{EXP_NONE_ITEM});
        e.text = "keep DROP keep";
        e.a = 5;
        e.b = 10;
        ASSERT_EQ(exp_item_activated(&exp_state), 0);
        // Characters 5 to 10 are "DROP " with its blank, so a single blank is left between the two
        // words.
        EXPECT_EQ(e.text, "keep keep");
        // A number above 76 changes nothing.
        exp_tree_selection_changed(&exp_state, 77);
        // The category stays at the last valid one; the valid range is 0 to 76, and -1 is refused
        // in the same way.
        EXPECT_EQ(exp_state.tree_category, 40);
        exp_tree_selection_changed(&exp_state, -1);
        EXPECT_EQ(exp_state.tree_category, 40);
        // The Statistical root fails without touching the field.
        exp_tree_selection_changed(&exp_state, 14);
        // The error comes before the selection is replaced, so the text checked next is unchanged.
        EXPECT_EQ(exp_item_activated(&exp_state), 1);
        EXPECT_EQ(e.text, "keep keep");
        exp_builder_click(exp_state.window, EXP_ID_OK);
    };
    EXPECT_TRUE(exp_dialog(nullptr, t));
    EXPECT_EQ(fake_exp::of(t).text, "keep keep");
}

TEST_F(ExpBuilder, OnlyOneBuilderAtATime)
{
    void *t = target("a");
    // Starts true, so the false expected later can only come from the refused call.
    bool second = true;
    fake_exp::during = [&] {
        // Called from inside the first builder's loop, the one moment when the open mark is set.
        // The refusal must leave that mark alone, or the first builder would lose its place.
        second = exp_dialog(nullptr, target("b"));
        // The first builder stays open and usable.
        EXPECT_EQ(exp_open_mark, &exp_state);
        exp_builder_click(exp_state.window, EXP_ID_OK);
    };
    EXPECT_TRUE(exp_dialog(nullptr, t));
    EXPECT_FALSE(second);
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].icon, DLG_ICON_ERROR);
    EXPECT_EQ(fake_host::boxes[0].text, "Only one expression builder may be open at a time.");
    // The refused call never started a loop of its own.
    EXPECT_EQ(fake_exp::modal_runs, 1);
}

TEST_F(ExpBuilder, FailuresOpenNothing)
{
    // No target and no control: false, nothing made.
    EXPECT_FALSE(exp_dialog(nullptr, nullptr));
    EXPECT_EQ(fake_exp::modal_runs, 0);
    // A child window that cannot be made: the box, the window destroyed.
    fake_exp::refuse_child = true;
    EXPECT_FALSE(exp_dialog(nullptr, target("a")));
    // The builder's own window was made before the list was refused, so it has to be destroyed.
    // The open mark must be clear as well, or no later builder could open.
    EXPECT_EQ(fake_exp::destroyed, 1);
    EXPECT_EQ(exp_open_mark, nullptr);
    ASSERT_EQ(fake_host::boxes.size(), 1u);
    EXPECT_EQ(fake_host::boxes[0].text, "Unable to create the expression builder.");
    // Without a host no window can be made.
    exp_host = exp_host_hooks{};
    // The target can still be made, since it needs no hook.
    EXPECT_FALSE(exp_dialog(nullptr, target("a")));
}

TEST_F(ExpBuilder, ModesFromTheControlAndTheTargetTitle)
{
    // The builder's own field registers itself under the builder's title.
    fake_host::main = (void *)0x100;
    // Only a number standing for a handle; nothing reads through it.
    void *edit = (void *)0x4242;
    exp_edit_register_target(edit);
    EXPECT_EQ(fake_exp::target_title, "Expression builder");
    fake_host::main = nullptr;
    fake_exp::target_title = "unset";
    exp_edit_register_target(edit);
    // With no main window the registration is skipped, so the marker text stays in place.
    EXPECT_EQ(fake_exp::target_title, "unset");
    // exp_target_insert replaces the window's selection and focuses it.
    void *t = target("a b");
    fake_exp::of(t).a = 1;
    fake_exp::of(t).b = 2;
    exp_target_insert("mpg", t);
    // The selection covers the blank between the letters, so mpg takes its place.
    EXPECT_EQ(fake_exp::of(t).text, "ampgb");
    EXPECT_TRUE(fake_exp::of(t).focused);
}

}  // namespace
