// The list models of the Variables and Review panes: filling from the
// dataset, the text and type filters, multi-key sorts, moving and deleting
// rows, and the Review history's capacity and numbering.
#include <QtTest>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/winhost/area_registration.h"
#include "ui/panes/review_model.h"
#include "ui/panes/var_pane_model.h"
#include "ui/panes/varlist_fill.h"

namespace {

// Checks VarPaneModel and ReviewModel through their cb function tables, with no pane on screen.
// Rows come either from a small dataset built by make_dataset or from setters called by hand, and
// the tests then filter, sort, move or delete them. Results are mostly compared as one joined
// string of the visible rows, read by turning each visible position into a row with
// row_of_visible. One case also reads the varlist_ functions directly, and the last feeds a Review
// model through the kernel's own history calls. The current dataset is shared state: building a
// new one drops the one before.
struct var_spec {
    const char *name;
    // A plain number is a string width: 18 gives a variable of type str18. Numeric types and strL
    // use the ST_ constants.
    storage_type type;
    const char *label;
    const char *format = nullptr;   // null: %9.0g or %9s by type
    const char *vallab = nullptr;   // the value-label name attached
};

// The dataset the helpers own, or null. It is assigned as soon as the store is created, so a build
// that stops halfway is still released by the next drop_dataset.
dsa_store *current = nullptr;

// Does nothing to the store when there is none. Clearing the pointer afterwards keeps a second
// call from destroying the same store twice.
void drop_dataset()
{
    if (current)
        dsa_destroy(current);
    current = nullptr;
}

// Builds a dataset of one observation holding the given variables in order, so the variable at
// index k gets number k + 1. Returns false at the first step that fails; the calling test wraps it
// in QVERIFY and stops there.
bool make_dataset(const std::vector<var_spec> &vars)
{
    drop_dataset();
    if (mac_capacity_ensure() != 0 || dsa_system_init() != 0)
        return false;
    dsa_store *s = current = dsa_create(1, 0);
    if (!s || dsa_start(s) != 0 || dsa_add_obs(s, 1, 1) != 0)
        return false;
    // String widths lie below ST_DOUBLE in the type codes, so a variable of type 18 without a
    // format gets %9s, while ST_INT gets %9.0g.
    for (const var_spec &v : vars)
        if (dsa_add_var(s, v.type, v.name, v.format ? v.format : v.type >= ST_DOUBLE ? "%9.0g" : "%9s") != 0)
            return false;
    // The value-label name is written straight into the store's slot for the variable, counted
    // from 0, and snprintf cuts a name that does not fit the slot. This comes before the mirror is
    // loaded from the store.
    for (size_t k = 0; k < vars.size(); ++k)
        if (vars[k].vallab)
            std::snprintf(dsa_slot(s->lbl, (uint32_t)k), DSA_LBL_SLOT, "%s", vars[k].vallab);
    dsa_mirror_load(s);
    // Variable labels go in once the mirror is loaded, and are addressed by variable number from
    // 1, unlike the slots above.
    for (size_t k = 0; k < vars.size(); ++k)
        if (vars[k].label)
            var_label_set((int)k + 1, vars[k].label, nullptr);
    return true;
}

// The names of the visible rows, blank-separated.
std::string visible_names(VarPaneModel *m)
{
    std::string out;
    // p counts the rows that pass the filter, in display order; cb.name takes a row index, so the
    // position is translated first. Skipping that step would give wrong names as soon as a filter
    // hides a row.
    for (int p = 0; p < m->cb.visible_count(m); ++p) {
        if (!out.empty()) out += ' ';
        out += m->cb.name(m, m->cb.row_of_visible(m, p));
    }
    return out;
}

// Joins with a bar because command lines contain blanks themselves.
std::string visible_texts(ReviewModel *m)
{
    std::string out;
    for (int p = 0; p < m->cb.visible_count(m); ++p) {
        if (!out.empty()) out += '|';
        out += m->cb.text(m, m->cb.row_of_visible(m, p));
    }
    return out;
}

// A model holding rows set by hand: name and type each.
VarPaneModel *rows_model(const std::vector<std::pair<const char *, const char *>> &rows)
{
    // Labels, formats and value-label names are left unset. Variable numbers run from 1 in the
    // order given, which is the order reset_order returns to. The caller must destroy the model.
    VarPaneModel *m = varpane_model_create();
    for (size_t r = 0; r < rows.size(); ++r) {
        m->cb.set_name(m, rows[r].first, (int)r);
        m->cb.set_type(m, rows[r].second, (int)r);
        m->cb.set_varnum(m, (int)r + 1, (int)r);
    }
    // The rows are written first and the count is set at the end, here and wherever else rows are
    // filled by hand.
    m->cb.set_row_count(m, (int)rows.size());
    return m;
}

}  // namespace

