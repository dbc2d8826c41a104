// Contents lists: the arrays chosen by version and keyword, the items of
// each source, the rewritten list requests and the failures.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "kernel/data/constraint_cmd.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/dialogs/lists/dlg_lists.h"
#include "kernel/estimation/results/est_hold.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "tests/unit/dialogs/objects/dlg_test_fixture.h"

namespace {

using strings = std::vector<std::string>;

// The tests share one path: dialog makes a bare object that has only a version, build runs one
// list request on it and returns the rewritten names, and items reads the named array back as
// strings. Style files written in SetUp give the style keywords known entries.
class ContentsLists : public dlg_test {
protected:
    void SetUp() override
    {
        dlg_test::SetUp();
        // The keyword and the value come from the file name, the shown text from label, and the
        // order from sequence. The yesno pair proves the last point: yes has sequence 1 and no has
        // 2, so Yes is listed first although no sorts before yes.
        write("color-red.style", "sequence 2\nlabel \"Red\"\n");
        write("color-navy.style", "sequence 1\nlabel \"Navy blue\"\n");
        write("yesno-yes.style", "sequence 1\nlabel \"Yes\"\n");
        write("yesno-no.style", "sequence 2\nlabel \"No\"\n");
        // Supplies the shown texts of the two extra entries, Default and Custom.
        write("style.resource", "DEFAULT = Default\nCUSTOM = Custom\n");
        // Done after the files are written, and again in TearDown, so that texts held from one
        // test do not answer for another.
        l10n_cache_clear();
    }
    void TearDown() override
    {
        // Several tests post estimation results, which belong to the program and not to the
        // dialog, so they are removed here.
        eret_clear(1);
        l10n_cache_clear();
        dlg_test::TearDown();
    }
    // A dialog object of that version with nothing else.
    cls_item *dialog(const char *name, double version)
    {
        // Uses EXPECT throughout, because an ASSERT cannot be used in a function that returns a
        // value. The version is stored as a hundredfold: 800 is version 8 and 1500 is version 15.
        cls_item *k = nullptr;
        EXPECT_EQ(cls_new_global(&k, name, "d_resource", false), 0);
        cls_item *d = cls_follow_quiet(k);
        EXPECT_EQ(cls_add_double_member(d, "_dlg_version", version), 0);
        return d;
    }
    // The return code with both request texts as they stand after the call; a request that named a
    // source now names the array made for it.
    struct built {
        int rc;
        std::string contents, values;
    };
    static built build(cls_item *d, const char *contents, const char *values = "")
    {
        // cr_lists rewrites its requests in place, so it gets writable buffers of the full request
        // size and not the caller's literals. The results are copied into strings before the
        // buffers go out of scope.
        char c[DLG_LIST_REQUEST_SIZE], v[DLG_LIST_REQUEST_SIZE];
        std::snprintf(c, sizeof c, "%s", contents);
        std::snprintf(v, sizeof v, "%s", values);
        const int rc = cr_lists(d, c, v, 0, nullptr, nullptr);
        return {rc, c, v};
    }
    static strings items(const std::string &path)
    {
        strings out;
        cls_item *a = obj(path);
        // The bound is included because cls_array_count serves as the last index, not as a size:
        // it is 3 for the four colors and below zero for an empty array, for which the loop does
        // not run. Changing <= to < would lose the last item.
        for (int i = 0; i <= cls_array_count(a); ++i)
            out.push_back(cls_item_text(a, i));
        return out;
    }
};

TEST_F(ContentsLists, ColorsSharedWithDefaultAndCustomEntries)
{
    cls_item *d = dialog("c_dlg", 1500);
    built b = build(d, "colors");
    ASSERT_EQ(b.rc, 0);
    EXPECT_EQ(b.contents, "_dc_colors");
    EXPECT_EQ(b.values, "_dv_colors");
    // Contents and values are parallel arrays: the item at one index is shown, and the value at
    // the same index is used. Default stands for the empty value.
    EXPECT_EQ(items("c_dlg._dc_colors"), (strings{"Default", "Custom", "Navy blue", "Red"}));
    EXPECT_EQ(items("c_dlg._dv_colors"), (strings{"", "custom", "navy", "red"}));
    // A leading "_": no default entry, the custom entry first.
    b = build(d, "_colors");
    ASSERT_EQ(b.rc, 0);
    // The name is "_dc_" followed by the whole keyword, whose own underscore gives the second one.
    // So "colors" and "_colors" have separate arrays.
    EXPECT_EQ(b.contents, "_dc__colors");
    EXPECT_EQ(items("c_dlg._dc__colors"), (strings{"Custom", "Navy blue", "Red"}));
    // A second control naming the keyword shares the arrays, filled again.
    b = build(d, "colors");
    // Still four: the array is emptied before it is filled again, or it would now hold eight.
    EXPECT_EQ(items("c_dlg._dc_colors").size(), 4u);
}

TEST_F(ContentsLists, StyleValuesRequestKeptWhenWritten)
{
    cls_item *d = dialog("y_dlg", 1400);
    // The definition names its own values list here. That name is kept in the request, yet the
    // shared _dv_yesno is filled all the same. No Custom entry appears for this keyword.
    built b = build(d, "yesno", "myvalues");
    ASSERT_EQ(b.rc, 0);
    EXPECT_EQ(b.contents, "_dc_yesno");
    EXPECT_EQ(b.values, "myvalues");
    EXPECT_EQ(items("y_dlg._dv_yesno"), (strings{"", "yes", "no"}));
}

TEST_F(ContentsLists, MatricesPrivateBeforeVersionNineAndFiltered)
{
    // The doubled backslash is C++ escaping for the single one that separates matrix rows. The
    // four shapes are 2 by 3, square, one row and one column, so that each filter below has
    // something to leave out.
    ASSERT_EQ(run("matrix A = (1,2,3\\4,5,6)"), 0);
    ASSERT_EQ(run("matrix S = (1,2\\3,4)"), 0);
    ASSERT_EQ(run("matrix R = (1,2,3,4,5)"), 0);
    ASSERT_EQ(run("matrix C = (1\\2\\3\\4\\5)"), 0);
    cls_item *d = dialog("m_dlg", 800);
    // The same request twice: private arrays are numbered, so the second call gets _dclst_1 and
    // the first control's array is untouched.
    built first = build(d, "matrix");
    built second = build(d, "matrix");
    ASSERT_EQ(first.rc, 0);
    EXPECT_EQ(first.contents, "_dclst_0");
    EXPECT_EQ(first.values, "_dvlst_0");
    EXPECT_EQ(second.contents, "_dclst_1");
    EXPECT_EQ(second.values, "_dvlst_1");
    strings all = items("m_dlg._dclst_0");
    // Sorted before comparing, so the test does not depend on the order in which the matrices are
    // listed.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (strings{"A[2,3]", "C[5,1]", "R[1,5]", "S[2,2]"}));

    cls_item *e = dialog("f_dlg", 1500);
    struct row {
        const char *request;
        strings names;
    };
    // A, which is 2 by 3, passes none of these filters; vector takes both the row and the column.
    const row rows[] = {{"square", {"S"}}, {"vector", {"C", "R"}}, {"column", {"C"}}, {"row", {"R"}}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.request);
        built b = build(e, r.request);
        ASSERT_EQ(b.rc, 0);
        EXPECT_EQ(b.contents.rfind("_dclst_", 0), 0u) << "matrix lists are never shared";
        // Read from the values array, which holds the bare names. The contents carry the size as
        // well, as in "A[2,3]".
        strings names = items(std::string("f_dlg.") + b.values);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, r.names);
    }
}

