// What the stripe grammar needs from the reader of factor-variable operator
// prefixes (2.h, 1b.g, 3o.a, r2vs1.x, L2D.gdp, e.y), which the
// factor-variable varlist parser owns and which is not in the kernel yet.
// Only the stripe form of the reader is here: prefixes that name one level
// with its marks, contrast codings with versus levels and time-series
// letters. The full form of varlists (level lists, i(1 3)., ib(freq).) is
// refused with 198 until the parser exists.
#pragma once
#include <cstdint>

#include "kernel/interp/parse_ctx.h"

constexpr int FVOP_TS_TEXT_SIZE = 240;     // time-series letters of a prefix, 238 at most
constexpr int FVOP_BASE_TEXT_SIZE = 5292;  // a value-label text given as a level

// The base a prefix gives.
enum fvop_base_kind : int32_t {
    FVOP_BASE_NONE = 0,     // none given
    FVOP_BASE_VALUE = 1,    // a level value
    FVOP_BASE_NTH = 2,      // the n-th level (#n)
    FVOP_BASE_FIRST = 3,
    FVOP_BASE_FREQ = 4,
    FVOP_BASE_LAST = 5,
    FVOP_BASE_NOBASE = 6,   // bn, b(none)
    FVOP_BASE_LABEL = 7,    // a value-label text
};

struct fvop_base {
    int32_t kind;
    int32_t value;
    int32_t n;
    char text[FVOP_BASE_TEXT_SIZE];
};

// What a prefix says: its base (in the stripe form, the level and how it
// was given), its marks, its contrast coding and its versus level.
struct fvop_result {
    fvop_base base;
    uint8_t mark_b, mark_c, mark_e, mark_i, mark_o, mark_t, mark_v;
    int32_t coding;     // FVC_* of the stripe records
    int32_t versus;     // -1 when none
};

// Reads the operator prefix that begins at the parse position (blanks
// skipped) into res; ts_text (FVOP_TS_TEXT_SIZE bytes) receives its
// time-series letters. With no prefix there the position is left at the
// text and 0 returned with nothing set; with one the position is moved just
// after its last period. full_mode 1 (the varlist form) is refused with 198.
// Failures print their message unless quiet: the prefix and "operator
// invalid" (198), the standard message of 198, "multiple conflicting factor
// levels specified" (198), the prefix and "operator too long" (1000).
int fvop_parse(parse_ctx *ctx, char *ts_text, fvop_result *res, int full_mode, int contrasts_ok,
               int e_ok, int quiet);

// The messages of latent-variable level lists: when noisy, "invalid
// latent variable specification;" and then by kind 1 "factor variable
// operators are not allowed", 2 "time-series operators are not allowed", 3
// "unmatched open bracket", 4 "too many level variables specified", 5 "both
// '<' and '>' detected within the same specification", 6 "interactions
// between latent variable is not allowed", 7 "nothing found where a level
// variable name was expected". 198, or 103 for kind 4.
int fvlist_operator_error(int kind, int noisy);