// Cases that need a dataset build their own, so they do not rely on what an earlier case left in
// the store.
class ListModelsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after the last case and releases whichever dataset is still current.
    void cleanupTestCase() { drop_dataset(); }
    void fillSkipsEstimationSample();
    void variableListReadInPlace();
    void filledRowsFilterAsCopiedRows();
    void filledRowsKeepTheirTexts();
    void textFilterModes();
    void typeFilter();
    void typeColumnOrderAndMultiKey();
    void moveRows();
    void reviewCapacityAndNumbering();
    void reviewReturnCodesAndFilter();
    void reviewSortDeleteMove();
    void reviewFedByTheKernel();
};

// The (e) variable is number 2 and gets no row, so rows and variable numbers drift apart: rows 0,
// 1 and 2 hold variables 1, 3 and 4. The lookups below depend on that difference.
void ListModelsTest::fillSkipsEstimationSample()
{
    QVERIFY(make_dataset({{"price", ST_DOUBLE, "Price in dollars"}, {"(e)", ST_BYTE, nullptr},
                          {"make", 18, "Make and model"}, {"rep78", ST_INT, nullptr}}));
    VarPaneModel *m = varpane_model_create();
    QVERIFY(m);
    QVERIFY(m->cb.in_dataset_order(m));   // no rows
    m->cb.fill_from_dataset(m);
    QCOMPARE(m->cb.row_count(m), 3);
    QCOMPARE(visible_names(m), std::string("price make rep78"));
    QCOMPARE(std::string(m->cb.type(m, 1)), std::string("str18"));
    QCOMPARE(std::string(m->cb.label(m, 1)), std::string("Make and model"));
    QCOMPARE(m->cb.varnum(m, 2), 4);
    // A freshly filled row starts ticked.
    QCOMPARE(m->cb.tick(m, 0), 1);
    QVERIFY(m->cb.in_dataset_order(m));
    // Variable 3 is make, found at row 1; the search returns a row, not a number.
    QCOMPARE(m->cb.find_varnum(m, 3), 1);
    QCOMPARE(m->cb.find_name(m, "rep78"), 2);
    // The name search is exact in case and answers -1 when nothing matches.
    QCOMPARE(m->cb.find_name(m, "Rep78"), -1);
    m->cb.clear_rows(m);
    QCOMPARE(m->cb.row_count(m), 0);
    QCOMPARE(m->cb.visible_count(m), 0);
    // Reading a row that no longer exists gives an empty text, not a null pointer, from which a
    // std::string could not be built.
    QCOMPARE(std::string(m->cb.name(m, 0)), std::string());
    // destroy takes the address of the pointer and sets it to null.
    m->cb.destroy(&m);
    QVERIFY(m == nullptr);
}

// The varlist_ functions take a variable number and read the dataset directly, with no model
// between. With (e) at numbers 1 and 4, the remaining variables are 2, 3 and 5.
void ListModelsTest::variableListReadInPlace()
{
    QVERIFY(make_dataset({{"(e)", ST_BYTE, nullptr}, {"price", ST_DOUBLE, nullptr, "%10.2fc", "pricelab"},
                          {"make", 18, nullptr}, {"(e)", ST_BYTE, nullptr}, {"rep78", ST_INT, nullptr}}));
    nobj_free_kind(VARLAB_KIND);   // the labels earlier cases left behind
    int32_t nums[8] = {};
    QCOMPARE(varlist_numbers(nums, 8), 3);
    QCOMPARE(std::vector<int32_t>(nums, nums + 3), (std::vector<int32_t>{2, 3, 5}));
    // The second argument is the room in the array; the return value is the count written, not the
    // total available.
    QCOMPARE(varlist_numbers(nums, 2), 2);   // no more than asked for
    // None of the specs above carries a label, so the answer is no until var_label_set gives
    // variable 3 one.
    QVERIFY(!varlist_any_label());
    QCOMPARE(std::string(varlist_label(2)), std::string());
    var_label_set(3, "Make and model", nullptr);
    QVERIFY(varlist_any_label());
    const struct {
        int32_t varnum;
        const char *name, *label, *type, *format, *vallab;
    } cases[] = {
        {2, "price", "", "double", "%10.2fc", "pricelab"},
        {3, "make", "Make and model", "str18", "%9s", ""},
        {5, "rep78", "", "int", "%9.0g", ""},
        {0, "", "", "", "", ""},      // outside the dataset: every text empty
        {6, "", "", "", "", ""},
        {-1, "", "", "", "", ""},
    };
    // The variable number serves as the failure message, since the loop would otherwise not tell
    // which entry went wrong.
    for (const auto &c : cases) {
        const QByteArray at = QByteArray::number(c.varnum);
        QVERIFY2(varlist_name(c.varnum) == c.name, at);
        QVERIFY2(varlist_label(c.varnum) == c.label, at);
        QVERIFY2(varlist_type(c.varnum) == c.type, at);
        QVERIFY2(varlist_format(c.varnum) == c.format, at);
        QVERIFY2(varlist_vallab(c.varnum) == c.vallab, at);
    }
    var_label_set(3, "", nullptr);   // the label removed
    QVERIFY(!varlist_any_label());
    QCOMPARE(std::string(varlist_label(3)), std::string());
}