TEST_F(ContentsLists, ConstraintTextsCutAt128)
{
    // Needed because the string constructor can repeat only a single byte, not a character of two
    // or three bytes.
    auto times = [](const std::string &piece, int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += piece;
        return t;
    };
    // 128 characters are shown, whole, however many bytes they take.
    struct row {
        const char *number;
        std::string text, shown;
    };
    // The limit counts characters, not bytes. Row 4 has 141 characters and keeps the a and 127
    // more. Row 5 has exactly 128 in 256 bytes and stays whole without dots. Row 6 has 129 and
    // loses one. Number 2 is left out, so the numbers must come from the stored constraints and
    // not from a running count.
    const row rows[] = {
        {"1", "a = b", "1: a = b"},
        {"3", std::string(200, 'x'), "3: " + std::string(128, 'x') + "..."},
        {"4", "a" + times("\xc3\xa9", 140), "4: a" + times("\xc3\xa9", 127) + "..."},
        {"5", times("\xc3\xa9", 128), "5: " + times("\xc3\xa9", 128)},
        {"6", times("\xe2\x82\xac", 129), "6: " + times("\xe2\x82\xac", 128) + "..."},
    };
    strings shown, numbers;
    for (const row &r : rows) {
        // Both lengths count the terminating null, hence the + 1.
        ASSERT_NE(nobj_alloc_copy(r.number, NOBJ_CONSTRAINT, (int32_t)r.text.size() + 1, r.text.c_str(),
                                  r.text.size() + 1),
                  nullptr);
        shown.push_back(r.shown);
        numbers.push_back(r.number);
    }
    cls_item *d = dialog("k_dlg", 1500);
    built b = build(d, "constraint");
    ASSERT_EQ(b.rc, 0);
    EXPECT_EQ(items(std::string("k_dlg.") + b.contents), shown);
    EXPECT_EQ(items(std::string("k_dlg.") + b.values), numbers);
    // Constraints belong to the program and outlive the dialog object, so they are freed here.
    nobj_free_kind(NOBJ_CONSTRAINT);
}

