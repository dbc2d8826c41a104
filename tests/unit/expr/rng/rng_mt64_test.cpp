// The mt64 and mt64s generators, their state texts and the jump-ahead
// engine, against std::mt19937_64 (the same recurrence, initialisation and
// tempering) as the independent reference.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/expr/rng/rng_jump.h"
#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_mt64.h"
#include "kernel/expr/rng/rng_mt64s.h"

namespace {

// Both generators are global. Each test starts from the never-seeded state, and the states found
// before it are put back afterwards.
struct Mt64Test : ::testing::Test {
    mt64_state_t saved = mt64_state;
    mt64s_streams_t saved_s = mt64s_streams;
    void SetUp() override
    {
        mt64_state = mt64_state_t{};
        mt64s_streams = mt64s_streams_t{};
    }
    void TearDown() override
    {
        mt64_state = saved;
        mt64s_streams = saved_s;
    }
};

std::vector<uint64_t> mt64_outputs(int n)
{
    std::vector<uint64_t> v;
    for (int i = 0; i < n; ++i) v.push_back(mt64_next());
    return v;
}

std::vector<uint64_t> mt64s_outputs(int n)
{
    std::vector<uint64_t> v;
    for (int i = 0; i < n; ++i) v.push_back(mt64s_next());
    return v;
}

// Draws from the standard generator after throwing away the first skip outputs, which is how a
// jump is checked without using the jump code.
std::vector<uint64_t> reference(uint64_t seed, int n, unsigned long long skip = 0)
{
    std::mt19937_64 r(seed);
    r.discard(skip);
    std::vector<uint64_t> v;
    for (int i = 0; i < n; ++i) v.push_back(r());
    return v;
}

// A text with its check value recomputed after an edit.
std::string rechecked(std::string t)
{
    // The last four characters are the check, so the hash covers what precedes them. The tail has
    // room for four digits and a terminator. Tests use this to make an edited field the sole
    // reason for a refusal.
    const int body = static_cast<int>(t.size()) - 4;
    uint16_t c = rng_state_hash(t.c_str(), body);
    char tail[5];
    hex_put_bytes(tail, 0, &c, 2);
    return t.substr(0, static_cast<size_t>(body)) + tail;
}

}  // namespace

TEST_F(Mt64Test, OutputsEqualTheReference)
{
    // 700 outputs cross two block regenerations.
    EXPECT_EQ(mt64_outputs(700), reference(123456789, 700));  // never seeded: seeds itself
    struct row {
        int32_t seed;
        uint64_t word;
    } rows[] = {{123456789, 123456789}, {5, 5}, {-5, 5}, {INT32_MIN, 0xFFFFFFFF80000000ull}};
    for (const row &r : rows) {
        mt64_seed(r.seed);
        // The first state word is the seed's magnitude. For -2^31 that does not fit in 32 bits,
        // and the expected word is the sign-extended 64-bit value.
        EXPECT_EQ(mt64_state.words[0], r.word) << r.seed;
        EXPECT_EQ(mt64_outputs(700), reference(r.word, 700)) << r.seed;
    }
    // Seeding with the start-up seed before the first draw changes nothing.
    mt64_state = mt64_state_t{};
    mt64_seed(123456789);
    EXPECT_EQ(mt64_next(), reference(123456789, 1)[0]);
}

TEST_F(Mt64Test, StateTextsRoundTripAtEveryIndex)
{
    std::vector<char> text(MT64S_STATE_LEN + 1);
    // Index 313 marks a state never seeded, 312 one that is seeded with its block still to be
    // generated, and 1 to 311 a block partly used.
    for (int index = 1; index <= 313; ++index) {
        mt64_state = mt64_state_t{};
        mt64s_streams = mt64s_streams_t{};
        if (index != 313) {
            mt64_seed(77);
            mt64s_seed(77);
            // The first 312 draws use up one block and the rest enter the next: for index 1, 313
            // draws leave one word taken.
            for (int k = 0; k < (index == 312 ? 0 : 312 + index); ++k) {
                mt64_next();
                mt64s_next();
            }
            ASSERT_EQ(mt64_state.index, index);
            ASSERT_EQ(mt64s_streams.index, index);
        }
        mt64_state_string(text.data());
        ASSERT_EQ(std::strlen(text.data()), static_cast<size_t>(MT64_STATE_LEN));
        std::string t(text.data());
        // 400 draws are more than a block, so the stored words are overwritten before the text is
        // read back. The comparison then also covers a regeneration after the restore.
        const std::vector<uint64_t> next = mt64_outputs(400);
        EXPECT_FALSE(mt64_parse_state(t.c_str())) << index;
        EXPECT_EQ(mt64_outputs(400), next) << index;

        mt64s_state_string(text.data());
        ASSERT_EQ(std::strlen(text.data()), static_cast<size_t>(MT64S_STATE_LEN));
        t = text.data();
        const std::vector<uint64_t> next_s = mt64s_outputs(400);
        EXPECT_FALSE(mt64s_set_state(t.c_str())) << index;
        EXPECT_EQ(mt64s_outputs(400), next_s) << index;
    }
}

