/*
 * Looks names up in small datasets and name tables and creates new variables, checking result
 * numbers, error text and side effects. Variable numbers start at 1. Depending on the function, a
 * failure is a negated return code, 0, or the count plus one, so the expected numbers must be read
 * per function. The fixture clears the variable labels and the interp fields that these calls
 * change, since both outlive a single dataset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// A name table in the 129-byte slot form.
std::vector<char> table_of(const std::vector<std::string> &names)
{
    // Zero-filled, so the rest of each slot after its name is NUL. The extra byte keeps the data
    // pointer usable when the list is empty.
    std::vector<char> t(names.size() * VARNAME_SLOT + 1, '\0');
    for (size_t i = 0; i < names.size(); ++i) std::strcpy(t.data() + i * VARNAME_SLOT, names[i].c_str());
    return t;
}

class Varname : public StoreTest {
protected:
    void SetUp() override
    {
        // The base fixture sets up the dataset first and takes it down last, so the labels and
        // interp fields are reset while it exists.
        StoreTest::SetUp();
        nobj_free_kind(VARLAB_KIND);
        interp.varabbrev = 1;
        interp.temp_vars_made = 0;
        interp.varname_pending_rc = 0;
    }
    void TearDown() override
    {
        nobj_free_kind(VARLAB_KIND);
        interp.varabbrev = 1;
        interp.temp_vars_made = 0;
        interp.varname_pending_rc = 0;
        StoreTest::TearDown();
    }
    // income is 1, inc is 2, price is 3.
    void three()
    {
        // The order matters: income stands before inc, so a scan for "inc" meets an abbreviation
        // match before the exact one.
        add(ST_DOUBLE, "income");
        add(ST_DOUBLE, "inc");
        add(ST_FLOAT, "price");
    }
    int lookup(const char *name, int mode, bool exact_only)
    {
        // Reads the name table and the count from the mirror at call time, because adding a
        // variable changes them.
        return varname_lookup(name, mode, exact_only, dsa_sys.mirror.nam, static_cast<int>(dsa_sys.mirror.K));
    }
    // Variables count from 1 and slots from 0: the format of variable 3 begins two slots in.
    std::string var_format(int v) { return dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT; }
};

TEST_F(Varname, LookupExactAbbreviatedAmbiguousAndMissing)
{
    three();
    struct row { const char *name; int mode; bool exact_only; int result; const char *msg; };
    // Mode 1 looks for an existing variable and mode 0 for a free name; adding 10 makes either one
    // quiet. With three variables, 4 stands for "not found" in mode 11 and is the number the next
    // variable would get in mode 0. Loud failures return the negated code, such as -111.
    const row rows[] = {
        {"inc", 1, false, 2, ""},                         // exact wins over the longer income
        {"in", 1, false, -111, "in ambiguous abbreviation\n"},
        {"in", 11, false, 4, ""},                         // quiet: count + 1
        {"inco", 1, false, 1, ""},
        {"inco", 1, true, -111, "variable inco not found\n"},
        {"inco", 11, true, 4, ""},
        {"pr", 1, false, 3, ""},
        {"Price", 1, false, -111, "variable Price not found\n"},   // case matters
        {"weight", 11, false, 4, ""},
        {"1x", 1, false, -198, "1x invalid name\n"},
        {"1x", 11, false, 4, ""},
        {"", 1, false, -198, "nothing found where name expected\n"},
        // new names
        {"weight", 0, false, 4, ""},
        {"inco", 0, false, 4, ""},                        // abbreviations do not occupy a new name
        {"inc", 0, false, -110, "variable inc already defined\n"},
        {"inc", 10, false, 2, ""},                        // quiet: the number of the holder
    };
    for (const row &r : rows) {
        // A fresh capture for each row, so that the text compared holds only that row's message.
        err_capture cap;
        EXPECT_EQ(lookup(r.name, r.mode, r.exact_only), r.result) << r.name << " mode " << r.mode;
        EXPECT_EQ(cap.text(), r.msg) << r.name << " mode " << r.mode;
    }
}

TEST_F(Varname, LookupInAnEmptyDataset)
{
    {
        err_capture cap;
        EXPECT_EQ(lookup("x", 1, false), -111);
        EXPECT_EQ(cap.text(), "no variables defined\n");
    }
    {
        err_capture cap;
        // With no variables the quiet answer, count plus one, is 1. It equals the free number for
        // a new name on the next line.
        EXPECT_EQ(lookup("x", 11, false), 1);
        EXPECT_EQ(lookup("x", 0, false), 1);
        EXPECT_EQ(cap.text(), "");
    }
    {
        err_capture cap;
        EXPECT_EQ(varname_find_checked("x", true), -111);
        EXPECT_EQ(cap.text(), "no variables defined\n");
    }
    {
        err_capture cap;
        // Here false silences the message but keeps the code, unlike the quiet modes of
        // varname_lookup, which return a positive number.
        EXPECT_EQ(varname_find_checked("x", false), -111);
        EXPECT_EQ(cap.text(), "");
    }
    // This finder answers 0 for a missing name and needs no variables to be defined.
    EXPECT_EQ(varname_find_exact("x"), 0);
    EXPECT_FALSE(name_check_short(std::vector<char>(129, '\0').data()));
}

TEST_F(Varname, ExactLookups)
{
    three();
    // The z added after it shows that the 4 expected below is found by name and is not just the
    // last variable.
    add(ST_BYTE, "(e)");
    add(ST_BYTE, "z");
    EXPECT_EQ(varname_find_exact("inc"), 2);
    EXPECT_EQ(varname_find_exact("inco"), 0);
    EXPECT_EQ(varname_find_last_e(), 4);
    {
        err_capture cap;
        EXPECT_EQ(varname_find_checked("price", true), 3);
        // No abbreviations here: "pri" is refused although varname_lookup accepts "pr" for price.
        EXPECT_EQ(varname_find_checked("pri", true), -111);
        EXPECT_EQ(cap.text(), "variable pri not found\n");
    }
    {
        err_capture cap;
        EXPECT_EQ(varname_find_checked("pri", false), -111);
        // A malformed name keeps its own code, -198, even when silent, so a caller can tell it
        // from a missing variable.
        EXPECT_EQ(varname_find_checked("a-b", false), -198);
        EXPECT_EQ(cap.text(), "");
    }
    {
        err_capture cap;
        EXPECT_EQ(varname_find_checked("a-b", true), -198);
        EXPECT_EQ(cap.text(), "a-b invalid name\n");
    }
}

TEST_F(Varname, ListLookupsInAnyOrder)
{
    // The names of one list, found whether they follow the dataset's order
    // or not; a prefix, a longer text or a missing name is none.
    three();
    add(ST_BYTE, "z");
    struct row { const char *name; int v; };
    const row in_order[] = {{"income", 1}, {"inc", 2}, {"price", 3}, {"z", 4}};
    // Names already found come again after several misses, so a failed search must not spoil the
    // finder's state for later ones.
    const row mixed[] = {{"z", 4}, {"inc", 2}, {"price", 3}, {"income", 1}, {"in", 0}, {"incomes", 0},
                         {"pric", 0}, {"", 0}, {"z", 4}, {"income", 1}, {"inc", 2}};
    // A finder carries state from one call to the next, so every list of names here gets its own.
    varname_list_finder f;
    for (const row &r : in_order)
        EXPECT_EQ(varname_find_in_list(f, r.name), r.v) << r.name;
    EXPECT_FALSE(f.sorted_ready);   // a list in dataset order needs no index
    varname_list_finder g;
    for (const row &r : mixed)
        EXPECT_EQ(varname_find_in_list(g, r.name), r.v) << r.name;
    // A word cut out of a longer text is compared by its own length.
    const std::string text = "price z";
    varname_list_finder h;
    // The view covers "price" with a blank and not a NUL behind it, so reading on to a terminator
    // would compare "price z" and miss. Cut to three characters it is only a prefix and gives 0.
    EXPECT_EQ(varname_find_in_list(h, std::string_view(text).substr(0, 5)), 3);
    EXPECT_EQ(varname_find_in_list(h, std::string_view(text).substr(0, 3)), 0);
}

TEST(NameMatchList, AnyTableQuietly)
{
    std::vector<char> t = table_of({"alpha", "beta", "al", "gamma"});
    struct row { const char *name; bool exact_only; int result; };
    // With four names in the table, 5 means no match and -5 an ambiguous one: "a" begins both
    // alpha and al. "al" is itself an entry, so it gives 3 even though alpha comes first and
    // begins with it.
    const row rows[] = {
        {"al", false, 3}, {"alp", false, 1}, {"a", false, -5}, {"g", false, 4}, {"g", true, 5},
        {"delta", false, 5}, {"b$", false, 5}, {"9a", false, 5},
        {"abcdefghijklmnopqrstuvwxyz1234567", false, 5},   // 33 characters
    };
    for (const row &r : rows) EXPECT_EQ(name_match_list(r.name, r.exact_only, t.data(), 4), r.result) << r.name;
    // A count of 0 means the table is not consulted, and no match is then 0 + 1 = 1, although
    // alpha is in the first slot.
    EXPECT_EQ(name_match_list("alpha", false, t.data(), 0), 1);
}

TEST_F(Varname, NewVariablesAreCheckedAndFormatted)
{
    add(ST_DOUBLE, "inc");
    struct row { const char *name; storage_type type; int rc; const char *msg; };
    // A name made of str and a number is refused for 5, 12 and 05, while str0, strx and plain str
    // pass. Control bytes appear as a question mark in the message, so they never reach the output
    // raw; the blank is shown as it is.
    const row rows[] = {
        {"_cons", ST_DOUBLE, 198, "_cons invalid varname\n"},
        {"str5", ST_DOUBLE, 198, "str5 invalid variable name\n"},
        {"str12", ST_DOUBLE, 198, "str12 invalid variable name\n"},
        {"int", ST_DOUBLE, 198, "int invalid varname\n"},
        {"in", ST_DOUBLE, 198, "in invalid varname\n"},       // a syntax word
        {"inc", ST_DOUBLE, 110, "variable inc already defined\n"},
        {"2x", ST_DOUBLE, 198, "2x invalid name\n"},
        {"abcdefghijklmnopqrstuvwxyz1234567", ST_DOUBLE, 198, "abcdefghijklmnopqrstuvwxyz1234567 invalid varname\n"},
        // No command could name these: a blank, a tab, other control bytes.
        {"x y", ST_DOUBLE, 198, "x y invalid name\n"},
        {"x\ty", ST_DOUBLE, 198, "x?y invalid name\n"},
        {"x\x01y", ST_DOUBLE, 198, "x?y invalid name\n"},
        {"x\x7f", ST_DOUBLE, 198, "x? invalid name\n"},
        {"", ST_DOUBLE, 198, "nothing found where name expected\n"},
        {"str05", ST_DOUBLE, 198, "str05 invalid variable name\n"},
        {"_n", ST_DOUBLE, 198, "_n invalid varname\n"},
        {"caf\xc3\xa9", ST_DOUBLE, 0, ""},
        {"str0", ST_DOUBLE, 0, ""},
        {"strx", ST_DOUBLE, 0, ""},
        {"str", ST_DOUBLE, 0, ""},
    };
    for (const row &r : rows) {
        // Taken before the call, so the check below can tell that success adds exactly one
        // variable and a refusal adds none.
        uint32_t k = dsa_sys.mirror.K;
        err_capture cap;
        EXPECT_EQ(varname_check_new(r.name, r.type), r.rc) << r.name;
        EXPECT_EQ(cap.text(), r.msg) << r.name;
        EXPECT_EQ(dsa_sys.mirror.K, k + (r.rc == 0 ? 1 : 0)) << r.name;
    }

    struct frow { const char *name; storage_type type; const char *format; };
    // A positive number up to 2045 as the type is a string width. The format follows it but does
    // not go below 9: width 4 gives %9s and width 10 gives %10s. Width 0 and strL also get %9s.
    const frow frows[] = {
        {"s4", 4, "%9s"}, {"s9", 9, "%9s"}, {"s10", 10, "%10s"}, {"s20", 20, "%20s"}, {"s2045", 2045, "%2045s"},
        {"sl", ST_STRL, "%9s"}, {"b", ST_BYTE, "%8.0g"}, {"i", ST_INT, "%8.0g"}, {"l", ST_LONG, "%12.0g"},
        {"f", ST_FLOAT, "%9.0g"}, {"d", ST_DOUBLE, "%10.0g"}, {"ol", ST_OLD_LONG, "%12.0g"},
        {"ob", ST_OLD_BYTE, "%8.0g"}, {"of", ST_OLD_FLOAT, "%9.0g"}, {"od", ST_OLD_DOUBLE, "%10.0g"},
        {"t0", 0, "%9s"},
    };
    for (const frow &r : frows) {
        ASSERT_EQ(varname_check_new(r.name, r.type), 0) << r.name;
        // A new variable goes to the end, so the count is its number.
        int v = static_cast<int>(dsa_sys.mirror.K);
        EXPECT_EQ(var_format(v), r.format) << r.name;
    }
}

TEST_F(Varname, NewVariableClearsAStaleLabelAndMarksTemporaries)
{
    // A label left behind under the name (a dropped variable's) does not
    // come back with a new variable of that name.
    nobj_alloc_copy("x", VARLAB_KIND, -1, "stale", 6);
    ASSERT_EQ(varname_check_new("x", ST_DOUBLE), 0);
    EXPECT_EQ(nobj_find_payload("x", VARLAB_KIND), nullptr);
    EXPECT_EQ(interp.temp_vars_made, 0);
    // One leading underscore does not make a variable temporary; the name with two underscores and
    // digits below is counted.
    ASSERT_EQ(varname_check_new("_x", ST_DOUBLE), 0);
    EXPECT_EQ(interp.temp_vars_made, 0);
    ASSERT_EQ(varname_check_new("__000001", ST_DOUBLE), 0);
    EXPECT_EQ(interp.temp_vars_made, 1);
}

TEST_F(Varname, ScratchVariableAndItsPendingFailure)
{
    add(ST_DOUBLE, "a");
    int v = varname_error_pending(ST_BYTE, false);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(varname_find_exact("_delete"), 2);
    EXPECT_EQ(interp.temp_vars_made, 0);
    // While it exists a second one is made all the same: no name tests.
    EXPECT_EQ(varname_error_pending(ST_BYTE, false), 3);

    // A failure is kept and answered again without a new attempt.
    s->K_max = s->K;
    interp.quiet_level = 5;
    EXPECT_EQ(varname_error_pending(ST_BYTE, false), -900);
    s->K_max = 5000;
    // There is room again, yet the answer is the kept 900. The count staying at 3 shows that no
    // attempt was made.
    EXPECT_EQ(varname_error_pending(ST_BYTE, false), -900);
    EXPECT_EQ(dsa_sys.mirror.K, 3u);
    // True goes past the kept failure and tries again; now there is room and variable 4 is made.
    EXPECT_EQ(varname_error_pending(ST_BYTE, true), 4);   // forced
    s->K_max = s->K;
    EXPECT_EQ(varname_error_pending(ST_BYTE, false), -900);
    // Type 0 makes no variable and only drops the kept failure. That is why the next call can try
    // again and returns 5.
    EXPECT_EQ(varname_error_pending(0, false), 0);        // cleared
    s->K_max = 5000;
    EXPECT_EQ(varname_error_pending(ST_BYTE, false), 5);
    // The marker must be back at 0 after failed attempts as well as successful ones.
    EXPECT_EQ(interp.varname_internal, 0);
    interp.quiet_level = 0;
}

TEST_F(Varname, DataEditorNameResolution)
{
    // income comes before incline, which decides the ambiguous "inc" below; "in" comes last and
    // must still win by exact match.
    add(ST_DOUBLE, "alpha");
    add(ST_DOUBLE, "income");
    add(ST_DOUBLE, "incline");
    add(ST_DOUBLE, "in");
    struct row { const char *typed; bool found; const char *after; };
    const row rows[] = {
        {"inc", true, "income"},     // ambiguous: the first match
        {"in", true, "in"},          // exact wins
        {"incl", true, "incline"},
        {"beta", false, "beta"},
        {"a-b", false, "a-b"},
        {"", false, ""},
    };
    for (const row &r : rows) {
        // A match overwrites the typed text with the full name, which can be longer: "incl"
        // becomes "incline". The buffer therefore has the size of a whole name slot; without a
        // match the text stays as typed.
        char text[129];
        std::strcpy(text, r.typed);
        EXPECT_EQ(name_check_short(text), r.found) << r.typed;
        EXPECT_STREQ(text, r.after);
    }
}

}  // namespace
