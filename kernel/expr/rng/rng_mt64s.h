// The mt64s stream generator: MT19937-64 split into up to 32,768 streams
// of one seed (rngseed_mt64s). Stream s starts (s - 1) 2^jump_length draws
// after the start of the seed's sequence, reached by s - 1 jumps; one
// stream is current (rngstream) and the states of the others that have
// been used are kept as state texts, so switching back continues where a
// stream stopped. The words are renewed one per draw, so the outputs are
// those of mt64 for the same seeded words.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/expr/rng/rng_mt64.h"

constexpr int MT64S_STATE_LEN = 5023;
constexpr int MT64S_MAX_STREAMS = 32768;

struct mt64s_streams_t {
    uint64_t words[MT64_NN] = {};
    int32_t index = 313;          // next word; 312 freshly seeded; 313 stream not initialised
    uint16_t format = 1;          // state-text format, always 1
    int32_t seed = 123456789;     // rngseed_mt64s, stored as |seed|
    uint16_t stream = 1;          // rngstream, 1..32,768
    uint16_t jump_length = 128;   // streams lie 2^jump_length draws apart (20 or 128)
    std::string jump_poly;        // 19,937 characters '0'/'1'; empty while not built
    // Saved state texts by stream (index stream - 1); empty slots are empty
    // texts, and the current stream's slot is always empty.
    std::vector<std::string> saved;
};
extern mt64s_streams_t mt64s_streams;

// (Re)starts the current stream from the seed: seeds the words and makes
// stream - 1 jumps. 0, or 909 after the out-of-memory message (the words
// then stay seeded but not jumped).
int mt64s_stream_init();
// Renews the word at the current index; the caller has made sure it is
// below 312.
inline uint64_t mt64s_renew(mt64s_streams_t &s)
{
    const int i = s.index;
    uint64_t *w = s.words;
    w[i] = i < MT64_NN - 1
               ? mt64_twist(w[i], w[i + 1], w[i < MT64_NN - MT64_MM ? i + MT64_MM : i + MT64_MM - MT64_NN])
               : mt64_twist(w[i], w[0], w[MT64_MM - 1]);
    s.index = i + 1;
    return w[i];
}
// One tempered output of the current stream (initialising it first when
// needed).
inline uint64_t mt64s_next()
{
    mt64s_streams_t &s = mt64s_streams;
    if (s.index > MT64_NN - 1) {
        if (s.index == 313) mt64s_stream_init();
        if (s.index == MT64_NN) s.index = 0;
    }
    return mt64_temper(mt64s_renew(s));
}
inline double mt64s_uniform() { return mt64_uniform_of(mt64s_next()); }

// Sets the seed (stored as |seed|) and restarts the current stream; saved
// states of other streams are rebuilt when next used. 0, or 909 from the
// restart.
int mt64s_seed(int32_t seed);
// Writes the 5,023-character state text and its NUL (out holds 5,024),
// initialising the current stream first when needed.
char *mt64s_state_string(char *out);
// Restores a state text, switching the current stream when the text
// belongs to another one; true = invalid (nothing changed).
bool mt64s_set_state(const char *text);
// 0 when the current stream's slot is empty; else the internal-fault
// paragraph and 198.
int mt64s_check_consistency();
// The paragraph "This should not have happened. Contact Korva technical
// support" in the error style; 198.
int mt64s_internal_fault();

// Handlers of set seed_mt64s, set rngstate_mt64s, set rngstream and set
// rngjumplen.
int set_seed_mt64s();
int set_rngstate_mt64s();
int set_rngstream();
int set_rngjumplen();
