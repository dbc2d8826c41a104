// The ml environment and the column set-up of the evaluator sums; see
// ml_env.h.
#include "kernel/estimation/ml/ml_env.h"

#include <algorithm>

#include "kernel/estimation/ml/ml_threads.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/fv/fv_stripe.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// Values at or above this bound are missing; readers test v < MISS in negated form, so a NaN is
// caught as missing too.
constexpr double MISS = 0x1p1023;
constexpr int SLOT_ASIDE = 18;   // the first equation's list while the second is parsed

// The stem and the equation text are joined without a separator, so "ML_x" and "2" give ML_x2.
std::string eq_macro(const char *stem, const char *eqtext) { return std::string(stem) + eqtext; }

// A variable named by a macro's text; its lookup's code when it is none.
int macro_variable(const char *text, int *out)
{
    const dsa_mirror &m = dsa_sys.mirror;
    const int v = varname_lookup(text, 1, false, m.nam, static_cast<int>(m.K));
    // A failed lookup answers with a negated return code, so -111 reaches the caller as 111.
    if (v < 0) return -v;
    // Callers index the type and offset arrays with v - 1, so 0 or a number above K must not get
    // out of here.
    if (v < 1 || v > static_cast<int>(m.K)) return err_variable_not_found(text);
    *out = v;
    return 0;
}

// An integer literal's value; false when the text is none.
bool integer_text(const char *text, long long *out)
{
    // An unset macro arrives as null and counts as malformed text; a caller that wants different
    // codes for the two has to test for the unset macro first, as ml_eq_check does.
    if (!text || int_text_check(text) != 0) return false;
    *out = std::strtoll(text, nullptr, 10);
    return true;
}

int capacity(const syntax_ctx *ctx)
{
    // Both limits bind: the user's maxvar setting and the room in the context's variable arrays.
    // Whatever writes varlist or var_refs must stay within the smaller.
    return ksettings.maxvar < ctx->var_capacity ? ksettings.maxvar : ctx->var_capacity;
}

// A time-series operator counts as a feature even without factor variables, since such a list
// cannot be reduced to bare variable numbers. A null list has none.
bool list_has_features(const fvlist *fv) { return fv && (fvlist_has_fv_features(fv) || fv->has_tsop); }

// The factor levels of a list over the ml sample (or, with an if, over
// the context's own sample), then its design columns and the list's
// simple variables in the context.
int make_virtual(syntax_ctx *ctx, fvlist *fv, int sample_var)
{
    if (fv->state < 2) return err_report(172);
    // An if on the command takes precedence over sample_var, so the levels found are those present
    // in the observations the command will use.
    int rc = ctx->has_if ? fvlist_build_levels(ctx, fv, true) : syn_fv_levels(ctx, fv, sample_var, 0);
    if (rc) return rc;
    ctx->virtual_columns = 1;
    if ((rc = fvlist_finish(fv))) return rc;
    return syn_vars_from_fvlist(ctx, fv);
}

// A combined plain list turned into varlist entries column by column.
int plain_from_columns(syntax_ctx *ctx, fvlist *fv)
{
    ctx->var_count = 0;
    ctx->tsop_count = 0;
    // The size is checked before the loop because the loop writes the context's arrays without a
    // further check.
    if (fv->n_ivars > capacity(ctx)) return err_report(103);
    for (int j = 0; j < fv->n_ivars; ++j) {
        const fv_term *t = fv->ivars[j]->term;
        const auto *s = static_cast<const fv_svar *>(t->record);
        const int i = ctx->var_count++;
        // A negative variable number marks a term without a variable, the constant; it is stored
        // as 0, the form in which the column readers expect the constant.
        ctx->varlist[i] = s->var < 0 ? 0 : s->var;
        ctx->var_refs[i] = syntax_var_ref{nullptr, s->var_base};
        if (s->has_tsop && ts_op_is_active(&s->tsop))
            if (int rc = syntax_intern_tsop(ctx, i, &s->tsop)) return rc;
    }
    // The time settings are needed only when an operator was registered in the loop, so plain
    // lists also work on data without them.
    if (ctx->tsop_count > 0) return ts_load_tsset();
    return 0;
}

}  // namespace

// ---- environment operations ------------------------------------------------------------

int ml_sample_var(int *out)
{
    const char *name = mac_value("ML_samp");
    if (!name || !*name) return err_report(304);
    int v = 0;
    if (int rc = macro_variable(name, &v)) return rc;
    // ml_sample_list tests a single byte of each record, which is right only for byte storage. On
    // a mismatch both messages are shown, but 305 is what the caller gets.
    if (dsa_sys.mirror.typ[v - 1] != ST_BYTE) {
        err_report(109);
        return err_report(305);
    }
    *out = v;
    return 0;
}