void ListModelsTest::filledRowsFilterAsCopiedRows()
{
    // The same variables twice: filled from the dataset (their texts read
    // in place), and copied into rows by hand as the Data Editor fills its
    // model. Every filter must show the same rows in both.
    const std::vector<var_spec> vars = {
        {"price", ST_DOUBLE, "Price in US dollars", "%8.0gc", "money"},
        {"make", 18, "Make and Model", "%-18s", nullptr},
        {"(e)", ST_BYTE, nullptr},
        {"rep78", ST_INT, "Repair record 1978", "%8.0g", "rep"},
        {"foreign", ST_BYTE, "Car origin", "%8.0g", "origin"},
        {"weight", ST_FLOAT, nullptr, "%9.2f", nullptr},
        {"Trunk", ST_LONG, "trunk space (cu. ft.)", "%9.0g", "Money"},
    };
    QVERIFY(make_dataset(vars));
    VarPaneModel *filled = varpane_model_create();
    VarPaneModel *copied = varpane_model_create();
    QVERIFY(filled && copied);
    filled->cb.fill_from_dataset(filled);
    // Counts rows apart from k, because (e) takes a variable number but no row: rep78 has k = 3
    // and number 4, but sits in row 2.
    int row = 0;
    for (size_t k = 0; k < vars.size(); ++k) {
        if (std::string(vars[k].name) == "(e)")
            continue;
        const int v = (int)k + 1;
        // Some specs have a null label or value-label name, such as weight, and these go through
        // the setters as they are.
        copied->cb.set_name(copied, vars[k].name, row);
        copied->cb.set_label(copied, vars[k].label, row);
        copied->cb.set_type(copied, storage_type_name(vars[k].type), row);
        copied->cb.set_format(copied, vars[k].format, row);
        copied->cb.set_vallab(copied, vars[k].vallab, row);
        copied->cb.set_varnum(copied, v, row);
        ++row;
    }
    copied->cb.set_row_count(copied, row);
    // The name has no flag here because it is searched in any case; label, type, format and vallab
    // each add a column. As the entries show, mode 0 finds text anywhere, 1 at the start, 2 at the
    // end, 3 takes the whole field and 4 a whole word within it.
    const struct {
        int mode, match_case, match_all, label, type, format, vallab;
        // The filter is split at blanks and one matching word is enough: "1978 origin" shows rep78
        // and foreign, each through a different word. With match_all in mode 0 every word must be
        // found, so "car origin" leaves foreign alone.
        const char *filter, *shown;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, "R", "price rep78 foreign Trunk"},
        {0, 1, 0, 0, 0, 0, 0, "T", "Trunk"},
        {0, 0, 0, 1, 0, 0, 0, "model", "make"},
        {0, 0, 0, 1, 0, 0, 0, "1978 origin", "rep78 foreign"},
        {0, 0, 1, 1, 0, 0, 0, "car origin", "foreign"},
        {0, 0, 0, 0, 1, 0, 0, "str", "make"},
        {0, 0, 0, 0, 1, 0, 0, "o", "price foreign weight Trunk"},   // double, byte, float, long
        {0, 0, 0, 0, 0, 1, 0, "gc", "price"},
        {0, 0, 0, 0, 0, 0, 1, "money", "price Trunk"},
        {0, 1, 0, 0, 0, 0, 1, "money", "price"},
        {1, 0, 0, 1, 0, 0, 0, "rep", "rep78"},
        {1, 0, 0, 0, 0, 1, 0, "%9", "weight Trunk"},
        {2, 0, 0, 1, 0, 0, 0, "ft.)", "Trunk"},
        {3, 0, 0, 0, 1, 0, 0, "byte", "foreign"},
        {3, 0, 1, 1, 0, 0, 0, "car origin", "foreign"},
        {4, 0, 0, 1, 0, 0, 0, "us", "price"},
        {4, 0, 0, 0, 0, 0, 1, "origin", "foreign"},
        {4, 0, 1, 1, 1, 0, 0, "make str18", "make"},
        {0, 0, 0, 1, 1, 1, 1, "", "price make rep78 foreign weight Trunk"},
        {0, 0, 0, 1, 1, 1, 1, "(e)", ""},
    };
    for (const auto &c : cases) {
        // Both models get the same settings, with the filter text last, so a difference in the
        // shown rows can only come from how their texts are held.
        for (VarPaneModel *m : {filled, copied}) {
            m->cb.set_match_mode(m, c.mode);
            m->cb.set_match_case(m, c.match_case);
            m->cb.set_match_all(m, c.match_all);
            m->cb.set_search_columns(m, c.label, c.type, c.format, c.vallab);
            m->cb.set_filter_text(m, c.filter);
        }
        const std::string what = std::string(c.filter) + " mode " + std::to_string(c.mode);
        QVERIFY2(visible_names(filled) == c.shown, (what + ": " + visible_names(filled)).c_str());
        QVERIFY2(visible_names(copied) == c.shown, (what + ": " + visible_names(copied)).c_str());
    }
    // The sorts and the name search answer alike too.
    const list_sort_key keys[] = {{VPM_COL_NAME, 1}, {VPM_COL_VALLAB, 0}};
    for (VarPaneModel *m : {filled, copied}) {
        // The last case filtered for "(e)" and left no row visible, so the filter is emptied
        // before sorting.
        m->cb.set_filter_text(m, "");
        // The last key given is the primary one, so the value-label name decides and the variable
        // name breaks ties. The order is rep, origin, money, Money, then make and weight, which
        // have none.
        m->cb.set_sort_keys(m, keys, 2);
        // By value-label name descending (bytes: "Money" below "money"),
        // ties by name.
        QCOMPARE(visible_names(m), std::string("rep78 foreign price Trunk make weight"));
        // Sorting rearranges the rows themselves: Trunk was filled into row 5 and is now found at
        // row 3.
        QCOMPARE(m->cb.find_name(m, "Trunk"), 3);
        QCOMPARE(m->cb.find_name(m, "trunk"), -1);
    }
    filled->cb.destroy(&filled);
    copied->cb.destroy(&copied);
}

