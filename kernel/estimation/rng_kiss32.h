// The kiss32 uniform generator (a congruential word, a 32-bit xorshift and
// two 16-bit multiply-with-carry words) and the conventions every
// generator's state text follows: a leading X, lower-case big-endian hex
// fields and a four-digit check value, with the hex and hash routines the
// other generators reuse.
#pragma once
#include <cstdint>

struct kiss32_state_t {
    uint32_t cong = 123456789;
    uint32_t shr3 = 521288629;
    uint32_t mwc1 = 362436069;
    uint32_t mwc2 = 2262615;
    uint16_t level = 5;   // uniform-algorithm level 1..5; 5 never returns 0
};
extern kiss32_state_t kiss32_state;

// Seeds the generator: fixed xorshift and carry words, cong = |seed|, then
// 100 discarded draws unless cong is 123456789; the level follows the
// version in force.
void kiss32_seed(int32_t seed);
// One uniform draw in [0, 1) with resolution 2^-32.
double kiss32_uniform();
// The uniform-algorithm level for the version in force (interp.version).
uint16_t uniform_level_for_version();
// Writes the 41-character state text and its NUL into out; returns out.
char *kiss32_state_string(char *out);
// Validates a state text (41 characters with the level, or the older 37
// without it); loads the words and level only when valid. true = invalid.
bool kiss32_parse_state(const char *text);

// Handlers of set seed_kiss32 and set rngstate_kiss32: read the rest of the
// command line from the global parse context; 0 or 198.
int set_seed_kiss32();
int set_rngstate_kiss32();

// ---- hex fields and check values ----------------------------------------
// Writes the n bytes of the little-endian value as 2n lower-case hex digits,
// most significant byte first, at out + pos, followed by a NUL; returns
// pos + 2n.
int hex_put_bytes(char *out, int pos, const void *value, int n);
// The same without the NUL.
void hex_put_bytes_raw(char *out, const void *value, int n);
// Reads 2n hex digits (first pair = most significant byte) into the n-byte
// little-endian value dst; the digits must have been validated.
void hex_get_bytes(void *dst, const char *text, int n);
// The same from text + pos; pos 0 means just after the prefix: 1 when the
// character after X is a hex digit, else 3. Returns pos + 2n.
int hex_get_bytes_at(const char *text, int pos, void *dst, int n);
// Check value of the first len characters: h = 31h + c (mod 2^32), then
// h mod 20009.
uint16_t rng_state_hash(const char *text, int len);