int ml_weight_var(int *out)
{
    *out = 0;
    // An unset or empty ML_w is no error: out stays 0, and ml_weight_value then answers 1 for each
    // observation.
    const char *name = mac_value("ML_w");
    if (!name || !*name) return 0;
    return macro_variable(name, out);
}

int ml_eq_check(int eq)
{
    const char *n = mac_value("ML_n");
    if (!n || !*n) return err_report(304);
    long long count = 0;
    if (!integer_text(n, &count)) return err_report(305);
    // With ML_n equal to 2, equations 1 and 2 pass, while 0 and 3 print the message and return
    // 198.
    if (eq < 1 || eq > count) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "equation %d out of range\n", eq);
        err_print(buf);
        return 198;
    }
    return 0;
}

int ml_eq_params(const char *eqtext, int *first, int *last, int width)
{
    long long fp = 0, lp = 0;
    if (!integer_text(mac_value(eq_macro("ML_fp", eqtext).c_str()), &fp) ||
        !integer_text(mac_value(eq_macro("ML_lp", eqtext).c_str()), &lp))
        return err_report(304);
    // Only the first position is shifted, which gives a half-open range: ML_fp 3 and ML_lp 5
    // become first 2 and last 5, three parameters at 0-based positions 2, 3 and 4.
    if (fp < 1 || lp < 1 || fp > lp || (width != -1 && lp > width)) return err_report(304);
    *first = static_cast<int>(fp - 1);
    *last = static_cast<int>(lp);
    return 0;
}

int ml_offset_vars(const char *eqtext, int *offset, int *exposure)
{
    *offset = *exposure = 0;
    const char *xo = mac_value(eq_macro("ML_xo", eqtext).c_str());
    // The offset wins: when ML_xo# holds text, ML_xe# is not read, so at most one of the two
    // results is non-zero.
    if (xo && *xo) return macro_variable(xo, offset);
    const char *xe = mac_value(eq_macro("ML_xe", eqtext).c_str());
    if (xe && *xe) return macro_variable(xe, exposure);
    return 0;
}

// The steps depend on their order: the list is parsed, gets its constant, is given design columns
// if needed, is joined to the first equation's list in mode 2, and only then may shrink to a plain
// varlist. Mode 2 requires a mode 1 call just before it on the same context, because it takes the
// first equation's list from ctx->fvlist.
int ml_eq_vars(syntax_ctx *ctx, const char *eqtext, int mode, int sample_var, int *has_constant)
{
    // 1. The count before; in mode 2 the first list waits aside.
    const int before = ml_column_count(ctx);
    fvlist *first = nullptr;
    if (mode == 2) {
        // The first list leaves slot 0 and the context pointer is cleared, so that the parse below
        // builds a separate list rather than meeting the first equation's.
        first = ctx->fvlist;
        if (first) fvlist_move_to_slot(first, SLOT_ASIDE);
        ctx->fvlist = nullptr;
    }
    // Used on the failure paths to give the context its first list back. Clearing first makes a
    // second call do nothing, and in modes 0 and 1 there is nothing to restore.
    auto restore_first = [&]() {
        if (first) {
            fvlist_move_to_slot(first, 0);
            ctx->fvlist = first;
            first = nullptr;
        }
    };
    // 2, 3. The list of ML_x#, parsed as a factor-variable list.
    ctx->fv_setting = 1;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->virtual_columns = 0;
    const char *text = mac_value(eq_macro("ML_x", eqtext).c_str());
    // The parser works on a private copy, so it does not depend on the macro's own text staying in
    // place. An unset macro gives an empty list, to which the constant may still be added.
    std::string copy = text ? text : "";
    parse_ctx pc{};
    int rc = fvlist_parse(&pc, ctx, copy.c_str(), mode == 2 ? 0 : 1);
    if (rc) {
        // Slot 0 is emptied of the half-built second list before the first one moves back into it.
        if (mode == 2) fvlist_reset_slot(ctx, 0);
        restore_first();
        return rc;
    }
    fvlist *fv = ctx->fvlist;
    // 4. The constant, as the list's last term.
    const char *xc = mac_value(eq_macro("ML_xc", eqtext).c_str());
    *has_constant = !(xc && *xc);
    // An ML_xc# that exists but is empty still leaves the constant in. The constant must go in
    // last, because ml_eq_pair_vars looks for it only in an equation's final column.
    if (*has_constant) {
        fv_term *term = nullptr;
        if ((rc = fvlist_add_plain_term(fv, &term, "_cons", 0, nullptr, false, false))) {
            restore_first();
            return rc;
        }
    }
    // 5. Design columns for lists with features and for two equations.
    const bool features = list_has_features(fv);
    // Two equations get design columns even when both lists are plain, since step 6 joins them as
    // design columns. A single plain list skips this and becomes a varlist in step 7.
    if (features || mode != 0) {
        if ((rc = make_virtual(ctx, fv, sample_var))) {
            restore_first();
            return rc;
        }
    }
    // 6. The second equation's columns go behind the first's.
    if (mode == 2) {
        fvlist *second = fv;
        fvlist_move_to_slot(first, 0);
        // The result code is tested only after the second list is freed and the joined list is
        // back in the context, so a failed append leaves nothing aside.
        rc = fvlist_append_columns(first, second);
        fvlist_free(second, false);
        ctx->fvlist = first;
        fv = first;
        first = nullptr;
        if (rc) return rc;
    }
    // 7. Lists without any feature become plain varlists.
    if (!list_has_features(fv)) {
        // Mode 1 has no branch here: its list keeps its design columns even when plain, because
        // the mode 2 call still has to append to it.
        if (mode == 0) {
            if ((rc = syn_vars_from_fvlist_checked(ctx, fv))) return rc;
        } else if (mode == 2) {
            if ((rc = plain_from_columns(ctx, fv))) return rc;
            fvlist_reset_slot(ctx, 0);
            // With the flag off, ml_column_count answers var_count, which plain_from_columns has
            // just set to the total of both equations.
            ctx->virtual_columns = 0;
        }
    }
    // 8. An equation must add a column.
    if (ml_column_count(ctx) == before) return err_report(102);
    return 0;
}

