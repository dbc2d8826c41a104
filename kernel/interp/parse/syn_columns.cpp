// The columns of a kernel command's standard-syntax context in plain and
// virtual mode; see syn_columns.h.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/syn_columns.h"

#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/fv/fv_internal.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/output/text/disp.h"

namespace {

// Answers what a command needs to know about column j of its variable list (value, variable,
// format, total) and drops, reports or groups columns. In plain mode column j is varlist[j] with
// its operator in var_refs[j]; in virtual mode it is ivars[j] of the factor-variable list.
// syn_fv_expand settles the mode and has to run before the virtual columns are read: a list
// without factor features is flattened into varlist and freed, another stays in the context.
// Columns count from 0 and variables from 1. The last two functions read and compare the keys of
// group scans. This constant is the missing value, and syn_column_total treats anything not below
// it as missing.
constexpr double MISS = 0x1p1023;

const char *name_of(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
const char *format_of(int v) { return dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT; }
bool is_var(int v) { return v >= 1 && v <= static_cast<int>(dsa_sys.mirror.K); }

int capacity(const syntax_ctx *ctx)
{
    return ksettings.maxvar < ctx->var_capacity ? ksettings.maxvar : ctx->var_capacity;
}

// The flag alone is not enough: the flattening clears fvlist, and the virtual branches dereference
// it without a further test.
bool virtual_mode(const syntax_ctx *ctx) { return ctx->virtual_columns && ctx->fvlist; }

// One varlist entry for a part: its variable, its operator interned.
int put_entry(syntax_ctx *ctx, int var, int var_base, const ts_operator *op, uint8_t has_op)
{
    // The arrays are allocated on first use, so a context that has never held a list can be filled
    // too.
    if (!ctx->varlist || !ctx->var_refs) {
        if (int rc = syntax_ctx_ensure(ctx)) return rc;
    }
    if (ctx->var_count >= capacity(ctx)) return err_report(103);
    const int i = ctx->var_count++;
    ctx->varlist[i] = var;
    // The reference keeps the base variable while varlist keeps the variable itself; the two can
    // differ when an operator is present.
    ctx->var_refs[i] = syntax_var_ref{nullptr, var_base};
    if (has_op && ts_op_is_active(op)) return syntax_intern_tsop(ctx, i, op);
    return 0;
}

}  // namespace

bool syn_has_fv_parts(const syntax_ctx *ctx) { return ctx->fvlist && fvlist_has_fv_features(ctx->fvlist); }

int syn_fv_needs_columns(syntax_ctx *ctx, bool keep)
{
    // Cleared first, so that a missing list or error 171 leaves the context in plain mode.
    ctx->virtual_columns = 0;
    if (!ctx->fvlist) return 0;
    if (ctx->fvlist->state < 2) return err_report(171);
    // The conditional covers the whole "or": keep forces virtual columns even for a list of
    // ordinary variables.
    ctx->virtual_columns = keep || fvlist_has_fv_features(ctx->fvlist) ? 1 : 0;
    return 0;
}

// The parameter touse hides the global of the same name that syn_add_constant_var reads. A list in
// state 5 is left alone, so calling this again on a finished list does nothing; one in state 4
// skips the levels step and is only finished.
int syn_fv_expand(syntax_ctx *ctx, int touse, int weight, bool keep)
{
    fvlist *fv = ctx->fvlist;
    if (!fv || fv->state == 5) return 0;
    if (int rc = syn_fv_needs_columns(ctx, keep)) return rc;
    if (!ctx->virtual_columns) return syn_vars_from_fvlist_checked(ctx, fv);
    if (fv->state < 4)
        if (int rc = syn_fv_levels(ctx, fv, touse, weight)) return rc;
    if (int rc = fvlist_finish(fv)) return rc;
    // From here on syn_column_total computes a total for omitted columns too instead of giving 0.
    if (ctx->keep_omitted) fv->ignore_omitted = 1;
    return 0;
}

// Flattens the list into varlist and var_refs. Interactions are tested before factors, so a list
// with both reports 6103, not 6102. On an error the context still holds the list; on success it
// has been freed, and the caller must not use fv again.
int syn_vars_from_fvlist_checked(syntax_ctx *ctx, fvlist *fv)
{
    if (fv->n_iterms > 0) return err_report(6103);
    if (fv->n_fvars > 0) return err_report(6102);
    if (fv->n_terms > 0) {
        ctx->var_count = 0;
        ctx->tsop_count = 0;
        for (int i = 0; i < fv->n_terms; ++i) {
            const fv_term *t = fv->terms[i];
            if (t->kind != FVT_VAR) continue;
            const auto *s = static_cast<const fv_svar *>(t->record);
            if (int rc = put_entry(ctx, s->var, s->var_base, &s->tsop, s->has_tsop)) return rc;
        }
        // The time settings are loaded only when at least one entry brought an operator.
        if (ctx->tsop_count > 0)
            if (int rc = ts_load_tsset()) return rc;
    }
    ctx->group_count = fv->n_bound_lists;
    // Both limits are tested because source and target arrays have their own sizes.
    for (int k = 0; k <= SYNTAX_GROUP_MAX && k <= FV_BOUND_LISTS_MAX; ++k)
        ctx->group_start[k] = fv->bound_list_bounds[k];
    fvlist_free(fv, true);
    ctx->fvlist = nullptr;
    ctx->virtual_columns = 0;
    return 0;
}

// Puts the marker variable in front of the list as its first column. Without a factor list the
// arrays are shifted in place; with one, a new list is built that starts with the marker and
// replaces the old.
int syn_add_constant_var(syntax_ctx *ctx)
{
    const int marker = touse.touse_var;
    fvlist *old = ctx->fvlist;
    if (!old) {
        if (!ctx->varlist || !ctx->var_refs) {
            if (int rc = syntax_ctx_ensure(ctx)) return rc;
        }
        if (ctx->var_count + 1 >= capacity(ctx)) return err_report(103);
        // Runs from the end down, so no entry is overwritten before it has been copied: with
        // marker 9, the list 5 7 becomes 9 5 7.
        for (int i = ctx->var_count; i > 0; --i) {
            ctx->varlist[i] = ctx->varlist[i - 1];
            ctx->var_refs[i] = ctx->var_refs[i - 1];
        }
        ctx->varlist[0] = marker;
        ctx->var_refs[0] = syntax_var_ref{nullptr, marker};
        ++ctx->var_count;
        return 0;
    }
    if (old->state != 2) return err_report(172);
    fvlist *fv = fvlist_create();
    if (!fv) return 950;
    if (int rc = fvlist_add_plain_term(fv, nullptr, is_var(marker) ? name_of(marker) : "", marker, nullptr, false,
                                       false))
        return rc;
    const int n_old = old->n_terms;
    std::vector<uint8_t> slash(old->slash, old->slash + n_old);
    if (int rc = fvlist_append_terms(fv, old, false)) return rc;
    // The old term i now stands at 1 + i, and its slash flag has to follow it.
    for (int i = 0; i < n_old && 1 + i < fv->n_terms; ++i) fv->slash[1 + i] = slash[static_cast<size_t>(i)];
    fv->has_slash = old->has_slash;
    fv->has_tsop = fv->has_tsop || old->has_tsop;
    fv->n_bound_lists = old->n_bound_lists;
    // The bounds in use move up with the terms: with two bound lists, 0 2 5 becomes 1 3 6, and
    // later slots keep their values.
    for (int k = 0; k <= FV_BOUND_LISTS_MAX; ++k)
        fv->bound_list_bounds[k] = old->bound_list_bounds[k] + (k < old->n_bound_lists + 1 ? 1 : 0);
    fv->state = 2;
    fvlist_free(old, false);
    ctx->fvlist = fv;
    return syn_vars_from_fvlist(ctx, fv);
}

int syn_fv_tsop_temps(syntax_ctx *ctx)
{
    fvlist *fv = ctx->fvlist;
    if (!fv) return syntax_tsop_to_temp(ctx);
    // The list must still be in state 2, as in syn_add_constant_var. Its variables go out to the
    // context and are then read back, the second step only if the first succeeded.
    if (fv->state != 2) return err_report(172);
    if (int rc = syn_vars_from_fvlist(ctx, fv)) return rc;
    return fvlist_vars_from_syn(ctx, fv);
}

// Plain mode reads varlist[j] as it stands and ignores an operator in var_refs; syn_value_ts is
// the one to call when operators matter. It does not check j or obs, so the caller keeps them in
// range.
double syn_value(const syntax_ctx *ctx, int j, int64_t obs)
{
    if (virtual_mode(ctx)) return fvlist_column_value_direct(ctx->fvlist, j, obs);
    const int v = ctx->varlist[j];
    if (!is_var(v)) return MISS;
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

double syn_value_ts(const syntax_ctx *ctx, int j, int64_t obs)
{
    if (virtual_mode(ctx)) return fvlist_column_value(ctx->fvlist, j, obs);
    return syntax_var_value(ctx, j, obs);
}

// Gives the variable number only when the column is a variable as stored; a factor, an
// interaction, an operator or a bad index gives 0. For an entry with an operator,
// syn_column_var_any returns the base variable instead.
int syn_column_var(const syntax_ctx *ctx, int j)
{
    if (virtual_mode(ctx)) {
        const fvlist *fv = ctx->fvlist;
        if (j < 0 || j >= fv->n_ivars) return 0;
        const fv_term *t = fv->ivars[j]->term;
        if (t->kind != FVT_VAR) return 0;
        const auto *s = static_cast<const fv_svar *>(t->record);
        return s->has_tsop || s->var < 0 ? 0 : s->var;
    }
    if (j < 0 || j >= ctx->var_count) return 0;
    return ctx->var_refs[j].op ? 0 : ctx->varlist[j];
}

int syn_column_var_any(const syntax_ctx *ctx, int j)
{
    if (virtual_mode(ctx)) return fvlist_column_var(ctx->fvlist, j);
    if (j < 0 || j >= ctx->var_count) return 0;
    return ctx->var_refs[j].op ? ctx->var_refs[j].var : ctx->varlist[j];
}

// Null means there is no such column, or in plain mode no such variable; a virtual column without
// a usable variable gets the fallback. The pointer leads into the dataset's format table or to
// static text, so the caller does not own it.
const char *syn_column_format(const syntax_ctx *ctx, int j)
{
    static const char fallback[] = "%4.0g";
    if (!virtual_mode(ctx)) {
        if (j < 0 || j >= ctx->var_count || !is_var(ctx->varlist[j])) return nullptr;
        return format_of(ctx->varlist[j]);
    }
    const fvlist *fv = ctx->fvlist;
    if (j < 0 || j >= fv->n_ivars) return nullptr;
    const fv_term *t = fv->ivars[j]->term;
    auto of_var = [&](int v) { return is_var(v) ? format_of(v) : fallback; };
    switch (t->kind) {
    case FVT_VAR: return of_var(static_cast<const fv_svar *>(t->record)->var_base);
    case FVT_FACTOR: return of_var(static_cast<const fv_fvar *>(t->record)->var_base);
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(t->record);
        const char *best = nullptr;
        int width = -1;
        auto consider = [&](int v) {
            if (!is_var(v)) return;
            const char *f = format_of(v);
            fmt_spec spec{};
            // A format that does not parse counts as width 9. The comparison is strict, so the
            // first of equals wins: widths 9, 12, 12 pick the second variable's format.
            const int w = fmt_parse(f, 0, &spec) ? 9 : spec.width;
            if (w > width) {
                width = w;
                best = f;
            }
        };
        for (int k = 0; k < it->nfactor; ++k) consider(it->fvar[k]->var_base);
        for (int c = 0; c < it->ncont; ++c) consider(it->svar[c]->var_base);
        return best ? best : fallback;
    }
    default: return fallback;
    }
}

// The total is recovered from the stored mean, so the means must have been computed: mean 2.5 with
// a weight sum of 40 gives 100. Plain mode has no stored means and returns missing.
double syn_column_total(const syntax_ctx *ctx, int j)
{
    if (!virtual_mode(ctx)) return MISS;
    const fvlist *fv = ctx->fvlist;
    if (j < 0 || j >= fv->n_ivars) return MISS;
    const fv_ivar *col = fv->ivars[j];
    if (col->omitted && !fv->ignore_omitted) return 0;
    double mean = MISS;
    const fv_term *t = col->term;
    switch (t->kind) {
    case FVT_VAR: mean = static_cast<const fv_svar *>(t->record)->mean; break;
    case FVT_FACTOR: {
        const auto *f = static_cast<const fv_fvar *>(t->record);
        mean = f->means ? f->means[col->level] : MISS;
        break;
    }
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(t->record);
        mean = it->row_sum ? it->row_sum[col->level] : MISS;
        break;
    }
    case FVT_LATENT: mean = 0; break;
    default: break;
    }
    // Written as a negated "less than" so that a NaN is caught as well as the missing values.
    if (!(mean < MISS)) return MISS;
    return mean * fv->sum_weights;
}