TEST_F(ContentsLists, WordsOfGraphsAndResults)
{
    cls_item *d = dialog("w_dlg", 1500);
    built b = build(d, "graphs");
    ASSERT_EQ(b.rc, 0);
    EXPECT_TRUE(items("w_dlg._dc_graphs").empty()) << "no graph list: no items";
    cls_item *gr = nullptr;
    // The graph names are read from the graphlist member of this global object. Until it exists
    // the request succeeds with an empty array, as checked just above.
    ASSERT_EQ(cls_new_global(&gr, "_Gr_Global", "d_resource", false), 0);
    ASSERT_EQ(cls_add_string_member(cls_follow_quiet(gr), "graphlist", "g1 g2"), 0);
    b = build(d, "graphs");
    EXPECT_EQ(items("w_dlg._dc_graphs"), (strings{"g1", "g2"}));
    EXPECT_EQ(b.values, "") << "graphs have no values";

    ASSERT_EQ(eret_set_macro("depvar", "price", -1), 0);
    // Two blanks between the words and one at the end. Each blank ends a word, so the second blank
    // gives an empty item, while the one at the end adds nothing: a, empty, b.
    ASSERT_EQ(eret_set_macro("names", "a  b ", -1), 0);
    ASSERT_EQ(eret_set_scalar("N", 74, -1), 0);
    built one = build(d, "e(depvar)");
    ASSERT_EQ(one.rc, 0);
    EXPECT_EQ(items(std::string("w_dlg.") + one.contents), (strings{"price"}));
    EXPECT_EQ(one.contents.rfind("_dclst_", 0), 0u);
    // Another way to write a request for an e() result; it is split into words like e(depvar).
    built gaps = build(d, "ereturn names");
    EXPECT_EQ(items(std::string("w_dlg.") + gaps.contents), (strings{"a", "", "b"}));
    built none = build(d, "e(N)");
    ASSERT_EQ(none.rc, 0);
    EXPECT_TRUE(items(std::string("w_dlg.") + none.contents).empty()) << "a numeric result gives no items";
}