// Filled rows read their texts from the dataset until something is set by hand. This case mixes
// the two, so that a row neither loses its own texts nor picks up those of another variable.
void ListModelsTest::filledRowsKeepTheirTexts()
{
    QVERIFY(make_dataset({{"a", ST_DOUBLE, "first"}, {"b", 12, "second", "%12s", "lab"}, {"c", ST_BYTE, nullptr}}));
    VarPaneModel *m = varpane_model_create();
    m->cb.fill_from_dataset(m);
    // Setting one text keeps the others the variable had.
    m->cb.set_label(m, "relabelled", 1);
    QCOMPARE(std::string(m->cb.name(m, 1)), std::string("b"));
    QCOMPARE(std::string(m->cb.label(m, 1)), std::string("relabelled"));
    QCOMPARE(std::string(m->cb.type(m, 1)), std::string("str12"));
    QCOMPARE(std::string(m->cb.format(m, 1)), std::string("%12s"));
    QCOMPARE(std::string(m->cb.vallab(m, 1)), std::string("lab"));
    // A new number does not bring in another variable's texts.
    m->cb.set_varnum(m, 3, 0);
    QCOMPARE(std::string(m->cb.name(m, 0)), std::string("a"));
    QCOMPARE(std::string(m->cb.label(m, 0)), std::string("first"));
    // The value comes before the row, as in the other setters: this unticks row 2. The refill
    // further down ticks it again.
    m->cb.set_tick(m, 0, 2);
    QCOMPARE(std::string(m->cb.name(m, 2)), std::string("c"));
    // Sorted, filled again, sorted by a number only: each row keeps the
    // texts of its own variable.
    const list_sort_key by_name_down = {VPM_COL_NAME, 0};
    m->cb.set_sort_keys(m, &by_name_down, 1);
    QCOMPARE(visible_names(m), std::string("c b a"));
    m->cb.clear_sort_keys(m);
    // Filling again discards the label and number changed by hand: row 1 is back to "second".
    m->cb.fill_from_dataset(m);
    QCOMPARE(visible_names(m), std::string("a b c"));
    QCOMPARE(std::string(m->cb.label(m, 1)), std::string("second"));
    QCOMPARE(m->cb.tick(m, 2), 1);
    const list_sort_key by_number_down = {VPM_COL_VARNUM, 0};
    // Sorting by number needs no text at all, so this checks that a row's link to its variable
    // moves along with it.
    m->cb.set_sort_keys(m, &by_number_down, 1);
    QCOMPARE(visible_names(m), std::string("c b a"));
    QCOMPARE(std::string(m->cb.label(m, m->cb.row_of_visible(m, 2))), std::string("first"));
    // Emptied, then rows set by hand over the same block.
    m->cb.clear_rows(m);
    m->cb.clear_sort_keys(m);
    m->cb.set_name(m, "x", 0);
    m->cb.set_name(m, "y", 1);
    m->cb.set_row_count(m, 2);
    QCOMPARE(visible_names(m), std::string("x y"));
    QCOMPARE(std::string(m->cb.label(m, 0)), std::string());
    QCOMPARE(std::string(m->cb.type(m, 1)), std::string());
    // A row read after its variable is gone shows empty texts.
    m->cb.fill_from_dataset(m);
    // The model is deliberately not refilled. Row 0 was filled for variable 1 and now shows the
    // new variable 1, z; row 2 points at variable 3, which the new dataset does not have.
    QVERIFY(make_dataset({{"z", ST_DOUBLE, nullptr}}));
    QCOMPARE(std::string(m->cb.name(m, 0)), std::string("z"));
    QCOMPARE(std::string(m->cb.name(m, 2)), std::string());
    m->cb.destroy(&m);
}

