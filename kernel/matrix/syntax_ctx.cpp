// Per-command reset of the standard-syntax context.
#include "kernel/matrix/syntax_ctx.h"

// Resets counts and flags but not the arrays behind them: varlist and options keep their old
// contents, so readers must go by var_count and option_count, and using_name loses only its first
// byte.
void syntax_ctx_reset(syntax_ctx *ctx)
{
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->using_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->has_if = 0;
    ctx->has_in = 0;
    ctx->first = 0;
    ctx->last = 0;
    ctx->if_expr = nullptr;
    ctx->var_count = 0;
    ctx->using_name[0] = '\0';
    ctx->has_weight = 0;
    ctx->weight_kind = 0;
    ctx->weight_kind_untyped = 0;
    ctx->option_count = 0;
    for (auto &f : ctx->option_flags)
        f = 0;
}
