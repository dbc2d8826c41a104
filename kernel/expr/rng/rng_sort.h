// The sort generator (rng_sort): random integers for the kernel's own work
// (the sort engine's pre-shuffle, random observation picks), with a seed of
// its own so that the user's generators are untouched. A 32-bit
// multiplicative generator, x <- 68969 x mod 2^31, serves ranges whose
// bounds fit in 31 bits; a 64-bit KISS generator serves wider ranges, or
// every range when irngalways64 is on.
#pragma once
#include <cstdint>
#include <string>

struct sortrng_state_t {
    int32_t x32 = 1001;       // word of the 32-bit generator
    uint8_t path32 = 0;       // the last sortrng_set_range chose the 32-bit path
    int32_t lo32 = 0;
    double range32 = 0;       // hi - lo for the 32-bit path
    int64_t lo64 = 0, hi64 = 0;
    int64_t span = 0;         // hi64 - lo64
    int32_t shift = 0;        // right shift of a 64-bit draw; 0 when lo64 = hi64
    uint64_t x = 1234567890987654321ull;   // multiply-with-carry value
    uint64_t c = 123456123456123456ull;    // its carry
    uint64_t y = 362436362436362436ull;    // xorshift word
    uint64_t z = 1066149217761810ull;      // congruential word
};
extern sortrng_state_t sortrng;

constexpr int32_t SORTRNG_MULT = 68969;
constexpr int64_t SORTRNG_BOUND32 = 2147483646;   // largest bound of the 32-bit path
constexpr double SORTRNG_DIV32 = 2147483646.0;    // 2^31 - 2
constexpr int SORTRNG_STATE_LEN = 71;             // "XZA", four words, check

// One step of the 32-bit generator on a word: (x * 68969) mod 2^31.
inline int32_t sortrng_step32(int32_t x)
{
    return static_cast<int32_t>((static_cast<uint32_t>(x) * static_cast<uint32_t>(SORTRNG_MULT)) & 0x7fffffffu);
}
// Position lo + trunc(x / (2^31 - 2) * range + 0.5), kept within lo..lo+range
// (the word 2^31 - 1 would otherwise land one past the end on wide ranges).
inline int64_t sortrng_scale32(int32_t x, int64_t lo, double range)
{
    int64_t v = static_cast<int64_t>(x / SORTRNG_DIV32 * range + 0.5);
    int64_t top = static_cast<int64_t>(range);
    return lo + (v > top ? top : v);
}

// Chooses the path for the following draws and sets its bookkeeping.
void sortrng_set_range(int64_t lo, int64_t hi);
// A draw of the 32-bit path in [lo32, lo32 + range32].
int64_t sortrng_int32_draw();
// The 64-bit bookkeeping alone (path32 untouched).
void sortrng_kiss64_set_range(uint64_t lo, uint64_t hi);
// A draw of the 64-bit path in [lo64, hi64]; hi64 without stepping when the
// range holds one value.
int64_t sortrng_kiss64_draw();
// Leaves the generator as a shuffle of nswaps swaps over positions lo..hi
// (two draws a swap, after sortrng_set_range(lo, hi)) leaves it, without
// the swaps: the 32-bit word jumps ahead at once, the 64-bit path draws.
void sortrng_skip_swaps(int64_t lo, int64_t hi, int64_t nswaps);
// A draw in the range last set, by the path it chose.
int64_t sortrng_draw();
// Seeds the 64-bit generator; seeds 0 and 1001 give the start-up word.
void sortrng_kiss64_seed(uint32_t seed);
// __sys_kiss64(a, b): missing when either is missing, below 0, above
// 2^40 - 1, or a > b; else a 64-bit draw in [trunc a, trunc b].
double sortrng_uniform_int(double a, double b);
// Splits a sortseed argument at its first X into the seed text and the
// state text (empty when there is no X); 198 "invalid sortseed" when the
// text is empty or begins with X, 909 when memory runs out.
int sortrng_parse_seed(const char *text, std::string *seed, std::string *state);
// Restores the 64-bit generator from a state text; 0, or 198 after the
// inappropriate or damaged message (the generator unchanged).
int sortrng_set_state(const char *text);
// The state text: decimal x32 followed by the 71-character state string.
// A malloc'd text the caller frees with free(); null when memory runs out.
char *sortrng_state_string();
// 0 valid, 1 not beginning with X, 2 other generator letters, 3 digits not
// lower-case hex pairs, 4 check value wrong.
int rng_state_check(const char *text, char letter1, char letter2);