// Uses rows set by hand, so no dataset is involved. One row alone, weight, has a label, which
// makes it plain when a match came from the label column.
void ListModelsTest::textFilterModes()
{
    VarPaneModel *m = rows_model({{"regress", "double"}, {"a b", "byte"}, {"ab", "int"},
                                  {"xreg", "long"}, {"weight", "float"}});
    m->cb.set_label(m, "kg of REG weight", 4);
    // Case decides between two columns: with match_case on, "REG" finds no name, and once labels
    // are searched it finds weight through "kg of REG weight".
    const struct {
        int mode, match_case, match_all, search_label;
        const char *filter, *shown;
    } cases[] = {
        {0, 0, 0, 0, "REG", "regress xreg"},
        {0, 1, 0, 0, "REG", ""},
        {0, 1, 0, 1, "REG", "weight"},
        {1, 0, 0, 0, "reg", "regress"},
        {2, 0, 0, 0, "reg", "xreg"},
        {3, 0, 0, 0, "ab xreg", "ab xreg"},
        {3, 0, 1, 0, "a b", "a b"},            // the whole text is one word
        {4, 0, 0, 1, "weight", "weight"},
        {4, 0, 0, 1, "kg", "weight"},
        {4, 0, 0, 0, "kg", ""},
        {0, 0, 1, 1, "kg reg", "weight"},
        {0, 0, 0, 0, "", "regress a b ab xreg weight"},
        // Contains over the name and the label, each searched in place.
        {0, 0, 0, 0, "IGHT", "weight"},           // at a field's end
        {0, 0, 0, 1, "OF", "weight"},             // in the label, folded
        {0, 1, 0, 1, "of", "weight"},
        {0, 1, 0, 1, "Of", ""},
        {0, 0, 1, 1, "WEIGHT kg", "weight"},      // the words in different fields
        {0, 0, 1, 0, "weight kg", ""},            // the label not searched
        {0, 0, 0, 0, "eggs", ""},
    };
    for (const auto &c : cases) {
        m->cb.set_match_mode(m, c.mode);
        m->cb.set_match_case(m, c.match_case);
        m->cb.set_match_all(m, c.match_all);
        // Type, format and value label stay out of the search, so a match comes from the name or,
        // when asked for, the label.
        m->cb.set_search_columns(m, c.search_label, 0, 0, 0);
        m->cb.set_filter_text(m, c.filter);
        QVERIFY2(visible_names(m) == c.shown, c.filter);
    }
    m->cb.destroy(&m);
}

// The filter is a set of bits that add up; 0 means no restriction. The string bit covers the
// fixed-width types but not strL, which has its own bit.
void ListModelsTest::typeFilter()
{
    QVERIFY(make_dataset({{"d", ST_DOUBLE, nullptr}, {"s", 10, nullptr}, {"l", ST_STRL, nullptr},
                          {"b", ST_BYTE, nullptr}, {"i", ST_INT, nullptr}}));
    VarPaneModel *m = varpane_model_create();
    m->cb.fill_from_dataset(m);
    const struct {
        int32_t bits;
        const char *shown;
    } cases[] = {
        {0, "d s l b i"},
        {VPM_TYPE_STR, "s"},
        {VPM_TYPE_STRL, "l"},
        {VPM_TYPE_ANY_STRING, "s l"},
        {VPM_TYPE_ANY_NUMERIC, "d b i"},
        {VPM_TYPE_BYTE | VPM_TYPE_DOUBLE, "d b"},
    };
    for (const auto &c : cases) {
        // set_type_filter returns how many rows are left visible. The expected number is the
        // blanks in the list plus one: "d b i" has two blanks, so 3.
        QCOMPARE(m->cb.set_type_filter(m, c.bits), (int32_t)std::count(c.shown, c.shown + strlen(c.shown), ' ') + 1);
        QCOMPARE(visible_names(m), std::string(c.shown));
    }
    m->cb.destroy(&m);
}

