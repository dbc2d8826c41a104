// Pieces of varlist parsing shared with the factor-variable parser: the
// operator prefix of an operated term with its number list (L(1/3).gdp),
// the variables of such a term, the whole-name wildcard match of variable
// names, and latent-variable specifications with levels (M1[school>class]).
#pragma once
#include <cstdint>
#include <string>

struct syntax_ctx;

constexpr int TSOP_HEAD_SIZE = 240;   // prefix bytes kept; longer prefixes are refused
constexpr int TSOP_VALUES_MAX = 100;  // values of the number list of one prefix

struct tsop_prefix {
    int32_t count = 0;                 // values of the number list, 0 without one
    int32_t values[TSOP_VALUES_MAX] = {};
    char head[TSOP_HEAD_SIZE] = {};    // text before "(", or the whole prefix
    std::string tail;                  // text after the closing ")"
};

// Splits an operator prefix; 0, 1000 (too long) or 198 after its message.
int tsop_parse(const char *prefix, tsop_prefix *out);
// The k-th expansion of the prefix into text; false (and "") past the list.
bool tsop_text(const tsop_prefix &p, int k, std::string *text);
// The k-th variable of the variable part of an operated term ("gnp" or
// "(gnp D.cpi)"): its number and the inner operator text before its full
// stop; -1 when there is none. A failure gives minus its code after the
// message.
int tsop_term_var(const char *term, int k, std::string *inner_op);

// Byte-wise, case-sensitive whole-name match: "*" any run, "?" one
// character (a whole UTF-8 sequence); the variable "(e)" never matches.
bool name_wild_match(const char *pattern, int64_t pattern_len, const char *name, int64_t name_len);
// The same over NUL-terminated texts.
bool name_wild_match(const char *pattern, const char *name);

// ---- latent-variable specifications --------------------------------------

constexpr int LV_LEVELS_MAX = 8;

enum lv_level_kind : uint8_t {
    LV_LEVEL_VAR = 1,
    LV_LEVEL_ALL = 2,   // _all
    LV_LEVEL_N = 3,     // _n
};

struct lv_level {
    int32_t var = 0;    // variable number for LV_LEVEL_VAR
    uint8_t kind = LV_LEVEL_VAR;
    char sep = 0;       // '#', '>' or 0 after the last level
};

struct lv_spec {
    int32_t name = 0;           // variable number, or index into the latent-name table
    uint8_t name_is_latent = 0; // 1: name indexes the latent-name table
    lv_level levels[LV_LEVELS_MAX];
    int32_t n_levels = 0;
};

// The table of latent-variable names of the factor-variable parser
// (names of at most 128 bytes, kernel/interp/parse/fv/fv_latent.cpp); an index
// outside it shows as "".
const char *lv_latent_name(int32_t index);

// Writes the specification as KMCL: {bf:M1}{bf:[school>class]}.
void lv_list_display(const syntax_ctx *ctx, const lv_spec &lv);
// The same text without writing it.
std::string lv_list_text(const syntax_ctx *ctx, const lv_spec &lv);
// Appends a level; 0, or 103 after its message when 8 are stored.
int lv_spec_check(lv_spec *lv, int32_t var, uint8_t kind, char sep);
// Removes the _all and _n levels that a "#" makes redundant.
void lv_spec_parse(lv_spec *lv);
// _all only first, _n only last; 0 or 198 after its message.
int lv_level_check(const syntax_ctx *ctx, const lv_spec &lv);
