// Factor-variable operator prefixes: i., c., o., b2., ib(first)., bn.,
// i(1 3).x, io(2).x, 3.x, contrast codings (r., ar., gw., r2vs1. in
// stripes) and time-series letters in any combination (iL2.x, L.i.x).
// fvop_parse finds where a prefix ends and interprets it into an
// fvop_spec; the factor-variable list parser calls it in full mode for
// every term, the stripe parsers in stripe mode.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/interp/core/parse_ctx.h"

constexpr int FVOP_LEVELS_MAX = 11000;   // levels of one list
constexpr int FVOP_TS_TEXT_MAX = 238;    // characters of the time-series text

// Contrast codings, also used by stripes.
enum fv_coding : int32_t {
    FVC_default = 0,
    FVC_a = 1,
    FVC_ar = 2,
    FVC_g = 3,
    FVC_gw = 4,
    FVC_h = 5,
    FVC_hw = 6,
    FVC_j = 7,
    FVC_jw = 8,
    FVC_p = 9,
    FVC_pw = 10,
    FVC_q = 11,
    FVC_qw = 12,
    FVC_r = 13,
    FVC_user = 14,
};

// Kinds of a base specification.
enum fvop_base_kind : int32_t {
    FVB_NONE = 0,      // none given
    FVB_VALUE = 1,     // b#. a level value
    FVB_NTH = 2,       // b(#n). the n-th level
    FVB_FIRST = 3,
    FVB_FREQ = 4,      // the most frequent level
    FVB_LAST = 5,
    FVB_NOBASE = 6,    // bn. no base
    FVB_LABEL = 7,     // b."text". a value-label text
};

struct fvop_base {
    int32_t kind = FVB_NONE;
    int32_t value = 0;   // FVB_VALUE
    int32_t n = 0;       // FVB_NTH
    std::string text;    // FVB_LABEL
    bool operator==(const fvop_base &o) const
    {
        return kind == o.kind && value == o.value && n == o.n && text == o.text;
    }
};

// What an operator prefix says (also the factor-operator specification
// that the factor-variable records are built from and rebuilt into).
struct fvop_spec {
    fvop_base base;
    std::vector<int32_t> levels;   // ascending, no repeats
    std::vector<uint8_t> marks;    // per level, 1 = omitted
    std::vector<int32_t> omit;     // the o(...) list as written
    uint8_t levels_given = 0;      // the list is an explicit one (levels fixed)
    uint8_t b = 0, c = 0, e = 0, i = 0, o = 0, t = 0, v = 0;   // marks
    int32_t coding = FVC_default;
    int32_t versus = -1;           // the versus level, -1 when none

    // Empties the level lists, the base and the coding as well as the marks.
    void clear() { *this = fvop_spec(); }
};

// Reads the operator prefix that begins at the current token of pc into
// spec and its time-series letters into ts_text (at most 238 characters).
// Without a prefix the position goes back to the token's start and 0 is
// returned with nothing set; with one the position is right after its last
// full stop. full: the varlist form (1) or the stripe form (0). 0 or a
// return code after its message (none when quiet).
int fvop_parse(parse_ctx *pc, std::string *ts_text, fvop_spec *spec, int full, int contrasts_allowed,
               int e_allowed, int quiet);

// Refuses the D and S operators in a factor's time-series text: "the 'D'
// operator is not allowed with factor variables" (after "invalid
// interaction specification;" with the interaction flag); 0 or 198.
int fv_check_ts_ops(const char *ts_text, int interaction);

// The ascending union of the levels found (ex_*) and the levels named
// (given_*): a level in both keeps the found values and the or of both
// flags (the given flag only with use_given_flags); a level only named is
// added with zero values and its flag (or 0); a level only found stays
// unless keep_given_only. Repeats are skipped; a level whose frequency is
// 0 is flagged. 0, or 123 when more than cap levels would be written.
int fv_levels_merge(int32_t *out_levels, double *out_freq, double *out_means, uint8_t *out_flags, int *out_count,
                    int *out_flagged, int cap, const int32_t *ex_levels, const double *ex_means,
                    const double *ex_freq, const uint8_t *ex_flags, int ex_n, int keep_given_only,
                    const int32_t *given_levels, const uint8_t *given_flags, int given_n, int use_given_flags);
