// The member programs of dialog controls, run through the class system's
// dispatch as dialog code runs them: the defaults of postnew and the
// memory rule, withvalue, setdefault, setoption and settooltip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_control_members.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/interp/core/mem_block.h"
#include "tests/unit/dialogs/dlg_tree_fixture.h"

namespace {

// Builds dialog controls of several classes, calls their member programs by name and compares the
// members they leave behind. The fixture supplies the sources a default can name (two global
// macros and the stored result r(N)), records help requests and installs fake windows. Tables of
// cases carry most of the checks: a control gets its starting members from make, a program runs
// through member_program, and number_of or text_of reads the outcome. Return codes seen throughout
// are 0, 111 for a missing member or substitution character, 198 for a refused argument or failed
// action, and 909 for lack of memory.
constexpr double MISSING = 0x1p1023;
constexpr double NONE = -12345;   // number_of() of an absent member

std::vector<std::string> &help_seen()
{
    static std::vector<std::string> h;
    return h;
}
// At namespace scope, so that the hook's lambda can read it without a capture and a test can
// change the answer between calls.
int help_rc = 0;

class ControlMembers : public dlg_tree_test {
protected:
    void SetUp() override
    {
        dlg_tree_test::SetUp();
        // These feed the defaults written as "global dlgword", "global dlgnum" and "r(N)", which
        // must come out as the text, 12.5 and 74.
        ASSERT_EQ(mac_store("dlgword", "from a global"), 0);
        ASSERT_EQ(mac_store("dlgnum", "12.5"), 0);
        ret_clear();
        ret_set_scalar("N", 74, RESULT_VISIBLE);
        help_seen().clear();
        help_rc = 0;
        dlg_action_hook.help_request = []() {
            help_seen().push_back(interp.parse.position ? interp.parse.position : "");
            return help_rc;
        };
        fake_windows::install();
    }
    void TearDown() override
    {
        // Both hook tables are global. Tests may set hooks in either, so both go back to their
        // defaults here.
        dlg_action_hook = dlg_action_hooks{};
        dlg_control_hook = dlg_control_hooks{};
        mac_store("dlgword", "");
        mac_store("dlgnum", "");
        ret_clear();
        dlg_tree_test::TearDown();
    }
    // A control of klass with the members the object model gives it.
    cls_item *make(const char *name, const char *klass, const char *def, double nomemory)
    {
        cls_item *c = named_control(name, klass);
        EXPECT_NE(c, nullptr) << name;
        if (def)
            add_string(c, "default", def);
        if (nomemory >= 0)
            add_double(c, "nomemory", nomemory);
        return c;
    }
};

// The default reaches value when value is missing or nomemory is 1, while defaultval is set
// whenever the default yields a number. Check box, default "1", old value 0: with nomemory 0 value
// stays 0 and defaultval becomes 1; with nomemory 1 both become 1. With nomemory 1 and no default,
// value turns missing. A default of "." leaves the old 3 and creates no defaultval.
TEST_F(ControlMembers, NumericDefaults)
{
    const struct {
        const char *klass;
        const char *def;     // null: no default member
        double nomemory;     // -1: no nomemory member
        double before;       // the value left from an earlier use
        double value;
        double defaultval;
    } cases[] = {
        {"d_spinner", "literal 10", 0, MISSING, 10, 10},
        {"d_spinner", "-3", 0, MISSING, -3, -3},
        {"d_spinner", "global dlgnum", 0, MISSING, 12.5, 12.5},
        {"d_spinner", "r(N)", 0, MISSING, 74, 74},
        {"d_spinner", ".", 0, 3, 3, NONE},
        {"d_checkbox", "1", 0, 0, 0, 1},        // a value kept from before survives
        {"d_checkbox", "1", 1, 0, 1, 1},        // nomemory: the default again
        {"d_checkbox", nullptr, 1, 0, MISSING, NONE},
        {"d_radio", "abc", 0, MISSING, MISSING, NONE},   // no number: nothing set
        {"d_radio", "0", -1, MISSING, 0, 0},
    };
    int k = 0;
    for (const auto &c : cases) {
        // The controls all go into one dialog and stay there, so each case needs a name of its
        // own.
        const std::string name = "n" + std::to_string(k++);
        cls_item *ctl = make(name.c_str(), c.klass, c.def, c.nomemory);
        // The leftover value must be in place before postnew runs, since postnew decides by it.
        ASSERT_EQ(cls_set_double(cls_member(ctl, "value"), c.before), 0);
        EXPECT_EQ(member_program(ctl, "postnew"), 0) << name;
        EXPECT_EQ(number_of(ctl, "value"), c.value) << name << " " << c.klass;
        EXPECT_EQ(number_of(ctl, "defaultval"), c.defaultval) << name << " " << c.klass;
    }
}

// The same memory rule for text: "kept" survives with nomemory 0, while defaultval still becomes
// "new"; with nomemory 1 both are "new". A color must be exactly three numbers from 0 to 255. Too
// few, too many, a word, a negative or a 300 replaces the whole color with "255 0 0" and does not
// adjust the one bad number.
TEST_F(ControlMembers, TextDefaults)
{
    const struct {
        const char *klass;
        const char *def;
        double nomemory;
        const char *before;
        const char *value;
        const char *defaultval;
    } cases[] = {
        {"d_edit", "global dlgword", 0, "", "from a global", "from a global"},
        {"d_edit", "two words", 0, "", "two words", "two words"},
        {"d_edit", "literal \"a b\"", 0, "", "a b", "a b"},
        {"d_edit", "new", 0, "kept", "kept", "new"},
        {"d_edit", "new", 1, "kept", "new", "new"},
        {"d_edit", nullptr, 1, "kept", "", "<none>"},
        {"d_combobox", "r(N)", 0, "", "74", "74"},
        {"d_listbox", "b", 0, "", "b", "b"},
        {"d_varlist", "mpg", 0, "", "mpg", "mpg"},
        {"d_browse", "file.txt", 0, "", "file.txt", "file.txt"},
        {"d_exp", "x+1", 0, "", "x+1", "x+1"},
        {"d_treeview", "node", 0, "", "node", "node"},
        {"d_color", "0 128 255", 0, "", "0 128 255", "0 128 255"},
        {"d_color", "300 0 0", 0, "", "255 0 0", "255 0 0"},   // above 255
        {"d_color", "10 20", 0, "", "255 0 0", "255 0 0"},     // two numbers
        {"d_color", "1 2 x", 0, "", "255 0 0", "255 0 0"},
        {"d_color", "1 2 3 4", 0, "", "255 0 0", "255 0 0"},
        {"d_color", "-1 2 3", 0, "", "255 0 0", "255 0 0"},
        {"d_color", "", 0, "", "255 0 0", "255 0 0"},
    };
    int k = 0;
    for (const auto &c : cases) {
        const std::string name = "t" + std::to_string(k++);
        cls_item *ctl = make(name.c_str(), c.klass, c.def, c.nomemory);
        ASSERT_EQ(cls_set_string(cls_member(ctl, "value"), c.before), 0);
        EXPECT_EQ(member_program(ctl, "postnew"), 0) << name;
        EXPECT_EQ(text_of(ctl, "value"), c.value) << name << " " << c.klass;
        EXPECT_EQ(text_of(ctl, "defaultval"), c.defaultval) << name << " " << c.klass;
    }
    // Controls without a value get nothing.
    cls_item *bt = make("bt", "d_button", "x", 1);
    EXPECT_EQ(member_program(bt, "postnew"), 0);
    EXPECT_FALSE(has(bt, "defaultval"));
}

// Reading "literal 10" or "global dlgword" takes parsing of its own, which must not disturb the
// line being read. The defaults are applied directly here, without the dispatch, and the check on
// value shows that the work was really done.
TEST_F(ControlMembers, DefaultsKeepTheCommandLine)
{
    cls_item *sp = make("sp", "d_spinner", "literal 10", 0);
    cls_item *ed = make("ed", "d_edit", "global dlgword", 0);
    parse_over line("outer words");
    tok_next(&interp.parse, DLG_SEP_FULL);
    const parse_ctx before = interp.parse;
    control_apply_default(sp);
    control_apply_default(ed);
    EXPECT_EQ(interp.parse.position, before.position);
    EXPECT_EQ(interp.parse.token_start, before.token_start);
    EXPECT_STREQ(interp.parse.token, "outer");
    EXPECT_EQ(number_of(sp, "value"), 10);
}

// On a control with a numeric value, text that is no number gives 0, where postnew would set
// nothing, and a quoted number is refused with 198. On an edit, the quotes only group the words.
// The button has no value to set a default for, hence 111.
TEST_F(ControlMembers, SetDefault)
{
    // A control with a numeric value and no setdefault of its own (a
    // spinner has its own, with its range).
    cls_item *sp = make("sp", "d_radio", nullptr, 0);
    cls_item *ed = make("ed", "d_edit", nullptr, 0);
    cls_item *bt = make("bt", "d_button", nullptr, -1);
    // The text column is read for the edit only, and the number column for sp only when the call
    // succeeds; elsewhere they are fillers.
    const struct {
        cls_item *ctl;
        const char *line;
        int rc;
        const char *text;   // defaultval of the edit
        double number;      // defaultval of the spinner
    } cases[] = {
        {sp, "setdefault 5", 0, nullptr, 5},
        {sp, "setDefault -5", 0, nullptr, -5},
        {sp, "setdefault abc", 0, nullptr, 0},   // no number gives 0
        {sp, "setdefault \"5\"", 198, nullptr, 0},
        {ed, "setdefault \"x y\"", 0, "x y", 0},
        {ed, "setdefault literal abc", 0, "abc", 0},
        {ed, "setdefault global dlgword", 0, "from a global", 0},
        {ed, "setdefault plain", 0, "plain", 0},
        {bt, "setdefault 1", 111, nullptr, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(member_program(c.ctl, c.line), c.rc) << c.line;
        if (c.ctl == ed) {
            EXPECT_EQ(text_of(ed, "defaultval"), c.text) << c.line;
        }
        if (c.ctl == sp && c.rc == 0) {
            EXPECT_EQ(number_of(sp, "defaultval"), c.number) << c.line;
        }
    }
    // The control still holds the missing value it was made with, because setdefault writes
    // defaultval and nothing else.
    EXPECT_EQ(number_of(sp, "value"), MISSING) << "the value itself is left alone";
    EXPECT_EQ(text_of(ed, "value"), "");
    // The notes show under set debug only.
    std::string out;
    EXPECT_EQ(member_program(sp, "setdefault \"5\"", &out), 198);
    EXPECT_EQ(out, "");
    // The return code is the same with and without debug; only the note is added.
    interp.debug = 1;
    EXPECT_EQ(member_program(sp, "setdefault \"5\"", &out), 198);
    EXPECT_EQ(out, "control_setdefault quoted string found where numeric literal expected\n");
    EXPECT_EQ(member_program(bt, "setdefault 1", &out), 111);
    EXPECT_EQ(out, "control_setdefault value not found\n");
}

// An option is stored as text with its outer quotes removed. A tooltip is also evaluated: an
// unknown resource gives back its own name, r(N) gives "74", and in "literal word more" the quotes
// go first, after which literal takes just the next word.
TEST_F(ControlMembers, SetOptionAndTooltip)
{
    cls_item *ed = make("ed", "d_edit", nullptr, 0);
    add_string(ed, "altvalue", "old");
    add_string(ed, "tooltip", "");
    cls_item *tx = make("tx", "d_text", nullptr, -1);
    EXPECT_EQ(member_program(ed, "setoption nolog"), 0);
    EXPECT_EQ(text_of(ed, "altvalue"), "nolog");
    EXPECT_EQ(member_program(ed, "setOption \"by group\""), 0);
    EXPECT_EQ(text_of(ed, "altvalue"), "by group");
    EXPECT_EQ(member_program(ed, "settooltip resource NO_SUCH_TIP"), 0);
    EXPECT_EQ(text_of(ed, "tooltip"), "NO_SUCH_TIP");
    EXPECT_EQ(member_program(ed, "setTooltip \"literal word more\""), 0);
    EXPECT_EQ(text_of(ed, "tooltip"), "word");
    EXPECT_EQ(member_program(ed, "settooltip r(N)"), 0);
    EXPECT_EQ(text_of(ed, "tooltip"), "74");
    interp.debug = 1;
    std::string out;
    // tx was given neither altvalue nor tooltip, so both programs report 111 and do not create the
    // member.
    EXPECT_EQ(member_program(tx, "setoption x", &out), 111);
    EXPECT_EQ(out, "control_setoption option not found\n");
    EXPECT_EQ(member_program(tx, "settooltip x", &out), 111);
    EXPECT_EQ(out, "control_settooltip tooltip not found\n");

    // A control on the screen has its tooltip window told.
    static std::string shown;
    shown.clear();
    dlg_control_hook.tooltip_update = [](cls_item *, const char *text) { shown = text; };
    EXPECT_EQ(member_program(ed, "settooltip Plain tip"), 0);
    EXPECT_EQ(shown, "") << "no window yet";
    // The presence of a cwnd member is what changes between the two identical calls, so it decides
    // whether the hook is told.
    add_window(ed, "cwnd", fake_windows::handle(7));
    EXPECT_EQ(member_program(ed, "settooltip Plain tip"), 0);
    EXPECT_EQ(shown, "Plain tip");
}

// The first at sign in the action is replaced by the control's value, and then the action runs;
// "view" hands the rest to the help hook. Numbers are cut toward zero: 2.7 gives 2, -2.7 gives -2
// and -0.5 gives 0 without a sign. A missing value puts in nothing, so "x@y" becomes "xy". Without
// an at sign, or on a control without a value, the result is 111 and no request is made.
TEST_F(ControlMembers, WithValue)
{
    cls_item *ed = make("ed", "d_edit", nullptr, 0);
    cls_item *ck = make("ck", "d_checkbox", nullptr, 0);
    cls_item *bt = make("bt", "d_button", nullptr, -1);
    auto &w = fake_windows::all();
    // The parent handles form a chain: both controls sit on the page's window, and the page sits
    // on the dialog's.
    w[fake_windows::handle(1)] = {dialog, nullptr, 0};
    w[fake_windows::handle(2)] = {page, fake_windows::handle(1), 0};
    w[fake_windows::handle(3)] = {ed, fake_windows::handle(2), 1};
    w[fake_windows::handle(4)] = {ck, fake_windows::handle(2), 2};
    add_window(ed, "cwnd", fake_windows::handle(3));
    add_window(ck, "cwnd", fake_windows::handle(4));
    ASSERT_EQ(cls_set_string(cls_member(ed, "value"), "v1"), 0);
    const struct {
        cls_item *ctl;
        double number;   // the check box's value
        const char *line;
        int rc;
        const char *request;   // what the help request received; null: none
    } cases[] = {
        {ed, 0, "withvalue view help @", 0, " help v1"},
        {ed, 0, "withvalue view a@b@c", 0, " a" "v1" "b@c"},   // only the first at sign
        {ck, 1, "withvalue view x@", 0, " x1"},
        {ck, 2.7, "withvalue view x@", 0, " x2"},
        {ck, -2.7, "withvalue view x@", 0, " x-2"},
        {ck, -0.5, "withvalue view x@", 0, " x0"},
        {ck, MISSING, "withvalue view x@y", 0, " xy"},
        {ck, 1, "withvalue view nothing", 111, nullptr},
        {bt, 0, "withvalue view @", 111, nullptr},
    };
    for (const auto &c : cases) {
        // Emptied per case, so that one entry means one request from this line and an empty list
        // means the action never ran.
        help_seen().clear();
        if (c.ctl == ck) {
            ASSERT_EQ(cls_set_double(cls_member(ck, "value"), c.number), 0);
        }
        EXPECT_EQ(member_program(c.ctl, c.line), c.rc) << c.line;
        if (c.request) {
            ASSERT_EQ(help_seen().size(), 1u) << c.line;
            EXPECT_EQ(help_seen()[0], c.request) << c.line;
        } else {
            EXPECT_TRUE(help_seen().empty()) << c.line;
        }
    }
    // A failing action is 198.
    help_rc = 1;
    EXPECT_EQ(member_program(ed, "withvalue view @"), 198);
    help_rc = 0;
    // Without a window nothing runs, and that is no failure.
    cls_item *ed2 = make("ed2", "d_edit", nullptr, 0);
    help_seen().clear();
    interp.debug = 1;
    std::string out;
    // The 0 here must not be read as proof that the action ran; only the debug note tells the two
    // outcomes apart.
    EXPECT_EQ(member_program(ed2, "withvalue view @", &out), 0);
    EXPECT_TRUE(help_seen().empty());
    EXPECT_EQ(out, "control_withvalue control handle not found\n");
    EXPECT_EQ(member_program(ck, "withvalue view nothing", &out), 111);
    EXPECT_EQ(out, "control_withvalue substitution character not found\n");
}

// A block source that refuses the large blocks.
struct refuse_large {
    // Blocks below 50,000 bytes still come from malloc, so ordinary small requests go on working
    // while the long action fails.
    static void *heap(size_t n) { return n >= 50000 ? nullptr : std::malloc(n); }
    static void heap_free(void *p) { std::free(p); }
    // Refusing pages as well closes the other way to a large block. As none is ever handed out,
    // pages_free has nothing to do.
    static void *pages(size_t) { return nullptr; }
    static void pages_free(void *, size_t) {}
};

TEST_F(ControlMembers, WithValueOutOfMemory)
{
    cls_item *ed = make("ed", "d_edit", nullptr, 0);
    // Rules out the result for a control without a window, which is 0 with nothing run.
    add_window(ed, "cwnd", fake_windows::handle(3));
    // The 60,000 letters push the text to be built well past the 50,000-byte limit of the test
    // source.
    const std::string line = "withvalue view " + std::string(60000, 'a') + "@";
    static const mem_source src = {refuse_large::heap, refuse_large::heap_free, refuse_large::pages,
                                   refuse_large::pages_free};
    const mem_source *prev = mem_set_source(&src);
    interp.debug = 1;
    std::string out;
    const int rc = member_program(ed, line, &out);
    // The previous source goes back before the first check, so neither the checks nor TearDown run
    // under the refusing one.
    mem_set_source(prev);
    EXPECT_EQ(rc, 909);
    // Searches for the note instead of comparing the whole text, and a failure shows just the
    // first 200 characters, as the captured text can be very long.
    EXPECT_NE(out.find("control_withvalue malloc failed\n"), std::string::npos) << out.substr(0, 200);
    EXPECT_TRUE(help_seen().empty());
}

}  // namespace
