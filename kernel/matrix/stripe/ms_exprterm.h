// Factor-variable terms in expressions: a term written in stripe notation
// (2.group, 2.group#3.region, 1.sex#c.age, L.x, o.x) parsed into a record
// for the expression compiler, its value at an observation for the
// evaluator, the element of a stripe that it names for the test row
// builder, and its internal element text (I2.group#I1.sex#C.age).
//
// The compiler fills the one record of the module state; the evaluator
// decodes each instruction into a record of its own (one per evaluating
// thread), so that evaluation shares nothing between threads.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/matrix/stripe/ms_types.h"

struct parse_ctx;

constexpr int EXPR_FVTERM_OP = 20;

struct expr_fvterm_part {
    char op[EXPR_FVTERM_OP];   // time-series operator text without its period, "" when none
    int32_t var;               // variable number (from 1)
    int32_t level;             // level value of a factor part
};

struct expr_fvterm {
    int32_t kind;              // 0 a variable, 1 a factor level, 3 an interaction
    int32_t nfacs;
    int32_t ncont;
    expr_fvterm_part fac[MS_PARTS];
    expr_fvterm_part cont[MS_PARTS];
    uint8_t base[MS_PARTS];    // per factor slot: the element marks that level as the base
    uint8_t omit;              // the element carries the omitted mark
    uint8_t facomit[MS_PARTS];
    uint8_t contomit[MS_PARTS];
};

struct ms_exprterm_state {
    expr_fvterm term;          // the record the compiler fills
};
extern ms_exprterm_state ms_exprterm;

// Parses the text at the tokenizer as one term (varlist form, under the
// version in force but never below 14.99; quiet prints nothing) into the descriptor
// and fills ms_exprterm.term; variables are looked up in names (129-byte
// slots, nnames of them) as the varabbrev setting allows. 0, 111 for a
// name not in the table, 176 for a term that is no variable, factor level
// or interaction, or the parse's code.
int ms_term_desc_to_global(parse_ctx *tok, int quiet, const char *names, int nnames, ms_eldesc *desc);
// The value of the term at observation obs: a variable (0 when omitted), a
// level indicator, or the product of the level indicators and continuous
// parts; missing when a part is missing or the product reaches missing.
// Operator texts are parsed into records of the call.
double ms_interaction_value(const expr_fvterm *term, int64_t obs);
// The internal element text of the term; 1000 when it does not fit size
// bytes. names: the table the variable numbers index.
int expr_fvterm_text(const expr_fvterm *term, std::string *out, const char *names, size_t size);
// The element of ms that the term names, or -1 ("regressor TEXT not found"
// printed). eq goes to the stripe lookup; names null: the dataset's.
int regressor_index(const expr_fvterm *term, const ms_stripe *ms, int eq, const char *names);
