// _fvsum and _fv_term_info: a factor-variable varlist described over the
// estimation sample for ado-file programs, with the sample means of its
// design columns, and (under individuals) the column stripe of a result
// matrix rewritten so that operated covariates and factor levels refer to
// temporary variables.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/matrix/commands.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/fv/fv_stripe.h"
#include "kernel/matrix/fv/fvrevar.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"
#include "kernel/matrix/stripe_cmds/ms_cmds.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"

namespace {

// The same value as MS_MISSING. A plain == recognises it, which info_interaction relies on when it
// uses MISS for a base row it has not found yet.
constexpr double MISS = 0x1p1023;
// The slot the command's list waits in while a list is made from a stripe.
constexpr int ASIDE_SLOT = 17;

// Empties list slot 0 on every way out of a command. Both commands declare it before syntax_parse,
// so a failed parse and each later error return release the list as well as the normal end does.
struct list_release {
    syntax_ctx *ctx;
    ~list_release() { fvlist_reset_slot(ctx, 0); }
};

// Both commands: a factor-variable varlist with time-series operators, if,
// in, every weight, no by.
void settings(syntax_ctx *ctx)
{
    // These settings steer syntax_parse, so a command calls this before it parses.
    ctx->fv_setting = 1;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
}

// The levels and design columns of the context's list over its sample;
// the variables made while marking the sample are dropped again.
int list_over_sample(syntax_ctx *ctx, fvlist *fv, bool size_test)
{
    // The variable count is taken before anything is made, as it marks where the cut at the end
    // begins. With 10 variables beforehand, whatever marking appends after the tenth is dropped.
    const uint32_t before = static_cast<uint32_t>(dsa_sys.mirror.K);
    int rc = fvlist_vars_from_syn(ctx, fv);
    // The flag is global, so it is put back right after the marking, whether or not that
    // succeeded. Only _fv_term_info passes size_test as false and so marks with the flag raised.
    const uint8_t saved = touse.touse_nocheck;
    if (!size_test) touse.touse_nocheck = 1;
    if (rc == 0) rc = touse_mark(ctx, 0, 2, 0, 0, 0);
    touse.touse_nocheck = saved;
    // The levels are counted over the sample and weight variables that touse_mark has just made,
    // so those variables must still exist here.
    if (rc == 0) rc = syn_fv_levels(ctx, fv, touse.touse_var, touse.touse_weight_var);
    if (rc == 0) rc = fvlist_finish(fv);
    // Runs whatever rc is, so a failure in the steps above leaves no temporary variables behind.
    dsa_drop_vars_after(dsa_sys.cur, before, 1);
    return rc;
}


// A matrix of r() with the given stripes (ms_store_r_matrix).
int store_r(const char *name, const std::vector<double> &data, int rows, int cols, const ms_stripe_builder &row_stripe,
            const ms_stripe_builder &col_stripe)
{
    return ms_store_r_matrix(name, data.data(), rows, cols, row_stripe, col_stripe);
}

ms_stripe_builder numbered(const char *prefix) { return ms_numbered(prefix); }
ms_stripe_builder one_name(const std::string &op, const std::string &name) { return ms_one_name(op, name); }

// An empty result stands for "no operator"; the callers test op.empty() to decide whether a term
// needs a temporary variable.
std::string op_of(const ts_operator *op, uint8_t has) { return has ? ts_op_text(op, false) : ""; }

}  // namespace

// Reads the mean of design column j from the record of its term, so the levels and means must have
// been computed first (list_over_sample). A missing record, a table that was not made or a level
// index out of range gives MISS, while a latent column gives 0.
double fvcol_mean(const fvlist *fv, int j)
{
    const fv_ivar *col = fv->ivars[j];
    const fv_term *t = col->term;
    if (!t || !t->record) return MISS;
    switch (t->kind) {
    case FVT_VAR: return static_cast<const fv_svar *>(t->record)->mean;
    case FVT_FACTOR: {
        const auto *f = static_cast<const fv_fvar *>(t->record);
        // col->level is an index into the factor's level list, not a level value: for levels 1, 3
        // and 5 the column of level 3 has index 1 and reads means[1].
        return f->means && col->level >= 0 && col->level < f->nlevels ? f->means[col->level] : MISS;
    }
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(t->record);
        // For an interaction, level is the row of the cell table. row_sum is what both commands
        // report as the mean of that cell.
        return it->row_sum && col->level >= 0 && col->level < it->nrows ? it->row_sum[col->level] : MISS;
    }
    case FVT_LATENT: return 0;
    default: return MISS;
    }
}