TEST_F(Mt64Test, InvalidStateTextsChangeNothing)
{
    std::vector<char> buf(MT64S_STATE_LEN + 1);
    mt64_seed(9);
    for (int k = 0; k < 10; ++k) mt64_next();
    // Copied into a string because the buffer is used again below for the mt64s text.
    const std::string good(mt64_state_string(buf.data()));
    const mt64_state_t before = mt64_state;

    std::string wrong_check = good;
    wrong_check.back() = wrong_check.back() == '0' ? '1' : '0';
    std::string format2 = good;
    // Three prefix characters and 312 words of 16 digits put the format at 4995, followed by the
    // index at 4999 and the check at 5007, 5011 characters in all.
    format2.replace(4995, 4, "0002");
    std::string index314 = good;
    // Hexadecimal 13a is 314, one above the highest valid index. The accepted text further down
    // uses 139, which is 313.
    index314.replace(4999, 8, "0000013a");
    std::string upper = good;
    for (char &c : upper)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
    std::string other = good;
    other[1] = 'B';
    // All but the wrong check and the two wrong lengths get a fresh check, so their refusal comes
    // from the edited field.
    const std::string cases[] = {wrong_check, rechecked(format2), rechecked(index314), rechecked(upper),
                                 rechecked(other), good.substr(0, 5010), good + "0"};
    for (const std::string &t : cases) {
        EXPECT_TRUE(mt64_parse_state(t.c_str())) << t.substr(0, 8);
        EXPECT_EQ(std::memcmp(&mt64_state, &before, sizeof before), 0);
    }
    EXPECT_FALSE(mt64_parse_state(rechecked(index314.replace(4999, 8, "00000139")).c_str()));

    // The mt64s reader: format 2, stream 0, stream 32,769 and an "XAA" text.
    mt64s_seed(3);
    const std::string s_good(mt64s_state_string(buf.data()));
    std::string s_format = s_good, s_zero = s_good, s_big = s_good;
    s_format.replace(4995, 4, "0002");
    s_zero.replace(5015, 4, "0000");
    s_big.replace(5015, 4, "8001");
    for (const std::string &t : {rechecked(s_format), rechecked(s_zero), rechecked(s_big), good})
        EXPECT_TRUE(mt64s_set_state(t.c_str()));
    // Refused texts must leave the stream and seed of the last seeding in place.
    EXPECT_EQ(mt64s_streams.stream, 1);
    EXPECT_EQ(mt64s_streams.seed, 3);
}

TEST_F(Mt64Test, StreamOneIsMt64)
{
    for (int32_t seed : {123456789, 42, INT32_MIN}) {
        mt64_seed(seed);
        mt64s_seed(seed);
        // 1000 draws run through three whole blocks and into a fourth.
        EXPECT_EQ(mt64s_outputs(1000), mt64_outputs(1000)) << seed;
    }
    // Before any seeding both start from 123456789.
    mt64_state = mt64_state_t{};
    mt64s_streams = mt64s_streams_t{};
    EXPECT_EQ(mt64s_outputs(5), mt64_outputs(5));
}

