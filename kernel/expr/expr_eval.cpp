#include "kernel/expr/expr_eval.h"

#include "kernel/interp/err_msg.h"

// The expression compiler and evaluator are not part of this build: every
// expression fails to compile with the invalid-syntax message (198), so
// "`=exp'" references give "" and "local x = exp" stores nothing.
int expr_compile_text(parse_ctx *ctx, const char *text, compiled_expr **out, int kind)
{
    (void)ctx; (void)text; (void)kind;
    *out = nullptr;
    return err_report(198);
}

int expr_result_kind(const compiled_expr *e)
{
    (void)e;
    return 0;
}

int expr_eval_obs_rc(compiled_expr *e, long obs, double *out)
{
    (void)e; (void)obs;
    *out = 0;
    return err_report(198);
}

int expr_eval_string(compiled_expr *e, long obs, std::string *out)
{
    (void)e; (void)obs;
    out->clear();
    return err_report(198);
}

void expr_free(compiled_expr *e)
{
    (void)e;
}