int ml_eq_vars_from_stripe(syntax_ctx *ctx, const char *vecname, int eq, int first, int last)
{
    const ms_stripe *cs = ms_find_stripe(vecname, 11);
    // last is the exclusive end of a 0-based range, so last equal to nel is still valid and takes
    // the stripe's final element.
    if (!cs || last > cs->nel) return err_report(305);
    const bool features = cs->nfterms || cs->nLterms || cs->niterms || cs->nfnterms || cs->has_slash;
    int has_ops = 0;
    if (!features) {
        ctx->var_count = 0;
        ctx->tsop_count = 0;
        int count = 0;
        // Code 198 gets its message here; other codes are passed on as they are.
        if (int rc = ms_to_varlist(cs, first, last, 0, nullptr, ctx->var_refs, ctx->varlist, capacity(ctx), &count,
                                   &has_ops))
            return rc == 198 ? err_report(198) : rc;
        ctx->var_count = count;
        ctx->virtual_columns = 0;
    } else {
        (void)eq;
        ctx->virtual_columns = 1;
        fvlist *list = nullptr;
        bool has_ts = false;
        // The list is built from whole runs of stripe elements, so first and last are translated
        // from element positions to run positions.
        if (int rc = fvlist_from_stripe(cs, ms_run_of_element(cs, first), ms_run_of_element(cs, last), false, true,
                                        &list, &has_ts))
            return rc;
        ctx->fvlist = list;
        has_ops = has_ts;
    }
    if (has_ops) return ts_load_tsset();
    return 0;
}

void ml_columns_release(syntax_ctx *ctx)
{
    // The context lets go of the list before the slots are freed, so it is not left pointing at a
    // freed object.
    ctx->fvlist = nullptr;
    ctx->virtual_columns = 0;
    fvlist_reset_command_slots(ctx);
}

// ---- columns ----------------------------------------------------------------------------

int ml_column_count(const syntax_ctx *ctx)
{
    // Both conditions are needed: the flag can be set while no list is attached, and then the
    // varlist count holds.
    if (ctx->virtual_columns && ctx->fvlist) return ctx->fvlist->n_ivars;
    return ctx->var_count;
}

bool ml_column_is_constant(const syntax_ctx *ctx, int j) { return syn_column_var_any(ctx, j) == 0; }

