// The state store of the exact enumeration: hashing and equality of
// states, the memory limit and block limit of the pools, the bucket of the
// largest hash value, the list of table sizes and how a table grows, and
// the depth limit of a bucket tree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/exact/exact_enum.h"
#include "kernel/estimation/exact/exact_store.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// The tests share the global exact_set, so start frees the tables, resets the settings and sets
// the tolerance before each one. It only stores k and the number of groups; the tests that insert
// states call exact_tables_setup themselves, after any change of k.
class ExactStore : public ::testing::Test {
protected:
    void SetUp() override { start(1); }
    void TearDown() override { exact_tables_free(); }
    void start(int k, int groups = 0)
    {
        exact_tables_free();
        exact_settings_reset();
        exact_set.eps = std::sqrt(EXACT_EPSDOUBLE);
        exact_set.eps_exponent = std::ilogb(exact_set.eps);
        exact_set.n_cov = k;
        exact_set.n_groups = groups;
    }
    static double key_of(const std::vector<double> &v)
    {
        // The key is a sum of absolute values, so {0, 5} and {5, 0} both get 5 and the key alone
        // cannot tell two states apart.
        double c = 0;
        for (double x : v) c += std::fabs(x);
        return c;
    }
    exact_node *insert(const std::vector<double> &v, int table = 0)
    {
        int rc = 0;
        exact_node *n = exact_state_insert(v.data(), 0, 0, key_of(v), table, &rc);
        EXPECT_EQ(rc, 0);
        return n;
    }
};

TEST_F(ExactStore, StatesDifferingOnlyInWhereTheirZerosStandShareABucketAndStayApart)
{
    start(2);
    ASSERT_EQ(exact_tables_setup(), 0);
    const double a[2] = {0, 5}, b[2] = {5, 0};
    EXPECT_EQ(exact_hash_value(a, 0), exact_hash_value(b, 0));
    exact_node *na = insert({0, 5}), *nb = insert({5, 0});
    ASSERT_NE(na, nullptr);
    ASSERT_NE(nb, nullptr);
    EXPECT_NE(na, nb);
    EXPECT_EQ(exact_table_count(0), 2);
    EXPECT_EQ(exact_set.tables[0].n_used, 1);
    EXPECT_EQ(exact_set.tables[0].collisions, 1);
    EXPECT_EQ(insert({0, 5}), na);
    EXPECT_EQ(insert({5, 0}), nb);
}

TEST_F(ExactStore, AValueWithinTheToleranceOfAnIntegerHashesAndComparesAsTheInteger)
{
    ASSERT_EQ(exact_tables_setup(), 0);
    const double a[1] = {2.0000000001}, b[1] = {2}, c[1] = {2.001};
    EXPECT_EQ(exact_hash_value(a, 0), exact_hash_value(b, 0));
    EXPECT_NE(exact_hash_value(c, 0), exact_hash_value(b, 0));
    exact_node *n = insert({2});
    // The key passed in is off by 1e-10 as well, so the search has to accept a near-equal key
    // besides a near-equal value.
    EXPECT_EQ(insert({2.0000000001}), n);
    EXPECT_EQ(exact_table_count(0), 1);
}

TEST_F(ExactStore, AStoredZeroEqualsOnlyZero)
{
    start(2);
    ASSERT_EQ(exact_tables_setup(), 0);
    exact_node *n = insert({0, 1});
    const double zero[2] = {0, 1}, tiny[2] = {1e-20, 1};
    exact_node *parent = nullptr;
    int rc = 0;
    EXPECT_EQ(exact_state_search(n, zero, 0, 1, &parent, &rc), n);
    // 1e-20 lies far inside the tolerance, yet it must not match a stored 0. The search reports
    // the node where it stopped as the parent, and rc stays 0 because not finding a state is no
    // error.
    EXPECT_EQ(exact_state_search(n, tiny, 0, 1, &parent, &rc), nullptr);
    EXPECT_EQ(parent, n);
    EXPECT_EQ(rc, 0);
}