TEST_F(Mt64Test, OneDrawAndAJumpEqualTwoToTheTwentyDraws)
{
    // Streams 2 and 3 of jump length 20 start 2^20 and 2 x 2^20 draws on.
    mt64s_streams.jump_length = 20;
    for (uint16_t stream : {2, 3}) {
        // The stream must be chosen before seeding, because seeding is what moves the state to the
        // stream's start. Stream 3 then begins 2,097,152 draws on.
        mt64s_streams.stream = stream;
        mt64s_seed(1234);
        EXPECT_EQ(mt64s_outputs(700), reference(1234, 700, (stream - 1ull) << 20)) << stream;
    }
    // The engine alone: a state after one draw, jumped by 2^20 - 1.
    mt64s_streams.stream = 1;
    mt64s_seed(99);
    // The polynomial for length 20 stands for 2^20 - 1 steps, so this draw brings the total to
    // 2^20, the skip used in the last check.
    mt64s_next();
    jump_state A;
    std::memcpy(A.words, mt64s_streams.words, sizeof A.words);
    A.index = mt64s_streams.index;
    ASSERT_EQ(mt64s_build_jump_poly(), 0);
    std::vector<uint64_t> bits(JUMP_POLY_WORDS);
    jump_poly_bits(mt64s_streams.jump_poly.c_str(), bits.data());
    std::vector<jump_state> table(JUMP_TABLE_SIZE);
    jump_table_build(&A, table.data());
    jump_state out;
    jump_state_apply_poly(bits.data(), table.data(), &A, &out);
    EXPECT_EQ(out.index, 278);  // (degree 19,933 + 1) mod 312
    // The jumped words and index go back into the generator, so its ordinary output can be
    // compared with the reference.
    std::memcpy(mt64s_streams.words, out.words, sizeof out.words);
    mt64s_streams.index = out.index;
    EXPECT_EQ(mt64s_outputs(5), reference(99, 5, 1ull << 20));
}

TEST_F(Mt64Test, AddingStates)
{
    mt64_seed(5);
    jump_state a, zero;
    std::memcpy(a.words, mt64_state.words, sizeof a.words);
    a.index = 17;
    std::memset(zero.words, 0, sizeof zero.words);
    zero.index = 200;
    jump_state b = a;
    // Adding all zeros changes nothing, whatever index they carry, and the first state keeps its
    // own index.
    jump_state_add(&b, &zero);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    jump_state c = a;
    c.index = 290;  // the same values read from another index
    // Addition is exclusive or, so a state added to itself cancels to zero.
    jump_state_add(&b, &a);
    for (uint64_t w : b.words) EXPECT_EQ(w, 0u);
    // Words are aligned by index: a at 17 plus a copy read from 290.
    jump_state d = a;
    jump_state_add(&d, &c);
    // For k = 0, word 17 becomes word 17 xor word 290. For k = 295 both positions have wrapped, to
    // 0 and 273.
    for (int k = 0; k < MT64_NN; ++k)
        EXPECT_EQ(d.words[(17 + k) % MT64_NN], a.words[(17 + k) % MT64_NN] ^ a.words[(290 + k) % MT64_NN]);
}

TEST_F(Mt64Test, StreamsOfTheSameSeedDiffer)
{
    // A full-length jump keeps streams apart; stream 3 reached twice agrees.
    mt64s_streams.stream = 3;
    mt64s_seed(11);
    const std::vector<uint64_t> three = mt64s_outputs(10);
    mt64s_streams.stream = 2;
    mt64s_seed(11);
    EXPECT_NE(mt64s_outputs(10), three);
    mt64s_streams.stream = 3;
    mt64s_seed(11);
    EXPECT_EQ(mt64s_outputs(10), three);
    EXPECT_NE(mt64s_streams.jump_poly.find('1'), std::string::npos);
    // The text lists coefficients from the highest down, so the position of the first 1 gives the
    // degree, here 19,935. It must stay below the 19,937 of the modulus.
    EXPECT_EQ(mt64s_streams.jump_poly.find('1'), static_cast<size_t>(JUMP_POLY_BITS - 1 - 19935));
}

// ---- the jump polynomials against the characteristic polynomial ----------

