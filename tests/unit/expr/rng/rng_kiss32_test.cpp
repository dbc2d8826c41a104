// The kiss32 generator, its state text and the shared hex and check-value
// routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/interp/core/interp_state.h"

namespace {

// The generator state and the version are global, so both are saved when the fixture is built and
// put back after each test.
struct Kiss32Test : ::testing::Test {
    kiss32_state_t saved = kiss32_state;
    int16_t saved_version = interp.version;
    void TearDown() override
    {
        kiss32_state = saved;
        interp.version = saved_version;
    }
};

// Leaves out the level, which depends on the version at seeding and may differ between states
// whose words agree.
bool same_words(const kiss32_state_t &a, const kiss32_state_t &b)
{
    return a.cong == b.cong && a.shr3 == b.shr3 && a.mwc1 == b.mwc1 && a.mwc2 == b.mwc2;
}

}  // namespace

TEST_F(Kiss32Test, StartupWordsGiveKnownDraws)
{
    kiss32_state = kiss32_state_t{};
    // Values worked out by hand-written arithmetic on the four words.
    EXPECT_EQ(kiss32_uniform(), 588342137 * 0x1p-32);
    // A draw is a 32-bit integer times 2^-32. A double holds that exactly, so equality is the
    // right test; this one is about 0.643.
    EXPECT_EQ(kiss32_uniform(), 2762611733u * 0x1p-32);
}

TEST_F(Kiss32Test, SeedingRules)
{
    kiss32_seed(123456789);
    EXPECT_TRUE(same_words(kiss32_state, kiss32_state_t{}));   // no warm-up

    kiss32_seed(5);
    kiss32_state_t five = kiss32_state;
    kiss32_seed(-5);
    EXPECT_TRUE(same_words(kiss32_state, five));

    // -2^31 starts cong at 2^31, then warms up with 100 draws.
    kiss32_seed(INT32_MIN);
    // Keep the seeded result, then replay the same 100 draws by hand from the start-up words with
    // only cong replaced.
    kiss32_state_t got = kiss32_state;
    kiss32_state = kiss32_state_t{};
    kiss32_state.cong = 0x80000000u;
    for (int i = 0; i < 100; ++i) kiss32_uniform();
    EXPECT_TRUE(same_words(got, kiss32_state));
}

TEST_F(Kiss32Test, LevelFollowsVersion)
{
    // 1115 lies between 1110 (level 1) and 1120 (level 2) yet gives 5, so the rule is not a plain
    // ladder of thresholds.
    struct row { int16_t version; uint16_t level; } rows[] = {
        {1100, 1}, {1110, 1}, {1120, 2}, {1200, 3}, {1210, 4}, {1399, 4}, {1115, 5}, {1300, 4}, {1400, 5}, {1510, 5},
    };
    for (const row &r : rows) {
        interp.version = r.version;
        kiss32_seed(7);
        EXPECT_EQ(kiss32_state.level, r.level) << r.version;
    }
}

TEST_F(Kiss32Test, StateTextRoundTrip)
{
    kiss32_seed(2024);
    // 41 characters and the terminator: X, 32 digits of words, 4 of level, and 4 of a check over
    // the first 37.
    char text[42];
    kiss32_state_string(text);
    ASSERT_EQ(std::strlen(text), 41u);
    EXPECT_EQ(text[0], 'X');
    double a = kiss32_uniform(), b = kiss32_uniform();
    // The parser returns true for failure. Success must also undo the two draws above, so that
    // they come out again.
    EXPECT_FALSE(kiss32_parse_state(text));
    EXPECT_EQ(kiss32_uniform(), a);
    EXPECT_EQ(kiss32_uniform(), b);

    // One changed digit fails the check; nothing changes.
    kiss32_state_t before = kiss32_state;
    std::string bad = text;
    bad[5] = bad[5] == '0' ? '1' : '0';
    EXPECT_TRUE(kiss32_parse_state(bad.c_str()));
    EXPECT_TRUE(same_words(kiss32_state, before));

    // Upper-case digits are not digits.
    std::string upper = text;
    for (char &c : upper)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    // A text that happens to hold no letters is unchanged by the loop and would still be valid.
    if (upper != text) EXPECT_TRUE(kiss32_parse_state(upper.c_str()));
}

TEST_F(Kiss32Test, ShortFormAndLevelBounds)
{
    kiss32_seed(99);
    char text[42];
    kiss32_state_string(text);
    // The 37-character form: the words, then a check over positions 0-32.
    char old[38];
    std::memcpy(old, text, 33);
    uint16_t h = rng_state_hash(old, 33);
    hex_put_bytes(old, 33, &h, 2);
    kiss32_state_t words = kiss32_state;
    // Set to something other than 1, so that the next check shows the short form itself sets level
    // 1.
    kiss32_state.level = 5;
    EXPECT_FALSE(kiss32_parse_state(old));
    EXPECT_EQ(kiss32_state.level, 1);
    EXPECT_TRUE(same_words(kiss32_state, words));

    for (uint16_t level : {uint16_t(0), uint16_t(6)}) {
        char t[42];
        std::memcpy(t, text, 33);
        hex_put_bytes(t, 33, &level, 2);
        // The check is computed again over the edited text, so the level alone can cause the
        // refusal; 1 to 5 is the valid range.
        uint16_t c = rng_state_hash(t, 37);
        hex_put_bytes(t, 37, &c, 2);
        EXPECT_TRUE(kiss32_parse_state(t)) << level;
    }
    EXPECT_TRUE(kiss32_parse_state("X"));
    EXPECT_TRUE(kiss32_parse_state(""));
}

TEST(RngHex, BytesAndHash)
{
    char out[32];
    uint32_t v = 0x01ab23cdu;
    // The return value is the position after the last digit: 2 + 8 = 10.
    EXPECT_EQ(hex_put_bytes(out, 2, &v, 4), 10);
    EXPECT_STREQ(out + 2, "01ab23cd");
    uint32_t back = 0;
    hex_get_bytes(&back, out + 2, 4);
    EXPECT_EQ(back, v);
    uint16_t w = 0;
    // Leading letters of the prefix are skipped before the digits are read: one in this text,
    // three in the next, hence end positions 5 and 7.
    EXPECT_EQ(hex_get_bytes_at("X01ab", 0, &w, 2), 5);
    EXPECT_EQ(w, 0x01ab);
    EXPECT_EQ(hex_get_bytes_at("XZA01ab", 0, &w, 2), 7);
    EXPECT_EQ(w, 0x01ab);
    EXPECT_EQ(rng_state_hash("X", 1), 88);
    EXPECT_EQ(rng_state_hash("XZAabc", 6), 3444);
}
