// The kiss32 generator, its state text and its two set handlers, and the
// hex and check-value routines shared by the generators' state texts.
#include "kernel/expr/rng/rng_kiss32.h"

#include <cstring>
#include <string>

#include "kernel/expr/expr_services.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"

// Draws work before any seeding because the default members are a full state. They are the same
// four words kiss32_seed leaves for seed 123456789, the one seed that skips the warm-up.
kiss32_state_t kiss32_state;

namespace {

const char HEX[] = "0123456789abcdef";

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
// Needs a character that passed is_hex_digit: '7' gives 7 and 'c' gives 12. Capitals are refused
// by that test and would give wrong values here.
int hex_value(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The token of a set handler: blanks and punctuation other than minus,
// plus, period and underscore separate; nothing may follow. 0 or 198.
int handler_token(std::string *tok, const char *expected)
{
    *tok = tok_next(&interp.parse, expr_services.set_number_separators);
    // An empty token and one of 256 characters or more are both reported as found where expected
    // names the argument.
    if (tok->empty() || tok->size() >= 256)
        return err_found_where_expected(tok->c_str(), true, expected, false);
    std::string more = tok_next(&interp.parse, expr_services.set_separators);
    if (!more.empty())
        return err_found_where_expected(more.c_str(), true, nullptr, false);
    return 0;
}

}  // namespace

uint32_t kiss32_step()
{
    kiss32_state_t &k = kiss32_state;
    // Unsigned arithmetic wraps mod 2^32, which is the modulus of the congruential word.
    k.cong = 69069u * k.cong + 1234567u;
    // The three shifts must stay in this order, since each works on the result of the one before.
    k.shr3 ^= k.shr3 << 13;
    k.shr3 ^= k.shr3 >> 17;
    k.shr3 ^= k.shr3 << 5;
    // The low 16 bits are the digit and the high 16 bits the carry: 0x00020003 becomes 65184 * 3 +
    // 2 = 195554. The largest result, 65184 * 65535 + 65535, is still below 2^32, so no carry is
    // lost.
    k.mwc1 = 65184u * (k.mwc1 & 0xFFFFu) + (k.mwc1 >> 16);
    k.mwc2 = 63663u * (k.mwc2 & 0xFFFFu) + (k.mwc2 >> 16);
    // The shift drops the carry half of mwc2 and puts its digit in the top 16 bits; the sum wraps
    // mod 2^32.
    return (k.mwc2 << 16) + k.shr3 + k.mwc1 + k.cong;
}

uint32_t kiss32_next()
{
    for (;;) {
        uint32_t k = kiss32_step();
        // Below level 5 a zero word is returned, so kiss32_uniform can give exactly 0 there; at
        // level 5 its smallest value is 2^-32.
        if (k != 0 || kiss32_state.level < 5)
            return k;
    }
}

uint16_t uniform_level_for_version()
{
    int v = interp.version;
    if (v <= 1110) return 1;
    if (v == 1120) return 2;
    if (v == 1200) return 3;
    if (v >= 1201 && v <= 1399) return 4;
    return 5;
}

double kiss32_uniform() { return kiss32_next() * 0x1p-32; }

void kiss32_seed(int32_t seed)
{
    kiss32_state_t &k = kiss32_state;
    k.shr3 = 521288629u;
    k.mwc1 = 362436069u;
    k.mwc2 = 2262615u;
    // Absolute value in two's complement: -2^31 gives the word 2^31.
    k.cong = seed < 0 ? 0u - static_cast<uint32_t>(seed) : static_cast<uint32_t>(seed);
    // The discarded draws run under the level that was in force before, because the new one is
    // stored after the loop. Each passes through kiss32_next, so a zero output at level 5 takes an
    // extra step.
    if (k.cong != 123456789u)
        for (int i = 0; i < 100; ++i)
            kiss32_uniform();
    k.level = uniform_level_for_version();
}

char *kiss32_state_string(char *out)
{
    const kiss32_state_t &k = kiss32_state;
    out[0] = 'X';
    // Each hex_put_bytes overwrites the NUL of the previous one. X, four words of 8 digits and the
    // level's 4 fill positions 0 to 36; the check value over those 37 characters brings the text
    // to 41.
    int pos = 1;
    pos = hex_put_bytes(out, pos, &k.cong, 4);
    pos = hex_put_bytes(out, pos, &k.shr3, 4);
    pos = hex_put_bytes(out, pos, &k.mwc1, 4);
    pos = hex_put_bytes(out, pos, &k.mwc2, 4);
    pos = hex_put_bytes(out, pos, &k.level, 2);
    uint16_t check = rng_state_hash(out, pos);
    hex_put_bytes(out, pos, &check, 2);
    return out;
}

bool kiss32_parse_state(const char *text)
{
    size_t len = std::strlen(text);
    if ((len != 37 && len != 41) || text[0] != 'X')
        return true;
    // The digits are tested before anything is decoded, because hex_get_bytes does no checking of
    // its own.
    for (size_t i = 1; i < len; ++i)
        if (!is_hex_digit(text[i]))
            return true;
    // The check value is the last four characters in both forms, so it covers 33 characters of the
    // 37-character text and 37 of the longer one.
    int body = static_cast<int>(len) - 4;
    uint16_t check = 0;
    hex_get_bytes(&check, text + body, 2);
    if (check != rng_state_hash(text, body))
        return true;
    // A text without the level field loads as level 1, not as the level now in force.
    uint16_t level = 1;
    if (len == 41) {
        hex_get_bytes(&level, text + 33, 2);
        if (level < 1 || level > 5)
            return true;
    }
    // Nothing before this point writes to the live state, so a refused text leaves the generator
    // as it was.
    kiss32_state_t &k = kiss32_state;
    hex_get_bytes(&k.cong, text + 1, 4);
    hex_get_bytes(&k.shr3, text + 9, 4);
    hex_get_bytes(&k.mwc1, text + 17, 4);
    hex_get_bytes(&k.mwc2, text + 25, 4);
    k.level = level;
    return false;
}

int set_seed_kiss32()
{
    std::string tok;
    if (int rc = handler_token(&tok, "integer < 2^31"))
        return rc;
    // handler_token has refused an empty token, so tok[0] exists. A leading X selects a state
    // text; anything else is read as a seed.
    if (tok[0] == 'X')
        return kiss32_parse_state(tok.c_str()) ? rng_invalid_state(tok, "kiss32", false) : 0;
    int32_t seed = 0;
    if (int rc = rng_seed_arg(tok, &seed))
        return rc;
    kiss32_seed(seed);
    return 0;
}

int set_rngstate_kiss32()
{
    std::string tok;
    if (int rc = handler_token(&tok, "kiss32 state"))
        return rc;
    return kiss32_parse_state(tok.c_str()) ? rng_invalid_state(tok, "kiss32", false) : 0;
}

int rng_handler_token(std::string *tok, size_t cut)
{
    workbuf_scope buf(mac_capacity());
    if (!buf.p)
        return 9710;
    tok_next_bracketed_n(&interp.parse, buf.p, static_cast<long>(mac_capacity()), expr_services.set_number_separators,
                         0, 0);
    // An empty token is not an error here; the callers decide what to report for it.
    size_t n = std::strlen(buf.p);
    tok->assign(buf.p, n < cut ? n : cut);
    std::string more = tok_next(&interp.parse, expr_services.set_separators);
    if (!more.empty())
        return err_found_where_expected(more.c_str(), true, nullptr, false);
    return 0;
}

int rng_seed_arg(const std::string &tok, int32_t *seed)
{
    if (tok.empty() || num_text_to_double(tok.c_str(), seed) != 0)
        return err_found_where_expected(tok.c_str(), true, "integer < 2^31", false);
    return 0;
}

int rng_invalid_state(const std::string &text, const char *name, bool shorten)
{
    // A shortened text is 19 + 3 + 3 = 25 characters long, so texts of up to 25 characters are
    // shown whole.
    std::string shown = text;
    if (shorten && text.size() > 25)
        shown = text.substr(0, 19) + "..." + text.substr(text.size() - 3);
    err_print_kmcl("{p}\n");
    err_print("'" + shown + "'");
    err_print_kmcl(std::string("\nis an invalid ") + name + " state\n{p_end}\n");
    return 198;
}

int hex_put_bytes(char *out, int pos, const void *value, int n)
{
    hex_put_bytes_raw(out + pos, value, n);
    out[pos + 2 * n] = '\0';
    return pos + 2 * n;
}

void hex_put_bytes_raw(char *out, const void *value, int n)
{
    const unsigned char *b = static_cast<const unsigned char *>(value);
    for (int i = 0; i < n; ++i) {
        // Bytes are taken from the last to the first, which turns a little-endian value into
        // big-endian text: 0x1234 with n = 2 is written as "1234".
        unsigned char byte = b[n - 1 - i];
        out[2 * i] = HEX[byte >> 4];
        out[2 * i + 1] = HEX[byte & 15];
    }
}

void hex_get_bytes(void *dst, const char *text, int n)
{
    unsigned char *b = static_cast<unsigned char *>(dst);
    for (int i = 0; i < n; ++i)
        b[n - 1 - i] = static_cast<unsigned char>(hex_value(text[2 * i]) * 16 + hex_value(text[2 * i + 1]));
}

int hex_get_bytes_at(const char *text, int pos, void *dst, int n)
{
    // The generator letters are capitals and is_hex_digit accepts only lower case, so "XAA..."
    // starts at 3 while a kiss32 text, with a digit right after X, starts at 1.
    if (pos == 0)
        pos = is_hex_digit(text[1]) ? 1 : 3;
    hex_get_bytes(dst, text + pos, n);
    return pos + 2 * n;
}

uint16_t rng_state_hash(const char *text, int len)
{
    // The cast to unsigned char keeps the value independent of the signedness of char. "X0" gives
    // 31 * 88 + 48 = 2776. The remainder is at most 20008 and fits the 16-bit field.
    uint32_t h = 0;
    for (int i = 0; i < len; ++i)
        h = 31u * h + static_cast<unsigned char>(text[i]);
    return static_cast<uint16_t>(h % 20009u);
}