// Characteristics, value labels and held estimates: names and words of the
// program's state, none with values.
TEST_F(ContentsLists, CharacteristicsLabelsAndHeldEstimates)
{
    ASSERT_EQ(run("char _dta[pick] alpha  beta"), 0);
    ASSERT_EQ(run("label define yn 0 no 1 yes"), 0);
    // The slots are filled directly, without running an estimation. States -1 and 1 both count as
    // held. Slot 4 is filled before slot 1, yet model_b is expected first, because the list
    // follows the slot order.
    est_holds.slot[4].state = -1;
    std::snprintf(est_holds.slot[4].hold_name, EST_HOLD_NAME, "%s", "model_a");
    est_holds.slot[1].state = 1;
    std::snprintf(est_holds.slot[1].hold_name, EST_HOLD_NAME, "%s", "model_b");
    cls_item *d = dialog("s_dlg", 1500);
    struct row {
        const char *request;
        strings want;
    };
    const row rows[] = {
        {"char _dta[pick]", {"alpha", "", "beta"}},
        {"char _dta[none]", {}},
        {"valuelabels", {"yn"}},
        {"estimates", {"model_b", "model_a"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.request);
        built b = build(d, r.request, "");
        ASSERT_EQ(b.rc, 0);
        EXPECT_EQ(b.contents.rfind("_dclst_", 0), 0u);
        EXPECT_EQ(b.values, "");
        EXPECT_EQ(items("s_dlg." + b.contents), r.want);
    }
    // est_holds is shared by the whole program, so both slots are emptied again.
    est_holds.slot[4] = est_hold_slot{};
    est_holds.slot[1] = est_hold_slot{};
    EXPECT_EQ(build(d, "char nosuchvar[x]").rc, 111) << "the owner parser's code";
    ASSERT_EQ(run("label drop _all"), 0);
}

// A long characteristic or e() text: its first 5,399 characters give the
// words, each word whole, however many bytes a character takes.
TEST_F(ContentsLists, LongTextsGiveWholeCharacters)
{
    auto times = [](const std::string &piece, int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += piece;
        return t;
    };
    const std::string e_acute = "\xc3\xa9", euro = "\xe2\x82\xac";
    struct row {
        std::string text;
        strings want;
    };
    // The cut is at 5,399 characters. Row 1 is 6,000 bytes but only 3,000 characters and stays
    // whole. In row 3, 5,398 characters and the blank use up the limit, so the second word
    // disappears and leaves no empty item. In row 4 "a " takes two, which leaves 5,397 for the
    // second word.
    const row rows[] = {
        {times(e_acute, 3000), {times(e_acute, 3000)}},
        {times("x", 6000), {times("x", 5399)}},
        {times(euro, 5398) + " " + euro + euro, {times(euro, 5398)}},
        {"a " + times(euro, 5400), {"a", times(euro, 5397)}},
    };
    cls_item *d = dialog("long_dlg", 1500);
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const row &r = rows[i];
        SCOPED_TRACE(i);
        // The same text goes into a characteristic and an e() result, since both must be cut and
        // split alike.
        ASSERT_EQ(char_set("_dta", "long", r.text.c_str()), 0);
        ASSERT_EQ(eret_set_macro("long", r.text.c_str(), -1), 0);
        for (const char *request : {"char _dta[long]", "e(long)"}) {
            built b = build(d, request, "");
            ASSERT_EQ(b.rc, 0);
            EXPECT_EQ(items("long_dlg." + b.contents), r.want) << request;
        }
    }
}

