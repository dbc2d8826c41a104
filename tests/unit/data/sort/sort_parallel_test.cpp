// The parallel sample sort: the same order as the serial sort under any
// thread count (65 included, more than any fixed table of 64 could hold),
// ties, skew, and its two entry points.
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/sort_test_util.h"

#include <algorithm>

#include "kernel/data/sort/sort_parallel.h"

namespace {

void fill(dsa_store *s, int v, int64_t n, uint32_t distinct, uint32_t seed)
{
    uint32_t x = seed;
    for (int64_t r = 1; r <= n; ++r) {
        x = x * 1103515245u + 12345u;
        dsa_put_double(s, v, static_cast<uint64_t>(r), static_cast<double>((x >> 8) % distinct));
    }
}

}  // namespace

class SortParallelTest : public SortTest {
protected:
    // Sorts (k, id) of n observations under the given processors setting
    // and returns the id column afterwards.
    std::vector<double> sorted_ids(int64_t n, int32_t processors, uint32_t distinct)
    {
        dsa_truncate_obs(s, 0);
        dsa_truncate_vars(s, 0);
        int k = add(ST_DOUBLE, "k");
        int id = add(ST_DOUBLE, "id");
        obs(n);
        fill(s, k, n, distinct, 777);
        for (int64_t r = 1; r <= n; ++r) dsa_put_double(s, id, static_cast<uint64_t>(r), static_cast<double>(r));
        par_set_processors(processors);
        sort_parallel_allowed = 1;
        EXPECT_EQ(sort({k, id}), 0);
        EXPECT_EQ(sortlist(), (std::vector<int32_t>{k, id}));
        return column(id);
    }
};

TEST_F(SortParallelTest, ThreadCountsGiveTheSameOrder)
{
    const int64_t n = 200000;
    std::vector<double> one = sorted_ids(n, 1, 5000);
    std::vector<double> eight = sorted_ids(n, 8, 5000);
    std::vector<double> many = sorted_ids(n, 65, 5000);
    EXPECT_EQ(one, eight);
    EXPECT_EQ(one, many);
    // The result is a permutation sorted on (k, id).
    int k = 1;
    for (int64_t r = 1; r < n; ++r) {
        double a = num(k, r), b = num(k, r + 1);
        ASSERT_TRUE(a < b || (a == b && many[r - 1] < many[r])) << r;
    }
}

TEST_F(SortParallelTest, NearlyAllEqualAndSkewedKeys)
{
    // One value almost everywhere: the equal keys fall into one bucket.
    std::vector<double> eq = sorted_ids(20000, 8, 1);
    EXPECT_TRUE(std::is_sorted(eq.begin(), eq.end()));
    for (int32_t procs : {8, 65}) {
        SCOPED_TRACE(procs);
        dsa_truncate_obs(s, 0);
        dsa_truncate_vars(s, 0);
        int k = add(ST_DOUBLE, "k");
        const int64_t n = 30000;
        obs(n);
        // Mostly 0, the last stretch large and distinct (a skewed tail).
        for (int64_t r = 1; r <= n; ++r)
            dsa_put_double(s, k, static_cast<uint64_t>(r), r > n - n / 9 ? static_cast<double>(n - r + 10) : 0.0);
        dsa_put_double(s, k, 5, 3);
        par_set_processors(procs);
        sort_parallel_allowed = 1;
        ASSERT_EQ(sort({k}), 0);
        for (int64_t r = 1; r < n; ++r) ASSERT_LE(num(k, r), num(k, r + 1)) << r;
    }
}

TEST_F(SortParallelTest, SampleSortOfKeysMatchesSerial)
{
    const int64_t n = 50000;
    int k = add(ST_DOUBLE, "k");
    obs(n);
    fill(s, k, n, 300, 4242);
    std::vector<int64_t> base(n);
    for (int64_t j = 0; j < n; ++j) base[j] = j + 1;
    std::reverse(base.begin(), base.end());
    auto keys_of = [&](const std::vector<int64_t> &v) {
        std::vector<double> out;
        for (int64_t o : v) out.push_back(num(k, o));
        return out;
    };
    std::vector<double> serial;
    for (int32_t procs : {1, 3, 8, 65}) {
        std::vector<int64_t> a = base;
        par_set_processors(procs);
        ASSERT_EQ(sort_sample_parallel(&syntax_global, a.data(), n, SORT_MODE_ONE_VAR, 1, &k), 0);
        std::vector<int64_t> sorted_obs = a;
        std::sort(sorted_obs.begin(), sorted_obs.end());
        for (int64_t j = 0; j < n; ++j) ASSERT_EQ(sorted_obs[j], j + 1);
        std::vector<double> vals = keys_of(a);
        EXPECT_TRUE(std::is_sorted(vals.begin(), vals.end())) << procs;
        if (serial.empty()) serial = vals;
        EXPECT_EQ(vals, serial);
    }
}

