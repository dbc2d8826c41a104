// Sorting and filtering the rows of a private store: the order of numbers,
// missing values and strings, ties kept or reversed, n of 0 and too many,
// Break, and every search mode of the filter.
#include "kernel/data/sort/dsa_rows.h"
#include "tests/unit/data/sort_test_util.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/vlab.h"

namespace {

// Gives each test an empty private store p beside the current dataset s, which SortTest sets up,
// so a test can also check that work on p leaves s alone. Variables and rows are numbered from 1,
// while typ and the label slots are indexed from 0, hence the "- 1" there.
class RowsTest : public SortTest {
protected:
    dsa_store *p = nullptr;   // the private store of a list
    void SetUp() override
    {
        SortTest::SetUp();
        // Starts at -1 so that the check for 0 below proves the call wrote it.
        int rc = -1;
        p = dsa_create_aux(&rc, 1, 0, 8, "the list");
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(rc, 0);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when p may still be null.
        if (p) dsa_destroy(p);
        SortTest::TearDown();
    }
    // Adds a variable at the end of the store, so the new K is its number. It uses EXPECT because
    // the ASSERT macros can't return from a function that gives back a value.
    int var(storage_type t, const char *name, const char *fmt = "%9.0g")
    {
        EXPECT_EQ(dsa_add_var(p, t, name, fmt), 0);
        return static_cast<int>(p->K);
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void rows(int64_t n) { ASSERT_EQ(dsa_add_obs(p, n, 1), 0); }
    // Reads every numeric type as a double, with a type's own missing codes turned into those of
    // double. A byte ".a" therefore compares equal to missing_double(1).
    std::vector<double> col(int v)
    {
        std::vector<double> out;
        for (uint64_t r = 1; r <= dsa_nobs(p); ++r) out.push_back(sort_store_numeric_key(p, v, r));
        return out;
    }
    // For fixed-width strings only: typ is then the width in bytes. It bounds strnlen, so that a
    // text filling its whole cell, with no zero byte after it, isn't read past its end.
    std::vector<std::string> strs(int v)
    {
        std::vector<std::string> out;
        for (uint64_t r = 1; r <= dsa_nobs(p); ++r) {
            const char *c = dsa_cell_at(p, v, r);
            out.emplace_back(c, strnlen(c, static_cast<size_t>(p->typ[v - 1])));
        }
        return out;
    }
};

}  // namespace

TEST_F(RowsTest, NumbersBeforeMissingAndTiesKeepOrReverseTheirOrder)
{
    // Each numeric type: -3, ".b", 5, ".", 2, ".a", 5, -3 with ids 1..8.
    const storage_type types[] = {ST_BYTE, ST_INT, ST_LONG, ST_FLOAT, ST_DOUBLE};
    for (storage_type t : types) {
        for (bool asc : {true, false}) {
            SCOPED_TRACE(testing::Message() << "type " << t << (asc ? " ascending" : " descending"));
            // Emptying rows and variables makes x number 1 and id number 2 again in each of the
            // ten passes.
            dsa_truncate_obs(p, 0);
            dsa_truncate_vars(p, 0);
            int x = var(t, "x");
            int id = var(ST_DOUBLE, "id");
            rows(8);
            // Code 0 is ".", 1 is ".a" and 2 is ".b". Row 2 has code 2, so it gets ".b" and its 0
            // in vals is ignored.
            const int codes[] = {-1, 2, -1, 0, -1, 1, -1, -1};   // missing letter or -1 for a number
            const double vals[] = {-3, 0, 5, 0, 2, 0, 5, -3};
            for (int r = 1; r <= 8; ++r) {
                int k = codes[r - 1];
                double v = vals[r - 1];
                switch (t) {
                case ST_BYTE: dsa_put_byte(p, x, r, k < 0 ? static_cast<int8_t>(v) : missing_byte(k)); break;
                case ST_INT: dsa_put_int(p, x, r, k < 0 ? static_cast<int16_t>(v) : missing_int(k)); break;
                case ST_LONG: dsa_put_long(p, x, r, k < 0 ? static_cast<int32_t>(v) : missing_long(k)); break;
                case ST_FLOAT: dsa_put_float(p, x, r, k < 0 ? static_cast<float>(v) : missing_float(k)); break;
                default: dsa_put_double(p, x, r, k < 0 ? v : missing_double(k)); break;
                }
                dsa_put_double(p, id, r, r);
            }
            ASSERT_TRUE(dsa_sort_rows(p, 8, x, asc));
            EXPECT_EQ(p->K, 2u);   // "_delete" is gone again
            std::vector<double> ids = col(id);
            // Ascending: -3 is in rows 1 and 8, 2 in row 5, 5 in rows 3 and 7, then "." in row 4,
            // ".a" in row 6 and ".b" in row 2. Descending is the exact mirror, so tied rows swap
            // too: 7 comes before 3 and 8 before 1.
            std::vector<double> want = asc ? std::vector<double>{1, 8, 5, 3, 7, 4, 6, 2}
                                           : std::vector<double>{2, 6, 4, 7, 3, 5, 8, 1};
            EXPECT_EQ(ids, want);
            std::vector<double> xs = col(x);
            if (asc) {
                EXPECT_EQ(xs[5], missing_double(0));
                EXPECT_EQ(xs[6], missing_double(1));
                EXPECT_EQ(xs[7], missing_double(2));
            }
        }
    }
}

TEST_F(RowsTest, MatchesAStableSortOfAnIndexAndDescendingIsItsReverse)
{
    // With about 40 different values, each one is shared by some 125 rows, so the order of ties is
    // really tested.
    const int64_t n = 5000;
    int x = var(ST_DOUBLE, "x");
    int id = var(ST_LONG, "id");
    rows(n);
    uint32_t st = 99;
    std::vector<double> key(static_cast<size_t>(n));
    for (int64_t r = 1; r <= n; ++r) {
        st = st * 1103515245u + 12345u;
        double v = static_cast<double>((st >> 16) % 40);
        // Every 39 becomes one of the 27 missing values, "." to ".z", so missing values tie among
        // themselves as well.
        if (v == 39) v = missing_double(static_cast<int>((st >> 8) % 27));
        key[static_cast<size_t>(r - 1)] = v;
        dsa_put_double(p, x, r, v);
        dsa_put_long(p, id, r, static_cast<int32_t>(r));
    }
    std::vector<int64_t> idx(static_cast<size_t>(n));
    std::iota(idx.begin(), idx.end(), 1);
    // The reference result: row numbers sorted by key with the library's stable sort. Plain < is
    // enough because missing doubles are larger than the numbers used here.
    std::stable_sort(idx.begin(), idx.end(), [&](int64_t a, int64_t b) { return key[a - 1] < key[b - 1]; });

    ASSERT_TRUE(dsa_sort_rows(p, n, x, true));
    for (int64_t r = 1; r <= n; ++r) ASSERT_EQ(dsa_get_long(p, id, r), idx[r - 1]) << "row " << r;
    // Back to the original order by id, then descending.
    ASSERT_TRUE(dsa_sort_rows(p, n, id, true));
    for (int64_t r = 1; r <= n; ++r) ASSERT_EQ(dsa_get_long(p, id, r), r);
    ASSERT_TRUE(dsa_sort_rows(p, n, x, false));
    // Row 1 must hold the last entry of idx and row n the first, so within a tie the later row
    // comes first.
    for (int64_t r = 1; r <= n; ++r) ASSERT_EQ(dsa_get_long(p, id, r), idx[n - r]) << "row " << r;
}

TEST_F(RowsTest, StringsCompareAsUnsignedBytesAndStrLByItsText)
{
    // A fixed string type is given by its width, so 8 means up to eight bytes.
    int s8 = var(static_cast<storage_type>(8), "s");
    int l = var(ST_STRL, "l");
    int id = var(ST_DOUBLE, "id");
    // The second text begins with byte 0xC3. Taken as a signed char it would be negative and sort
    // before "Z"; as an unsigned byte it comes after every ASCII letter.
    const char *texts[] = {"b", "\xc3\xa9t\xc3\xa9", "", "ab", "a", "b", "Z"};
    rows(7);
    for (int r = 1; r <= 7; ++r) {
        dsa_put_str(p, s8, r, texts[r - 1]);
        // Row 3 gets no strL value at all, which must sort like the empty string.
        if (texts[r - 1][0]) {
            // The length of a text value counts its closing zero byte: "b" is passed as 2.
            ASSERT_EQ(dsa_put_strl_bytes(p, l, r, GSO_TEXT, static_cast<int64_t>(std::strlen(texts[r - 1])) + 1, texts[r - 1]), 0);
        }
        dsa_put_double(p, id, r, r);
    }
    ASSERT_TRUE(dsa_sort_rows(p, 7, s8, true));
    EXPECT_EQ(strs(s8), (std::vector<std::string>{"", "Z", "a", "ab", "b", "b", "\xc3\xa9t\xc3\xa9"}));
    EXPECT_EQ(col(id), (std::vector<double>{3, 7, 5, 4, 1, 6, 2}));
    // This sort starts from the order the first one left, where row 1 stands before row 6 among
    // the two "b" texts. Descending turns that tie round, giving 6 before 1.
    ASSERT_TRUE(dsa_sort_rows(p, 7, l, false));
    EXPECT_EQ(col(id), (std::vector<double>{2, 6, 1, 4, 5, 7, 3}));
}

TEST_F(RowsTest, RowCountsAndBreak)
{
    int x = var(ST_DOUBLE, "x");
    rows(6);
    const double v[] = {4, 2, 6, 1, 5, 3};
    for (int r = 1; r <= 6; ++r) dsa_put_double(p, x, r, v[r - 1]);
    // n = 0 adds and drops "_delete" and changes nothing.
    EXPECT_TRUE(dsa_sort_rows(p, 0, x, true));
    EXPECT_EQ(p->K, 1u);
    EXPECT_EQ(col(x), (std::vector<double>{4, 2, 6, 1, 5, 3}));
    // More rows than the store holds, a negative count, or no such variable.
    EXPECT_FALSE(dsa_sort_rows(p, 7, x, true));
    EXPECT_FALSE(dsa_sort_rows(p, -1, x, true));
    // Only variable 1 exists, so 2 is one past the end.
    EXPECT_FALSE(dsa_sort_rows(p, 6, 2, true));
    EXPECT_EQ(p->K, 1u);
    // The first four rows only.
    EXPECT_TRUE(dsa_sort_rows(p, 4, x, true));
    // Of 4, 2, 6, 1, 5, 3 the first four are put in order, while 5 and 3 keep their places.
    EXPECT_EQ(col(x), (std::vector<double>{1, 2, 4, 6, 5, 3}));
    // The current dataset is not touched by a sort of the private store.
    EXPECT_EQ(s->K, 0u);
    // A Break pending: true, "_delete" removed, the same values still there.
    interp.break_flag = 1;
    EXPECT_TRUE(dsa_sort_rows(p, 6, x, false));
    interp.break_flag = 0;
    EXPECT_EQ(p->K, 1u);
    // After a Break the order of the rows isn't fixed, so the values are sorted before the
    // comparison: only their loss or duplication would fail.
    std::vector<double> c = col(x);
    std::sort(c.begin(), c.end());
    EXPECT_EQ(c, (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

namespace {

// One call of the filter: the search text, its settings, the variable numbers to search, and the
// row numbers expected, in rising order.
struct filter_case {
    const char *text;
    int mode;
    bool match_case, match_all;
    std::vector<int> columns;
    std::vector<int64_t> want;
};

}  // namespace

TEST_F(RowsTest, FilterModesWordsCaseAndColumns)
{
    int name = var(static_cast<storage_type>(12), "name");
    int descr = var(static_cast<storage_type>(30), "descr");
    int freq = var(ST_BYTE, "freq", "%10.0g");
    var(static_cast<storage_type>(8), "hidden");   // the last variable: never searched
    vlab_set *set = vlab_new_empty("h132b_freq");
    ASSERT_NE(set, nullptr);
    // The result is assigned back so that set remains the valid pointer if the call hands back
    // another one.
    ASSERT_NE(set = vlab_put(set, 0, 1, "Quarterly"), nullptr);
    // Attaches the label set to freq by name. A freq of 1 is then searched as "Quarterly" and no
    // longer as "1", which is why "1" with BEGINS finds only row 6, whose value is 12.
    std::snprintf(dsa_slot(p->lbl, static_cast<uint32_t>(freq - 1)), DSA_LBL_SLOT, "h132b_freq");
    struct row {
        const char *name, *descr;
        int freq;
        const char *hidden;
    } data[] = {
        {"GDP", "Gross domestic product US", 1, "secret"},
        {"gdpca", "gdp Canada", 2, "secret"},
        {"CPI", "Consumer prices usecon", 1, ""},
        {"new york", "new york", 3, ""},
        {"new", "a city", 4, ""},
        {"york", "YORK", 12, ""},
    };
    rows(6);
    for (int r = 1; r <= 6; ++r) {
        dsa_put_str(p, name, r, data[r - 1].name);
        dsa_put_str(p, descr, r, data[r - 1].descr);
        dsa_put_byte(p, freq, r, static_cast<int8_t>(data[r - 1].freq));
        dsa_put_str(p, 4, r, data[r - 1].hidden);
    }
    // Lists variable 4 too, so the "secret" case shows that the last variable is skipped even when
    // asked for.
    const std::vector<int> all = {name, descr, freq, 4};
    // Without match_all one matching word is enough: "gdp us" finds row 3 through "usecon". With
    // it both words are needed, but they may be in different columns, as in row 1. EQUALS with
    // match_all compares the whole text, so "new york" finds row 4; without it each word must fill
    // a cell alone, which finds rows 5 and 6.
    const filter_case cases[] = {
        {"", DSA_FILTER_CONTAINS, false, false, all, {1, 2, 3, 4, 5, 6}},
        {"   ", DSA_FILTER_EQUALS, false, true, all, {1, 2, 3, 4, 5, 6}},
        {"gdp", DSA_FILTER_CONTAINS, false, false, all, {1, 2}},
        {"GDP", DSA_FILTER_CONTAINS, true, false, all, {1}},
        {"gdp us", DSA_FILTER_CONTAINS, false, true, all, {1}},
        {"gdp us", DSA_FILTER_CONTAINS, false, false, all, {1, 2, 3}},
        {"us", DSA_FILTER_WORD, false, false, all, {1}},
        {"quart", DSA_FILTER_CONTAINS, false, false, all, {1, 3}},
        {"secret", DSA_FILTER_CONTAINS, false, false, all, {}},
        {"gd", DSA_FILTER_BEGINS, false, false, all, {1, 2}},
        {"ca", DSA_FILTER_ENDS, false, false, all, {2}},
        {"1", DSA_FILTER_BEGINS, false, false, all, {6}},
        {"quarterly", DSA_FILTER_EQUALS, false, false, all, {1, 3}},
        {"Quarterly", DSA_FILTER_EQUALS, true, false, all, {1, 3}},
        {"quarterly", DSA_FILTER_EQUALS, true, false, all, {}},
        {"new york", DSA_FILTER_EQUALS, false, true, all, {4}},
        {"new york", DSA_FILTER_EQUALS, false, false, all, {5, 6}},
        {"york", DSA_FILTER_EQUALS, true, false, all, {6}},
        // The column list ends at the first number outside 1 to K - 1.
        {"gdp", DSA_FILTER_CONTAINS, false, false, {descr, 0, name}, {2}},
        {"gdp", DSA_FILTER_CONTAINS, false, false, {descr, 5, name}, {2}},
        {"gdp", DSA_FILTER_CONTAINS, false, false, {}, {}},
    };
    for (const filter_case &c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" mode " << c.mode << " case " << c.match_case
                                        << " all " << c.match_all);
        // The request is value-initialised, so column entries not set below are 0, and a 0 ends
        // the column list.
        auto req = std::make_unique<dsa_filter_request>();
        std::snprintf(req->text, sizeof req->text, "%s", c.text);
        req->mode = c.mode;
        req->match_case = c.match_case;
        req->match_all = c.match_all;
        for (size_t i = 0; i < c.columns.size(); ++i) req->columns[i] = c.columns[i];
        // Has room for all six rows, the most that can match. The -1 can't be mistaken for a row
        // number, and found tells how many entries count.
        std::vector<int64_t> out(6, -1);
        ASSERT_TRUE(dsa_filter_rows(p, out.data(), req.get()));
        ASSERT_EQ(req->found, static_cast<int32_t>(c.want.size()));
        out.resize(static_cast<size_t>(req->found));
        EXPECT_EQ(out, c.want);
    }
}

TEST_F(RowsTest, FilterRefusesARowTextBeyondItsBuffer)
{
    int l = var(ST_STRL, "l");
    // Needed because the last variable is never searched: without it l would be the last one and
    // its long text would not be looked at.
    var(ST_BYTE, "last");
    rows(2);
    // Sized from the record length, so it has to come after the variables are added. A strL text
    // can be far longer than the record that refers to it.
    std::string big(4 * p->lrec + 10, 'q');
    ASSERT_EQ(dsa_put_strl_bytes(p, l, 2, GSO_TEXT, static_cast<int64_t>(big.size()) + 1, big.c_str()), 0);
    for (int mode : {DSA_FILTER_CONTAINS, DSA_FILTER_EQUALS}) {
        auto req = std::make_unique<dsa_filter_request>();
        std::snprintf(req->text, sizeof req->text, "q");
        req->mode = mode;
        req->columns[0] = l;
        // A value no search could give, so the check below shows that a refused call leaves found
        // alone.
        req->found = -7;
        int64_t out[2] = {0, 0};
        EXPECT_FALSE(dsa_filter_rows(p, out, req.get()));
        EXPECT_EQ(req->found, -7);
    }
}