namespace {

const char PHI_HEX[] =
#include "tests/unit/expr/rng/mt64_charpoly.inc"
    ;

constexpr int DEG = 19937;
// This gives 625 words. The highest word touched while reducing is 623, spill from the shift
// included.
constexpr int PW = 2 * DEG / 64 + 2;  // words of a product

using poly = std::vector<uint64_t>;

poly from_hex(const char *hex, int words)
{
    poly p(static_cast<size_t>(words), 0);
    const int n = static_cast<int>(std::strlen(hex));
    for (int i = 0; i < n; ++i) {
        const char c = hex[i];
        const uint64_t v = static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        // The last digit holds coefficients 3 to 0, so "13" reads as x^4 + x + 1. Since 64 is a
        // multiple of 4, no digit straddles two words.
        const int bit = 4 * (n - 1 - i);
        p[static_cast<size_t>(bit / 64)] |= v << (bit % 64);
    }
    return p;
}

int coef(const poly &p, int k) { return static_cast<int>((p[static_cast<size_t>(k / 64)] >> (k % 64)) & 1); }

// p^2 mod phi over GF(2).
poly square_mod(const poly &p, const poly &phi)
{
    // Over GF(2) the cross terms of a square cancel in pairs, so squaring just moves coefficient k
    // to 2k: (x + 1)^2 = x^2 + 1.
    poly q(PW, 0);
    for (int k = 0; k < DEG; ++k)
        if (coef(p, k)) q[static_cast<size_t>(2 * k / 64)] |= 1ull << (2 * k % 64);
    // Works from the top down: adding phi shifted by i - DEG clears bit i and otherwise changes
    // only lower bits, which are still to be visited.
    for (int i = 2 * DEG; i >= DEG; --i) {
        if (!coef(q, i)) continue;
        const int s = i - DEG, ws = s / 64, bs = s % 64;
        for (int w = 0; w < DEG / 64 + 1; ++w) {
            const uint64_t v = phi[static_cast<size_t>(w)];
            if (!v) continue;
            q[static_cast<size_t>(w + ws)] ^= v << bs;
            // When the shift is a whole number of words there is no spill, and shifting by 64
            // would be undefined.
            if (bs) q[static_cast<size_t>(w + ws + 1)] ^= v >> (64 - bs);
        }
    }
    q.resize(DEG / 64 + 1);
    return q;
}

// x g mod phi.
poly times_x_mod(const poly &g, const poly &phi)
{
    poly q(DEG / 64 + 1, 0);
    for (int k = 0; k < DEG; ++k)
        if (coef(g, k)) q[static_cast<size_t>((k + 1) / 64)] |= 1ull << ((k + 1) % 64);
    // The product has degree DEG at most, so one subtraction of phi, an exclusive or here, is
    // enough to reduce it.
    if (coef(q, DEG))
        for (size_t w = 0; w < q.size(); ++w) q[w] ^= phi[w];
    return q;
}

}  // namespace

TEST(JumpPolynomial, CharacteristicPolynomialAnnihilatesOutputBits)
{
    const poly phi = from_hex(PHI_HEX, DEG / 64 + 1);
    ASSERT_EQ(coef(phi, DEG), 1);
    ASSERT_EQ(coef(phi, 0), 1);
    std::mt19937_64 r(2718);
    // The largest index read is 39 + DEG, so DEG + 40 outputs are just enough.
    std::vector<uint64_t> out(DEG + 40);
    for (uint64_t &x : out) x = r();
    for (int bit : {0, 37, 63})
        for (int n : {0, 13, 39}) {
            int sum = 0;
            // The state update and the tempering are linear over GF(2), so any fixed output bit
            // follows the recurrence given by phi: its values picked out by phi's coefficients
            // must sum to 0.
            for (int k = 0; k <= DEG; ++k) sum ^= coef(phi, k) & static_cast<int>((out[static_cast<size_t>(n + k)] >> bit) & 1);
            EXPECT_EQ(sum, 0) << bit << " " << n;
        }
}

TEST(JumpPolynomial, SquaringsGiveXTimesTheJumpPolynomial)
{
    const poly phi = from_hex(PHI_HEX, DEG / 64 + 1);
    struct row {
        const char *hex;
        int squarings;
    } rows[] = {{JUMP_POLY_HEX_20, 20}, {JUMP_POLY_HEX_128, 128}};
    for (const row &r : rows) {
        poly p(DEG / 64 + 1, 0);
        p[0] = 2;  // x
        // After k squarings p is x^(2^k) mod phi; three would give x^8. The stored polynomial is
        // one power lower, so it is multiplied by x before comparing.
        for (int k = 0; k < r.squarings; ++k) p = square_mod(p, phi);
        EXPECT_EQ(p, times_x_mod(from_hex(r.hex, DEG / 64 + 1), phi)) << r.squarings;
    }
}