void syn_drop_column(syntax_ctx *ctx, int j)
{
    if (j < 0) return;
    if (virtual_mode(ctx)) {
        fvlist *fv = ctx->fvlist;
        if (j >= fv->n_ivars) return;
        // Freed before the shift, which overwrites this pointer; the vacated last slot is then
        // cleared so that no column is referenced twice.
        nobj_free(fv->ivars[j]);
        for (int k = j + 1; k < fv->n_ivars; ++k) fv->ivars[k - 1] = fv->ivars[k];
        fv->ivars[--fv->n_ivars] = nullptr;
        return;
    }
    if (j >= ctx->var_count) return;
    // Both arrays move together, since entry j of one describes entry j of the other.
    for (int k = j + 1; k < ctx->var_count; ++k) {
        ctx->varlist[k - 1] = ctx->varlist[k];
        ctx->var_refs[k - 1] = ctx->var_refs[k];
    }
    --ctx->var_count;
}

// In plain mode this only prints: the list stays as it is and *changed is not written, so the
// caller must set it beforehand.
int syn_note_omitted(syntax_ctx *ctx, int j, bool noisy, int *changed)
{
    if (virtual_mode(ctx)) return fvlist_omitted_note(ctx->fvlist, j, noisy, changed);
    if (!noisy || j < 0 || j >= ctx->var_count || ctx->varlist[j] <= 0) return 0;
    const syntax_var_ref &r = ctx->var_refs[j];
    std::string text = "note: ";
    if (r.op && is_var(r.var)) text += std::string(ts_op_text(r.op, true)) + name_of(r.var);
    else text += name_of(ctx->varlist[j]);
    text += " omitted because of collinearity\n";
    interp.output_level = 1;
    disp_set_style();
    disp_text(text.c_str());
    return 0;
}

