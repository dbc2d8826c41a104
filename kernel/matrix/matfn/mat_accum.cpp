// matrix accum and matrix vecaccum, and the steps the four accumulation
// subcommands share; see mat_accum.h.
#include "kernel/matrix/matfn/mat_accum.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/matrix/xaccum/xaccum.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Runs matrix accum, which builds a cross-product matrix, and matrix vecaccum, which builds the
// row vector of products of the first variable with the others. Both parse through accum_prologue
// into the shared syntax context, take their own options, accumulate into the caller's work array
// and store the result under a scratch name. They then name its rows and columns and move it to
// the target last, so an earlier failure doesn't reach the target. The parse position, the matrix
// class and the sample flags are global state that these steps set and put back.
constexpr double MISS = 0x1p1023;

parse_ctx *tok() { return &interp.parse; }

// The context's columns: design columns with virtual columns, else its
// variables.
int columns_of(const syntax_ctx *ctx) { return xpx_column_count(ctx); }

// The list as typed is empty: no terms of the factor-variable list, or no
// varlist at all.
bool list_empty(const syntax_ctx *ctx)
{
    // When a factor-variable list exists it alone decides, whatever the plain variable count says.
    if (ctx->fvlist) return ctx->fvlist->n_terms == 0;
    return !ctx->has_varlist || ctx->var_count == 0;
}

// A plain path reads operated columns from temporaries holding their values.
int operated_to_temps(syntax_ctx *ctx)
{
    if (ctx->tsop_count > 0 || (ctx->fvlist && ctx->fvlist->has_tsop)) return syn_fv_tsop_temps(ctx);
    return 0;
}

void clear_results() { result_clear_all(); }

}  // namespace

// NaN, both infinities and finite values from 2^1023 up become 2^1023, so that what is stored has
// one form for a result that can't be represented.
double accum_clean(double v) { return std::isfinite(v) && v < MISS ? v : MISS; }

// Reads the target name, the "=" and the rest of the command, in that order, from the shared parse
// position. Options are only admitted here; each caller takes its own afterwards and then reports
// what is left over.
int accum_prologue(std::string *target, bool fv, bool weights)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    *target = tok_next(tok(), TOK_SEP_COMMAND);
    if (int rc = mat_name_check(target->c_str(), true)) return rc;
    if (int rc = name_check_reserved(target->c_str())) return rc;
    if (std::strcmp(tok_next(tok(), TOK_SEP_COMMAND), "=") != 0) return err_report(198);
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->varlist_existing = 1;
    ctx->fv_setting = fv ? 1 : SYNTAX_NOT_ALLOWED;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->weight_setting = weights ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    matst.matrix_class = MAT_CLASS_EST;
    const int rc = syntax_parse(tok(), ctx);
    // Put back before rc is looked at, so that a syntax error doesn't leave the estimation class
    // in force for later matrix calls.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (rc) return rc;
    if (weights && ctx->has_weight) wgt_note_assumed(ctx, WEIGHT_AW);
    // A plain varlist left out means no variables here.
    if (!fv && !ctx->has_varlist) ctx->var_count = 0;
    return 0;
}

// Names one side of a stored scratch matrix, which = 0 the rows and 1 the columns. The matrix must
// already be stored with n elements on that side, plus one when constant is set; for three columns
// and a constant the stripe has four names.
int accum_stripe(const char *scratch, int which, bool constant)
{
    syntax_ctx *ctx = &syntax_global;
    const int n = columns_of(ctx);
    ms_stripe *ms = ms_create_for_matrix(scratch, MAT_CLASS_GLOBAL, which, n + (constant ? 1 : 0));
    if (!ms) return 950;
    return syn_stripe_names(ctx, ms, nullptr, 0, n, 0, constant ? 1 : 0);
}

// Called once the stripes are complete, since the matrix becomes visible under its final name
// here.
int accum_publish(const std::string &target, const char *scratch)
{
    return mat_move(("m" + target).c_str(), (std::string("m") + scratch).c_str(), 1);
}

// ---- matrix accum ----------------------------------------------------------------------

