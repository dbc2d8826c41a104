// The sort engine: order of values, ties, stability, the order check, the
// three methods, ranges and the sort list.
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/sort_test_util.h"

#include <algorithm>
#include <cstring>

#include "kernel/data/store/strl_cell.h"

namespace {

// Fills a double variable with values from a small linear congruential
// sequence with many ties.
void fill_ties(dsa_store *s, int v, int64_t n, int distinct)
{
    // The start is fixed, so calls with the same n and distinct write the same values, whatever
    // state the sort's own generator is in.
    uint32_t x = 12345;
    for (int64_t r = 1; r <= n; ++r) {
        x = x * 1103515245u + 12345u;
        // Uses the upper half of the word, because the low bits of such a sequence repeat after
        // short periods.
        dsa_put_double(s, v, static_cast<uint64_t>(r), static_cast<double>((x >> 16) % static_cast<uint32_t>(distinct)));
    }
}

// Numbers the rows, so that after a sort the column tells which row each one was before.
void fill_ids(dsa_store *s, int v, int64_t n)
{
    for (int64_t r = 1; r <= n; ++r) dsa_put_double(s, v, static_cast<uint64_t>(r), static_cast<double>(r));
}

}  // namespace

TEST_F(SortTest, MissingValuesSortLastForEveryNumericType)
{
    // Each type holds -3, 5, ".z", ".", ".a" and 2 in this order.
    const storage_type types[] = {ST_BYTE, ST_INT, ST_LONG, ST_FLOAT, ST_DOUBLE};
    for (storage_type t : types) {
        SCOPED_TRACE(t);
        dsa_truncate_obs(s, 0);
        dsa_truncate_vars(s, 0);
        int v = add(t, "x");
        obs(6);
        // Writes a cell in the variable's own type. A k of 0 is ".", 1 is ".a" and 26 is ".z"; a k
        // of -1 stores value instead. For example put(3, 26, 0) stores ".z", not 0.
        auto put = [&](uint64_t r, int k, double value) {
            switch (t) {
            case ST_BYTE: dsa_put_byte(s, v, r, k < 0 ? static_cast<int8_t>(value) : missing_byte(k)); break;
            case ST_INT: dsa_put_int(s, v, r, k < 0 ? static_cast<int16_t>(value) : missing_int(k)); break;
            case ST_LONG: dsa_put_long(s, v, r, k < 0 ? static_cast<int32_t>(value) : missing_long(k)); break;
            case ST_FLOAT: dsa_put_float(s, v, r, k < 0 ? static_cast<float>(value) : missing_float(k)); break;
            default: dsa_put_double(s, v, r, k < 0 ? value : missing_double(k)); break;
            }
        };
        put(1, -1, -3);
        put(2, -1, 5);
        put(3, 26, 0);
        put(4, 0, 0);
        put(5, 1, 0);
        put(6, -1, 2);
        ASSERT_EQ(sort({v}), 0);
        EXPECT_EQ(num(v, 1), -3);
        EXPECT_EQ(num(v, 2), 2);
        EXPECT_EQ(num(v, 3), 5);
        EXPECT_EQ(num(v, 4), missing_double(0));
        EXPECT_EQ(num(v, 5), missing_double(1));
        EXPECT_EQ(num(v, 6), missing_double(26));
    }
}

