// matrix score: a variable holding, per observation, the linear combination
// of the variables that label the columns of one equation of a coefficient
// row vector ("_cons" contributes its coefficient alone).
#include "kernel/matrix/matfn/mat_score.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_kernels.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/fv/fv_stripe.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Observations handled per step of score_piece, which keeps two double arrays and one byte array
// of this length on its stack. A longer block costs stack in every thread that runs a piece.
constexpr int64_t BLOCK = 1024;

// Elements first .. end-1 carry factor variables, interactions or latent
// terms (anything but plain, possibly operated, names).
bool has_fv_columns(const ms_stripe *ms, int first, int end)
{
    for (int i = first; i < end; ++i) {
        // An element without a term counts as a plain name, so a stripe of bare names takes the
        // ms_to_varlist path in parse().
        const ms_term *t = ms->heap[i].h_el->term;
        if (t && t->type != MS_TT_simple) return true;
    }
    return false;
}

// What parse() works out and compute() uses. While pieces run it is only read, which lets threads
// share it without locks. Entry j of coef, vars and ops describes the same column, so the three
// keep one length.
struct score_state {
    bool replace = false;
    bool forcezero = false;
    bool missval_given = false;
    double missval = MAT_MISSING;
    // Variable number counted from 1 (its type is typ[target - 1]); 0 until parse() has found or
    // made the variable.
    int target = 0;
    bool created = false;
    std::vector<double> coef;
    std::vector<int32_t> vars;          // > 0 variable, 0 "_cons", < 0 no variable
    // Null where the column is a plain variable; otherwise the operator that load_column applies
    // to vars[j].
    std::vector<ts_operator *> ops;
    bool has_ops = false;
    // The equation's design columns when its stripe has factor variables,
    // interactions or latent terms (then read through the list).
    fvlist *design = nullptr;
};

// One job serves every piece. A piece gets offsets from 0, and first turns them into observation
// numbers, while mask is indexed by the offset itself.
struct score_job {
    const score_state *st;
    int64_t first;                      // first observation of the range
    const double *mask;                 // if() values per observation, or null
    storage_type type;
};

// The value of column j at observations o .. o+n-1.
void load_column(const score_state &st, size_t j, int64_t o, int64_t n, double *out)
{
    // The design has to be tested first: with a design, vars and ops keep the 0 and null that
    // parse() gave them, and vars[j] - 1 below would index before the array.
    if (st.design) {
        fvlist_column_values(st.design, static_cast<int>(j), o, o + n - 1, out, false);
        return;
    }
    const int v = st.vars[j];
    if (st.ops[j]) {
        ts_op_fill(st.ops[j], v, o, o + n - 1, out);
        return;
    }
    const dsa_store *s = dsa_sys.cur;
    // A double cell already has the form of the result, so its bytes are copied; memcpy asks no
    // alignment of the cell. Other types go one by one through expr_cell_number.
    if (s->typ[v - 1] == ST_DOUBLE) {
        dsa_for_cells(s, v, o, o + n - 1, [out](const char *cell, int64_t k) { std::memcpy(&out[k], cell, sizeof(double)); });
        return;
    }
    for (int64_t i = 0; i < n; ++i) out[i] = expr_cell_number(v, o + i);
}

// Scores offsets lo .. hi-1, block by block and column by column within a block. Each observation
// adds its products in column order from 0, so neither the block size nor the split into pieces
// changes a sum.
void score_piece(int64_t lo, int64_t hi, int32_t, void *data)
{
    const score_job *job = static_cast<const score_job *>(data);
    const score_state &st = *job->st;
    double acc[BLOCK], x[BLOCK];
    uint8_t miss[BLOCK];
    dsa_store *s = dsa_sys.cur;
    for (int64_t b0 = lo; b0 < hi; b0 += BLOCK) {
        // The last block may be short: 2500 observations from lo = 0 give blocks of 1024, 1024 and
        // 452.
        const int64_t n = std::min(BLOCK, hi - b0);
        // With first = 101 and b0 = 1024 the block starts at observation 1125, whose if() value is
        // mask[1024].
        const int64_t o0 = job->first + b0;
        std::fill(acc, acc + n, 0.0);
        std::fill(miss, miss + n, 0);
        for (size_t j = 0; j < st.coef.size(); ++j) {
            const double b = st.coef[j];
            // The design test matters because vars is all 0 beside a design; without it every
            // design column would be taken for "_cons".
            if (!st.design && st.vars[j] == 0) {
                for (int64_t i = 0; i < n; ++i) acc[i] = acc[i] + b;
                continue;
            }
            // A name without a variable adds nothing and cannot make the score missing.
            if (!st.design && st.vars[j] < 0) continue;
            load_column(st, j, o0, n, x);
            for (int64_t i = 0; i < n; ++i) {
                double v = x[i];
                if (mat_is_missing(v)) {
                    // Without missval() one missing value makes the whole observation missing,
                    // whatever the other columns hold. With missval(0), coefficients 2 and 3 and
                    // values 5 and "." the score is 2 * 5 + 3 * 0 = 10.
                    if (!st.missval_given) {
                        miss[i] = 1;
                        continue;
                    }
                    v = st.missval;
                }
                acc[i] = acc[i] + b * v;
            }
        }
        if (!job->mask) {
            // The block's results go in one run of cells.
            for (int64_t i = 0; i < n; ++i)
                if (miss[i]) acc[i] = MAT_MISSING;
            dsa_put_number_run(s, st.target, o0, job->type, acc, n);
            continue;
        }
        for (int64_t i = 0; i < n; ++i) {
            const int64_t o = o0 + i;
            if (job->mask && job->mask[b0 + i] == 0) {
                // An observation that if() leaves out becomes "." in a new variable, whose cells
                // must all be filled, but keeps its old value under replace.
                if (!st.replace) dsa_put_number(s, st.target, static_cast<uint64_t>(o), job->type, MAT_MISSING);
                continue;
            }
            dsa_put_number(s, st.target, static_cast<uint64_t>(o), job->type, miss[i] ? MAT_MISSING : acc[i]);
        }
    }
}