// The coefficient stripe's equations (consecutive repeats dropped), its
// variables and both together; a values array made but left empty.
TEST_F(ContentsLists, EquationsAndVariablesOfTheStripe)
{
    cls_item *d = dialog("q_dlg", 1500);
    // Asked before anything is posted: a missing stripe is no error, just an empty list.
    built none = build(d, "eqnames");
    ASSERT_EQ(none.rc, 0);
    EXPECT_TRUE(items("q_dlg._dc_eqnames").empty()) << "no estimation stripe";
    // Three columns named x, y and z under equations a, a and b. The repeated a is what shows that
    // eqnames drops repeats while eqnames_ivars keeps one item for each column.
    ASSERT_EQ(run("matrix b = (1,2,3)"), 0);
    ASSERT_EQ(run("matrix colnames b = x y z"), 0);
    ASSERT_EQ(run("matrix coleq b = a a b"), 0);
    ASSERT_EQ(run("ereturn post b"), 0);
    struct row {
        const char *request;
        strings want;
    };
    const row rows[] = {
        {"eqnames", {"a", "b"}},
        {"ivars", {"x", "y", "z"}},
        {"eqnames_ivars", {"a:x", "a:y", "b:z"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.request);
        built b = build(d, r.request, "");
        ASSERT_EQ(b.rc, 0);
        EXPECT_EQ(b.contents, std::string("_dc_") + r.request);
        EXPECT_EQ(b.values, "") << "the values keep what the definition wrote";
        EXPECT_EQ(items("q_dlg." + b.contents), r.want);
        // The array exists although the request for values stays empty, so its presence has to be
        // checked on the object itself.
        EXPECT_NE(obj(std::string("q_dlg._dv_") + r.request), nullptr) << "an empty values array is made";
    }
}

TEST_F(ContentsLists, ListNamesFailuresAndVersion)
{
    cls_item *d = dialog("n_dlg", 1500);
    // A word that is not a known keyword is taken as the name of a LIST and passes through with
    // code 0, so a misspelt keyword is not reported here. In the next request the word list is
    // removed and only the name remains.
    built b = build(d, "mylist");
    EXPECT_EQ(b.rc, 0);
    EXPECT_EQ(b.contents, "mylist") << "a LIST name stays";
    b = build(d, "list other");
    EXPECT_EQ(b.rc, 0);
    EXPECT_EQ(b.contents, "other");
    EXPECT_EQ(build(d, "").rc, 0);
    // Only e() results can be a source: r() is refused with 133, and a name that starts with a
    // digit gives 198.
    EXPECT_EQ(build(d, "r(names)").rc, 133);
    EXPECT_EQ(build(d, "ereturn 1bad").rc, 198);

    // Made by hand because the dialog helper always adds a version, and this case needs an object
    // without one.
    cls_item *k = nullptr;
    ASSERT_EQ(cls_new_global(&k, "nov_dlg", "d_resource", false), 0);
    interp.debug = 1;
    std::string out;
    {
        // The capture has its own block so that it ends before the checks that follow; the text is
        // copied out while it is still active.
        err_capture cap;
        EXPECT_EQ(build(cls_follow_quiet(k), "colors").rc, 111);
        out = cap.text();
    }
    interp.debug = 0;
    EXPECT_EQ(out, "cr_lists did not get version key\n");
}

TEST_F(ContentsLists, PrivateNamesRunOut)
{
    cls_item *d = dialog("p_dlg", 1500);
    char name[160];
    cls_item *arr = nullptr;
    // Uses up the private names, which run from _dclst_0 to _dclst_299. After that the helper
    // returns 1001, and so does a request that needs a private array.
    for (int i = 0; i < DLG_LIST_MEMBERS; ++i)
        ASSERT_EQ(dlg_new_list_member(d, "_dclst_", &arr, name), 0);
    EXPECT_STREQ(name, "_dclst_299");
    EXPECT_EQ(dlg_new_list_member(d, "_dclst_", &arr, name), 1001);
    EXPECT_EQ(build(d, "scalar").rc, 1001);
}

TEST_F(ContentsLists, RefreshRefillsTheCurrentArrays)
{
    ASSERT_EQ(run("scalar one = 1"), 0);
    cls_item *d = dialog("r_dlg", 1500);
    built b = build(d, "scalar");
    ASSERT_EQ(items(std::string("r_dlg.") + b.contents), (strings{"one"}));
    ASSERT_EQ(run("scalar two = 2"), 0);
    // The refresh is given both the original request and the name of the array now in use. The
    // request tells it what to list, the name where to put it.
    const std::string name = b.contents;
    ASSERT_EQ(cr_lists_call(d, "scalar", "", name.c_str(), ""), 0);
    strings now = items("r_dlg." + name);
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, (strings{"one", "two"}));
    // The first array of this dialog was _dclst_0, so a refresh that made its own would have left
    // _dclst_1.
    EXPECT_FALSE(has("r_dlg._dclst_1")) << "no new array on a refresh";
    ASSERT_EQ(run("scalar drop _all"), 0);
}