namespace {

// An empty means and an absorb of 0 stand for options not given.
struct accum_options {
    bool noconstant = false, deviations = false, oldbuildraw = false;
    std::string means;
    int absorb = 0;
};

int accum_options_read(syntax_ctx *ctx, accum_options *o)
{
    o->noconstant = opt_switch(tok(), ctx, "noconstant", 3, 0) == 1;
    o->deviations = opt_switch(tok(), ctx, "deviations", 1, 0) == 1;
    // Starts empty, because an empty name is what later tells accum_body to make no vector of
    // means.
    char buf[130] = "";
    opt_string_arg(tok(), ctx, "means", 1, buf, sizeof buf, 1);
    o->means = buf;
    o->oldbuildraw = opt_find(tok(), ctx, "oldbuildraw", 11, false) != 0;
    // With oldbuildraw an absorb() option is left over, not allowed.
    if (!o->oldbuildraw) {
        std::vector<int32_t> vars;
        const int n = opt_varlist_arg(tok(), ctx, "absorb", 3, &vars, 0);
        if (n > 1) return err_report(103);
        if (n == 1) o->absorb = vars[0];
    }
    // Has to follow every option reader above: an option not yet taken would count as left over.
    if (int rc = opt_report_leftover(tok(), ctx)) return rc;
    if (!o->means.empty())
        if (int rc = mat_name_check(o->means.c_str(), true)) return rc;
    // With neither variables nor a constant the matrix would have no rows.
    if (o->noconstant && list_empty(ctx)) return err_report(198);
    return 0;
}

// work is used as an array with matsize elements per row: work[0] holds N, the rest of row 0 the
// column sums, and rows and columns from 1 the cross products. The steps depend on that layout,
// with the constant added as the last row and column k.
int accum_body(double *work)
{
    syntax_ctx *ctx = &syntax_global;
    std::string target;
    if (int rc = accum_prologue(&target, true, true)) return rc;
    accum_options o;
    if (int rc = accum_options_read(ctx, &o)) return rc;
    if (!ctx->fvlist || ctx->fvlist->state < 2) return err_report(172);
    if (int rc = syn_vars_from_fvlist(ctx, ctx->fvlist)) return rc;

    xaccum_opts opts{};
    opts.show_obs = 1;
    opts.deviations = o.deviations;
    opts.oldbuildraw = o.oldbuildraw;
    opts.constant = 1;
    opts.first_col_mode = 1;
    opts.absorb_var = o.absorb;
    // Any sample is accepted where the accumulation leaves the flag set
    // (importance weights without deviations); there an empty sample still
    // builds the matrix.
    touse.touse_nocheck = 1;
    const int rc_acc = xpx_accum(ctx, &opts, work);
    // Read between the accumulation, which may clear the flag, and the reset on the next line.
    // Only a flag that is still set lets return code 2000 pass below.
    const bool tolerant = touse.touse_nocheck != 0;
    touse.touse_nocheck = 0;
    if (rc_acc && !(tolerant && rc_acc == 2000)) return rc_acc;

    const int64_t ms = ksettings.matsize;
    const int ncols = columns_of(ctx);
    const bool cons = !o.noconstant;
    const int k = ncols + (cons ? 1 : 0);
    // A copy is needed because the means are later computed over row 0, and work[0] is the first
    // element replaced.
    const double N = work[0];
    // The constant is a column of ones: its sum and its square sum are N, and its product with
    // column j is that column's sum. For x = 1, 2, 3 without weights the rows become (14, 6) and
    // (6, 3).
    if (cons) {
        work[0 * ms + k] = N;
        work[k * ms + k] = N;
        for (int j = 1; j < k; ++j) {
            work[k * ms + j] = work[j];
            work[j * ms + k] = work[j];
        }
    }
    // Only the lower triangle is made clean, the part that goes with storing the matrix as
    // symmetric.
    for (int i = 1; i <= k; ++i)
        for (int j = 1; j <= i; ++j) work[i * ms + j] = accum_clean(work[i * ms + j]);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_store(MAT_SCRATCH1, MAT_SYMMETRIC, work, ms, 1, k, 1, k)) return 950;
    clear_results();
    legacy_result_set(1, N);
    ret_set_scalar("N", N, RESULT_VISIBLE);
    const bool means = !o.means.empty();
    if (means) {
        // Done in row 0 after the matrix itself has been stored, so nothing still needed is lost.
        // A tolerated empty sample has N = 0 and gets means of 0 instead of a division by zero.
        // For x = 1, 2, 3 the elements from 1 on are 6 / 3 = 2 and, for the constant, 3 / 3 = 1.
        for (int j = 0; j <= k; ++j) work[j] = N == 0.0 ? 0.0 : accum_clean(work[j] / N);
        matst.matrix_class = MAT_CLASS_GLOBAL;
        if (!mat_store(MAT_SCRATCH2, MAT_FULL, work, ms, 0, 0, 1, k)) return 950;
    }
    if (int rc = accum_stripe(MAT_SCRATCH1, 0, cons)) return rc;
    if (int rc = accum_stripe(MAT_SCRATCH1, 1, cons)) return rc;
    if (means) {
        if (int rc = accum_stripe(MAT_SCRATCH2, 1, cons)) return rc;
        // The means form one row, which takes the name _cons, while its columns carry the same
        // names as the matrix.
        ms_stripe *rs = ms_create_for_matrix(MAT_SCRATCH2, MAT_CLASS_GLOBAL, 0, 1);
        if (!rs) return 950;
        if (int rc = ms_append(rs, nullptr, 0, "", "_cons")) return rc;
    }
    if (int rc = accum_publish(target, MAT_SCRATCH1)) return rc;
    if (means)
        if (int rc = accum_publish(o.means, MAT_SCRATCH2)) return rc;
    // opts carries results back as well as settings in: k_absorb is read from it after the
    // accumulation.
    if (o.absorb) ret_set_scalar("k_absorb", static_cast<double>(opts.k_absorb), RESULT_VISIBLE);
    // A Break noticed here returns 1 although the matrices are already in place.
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

}  // namespace