// Reads the command and fills st, in an order that matters: the matrix must exist before the
// options are parsed, and a new variable is made before the equation is resolved. Later failures
// therefore return with created set, and mat_score_cmd drops the variable.
int parse(score_state *st, syntax_ctx *ctx)
{
    parse_ctx *tok = &interp.parse;
    std::string word = tok_next(tok, TOK_SEP_COMMAND);
    // The first word may be a storage type or already the variable name. Code 0 means it is no
    // type; then the default type applies and the word is kept as the name.
    storage_type type = storage_type_code(word.c_str());
    const bool typed = type != 0;
    if (typed) word = tok_next(tok, TOK_SEP_COMMAND);
    else type = static_cast<storage_type>(perm_settings.type);
    const std::string newvar = word;
    if (int rc = name_check(newvar.c_str(), true)) return rc;
    if (tok_next(tok, TOK_SEP_COMMAND) != std::string("=")) return err_report(198);
    if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    const std::string bname = tok_next(tok, TOK_SEP_COMMAND);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    if (int rc = mat_find_checked(bname.c_str(), &h)) return rc;
    ctx->varlist_existing = 0;
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, ctx)) return rc;
    char eq[130] = "#1";
    interp.opt_last_matched = 0;
    opt_string_arg_raw(tok, ctx, "equation", 1, eq, sizeof eq);
    // An equation() that leaves the buffer empty means the first equation, as does leaving the
    // option out.
    if (!eq[0]) std::strcpy(eq, "#1");
    double mv[1];
    if (opt_number_args(tok, ctx, "missval", 1, mv, 1, false) == 1) {
        st->missval_given = true;
        st->missval = mv[0];
    }
    st->replace = opt_find(tok, ctx, "replace", 7, false) != 0;
    st->forcezero = opt_find(tok, ctx, "forcezero", 9, false) != 0;
    // Must follow the last option lookup, since it refuses whatever the lookups have not taken.
    if (int rc = opt_report_leftover(tok, ctx)) return rc;
    const dsa_mirror &m = dsa_sys.mirror;
    if (st->replace) {
        if (typed) {
            err_print("may not set storage type of variable when using replace option\n");
            return 101;
        }
        const int v = varname_lookup(newvar.c_str(), 1, false, m.nam, static_cast<int>(m.K));
        if (v <= 0 || v > static_cast<int>(m.K)) return 110;
        st->target = v;
    } else {
        // The score is a number: a string variable would hold nothing of it.
        if (!storage_type_is_numeric(type)) return err_report(109);
        if (int rc = varname_check_new(newvar.c_str(), type)) return rc;
        // The new variable is the last one, so its number is the variable count read after
        // varname_check_new.
        st->target = static_cast<int>(dsa_sys.mirror.K);
        st->created = true;
    }
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // The handle is fetched again, under the global class, so that the size tests and mat_el use
    // one obtained after the syntax and variable steps.
    mat_lookup(bname.c_str(), &h);
    if (h.rows != 1) return err_report(503);
    if (h.cols > ksettings.matsize) return err_report(908);
    const ms_stripe *cs = ms_find_stripe(bname.c_str(), 11);
    if (!cs) return err_report(503);
    int q = -1, first = 0, end = 0;
    parse_ctx local{};
    if (int rc = ms_find_eq(&local, cs, eq, 0, &q)) return rc;
    if (q < 1) return err_equation_not_found(eq);
    if (int rc = ms_eq_range(cs, q, 0, &first, &end)) return rc;
    st->coef.resize(static_cast<size_t>(end - first));
    // The range is half open and coef starts at 0: first = 3 and end = 6 put matrix columns 3, 4
    // and 5 in coef[0], coef[1] and coef[2].
    for (int j = first; j < end; ++j) st->coef[static_cast<size_t>(j - first)] = mat_el(&h, 0, j);
    const size_t nc = st->coef.size();
    st->vars.assign(nc, 0);
    st->ops.assign(nc, nullptr);
    if (has_fv_columns(cs, first, end)) {
        // Names that are no variables read 0 under forcezero; omitted
        // columns read 0.
        fvlist *fv = nullptr;
        bool has_ts = false;
        if (int rc = fvlist_from_stripe(cs, ms_run_of_element(cs, first), ms_run_of_element(cs, end),
                                        st->forcezero, true, &fv, &has_ts))
            return rc;
        // The list hangs on the context, whose slot mat_score_cmd resets at the end; st only
        // borrows the pointer, so it must not be used after that.
        ctx->fvlist = fv;
        st->design = fv;
        // Column j of the list is multiplied by coef[j], so the two counts have to agree.
        if (fv->n_ivars != static_cast<int>(nc)) return err_report(503);
        st->has_ops = has_ts;
        return 0;
    }
    int count = 0, has_ops = 0;
    if (int rc = ms_to_varlist(cs, first, end, st->forcezero, st->ops.data(), nullptr, st->vars.data(),
                               static_cast<int>(nc), &count, &has_ops))
        return rc;
    st->has_ops = has_ops != 0;
    return 0;
}