// Lists column positions, not variable numbers, and skips entries that are 0. With five entries,
// split 2 and entry 1 equal to 0, dense holds 0 2 3 4, n_dense1 is 1 and dense2 covers 2 3 4. Null
// means fewer columns than split or no memory.
fvcol_list *syn_column_list(const syntax_ctx *ctx, int split)
{
    if (virtual_mode(ctx)) return fvlist_column_groups(ctx->fvlist, split);
    if (ctx->var_count < split) return nullptr;
    fvcol_list *l = fvcol_list_alloc(ctx->var_count, false);
    if (!l) return nullptr;
    for (int j = 0; j < ctx->var_count; ++j) {
        if (ctx->varlist[j] == 0) continue;
        if (split > 0 && j < split) ++l->n_dense1;
        l->dense[l->n_dense++] = j;
    }
    if (split > 0) {
        // The second group is a pointer into the same array, not a block of its own.
        l->dense2 = l->dense + l->n_dense1;
        l->n_dense2 = l->n_dense - l->n_dense1;
    } else {
        l->n_dense1 = 0;
    }
    return l;
}

int fvlist_terms_text_scratch(const fvlist *fv, std::string *out, int from, int to)
{
    workbuf_scope scratch(mac_capacity());
    if (!scratch.p) return 9710;
    scratch.p[0] = '\0';
    return fvlist_terms_text(fv, out, from, to);
}