TEST_F(SortTest, OldTypesHaveOneMissingValue)
{
    int b = add(ST_OLD_BYTE, "b");
    int l = add(ST_OLD_LONG, "l");
    obs(3);
    // Only the largest value of the old byte type, 127, reads as missing, so 120 must stay a
    // number and sort between -5 and 127.
    const int8_t bytes[] = {127, 120, -5};
    const int32_t longs[] = {2147483647, 2147483646, 7};
    for (uint64_t r = 1; r <= 3; ++r) {
        dsa_put_byte(s, b, r, bytes[r - 1]);
        dsa_put_long(s, l, r, longs[r - 1]);
    }
    EXPECT_EQ(num(b, 1), missing_double(0));
    EXPECT_EQ(num(b, 2), 120);          // a number in the old byte type
    EXPECT_EQ(num(l, 2), 2147483646.0);
    ASSERT_EQ(sort({b}), 0);
    // Reads the stored bytes themselves, so a sort that changed a value on the way would show up.
    EXPECT_EQ(dsa_get_byte(s, b, 1), -5);
    EXPECT_EQ(dsa_get_byte(s, b, 2), 120);
    EXPECT_EQ(dsa_get_byte(s, b, 3), 127);
}

TEST_F(SortTest, StringsCompareAsUnsignedBytes)
{
    // A width of 5 lets "abcde" fill its cell completely, so the comparison has to stop at the
    // width and not rely on a zero byte.
    int v = add(5, "s");
    obs(6);
    const char *texts[] = {"ab", "a", "B", "\xe4x", "", "abcde"};
    for (uint64_t r = 1; r <= 6; ++r) dsa_put_str(s, v, r, texts[r - 1]);
    ASSERT_EQ(sort({v}), 0);
    const char *want[] = {"", "B", "a", "ab", "abcde", "\xe4x"};
    char buf[2046];
    for (uint64_t r = 1; r <= 6; ++r) EXPECT_STREQ(dsa_get_str(s, v, r, buf), want[r - 1]) << r;
}

TEST_F(SortTest, StrlValuesCompareByBytesEmptyFirst)
{
    int v = add(ST_STRL, "l");
    int id = add(ST_DOUBLE, "id");
    obs(5);
    // The length 3 is given because a string built from the bare literal would end at its inner
    // zero byte.
    const std::string texts[] = {"abd", "", "abc", "ab", std::string("a\0z", 3)};
    for (uint64_t r = 1; r <= 5; ++r) {
        const std::string &t = texts[r - 1];
        if (!t.empty()) {
            // A text length includes the closing zero byte and a binary length does not: "abd" is
            // passed as 4, the binary value as 3. The empty value in row 2 is never written.
            ASSERT_EQ(dsa_put_strl_bytes(s, v, r, r == 5 ? GSO_BINARY : GSO_TEXT,
                                         static_cast<int64_t>(t.size()) + (r == 5 ? 0 : 1), t.c_str()),
                      0);
        }
        dsa_put_double(s, id, r, static_cast<double>(r));
    }
    ASSERT_EQ(sort({v}), 0);
    // "" < "a\0z" (binary) < "ab" < "abc" < "abd"
    EXPECT_EQ(column(id), (std::vector<double>{2, 5, 4, 3, 1}));
}

TEST_F(SortTest, TiesFollowTheSeed)
{
    int k = add(ST_DOUBLE, "k");
    int id = add(ST_DOUBLE, "id");
    const int64_t n = 500;
    obs(n);
    // Refills the data and resets the generator before each sort, because the previous run left
    // the rows moved and the generator advanced. The returned ids show how the tied rows ended up.
    auto run = [&](int32_t seed, int method) {
        fill_ties(s, k, n, 7);
        fill_ids(s, id, n);
        sortrng = sortrng_state_t{};
        sortrng.x32 = seed;
        EXPECT_EQ(sort({k}, 0, method), 0);
        return column(id);
    };
    for (int method : {1, 2, 3}) {
        // With 500 rows over 7 values nearly every row is tied. The same seed must repeat the
        // order exactly and another seed must change it, under each method.
        std::vector<double> a = run(4711, method), b = run(4711, method), c = run(99, method);
        EXPECT_EQ(a, b) << method;
        EXPECT_NE(a, c) << method;
        for (int64_t r = 1; r < n; ++r) ASSERT_LE(num(k, r), num(k, r + 1));
    }
}