// Each column's reading method is settled once here, so the loops over observations need not
// inspect the context again. Types and offsets are copied from the current dataset, so the set
// must be opened anew if the dataset or its layout changes.
void ml_columns::open(const syntax_ctx *c, int first_col, int n)
{
    ctx = c;
    first = first_col;
    count = n;
    kind.assign(static_cast<size_t>(n), 0);
    var.assign(static_cast<size_t>(n), 0);
    type.assign(static_cast<size_t>(n), 0);
    off.assign(static_cast<size_t>(n), 0);
    const bool virt = c->virtual_columns && c->fvlist;
    for (int i = 0; i < n; ++i) {
        const int j = first_col + i;
        if (virt) {
            kind[i] = 2;
            var[i] = j;
        } else if (c->tsop_count > 0 && c->var_refs[j].op) {
            kind[i] = 1;
            // For operated and design columns this is the column's index in the context, not a
            // variable number; value() uses it to reach var_refs or the design list.
            var[i] = j;
        } else {
            kind[i] = 0;
            var[i] = c->varlist[j];
            // The constant has variable 0 and no cell, so its type and offset stay 0; fill() reads
            // them only for variables above 0.
            type[i] = var[i] > 0 ? static_cast<uint16_t>(dsa_sys.cur->typ[var[i] - 1]) : 0;
            off[i] = var[i] > 0 ? dsa_sys.cur->off[var[i] - 1] : 0;
        }
    }
}

double ml_columns::value(int i, int64_t obs) const
{
    switch (kind[i]) {
    case 0: {
        const int v = var[i];
        // Variable 0 is the constant and reads as 1; a negative number has no data behind it and
        // reads as missing.
        if (v <= 0) return v == 0 ? 1.0 : MISS;
        return dsa_cell_number(static_cast<storage_type>(type[i]), dsa_cell_at(dsa_sys.cur, v, static_cast<uint64_t>(obs)));
    }
    case 1: {
        const syntax_var_ref &r = ctx->var_refs[var[i]];
        return ts_op_value_mt(r.op, r.var, obs);
    }
    default: return fvlist_column_value(ctx->fvlist, var[i], obs);
    }
}

bool ml_columns::fetch(int64_t obs, double *x) const
{
    for (int i = 0; i < count; ++i) {
        const double v = value(i, obs);
        // Stopping at the first missing value skips the remaining columns, which can be costly to
        // compute. Entries of x before it are already overwritten, so x is usable only after true.
        if (!(v < MISS)) return false;
        x[i] = v;
    }
    return true;
}

// Unlike fetch(), this does not stop at missing values: they land in dst and the caller must test
// for them. With n 3 and stride 4 the values go to dst[0], dst[4] and dst[8].
void ml_columns::fill(int i, const int64_t *obs, const char *const *recs, int n, double *dst, int64_t stride) const
{
    if (kind[i] == 0 && var[i] > 0) {
        const uint64_t o = off[i];
        if (type[i] == ST_DOUBLE) {
            // memcpy is used because a double inside a packed record need not be aligned.
            for (int k = 0; k < n; ++k) std::memcpy(&dst[k * stride], recs[k] + o, sizeof(double));
        } else {
            const storage_type t = static_cast<storage_type>(type[i]);
            for (int k = 0; k < n; ++k) dst[k * stride] = dsa_cell_number(t, recs[k] + o);
        }
        return;
    }
    // The constant, operated variables and design columns have no cell of their own in the record,
    // so they are computed from the observation numbers and recs is not used.
    for (int k = 0; k < n; ++k) dst[k * stride] = value(i, obs[k]);
}

// ---- front end --------------------------------------------------------------------------

void ml_syntax_elements(syntax_ctx *ctx, uint8_t varlist, uint8_t exp)
{
    ctx->varlist_setting = varlist;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = exp;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
}

int ml_eq_pair_vars(syntax_ctx *ctx, int eq1, int eq2, int sample_var, ml_eq_pair *out)
{
    const int64_t ms = ksettings.matsize;
    const std::string t1 = ml_eq_text(eq1), t2 = ml_eq_text(eq2);
    // ml_eq_vars compares the column count before and after. A plain varlist of 3 left from
    // earlier would make a new 3-column equation look as if it had added nothing, and give 102.
    ctx->var_count = 0;
    if (int rc = ml_eq_vars(ctx, t1.c_str(), eq1 == eq2 ? 0 : 1, sample_var, &out->hc1)) return rc;
    out->a = ml_column_count(ctx);
    if (out->a >= ms) return err_report(908);
    out->cons_a = out->a > 0 && ml_column_is_constant(ctx, out->a - 1);
    if (eq1 == eq2) return 0;
    if (int rc = ml_eq_vars(ctx, t2.c_str(), 2, sample_var, &out->hc2)) return rc;
    // The count now covers both equations: a total of 5 with a equal to 3 leaves c equal to 2, and
    // the second constant, if there is one, is column 4.
    out->c = ml_column_count(ctx) - out->a;
    if (out->c >= ms) return err_report(908);
    out->cons_c = out->c > 0 && ml_column_is_constant(ctx, out->a + out->c - 1);
    return 0;
}

