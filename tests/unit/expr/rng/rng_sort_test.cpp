// The sort generator: paths, draws, seeding and its state text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/rng/rng_sort.h"
#include "kernel/interp/settings/set_cmd.h"

namespace {

// Exercises the sort generator through one global state, sortrng, which both the range setters and
// the draws read and write. Setting a range comes before drawing, because that call picks the
// 32-bit or 64-bit path. A fresh fixture is built for each test: its members copy the globals,
// SetUp then installs a default state, and TearDown puts the copies back. The later tests turn the
// state into text, reload it and corrupt it.
struct SortRngTest : ::testing::Test {
    sortrng_state_t saved = sortrng;
    uint8_t saved64 = set_shared.irngalways64;
    // Only the generator state is reset here; irngalways64 keeps its incoming value, so tests that
    // depend on the path set it themselves.
    void SetUp() override { sortrng = sortrng_state_t{}; }
    void TearDown() override
    {
        sortrng = saved;
        set_shared.irngalways64 = saved64;
    }
};

}  // namespace

TEST_F(SortRngTest, PathChoice)
{
    set_shared.irngalways64 = 0;
    sortrng_set_range(0, 100);
    EXPECT_EQ(sortrng.path32, 1);
    sortrng_set_range(1, 2147483646);
    EXPECT_EQ(sortrng.path32, 1);
    sortrng_set_range(1, 2147483647);
    EXPECT_EQ(sortrng.path32, 0);
    set_shared.irngalways64 = 1;
    sortrng_set_range(0, 100);
    EXPECT_EQ(sortrng.path32, 0);
    // The highest offset, 100, needs 7 bits (64 <= 100 < 128), so a 64-bit word shifted right by
    // 57 keeps just those.
    EXPECT_EQ(sortrng.shift, 64 - 7);
}

TEST_F(SortRngTest, KnownFirstDraws)
{
    set_shared.irngalways64 = 0;
    sortrng_set_range(0, 100);
    EXPECT_EQ(sortrng_int32_draw(), 3);   // trunc((1001 * 68969 mod 2^31) / (2^31 - 2) * 100 + 0.5)

    sortrng = sortrng_state_t{};
    sortrng_kiss64_set_range(0, 1000);
    const int64_t want[] = {495, 316, 794, 30, 788};
    for (int64_t w : want) EXPECT_EQ(sortrng_kiss64_draw(), w);
}

TEST_F(SortRngTest, SingleValueRangeDoesNotStep)
{
    set_shared.irngalways64 = 1;
    sortrng_set_range(5, 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sortrng_draw(), 5);
    // SetUp left the default state, so equality with a new one shows that no word moved.
    EXPECT_EQ(sortrng.x, sortrng_state_t{}.x);
    EXPECT_EQ(sortrng.y, sortrng_state_t{}.y);
    EXPECT_EQ(sortrng.z, sortrng_state_t{}.z);
    EXPECT_EQ(sortrng.c, sortrng_state_t{}.c);
}

TEST_F(SortRngTest, Wide32BitDrawStaysInRange)
{
    // The word 1202695463 steps to 2^31 - 1, the largest word there is; on a
    // range of 2^30 + 1 positions the scaling would land one past hi.
    set_shared.irngalways64 = 0;
    sortrng.x32 = 1202695463;
    sortrng_set_range(1, 1073741825);
    // The ratio (2^31 - 1) / (2^31 - 2) slightly exceeds 1: times 2^30 and plus 0.5 it truncates
    // to 2^30 + 1, and adding lo = 1 gives 1073741826, so the result has to be held at hi.
    EXPECT_EQ(sortrng_int32_draw(), 1073741825);
    sortrng.x32 = 1202695463;
    sortrng_set_range(0, 2147483646);
    EXPECT_EQ(sortrng_int32_draw(), 2147483646);
}