TEST_F(SortTest, StableSortKeepsTheOrderOfTies)
{
    int k = add(ST_DOUBLE, "k");
    int id = add(ST_DOUBLE, "id");
    const int64_t n = 300;
    obs(n);
    fill_ties(s, k, n, 5);
    fill_ids(s, id, n);
    const uint32_t K = s->K;
    ASSERT_EQ(sort({k}, 1), 0);
    // A stable sort adds a temporary key to the dataset and to the key list; both must be back to
    // their old size afterwards.
    EXPECT_EQ(s->K, K);            // the temporary key is gone
    EXPECT_EQ(syntax_global.var_count, 1);
    for (int64_t r = 1; r < n; ++r) {
        ASSERT_LE(num(k, r), num(k, r + 1));
        if (num(k, r) == num(k, r + 1)) {
            // The ids began as row numbers, so strictly rising ids within a tie mean the old order
            // was kept.
            ASSERT_LT(num(id, r), num(id, r + 1)) << r;
        }
    }
    EXPECT_EQ(sortlist(), (std::vector<int32_t>{k}));
}

TEST_F(SortTest, StableSortWithFullKeyArrayFails)
{
    int k = add(ST_DOUBLE, "k");
    obs(3);
    keys({k});
    // Leaves a single free entry in the key array, which is too little for the temporary key of a
    // stable sort.
    syntax_global.var_count = syntax_global.var_capacity - 1;
    for (int i = 0; i < syntax_global.var_count; ++i) syntax_global.varlist[i] = k;
    // Calls the engine directly on the key list prepared above. The failure must come back as 103
    // and leave no temporary variable behind.
    EXPECT_EQ(sort_dataset(1, 0), 103);
    EXPECT_EQ(s->K, 1u);
}