int ml_name_token(parse_ctx *tok, std::string *out)
{
    *out = tok_next(tok, TOK_SEP_COMMAND);
    if (out->empty()) return err_nothing_found_name("");
    return mat_name_check(out->c_str(), true);
}

void ml_eq_pair_option(parse_ctx *tok, syntax_ctx *ctx, const char *name, int *i, int *j)
{
    *i = *j = 1;
    const int idx = opt_find(tok, ctx, name, 2, true);
    if (!idx) return;
    double v[2] = {0, 0};
    const int n = numlist_parse_tokens(tok, v, 1, 2, 0, -HUGE_VAL, HUGE_VAL, ")");
    if (n < 1) {
        // opt_find's index is 1-based, with 0 for an absent option. Setting the flag back to
        // OPT_SEEN is how the unreadable list is reported, while i and j keep their default of 1.
        ctx->option_flags[idx - 1] = OPT_SEEN;
        return;
    }
    auto round_clamp = [](double x) {
        // Halves go upward, so 1.5 gives 2 and -1.5 gives -1. Clamping comes before the cast
        // because converting an out-of-range double to int is undefined; the negated first test
        // also sends a NaN to the lower bound.
        double r = std::floor(x + 0.5);
        if (!(r >= -2147483647.0)) r = -2147483647.0;
        if (r > 2147483647.0) r = 2147483647.0;
        return static_cast<int>(r);
    };
    *i = round_clamp(v[0]);
    *j = n == 2 ? round_clamp(v[1]) : *i;
}

int ml_sample_list(int sample_var, std::vector<int64_t> *out)
{
    const dsa_store *s = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(s));
    int64_t chunk = N;
    bool parallel = false;
    if (par_processors() != 1) par_partition(N, par_thresholds.MIN_ML, &chunk, &parallel);
    // The thread count has to be taken from par.threads before the line below sets it back to the
    // processors setting.
    const int T = parallel ? par.threads : 1;
    // Serially one range holds every observation, whatever chunk the
    // partitioner proposed before it answered "serial".
    if (T == 1) chunk = N;
    par.threads = par_processors();
    const uint64_t off = s->off[sample_var - 1];
    auto marked = [&](int64_t i) { return dsa_record(s, static_cast<uint64_t>(i))[off] != 0; };
    // Each range is counted, then written at its place in the list (the
    // ranges in order), so the list is made without a second copy.
    std::vector<int64_t> start(static_cast<size_t>(T) + 1, 0);
    // Each thread writes only its own entry, t + 1, so no locking is needed. With N 10 and chunk 4
    // the ranges are 1-4, 5-8 and 9-10.
    auto count = [&](int t) {
        const int64_t lo = t * chunk + 1, hi = std::min(N, (t + 1) * chunk);
        int64_t n = 0;
        for (int64_t i = lo; i <= hi; ++i) n += marked(i) ? 1 : 0;
        start[static_cast<size_t>(t) + 1] = n;
    };
    if (T == 1) count(0);
    else ml_run_threads(T, count);
    // Running sums turn counts into places: counts 3, 0 and 2 become 0, 3, 3, 5, so range 2 writes
    // from index 3 and the list has 5 entries.
    for (int t = 0; t < T; ++t) start[static_cast<size_t>(t) + 1] += start[static_cast<size_t>(t)];
    try {
        out->clear();
        out->resize(static_cast<size_t>(start[static_cast<size_t>(T)]));
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    int64_t *dst = out->data();
    // The ranges must be the same as in the counting pass; then each thread fills exactly its own
    // stretch of the list and the numbers come out ascending.
    auto fill = [&](int t) {
        const int64_t lo = t * chunk + 1, hi = std::min(N, (t + 1) * chunk);
        int64_t p = start[static_cast<size_t>(t)];
        for (int64_t i = lo; i <= hi; ++i)
            if (marked(i)) dst[p++] = i;
    };
    if (T == 1) fill(0);
    else ml_run_threads(T, fill);
    return 0;
}

double ml_weight_value(int wvar, int64_t obs) { return wvar ? expr_cell_number(wvar, obs) : 1.0; }

std::string ml_eq_text(int eq)
{
    // Sixteen bytes hold any 32-bit number with its sign and the closing null.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", eq);
    return buf;
}
