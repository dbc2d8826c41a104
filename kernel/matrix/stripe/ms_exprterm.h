// Factor-variable terms in expressions: a term written in stripe notation
// (2.group, 2.group#3.region, 1.sex#c.age, L.x, o.x) parsed into the
// record of kernel/expr/compile/expr_fvterm.h for the expression compiler,
// the element of a stripe that it names for the test row builder, and its
// internal element text (I2.group#I1.sex#C.age).
//
// The compiler fills the one record of the module state; the evaluator
// decodes each instruction into a record of its own (one per evaluating
// thread), so that evaluation shares nothing between threads.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/expr/compile/expr_fvterm.h"
#include "kernel/matrix/stripe/ms_types.h"

struct parse_ctx;

static_assert(MS_PARTS == EXPR_FVTERM_PARTS, "a stripe element and an expression term hold as many parts");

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
// The internal element text of the term; 1000 when it does not fit size
// bytes. names: the table the variable numbers index.
int expr_fvterm_text(const expr_fvterm *term, std::string *out, const char *names, size_t size);
// The element of ms that the term names, or -1 ("regressor TEXT not found"
// printed). eq goes to the stripe lookup; names null: the dataset's.
int regressor_index(const expr_fvterm *term, const ms_stripe *ms, int eq, const char *names);