// ---- _fvsum --------------------------------------------------------------------------

int cmd_fvsum(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    std::vector<double> means;
    try {
        // Sized from matsize before the number of columns is known. The later test of n_ivars
        // against matsize is what keeps the writes to means[j] inside this vector.
        means.assign(static_cast<size_t>(ksettings.matsize) + 1, 0.0);
    } catch (...) {
        err_print("op. sys. refuses to provide memory\n");
        return 909;
    }
    const uint64_t cap = mac_line_capacity();
    workbuf_scope work(cap);
    if (!work.p) return err_report(9710);
    settings(ctx);
    ctx->fv_slash = 1;   // "/" separates the bound groups
    list_release release{ctx};
    if (int rc = syntax_parse(pc, ctx)) return rc;
    const bool noisily = opt_switch(pc, ctx, "noisily", 3, 0) == 1;
    const bool debug = opt_switch(pc, ctx, "debug", 5, 0) == 1;
    // Comes after every option has been taken, since it reports what is left over.
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (ctx->has_weight) wgt_note_assumed(ctx, WEIGHT_FW);
    fvlist *fv = ctx->fvlist;
    if (!fv || fv->state < 2) return err_report(171);
    if (int rc = list_over_sample(ctx, fv, true)) return rc;
    if (debug) {
        fvlist_dump_all(fv);
        interp.output_level = 1;
        disp_text("\n");
    }
    // Must stay ahead of the loop that fills means, which holds matsize + 1 values.
    if (fv->n_ivars > ksettings.matsize) return err_report(908);
    if (noisily || debug) {
        std::string buf;
        if (int rc = fvlist_summary(fv, &buf, cap)) return rc;
    }
    // r() is cleared only after parsing, marking and the size check have succeeded, so those error
    // returns do not reach this call.
    ret_clear();
    ret_set_scalar("k_blist", fv->n_bound_lists, RESULT_VISIBLE);
    ret_set_scalar("k_ivars", fv->n_ivars, RESULT_VISIBLE);
    ret_set_scalar("k_int", fv->n_iterms, RESULT_VISIBLE);
    ret_set_scalar("k_fac", fv->n_factor_terms, RESULT_VISIBLE);
    ret_set_scalar("k_var", fv->n_variable_terms, RESULT_VISIBLE);
    ret_set_scalar("k_terms", fv->n_terms, RESULT_VISIBLE);
    ret_set_scalar("sum_w", fv->sum_weights, RESULT_VISIBLE);
    ret_set_scalar("N", static_cast<double>(fv->n_obs), RESULT_VISIBLE);
    std::string text;
    // Column j, counted from 0, is returned as ivar j + 1. The same pass fills means[j], which the
    // matrix r(means) is built from further down.
    for (int j = fv->n_ivars - 1; j >= 0; --j) {
        means[static_cast<size_t>(j)] = fvcol_mean(fv, j);
        text.clear();
        if (int rc = fvcol_name(fv->ivars[j], &text, cap, true, true)) return rc;
        ret_set_macro(("ivar" + std::to_string(j + 1)).c_str(), text.c_str(), RESULT_VISIBLE);
    }
    for (int t = fv->n_terms - 1; t >= 0; --t) {
        text.clear();
        if (int rc = fvterm_text(fv->terms[t], &text, cap)) return rc;
        ret_set_macro(("term" + std::to_string(t + 1)).c_str(), text.c_str(), RESULT_VISIBLE);
    }
    const int kb = fv->n_bound_lists;
    std::vector<double> bounds(static_cast<size_t>(kb + 1), 0.0);
    // There is one group more than there are separators, and bound_list_bounds[g] is one past the
    // last term of group g. With one separator and bounds 2 and 5, blist0 covers terms 0 and 1,
    // blist1 covers terms 2 to 4, and r(blist) holds 2 and 5. With no separator the loop does not
    // run and no blist result is set.
    for (int g = kb; g >= 0 && kb > 0; --g) {
        const int from = g == 0 ? 0 : fv->bound_list_bounds[g - 1];
        const int to = fv->bound_list_bounds[g];
        text.clear();
        if (int rc = fvlist_terms_text(fv, &text, from, to)) return rc;
        ret_set_macro(("blist" + std::to_string(g)).c_str(), text.c_str(), RESULT_VISIBLE);
        bounds[static_cast<size_t>(g)] = to;
    }
    const int k = fv->n_ivars;
    if (k > 0) {
        // Only the first k values belong to columns; the rest of means is unused room up to
        // matsize.
        std::vector<double> row(means.begin(), means.begin() + k);
        // The column labels are appended from the list itself, columns 0 to k - 1, so they stand
        // in the same order as the means. An empty list stores no matrix.
        if (int rc = store_r(
                "means", row, 1, k, one_name("", "r1"),
                [fv, k](ms_stripe *s) { return ms_append_fvlist(s, nullptr, fv, 0, k, 1, 0); }))
            return err_report(rc);
    }
    if (kb > 0)
        if (int rc = store_r("blist", bounds, 1, kb + 1, numbered("r"), numbered("c"))) return err_report(rc);
    return 0;
}