TEST_F(SortParallelTest, IndexVariableSortAndBreak)
{
    const int64_t n = 40000;
    int k = add(ST_DOUBLE, "k");
    int ix = add(ST_DOUBLE, "ix");
    obs(n);
    fill(s, k, n, 1000, 99);
    for (int64_t r = 1; r <= n; ++r) dsa_put_double(s, ix, static_cast<uint64_t>(r), static_cast<double>(n + 1 - r));
    par_set_processors(8);
    // A Break leaves the index variable as it was.
    interp.break_flag = 1;
    EXPECT_EQ(sort_index_parallel(&syntax_global, ix, 1, n, SORT_MODE_ONE_VAR, 1, &k), 1);
    EXPECT_EQ(dsa_get_double(s, ix, 1), static_cast<double>(n));
    interp.break_flag = 0;
    ASSERT_EQ(sort_index_parallel(&syntax_global, ix, 1, n, SORT_MODE_ONE_VAR, 1, &k), 0);
    for (int64_t r = 1; r < n; ++r)
        ASSERT_LE(num(k, static_cast<int64_t>(dsa_get_double(s, ix, static_cast<uint64_t>(r)))),
                  num(k, static_cast<int64_t>(dsa_get_double(s, ix, static_cast<uint64_t>(r + 1)))));
}

TEST(SortPivots, PickAndScatter)
{
    const int64_t samples[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    int64_t out[4] = {};
    EXPECT_EQ(sort_pick_pivots(samples, out, 3, 0, 9), 2);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 6);
    EXPECT_EQ(sort_pick_pivots(samples, out, 3, 0, 6), 1);

    // Two sorted chunks of 3, cut after the first element of each.
    int64_t keys[] = {1, 5, 6, 2, 7, 8};
    int64_t work[6];
    const int64_t bounds[] = {0, 1, 3, 3, 4, 6};
    int64_t offsets[6];
    sort_bucket_offsets(keys, work, bounds, offsets, 6, 2, 1);
    const int64_t want[] = {1, 2, 5, 6, 7, 8};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(keys[i], want[i]);
    const int64_t want_off[] = {0, 1, 2, 2, 4, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(offsets[i], want_off[i]);
}

TEST_F(SortParallelTest, WordKeysGiveTheOrderOfObservationKeys)
{
    // The dataset sort reads numeric keys as words; the same shuffle and
    // the sample sort of observation numbers must give the same order.
    const int64_t n = 20000;
    int k = add(ST_FLOAT, "k");
    int id = add(ST_DOUBLE, "id");
    obs(n);
    uint32_t x = 3;
    for (int64_t r = 1; r <= n; ++r) {
        x = x * 1103515245u + 12345u;
        float v = (x >> 28) == 0 ? missing_float(static_cast<int>((x >> 8) % 3)) : static_cast<float>((x >> 12) % 50) - 25;
        dsa_put_float(s, k, static_cast<uint64_t>(r), v);
        dsa_put_double(s, id, static_cast<uint64_t>(r), static_cast<double>(r));
    }
    par_set_processors(8);
    keys({k});
    std::vector<int64_t> a(n);
    for (int64_t j = 0; j < n; ++j) a[j] = j + 1;
    sortrng = sortrng_state_t{};
    sort_shuffle(0, n - 1, n, [&a](int64_t p, int64_t q) { std::swap(a[p], a[q]); });
    ASSERT_EQ(sort_sample_parallel(&syntax_global, a.data(), n, SORT_MODE_SYNTAX, 0, nullptr), 0);

    sortrng = sortrng_state_t{};
    sort_parallel_allowed = 1;
    ASSERT_EQ(sort({k}), 0);
    for (int64_t j = 0; j < n; ++j) ASSERT_EQ(dsa_get_double(s, id, static_cast<uint64_t>(j + 1)), a[j]) << j;
}

TEST_F(SortParallelTest, RecordsMoveRightAcrossSegments)
{
    // Segments of 1 MiB: 150,000 records of 16 bytes lie in three of them.
    dsa_destroy(s);
    s = dsa_create(1, 0);
    ASSERT_NE(s, nullptr);
    s->segment_size_sug = 1ull << 20;
    ASSERT_EQ(dsa_start(s), 0);
    int k = add(ST_DOUBLE, "k");
    int id = add(ST_DOUBLE, "id");
    const int64_t n = 150000;
    obs(n);
    ASSERT_GT(s->S, 1u);
    std::vector<std::vector<double>> orders;
    for (int method : {0, 3}) {
        for (int32_t procs : {1, 8}) {
            fill(s, k, n, 20000, 31);
            for (int64_t r = 1; r <= n; ++r) dsa_put_double(s, id, static_cast<uint64_t>(r), static_cast<double>(r));
            par_set_processors(procs);
            sort_parallel_allowed = procs > 1;
            sortrng = sortrng_state_t{};
            keys({k});
            ASSERT_EQ(sort_dataset(0, method), 0);
            std::vector<double> ids = column(id);
            for (int64_t r = 1; r < n; ++r) ASSERT_LE(num(k, r), num(k, r + 1));
            // Each record came along whole: its key is the one its id had.
            uint32_t x = 31;
            std::vector<double> key_of(n + 1);
            for (int64_t r = 1; r <= n; ++r) {
                x = x * 1103515245u + 12345u;
                key_of[r] = static_cast<double>((x >> 8) % 20000);
            }
            for (int64_t r = 1; r <= n; ++r) ASSERT_EQ(num(k, r), key_of[static_cast<int64_t>(ids[r - 1])]) << r;
            if (procs == 1) orders.push_back(ids);
        }
    }
    EXPECT_EQ(orders[0], orders[1]);   // words and record swaps: the same ties
}