void ListModelsTest::typeColumnOrderAndMultiKey()
{
    // Widths compare as numbers; as plain text, "str10" would come before "str9".
    QVERIFY(list_compare_type("str9", "str10") < 0);
    // strL sorts after even the widest fixed-width type.
    QVERIFY(list_compare_type("str2045", "strL") < 0);
    QVERIFY(list_compare_type("byte", "double") < 0);
    QCOMPARE(list_compare_type("str10", "str10"), 0);

    VarPaneModel *m = rows_model({{"c", "strL"}, {"b", "str10"}, {"a", "double"}, {"d", "str9"},
                                  {"e", "byte"}, {"f", "str10"}});
    const list_sort_key by_type[] = {{VPM_COL_TYPE, 1}};
    // b and f are both str10 and keep their given order here; the next sort reverses them by
    // adding a name key.
    m->cb.set_sort_keys(m, by_type, 1);
    QCOMPARE(visible_names(m), std::string("e a d b f c"));
    QVERIFY(m->cb.is_sorted(m));
    QVERIFY(m->cb.has_ascending_key(m, VPM_COL_TYPE));
    QVERIFY(!m->cb.has_descending_key(m, VPM_COL_TYPE));
    // The last key is the primary order: by type, ties by name.
    const list_sort_key name_then_type[] = {{VPM_COL_NAME, 0}, {VPM_COL_TYPE, 1}};
    m->cb.set_sort_keys(m, name_then_type, 2);
    QCOMPARE(visible_names(m), std::string("e a d f b c"));
    QVERIFY(m->cb.has_descending_key(m, VPM_COL_NAME));
    QVERIFY(!m->cb.in_dataset_order(m));
    // A key on no column is skipped; descending keeps ties in order.
    const list_sort_key odd[] = {{99, 1}, {VPM_COL_TICK, 0}};
    m->cb.set_sort_keys(m, odd, 2);
    QCOMPARE(visible_names(m), std::string("e a d f b c"));
    // Goes back to ascending variable numbers, which rows_model gave out in the order of its list.
    m->cb.reset_order(m);
    QCOMPARE(visible_names(m), std::string("c b a d e f"));
    QVERIFY(m->cb.in_dataset_order(m));
    m->cb.clear_sort_keys(m);
    QVERIFY(!m->cb.is_sorted(m));
    m->cb.destroy(&m);
}

// Positions and target count visible rows as they stand before the move, and a target equal to the
// row count means the end. Each entry starts from a fresh model, so the moves do not build on each
// other.
void ListModelsTest::moveRows()
{
    VarPaneModel *m = rows_model({{"a", "byte"}, {"b", "byte"}, {"c", "byte"}, {"d", "byte"}, {"e", "byte"}});
    const int32_t all[] = {0, 1, 2, 3, 4};
    // Moving all rows to the top leaves the order as it was.
    m->cb.move_rows(m, all, 5, 0);
    QCOMPARE(visible_names(m), std::string("a b c d e"));
    // For {3, 1} with target 5, d and b are taken out, a c e remains, and d then b are added
    // behind it.
    const struct {
        std::vector<int32_t> positions;
        int target;
        const char *after;
    } cases[] = {
        {{0}, 3, "b c a d e"},        // down: after the row shown at target - 1
        {{4}, 1, "a e b c d"},        // up: before the row shown at target
        {{3, 1}, 5, "a c e d b"},     // to the end, in the order given
        {{2, 2}, 0, "c a b d e"},     // a position given twice moves once
    };
    for (const auto &c : cases) {
        VarPaneModel *t = rows_model({{"a", "byte"}, {"b", "byte"}, {"c", "byte"}, {"d", "byte"}, {"e", "byte"}});
        // The names are in order already, so this sort moves nothing; it puts a key in force so
        // that the move can be seen to drop it.
        const list_sort_key key = {VPM_COL_NAME, 1};
        t->cb.set_sort_keys(t, &key, 1);
        t->cb.move_rows(t, c.positions.data(), (int)c.positions.size(), c.target);
        QCOMPARE(visible_names(t), std::string(c.after));
        QVERIFY(!t->cb.is_sorted(t));
        t->cb.destroy(&t);
    }
    // Moving within a filtered view: the hidden rows keep their places.
    m->cb.set_match_mode(m, 3);
    m->cb.set_filter_text(m, "a c e");
    QCOMPARE(visible_names(m), std::string("a c e"));
    // Position 2 of the filtered view is e, which is row 4 of the model.
    const int32_t last[] = {2};
    m->cb.move_rows(m, last, 1, 0);
    QCOMPARE(visible_names(m), std::string("e a c"));
    std::string rows;
    // Walks all rows, hidden ones included: e has gone in front of a, while b and d still follow
    // the same neighbours.
    for (int r = 0; r < m->cb.row_count(m); ++r)
        rows += m->cb.name(m, r);
    QCOMPARE(rows, std::string("eabcd"));
    m->cb.destroy(&m);
}