int fvlist_terms_text_all(const fvlist *fv, std::string *out) { return fvlist_terms_text_scratch(fv, out, 0, -1); }

// ---- key variables of group scans -------------------------------------------------------------

void xaccum_key_get(char *buf, Dsablob **cell, gso_header **bytes, double *out, int64_t obs, int var, bool is_str,
                    bool is_strl)
{
    // Just one kind of output is written: buf for a fixed-width string, cell and bytes for a strL,
    // out for a number. The caller must pass the same flags to xaccum_key_differs.
    const dsa_store *s = dsa_sys.cur;
    if (is_str) {
        dsa_get_str(s, var, static_cast<uint64_t>(obs), buf);
    } else if (is_strl) {
        dsa_get_strl(cell, bytes, s, var, static_cast<uint64_t>(obs));
    } else {
        *out = dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
    }
}

// Compares the key at obs with a saved one. Strings give a signed order, but numbers give just 0
// or 1, so a numeric result says nothing about which is larger.
int xaccum_key_differs(const char *text, char *spare, gso_header *strl, double x, int64_t obs, int var, bool is_str,
                       bool is_strl)
{
    const dsa_store *s = dsa_sys.cur;
    if (is_str) {
        const char *p = dsa_cell_at(s, var, static_cast<uint64_t>(obs));
        // For a fixed-width string the storage type is its width in bytes. It bounds the loop
        // because a full cell need not end in a zero byte.
        const storage_type w = s->typ[var - 1];
        for (storage_type i = 0; i < w; ++i) {
            // Compared as unsigned, so bytes above 127 sort after ASCII. "ab" against "abc" meets
            // 0 against "c" and gives -1.
            const auto a = static_cast<unsigned char>(p[i]), b = static_cast<unsigned char>(text[i]);
            if (a != b) return a < b ? -1 : 1;
            if (a == 0) break;
        }
        return 0;
    }
    if (is_strl) {
        Dsablob *cell = nullptr;
        gso_header *now = nullptr;
        dsa_get_strl(&cell, &now, s, var, static_cast<uint64_t>(obs));
        (void)spare;
        return strval_compare(reinterpret_cast<strval>(now), reinterpret_cast<strval>(strl));
    }
    const double y = dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
    return y == x ? 0 : 1;
}