TEST_F(ExactStore, TheMemoryLimitAdmitsSeventyFiveBlockPairsOfOneThousandAndTwentyFour)
{
    start(10);
    exact_set.block_size = 1024;
    int ok = 0, rc = 0;
    std::string text;
    {
        err_capture cap;
        for (int b = 0; b < 100 && rc == 0; ++b) {
            // Blocks alternate between the tables (table 0 block 0, table 1 block 0, table 0 block
            // 1 and so on) because the limit applies to both pools together.
            rc = exact_block_alloc(b % 2, b / 2);
            if (rc == 0) ++ok;
        }
        text = cap.text();
    }
    EXPECT_EQ(ok, 75);
    EXPECT_EQ(rc, 499);
    // A block holds 1,024 states of 136 bytes, or 139,264 bytes. Seventy-five make 10,444,800,
    // below 10 x 1,048,576 = 10,485,760; one more would make 10,584,064.
    EXPECT_EQ(exact_set.tables[0].pool.bytes + exact_set.tables[1].pool.bytes, 75u * 139264u);
    EXPECT_NE(text.find("exceeded memory limit of"), std::string::npos) << text;
    EXPECT_NE(text.find("10.0M bytes"), std::string::npos) << text;
    // Releasing every block gives the bytes back.
    exact_blocks_reset(0, -1);
    exact_blocks_reset(1, -1);
    EXPECT_EQ(exact_set.tables[0].pool.bytes + exact_set.tables[1].pool.bytes, 0u);
}

TEST_F(ExactStore, ATableNeedingMoreBlocksThanAPoolHoldsFailsWithTheBlockCode)
{
    ASSERT_EQ(exact_tables_setup(), 0);
    exact_pool &p = exact_set.tables[0].pool;
    // The pool as it stands when block 8191, its last, is full.
    p.used = exact_set.block_size;
    // Only the counters move, nothing is allocated: with used equal to the block size, the next
    // node needs block 8192, one past the last index.
    p.block = EXACT_MAX_BLOCKS - 1;
    const double v[1] = {1};
    int rc = 0;
    EXPECT_EQ(exact_node_new(0, v, 0, 0, 1, &rc), nullptr);
    EXPECT_EQ(rc, EXACT_RC_BLOCKS);
    // The index goes back to 0 before TearDown frees the tables, as the blocks up to 8191 were
    // never allocated.
    p.block = 0;
    err_capture cap;
    exact_final_messages(EXACT_RC_BLOCKS);
    const std::string text = cap.text();
    EXPECT_NE(text.find("exceeded exact logistic/Poisson memory limits"), std::string::npos) << text;
    EXPECT_NE(text.find("the operating system refuses to provide the requested memory"), std::string::npos) << text;
    int rc2 = 0;
    EXPECT_EQ(exact_node_new(2, v, 0, 0, 1, &rc2), nullptr);
    EXPECT_EQ(rc2, 498);
}

TEST_F(ExactStore, TheLargestHashValueGoesToTheLastBucket)
{
    // The expected buckets follow from hash x size / 2^32, rounded down: the largest hash gives
    // just under 5003, hence 5002, and 2^31 gives half of 60,000,011, hence 30,000,005. A size of
    // 0 returns the hash unchanged.
    EXPECT_EQ(exact_bucket_of(4294967295u, 5003), 5002);
    EXPECT_EQ(exact_bucket_of(4294967294u, 5003), 5002);
    EXPECT_EQ(exact_bucket_of(0, 5003), 0);
    EXPECT_EQ(exact_bucket_of(2147483648u, 60000011), 30000005);
    EXPECT_EQ(exact_bucket_of(12345, 0), 12345);
}