// ---- _fv_term_info ----------------------------------------------------------------------

namespace {

// Handed by reference from term to term, so that entry numbers and the count of temporaries run on
// through the whole list. ms points into the stripe copy held by cmd_fv_term_info and is null
// without individuals.
struct term_info_state {
    syntax_ctx *ctx = nullptr;
    bool individuals = false, tsrestripe = false, fvrestripe = false;
    ms_stripe *ms = nullptr;       // the column stripe to rewrite
    int counter = 0;               // temporaries made by this call
    // Raised before use, so the first entry is 1. It is not the term number: under fvrestripe one
    // factor term can write several entries.
    int k = 0;                     // entries written
};

void set_entry_type(int k, const char *type) { ret_set_macro(("type" + std::to_string(k)).c_str(), type, RESULT_VISIBLE); }

// Prints the message itself, so callers just return the 322. The text in what must end with a
// blank, since the quoted name follows it directly.
int not_found_322(const char *what, const std::string &name)
{
    err_print(std::string(what) + "'" + name + "' not found in list of covariates\n");
    return 322;
}

// The operated name of a part as the stripe spells it (L.x, or x).
std::string operated(const std::string &op, const char *name) { return op.empty() ? name : op + "." + name; }

// A temporary name put in the stripe; the term refers to it without
// operator.
int point_term_at(ms_stripe *ms, char **op_field, char **name_field, const std::string &name)
{
    // An existing name slot is reused, and a new one is added only when the search fails. A
    // freshly added name is taken to be the last, nnames - 1.
    int r = ms_find_name(ms, name.c_str(), 0);
    if (r < 0) {
        // Returns 950 without a message; cmd_fv_term_info reports it when the code comes back from
        // a term handler.
        if (ms_add_name(ms, name.c_str())) return 950;
        r = ms->nnames - 1;
    }
    *op_field = nullptr;
    *name_field = ms->heap[r].h_name;
    // The term now shares the text owned by the name slot and holds no copy. The null operator is
    // the record's own sign for "none".
    return 0;
}

// Writes one entry for a plain or operated variable. Under tsrestripe the variable must be in the
// stripe, and an operated one is replaced there by a temporary variable, whose name then also
// labels the entry's mean.
int info_var(term_info_state &st, fvlist *fv, int col)
{
    fv_ivar *c = fv->ivars[col];
    auto *s = static_cast<fv_svar *>(c->term->record);
    const std::string op = op_of(&s->tsop, s->has_tsop);
    std::string name = fv_record_name(s);
    std::string stripe_op = op;
    if (st.tsrestripe && st.ms) {
        c->omitted = 0;
        c->term->flag = 0;
        // The search is made for variables without an operator too, so under tsrestripe any
        // variable absent from the stripe gives 322.
        const int r = ms_find_term(st.ms, op.c_str(), name.c_str(), 0);
        if (r < 0) return not_found_322("variable ", operated(op, name.c_str()));
        // Only operated variables need a temporary. For L.x the stripe term is pointed at the new
        // variable and stripe_op is emptied, because the temporary already holds the lagged
        // values; x alone keeps its name.
        if (!op.empty()) {
            std::string temp;
            if (int rc = fvrevar_create(fv, col, &temp, "", &st.counter)) return rc;
            auto *t = static_cast<ms_sterm *>(st.ms->heap[r].h_term->rec);
            if (int rc = point_term_at(st.ms, &t->op, &t->name, temp)) return rc;
            name = temp;
            stripe_op.clear();
        }
    }
    const int k = ++st.k;
    set_entry_type(k, "variable");
    // The mean comes from the list's own record, computed over the sample, also when the label now
    // names a temporary.
    std::vector<double> m{s->mean};
    return store_r(("mean" + std::to_string(k)).c_str(), m, 1, 1, one_name("", "r1"), one_name(stripe_op, name));
}

// Writes one entry for the whole factor, with its levels and means as columns of L rows; col is
// the first design column of the term. Unlike info_var, it looks in the stripe only when the
// factor carries a time-series operator.
int info_factor(term_info_state &st, fvlist *fv, int col)
{
    auto *f = static_cast<fv_fvar *>(fv->ivars[col]->term->record);
    const std::string op = op_of(&f->tsop, f->has_tsop);
    std::string name = fv_record_name(f);
    std::string stripe_op = op;
    if (st.tsrestripe && st.ms && !op.empty()) {
        const int r = ms_find_fvterm(st.ms, op.c_str(), name.c_str(), 0);
        if (r < 0) return not_found_322("factor ", operated(op, name.c_str()));
        std::string text;
        if (int rc = fvname_with_levelops(fv, col, &text, "", &st.counter)) return rc;
        // The text may carry a level prefix, but the stripe term wants the bare name: "2.tmp" is
        // cut after its first period to "tmp", and a text without a period is used whole.
        const size_t dot = text.find('.');
        const std::string temp = dot == std::string::npos ? text : text.substr(dot + 1);
        auto *t = static_cast<ms_fterm *>(st.ms->heap[r].h_term->rec);
        if (int rc = point_term_at(st.ms, &t->op, &t->name, temp)) return rc;
        name = temp;
        stripe_op.clear();
    }
    const int k = ++st.k;
    const std::string n = std::to_string(k);
    set_entry_type(k, "factor");
    // The base level when one is settled; a factor of levels 0 and 1 with
    // base 0 has base 0.
    ret_set_scalar(("base" + n).c_str(), f->base_level >= 0 ? f->base_level : MISS, RESULT_VISIBLE);
    const int L = f->nlevels;
    std::vector<double> lv(static_cast<size_t>(L)), mn(static_cast<size_t>(L));
    for (int i = 0; i < L; ++i) {
        lv[static_cast<size_t>(i)] = f->levels[i];
        mn[static_cast<size_t>(i)] = f->means ? f->means[i] : MISS;
    }
    // A factor without levels keeps its entry number, type and base, but gets no level or mean
    // matrix.
    if (L == 0) return 0;
    // The name of the factor, or of its temporary, travels as the column label of the level
    // matrix; the mean matrix has only numbered labels.
    if (int rc = store_r(("level" + n).c_str(), lv, L, 1, numbered(""), one_name(stripe_op, name))) return rc;
    return store_r(("mean" + n).c_str(), mn, L, 1, numbered("r"), numbered("c"));
}

// Under fvrestripe: the stripe's factor term replaced by one temporary per
// level, one "variable" entry per level the list's factor uses.
int individual_levels(term_info_state &st, fvlist *fv, int col)
{
    // First checks the list's factor against the stripe's, then makes one temporary for each level
    // column of the stripe's term, rewrites the stripe and last writes the entries. The checks
    // come first so that a mismatch returns before any temporary is made.
    auto *f = static_cast<fv_fvar *>(fv->ivars[col]->term->record);
    const std::string op = op_of(&f->tsop, f->has_tsop);
    const char *name = fv_record_name(f);
    const int r = ms_find_fvterm(st.ms, op.c_str(), name, 0);
    if (r < 0) return not_found_322("factor ", operated(op, name));
    ms_term *term = st.ms->heap[r].h_term;
    auto *sf = static_cast<ms_fterm *>(term->rec);
    // Only a base the user asked for can conflict. Without one, or when the stripe has no settled
    // base, the test is passed over.
    const bool explicit_base = f->base_rule != FVR_NONE_GIVEN;
    if (explicit_base && sf->base >= 0 && f->base_level != sf->base) {
        err_print(std::string("specified base level of '") + name + "' is in conflict with e(b)\n");
        return 322;
    }
    // Each level of the list's factor must be among the stripe's levels: levels 1, 2, 3 against a
    // stripe with 1 and 2 stop at 3 with 322. From interpreter version 1401 on, a stripe level
    // contrasted with another one does not count as a match.
    for (int i = 0; i < f->nlevels; ++i) {
        bool found = false;
        for (int q = 0; q < sf->nlevels && !found; ++q)
            found = sf->level[q] == f->levels[i] && (interp.version < 1401 || !sf->versus || sf->versus[q] < 0);
        if (!found) {
            err_print("level " + std::to_string(f->levels[i]) + " of factor variable '" + name +
                      "' not found in list of covariates\n");
            return 322;
        }
    }
    // The stripe's base takes over. After the conflict test it can differ from the list's only
    // when the user named no base.
    if (sf->base >= 0) f->base_level = sf->base;
    // The stripe's levels as design columns of a list of their own, made
    // while the command's list waits aside.
    int first = -1, end = -1;
    // Finds the span of elements that use the term, with end one past the last: elements 2, 3 and
    // 4 give first 2 and end 5. Terms are compared by pointer because the elements share one
    // record.
    for (int i = 0; i < st.ms->nel; ++i)
        if (st.ms->heap[i].h_el->term == term) {
            if (first < 0) first = i;
            end = i + 1;
        }
    if (first < 0) return err_report(171);
    fvlist_move_to_slot(fv, ASIDE_SLOT);
    fvlist *levels = nullptr;
    bool has_ts = false;
    // The limits are given as runs, not elements, so both ends go through ms_run_of_element.
    int rc = fvlist_from_stripe(st.ms, ms_run_of_element(st.ms, first), ms_run_of_element(st.ms, end), false, false,
                                &levels, &has_ts);
    std::vector<char> names;
    std::vector<int32_t> values;
    std::vector<std::string> temps;
    if (rc == 0 && levels->n_iterms > 0) rc = err_report(171);
    if (rc == 0) {
        // In ascending order of level value.
        std::vector<int> order;
        for (int j = 0; j < levels->n_ivars; ++j) order.push_back(j);
        // Turns a column into its level value by way of the level index. Sorting by column number
        // alone would follow the stripe's order, which need not ascend.
        auto level_of = [&](int j) {
            const auto *lf = static_cast<const fv_fvar *>(levels->ivars[j]->term->record);
            return lf->levels[levels->ivars[j]->level];
        };
        std::sort(order.begin(), order.end(), [&](int a, int b) { return level_of(a) < level_of(b); });
        for (int j : order) {
            std::string temp;
            // On failure the loop stops with rc set. The slots are still put back below, and the
            // partly filled temps and values are never used.
            if ((rc = fvrevar_create(levels, j, &temp, "", &st.counter))) break;
            temps.push_back(temp);
            values.push_back(level_of(j));
        }
    }
    // The order matters: the temporary list is freed and slot 0 emptied before the command's list
    // moves back there, and ctx->fvlist is set again. All this precedes the test of rc, so a
    // failure also leaves the command's list in place for list_release.
    if (levels) fvlist_free(levels, false);
    fvlist_reset_slot(nullptr, 0);
    fvlist_move_to_slot(fv, 0);
    st.ctx->fvlist = fv;
    if (rc) return rc;
    // The stripe's term lists its levels in its own order.
    names.assign(static_cast<size_t>(sf->nlevels) * (MS_NAME_MAX + 1), 0);
    // A copy of the level values, since the call below replaces the factor term they are read
    // from. Neither sf nor term is used after that call.
    std::vector<int32_t> stripe_levels(sf->level, sf->level + sf->nlevels);
    for (int q = 0; q < sf->nlevels; ++q)
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] == stripe_levels[static_cast<size_t>(q)])
                ms_text_copy(names.data() + static_cast<size_t>(q) * (MS_NAME_MAX + 1), temps[i].c_str(), MS_NAME_MAX);
    if ((rc = ms_factor_to_indicators(st.ms, r, sf->nlevels, names.data(), stripe_levels.data()))) return rc;
    // values and temps run in parallel, in ascending level order. A stripe level that the list's
    // factor lacks has a temporary in the stripe but gets no entry: stripe levels 1, 2, 3 and list
    // levels 1, 3 give three temporaries and two entries.
    for (size_t i = 0; i < values.size(); ++i) {
        const int li = fvterm_level_lookup(f, values[i]);
        if (li < 0) continue;
        const int k = ++st.k;
        set_entry_type(k, "variable");
        // li indexes the command's own factor, so the mean is the one from the current sample.
        std::vector<double> m{f->means ? f->means[li] : MISS};
        if ((rc = store_r(("mean" + std::to_string(k)).c_str(), m, 1, 1, one_name("", "r1"), one_name("", temps[i]))))
            return rc;
    }
    return 0;
}

