// The standard-syntax context: what the standard-syntax parser leaves for a
// kernel command (varlist, if, in, using, weights and options). The
// interpreter keeps one global context (interp.syntax); the dispatcher
// resets its per-command fields before every command.
#pragma once
#include <cstdint>

struct compiled_expr;

constexpr int SYNTAX_OPTION_MAX = 256;    // option texts one command may carry
constexpr int SYNTAX_USING_SIZE = 5287;   // using-file name buffer

// Element settings of varlist, if, in, using and options.
enum syntax_element : uint8_t {
    SYNTAX_ALLOWED = 0,
    SYNTAX_REQUIRED = 1,
    SYNTAX_IN_ALLOWED_WIDE = 2,   // in: allowed, 2^40 - 1 as the upper bound instead of _N
    SYNTAX_NOT_ALLOWED = 3,
    SYNTAX_IF_NOT_COMPILED = 4,   // if: delimited but not compiled
};

struct syntax_ctx {
    // element settings
    uint8_t varlist_setting;
    uint8_t if_setting;
    uint8_t in_setting;
    uint8_t using_setting;
    uint8_t options_setting;

    // if and in
    uint8_t has_if;
    uint8_t has_in;
    int64_t first, last;          // range of observations, 1-based
    compiled_expr *if_expr;
    compiled_expr *exp_expr;      // the =exp element (the error command)

    // the parsed variable list (1-based variable numbers)
    int32_t *varlist;
    int32_t var_count;
    int32_t var_capacity;

    // the using-file name
    char using_name[SYNTAX_USING_SIZE];

    // weights: has-weight flag, kind 1 analytic / 2 frequency / 8 importance
    // / other sampling, and whether the kind was typed
    uint8_t has_weight;
    int32_t weight_kind;
    uint8_t weight_kind_untyped;

    // options as typed, their count and one flag byte each (bit 0 used,
    // bit 1 seen but wrong)
    char *options[SYNTAX_OPTION_MAX];
    int32_t option_count;
    uint8_t option_flags[SYNTAX_OPTION_MAX];
};

// Resets the per-command fields to their defaults: every element allowed,
// no if, no in, no using file, no weight, no options. The varlist storage
// stays allocated for the next command.
void syntax_ctx_reset(syntax_ctx *ctx);
