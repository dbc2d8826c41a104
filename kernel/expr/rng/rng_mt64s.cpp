// The mt64s streams: stream initialisation by jumps, the state text, the
// saved states of the other streams, and the handlers of set seed_mt64s,
// set rngstate_mt64s, set rngstream and set rngjumplen.
#include "kernel/expr/rng/rng_mt64s.h"

#include <cstring>
#include <new>
#include <string>

#include "kernel/expr/rng/rng_jump.h"
#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_sort.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

mt64s_streams_t mt64s_streams;

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
// The seed follows the index field and takes 8 digits, the stream at 5015 takes 4, and the check
// value at 5019 ends the text at 5023 characters.
constexpr int SEED_AT = 5007;
constexpr int STREAM_AT = 5015;
// One over the length of a state text, so an overlong token still fails the length test after the
// cut.
constexpr size_t TOKEN_CUT = 5024;
constexpr size_t STREAM_TOKEN_CUT = 255;

// The state text of the live record, without initialising the stream (a
// stream never drawn from is saved with index 313 and starts when next
// used).
void format_state(char *out)
{
    const mt64s_streams_t &s = mt64s_streams;
    int pos = mt64_put_words(out, "BA", s.words, s.format, s.index);
    const uint32_t seed = static_cast<uint32_t>(s.seed);
    pos = hex_put_bytes(out, pos, &seed, 4);
    pos = hex_put_bytes(out, pos, &s.stream, 2);
    const uint16_t check = rng_state_hash(out, pos);
    hex_put_bytes(out, pos, &check, 2);
}

// Makes all 32,768 slots on first use, which can throw std::bad_alloc. save_current calls it
// inside a try block; the other callers first test that saved is not empty, so they never allocate
// here. Stream 1 is slot 0.
std::string &slot(int stream)
{
    std::vector<std::string> &saved = mt64s_streams.saved;
    if (saved.empty()) saved.resize(MT64S_MAX_STREAMS);
    return saved[static_cast<size_t>(stream - 1)];
}

// Saves the current stream's state in its slot; 0 or 909.
int save_current()
{
    // Both the first allocation of the slots and the copy of the text can run out of memory, so
    // both lie inside the try block.
    try {
        char text[MT64S_STATE_LEN + 1];
        format_state(text);
        slot(mt64s_streams.stream).assign(text, MT64S_STATE_LEN);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return 0;
}

// Validates a state text; on success the fields it carries.
struct mt64s_fields {
    uint16_t format = 0, stream = 0;
    int32_t index = 0;
    uint32_t seed = 0;
};
bool invalid_text(const char *text, mt64s_fields *f)
{
    if (std::strlen(text) != static_cast<size_t>(MT64S_STATE_LEN) || rng_state_check(text, 'B', 'A') != 0)
        return true;
    if (mt64_get_format_index(text, &f->format, &f->index)) return true;
    hex_get_bytes(&f->seed, text + SEED_AT, 4);
    hex_get_bytes(&f->stream, text + STREAM_AT, 2);
    // The stream is checked because it later serves as a slot number; the seed may be any 32-bit
    // value.
    return f->stream < 1 || f->stream > MT64S_MAX_STREAMS;
}

void load_words(const char *text, int32_t index)
{
    mt64_get_words(text, mt64s_streams.words);
    mt64s_streams.index = index;
    mt64s_streams.format = 1;
}

}  // namespace

int mt64s_internal_fault()
{
    err_print_kmcl("{p}\nThis should not have happened. Contact Korva technical support\n{p_end}\n");
    return 198;
}

int mt64s_check_consistency()
{
    const std::vector<std::string> &saved = mt64s_streams.saved;
    // The live words are the only copy of the current stream's state. A text in its slot would be
    // a second, competing one, so it counts as an internal fault.
    if (saved.empty() || saved[mt64s_streams.stream - 1].empty()) return 0;
    return mt64s_internal_fault();
}

int mt64s_stream_init()
{
    mt64s_streams_t &s = mt64s_streams;
    mt64_seed_words(s.words, s.seed);
    // Set before the jumps so that a failure below leaves a usable state, the start of the seed's
    // sequence. It also keeps mt64s_next in the loop from calling this function again, which it
    // does only at index 313.
    s.index = MT64_NN;
    if (s.stream <= 1) return 0;
    // The polynomial is kept between calls and rebuilt only after set_rngjumplen has cleared it.
    if (s.jump_poly.empty())
        if (int rc = mt64s_build_jump_poly()) return rc;
    try {
        std::vector<jump_state> table(JUMP_TABLE_SIZE);
        jump_state start, jumped;
        uint64_t bits[JUMP_POLY_WORDS];
        jump_poly_bits(s.jump_poly.c_str(), bits);
        // Stream s takes s - 1 rounds, so the time grows with the stream number; stream 3 makes
        // two. Each round starts from the state the last one left, and the table must be rebuilt
        // for it.
        for (int k = 1; k < s.stream; ++k) {
            win_poll(winpoll.pollrate[0]);
            // One draw and a jump over 2^jump_length - 1 draws.
            (void)mt64s_next();
            // The draw must come before the copy: the polynomial stands for the jump only on a
            // state that has drawn since seeding, and the draw supplies the missing one of the
            // 2^jump_length steps.
            std::memcpy(start.words, s.words, sizeof start.words);
            // After word 311 is renewed the live index is 312, but a jump_state index must lie in
            // 0..311; the remainder turns 312 into 0.
            start.index = s.index % MT64_NN;
            jump_table_build(&start, table.data());
            jump_state_apply_poly(bits, table.data(), &start, &jumped);
            std::memcpy(s.words, jumped.words, sizeof s.words);
            // The words are cyclic from the index, so the two must be taken over together.
            s.index = jumped.index;
        }
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return 0;
}

int mt64s_seed(int32_t seed)
{
    (void)mt64s_check_consistency();
    // Storing the absolute value lets set_rngstream compare seeds directly: -5 and 5 name the same
    // sequence. -2^31 has no positive counterpart and stays as it is.
    mt64s_streams.seed = seed < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(seed)) : seed;
    const int rc = mt64s_stream_init();
    mt64s_streams.format = 1;
    return rc;
}