bool is_prime(int64_t n)
{
    if (n < 2) return false;
    // A composite number has a divisor no larger than its square root, so the loop can stop there.
    for (int64_t d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

TEST_F(ExactStore, EachTableSizeIsTheSmallestPrimeAboveItsRoundValue)
{
    std::vector<int64_t> round;
    for (int64_t v = 5000; v <= 10000; v += 1000) round.push_back(v);
    for (int64_t v = 20000; v <= 200000; v += 10000) round.push_back(v);
    for (int64_t v = 250000; v <= 1000000; v += 50000) round.push_back(v);
    for (int64_t v = 1250000; v <= 3000000; v += 250000) round.push_back(v);
    for (int64_t v = 3500000; v <= 5000000; v += 500000) round.push_back(v);
    for (int64_t v = 6000000; v <= 20000000; v += 1000000) round.push_back(v);
    for (int64_t v = 25000000; v <= 60000000; v += 5000000) round.push_back(v);
    ASSERT_EQ(round.size(), 76u);
    // Entry 0 holds 0, so the size for round[i] stands at entry i + 1.
    EXPECT_EQ(exact_table_sizes[0], 0);
    for (size_t i = 0; i < round.size(); ++i) {
        int64_t p = round[i] + 1;
        while (!is_prime(p)) ++p;
        EXPECT_EQ(exact_table_sizes[i + 1], p) << "entry " << i + 1;
    }
}

TEST_F(ExactStore, TablesGrowToThePredictionNeverShrinkAndStopAtTheLargestSize)
{
    ASSERT_EQ(exact_tables_setup(), 0);
    exact_table &t = exact_set.tables[0];
    EXPECT_EQ(t.size, 5003);
    // The threshold is a tenth of the size, rounded down: 500 for 5,003 and 100,000 for 1,000,003.
    EXPECT_EQ(t.threshold, 500);
    ASSERT_EQ(exact_table_resize(0, 1000000), 0);
    EXPECT_EQ(t.size, 1000003);
    EXPECT_EQ(t.position, 41);
    EXPECT_EQ(t.threshold, 100000);
    ASSERT_EQ(exact_table_resize(0, 10), 0);
    EXPECT_EQ(t.size, 1000003);
    // Too many collisions in the other table's generation ask for a size
    // more than ten times their number.
    exact_set.tables[1].collisions = 140000;
    ASSERT_EQ(exact_table_resize(0, 10), 0);
    // Ten times 140,000 is 1,400,000, so the entry for 1,250,000 is too small and the next one is
    // taken, although the prediction of 10 alone would change nothing.
    EXPECT_EQ(t.size, 1500007);
    ASSERT_EQ(exact_table_resize(0, 1e12), 0);
    EXPECT_EQ(t.size, 60000011);
    EXPECT_EQ(t.position, 76);
    // The filled buckets of a large table are emptied through its used list.
    const double v[1] = {3};
    insert({3});
    EXPECT_EQ(t.n_used, 1);
    exact_table_clear(0);
    EXPECT_EQ(t.n_used, 0);
    EXPECT_EQ(t.bucket[exact_state_hash(v, 0, 0)], nullptr);
}

TEST_F(ExactStore, ThePredictedGenerationSizeIsComputedInDoubleAndCapped)
{
    // A first argument above the second comes back as it is. With both equal the result is current
    // x current / previous, but at least current: 10 x 10 / 1 = 100, while 10 x 10 / 20 = 5 is
    // raised to 10. A previous count of 0 gives the current count.
    EXPECT_EQ(exact_predict_size(7001, 5003, 10, 1), 7001);
    EXPECT_EQ(exact_predict_size(5003, 5003, 10, 1), 100);
    EXPECT_EQ(exact_predict_size(5003, 5003, 10, 20), 10);
    EXPECT_EQ(exact_predict_size(5003, 5003, 1, 0), 1);
    // A generation of a million states after one of ten would predict 10^11.
    EXPECT_EQ(exact_predict_size(5003, 5003, 1000000, 10), 60000011);
    // 60,000 squared is 3.6 billion, beyond a signed 32-bit integer, so the product has to be
    // formed in double.
    EXPECT_EQ(exact_predict_size(5003, 5003, 60000, 1000), 3600000);
}

TEST_F(ExactStore, ABucketTreeDeeperThanTenThousandStopsTheSearchAndTheWalk)
{
    ASSERT_EQ(exact_tables_setup(), 0);
    // A chain of 10,001 states in bucket 0, each key above the last.
    exact_table &t = exact_set.tables[0];
    exact_node *prev = nullptr;
    for (int i = 1; i <= 10001; ++i) {
        const double v[1] = {static_cast<double>(i)};
        int rc = 0;
        exact_node *n = exact_node_new(0, v, 0, 0, i, &rc);
        ASSERT_NE(n, nullptr);
        n->freq = EXACT_SMALLEST;
        // The nodes are linked by hand through gt, so the tree has a single branch and its depth
        // equals the number of states.
        if (prev) prev->gt = n;
        else t.bucket[0] = n;
        prev = n;
    }
    // Linking by hand bypasses the used list, through which a walk finds the filled buckets, so
    // bucket 0 is entered here.
    t.used_list[0] = 0;
    t.n_used = 1;
    const double v[1] = {20000};
    exact_node *parent = nullptr;
    int rc = 0;
    std::string text;
    {
        err_capture cap;
        EXPECT_EQ(exact_state_search(t.bucket[0], v, 0, 20000, &parent, &rc), nullptr);
        text = cap.text();
    }
    EXPECT_EQ(rc, 498);
    EXPECT_EQ(parent, nullptr);
    EXPECT_NE(text.find("exceeded recursive search stack"), std::string::npos) << text;

    // The walk of the chain as the previous generation of an observation.
    exact_data d;
    d.k = 1;
    d.obs = {1, 2};
    d.y = {0, 0};
    d.w = {1, 1};
    d.a = {0, 0};
    d.g = {0, 0};
    d.x = {1, 1};
    exact_ctx ctx;
    ctx.yx = {0};
    {
        err_capture cap;
        EXPECT_EQ(exact_step(d, 0, &ctx), 498);
        text = cap.text();
    }
    EXPECT_NE(text.find("exceeded recursive traverse stack"), std::string::npos) << text;
}

}  // namespace