// An entry's index shifts as old lines are dropped, while its sequence number stays with it;
// entry_of_seq turns one into the other.
void ListModelsTest::reviewCapacityAndNumbering()
{
    QVERIFY(make_dataset({}));
    ReviewModel *m = review_model_create();
    QVERIFY(m);
    QCOMPARE(m->cb.capacity(m), 5000);
    // One line more than the capacity. The overflow drops a block of the oldest lines, not just
    // one: 5001 lines less 50 leaves 4951, and the first one kept is number 51.
    for (int i = 1; i <= 5001; ++i)
        m->cb.add(m, ("display " + std::to_string(i)).c_str());
    QCOMPARE(m->cb.count(m), 4951);
    QCOMPARE(m->cb.seq(m, 0), 51);
    QCOMPARE(m->cb.seq(m, 4950), 5001);
    QCOMPARE(std::string(m->cb.text(m, 4950)), std::string("display 5001"));
    QCOMPARE(m->cb.last_seq(m), 5001);
    QCOMPARE(m->cb.entry_of_seq(m, 51), 0);
    // Number 50 was the last one dropped, so it is no longer found.
    QCOMPARE(m->cb.entry_of_seq(m, 50), -1);
    // Lowering the capacity keeps the newest 100 lines, numbers 4902 to 5001.
    m->cb.set_capacity(m, 100);
    QCOMPARE(m->cb.count(m), 100);
    QCOMPARE(m->cb.seq(m, 0), 4902);
    // Clearing also restarts the numbering, so the next line is number 1 again.
    m->cb.clear(m);
    QCOMPARE(m->cb.count(m), 0);
    m->cb.add(m, "describe");
    QCOMPARE(m->cb.seq(m, 0), 1);

    ReviewModel *small = review_model_create();
    // With so small a capacity the sixth line pushes out just one, which leaves the history full
    // at 5.
    small->cb.set_capacity(small, 5);
    for (int i = 1; i <= 6; ++i)
        small->cb.add(small, ("l" + std::to_string(i)).c_str());
    QCOMPARE(small->cb.count(small), 5);
    QCOMPARE(visible_texts(small), std::string("l2|l3|l4|l5|l6"));
    small->cb.destroy(&small);
    m->cb.destroy(&m);
    QVERIFY(m == nullptr);
}

// A return code belongs to a command. Lines beginning with * (after any blanks) or # are comments
// and keep the code 0 even when one is set.
void ListModelsTest::reviewReturnCodesAndFilter()
{
    ReviewModel *m = review_model_create();
    for (const char *t : {"regress y x", "  * a comment", "# note", "REG y", "summarize"})
        m->cb.add(m, t);
    for (int e = 0; e < 5; ++e)
        m->cb.set_rc(m, 111, e);
    // The code comes before the entry. This clears summarize, so regress and REG are the two lines
    // left with an error.
    m->cb.set_rc(m, 0, 4);
    m->cb.set_rc(m, 198, 7);   // no such entry: ignored
    QCOMPARE(m->cb.rc(m, 0), 111);
    QCOMPARE(m->cb.rc(m, 1), 0);
    QCOMPARE(m->cb.rc(m, 2), 0);
    m->cb.set_hide_errors(m, 1);
    // The filter text is set again after the switch, although it is empty, before the visible
    // lines are read.
    m->cb.set_filter_text(m, "");
    QCOMPARE(visible_texts(m), std::string("  * a comment|# note|summarize"));
    m->cb.set_hide_errors(m, 0);
    // Modes are not numbered alike in the two models: here 3 finds a whole word anywhere in the
    // line, so "y" matches "regress y x" and "re" matches nothing, whereas in the variable list 3
    // means the whole field.
    const struct {
        int mode, match_case;
        const char *filter, *shown;
    } cases[] = {
        {0, 0, "REG", "regress y x|REG y"},
        {0, 1, "REG", "REG y"},
        {1, 0, "su", "summarize"},
        {2, 0, "y", "REG y"},
        {3, 0, "y", "regress y x|REG y"},
        {3, 0, "re", ""},
    };
    for (const auto &c : cases) {
        m->cb.set_match_mode(m, c.mode);
        m->cb.set_match_case(m, c.match_case);
        m->cb.set_filter_text(m, c.filter);
        QVERIFY2(visible_texts(m) == c.shown, c.filter);
    }
    m->cb.destroy(&m);
}