char *mt64s_state_string(char *out)
{
    // At index 313 the words do not belong to the stream yet, so it is started first; format_state
    // alone would write them as they stand.
    if (mt64s_streams.index == 313) (void)mt64s_stream_init();
    format_state(out);
    return out;
}

bool mt64s_set_state(const char *text)
{
    (void)mt64s_check_consistency();
    mt64s_fields f;
    if (invalid_text(text, &f)) return true;
    mt64s_streams_t &s = mt64s_streams;
    s.seed = static_cast<int32_t>(f.seed);
    if (f.stream != s.stream) {
        if (save_current() != 0) return false;  // reported; the current stream stays
        disp_text_at(LEVEL_TEXT, "rngstream changed from " + std::to_string(s.stream) + " to " +
                                     std::to_string(f.stream) + "\n");
        s.stream = f.stream;
    }
    // The text being loaded replaces whatever was saved for this stream, and the current stream's
    // slot must be empty.
    if (!s.saved.empty()) slot(s.stream).clear();
    load_words(text, f.index);
    return false;
}

int set_seed_mt64s()
{
    std::string tok;
    if (int rc = rng_handler_token(&tok, TOKEN_CUT)) return rc;
    if (!tok.empty() && tok[0] == 'X')
        return mt64s_set_state(tok.c_str()) ? rng_invalid_state(tok, "mt64s", true) : 0;
    int32_t seed = 0;
    if (int rc = rng_seed_arg(tok, &seed)) return rc;
    return mt64s_seed(seed);
}

int set_rngstate_mt64s()
{
    std::string tok;
    if (int rc = rng_handler_token(&tok, TOKEN_CUT)) return rc;
    if (tok.empty()) return err_found_where_expected(nullptr, true, "mt64s state", false);
    return mt64s_set_state(tok.c_str()) ? rng_invalid_state(tok, "mt64s", true) : 0;
}

int set_rngstream()
{
    static const char *const EXPECTED = "positive integer <= 32,768";
    std::string tok;
    if (int rc = rng_handler_token(&tok, STREAM_TOKEN_CUT)) return rc;
    if (tok.empty()) return err_found_where_expected(nullptr, true, EXPECTED, false);
    mt64s_streams_t &s = mt64s_streams;
    // Drops the saved states of all streams and restarts the current one from its seed; the stream
    // number does not change.
    if (tok == "clear") {
        s.saved.clear();
        return mt64s_stream_init();
    }
    int64_t n = 0;
    if (int_text_parse_signed(&n, tok.c_str()) || n < 1 || n > MT64S_MAX_STREAMS)
        return err_found_where_expected(tok.c_str(), true, EXPECTED, false);
    // Choosing a stream also puts mt64s in force, even when the number is that of the current
    // stream.
    if (ksettings.rng_kind != 4) {
        ksettings.rng_kind = 4;
        disp_text_at(LEVEL_TEXT, "rng set to mt64s\n");
    }
    (void)mt64s_check_consistency();
    if (n == s.stream) return 0;
    const int target = static_cast<int>(n);
    mt64s_fields f;
    // The test for an empty vector comes first so that merely looking does not allocate the slots.
    const bool have_saved = !s.saved.empty() && !slot(target).empty();
    // The saved text is checked before anything is switched, so on this error the current stream
    // stays current with its state intact.
    if (have_saved && (invalid_text(slot(target).c_str(), &f) || f.stream != target)) {
        err_print_kmcl("{p}\nrngstream is not valid\nThis should not have happened. Contact Korva technical "
                       "support\n{p_end}\n");
        return 198;
    }
    // Must precede the change of s.stream, because both the slot and the stream field of the text
    // are taken from it.
    if (int rc = save_current()) return rc;
    s.stream = static_cast<uint16_t>(target);
    if (!have_saved) return mt64s_stream_init();
    std::string text;
    // The swap takes the text out and leaves the slot empty, as the slot of the current stream has
    // to be.
    text.swap(slot(target));
    // mt64s_seed leaves saved texts alone, so one may belong to an earlier seed. Its words are
    // then dropped and the stream is started afresh from the present seed.
    if (static_cast<int32_t>(f.seed) == s.seed) {
        load_words(text.c_str(), f.index);
        return 0;
    }
    return mt64s_stream_init();
}

int set_rngjumplen()
{
    std::string tok;
    if (int rc = rng_handler_token(&tok, STREAM_TOKEN_CUT)) return rc;
    int64_t n = 0;
    if (tok.empty() || int_text_parse_signed(&n, tok.c_str()))
        return err_found_where_expected(tok.c_str(), true, "either 20 or 128", false);
    if (n != 20 && n != 128) return err_found_where_expected(tok.c_str(), true, "either 20 and 128", false);
    mt64s_streams.jump_length = static_cast<uint16_t>(n);
    // The polynomial belongs to one jump length, so it is cleared and built again at the next
    // jump. The current stream stays where it is; the new length counts from the next stream
    // start.
    mt64s_streams.jump_poly.clear();
    return 0;
}
