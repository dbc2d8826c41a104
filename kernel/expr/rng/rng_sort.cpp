// The sort generator: range bookkeeping, the two draw paths, seeding and
// the state text that query shows and set sortseed accepts.
#include "kernel/expr/rng/rng_sort.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/expr_services.h"
#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/output/text/disp.h"

sortrng_state_t sortrng;

namespace {

constexpr uint64_t X_DEFAULT = 1234567890987654321ull;
constexpr uint64_t C_DEFAULT = 123456123456123456ull;
constexpr uint64_t Y_DEFAULT = 362436362436362436ull;
constexpr uint64_t Z_DEFAULT = 1066149217761810ull;

// The number of binary digits of v: 0 gives 0, 1 gives 1 and 8 gives 4.
int bit_length(uint64_t v)
{
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

void sortrng_kiss64_set_range(uint64_t lo, uint64_t hi)
{
    sortrng.hi64 = static_cast<int64_t>(hi);
    sortrng.span = static_cast<int64_t>(hi - lo);
    sortrng.lo64 = static_cast<int64_t>(lo);
    // The shift leaves as many top bits as span + 1 has digits. For 10 to 15 the span is 5, 6 has
    // three digits and the shift is 61, so candidates run from 0 to 7. A span of 7 takes four
    // bits, since 8 has four digits. A shift of 0 marks a range of one value.
    sortrng.shift = sortrng.span == 0 ? 0 : 64 - bit_length(static_cast<uint64_t>(sortrng.span) + 1);
}

void sortrng_set_range(int64_t lo, int64_t hi)
{
    // The choice made here is kept in path32, which sortrng_draw follows until the next call; the
    // two paths advance separate states.
    if (!*expr_services.irngalways64 && lo <= SORTRNG_BOUND32 && hi <= SORTRNG_BOUND32) {
        sortrng.path32 = 1;
        sortrng.lo32 = static_cast<int32_t>(lo);
        // hi - lo in 32-bit arithmetic, as the range of this path is kept.
        int32_t r = static_cast<int32_t>(static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo));
        sortrng.range32 = static_cast<double>(r);
        return;
    }
    sortrng.path32 = 0;
    sortrng_kiss64_set_range(static_cast<uint64_t>(lo), static_cast<uint64_t>(hi));
}

void sortrng_skip_swaps(int64_t lo, int64_t hi, int64_t nswaps)
{
    sortrng_set_range(lo, hi);
    if (nswaps <= 0) return;
    // Here the steps cannot be combined into one: a draw repeats until its candidate fits, so the
    // number of steps per swap is known only by making them.
    if (!sortrng.path32) {
        for (int64_t k = 0; k < nswaps; ++k) {
            sortrng_kiss64_draw();
            sortrng_kiss64_draw();
        }
        return;
    }
    // x <- 68969^(2 nswaps) x mod 2^31, the power by squaring.
    uint64_t power = 1, base = static_cast<uint64_t>(SORTRNG_MULT);
    // Two draws per swap. For three swaps e is 6, binary 110, so the power collects base^2 and
    // base^4. Both factors stay below 2^31, so no product overflows 64 bits.
    for (uint64_t e = 2 * static_cast<uint64_t>(nswaps); e; e >>= 1) {
        if (e & 1) power = (power * base) & 0x7fffffffu;
        base = (base * base) & 0x7fffffffu;
    }
    sortrng.x32 = static_cast<int32_t>((static_cast<uint64_t>(static_cast<uint32_t>(sortrng.x32)) * power) & 0x7fffffffu);
}

int64_t sortrng_int32_draw()
{
    sortrng.x32 = sortrng_step32(sortrng.x32);
    return sortrng_scale32(sortrng.x32, sortrng.lo32, sortrng.range32);
}

int64_t sortrng_kiss64_draw()
{
    // With only one possible value the state is not advanced, so such a draw leaves the later
    // sequence unchanged.
    if (sortrng.shift == 0)
        return sortrng.hi64;
    uint64_t x = sortrng.x, c = sortrng.c, y = sortrng.y, z = sortrng.z;
    const uint64_t span = static_cast<uint64_t>(sortrng.span);
    uint64_t v;
    do {
        // A multiply-with-carry step in 64-bit pieces: x * (2^58 + 1) + c, the low half going to x
        // and the high half to c. The new c needs the old x, so it is computed before x is
        // updated.
        uint64_t t = (x << 58) + c;
        c = (x >> 6) + ((x + t) < t ? 1 : 0);
        x += t;
        y ^= y << 13;
        y ^= y >> 17;
        y ^= y << 43;
        z = 6906969069ull * z + 1234567ull;
        // The top bits of the sum form the candidate, and one above the span is drawn again rather
        // than reduced, which would favour some values. For the range 10 to 15, candidates 6 and 7
        // are rejected and 2 returns 12.
        v = (x + y + z) >> sortrng.shift;
    } while (v > span);
    // The loop works on local copies, which must be written back or the next draw would repeat
    // this one.
    sortrng.x = x;
    sortrng.c = c;
    sortrng.y = y;
    sortrng.z = z;
    return sortrng.lo64 + static_cast<int64_t>(v);
}

int64_t sortrng_draw() { return sortrng.path32 ? sortrng_int32_draw() : sortrng_kiss64_draw(); }

void sortrng_kiss64_seed(uint32_t seed)
{
    // Seeds 0 and 1001 share the default word and so give the same sequence. The other three words
    // are reset too, so the result depends on the seed alone; x32 and the range are not touched.
    sortrng.x = (seed == 0 || seed == 1001) ? X_DEFAULT : seed;
    sortrng.y = Y_DEFAULT;
    sortrng.z = Z_DEFAULT;
    sortrng.c = C_DEFAULT;
}

double sortrng_uniform_int(double a, double b)
{
    constexpr double top = 1099511627775.0;   // 2^40 - 1
    // Written as "not within" so that a missing value (or NaN) is refused.
    if (!(a >= 0 && a <= top) || !(b >= 0 && b <= top) || a > b)
        return missing_double(0);
    // The bounds are truncated, so 2.7 counts as 2. The call overwrites the 64-bit range kept in
    // sortrng, so a caller of sortrng_draw on that path must set its range again afterwards.
    sortrng_kiss64_set_range(static_cast<uint64_t>(a), static_cast<uint64_t>(b));
    return static_cast<double>(sortrng_kiss64_draw());
}

int sortrng_parse_seed(const char *text, std::string *seed, std::string *state)
{
    // A text that begins with X has no seed in front of the state and is refused, like a null or
    // empty one.
    if (!text || !*text || *text == 'X') {
        err_print("invalid sortseed");
        disp_newline();
        return 198;
    }
    try {
        // Splits at the first X: "123XZA..." gives the seed "123" and the state "XZA...". Without
        // an X the state is cleared, so no earlier content remains. Neither part is validated
        // here.
        const char *x = std::strchr(text, 'X');
        seed->assign(text, x ? static_cast<size_t>(x - text) : std::strlen(text));
        if (x)
            state->assign(x);
        else
            state->clear();
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return 0;
}

int rng_state_check(const char *text, char letter1, char letter2)
{
    if (text[0] != 'X')
        return 1;
    // The tests stop at the first mismatch, so a text that ends early is never read past its NUL.
    // Code 2 means another generator's letters, which sortrng_set_state reports differently from
    // damage.
    if (text[1] != letter1 || text[2] != letter2)
        return 2;
    size_t len = std::strlen(text);
    // Three letters and a four-digit check value make 7 characters the least, and whole bytes need
    // an even number of digits.
    if (len < 7 || (len - 3) % 2 != 0)
        return 3;
    for (size_t i = 3; i < len; ++i)
        if (!is_hex_digit(text[i]))
            return 3;
    uint16_t check = 0;
    hex_get_bytes(&check, text + len - 4, 2);
    return check == rng_state_hash(text, static_cast<int>(len - 4)) ? 0 : 4;
}

int sortrng_set_state(const char *text)
{
    const std::string s = text_trim(text);
    int rc = rng_state_check(s.c_str(), 'Z', 'A');
    if (rc == 2) {
        err_print("inappropriate RNG state string");
        disp_newline();
        err_print_kmcl("{p 0 4 2}\nThe state string specified is not intended\nfor RNG {bf:rng_sort}.\n{p_end}\n");
        return 198;
    }
    // The length is tested as well because rng_state_check accepts any even number of digits,
    // while the reads below use fixed positions.
    if (rc != 0 || s.size() != static_cast<size_t>(SORTRNG_STATE_LEN)) {
        err_print("damaged RNG state string");
        disp_newline();
        err_print_kmcl("{p 0 4 2}\nThe state string specified is appropriate for\nRNG {bf:rng_sort},\n"
                       "but its contents are incorrect.  It's been damaged\nin handling.\n{p_end}\n");
        return 198;
    }
    // The words are stored in the order x, y, z, c, the order sortrng_state_string writes them in.
    // The 32-bit word x32 is not part of this text.
    hex_get_bytes(&sortrng.x, s.c_str() + 3, 8);
    hex_get_bytes(&sortrng.y, s.c_str() + 19, 8);
    hex_get_bytes(&sortrng.z, s.c_str() + 35, 8);
    hex_get_bytes(&sortrng.c, s.c_str() + 51, 8);
    return 0;
}

char *sortrng_state_string()
{
    char state[SORTRNG_STATE_LEN + 1];
    state[0] = 'X';
    state[1] = 'Z';
    state[2] = 'A';
    int pos = 3;
    pos = hex_put_bytes(state, pos, &sortrng.x, 8);
    pos = hex_put_bytes(state, pos, &sortrng.y, 8);
    pos = hex_put_bytes(state, pos, &sortrng.z, 8);
    pos = hex_put_bytes(state, pos, &sortrng.c, 8);
    uint16_t check = rng_state_hash(state, pos);
    hex_put_bytes(state, pos, &check, 2);
    char head[16];
    // At most 11 characters and the NUL, as in -2147483648, so 16 bytes are enough.
    int n = std::snprintf(head, sizeof head, "%d", sortrng.x32);
    // The result is x32 in decimal followed directly by the X text, the form sortrng_parse_seed
    // splits. The caller owns the malloc block and gets a null pointer when memory runs out.
    char *out = static_cast<char *>(std::malloc(static_cast<size_t>(n) + SORTRNG_STATE_LEN + 1));
    if (!out)
        return nullptr;
    std::memcpy(out, head, static_cast<size_t>(n));
    // One character more than the state's length is copied, to bring its NUL along.
    std::memcpy(out + n, state, SORTRNG_STATE_LEN + 1);
    return out;
}
