// Expressions as the interpreter core uses them: compile a text, evaluate
// it for one observation, free it.
#pragma once
#include <cstddef>
#include <string>

struct parse_ctx;
struct compiled_expr;

enum expr_kind { EXPR_NUMERIC = 1, EXPR_STRING = 2, EXPR_ANY = 3 };

// Compiles an expression text for the expected result kind; 0 with *out
// set, or the code after the compiler's message.
int expr_compile_text(parse_ctx *ctx, const char *text, compiled_expr **out, int kind);
// The result kind of a compiled expression (EXPR_NUMERIC or EXPR_STRING).
int expr_result_kind(const compiled_expr *e);
// Evaluates for one observation: a number, or a string into out.
int expr_eval_obs_rc(compiled_expr *e, long obs, double *out);
int expr_eval_string(compiled_expr *e, long obs, std::string *out);
void expr_free(compiled_expr *e);