TEST_F(SortTest, DescendingInputIsReversedNotSorted)
{
    int k = add(ST_DOUBLE, "k");
    int id = add(ST_DOUBLE, "id");
    obs(6);
    // Never rises from row to row, with ties at 7 and at 4. Turning the rows round is enough, and
    // it puts tied row 3 before row 2.
    const double vals[] = {9, 7, 7, 4, 4, 1};
    for (uint64_t r = 1; r <= 6; ++r) {
        dsa_put_double(s, k, r, vals[r - 1]);
        dsa_put_double(s, id, r, static_cast<double>(r));
    }
    ASSERT_EQ(sort({k}), 0);
    // A reversal draws nothing from the generator and reverses tied runs.
    EXPECT_EQ(sortrng.x32, 1001);
    EXPECT_EQ(column(id), (std::vector<double>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(sortlist(), (std::vector<int32_t>{k}));

    // Already ascending (with ties): nothing moves, nothing is drawn.
    s->srt[0] = 0;
    // With no sort order recorded, the engine has to find from the data that they are already in
    // order.
    ASSERT_EQ(sort({k}), 0);
    EXPECT_EQ(sortrng.x32, 1001);
    EXPECT_EQ(column(id), (std::vector<double>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(sortlist(), (std::vector<int32_t>{k}));
}

TEST_F(SortTest, AllTiesLeaveOrderAndSetSortList)
{
    // k is never written, so its five new cells are all equal and every row is tied.
    int k = add(ST_BYTE, "k");
    int id = add(ST_DOUBLE, "id");
    obs(5);
    fill_ids(s, id, 5);
    ASSERT_EQ(sort({k}), 0);
    EXPECT_EQ(column(id), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(sortlist(), (std::vector<int32_t>{k}));
}

TEST_F(SortTest, PartialRangeSortsOnlyItAndEmptiesSortList)
{
    int k = add(ST_DOUBLE, "k");
    obs(12);
    // Rows 5 to 10 hold 3, 8, 1, 7, 2, 6. The rows around them would be out of order in a full
    // sort and must stay where they are.
    const double vals[] = {12, 11, 10, 9, 3, 8, 1, 7, 2, 6, 0, -1};
    for (uint64_t r = 1; r <= 12; ++r) dsa_put_double(s, k, r, vals[r - 1]);
    // Records a sort order beforehand, so the empty list checked below must come from the sort
    // itself.
    s->srt[0] = k;
    s->srt[1] = 0;
    ASSERT_EQ(sort({k}, 0, 0, 5, 10), 0);
    EXPECT_EQ(column(k), (std::vector<double>{12, 11, 10, 9, 1, 2, 3, 6, 7, 8, 0, -1}));
    EXPECT_TRUE(sortlist().empty());

    // Already in order there: the sort list still ends up empty.
    s->srt[0] = k;
    s->srt[1] = 0;
    ASSERT_EQ(sort({k}, 0, 0, 5, 10), 0);
    EXPECT_TRUE(sortlist().empty());
    // A one-observation range changes nothing, also not with stable.
    ASSERT_EQ(sort({k}, 1, 0, 3, 3), 0);
    EXPECT_EQ(s->K, 1u);
}

TEST_F(SortTest, MethodsGiveTheSameKeys)
{
    const int64_t n = 2000;
    // Runs everything with short and with long records, since the cost of moving a record depends
    // on its length.
    for (int wide : {0, 1}) {
        dsa_truncate_obs(s, 0);
        dsa_truncate_vars(s, 0);
        int a = add(ST_INT, "a");
        int b = add(ST_DOUBLE, "b");
        if (wide) add(384, "pad");   // records of about 400 bytes
        obs(n);
        std::vector<std::vector<double>> results;
        for (int method : {0, 1, 2, 3}) {
            // Writes both keys again for each method, as the sort before it left them in order.
            fill_ties(s, b, n, 1000);
            for (int64_t r = 1; r <= n; ++r) dsa_put_int(s, a, static_cast<uint64_t>(r), static_cast<int16_t>(r % 3));
            ASSERT_EQ(sort({a, b}, 0, method), 0);
            EXPECT_EQ(s->K, wide ? 3u : 2u);
            std::vector<double> keys;
            // Joins both keys in one number that orders like the pair: b stays below 1000, so it
            // can't reach the step of 10000 between values of a. For example a = 2 and b = 37 give
            // 20037.
            for (int64_t r = 1; r <= n; ++r) keys.push_back(num(a, r) * 10000 + num(b, r));
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << method;
            results.push_back(keys);
        }
        // Compares key values only; which tied row stands where doesn't matter here.
        for (size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], results[0]);
    }
}

TEST_F(SortTest, RecordsStayWholeUnderEveryMethod)
{
    const int64_t n = 400;
    int k = add(ST_DOUBLE, "k");
    int id = add(ST_LONG, "id");
    int t = add(8, "t");
    obs(n);
    for (int method : {1, 2, 3}) {
        fill_ties(s, k, n, 50);
        for (int64_t r = 1; r <= n; ++r) {
            dsa_put_long(s, id, static_cast<uint64_t>(r), static_cast<int32_t>(r));
            // Ties the text to the id, so a row moved only in part is noticed: id 12 must still
            // carry "84".
            dsa_put_str(s, t, static_cast<uint64_t>(r), std::to_string(r * 7).c_str());
        }
        ASSERT_EQ(sort({k}, 0, method), 0);
        std::vector<int> seen(n + 1, 0);
        char buf[2046];
        for (int64_t r = 1; r <= n; ++r) {
            int32_t v = dsa_get_long(s, id, static_cast<uint64_t>(r));
            // The range is checked first because v is used as an index into seen just below.
            ASSERT_GE(v, 1);
            ASSERT_LE(v, n);
            seen[v]++;
            EXPECT_EQ(std::string(dsa_get_str(s, t, static_cast<uint64_t>(r), buf)), std::to_string(v * 7));
        }
        // Each id exactly once means that no row was lost or copied over another.
        for (int64_t i = 1; i <= n; ++i) ASSERT_EQ(seen[i], 1);
    }
}

TEST_F(SortTest, PermutationArrayFallsBackWhenRefused)
{
    const int64_t n = 1000;
    int k = add(ST_DOUBLE, "k");
    obs(n);
    fill_ties(s, k, n, 100);
    {
        // Refuses the permutation array (and anything as large).
        refuse_guard g(static_cast<size_t>(n) * 8);
        // While g is alive, the eight bytes per observation, 8000 in all, are refused. Method 1
        // must then sort some other way and still return 0.
        ASSERT_EQ(sort({k}, 0, 1), 0);
    }
    EXPECT_EQ(s->K, 1u);
    for (int64_t r = 1; r < n; ++r) ASSERT_LE(num(k, r), num(k, r + 1));
}

TEST_F(SortTest, BreakStopsAndDropsTheTemporaryKey)
{
    int k = add(ST_DOUBLE, "k");
    obs(50);
    fill_ties(s, k, 50, 10);
    // The flag is set before the sort starts, and the stable option makes sure there is a
    // temporary key to clean up when it stops.
    interp.break_flag = 1;
    EXPECT_EQ(sort({k}, 1), 1);
    EXPECT_EQ(s->K, 1u);
    EXPECT_EQ(syntax_global.var_count, 1);
}

TEST_F(SortTest, ReorderByPermutationVariable)
{
    int p = add(ST_DOUBLE, "p");
    int id = add(ST_LONG, "id");
    obs(5);
    // Each value is the row's target place: row 1 holds 3, so its id of 10 ends up third.
    const double perm[] = {3, 5, 1, 2, 4};
    for (uint64_t r = 1; r <= 5; ++r) {
        dsa_put_double(s, p, r, perm[r - 1]);
        dsa_put_long(s, id, r, static_cast<int32_t>(r) * 10);
    }
    // False means success: the variable was a permutation and the rows have already been reordered
    // by it. True means it was refused, so this call is not a mere test.
    EXPECT_FALSE(sort_var_is_permutation(p));
    EXPECT_EQ(column(p), (std::vector<double>{1, 2, 3, 4, 5}));
    // Observation v of the result is the one that held v.
    const int32_t want[] = {30, 40, 10, 50, 20};
    for (uint64_t r = 1; r <= 5; ++r) EXPECT_EQ(dsa_get_long(s, id, r), want[r - 1]);

    // After the reorder the column is 1 to 5, so this makes it 2, 2, 3, 4, 5, with 1 absent.
    dsa_put_double(s, p, 1, 2);   // now 2 appears twice
    EXPECT_TRUE(sort_var_is_permutation(p));
    dsa_put_double(s, p, 1, 9);   // out of range
    EXPECT_TRUE(sort_var_is_permutation(p));
    EXPECT_TRUE(sort_var_is_permutation(id));   // long values 10.. are out of range
    int b = add(ST_BYTE, "b");
    EXPECT_TRUE(sort_var_is_permutation(b));    // wrong type
}

TEST_F(SortTest, CompareRecordsReadsTheSyntaxKeys)
{
    int a = add(ST_DOUBLE, "a");
    int b = add(3, "b");
    obs(2);
    dsa_put_double(s, a, 1, 1);
    dsa_put_double(s, a, 2, 1);
    dsa_put_str(s, b, 1, "x");
    dsa_put_str(s, b, 2, "w");
    // The comparison reads the current key list, so changing the keys changes its result without
    // any sort. On a alone the rows tie; with b added, "x" is greater than "w".
    keys({a});
    EXPECT_EQ(sort_cmp_records(1, 2), 0);
    keys({a, b});
    EXPECT_GT(sort_cmp_records(1, 2), 0);
    // The rows are passed the other way round, so the sign turns.
    EXPECT_LT(sort_cmp_perm(2, 1), 0);
}

TEST_F(SortTest, EveryMethodGivesTheSameOrderOfTies)
{
    // The automatic method reads the keys as words; the record methods
    // compare records. The draws and comparisons are the same, so is the
    // order of tied observations.
    const int64_t n = 3000;
    int a = add(ST_INT, "a");
    int t = add(3, "t");
    int id = add(ST_DOUBLE, "id");
    obs(n);
    std::vector<std::vector<double>> orders;
    for (int method : {0, 1, 2, 3}) {
        uint32_t x = 7;
        for (int64_t r = 1; r <= n; ++r) {
            x = x * 1103515245u + 12345u;
            // Gives -2 to 2, so negative keys are covered too.
            dsa_put_int(s, a, static_cast<uint64_t>(r), static_cast<int16_t>((x >> 16) % 5) - 2);
            // Gives "a", "b" or "c", with or without a "z" after it. With the five values of a
            // that makes at most 30 key pairs for 3000 rows, so ties are long.
            const char txt[3] = {static_cast<char>('a' + (x >> 20) % 3), (x >> 24) % 2 ? 'z' : '\0', '\0'};
            dsa_put_str(s, t, static_cast<uint64_t>(r), txt);
        }
        fill_ids(s, id, n);
        // Each method must start from the same generator state, or the orders of ties could not
        // agree.
        sortrng = sortrng_state_t{};
        ASSERT_EQ(sort({a, t}, 0, method), 0);
        orders.push_back(column(id));
    }
    for (size_t i = 1; i < orders.size(); ++i) EXPECT_EQ(orders[i], orders[0]) << i;
    // Two buffers, so that reading the second string can't overwrite the first before they are
    // compared.
    char b1[8], b2[8];
    for (int64_t r = 1; r < n; ++r) {
        ASSERT_LE(num(a, r), num(a, r + 1));
        if (num(a, r) == num(a, r + 1)) {
            ASSERT_LE(std::strcmp(dsa_get_str(s, t, r, b1), dsa_get_str(s, t, r + 1, b2)), 0);
        }
    }
}

TEST_F(SortTest, ShuffleDrawsFollowTheGenerator)
{
    // Each swap takes two draws lo + trunc(x / (2^31 - 2) * (hi - lo) + 0.5)
    // after x <- 68969 x mod 2^31; the word is kept after every swap.
    for (int64_t nswaps : {5, 16, 17, 100}) {
        sortrng = sortrng_state_t{};
        std::vector<std::pair<int64_t, int64_t>> got;
        sort_shuffle(3, 40, nswaps, [&got](int64_t a, int64_t b) {
            got.emplace_back(a, b);
            // The stored word must already include both draws when the swap is made: after the
            // third swap it is the start value 1001 advanced six times.
            EXPECT_EQ(sortrng.x32, [&] {
                uint64_t x = 1001;
                for (size_t i = 0; i < 2 * got.size(); ++i) x = (x * 68969) % 2147483648ull;
                return static_cast<int32_t>(x);
            }());
        });
        uint64_t x = 1001;
        ASSERT_EQ(got.size(), static_cast<size_t>(nswaps));
        // Replays the draws apart from the engine. The first step gives 1001 * 68969 = 69037969,
        // about 0.0321 of the range; times 37 plus 0.5 is 1.69, cut to 1, so the first a is 4.
        // Both ends, 3 and 40, can be drawn.
        for (auto &pr : got) {
            x = (x * 68969) % 2147483648ull;
            int64_t a = 3 + static_cast<int64_t>(static_cast<double>(x) / 2147483646.0 * 37 + 0.5);
            x = (x * 68969) % 2147483648ull;
            int64_t b = 3 + static_cast<int64_t>(static_cast<double>(x) / 2147483646.0 * 37 + 0.5);
            EXPECT_EQ(pr.first, a);
            EXPECT_EQ(pr.second, b);
        }
        EXPECT_EQ(sortrng.x32, static_cast<int32_t>(x));
    }
}
