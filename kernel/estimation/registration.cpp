#include "kernel/estimation/registration.h"

#include "kernel/data/data_hooks.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/results/esample_drop.h"
#include "kernel/estimation/results/est_hold.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/estimation/ml/ml_mlout.h"
#include "kernel/estimation/regress/reg_sweep.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/estimation/wald/cns_cmds.h"
#include "kernel/matrix/matrix_hooks.h"
#include "kernel/estimation/results/coef_ref.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/expr/expr_services.h"
#include "kernel/estimation/results/estimates_cmd.h"
#include "kernel/estimation/results/return_hold.h"
#include "kernel/interp/flow/run_hooks.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/startup_levels.h"
#include "kernel/programs/programs_hooks.h"
#include <cstdio>
#include <string>

namespace {

void rng_stream(uint16_t stream)
{
    mt64s_streams.stream = stream;
}

int start_rng_note(startup_run &)
{
    if (!ksettings.banner || ksettings.rng_kind != 4)
        return 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d;", mt64s_streams.stream);
    startup_paragraph_note(std::string("Random number generator set to {cmd:mt64s} and\n"
                                       "random number stream set to\n") +
                           buf + "\nsee {help set_rngstream:help set_rngstream}.");
    return 0;
}

// The factor design's H matrix: the cross products inverted by the
// regression sweep, then the hypothesis product.
int design_hypothesis(syntax_ctx *ctx, double *block, int b, int constant)
{
    if (int rc = reg_invert_xpx(ctx, 1, block, 0, 1, b, constant, -1, 1)) return rc;
    return anova_lh_product(b, block);
}

}  // namespace

void estimation_register()
{
    matrix_hook.eret_post = eret_post_cmd;
    matrix_hook.eret_repost = eret_repost_cmd;
    matrix_hook.dispcns = mat_dispcns_cmd;
    matrix_hook.makecns = mat_makecns_cmd;
    matrix_hook.ml_coef_table = ml_coef_table;
    matrix_hook.row_stub = est_print_row_stub;
    matrix_hook.design_hypothesis = design_hypothesis;
    data_hook.esample_var_drop = esample_var_drop;
    data_hook.discard_est_holds = [] {
        for (int slot = 0; slot < EST_HOLD_SLOTS; ++slot) est_hold_drop(slot);
    };
    data_hook.discard_est_hold_file = [] {
        const char *held = est_hold_basename();
        if (held && held[0]) est_result_file_delete(held);
    };
    programs_hook.scalar_get_num = scalar_get_num;
    programs_hook.scalar_define_num = scalar_define_num;
    startup_switch_hook.rng_stream = rng_stream;
    startup_pieces[START_RNG_NOTE] = start_rng_note;
    expr_services.coef_equation = coef_equation_index;
    expr_services.coef_lookup = expr_matrix_temp;
    expr_services.scalar_value = scalar_get_strval;
    run_hook.estimates_enter = estimates_frame_enter;
    run_hook.estimates_leave = estimates_frame_leave;
    run_hook.return_holds_free = ret_holds_free_temporary;
}