int compute(score_state *st, syntax_ctx *ctx)
{
    // The time settings are loaded once here, before any piece calls on the operators.
    if (st->has_ops)
        if (int rc = ts_load_tsset()) return rc;
    dsa_store *s = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(s));
    const int64_t first = std::max<int64_t>(ctx->first, 1), last = std::min<int64_t>(ctx->last, N);
    // The type comes from the variable itself: under replace it is the existing variable's, not
    // the default type that parse() settled on.
    const storage_type type = s->typ[st->target - 1];
    // A new variable gets "." outside the in range: with 10 observations and a range of 3 to 5,
    // these loops fill 1 to 2 and 6 to 10. Under replace those cells stay as they are.
    if (st->created) {
        for (int64_t o = 1; o < first; ++o) dsa_put_number(s, st->target, static_cast<uint64_t>(o), type, MAT_MISSING);
        for (int64_t o = last + 1; o <= N; ++o) dsa_put_number(s, st->target, static_cast<uint64_t>(o), type, MAT_MISSING);
    }
    const int64_t n = last - first + 1;
    std::vector<double> mask;
    if (n > 0 && ctx->has_if) {
        mask.resize(static_cast<size_t>(n));
        const int rc = expr_eval_obs_range(ctx, ctx->if_expr, first, last, mask.data(), par_processors());
        if (rc) return expr_stop_error(rc);
    }
    // score_piece tests only the data for missing values, so a missing coefficient has to be
    // caught here. It makes every selected score ".", even when its column names no variable or
    // holds 0.
    const bool any_missing = std::any_of(st->coef.begin(), st->coef.end(), [](double b) { return mat_is_missing(b); });
    if (any_missing) {
        for (int64_t i = 0; i < n; ++i)
            if (mask.empty() || mask[static_cast<size_t>(i)] != 0 || !st->replace)
                dsa_put_number(s, st->target, static_cast<uint64_t>(first + i), type, MAT_MISSING);
    } else if (n > 0) {
        score_job job{st, first, mask.empty() ? nullptr : mask.data(), type};
        int64_t chunk = n;
        bool parallel = false;
        par_partition(n, par_thresholds.MIN_MATSCORE, &chunk, &parallel);
        if (parallel && par.threads > 1) par_for_chunks(n, chunk, par.threads, score_piece, &job);
        else score_piece(0, n, 0, &job);
    }
    // Reported after all writes, and also when the range was empty.
    data_changed_var(st->target);
    // A break seen here counts as a failure: a new variable is dropped by the caller, while values
    // already written under replace remain.
    return interp_poll_break(winpoll.pollrate[0]);
}

}  // namespace

// Runs parse() and then compute(), and does the clean-up for both whatever they return, which is
// why neither undoes its own work on an early return.
int mat_score_cmd()
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    score_state st;
    int rc;
    try {
        rc = parse(&st, ctx);
        if (rc == 0) rc = compute(&st, ctx);
    } catch (const std::bad_alloc &) {
        // The vectors for coefficients, columns and if() values can run out of memory; turning
        // that into 909 here lets the clean-up below still run.
        rc = err_report(909);
    }
    // Comes after compute(), because load_column reads the design columns from this list.
    fvlist_reset_slot(ctx, 0);
    // A variable made for the score goes again when the score fails.
    if (rc && st.created && st.target == static_cast<int>(dsa_sys.mirror.K)) dsa_drop_var(dsa_sys.cur, st.target);
    // A variable made for good is kept past the command.
    if (rc == 0 && st.created) interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}
