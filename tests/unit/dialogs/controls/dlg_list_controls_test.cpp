// The list-like controls without a desktop: the rules of append mode and
// of the append member, the order of a family's font styles, the tree a
// level-marked or parent-marked list makes, setvalue on a dialog that has
// no windows (kept for creation to select), and the two messages a refused
// additem prints whatever set debug says.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kernel/dialogs/controls/dlg_list_controls.h"
#include "kernel/dialogs/controls/dlg_list_rules.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "tests/unit/dialogs/life/dlg_life_fixture.h"

namespace {

// Checks the list controls at two levels. The first tests call the rule functions directly on
// tables of input and expected result. The later ones write the shared dialog text to a file,
// create the dialog, run member commands against it and read the stored members back, so the
// create step has to succeed before a command means anything. No real window exists in these
// tests; one of them gives a combo box a made-up handle and replaces the host's list call to reach
// the path that needs a window.
class ListControls : public dlg_life_test {};

// The lists are matched by position: the second entry is Median in stats, median in stats_v and
// p50 in stats_p. Reordering one list without the others changes the values the setvalue test
// expects. The ap box has contents but no values list, and the tree list carries its level in
// brackets.
const char *const LISTS_DLG =
    "VERSION 14.0\nPOSITION . . 300 200\nOK ok1\nDIALOG main\nBEGIN\n"
    "  COMBOBOX cb 10 10 100 ., dropdown contents(stats) values(stats_v)\n"
    "  COMBOBOX ap 10 40 100 ., append contents(stats)\n"
    "  COMBOBOX dl 10 70 100 ., dropdownlist contents(stats) values(stats_v)\n"
    "  LISTBOX lb 120 10 100 ., contents(stats) values(stats_p)\n"
    "  TREEVIEW tv 120 120 100 ., contents(tree)\n"
    "END\n"
    "LIST stats\nBEGIN\n  Mean\n  Median\nEND\n"
    "LIST stats_v\nBEGIN\n  mean\n  median\nEND\n"
    "LIST stats_p\nBEGIN\n  mean\n  p50\nEND\n"
    "LIST tree\nBEGIN\n  [0]A\n  [1]A1\nEND\n";

// The limit applies to the joined text. With "ab", "cdefgh" and 5 there is room for three more
// characters, so "cde" is taken and the rest dropped.
TEST_F(ListControls, AppendCountsCharactersAndStopsAtTheLimit)
{
    const std::string e = "\xc3\xa9";   // one character of two bytes
    const struct {
        std::string value, piece;
        int limit;
        std::string want;
    } rows[] = {
        {"ab", "cd", 10, "abcd"},
        {"ab", "cdefgh", 5, "abcde"},
        {"abcde", "x", 5, "abcde"},            // at the limit: nothing appended
        {"abcdef", "x", 5, "abcdef"},          // past it: nothing, never negative
        {e + e, e + e + e, 4, e + e + e + e},  // counted in characters, not bytes
        {"abc", e + "z", 4, "abc" + e},        // the character is kept whole
        {"", "", 4, ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(dlg_append_within(r.value, r.piece, r.limit), r.want) << r.value << "+" << r.piece;
    // Five bytes, three characters.
    EXPECT_EQ(dlg_utf8_chars(e + "a" + e), 3);
}

// As the rows show, two equal texts give that text once, and otherwise the parts are joined by one
// blank, which is not added again when the first part already ends in one.
TEST_F(ListControls, AppendModeJoinsWithOneBlank)
{
    const struct {
        const char *a, *b, *want;
    } rows[] = {
        {"", "", ""},         {"", "a", " a"},        {" a", "", " a "},
        {" a ", "b", " a b"}, {"x", "x", "x"},        {"lin ", "quad", "lin quad"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(dlg_append_join(r.a, r.b), r.want) << "'" << r.a << "' '" << r.b << "'";
    // Picking a, then b, from an empty field: the list first sets the
    // empty text, then the item's text.
    std::string field;
    for (const char *item : {"a", "b"}) {
        // The field goes from "" to "" and " a" for the first pick, then to " a " and " a b" for
        // the second. The blank left by the empty text is reused by the item, so no double blank
        // appears.
        field = dlg_append_join(field, "");
        field = dlg_append_join(field, item);
    }
    EXPECT_EQ(field, " a b");
}

TEST_F(ListControls, FontStylesOfAFamilyInTheirOrder)
{
    const std::vector<std::string> entries = {
        "Arial;Bold",       "Arial;Italic", "Arial;Regular", "Arial;Light", "Courier;Oblique",
        "DejaVu Sans;Book", "Zeta;Bold",
    };
    using v = std::vector<std::string>;
    // The entries list Bold, Italic, Regular, Light, so the result follows a ranking of styles and
    // not the order of the entries. The family name is matched without regard to case, as the next
    // check shows.
    EXPECT_EQ(dlg_font_styles(entries, "Arial"), (v{"Regular", "Italic", "Bold", "Light"}));
    EXPECT_EQ(dlg_font_styles(entries, "arial"), (v{"Regular", "Italic", "Bold", "Light"}));
    EXPECT_EQ(dlg_font_styles(entries, "Courier"), (v{"Oblique"}));
    EXPECT_EQ(dlg_font_styles(entries, "Nothing"), v{});
    // Entries are ordered by family: the first greater family ends the
    // search, so a misplaced entry after it is not found.
    EXPECT_EQ(dlg_font_styles({"B;Bold", "A;Regular"}, "A"), v{});
    EXPECT_EQ(dlg_font_styles({"A;Bold Italic", "A;Bold", "A;Roman", "A;Oblique"}, "A"),
              (v{"Roman", "Oblique", "Bold", "Bold Italic"}));
}

TEST_F(ListControls, TreesFromLevelAndParentMarks)
{
    using elems = std::vector<std::optional<std::string>>;
    // Both numbers are positions in the element list counted from 0, and parent is -1 at the top
    // level. Skipped elements still use up a position, which is why C after the orphan has index
    // 3.
    struct want {
        int index, parent;
        const char *text;
    };
    // With by_parent false the bracket holds a level, and the parent is the nearest earlier
    // element one level up: the last "[1]B1" hangs under B, index 3. With by_parent true it holds
    // the parent's position counted from 1, so the same mark means A, index 0, and "[4]B1" means
    // index 3. A level of 2 at index 2 without a parent only loses its own item, while a 3 at
    // index 1 stops the list and keeps the items before it. The large negative marks would turn
    // into 0 and 1 if cut to 32 bits.
    const struct {
        const char *name;
        elems elements;
        bool by_parent, stopped;
        std::vector<want> items;
    } rows[] = {
        {"levels", {"[0]A", "[1]A1", "[1]A2", "[0]B", "[1]B1"}, false, false,
         {{0, -1, "A"}, {1, 0, "A1"}, {2, 0, "A2"}, {3, -1, "B"}, {4, 3, "B1"}}},
        // Parent index 1 is A for every child.
        {"parents", {"[0]A", "[1]A1", "[1]A2", "[0]B", "[1]B1"}, true, false,
         {{0, -1, "A"}, {1, 0, "A1"}, {2, 0, "A2"}, {3, -1, "B"}, {4, 0, "B1"}}},
        {"parents by position", {"[0]A", "[1]A1", "[2]A1a", "[0]B", "[4]B1"}, true, false,
         {{0, -1, "A"}, {1, 0, "A1"}, {2, 1, "A1a"}, {3, -1, "B"}, {4, 3, "B1"}}},
        // No earlier element of level 1: no item for x.
        {"orphan", {"[0]A", "[0]B", "[2]x", "[0]C"}, false, false, {{0, -1, "A"}, {1, -1, "B"}, {3, -1, "C"}}},
        {"three past its index", {"[0]A", "[3]x", "[0]C"}, false, true, {{0, -1, "A"}}},
        {"not a text", {"[0]A", std::nullopt, "[0]C"}, false, true, {{0, -1, "A"}}},
        {"no bracket", {"[0]A", "B"}, true, true, {{0, -1, "A"}}},
        {"no close", {"[0A"}, false, true, {}},
        {"not a number", {"[0]A", "[x]B"}, false, true, {{0, -1, "A"}}},
        // A mark far below 0 is no level 0 and no parent position 1.
        {"far below the top level", {"[0]A", "[-4294967296]x", "[0]C"}, false, false, {{0, -1, "A"}, {2, -1, "C"}}},
        {"far below the first parent", {"[0]A", "[-4294967295]x"}, true, false, {{0, -1, "A"}, {1, -1, "x"}}},
    };
    for (const auto &r : rows) {
        bool stopped = false;
        const char *reason = nullptr;
        const auto items = dlg_tree_plan(r.elements, r.by_parent, &stopped, &reason);
        EXPECT_EQ(stopped, r.stopped) << r.name;
        // A reason is given exactly when the plan stopped.
        EXPECT_EQ(stopped, reason != nullptr) << r.name;
        // The loop below indexes the expected items by the actual count, so a difference in size
        // must end the test here.
        ASSERT_EQ(items.size(), r.items.size()) << r.name;
        for (size_t k = 0; k < items.size(); ++k) {
            EXPECT_EQ(items[k].index, r.items[k].index) << r.name << " " << k;
            EXPECT_EQ(items[k].parent, r.items[k].parent) << r.name << " " << k;
            EXPECT_EQ(items[k].text, r.items[k].text) << r.name << " " << k;
        }
    }
    bool stopped = false;
    const char *reason = nullptr;
    dlg_tree_plan({"[0]A", "[3]x"}, false, &stopped, &reason);
    EXPECT_STREQ(reason, "parent node for treeview content value not correctly specified\n");
    EXPECT_EQ(dlg_tree_bare("[1]Apple"), "Apple");
}

TEST_F(ListControls, SetvalueWithoutWindowsIsKept)
{
    write("lst.dlg", LISTS_DLG);
    ASSERT_EQ(run("_dialog create lst"), 0);
    // The rows run on one dialog in turn. "med" is no whole entry of the contents, so it is kept
    // as typed and not completed to Median. The list box is given p50, a value and not a shown
    // text, and keeps it.
    const struct {
        const char *line, *path, *want;
    } rows[] = {
        // A combo box keeps the value the shown text stands for.
        {".lst_dlg.main.cb.setvalue Median", "lst_dlg.main.cb.value", "median"},
        {".lst_dlg.main.cb.setvalue med", "lst_dlg.main.cb.value", "med"},
        {".lst_dlg.main.cb.setvalue \"Mean\"", "lst_dlg.main.cb.value", "mean"},
        {".lst_dlg.main.dl.setvalue Median", "lst_dlg.main.dl.value", "median"},
        {".lst_dlg.main.lb.setvalue p50", "lst_dlg.main.lb.value", "p50"},
        {".lst_dlg.main.tv.setvalue A1", "lst_dlg.main.tv.value", "A1"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(run(r.line), 0) << r.line;
        EXPECT_EQ(str(r.path), r.want) << r.line;
    }
}

TEST_F(ListControls, AppendMemberWithoutWindows)
{
    write("lst.dlg", LISTS_DLG);
    ASSERT_EQ(run("_dialog create lst"), 0);
    cls_item *ap = obj("lst_dlg.main.ap");
    // Starting at 2060 characters brings the limit within reach: "abc" makes 2063, the first
    // accented character 2064, and the second one and the later "z" are dropped. The command still
    // returns 0 when nothing fits, and it puts no blank before the new text.
    ASSERT_EQ(dlg_set_string(ap, "value", std::string(2060, 'x').c_str()), 0);
    EXPECT_EQ(run(".lst_dlg.main.ap.append abc"), 0);
    EXPECT_EQ(str("lst_dlg.main.ap.value"), std::string(2060, 'x') + "abc");
    EXPECT_EQ(run(".lst_dlg.main.ap.append \"\xc3\xa9\xc3\xa9\""), 0);
    EXPECT_EQ(str("lst_dlg.main.ap.value"), std::string(2060, 'x') + "abc\xc3\xa9");
    EXPECT_EQ(run(".lst_dlg.main.ap.append z"), 0);
    EXPECT_EQ(str("lst_dlg.main.ap.value"), std::string(2060, 'x') + "abc\xc3\xa9");
    // A drop-down list takes nothing.
    ASSERT_EQ(dlg_set_string(obj("lst_dlg.main.dl"), "value", "mean"), 0);
    EXPECT_EQ(run(".lst_dlg.main.dl.append more"), 0);
    EXPECT_EQ(str("lst_dlg.main.dl.value"), "mean");
}

TEST_F(ListControls, RefusedAdditemIsToldWithoutDebug)
{
    write("lst.dlg", LISTS_DLG);
    ASSERT_EQ(run("_dialog create lst"), 0);
    // The combo box given a window whose list refuses, then has no room.
    void *w = (void *)0x4321;
    // The handle is stored in the member as the eight bytes of the pointer value.
    const uint64_t h = (uint64_t)(uintptr_t)w;
    ASSERT_EQ(cls_add_blob_member(obj("lst_dlg.main.cb"), "cwnd", &h, sizeof h), 0);
    fake_host::alive.insert(w);
    // Static, so the lambda can read it without a capture while the loop changes it between calls.
    static int answer = -1;
    dlg_host.list_add = [](dlg_window, const char *) { return answer; };
    const struct {
        int answer;
        const char *message;
    } rows[] = {
        {-1, "Error in adding the string to ComboBox control"},
        {-2, "Insufficient memory to add string to ComboBox control"},
    };
    for (const auto &r : rows) {
        answer = r.answer;
        std::string out;
        EXPECT_EQ(run(".lst_dlg.main.cb.additem Mode", &out), 1);
        // Looks for the message inside the output, so other text around it does not fail the test.
        EXPECT_NE(out.find(r.message), std::string::npos) << out;
    }
    // An answer that is not negative counts as success: return code 0 and no output.
    answer = 2;
    std::string out;
    EXPECT_EQ(run(".lst_dlg.main.cb.additem Mode", &out), 0);
    EXPECT_EQ(out, "");
    // Without a window: 111.
    EXPECT_EQ(run(".lst_dlg.main.ap.additem Mode"), 111);
    // The host table outlives this test, so a hook left in place would answer for later ones. No
    // ASSERT follows its installation, so this line is reached even when a check fails.
    dlg_host.list_add = nullptr;
}

TEST_F(ListControls, ClosedTreeAndListMembers)
{
    write("lst.dlg", LISTS_DLG);
    ASSERT_EQ(run("_dialog create lst"), 0);
    // The return code depends on the control as well as the member: without a window delitem gives
    // 0 on the list box but 111 on the combo box, while repopulate gives 111 on all three.
    const struct {
        const char *line;
        int rc;
    } rows[] = {
        {".lst_dlg.main.tv.clearlist", 0},      {".lst_dlg.main.tv.setexpandat 1", 111},
        {".lst_dlg.main.tv.repopulate", 111},   {".lst_dlg.main.lb.clearlist", 0},
        {".lst_dlg.main.lb.additem x", 0},      {".lst_dlg.main.lb.delitem x", 0},
        {".lst_dlg.main.lb.repopulate", 111},   {".lst_dlg.main.cb.repopulate", 111},
        {".lst_dlg.main.cb.clearlist", 0},      {".lst_dlg.main.cb.delitem x", 111},
        {".lst_dlg.main.lb.forceselchange", 0}, {".lst_dlg.main.tv.forceselchange", 0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(run(r.line), r.rc) << r.line;
    // The name is stored without its quotes in both contents and contents_spec, and it is accepted
    // although the dialog defines no list called other.
    EXPECT_EQ(run(".lst_dlg.main.tv.setcontentslist \"other\""), 0);
    EXPECT_EQ(str("lst_dlg.main.tv.contents"), "other");
    EXPECT_EQ(str("lst_dlg.main.tv.contents_spec"), "other");
    EXPECT_EQ(run(".lst_dlg.main.lb.setvalueslist \"stats_v\""), 0);
    EXPECT_EQ(str("lst_dlg.main.lb.values"), "stats_v");
    EXPECT_EQ(run(".lst_dlg.main.cb.setlabel Statistic"), 0);
    EXPECT_EQ(str("lst_dlg.main.cb.label"), "Statistic");
}

}  // namespace