// Writes one entry for an interaction: its base row, a matrix with a row per cell and a column per
// factor, and the cell means. The stripe is not touched here.
int info_interaction(term_info_state &st, fvlist *fv, int col)
{
    const auto *it = static_cast<const fv_iterm *>(fv->ivars[col]->term->record);
    const int k = ++st.k;
    const std::string n = std::to_string(k);
    set_entry_type(k, "interaction");
    // The base row: the cell whose every factor is at its base, found in
    // the cell table (levels need not be 1 .. k).
    double base = MISS;
    // A base row exists only when there are factors, no continuous part, and a settled base for
    // each factor; otherwise base stays MISS.
    bool settled = it->ncont == 0 && it->nfactor > 0;
    for (int f = 0; f < it->nfactor && settled; ++f) settled = it->fvar[f]->base_level >= 0;
    if (settled && it->levels)
        for (int r = 0; r < it->nrows && base == MISS; ++r) {
            bool all = true;
            for (int f = 0; f < it->nfactor && all; ++f)
                all = it->levels[static_cast<size_t>(r) * FV_PARTS_MAX + f] == it->fvar[f]->base_level;
            // Rows are reported from 1. With cells (1,0), (1,1), (2,0), (2,1) and bases 2 and 0,
            // the match is at r = 2 and the base is 3.
            if (all) base = r + 1;
        }
    ret_set_scalar(("base" + n).c_str(), base, RESULT_VISIBLE);
    const int rows = it->nrows;
    // An interaction without cells keeps its type and base but gets no matrices.
    if (rows <= 0) return 0;
    if (it->nfactor > 0) {
        // The cell table has FV_PARTS_MAX places per row whatever the number of factors, while the
        // matrix is packed. With two factors, factor 1 of row 3 goes to lv[7].
        std::vector<double> lv(static_cast<size_t>(rows) * static_cast<size_t>(it->nfactor));
        for (int r = 0; r < rows; ++r)
            for (int f = 0; f < it->nfactor; ++f)
                lv[static_cast<size_t>(r) * static_cast<size_t>(it->nfactor) + static_cast<size_t>(f)] =
                    it->levels[static_cast<size_t>(r) * FV_PARTS_MAX + static_cast<size_t>(f)];
        // Appends one column label per factor, operator included, in the order of the matrix
        // columns. A nonzero code stops the building and is handed back.
        auto factor_names = [it](ms_stripe *s) {
            for (int f = 0; f < it->nfactor; ++f) {
                const fv_fvar *fr = it->fvar[f];
                if (int rc = ms_append(s, nullptr, 0, op_of(&fr->tsop, fr->has_tsop).c_str(), fv_record_name(fr)))
                    return rc;
            }
            return 0;
        };
        if (int rc = store_r(("level" + n).c_str(), lv, rows, it->nfactor, numbered(""), factor_names)) return rc;
    }
    std::vector<double> mn(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) mn[static_cast<size_t>(r)] = it->row_sum ? it->row_sum[r] : MISS;
    return store_r(("mean" + n).c_str(), mn, rows, 1, numbered("r"), numbered("c"));
}

