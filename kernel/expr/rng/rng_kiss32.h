// The kiss32 uniform generator (a congruential word, a 32-bit xorshift and
// two 16-bit multiply-with-carry words) and the conventions every
// generator's state text follows: a leading X, lower-case big-endian hex
// fields and a four-digit check value, with the hex and hash routines the
// other generators reuse.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"

struct kiss32_state_t {
    uint32_t cong = 123456789;
    uint32_t shr3 = 521288629;
    uint32_t mwc1 = 362436069;
    uint32_t mwc2 = 2262615;
    uint16_t level = 5;   // uniform-algorithm level 1..5; 5 never returns 0
};
extern kiss32_state_t kiss32_state;

// One step of the four words; returns the full 32-bit output
// (mwc2 << 16) + shr3 + mwc1 + cong. The normal variates take their cell
// and sign bits from it.
uint32_t kiss32_step();
// The 32-bit word of one uniform draw: steps until the output is not 0 at
// level 5, once at the other levels.
uint32_t kiss32_next();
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

// ---- the generator in force and the set handlers' shared steps ----------
// Generator codes: 0 the generator in force, 1 kiss32, 2 mt64, 3 mt64s.
// The generator in force follows the rng setting (2 kiss32, 3 mt64,
// 4 mt64s); under default, kiss32 below user version 14, else mt64.
inline int rng_current()
{
    switch (ksettings.rng_kind) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return interp.user_version < 1400 ? 1 : 2;
    }
}
inline int rng_resolve(int code) { return code >= 1 && code <= 3 ? code : rng_current(); }
// The argument of a seed, state or stream handler: one token read into a
// work buffer and cut to cut characters; a further token is reported as
// found where nothing is expected. 0, 198, or 9710 when no work buffer is
// free.
int rng_handler_token(std::string *tok, size_t cut);
// A seed literal in [-2^31, 2^31 - 1], truncated towards zero; anything
// else is reported as found where "integer < 2^31" is expected (198).
int rng_seed_arg(const std::string &tok, int32_t *seed);
// The paragraph for an invalid state text of the generator named: the text
// in single quotes, then "is an invalid NAME state"; with shorten, texts
// over 25 characters show their first 19, "..." and their last 3. 198.
int rng_invalid_state(const std::string &text, const char *name, bool shorten);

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