// The body has many early returns, so the sample flag and the matrix class are reset here for all
// of them.
int mat_accum_cmd(double *work)
{
    const int rc = accum_body(work);
    touse.touse_nocheck = 0;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}

// ---- matrix vecaccum --------------------------------------------------------------------

namespace {

// Leaves in v, counted from 0, the products of the first column with each other column, then its
// own sum when there is a constant. For y = (1, 2) and x = (3, 4) without weights, v is (11, 3).
int vecaccum_body(double *v)
{
    syntax_ctx *ctx = &syntax_global;
    std::string target;
    if (int rc = accum_prologue(&target, true, true)) return rc;
    const bool noconstant = opt_switch(tok(), ctx, "noconstant", 3, 0) == 1;
    const bool oldbuildraw = opt_find(tok(), ctx, "oldbuildraw", 11, false) != 0;
    const bool anysumok = opt_find(tok(), ctx, "anysumok", 8, false) != 0;
    if (int rc = opt_report_leftover(tok(), ctx)) return rc;
    const bool empty = list_empty(ctx);
    const int nvars = empty ? 0 : ctx->var_count;
    // An early test on the variables as listed; it is repeated after expansion, when factor
    // variables can have become more columns.
    if (ksettings.matsize < nvars) return err_report(908);
    // The first term is the dependent variable, so a single term without a constant would leave a
    // vector of no elements.
    if (noconstant && (empty || (ctx->fvlist && ctx->fvlist->n_terms < 2))) return err_report(198);
    if (empty) return err_report(102);
    if (!ctx->fvlist || ctx->fvlist->state < 2) return err_report(172);
    if (int rc = syn_vars_from_fvlist(ctx, ctx->fvlist)) return rc;
    if (int rc = fvlist_check_depvars(ctx->fvlist, false, nullptr, 1)) return rc;
    // Settled before the temporaries are made, while fused below asks the same question after
    // them. The two answers are therefore kept apart.
    const bool engine = !oldbuildraw && xpx_list_has_operators(ctx);
    // Both paths read operated columns from temporaries holding their values
    // (the marker then leaves out the observations whose lag is missing).
    if (int rc = operated_to_temps(ctx)) return rc;
    clear_results();
    // The sums of a plain list are taken while the sample is marked, so
    // that the data are read once; they are used when the marking handed
    // over every observation and the columns are still those summed.
    vecaccum_pass pass;
    touse_run_sink sink{vecaccum_pass::take_run, &pass, 0};
    const bool fused = !xpx_list_has_operators(ctx);
    // Starts the sums in v before the marking begins, because the sink feeds observations to pass
    // while touse_mark_sink runs.
    if (fused) pass.start(ctx, ctx->var_count, !noconstant, v);
    const uint8_t saved = touse.touse_nocheck;
    touse.touse_nocheck = anysumok ? 1 : 0;
    int rc = touse_mark_sink(ctx, 0, 3, 0, 0, 0, fused ? &sink : nullptr);
    // The earlier value is restored before rc is tested, so that a failed marking doesn't leave
    // the anysumok setting behind.
    touse.touse_nocheck = saved;
    if (rc) return rc;
    // Follows the marking because it works with the sample and weight variables that the marking
    // sets.
    if ((rc = syn_fv_expand(ctx, touse.touse_var, touse.touse_weight_var, false))) return rc;
    const int ncols = columns_of(ctx);
    const bool cons = !noconstant;
    // The dependent variable is a column but not an element of the result, hence the minus 1.
    // Three columns and a constant give k = 3.
    const int k = ncols - 1 + (cons ? 1 : 0);
    if (k > ksettings.matsize) return err_report(908);

    int64_t count = 0;
    double sumw = 0.0;
    const bool aw = ctx->has_weight && ctx->weight_kind == WEIGHT_AW;
    if (engine) {
        xaccum_opts opts{};
        opts.first_col_mode = 1;
        opts.constant = cons;
        opts.fv_getter = 1;
        opts.marker_var = touse.touse_var;
        if (ctx->has_weight) {
            opts.wgt_kind = ctx->weight_kind;
            opts.wgt_var = touse.touse_weight_var;
        }
        xacc.value = syn_value;
        fvcol_list *list = syn_column_list(ctx, 0);
        xaccum_plan *plan = list ? xaccum_plan_create(&opts, list, 0) : nullptr;
        // A list or a plan that can't be made gives 909. The code is kept in rc rather than
        // returned at once, so that the two frees below are reached on this path too.
        if (!list || !plan) rc = err_report(909);
        else rc = syn_accum_matrix(ctx, &opts, list, plan, v);
        xaccum_plan_free(plan);
        fvcol_list_free(list);
        if (rc) return rc;
        count = ctx->obs_count;
        sumw = ctx->has_weight ? opts.sum_w : static_cast<double>(count);
    } else {
        // The sums taken during marking count only if all three conditions hold; otherwise
        // vecaccum_sums reads the data again and supplies v, count and sumw itself.
        if (fused && sink.covered && pass.same_columns(ctx, ncols)) {
            count = pass.n;
            sumw = pass.W;
        } else if ((rc = vecaccum_sums(ctx, ncols, cons, v, &count, &sumw))) {
            return rc;
        }
        // Rescales analytic weights to add up to the number of observations. Weights 1 and 3 give
        // sumw = 4 and count = 2, so scale is 2 and the weights act as 0.5 and 1.5. The test on
        // sumw keeps an empty sample from being divided by zero.
        if (aw && sumw > 0.0) {
            const double scale = sumw / static_cast<double>(count);
            for (int j = 0; j < k; ++j) v[j] /= scale;
        }
        if (!ctx->has_weight) sumw = static_cast<double>(count);
    }
    // Analytic weights and no weights report the number of observations, the other kinds the sum
    // of the weights. Weights 1 and 3 give N = 2 as analytic weights and N = 4 as frequency
    // weights, with sum_w = 4 in both cases.
    const double N = ctx->has_weight && !aw ? sumw : static_cast<double>(count);
    for (int j = 0; j < k; ++j) v[j] = accum_clean(v[j]);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // The vector starts at element 0 of v, unlike the work array of matrix accum, whose element 0
    // is N.
    if (!mat_store(MAT_SCRATCH1, MAT_FULL, v, k, 0, 0, 0, k - 1)) return 950;
    legacy_result_set(1, N);
    ret_set_scalar("N", N, RESULT_VISIBLE);
    legacy_result_set(2, sumw);
    ret_set_scalar("sum_w", sumw, RESULT_VISIBLE);
    ms_stripe *rs = ms_create_for_matrix(MAT_SCRATCH1, MAT_CLASS_GLOBAL, 0, 1);
    if (!rs) return 950;
    // Column 0, the dependent variable, names the single row. The columns from 1 up to but not
    // including ncols name the elements, followed by the constant if there is one.
    if ((rc = syn_stripe_names(ctx, rs, nullptr, 0, 1, 0, 0))) return rc;
    ms_stripe *cs = ms_create_for_matrix(MAT_SCRATCH1, MAT_CLASS_GLOBAL, 1, k);
    if (!cs) return 950;
    if ((rc = syn_stripe_names(ctx, cs, nullptr, 1, ncols, 0, cons ? 1 : 0))) return rc;
    if ((rc = accum_publish(target, MAT_SCRATCH1))) return rc;
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

}  // namespace

// Only the matrix class needs resetting here, since the body puts the sample flag back itself.
int mat_vecaccum_cmd(double *work)
{
    const int rc = vecaccum_body(work);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}