// The number of design columns a term takes up, by which the command's loop finds the first column
// of the next term. It must agree with how the list lays out its columns, or the handlers would
// read the record of another term.
int term_columns(const fv_term *t)
{
    switch (t->kind) {
    case FVT_FACTOR: return static_cast<const fv_fvar *>(t->record)->nlevels;
    case FVT_ITERM: return static_cast<const fv_iterm *>(t->record)->nrows;
    default: return 1;
    }
}

}  // namespace

// Parses the list, takes a copy of the column stripe when individuals is given, computes levels
// and means over the sample, and then lets one handler per term write its entries and rewrite the
// copy.
int cmd_fv_term_info(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    settings(ctx);
    list_release release{ctx};
    if (int rc = syntax_parse(pc, ctx)) return rc;
    term_info_state st;
    st.ctx = ctx;
    const bool noc = opt_switch(pc, ctx, "noc", 3, 0) == 1;
    st.individuals = opt_switch(pc, ctx, "individuals", 5, 0) == 1;
    st.tsrestripe = opt_switch(pc, ctx, "tsrestripe", 10, 0) == 1;
    st.fvrestripe = opt_switch(pc, ctx, "fvrestripe", 10, 0) == 1;
    char arg[134] = "";
    ms_matdesc desc;
    // The defaults used when individuals is given without a matrix: the column stripe of the
    // estimation results.
    desc.row_kind = desc.col_kind = MAT_EST_STRIPE_KIND;
    desc.name = "colnames";
    if (st.individuals) {
        // The matrix option is taken only under individuals; without it the option is left for
        // opt_report_leftover.
        opt_string_arg_raw(pc, ctx, "matrix", 3, arg, sizeof arg);
        if (arg[0])
            if (int rc = ms_matdesc_parse(arg, &desc)) return rc;
    }
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (ctx->has_weight) wgt_note_assumed(ctx, WEIGHT_FW);
    fvlist *fv = ctx->fvlist;
    if (!fv || fv->state < 2) return err_report(171);
    if (noc && fv->n_svars > 0) {
        err_print("only factor variables and their interactions are allowed\n");
        return 198;
    }
    // Under individuals the interactions are broken up into their parts first. ctx->fvlist must
    // follow the new list, because the later steps work through the context as well as through fv.
    if (st.individuals && fv->n_iterms > 0) {
        fvlist *parts = nullptr;
        if (int rc = fvlist_build_from_parts(fv, &parts)) return rc == 950 ? err_report(909) : rc;
        ctx->fvlist = parts;
        fv = parts;
    }
    // Declared at function level because st.ms points at the copy it holds, which is needed until
    // the last result is written.
    ms_stripe_hold hold;
    if (st.individuals) {
        ms_stripe *ms = ms_find_stripe(desc.name.c_str(), desc.col_kind);
        if (!ms || ms->n == 0) {
            if (desc.estimation()) return err_report(301);
            return ms_report_matrix_not_found();
        }
        // Replacing factor levels implies replacing operated variables, so info_var must see
        // tsrestripe set as well.
        if (st.fvrestripe) st.tsrestripe = true;
        // A stripe of r() would go with r() below: the command works on a
        // copy of it.
        if (int rc = hold.take(ms, desc.col_kind)) return rc;
        st.ms = hold.get();
    } else if (st.tsrestripe || st.fvrestripe) {
        err_print(std::string("option ") + (st.fvrestripe ? "fvrestripe" : "tsrestripe") +
                  " requires option individuals\n");
        return 198;
    }
    if (int rc = list_over_sample(ctx, fv, false)) return rc;
    ret_clear();
    int col = 0;
    // col is the first design column of term t. For x, a factor of three levels and z, the terms
    // start at columns 0, 1 and 4.
    for (int t = 0; t < fv->n_terms; ++t) {
        const fv_term *term = fv->terms[t];
        int rc = 0;
        switch (term->kind) {
        case FVT_VAR: rc = info_var(st, fv, col); break;
        case FVT_FACTOR:
            rc = st.fvrestripe ? individual_levels(st, fv, col) : info_factor(st, fv, col);
            // individual_levels moves the list out of its slot and back and sets ctx->fvlist
            // again, so the pointer is taken afresh before the loop goes on.
            fv = ctx->fvlist;
            break;
        case FVT_ITERM: rc = info_interaction(st, fv, col); break;
        default: break;
        }
        // point_term_at gives 950 without printing anything, so the message is made here; other
        // codes pass through unchanged.
        if (rc) return rc == 950 ? err_report(950) : rc;
        col += term_columns(fv->terms[t]);
    }
    ret_set_scalar("tsops", fv->has_tsop ? 1 : 0, RESULT_VISIBLE);
    // Counts the entries written, so under fvrestripe it can differ from the number of terms in
    // the list.
    ret_set_scalar("k_terms", st.k, RESULT_VISIBLE);
    std::string varlist;
    if (int rc = fvlist_text_range(fv, &varlist, 0, fv->n_ivars)) return rc;
    ret_set_macro("varlist", varlist.c_str(), RESULT_VISIBLE);
    // Written after the loop so that the text shows the rewritten stripe, with temporary names in
    // place of the terms they replaced.
    if (st.individuals && st.ms) {
        const uint64_t cap = mac_line_capacity();
        std::vector<char> buf(cap);
        if (int rc = ms_terms_text(st.ms, buf.data(), static_cast<int64_t>(cap))) return rc;
        ret_set_macro("individuals", buf.data(), RESULT_VISIBLE);
    }
    return 0;
}
