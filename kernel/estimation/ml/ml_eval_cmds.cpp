// The evaluator commands mleval and mlsum.
//
//   mleval newvar = vecname [, eq(#) scalar]
//       the linear predictor x*b of equation # (plus its offset or the log
//       of its exposure, plus the scalar ML_delta# names) as a new double
//       variable over the ml sample, "." elsewhere; with scalar, the
//       constant of a constant-only equation as the global scalar newvar.
//   mlsum scalarname = exp [if] [, noweight]
//       the sum of exp over the ml sample, times the ML_w weight unless
//       noweight, with compensated summation; "." when a term is missing.
#include "kernel/estimation/commands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/ml_env.h"
#include "kernel/estimation/ml/ml_threads.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/break_poll.h"


namespace {

// Evaluates an equation's linear predictor into a new double variable, or sums an expression over
// the ml sample into a global scalar. mleval resolves columns, coefficients, offset or exposure
// and perturbation into one predictor, which a serial or a threaded loop applies observation by
// observation. mlsum first tries a threaded form over a list of the sample observations and scans
// the data serially when that form declines. Both rely on shared interpreter state: the syntax
// context, the matrix class and par.threads, which a declined split puts back to par_processors().
// The loops treat a value that fails x < MISS, NaN included, as missing.
constexpr double MISS = 0x1p1023;

// ---- mleval --------------------------------------------------------------------------------

struct predictor {
    syntax_ctx *ctx;
    ml_columns cols;
    std::vector<uint8_t> is_cons;
    const double *b;        // the equation's coefficients (b[f..])
    // Variable numbers. 0 in offset or exposure means the equation has none, and exposure is
    // looked at only when offset is 0.
    int sample_var, offset, exposure, target;
    double delta;
};

// Gives MISS outside the sample or when any input is missing. With x = (2, 3), a constant as third
// column and b = (0.5, 1, 4), xb is 1 + 3 + 4 = 8; an exposure of 1 then adds log(1) = 0.
double predictor_at(const predictor &p, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    if (dsa_get_byte(s, p.sample_var, static_cast<uint64_t>(obs)) == 0) return MISS;
    double xb = 0.0;
    for (int j = 0; j < p.cols.count; ++j) {
        if (p.is_cons[j]) {
            xb += p.b[j];
            continue;
        }
        const double x = p.cols.value(j, obs);
        // The negated test also catches NaN, which x >= MISS would let through.
        if (!(x < MISS)) return MISS;
        xb += x * p.b[j];
    }
    if (p.offset) {
        const double o = ml_weight_value(p.offset, obs);
        if (!(o < MISS)) return MISS;
        xb += o;
    } else if (p.exposure) {
        const double e = ml_weight_value(p.exposure, obs);
        // The log needs a positive exposure, so zero or less gives missing rather than -inf or
        // NaN.
        if (!(e < MISS) || e <= 0.0) return MISS;
        xb += std::log(e);
    }
    if (p.delta != 0.0 && xb < MISS) xb += p.delta;
    return xb;
}

// Returns 1 on Break, when the observations up to the current one are already written.
int mleval_kernel(const predictor &p, int64_t N)
{
    dsa_store *s = dsa_sys.cur;
    for (int64_t i = 1; i <= N; ++i) {
        dsa_put_double(s, p.target, static_cast<uint64_t>(i), predictor_at(p, i));
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
    }
    return 0;
}

// Thread t writes observations t*c+1 .. min(N, (t+1)*c).
void mleval_par_body(const predictor &p, int64_t N, int64_t c, int t, int32_t *poll_counter)
{
    dsa_store *s = dsa_sys.cur;
    // With N = 10 and c = 4, thread 0 takes 1..4, thread 1 takes 5..8 and thread 2 takes 9..10.
    // The ranges never overlap, so no two threads write the same observation; a thread past the
    // end gets lo > hi and does nothing.
    const int64_t lo = t * c + 1, hi = std::min(N, (t + 1) * c);
    for (int64_t i = lo; i <= hi; ++i) {
        // Only thread 0 touches the counter, so a plain int32_t is enough. The other threads just
        // read interp.break_flag, and after Break the remaining iterations run out without
        // writing.
        if (t == 0) win_poll_counter(poll_counter, winpoll.pollrate[0]);
        if (interp.break_flag) continue;
        dsa_put_double(s, p.target, static_cast<uint64_t>(i), predictor_at(p, i));
    }
}

int mleval_kernel_par(const predictor &p, int64_t N)
{
    int64_t c = 0;
    bool parallel = false;
    par_partition(N, par_thresholds.MIN_ML, &c, &parallel);
    const int T = par.threads;
    if (!parallel || T <= 1) {
        // par_partition leaves its thread count in par.threads, so a declined split restores the
        // full count before going serial.
        par.threads = par_processors();
        return mleval_kernel(p, N);
    }
    int32_t poll_counter = 0;
    ml_run_threads(T, [&](int t) { mleval_par_body(p, N, c, t, &poll_counter); });
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

// Names, options, vector, equation, sample and regressors are resolved before the new variable is
// added, so a mistake in any of them returns before that step.
int mleval_run(syntax_ctx *ctx, bool *created)
{
    parse_ctx *tok = &interp.parse;
    std::string newvar, vecname;
    if (int rc = ml_name_token(tok, &newvar)) return rc;
    if (std::string(tok_next(tok, TOK_SEP_COMMAND)) != "=") return err_report(198);
    if (int rc = ml_name_token(tok, &vecname)) return rc;
    // The part "newvar = vecname" has been consumed token by token above, so the standard parser
    // sees only what follows it, where nothing but options may appear.
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, ctx)) return rc;
    const int eq = opt_int_arg(tok, ctx, "equation", 2, 1);
    const bool scalar = opt_switch(tok, ctx, "scalar", 3, 0) == 1;
    if (int rc = opt_report_leftover(tok, ctx)) return rc;
    // 2. The equation and its macros' suffix.
    if (int rc = ml_eq_check(eq)) return rc;
    const std::string eqtext = ml_eq_text(eq);
    // 3. The parameter vector.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    if (!mat_lookup(vecname.c_str(), &h) || !h.payload) {
        err_print("vector " + vecname + " not found\n");
        return 111;
    }
    // 4, 5, 6. Parameters, offset or exposure, perturbation.
    int f = 0, l = 0;
    // f and l bound the equation's entries in the vector, zero-based with l exclusive: f = 2 and l
    // = 5 select entries 2, 3 and 4, which makes K = 3 below.
    if (int rc = ml_eq_params(eqtext.c_str(), &f, &l, h.cols)) return rc;
    int offset = 0, exposure = 0;
    if (int rc = ml_offset_vars(eqtext.c_str(), &offset, &exposure)) return rc;
    double delta = 0.0;
    // The macro holds the name of a scalar, not a number. An unset or empty macro, or a scalar
    // that cannot be read, means no perturbation.
    if (const char *d = mac_value(("ML_delta" + eqtext).c_str()); d && *d)
        if (scalar_get_num(d, &delta, false) != 0) delta = 0.0;
    // 7. A constant-only equation as a scalar.
    if (scalar) {
        // A single number can stand for the equation only if it has nothing but a constant, which
        // a leading 1 in ML_ip# signals, and no offset that varies by observation.
        const char *ip = mac_value(("ML_ip" + eqtext).c_str());
        if (!(ip && ip[0] == '1')) {
            err_print("mleval, scalar: eq(" + eqtext + ") not constant\n");
            return 198;
        }
        if (offset || exposure) {
            err_print("mleval, scalar: eq(" + eqtext + ") may not have offset\n");
            return 198;
        }
        // Entry f is the constant itself. This path ends before the sample is looked up and adds
        // no variable.
        return scalar_define_num(newvar.c_str(), mat_el(&h, 0, f) + delta);
    }
    // 8. The sample and the regressors from the vector's stripe.
    int svar = 0;
    if (int rc = ml_sample_var(&svar)) return rc;
    // The context's list is emptied first so that the equation's regressors become columns 0..K-1,
    // the range p.cols.open reads and b is aligned with.
    ctx->var_count = 0;
    if (int rc = ml_eq_vars_from_stripe(ctx, vecname.c_str(), eq, f, l)) return rc;
    // 9. The new variable.
    if (int rc = varname_check_new(newvar.c_str(), ST_DOUBLE)) return rc;
    *created = true;
    // The variable just added is the last one, so its number equals the variable count K.
    const int target = static_cast<int>(dsa_sys.mirror.K);
    // 10. The coefficients in a dense row, then the loop.
    std::vector<double> buf;
    try {
        // The length is matsize because that is the limit given to mat_copy_out. The buffer must
        // outlive p, whose b points into it at the equation's first coefficient.
        buf.assign(static_cast<size_t>(ksettings.matsize), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (mat_copy_out(vecname.c_str(), buf.data(), ksettings.matsize)) return err_report(908);
    predictor p;
    p.ctx = ctx;
    const int K = l - f;
    p.cols.open(ctx, 0, K);
    p.is_cons.assign(static_cast<size_t>(K), 0);
    // Settled once per column here, so that predictor_at adds a constant's coefficient without a
    // lookup for every observation.
    for (int j = 0; j < K; ++j) p.is_cons[j] = ml_column_is_constant(ctx, j) ? 1 : 0;
    p.b = buf.data() + f;
    p.sample_var = svar;
    p.offset = offset;
    p.exposure = exposure;
    p.target = target;
    p.delta = delta;
    const int64_t N = static_cast<int64_t>(dsa_nobs(dsa_sys.cur));
    int rc = 0;
    if (N > 0) rc = par_processors() != 1 ? mleval_kernel_par(p, N) : mleval_kernel(p, N);
    // Called after Break as well, since part of the variable has been written by then.
    data_changed_var(target);
    // Only a complete run raises committed_vars to include the new variable; Break or an error
    // leaves it as it was.
    if (rc == 0) interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    return rc;
}

// ---- mlsum -------------------------------------------------------------------------------------

int define_sum(const char *name, double total, bool failed)
{
    // An overflowed sum is stored as missing, as is one whose expression stopped during
    // evaluation.
    if (failed || !std::isfinite(total)) return scalar_define_num(name, MISS);
    return scalar_define_num(name, total);
}

int weight_rule_message()
{
    err_print("mlsum must be over entire estimation sample when weights\n");
    err_print("are specified\n");
    return 499;
}

// The shared flags of the parallel regions, each set only from 0 to 1.
struct mlsum_flags {
    // The flags only let threads quit early, so relaxed reads in the loops suffice: a late view
    // costs some extra evaluations but cannot change the result, which is decided after the
    // threads finish.
    std::atomic<bool> excluded{false};
    std::atomic<bool> missing{false};
};

void mlsum_if_check_body(syntax_ctx *ctx, compiled_expr *ifx, const std::vector<int64_t> &list, int64_t c, int t,
                         mlsum_flags *flags, uint8_t *failed)
{
    // Evaluation records state such as stop_code in the compiled expression, so each thread works
    // on its own copy.
    compiled_expr *mine = expr_thread_copy(ifx);
    if (!mine) {
        failed[t] = 1;
        return;
    }
    const int64_t n = static_cast<int64_t>(list.size());
    // Positions in the list are zero-based and hi is exclusive: with n = 10 and c = 4, thread 2
    // covers positions 8 and 9.
    const int64_t lo = t * c, hi = std::min(n, lo + c);
    for (int64_t p = lo; p < hi; ++p) {
        if (flags->excluded.load(std::memory_order_relaxed)) break;
        if (expr_eval_obs(ctx, mine, list[p]) == 0.0) flags->excluded.store(true);
    }
    expr_thread_copy_free(mine);
}

void mlsum_par_body(syntax_ctx *ctx, compiled_expr *ex, compiled_expr *ifx, int wvar,
                    const std::vector<int64_t> &list, int64_t c, int t, mlsum_flags *flags, neumaier_sum *slot,
                    uint8_t *failed)
{
    compiled_expr *me = expr_thread_copy(ex);
    compiled_expr *mi = ifx ? expr_thread_copy(ifx) : nullptr;
    if (!me || (ifx && !mi)) {
        // Code 1 means no private copy could be had and becomes error 909; code 2, set after the
        // loop, means the expression stopped and turns the total into missing.
        failed[t] = 1;
        expr_thread_copy_free(me);
        expr_thread_copy_free(mi);
        return;
    }
    const int64_t n = static_cast<int64_t>(list.size());
    const int64_t lo = t * c, hi = std::min(n, lo + c);
    neumaier_sum sum;
    for (int64_t p = lo; p < hi; ++p) {
        if (flags->missing.load(std::memory_order_relaxed)) break;
        const int64_t i = list[p];
        if (mi && expr_eval_obs(ctx, mi, i) == 0.0) continue;
        double e = expr_eval_obs(ctx, me, i);
        // The weight is read only for a term that is not missing. A product that overflows fails
        // the next test and counts as missing too.
        if (e < MISS && wvar) {
            const double w = ml_weight_value(wvar, i);
            e = w < MISS ? e * w : MISS;
        }
        if (!(e < MISS)) {
            flags->missing.store(true);
            break;
        }
        sum.add(e);
    }
    if (me->stop_code) failed[t] = 2;
    slot[t] = sum;
    expr_thread_copy_free(me);
    expr_thread_copy_free(mi);
}

// The parallel form; false when it does not apply (the serial form runs).
bool mlsum_run_par(syntax_ctx *ctx, const std::string &name, int svar, int wvar, bool weight_rule, int *rc)
{
    compiled_expr *ifx = ctx->has_if ? ctx->if_expr : nullptr;
    compiled_expr *ex = ctx->exp_expr;
    // A true return means *rc is final, even for an error. False is returned only before has_if is
    // changed or the scalar defined, so the serial form can start afresh.
    if (ifx && !ifx->parallel_safe) return false;
    std::vector<int64_t> list;
    if ((*rc = ml_sample_list(svar, &list))) return true;
    const int64_t n = static_cast<int64_t>(list.size());
    int64_t c = 0;
    bool parallel = false;
    // The caller tested the number of observations in the data; the split itself is decided on the
    // sample size, which may be too small to be worth threads.
    par_partition(n, par_thresholds.MIN_ML, &c, &parallel);
    const int T = par.threads;
    if (!parallel || T <= 1) {
        par.threads = par_processors();
        return false;
    }
    mlsum_flags flags;
    std::vector<uint8_t> failed(static_cast<size_t>(T), 0);
    if (weight_rule) {
        ml_run_threads(T, [&](int t) { mlsum_if_check_body(ctx, ifx, list, c, t, &flags, failed.data()); });
        for (uint8_t f : failed)
            if (f) {
                *rc = err_report(909);
                return true;
            }
        if (flags.excluded) {
            *rc = weight_rule_message();
            return true;
        }
        // The check found the condition true for the whole sample, so it is dropped rather than
        // evaluated again for each term.
        ifx = nullptr;
        ctx->has_if = 0;
    }
    // An expression that threads may not share is summed here alone, still using the list and the
    // condition check already done.
    if (!ex->parallel_safe) {
        // The sum itself on this thread, over the list.
        neumaier_sum sum;
        for (int64_t p = 0; p < n; ++p) {
            const int64_t i = list[p];
            if (ifx && expr_eval_obs(ctx, ifx, i) == 0.0) continue;
            double e = expr_eval_obs(ctx, ex, i);
            if (e < MISS && wvar) {
                const double w = ml_weight_value(wvar, i);
                e = w < MISS ? e * w : MISS;
            }
            if (!(e < MISS)) {
                *rc = scalar_define_num(name.c_str(), MISS);
                return true;
            }
            sum.add(e);
        }
        *rc = define_sum(name.c_str(), sum.value(), ex->stop_code != 0);
        return true;
    }
    std::vector<neumaier_sum> slots(static_cast<size_t>(T));
    // failed and flags can be reused after the condition check, because any nonzero entry there
    // has already returned and missing has not been touched.
    ml_run_threads(T, [&](int t) { mlsum_par_body(ctx, ex, ifx, wvar, list, c, t, &flags, slots.data(), failed.data()); });
    bool eval_error = false;
    for (uint8_t f : failed) {
        if (f == 1) {
            *rc = err_report(909);
            return true;
        }
        if (f == 2) eval_error = true;
    }
    if (flags.missing) {
        *rc = scalar_define_num(name.c_str(), MISS);
        return true;
    }
    neumaier_sum total;
    // Partial sums are combined in thread order, so the total does not depend on which thread
    // finished first.
    for (int t = 0; t < T; ++t) total.add(slots[static_cast<size_t>(t)]);
    *rc = define_sum(name.c_str(), total.value(), eval_error || ex->stop_code != 0);
    return true;
}

int mlsum_run(syntax_ctx *ctx)
{
    parse_ctx *tok = &interp.parse;
    std::string name;
    if (int rc = ml_name_token(tok, &name)) return rc;
    ml_syntax_elements(ctx, SYNTAX_NOT_ALLOWED, SYNTAX_REQUIRED);
    if (int rc = syntax_parse(tok, ctx)) return rc;
    const bool weight = opt_switch(tok, ctx, "weight", 3, 1) == 1;
    if (int rc = opt_report_leftover(tok, ctx)) return rc;
    int svar = 0, wvar = 0;
    if (int rc = ml_sample_var(&svar)) return rc;
    if (weight)
        if (int rc = ml_weight_var(&wvar)) return rc;
    compiled_expr *ex = ctx->exp_expr;
    // Cleared because the end of the run reads it to tell whether any evaluation failed.
    ex->stop_code = 0;
    const char *wtyp = mac_value("ML_wtyp");
    // The rule applies only when weighting is on, an if condition is given and ML_wtyp is
    // nonempty.
    const bool weight_rule = weight && ctx->has_if && wtyp && *wtyp;
    const dsa_store *s = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(s));
    if (par_processors() != 1) {
        int64_t c = 0;
        bool parallel = false;
        par_partition(N, par_thresholds.MIN_ML, &c, &parallel);
        // The partition above is only a trial on N; its thread count is undone because
        // mlsum_run_par partitions again.
        par.threads = par_processors();
        int rc = 0;
        if (parallel && mlsum_run_par(ctx, name, svar, wvar, weight_rule, &rc)) return rc;
    }
    // 3. The weight rule, then the sum over the whole sample.
    compiled_expr *ifx = ctx->has_if ? ctx->if_expr : nullptr;
    if (weight_rule) {
        // The whole sample is checked before anything is summed, so a violation returns 499
        // without defining the scalar.
        for (int64_t i = 1; i <= N; ++i) {
            if (dsa_get_byte(s, svar, static_cast<uint64_t>(i)) == 0) continue;
            if (expr_eval_obs(ctx, ifx, i) == 0.0) return weight_rule_message();
        }
        ifx = nullptr;
        ctx->has_if = 0;
    }
    // 4, 5. The compensated sum; a missing term or weight ends it.
    neumaier_sum sum;
    for (int64_t i = 1; i <= N; ++i) {
        if (dsa_get_byte(s, svar, static_cast<uint64_t>(i)) == 0) continue;
        if (ifx && expr_eval_obs(ctx, ifx, i) == 0.0) continue;
        double e = expr_eval_obs(ctx, ex, i);
        if (e < MISS && wvar) {
            const double w = ml_weight_value(wvar, i);
            e = w < MISS ? e * w : MISS;
        }
        // A missing term ends the sum at once but is not an error: the scalar becomes "." and the
        // command normally returns 0.
        if (!(e < MISS)) return scalar_define_num(name.c_str(), MISS);
        sum.add(e);
    }
    // 6. An infinite total or a failed evaluation gives ".".
    return define_sum(name.c_str(), sum.value(), ex->stop_code != 0);
}

}  // namespace

int cmd_mleval(int)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    bool created = false;
    const int rc = mleval_run(ctx, &created);
    // Reached on success and on error alike, so the columns opened by mleval_run do not outlast
    // the command.
    ml_columns_release(ctx);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}

int cmd_mlsum(int)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    const int rc = mlsum_run(ctx);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}
