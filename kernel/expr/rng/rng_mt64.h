// The mt64 generator: the 64-bit Mersenne Twister MT19937-64 with the
// published initialisation and tempering, its 5,011-character state text
// ("XAA", the 312 words, the format, the index and the check value) and
// the handlers of set seed_mt64 and set rngstate_mt64. The recurrence, the
// seeding of the words and the tempering are shared with the mt64s streams
// and the jump-ahead engine.
#pragma once
#include <cstdint>

constexpr int MT64_NN = 312;
constexpr int MT64_MM = 156;
constexpr uint64_t MT64_MATRIX = 0xB5026F5AA96619E9ull;
constexpr uint64_t MT64_UPPER = 0xFFFFFFFF80000000ull;  // the top 33 bits
constexpr uint64_t MT64_LOWER = 0x7FFFFFFFull;          // the low 31 bits
constexpr int MT64_STATE_LEN = 5011;

struct mt64_state_t {
    uint64_t words[MT64_NN] = {};
    int32_t index = 313;   // next word to output; 312 after seeding; 313 never seeded
    uint16_t format = 1;   // state-text format, always 1
};
extern mt64_state_t mt64_state;

// The word that replaces cur: the recurrence on the upper bit of cur, the
// lower bits of next and the word MM places on.
inline uint64_t mt64_twist(uint64_t cur, uint64_t next, uint64_t far)
{
    const uint64_t y = (cur & MT64_UPPER) | (next & MT64_LOWER);
    return far ^ (y >> 1) ^ (MT64_MATRIX & (0 - (y & 1)));  // no branch on the low bit
}

inline uint64_t mt64_temper(uint64_t x)
{
    x ^= (x >> 29) & 0x5555555555555555ull;
    x ^= (x << 17) & 0x71D67FFFEDA60000ull;
    x ^= (x << 37) & 0xFFF7EEE000000000ull;
    x ^= x >> 43;
    return x;
}

// A uniform on (0, 1) from a 64-bit output: ((x >> 12) + 0.5) 2^-52, an odd
// multiple of 2^-53, never 0 or 1.
inline double mt64_uniform_of(uint64_t x) { return (static_cast<double>(x >> 12) + 0.5) * 0x1p-52; }

// Fills the 312 words from a seed: words[0] = |seed| in 32-bit two's
// complement widened with its sign (-2^31 gives 2^64 - 2^31), then the
// initialisation recurrence.
void mt64_seed_words(uint64_t *words, int32_t seed);

void mt64_seed(int32_t seed);
// Regenerates the block (seeding with 123456789 first when never seeded).
void mt64_refill();
// One tempered 64-bit output.
inline uint64_t mt64_next()
{
    if (mt64_state.index > MT64_NN - 1) mt64_refill();
    return mt64_temper(mt64_state.words[mt64_state.index++]);
}

// Writes the 5,011-character state text and its NUL (out holds 5,012).
char *mt64_state_string(char *out);
// Validates a state text and loads it only when valid; true = invalid.
bool mt64_parse_state(const char *text);

// Handlers of set seed_mt64 and set rngstate_mt64 (and of set seed and set
// rngstate while mt64 is in force). 0, 198, or 9710 without a work buffer.
int set_seed_mt64();
int set_rngstate_mt64();

// Shared with the mt64s state text: writes "X", the two letters, the 312
// words, the format and the index from position 0; returns the position
// after them.
int mt64_put_words(char *out, const char *letters, const uint64_t *words, uint16_t format, int32_t index);
// Reads the format and index fields that follow the words of a validated
// text; true when the format is not 1 or the index lies outside 0..313.
bool mt64_get_format_index(const char *text, uint16_t *format, int32_t *index);
// Loads the 312 words of a validated text.
void mt64_get_words(const char *text, uint64_t *words);