TEST_F(SortRngTest, DrawsCoverTheirRange)
{
    for (uint8_t always64 : {uint8_t(0), uint8_t(1)}) {
        set_shared.irngalways64 = always64;
        int seen[7] = {};
        sortrng_set_range(3, 9);
        for (int i = 0; i < 2000; ++i) {
            int64_t v = sortrng_draw();
            // The fatal assertions leave the test before a stray value could index outside seen.
            ASSERT_GE(v, 3);
            ASSERT_LE(v, 9);
            seen[v - 3]++;
        }
        for (int k = 0; k < 7; ++k) EXPECT_GT(seen[k], 0) << k;
    }
}

TEST_F(SortRngTest, UniformIntFunction)
{
    for (int i = 0; i < 50; ++i) {
        double v = sortrng_uniform_int(3.9, 7.2);
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 7);
        EXPECT_EQ(v, std::floor(v));
    }
    EXPECT_TRUE(double_is_missing(sortrng_uniform_int(-1, 5)));
    // The upper bound here is 2^40.
    EXPECT_TRUE(double_is_missing(sortrng_uniform_int(0, 1099511627776.0)));
    EXPECT_TRUE(double_is_missing(sortrng_uniform_int(6, 5)));
    EXPECT_TRUE(double_is_missing(sortrng_uniform_int(missing_double(0), 5)));
}

TEST_F(SortRngTest, SeedAndStateText)
{
    sortrng_kiss64_seed(0);
    sortrng_state_t a = sortrng;
    sortrng_kiss64_seed(1001);
    // Seed 0 has to give the same x as seed 1001.
    EXPECT_EQ(sortrng.x, a.x);
    sortrng_kiss64_seed(77);
    EXPECT_EQ(sortrng.x, 77u);

    sortrng.x32 = 4242;
    sortrng_kiss64_set_range(0, 1u << 20);
    for (int i = 0; i < 10; ++i) sortrng_kiss64_draw();
    char *text = sortrng_state_string();
    ASSERT_NE(text, nullptr);
    std::string t = text;
    // The caller owns the returned buffer, so it is copied before being freed.
    std::free(text);
    ASSERT_EQ(t.substr(0, 7), "4242XZA");
    ASSERT_EQ(t.size(), 4u + 71u);
    std::string state = t.substr(4);
    EXPECT_EQ(rng_state_check(state.c_str(), 'Z', 'A'), 0);

    // The text was taken before this draw, so reloading it after an unrelated seed must reproduce
    // this value.
    int64_t next = sortrng_kiss64_draw();
    sortrng_kiss64_seed(5);
    EXPECT_EQ(sortrng_set_state(("  " + state + "  ").c_str()), 0);
    EXPECT_EQ(sortrng_kiss64_draw(), next);

    std::string seed, st;
    EXPECT_EQ(sortrng_parse_seed(t.c_str(), &seed, &st), 0);
    EXPECT_EQ(seed, "4242");
    EXPECT_EQ(st, state);
}

TEST_F(SortRngTest, StateCheckCodes)
{
    char *text = sortrng_state_string();
    // Dropping four characters relies on the default 32-bit word, 1001, printing as four digits.
    std::string s = std::string(text).substr(4);
    std::free(text);
    EXPECT_EQ(rng_state_check(s.c_str(), 'Z', 'A'), 0);
    EXPECT_EQ(rng_state_check(("Y" + s.substr(1)).c_str(), 'Z', 'A'), 1);
    EXPECT_EQ(rng_state_check(("XZB" + s.substr(3)).c_str(), 'Z', 'A'), 2);
    EXPECT_EQ(rng_state_check(("XAA" + s.substr(3)).c_str(), 'Z', 'A'), 2);
    std::string odd = s.substr(0, s.size() - 1);
    EXPECT_EQ(rng_state_check(odd.c_str(), 'Z', 'A'), 3);
    std::string upper = s;
    upper[10] = 'G';
    EXPECT_EQ(rng_state_check(upper.c_str(), 'Z', 'A'), 3);
    std::string changed = s;
    // Choosing between two digits guarantees a real change while the text stays well formed, which
    // separates code 4 from code 3.
    changed[10] = changed[10] == '0' ? '1' : '0';
    EXPECT_EQ(rng_state_check(changed.c_str(), 'Z', 'A'), 4);
}
