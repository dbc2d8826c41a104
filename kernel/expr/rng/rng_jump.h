// The jump-ahead engine of the mt64s streams. A jump over J draws applies
// g(T) to the state, where T is the one-draw transition and g(x) = x^J mod
// phi(x), phi the characteristic polynomial of MT19937-64 (degree 19,937);
// this equals T^J on any state that has made a draw since seeding. g(T) is
// evaluated by Horner's rule with a 7-bit sliding window over a table of
// 128 precomputed states.
#pragma once
#include <cstdint>

#include "kernel/expr/rng/rng_mt64.h"

constexpr int JUMP_POLY_BITS = 19937;
constexpr int JUMP_POLY_WORDS = (JUMP_POLY_BITS + 63) / 64;  // 312
constexpr int JUMP_TABLE_SIZE = 128;

// A lazily updated MT19937-64 state as a value: the words read cyclically
// from index are the next 312 words of the recurrence, so two states are
// added with their words aligned by index.
struct jump_state {
    uint64_t words[MT64_NN];
    int32_t index;  // 0..311
};

// One draw's change of the words (the output itself is not needed).
void jump_state_step(jump_state *s);
// dst <- dst + src (XOR of the aligned words); dst keeps its index.
void jump_state_add(jump_state *dst, const jump_state *src);
// table[u] = (x^7 + u(x)) A, bit i of u the coefficient of x^i.
void jump_table_build(const jump_state *A, jump_state *table);
// result <- g(T) A for the polynomial in bits (coefficient k at bit k),
// with the table that jump_table_build made for A.
void jump_state_apply_poly(const uint64_t *bits, const jump_state *table, const jump_state *A,
                           jump_state *result);

// Builds the jump polynomial text of the current jump length (20 or 128)
// for the mt64s streams: 19,937 characters '0' and '1', character k the
// coefficient of x^(19936 - k). 0; 909 when memory runs out; 198 after the
// internal-fault paragraph for any other length.
int mt64s_build_jump_poly();
// Unpacks a polynomial text into 312 words of coefficients.
void jump_poly_bits(const char *text, uint64_t *bits);

// The fixed polynomials, hexadecimal with the most significant digit first.
extern const char JUMP_POLY_HEX_20[];
extern const char JUMP_POLY_HEX_128[];
