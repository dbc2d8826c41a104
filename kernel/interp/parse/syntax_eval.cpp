// The evaluation entries that take a syntax context (declared with the
// other entries in kernel/expr/vm/expr_eval.h): they read the context's in
// range, which the expression area below the parser cannot see.
#include "kernel/expr/vm/expr_eval.h"

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval_window.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr double MISS = 0x1p1023;

inline void fill_command_window(syntax_ctx *sc, compiled_expr *e)
{
    expr_eval_fill_window(e, sc != nullptr, sc ? sc->first : 0, sc ? sc->last : 0);
}

}  // namespace

int expr_eval_obs_rc(syntax_ctx *sc, compiled_expr *e, int64_t obs, double *number_out)
{
    if (e->stop_code) {
        *number_out = e->stop_gives_zero ? 0.0 : MISS;
        return static_cast<int>(e->stop_code);
    }
    fill_command_window(sc, e);
    double x = MISS;
    expr_run(e, obs, &x, nullptr);
    *number_out = expr_eval_clean(x);
    return static_cast<int>(e->stop_code);
}

double expr_eval_obs(syntax_ctx *sc, compiled_expr *e, int64_t obs)
{
    fill_command_window(sc, e);
    double x = MISS;
    expr_run(e, obs, &x, nullptr);
    return expr_eval_clean(x);
}

void expr_eval_window(syntax_ctx *sc, compiled_expr *e) { fill_command_window(sc, e); }

int expr_eval_obs_range(syntax_ctx *sc, compiled_expr *e, int64_t first, int64_t last, double *out,
                        int threads)
{
    return expr_eval_obs_range_in(sc != nullptr, sc ? sc->first : 0, sc ? sc->last : 0, e, first, last, out,
                                  threads);
}
