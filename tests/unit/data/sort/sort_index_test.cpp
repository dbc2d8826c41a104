// Index-variable and integer sorts.
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/sort_test_util.h"

#include <algorithm>

#include "kernel/data/sort/sort_index.h"
#include "kernel/data/store/strl_cell.h"

// Checks sorts that rearrange a list of observation numbers while the observations themselves stay
// put. Each fixture test fills a store, gives a double variable its starting values, calls a sort
// and reads that variable back with column(). Two pieces of shared state matter: the store's sort
// list, which can make a sort accept the index as it stands, and sortrng, whose state shows
// whether random numbers were drawn. The last test needs no store and sorts plain int32_t arrays.
class SortIndexTest : public SortTest {
protected:
    int k = 0, ix = 0;
    // index must be at least as long as vals, since both are read with the same i; observations
    // count from 1, hence i + 1.
    void make(const std::vector<double> &vals, const std::vector<double> &index)
    {
        k = add(ST_DOUBLE, "k");
        ix = add(ST_DOUBLE, "ix");
        obs(static_cast<int64_t>(vals.size()));
        for (size_t i = 0; i < vals.size(); ++i) {
            dsa_put_double(s, k, i + 1, vals[i]);
            dsa_put_double(s, ix, i + 1, index[i]);
        }
    }
};

TEST_F(SortIndexTest, ByVarSortsOrdersAndReverses)
{
    // By value: 10 is observation 2, 20 is 4, 30 is 1, then the missing values at 5 and 3.
    make({30, 10, missing_double(1), 20, missing_double(0)}, {1, 2, 3, 4, 5});
    ASSERT_EQ(sort_index_by_var(&syntax_global, k, ix, 1, 5), 0);
    EXPECT_EQ(column(ix), (std::vector<double>{2, 4, 1, 5, 3}));   // missing last, "." before ".a"
    EXPECT_EQ(column(k)[0], 30);                                   // the data stay put

    // Already in order: untouched and nothing drawn.
    int32_t x = sortrng.x32;
    ASSERT_EQ(sort_index_by_var(&syntax_global, k, ix, 1, 5), 0);
    EXPECT_EQ(sortrng.x32, x);
    // Exactly reversed: reversed.
    const double rev[] = {3, 5, 1, 4, 2};
    // The keys are distinct, so the mirror image of 2 4 1 5 3 is strictly descending and reversing
    // alone sorts it.
    for (uint64_t r = 1; r <= 5; ++r) dsa_put_double(s, ix, r, rev[r - 1]);
    ASSERT_EQ(sort_index_by_var(&syntax_global, k, ix, 1, 5), 0);
    EXPECT_EQ(sortrng.x32, x);
    EXPECT_EQ(column(ix), (std::vector<double>{2, 4, 1, 5, 3}));
}

TEST_F(SortIndexTest, ByVarTrustsTheSortList)
{
    // A real sort would give 2 3 1; the index staying 1 2 3 shows that the sort list was believed
    // over the data.
    make({3, 1, 2}, {1, 2, 3});
    s->srt[0] = k;
    s->srt[1] = 0;
    ASSERT_EQ(sort_index_by_var(&syntax_global, k, ix, 1, 3), 0);
    EXPECT_EQ(column(ix), (std::vector<double>{1, 2, 3}));
}

TEST_F(SortIndexTest, ByStringVariables)
{
    k = add(4, "s");
    int l = add(ST_STRL, "l");
    ix = add(ST_DOUBLE, "ix");
    obs(4);
    const char *texts[] = {"b", "B", "ab", "a"};
    for (uint64_t r = 1; r <= 4; ++r) {
        dsa_put_str(s, k, r, texts[r - 1]);
        std::string t = texts[r - 1];
        ASSERT_EQ(dsa_put_strl_bytes(s, l, r, 130, static_cast<int64_t>(t.size()) + 1, t.c_str()), 0);
        dsa_put_double(s, ix, r, static_cast<double>(r));
    }
    ASSERT_EQ(sort_index_by_var(&syntax_global, k, ix, 1, 4), 0);
    // Byte order puts capitals first: "B" (2), "a" (4), "ab" (3), "b" (1).
    EXPECT_EQ(column(ix), (std::vector<double>{2, 4, 3, 1}));
    // Refill with 4 3 2 1, or the strL sort would start from an index already in order and prove
    // nothing.
    for (uint64_t r = 1; r <= 4; ++r) dsa_put_double(s, ix, r, static_cast<double>(5 - r));
    ASSERT_EQ(sort_index_by_var(&syntax_global, l, ix, 1, 4), 0);
    EXPECT_EQ(column(ix), (std::vector<double>{2, 4, 3, 1}));
}

