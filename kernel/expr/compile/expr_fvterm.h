// The record of a factor-variable or time-series term in an expression
// (2.group, 2.group#3.region, 1.sex#c.age, L.x, o.x): what the term reader
// fills for the compiler, what the evaluator decodes each such instruction
// back into (one record per evaluating thread), and the term's value at an
// observation.
#pragma once
#include <cstdint>

constexpr int EXPR_FVTERM_OP = 20;
constexpr int EXPR_FVTERM_PARTS = 8;   // parts of each kind in one term

struct expr_fvterm_part {
    char op[EXPR_FVTERM_OP];   // time-series operator text without its period, "" when none
    int32_t var;               // variable number (from 1)
    int32_t level;             // level value of a factor part
};

struct expr_fvterm {
    int32_t kind;              // 0 a variable, 1 a factor level, 3 an interaction
    int32_t nfacs;
    int32_t ncont;
    expr_fvterm_part fac[EXPR_FVTERM_PARTS];
    expr_fvterm_part cont[EXPR_FVTERM_PARTS];
    uint8_t base[EXPR_FVTERM_PARTS];    // per factor slot: the element marks that level as the base
    uint8_t omit;              // the element carries the omitted mark
    uint8_t facomit[EXPR_FVTERM_PARTS];
    uint8_t contomit[EXPR_FVTERM_PARTS];
};

// The value of the term at observation obs: a variable (0 when omitted), a
// level indicator, or the product of the level indicators and continuous
// parts; missing when a part is missing or the product reaches missing.
// Operator texts are parsed at each call.
double expr_fvterm_value(const expr_fvterm *term, int64_t obs);