// The lines get numbers 1 to 4, so the two equal texts "a" can be told apart as 2 and 4.
void ListModelsTest::reviewSortDeleteMove()
{
    ReviewModel *m = review_model_create();
    for (const char *t : {"b", "a", "c", "a"})
        m->cb.add(m, t);
    // Entry 2 is c, number 3, and becomes the one line with a nonzero code.
    m->cb.set_rc(m, 9, 2);
    const list_sort_key by_text[] = {{RVM_COL_TEXT, 0}};
    m->cb.set_sort_keys(m, by_text, 1);
    QCOMPARE(visible_texts(m), std::string("c|b|a|a"));
    QCOMPARE(m->cb.seq(m, 2), 2);   // equal texts keep their order
    const list_sort_key by_rc[] = {{RVM_COL_RC, 0}};
    // c leads with code 9; the other three tie at 0 and stay as the text sort left them, so the
    // visible result is the same.
    m->cb.set_sort_keys(m, by_rc, 1);
    QCOMPARE(visible_texts(m), std::string("c|b|a|a"));
    // A new line is sorted in by the keys in force.
    m->cb.add(m, "d");
    // The new line d has code 0, so c must still come first under the descending code key.
    QCOMPARE(m->cb.seq(m, m->cb.row_of_visible(m, 0)), 3);
    m->cb.reset_order(m);
    QVERIFY(!m->cb.is_sorted(m));
    QCOMPARE(visible_texts(m), std::string("b|a|c|a|d"));
    // Positions in the view as it stands before the deletion; both a lines go in one call, so the
    // second index needs no adjusting.
    const int32_t del[] = {1, 3};
    m->cb.delete_rows(m, del, 2);
    QCOMPARE(visible_texts(m), std::string("b|c|d"));
    QCOMPARE(m->cb.seq(m, 2), 5);   // numbering never goes back
    const int32_t up[] = {2};
    m->cb.move_rows(m, up, 1, 0);
    QCOMPARE(visible_texts(m), std::string("d|b|c"));
    m->cb.destroy(&m);
}

namespace {
// Counts the calls of the refresh function handed to review_model_attach. That is a plain function
// pointer without a context argument, hence the global.
int refreshes = 0;
void count_refresh() { ++refreshes; }
}  // namespace

// The kernel's history reaches an attached model: each typed line, the
// return code of the newest line once at the prompt, `set reventries`.
void ListModelsTest::reviewFedByTheKernel()
{
    // The command table reaches the dispatcher when the areas register, as
    // the program's start-up does.
    areas_register();
    QVERIFY(make_dataset({}));
    // interp.cmdline goes on pointing into this buffer after the case returns, so it must outlive
    // the function.
    static std::vector<char> line(mac_line_capacity());
    interp.cmdline = line.data();
    interp.line_cap = mac_line_capacity();
    ReviewModel *m = review_model_create();
    review_model_attach(m, count_refresh);
    // Attaching gives the model the capacity held in the settings.
    QCOMPARE(m->cb.capacity(m), (int32_t)perm_settings.reventries);
    const list_sort_key by_text = {RVM_COL_TEXT, 0};
    m->cb.set_sort_keys(m, &by_text, 1);
    history_push("summarize price");
    // A line arriving from the kernel ends the sort in force, unlike a direct cb.add, which sorts
    // the new line in.
    QVERIFY(!m->cb.is_sorted(m));
    history_push("");   // an empty line is not a command
    QCOMPARE(m->cb.count(m), 1);
    // Stands for the return to the prompt after the command: the code goes to the newest line.
    host_review_command_done(111);
    QCOMPARE(m->cb.rc(m, 0), 111);
    host_review_command_done(0);   // Enter alone: the last command keeps its code
    QCOMPARE(m->cb.rc(m, 0), 111);
    // Runs the real command, so the new capacity has to travel from the setting to the attached
    // model.
    QCOMPARE(cmd_exec_builtin_string("set reventries 7"), 0);
    QCOMPARE(m->cb.capacity(m), 7);
    QVERIFY(refreshes >= 3);
    // Detaches the model before it is destroyed. Later history lines no longer reach it, so the
    // count stays at 1, and the host's hook is null again.
    review_model_attach(nullptr, nullptr);
    history_push("describe");
    QCOMPARE(m->cb.count(m), 1);
    QVERIFY(host.review_push == nullptr);
    m->cb.destroy(&m);
}

// Runs on a QCoreApplication, since the models need neither widgets nor a display.
QTEST_GUILESS_MAIN(ListModelsTest)
#include "list_models_test.moc"