TEST_F(SortIndexTest, ByVarsWithCheck)
{
    int a = add(ST_DOUBLE, "a");
    int b = add(ST_DOUBLE, "b");
    int c = add(ST_DOUBLE, "c");
    ix = add(ST_DOUBLE, "ix");
    obs(4);
    const double av[] = {1, 1, 0, 0}, bv[] = {2, 1, 5, 4};
    for (uint64_t r = 1; r <= 4; ++r) {
        dsa_put_double(s, a, r, av[r - 1]);
        dsa_put_double(s, b, r, bv[r - 1]);
        dsa_put_double(s, c, r, 0);
        dsa_put_double(s, ix, r, static_cast<double>(r));
    }
    // This sort list is false for the data on purpose, so an index left alone can only come from
    // trusting it.
    s->srt[0] = a;
    s->srt[1] = b;
    s->srt[2] = c;
    s->srt[3] = 0;
    const int32_t ab[] = {a, b, 0};
    ASSERT_EQ(sort_index_by_vars(ab, ix, 4, 1), 0);
    EXPECT_EQ(column(ix), (std::vector<double>{1, 2, 3, 4}));   // trusted: leads the sort list
    // b is in the sort list but does not lead it, so here the sort has to run: b is 1, 2, 4, 5 at
    // observations 2, 1, 4, 3.
    const int32_t bonly[] = {b, 0};
    ASSERT_EQ(sort_index_by_vars(bonly, ix, 4, 1), 0);
    EXPECT_EQ(column(ix), (std::vector<double>{2, 1, 4, 3}));
    ASSERT_EQ(sort_index_by_vars(ab, ix, 4, 0), 0);
    EXPECT_EQ(column(ix), (std::vector<double>{4, 3, 2, 1}));
}

TEST_F(SortIndexTest, ExcludedObservationsGoToTheEnd)
{
    // The index starts as zeros, so the numbers expected below must all be written by the call.
    make({50, 40, 30, 20, 10}, {0, 0, 0, 0, 0});
    int e = add(ST_BYTE, "e");
    for (uint64_t r = 1; r <= 5; ++r) dsa_put_byte(s, e, r, r == 2 || r == 4 ? missing_byte(3) : 1);
    syntax_global.has_if = 0;
    ASSERT_EQ(sort_by_var_with_index(k, ix, 1, 5, e), 0);
    EXPECT_EQ(sort_kept_end, 3);
    EXPECT_EQ(column(ix), (std::vector<double>{5, 3, 1, 4, 2}));
}

TEST_F(SortIndexTest, LargeIndexSortUsesThreads)
{
    const int64_t n = 30000;
    k = add(ST_DOUBLE, "k");
    ix = add(ST_DOUBLE, "ix");
    obs(n);
    uint32_t x = 5;
    for (int64_t r = 1; r <= n; ++r) {
        x = x * 1103515245u + 12345u;
        // 977 distinct values over 30000 observations give about 30 ties per key, so the order
        // check below has to allow equality.
        dsa_put_double(s, k, static_cast<uint64_t>(r), static_cast<double>((x >> 8) % 977));
        dsa_put_double(s, ix, static_cast<uint64_t>(r), static_cast<double>(r));
    }
    for (int32_t procs : {1, 65}) {
        par_set_processors(procs);
        const int32_t keys[] = {k, 0};
        ASSERT_EQ(sort_index_by_vars(keys, ix, n, 0), 0);
        std::vector<double> idx = column(ix);
        std::vector<double> seen = idx;
        // Sorted, the index must read 1 to n, which proves that no observation was lost or
        // doubled.
        std::sort(seen.begin(), seen.end());
        for (int64_t r = 0; r < n; ++r) ASSERT_EQ(seen[r], r + 1);
        for (int64_t r = 1; r < n; ++r)
            ASSERT_LE(num(k, static_cast<int64_t>(idx[r - 1])), num(k, static_cast<int64_t>(idx[r])));
        // Back to descending numbers, so that the second processor count does not begin with a
        // sorted index.
        for (int64_t r = 1; r <= n; ++r) dsa_put_double(s, ix, static_cast<uint64_t>(r), static_cast<double>(n + 1 - r));
    }
}

TEST(SortInts, OrderCheckSortAndUnique)
{
    struct row {
        std::vector<int32_t> in, out;
        bool draws;
    } rows[] = {
        {{3, 3, 3}, {3, 3, 3}, false},
        {{1, 2, 2, 5}, {1, 2, 2, 5}, false},
        {{5, 2, 2, 1}, {1, 2, 2, 5}, false},
        {{4, 1, 4, 2, 1}, {1, 1, 2, 4, 4}, true},
        {{7}, {7}, false},
    };
    for (row &r : rows) {
        // Only input that is neither ascending nor descending, ties allowed, should advance the
        // generator: {5, 2, 2, 1} is just reversed, {4, 1, 4, 2, 1} draws.
        int32_t x = sortrng.x32;
        sort_ints(r.in.data(), static_cast<int64_t>(r.in.size()));
        EXPECT_EQ(r.in, r.out);
        EXPECT_EQ(sortrng.x32 != x, r.draws);
    }
    std::vector<int32_t> u = {4, 1, 4, 2, 1};
    // The return value counts the distinct numbers, packed at the front; what lies behind them is
    // not checked.
    EXPECT_EQ(sort_ints_unique(u.data(), 5), 3);
    EXPECT_EQ(std::vector<int32_t>(u.begin(), u.begin() + 3), (std::vector<int32_t>{1, 2, 4}));
    std::vector<int32_t> big(10000);
    uint32_t x = 1;
    // The shift leaves 12 bits, so values run from -2000 to 2095 and 10000 of them must include
    // ties.
    for (int32_t &v : big) v = static_cast<int32_t>((x = x * 69069u + 1u) >> 20) - 2000;
    std::vector<int32_t> want = big;
    std::sort(want.begin(), want.end());
    sort_ints(big.data(), static_cast<int64_t>(big.size()));
    EXPECT_EQ(big, want);
}
