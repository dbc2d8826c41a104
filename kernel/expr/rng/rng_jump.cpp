// The jump-ahead engine: stepping and adding lazy MT19937-64 states, the
// window table and the Horner evaluation of a jump polynomial, and the
// polynomial text of the current jump length.
#include "kernel/expr/rng/rng_jump.h"

#include <cstring>
#include <new>
#include <string>

#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/interp/core/err_msg.h"

// Multiplies the state by x: the word at index is replaced by its twist and index moves on, so
// index marks the oldest word of the ring.
void jump_state_step(jump_state *s)
{
    uint64_t *w = s->words;
    const int i = s->index;
    if (i < MT64_NN - 1) {
        w[i] = mt64_twist(w[i], w[i + 1], w[i < MT64_NN - MT64_MM ? i + MT64_MM : i + MT64_MM - MT64_NN]);
        s->index = i + 1;
    } else {
        // The last word's successor wraps to w[0], and its middle word, at i + MT64_MM, wraps to
        // MT64_MM - 1.
        w[MT64_NN - 1] = mt64_twist(w[MT64_NN - 1], w[0], w[MT64_MM - 1]);
        s->index = 0;
    }
}

// Addition is XOR, pairing words by their distance from each state's index, not by array position.
// The index of dst stays as it was.
void jump_state_add(jump_state *dst, const jump_state *src)
{
    // At most three runs in which neither side wraps.
    int a = dst->index, b = src->index, done = 0;
    while (done < MT64_NN) {
        int run = MT64_NN - a;
        if (MT64_NN - b < run) run = MT64_NN - b;
        if (MT64_NN - done < run) run = MT64_NN - done;
        uint64_t *d = dst->words + a;
        const uint64_t *s = src->words + b;
        for (int k = 0; k < run; ++k) d[k] ^= s[k];
        a = (a + run) % MT64_NN;
        b = (b + run) % MT64_NN;
        done += run;
    }
}

void jump_table_build(const jump_state *A, jump_state *table)
{
    // x^b A for b = 0..6, and x^7 A as entry 0.
    jump_state powers[7];
    powers[0] = *A;
    for (int b = 1; b < 7; ++b) {
        powers[b] = powers[b - 1];
        jump_state_step(&powers[b]);
    }
    table[0] = powers[6];
    jump_state_step(&table[0]);
    // Reflected Gray-code order: code i differs from code i - 1 in bit ctz(i).
    for (int i = 1; i < JUMP_TABLE_SIZE; ++i) {
        // table[d] was finished in the previous pass, so each entry costs one copy and one
        // addition. For i = 2, u = 3 and d = 1: entry 3 is entry 1 plus x A.
        const int u = i ^ (i >> 1), d = (i - 1) ^ ((i - 1) >> 1);
        table[u] = table[d];
        jump_state_add(&table[u], &powers[__builtin_ctz(static_cast<unsigned>(i))]);
    }
}

namespace {

inline int coefficient(const uint64_t *bits, int k) { return static_cast<int>((bits[k >> 6] >> (k & 63)) & 1); }

int highest_bit(const uint64_t *bits)
{
    for (int w = JUMP_POLY_WORDS - 1; w >= 0; --w)
        if (bits[w]) return w * 64 + 63 - __builtin_clzll(bits[w]);
    // A zero polynomial gives -1, which skips both loops of the evaluation and leaves the zero
    // state.
    return -1;
}

}  // namespace

void jump_state_apply_poly(const uint64_t *bits, const jump_state *table, const jump_state *A,
                           jump_state *result)
{
    // The result is cleared before A is read, so the two must be different objects.
    std::memset(result->words, 0, sizeof result->words);
    result->index = 0;
    int n = highest_bit(bits);
    while (n > 6) {
        if (coefficient(bits, n)) {
            // Eight steps multiply by x^8, then one addition covers eight coefficients. The
            // leading 1 is the x^7 built into every table entry, so only the seven bits below it
            // form u: 10000101 uses entry 5.
            for (int k = 0; k < 8; ++k) jump_state_step(result);
            int u = 0;
            for (int k = 1; k <= 7; ++k) u = (u << 1) | coefficient(bits, n - k);
            jump_state_add(result, &table[u]);
            n -= 8;
        } else {
            jump_state_step(result);
            --n;
        }
    }
    // Fewer than eight coefficients remain, too few for a window, so they are taken singly.
    for (; n >= 0; --n) {
        jump_state_step(result);
        if (coefficient(bits, n)) jump_state_add(result, A);
    }
}

// The text has the highest power first, and must hold at least JUMP_POLY_BITS characters.
void jump_poly_bits(const char *text, uint64_t *bits)
{
    std::memset(bits, 0, JUMP_POLY_WORDS * sizeof(uint64_t));
    for (int k = 0; k < JUMP_POLY_BITS; ++k)
        if (text[JUMP_POLY_BITS - 1 - k] == '1') bits[k >> 6] |= 1ull << (k & 63);
}

int mt64s_build_jump_poly()
{
    mt64s_streams_t &s = mt64s_streams;
    const char *hex = s.jump_length == 20 ? JUMP_POLY_HEX_20 : s.jump_length == 128 ? JUMP_POLY_HEX_128 : nullptr;
    if (!hex) return mt64s_internal_fault();
    try {
        std::string text(JUMP_POLY_BITS, '0');
        const int digits = static_cast<int>(std::strlen(hex));
        for (int p = 0; p < digits; ++p) {
            const char c = hex[p];
            // Accepts only digits and lowercase a to f.
            const int v = c <= '9' ? c - '0' : c - 'a' + 10;
            for (int b = 0; b < 4; ++b) {
                // For the digits 1a, the a sets powers 3 and 1 and the 1 sets power 4.
                const int k = 4 * (digits - 1 - p) + b;  // the power of x
                if ((v >> b) & 1 && k < JUMP_POLY_BITS) text[JUMP_POLY_BITS - 1 - k] = '1';
            }
        }
        // Stored only once complete, so running out of memory while building the text leaves the
        // previous polynomial in place.
        s.jump_poly = std::move(text);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return 0;
}
