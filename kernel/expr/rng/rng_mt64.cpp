// The mt64 generator, its state text and its two set handlers.
#include "kernel/expr/rng/rng_mt64.h"

#include <cstring>
#include <string>

#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_sort.h"
#include "kernel/interp/core/err_msg.h"

// The default index 313 sends the first mt64_next to mt64_refill, which seeds the words before
// using them.
mt64_state_t mt64_state;

namespace {

constexpr int WORDS_AT = 3;                        // after "X" and the two letters
constexpr int FORMAT_AT = WORDS_AT + 16 * MT64_NN;  // 4995
constexpr int INDEX_AT = FORMAT_AT + 4;             // 4999
// One more than MT64_STATE_LEN, so a token that is too long is still too long after the cut and
// fails the length test.
constexpr size_t TOKEN_CUT = 5012;

}  // namespace

void mt64_seed_words(uint64_t *words, int32_t seed)
{
    // |seed| in 32 bits keeps -2^31 negative; widening keeps its sign.
    const int32_t a = seed < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(seed)) : seed;
    words[0] = static_cast<uint64_t>(static_cast<int64_t>(a));
    // Adding i keeps seed 0 from leaving all words zero: words[0] is 0 but words[1] is 1.
    for (int i = 1; i < MT64_NN; ++i)
        words[i] = 6364136223846793005ull * (words[i - 1] ^ (words[i - 1] >> 62)) + static_cast<uint64_t>(i);
}

void mt64_seed(int32_t seed)
{
    mt64_seed_words(mt64_state.words, seed);
    // Index 312 marks the block as used up, so the first draw after seeding regenerates it instead
    // of returning the seeded words.
    mt64_state.index = MT64_NN;
    mt64_state.format = 1;
}

void mt64_refill()
{
    uint64_t *w = mt64_state.words;
    // This must come before the twist, which would otherwise work on words that were never filled.
    if (mt64_state.index == 313) mt64_seed(123456789);
    int i = 0;
    // The block is renewed in place, so order matters. Words 0 to 155 read a far word that is
    // still old; from 156 on the far word is already new, as word 156 reads word 0. The last word
    // wraps round to the new word 0 and word 155.
    for (; i < MT64_NN - MT64_MM; ++i) w[i] = mt64_twist(w[i], w[i + 1], w[i + MT64_MM]);
    for (; i < MT64_NN - 1; ++i) w[i] = mt64_twist(w[i], w[i + 1], w[i + MT64_MM - MT64_NN]);
    w[MT64_NN - 1] = mt64_twist(w[MT64_NN - 1], w[0], w[MT64_MM - 1]);
    mt64_state.index = 0;
}

int mt64_put_words(char *out, const char *letters, const uint64_t *words, uint16_t format, int32_t index)
{
    out[0] = 'X';
    out[1] = letters[0];
    out[2] = letters[1];
    int pos = WORDS_AT;
    for (int i = 0; i < MT64_NN; ++i) pos = hex_put_bytes(out, pos, &words[i], 8);
    pos = hex_put_bytes(out, pos, &format, 2);
    const uint32_t ix = static_cast<uint32_t>(index);
    // The index field ends at 4999 + 8 = 5007, the position returned; the caller continues there
    // and adds the check value.
    return hex_put_bytes(out, pos, &ix, 4);
}

bool mt64_get_format_index(const char *text, uint16_t *format, int32_t *index)
{
    uint32_t ix = 0;
    hex_get_bytes(format, text + FORMAT_AT, 2);
    hex_get_bytes(&ix, text + INDEX_AT, 4);
    *index = static_cast<int32_t>(ix);
    // The index is compared unsigned, so a field such as ffffffff is refused rather than read as
    // -1. 313 is accepted, so the text of a generator never seeded can be restored.
    return *format != 1 || ix > 313;
}

void mt64_get_words(const char *text, uint64_t *words)
{
    for (int i = 0; i < MT64_NN; ++i) hex_get_bytes(&words[i], text + WORDS_AT + 16 * i, 8);
}

char *mt64_state_string(char *out)
{
    int pos = mt64_put_words(out, "AA", mt64_state.words, mt64_state.format, mt64_state.index);
    const uint16_t check = rng_state_hash(out, pos);
    hex_put_bytes(out, pos, &check, 2);
    return out;
}

bool mt64_parse_state(const char *text)
{
    // The length comes first because the field offsets used below are fixed; rng_state_check then
    // covers the letters, the digits and the check value.
    if (std::strlen(text) != static_cast<size_t>(MT64_STATE_LEN) || rng_state_check(text, 'A', 'A') != 0)
        return true;
    uint16_t format = 0;
    int32_t index = 0;
    if (mt64_get_format_index(text, &format, &index))
        return true;
    // Reached only when all fields are valid, so a refused text leaves the live words untouched.
    mt64_get_words(text, mt64_state.words);
    mt64_state.index = index;
    mt64_state.format = 1;
    return false;
}

int set_seed_mt64()
{
    std::string tok;
    if (int rc = rng_handler_token(&tok, TOKEN_CUT))
        return rc;
    // An empty token falls through to rng_seed_arg, which reports it as a missing seed.
    if (!tok.empty() && tok[0] == 'X')
        return mt64_parse_state(tok.c_str()) ? rng_invalid_state(tok, "mt64", true) : 0;
    int32_t seed = 0;
    if (int rc = rng_seed_arg(tok, &seed))
        return rc;
    mt64_seed(seed);
    return 0;
}

int set_rngstate_mt64()
{
    std::string tok;
    if (int rc = rng_handler_token(&tok, TOKEN_CUT))
        return rc;
    if (tok.empty())
        return err_found_where_expected(nullptr, true, "mt64 state", false);
    return mt64_parse_state(tok.c_str()) ? rng_invalid_state(tok, "mt64", true) : 0;
}
