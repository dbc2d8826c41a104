// Life of a standard-syntax context: defaults, buffers, release.
#include "kernel/interp/parse/syntax_ctx.h"

// Holds the global standard-syntax context and manages the buffers of any context: two expression
// records and two parallel variable arrays. syntax_ctx_init zeroes a context, sets the defaults
// and has syntax_ctx_ensure allocate; syntax_ctx_free undoes this. syntax_ctx_reset restores the
// same defaults between commands and keeps the buffers. syntax_ctx_ensure can be called repeatedly
// and enlarges the arrays when maxvar has grown.
syntax_ctx syntax_global;

#include <cstring>
#include <new>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"

namespace {

void set_defaults(syntax_ctx *ctx)
{
    ctx->tsops_setting = SYNTAX_NOT_ALLOWED;
    ctx->fv_setting = SYNTAX_NOT_ALLOWED;
    ctx->fv_grammar = ctx->fv_slash = ctx->fv_at = ctx->fv_latent = ctx->fv_base = 0;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_NOT_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW;
    ctx->varlist_existing = 1;
    ctx->one_of = 0;
    ctx->stop_quietly = 0;
    ctx->skip_allowed = 0;
    ctx->exp_kind = SYNTAX_EXP_NUMERIC;
    ctx->linear_test = 0;
}

// An empty expression record: no code, no text span, no temporaries.
compiled_expr *new_record()
{
    void *p = mem_alloc(sizeof(compiled_expr));
    if (!p) return nullptr;
    auto *rec = new (p) compiled_expr{};
    rec->code_last = -1;
    rec->sum_last = -1;
    return rec;
}

void free_record(compiled_expr *rec)
{
    // A context whose allocation stopped halfway has null records, so null is accepted.
    if (!rec) return;
    rec->code_last = -1;
    expr_free_values(rec);
    mem_free(rec);
}

int32_t wanted_capacity() { return ksettings.maxvar + 1; }

}  // namespace

int syntax_ctx_ensure(syntax_ctx *ctx)
{
    if (!ctx->if_expr && !(ctx->if_expr = new_record())) return err_report(950);
    if (!ctx->exp_expr && !(ctx->exp_expr = new_record())) return err_report(950);
    const int32_t cap = wanted_capacity();
    // The arrays only grow: with maxvar 5,000 they hold 5,001 entries, a later 2,000 keeps them,
    // and 8,000 replaces them with 8,001.
    if (ctx->varlist && ctx->var_refs && ctx->var_capacity >= cap) return 0;
    auto *vr = static_cast<int32_t *>(mem_alloc(sizeof(int32_t) * cap));
    auto *rcp = static_cast<syntax_var_ref *>(mem_alloc(sizeof(syntax_var_ref) * cap));
    // Both new arrays have to exist before the old ones are released, so on failure the context
    // keeps its old arrays and capacity.
    if (!vr || !rcp) {
        mem_free(vr);
        mem_free(rcp);
        return err_report(950);
    }
    std::memset(vr, 0, sizeof(int32_t) * cap);
    std::memset(rcp, 0, sizeof(syntax_var_ref) * cap);
    // A varlist already parsed keeps its entries.
    if (ctx->varlist && ctx->var_count > 0) {
        std::memcpy(vr, ctx->varlist, sizeof(int32_t) * ctx->var_count);
        std::memcpy(rcp, ctx->var_refs, sizeof(syntax_var_ref) * ctx->var_count);
    }
    mem_free(ctx->varlist);
    mem_free(ctx->var_refs);
    ctx->varlist = vr;
    ctx->var_refs = rcp;
    ctx->var_capacity = cap;
    return 0;
}

int syntax_ctx_init(syntax_ctx *ctx)
{
    // Null pointers are what tells syntax_ctx_ensure to allocate. A context that still owns
    // buffers must be freed first, or their pointers are lost here.
    std::memset(static_cast<void *>(ctx), 0, sizeof *ctx);
    set_defaults(ctx);
    if (syntax_ctx_ensure(ctx) != 0) {
        syntax_ctx_free(ctx);
        return 950;
    }
    return 0;
}

void syntax_ctx_free(syntax_ctx *ctx)
{
    free_record(ctx->if_expr);
    free_record(ctx->exp_expr);
    mem_free(ctx->varlist);
    mem_free(ctx->var_refs);
    mem_free(ctx->work);
    // Cleared pointers and a zero capacity let the context be freed again or set up anew by
    // syntax_ctx_ensure.
    ctx->if_expr = ctx->exp_expr = nullptr;
    ctx->varlist = nullptr;
    ctx->var_refs = nullptr;
    ctx->work = nullptr;
    ctx->var_capacity = 0;
    ctx->var_count = 0;
}

void syntax_ctx_reset(syntax_ctx *ctx)
{
    set_defaults(ctx);
    // Nothing of the previous command's line is left for a command that
    // does not parse.
    ctx->has_varlist = 0;
    ctx->has_in = 0;
    // Emptying a text takes only its first byte, and a zero option_count is enough to retire the
    // old option pointers.
    ctx->in_text[0] = '\0';
    ctx->has_if = 0;
    ctx->has_weight = 0;
    ctx->weight_typed = 0;
    ctx->weight_kind = 0;
    ctx->weight_old_style = 0;
    ctx->var_count = 0;
    ctx->using_name[0] = '\0';
    ctx->option_count = 0;
    for (auto &f : ctx->option_flags) f = 0;
    ctx->first = 0;
    ctx->last = 0;
    ctx->virtual_columns = 0;
    ctx->keep_omitted = 0;
}