// Before version 9 a control whose values the definition wrote (or whose
// values are never filled) names no array of its own for them; a refresh
// refills its contents and leaves the list its values name alone.
TEST_F(ContentsLists, RefreshKeepsTheValuesTheDefinitionNamed)
{
    // Supplies the stripe that the eqnames and ivars rows list; the yesno row uses the style files
    // from SetUp.
    ASSERT_EQ(run("matrix b = (1,2,3)"), 0);
    ASSERT_EQ(run("matrix colnames b = x y z"), 0);
    ASSERT_EQ(run("matrix coleq b = a a b"), 0);
    ASSERT_EQ(run("ereturn post b"), 0);
    struct row {
        const char *request, *values;
        strings contents;
    };
    // The first row has values named by the definition; the others have none and must still have
    // none after the build. margins_flist finds nothing to list here, so an empty list is
    // refreshed as well.
    const row rows[] = {
        {"yesno", "myv", {"Default", "Yes", "No"}},
        {"eqnames", "", {"a", "b"}},
        {"ivars", "", {"x", "y", "z"}},
        {"margins_flist", "", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.request);
        // A new dialog for each row, so that arrays made for one request cannot affect the next.
        const std::string name = std::string("v8") + r.request + "_dlg";
        cls_item *d = dialog(name.c_str(), 800);
        ASSERT_EQ(cls_add_array_member(d, "myv"), 0);
        // The marker item shows whether the list was touched: a refill would replace "keep". It is
        // checked in each row, including those that do not name myv.
        ASSERT_EQ(cls_array_push_string(obj(name + ".myv"), "keep"), 0);
        built b = build(d, r.request, r.values);
        ASSERT_EQ(b.rc, 0);
        ASSERT_EQ(b.values, r.values);
        EXPECT_EQ(items(name + "." + b.contents), r.contents);
        EXPECT_EQ(cr_lists_call(d, r.request, r.values, b.contents.c_str(), b.values.c_str()), 0);
        EXPECT_EQ(items(name + "." + b.contents), r.contents);
        EXPECT_EQ(items(name + ".myv"), (strings{"keep"}));
    }
}

TEST_F(ContentsLists, LanguagesByTheirEnglishNames)
{
    const auto saved = l10n.languages;
    const bool loaded = l10n.resources_loaded;
    // The list is given out of order on purpose. The result is sorted by code, not by shown name:
    // de_AT comes before default because the underscore sorts before f, so German (Austria)
    // precedes System default.
    l10n.languages = {"default", "de_AT", "fr"};
    l10n.resources_loaded = true;
    cls_item *d = dialog("l_dlg", 1500);
    built b = build(d, "languages");
    // Put back before the first ASSERT, which could otherwise end the test with the changed
    // languages still in place.
    l10n.languages = saved;
    l10n.resources_loaded = loaded;
    ASSERT_EQ(b.rc, 0);
    EXPECT_EQ(items("l_dlg._dc_languages"), (strings{"German (Austria)", "System default", "French"}));
    EXPECT_EQ(items("l_dlg._dv_languages"), (strings{"de_AT", "default", "fr"}));
    EXPECT_EQ(b.values, "_dv_languages");
}

TEST_F(ContentsLists, FontFamiliesSortedWithTheirFaces)
{
    cls_item *d = dialog("ft_dlg", 1500);
    built b = build(d, "fonts");
    ASSERT_EQ(b.rc, 0);
    EXPECT_EQ(b.contents, "_dc_fonts");
    EXPECT_EQ(b.values, "") << "fonts fill no values";
    // The fonts are those of the machine the test runs on, so no names can be expected. The checks
    // below are on how the two lists relate, and hold for empty lists too.
    const strings families = items("ft_dlg._dc_fonts");
    const strings faces = items("ft_dlg._dc_fstyles");
    auto lower = [](std::string s) {
        for (char &c : s)
            c = (char)std::tolower((unsigned char)c);
        return s;
    };
    // Starts at 1 to compare neighbours. The strict comparison of lower-case names also rules out
    // a family listed twice with different capitals.
    for (size_t i = 1; i < families.size(); ++i)
        EXPECT_LT(lower(families[i - 1]), lower(families[i])) << "sorted, each family once";
    for (const std::string &f : faces) {
        // A face is written as its family, a semicolon and then the rest. The part before the
        // semicolon must be one of the listed families.
        const std::string family = f.substr(0, f.find(';'));
        EXPECT_NE(f.find(';'), std::string::npos) << f;
        EXPECT_NE(std::find(families.begin(), families.end(), family), families.end()) << f;
    }
    EXPECT_EQ(families.empty(), faces.empty());
}

}  // namespace
