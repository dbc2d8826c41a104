// The by-replay record of the standard-syntax parser: the first by-group's
// parse is saved as the named object "symbol" (kind 3, attribute n, the
// number of variables of the varlist) and put back for every later group,
// so a command under by parses and compiles its line only once.
//
// Payload, in this order:
//   i32 m and m i32 entries: the varlist's group starts (group_start[0..g])
//   n i32 variable numbers
//   n 16-byte per-variable records (operator pointer and variable)
//   2 flag bytes (varlist given, if given) and the compiled if-condition
//   2 flag bytes (=exp or weight given, weight kind) and the compiled =exp
//   i32 option count and the 2,048-byte block of option pointers
// which is 20 n + 4 m + 2 sizeof(compiled_expr) + 2,060 bytes. The operator and option pointers
// point into the same global context and command line that the later
// groups use, so they stay valid while the loop runs.
#include <cstring>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

constexpr int NOBJ_KIND_SYMBOL = 3;
constexpr size_t OPTION_BLOCK = sizeof(char *) * SYNTAX_OPTION_MAX;

static_assert(sizeof(syntax_var_ref) == 16, "per-variable records are 16 bytes");
static_assert(OPTION_BLOCK == 2048, "the parse-state block is 2,048 bytes");

size_t record_size(int32_t n, int32_t m)
{
    return sizeof(int32_t) * (1 + static_cast<size_t>(m)) + (sizeof(int32_t) + sizeof(syntax_var_ref)) * n + 2 +
           sizeof(compiled_expr) + 2 + sizeof(compiled_expr) + sizeof(int32_t) + OPTION_BLOCK;
}

}  // namespace

int syntax_save_by(syntax_ctx *ctx)
{
    nobj_free(nobj_find("symbol", NOBJ_KIND_SYMBOL, nullptr));
    const int32_t n = ctx->var_count;
    const int32_t m = ctx->group_count + 1;
    auto *p = static_cast<unsigned char *>(nobj_alloc("symbol", NOBJ_KIND_SYMBOL, n, record_size(n, m)));
    if (!p) return err_report(950);
    auto put = [&p](const void *src, size_t len) {
        std::memcpy(p, src, len);
        p += len;
    };
    put(&m, sizeof m);
    put(ctx->group_start, sizeof(int32_t) * m);
    put(ctx->varlist, sizeof(int32_t) * n);
    put(ctx->var_refs, sizeof(syntax_var_ref) * n);
    put(&ctx->has_varlist, 1);
    put(&ctx->has_if, 1);
    put(ctx->if_expr, sizeof(compiled_expr));
    put(&ctx->has_weight, 1);
    put(&ctx->weight_typed, 1);
    put(ctx->exp_expr, sizeof(compiled_expr));
    put(&ctx->option_count, sizeof(int32_t));
    put(ctx->options, OPTION_BLOCK);
    return 0;
}

void syntax_restore_by(syntax_ctx *ctx)
{
    // A factor-variable list waits in slot 19 under the name "varlist".
    ctx->fvlist = ctx->fv_setting == 1 ? static_cast<fvlist *>(nobj_find_payload("varlist", FVK_TOC + FV_SLOT_BY)) : nullptr;
    int32_t n = 0;
    auto *p = static_cast<const unsigned char *>(nobj_find("symbol", NOBJ_KIND_SYMBOL, &n));
    if (!p) {
        // No first-group parse: the group gets an empty one.
        ctx->group_count = 0;
        ctx->group_start[0] = 0;
        ctx->var_count = 0;
        ctx->option_count = 0;
        ctx->has_varlist = 0;
        ctx->has_if = 0;
        ctx->has_weight = 0;
        return;
    }
    auto get = [&p](void *dst, size_t len) {
        std::memcpy(dst, p, len);
        p += len;
    };
    int32_t m = 0;
    get(&m, sizeof m);
    get(ctx->group_start, sizeof(int32_t) * m);
    ctx->group_count = m - 1;
    ctx->var_count = n;
    get(ctx->varlist, sizeof(int32_t) * n);
    get(ctx->var_refs, sizeof(syntax_var_ref) * n);
    get(&ctx->has_varlist, 1);
    get(&ctx->has_if, 1);
    // The saved programs are the first group's compile into this same
    // context, so the bytes put back own exactly what they owned then.
    get(ctx->if_expr, sizeof(compiled_expr));
    get(&ctx->has_weight, 1);
    get(&ctx->weight_typed, 1);
    ctx->weight_kind = ctx->weight_typed;
    get(ctx->exp_expr, sizeof(compiled_expr));
    get(&ctx->option_count, sizeof(int32_t));
    get(ctx->options, OPTION_BLOCK);
}
