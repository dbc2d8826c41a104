// Design columns of a factor-variable list: laying them out, their values
// at an observation (one at a time or for a run of observations, by one
// rule), the level an observation falls in, their variables and label
// parts, omission after a collinearity check, the order in which they are
// tried, the dependent-variable check and the grouping that the
// cross-product engine reads.
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fv_internal.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr double MISS = 0x1p1023;

// Written as a negated comparison so that NaN counts as missing too: NaN < MISS is false. The
// plain form x >= MISS would let it through.
inline bool is_missing(double x) { return !(x < MISS); }

// Gives 0 when no data set is loaded, which makes value_at treat any observation as out of range.
int64_t n_obs() { return dsa_sys.cur ? static_cast<int64_t>(dsa_sys.mirror.N) : 0; }

const int32_t *row_of(const fv_iterm *it, int r) { return it->levels + static_cast<size_t>(r) * FV_PARTS_MAX; }

// ---- the value rule ---------------------------------------------------------------
//
// zero: an omitted column reads 0 (the keep-omitted flag is clear and the
// column is omitted).

inline double var_rule(const fv_svar *s, double v, bool zero, bool omitted)
{
    // A term without a variable reads as the constant 1. Here the column's omitted flag decides
    // directly, so an omitted constant is 0 even when the keep-omitted flag is set.
    if (s->var == 0) return omitted ? 0 : 1;
    if (s->var < 0) return 0;
    // Missing is tested before zero, so an omitted column is still missing where its variable is.
    // The value itself is returned, which keeps the particular missing code.
    if (is_missing(v)) return v;
    return zero ? 0 : v;
}

inline double factor_rule(const fv_fvar *f, double v, int32_t level, bool zero)
{
    if (f->var <= 0) return 0;
    // As in var_rule, missing comes before zero, but here the result is MISS itself and not the
    // value that was read.
    if (is_missing(v)) return MISS;
    if (zero) return 0;
    // The indicator: for level 3 an observation of 3 gives 1 and one of 2 gives 0. A value such as
    // 3.5 equals no integer level and gives 0.
    return v == static_cast<double>(level) ? 1 : 0;
}

// fvals[j * stride] and cvals[c * stride] hold the values of the factor and
// continuous parts.
inline double iterm_rule(const fv_iterm *it, int row, const double *fvals, const double *cvals, size_t stride,
                         bool zero)
{
    // An interaction with a latent part has no values in the data and reads 0, even where its
    // other parts are missing.
    if (it->nlatent > 0) return 0;
    double p = 1;
    const int32_t *cell = row_of(it, row);
    for (int j = 0; j < it->nfactor; ++j) {
        const fv_fvar *f = it->fvar[j];
        if (f->var < 1) {
            // The product is now 0, but the loop goes on: a missing value in a later part still
            // has to turn the result into MISS. Returning here would hide it.
            p = 0;
            continue;
        }
        const double v = fvals[static_cast<size_t>(j) * stride];
        if (is_missing(v)) return MISS;
        int32_t k;
        // The factor parts act as a product of indicators. For cell (2,1), factor values 2 and 1
        // leave p at 1, and continuous values 1.5 and 4 make it 6; a first factor of 3 gives 0.
        if (!fv_level_value(v, &k) || k != cell[j]) p = 0;
    }
    bool overflow = false;
    for (int c = 0; c < it->ncont; ++c) {
        const fv_svar *s = it->svar[c];
        if (s->var <= 0) {
            p = 0;
            continue;
        }
        const double v = cvals[static_cast<size_t>(c) * stride];
        if (is_missing(v)) return MISS;
        if (p != 0 && !overflow) {
            p *= v;
            // A product too large for an ordinary value becomes MISS. The flag stops further
            // multiplication, so a later factor of 0.5 can't bring it back into range; remaining
            // parts are still checked for missing values.
            if (!(std::fabs(p) < MISS)) {
                p = MISS;
                overflow = true;
            }
        }
    }
    // Reached after all parts have been read, so an omitted cell is 0 just for observations with
    // no missing part.
    return zero ? 0 : p;
}

// Part readers: through the operators (the standard form) or straight from
// the cells of var (the direct form).
inline double fvar_at(const fv_fvar *f, int64_t obs, bool direct)
{
    if (!direct || f->var < 1) return fv_fvar_value(f, obs);
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[f->var - 1], dsa_cell_at(s, f->var, static_cast<uint64_t>(obs)));
}

inline double svar_at(const fv_svar *v, int64_t obs, bool direct)
{
    if (!direct || v->var < 1) return fv_svar_value(v, obs);
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v->var - 1], dsa_cell_at(s, v->var, static_cast<uint64_t>(obs)));
}

// Run version of fvar_at with the same choice of path; out[0] receives the value for observation
// lo.
void fvar_run(const fv_fvar *f, int64_t lo, int64_t hi, double *out, bool direct)
{
    if (direct && f->var >= 1) dsa_read_numbers(dsa_sys.cur, f->var, lo, hi, out);
    else fv_fvar_values(f, lo, hi, out);
}

void svar_run(const fv_svar *v, int64_t lo, int64_t hi, double *out, bool direct)
{
    if (direct && v->var >= 1) dsa_read_numbers(dsa_sys.cur, v->var, lo, hi, out);
    else fv_svar_values(v, lo, hi, out);
}

// Value of one column at one observation. It gathers the part values and leaves the decision to
// the rule functions that fvlist_column_values uses too, so both give the same numbers. An index
// or observation out of range gives MISS.
double value_at(const fvlist *fv, int j, int64_t obs, bool direct)
{
    if (obs < 1 || obs > n_obs() || j < 0 || j >= fv->n_ivars) return MISS;
    const fv_ivar *col = fv->ivars[j];
    const fv_term *t = col->term;
    const bool zero = !fv->ignore_omitted && col->omitted;
    switch (t->kind) {
    case FVT_VAR: {
        const auto *s = static_cast<const fv_svar *>(t->record);
        return var_rule(s, s->var > 0 ? svar_at(s, obs, direct) : 0, zero, col->omitted);
    }
    case FVT_FACTOR: {
        const auto *f = static_cast<const fv_fvar *>(t->record);
        if (f->var <= 0) return 0;
        return factor_rule(f, fvar_at(f, obs, direct), f->levels[col->level], zero);
    }
    case FVT_LATENT: return 0;
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(t->record);
        double fvals[FV_PARTS_MAX], cvals[FV_PARTS_MAX];
        // A part without a variable gets a filler 0; iterm_rule tests var first and doesn't read
        // the slot.
        for (int k = 0; k < it->nfactor; ++k) fvals[k] = it->fvar[k]->var >= 1 ? fvar_at(it->fvar[k], obs, direct) : 0;
        for (int c = 0; c < it->ncont; ++c) cvals[c] = it->svar[c]->var >= 1 ? svar_at(it->svar[c], obs, direct) : 0;
        return iterm_rule(it, col->level, fvals, cvals, 1, zero);
    }
    default: return MISS;
    }
}

}  // namespace

// ---- levels and columns ----------------------------------------------------------------

int fvlist_build_levels(syntax_ctx *ctx, fvlist *fv, bool default_base)
{
    double sumw = 0;
    int64_t n = 0;
    if (int rc = sample_totals(ctx, 0, 0, &sumw, &n)) return rc;
    fv->n_obs = n;
    fv->sum_weights = sumw;
    if (int rc = fvlist_fvar_levels(ctx, fv, default_base, 0, 0, sumw)) return rc;
    if (int rc = fvlist_iterm_cells(ctx, fv, 0, 0, sumw)) return rc;
    fv->state = 4;
    return 0;
}

// Lays out the columns in term order: one for a variable or latent term, one per level of a
// factor, one per row of an interaction. Columns of a term are therefore adjacent, which
// fvlist_column_groups relies on. The level field is an index into the levels or rows, not the
// level's value.
int fvlist_finish(fvlist *fv)
{
    if (fv->state < 4) return err_report(171);
    auto add = [&](fv_term *t, int level, bool omitted) {
        fv_ivar *col = nullptr;
        if (int rc = fvlist_add_ivar(fv, &col)) return rc;
        col->term = t;
        col->level = level;
        col->omitted = omitted ? 1 : 0;
        if (omitted) ++fv->n_omitted_ivars;
        return 0;
    };
    for (int i = 0; i < fv->n_terms; ++i) {
        fv_term *t = fv->terms[i];
        int rc = 0;
        switch (t->kind) {
        case FVT_VAR: rc = add(t, 0, t->flag != 0); break;
        case FVT_FACTOR: {
            const auto *f = static_cast<const fv_fvar *>(t->record);
            for (int k = 0; k < f->nlevels && rc == 0; ++k)
                rc = add(t, k, f->levels[k] == f->base_level || (f->omitted && f->omitted[k]));
            break;
        }
        case FVT_LATENT: rc = add(t, 0, false); break;
        case FVT_ITERM: {
            const auto *it = static_cast<const fv_iterm *>(t->record);
            const size_t len = it->omit ? nobj_record(it->omit)->length : 0;
            for (int r = 0; r < it->nrows && rc == 0; ++r)
                rc = add(t, r, static_cast<size_t>(r) < len && it->omit[r] != 0);
            break;
        }
        default: break;
        }
        if (rc) return rc;
    }
    fv->state = 5;
    return 0;
}

double fvlist_column_value(const fvlist *fv, int j, int64_t obs) { return value_at(fv, j, obs, false); }

double fvlist_column_value_direct(const fvlist *fv, int j, int64_t obs) { return value_at(fv, j, obs, true); }

// Fills out[0] to out[hi - lo] with the column's values. For variables and factors the raw values
// are read into out and then replaced in place by the rule, so no extra buffer is needed. An empty
// range writes nothing.
void fvlist_column_values(const fvlist *fv, int j, int64_t lo, int64_t hi, double *out, bool direct)
{
    if (hi < lo) return;
    const int64_t N = n_obs();
    const size_t n = static_cast<size_t>(hi - lo + 1);
    // A range that reaches outside the data goes through value_at one observation at a time, which
    // gives MISS for the ones outside and normal values for the rest.
    if (j < 0 || j >= fv->n_ivars || lo < 1 || hi > N) {
        for (int64_t o = lo; o <= hi; ++o) out[o - lo] = value_at(fv, j, o, direct);
        return;
    }
    const fv_ivar *col = fv->ivars[j];
    const fv_term *t = col->term;
    const bool zero = !fv->ignore_omitted && col->omitted;
    switch (t->kind) {
    case FVT_VAR: {
        const auto *s = static_cast<const fv_svar *>(t->record);
        if (s->var > 0) svar_run(s, lo, hi, out, direct);
        // With no variable there was no read, so out is uninitialised here; the rule gets 0
        // instead.
        for (size_t i = 0; i < n; ++i) out[i] = var_rule(s, s->var > 0 ? out[i] : 0, zero, col->omitted);
        return;
    }
    case FVT_FACTOR: {
        const auto *f = static_cast<const fv_fvar *>(t->record);
        if (f->var <= 0) {
            for (size_t i = 0; i < n; ++i) out[i] = 0;
            return;
        }
        fvar_run(f, lo, hi, out, direct);
        const int32_t level = f->levels[col->level];
        for (size_t i = 0; i < n; ++i) out[i] = factor_rule(f, out[i], level, zero);
        return;
    }
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(t->record);
        // Part k occupies n consecutive values starting at k * n, so the rule is called with
        // stride n. With n = 100, the second factor's value for the eighth observation is at 100 +
        // 7.
        std::vector<double> fvals(static_cast<size_t>(it->nfactor) * n), cvals(static_cast<size_t>(it->ncont) * n);
        for (int k = 0; k < it->nfactor; ++k)
            if (it->fvar[k]->var >= 1) fvar_run(it->fvar[k], lo, hi, &fvals[static_cast<size_t>(k) * n], direct);
        for (int c = 0; c < it->ncont; ++c)
            if (it->svar[c]->var >= 1) svar_run(it->svar[c], lo, hi, &cvals[static_cast<size_t>(c) * n], direct);
        // With no parts of a kind the pointer is null and must not be advanced; the rule doesn't
        // read it then, as its loop runs zero times.
        const double *fp = fvals.empty() ? nullptr : fvals.data();
        const double *cp = cvals.empty() ? nullptr : cvals.data();
        for (size_t i = 0; i < n; ++i) out[i] = iterm_rule(it, col->level, fp ? fp + i : fp, cp ? cp + i : cp, n, zero);
        return;
    }
    case FVT_LATENT:
        for (size_t i = 0; i < n; ++i) out[i] = 0;
        return;
    default:
        for (size_t i = 0; i < n; ++i) out[i] = MISS;
        return;
    }
}

// Finds the level index or row that the observation belongs to, or -1 if there is none. The answer
// depends on the column's term alone, so any column of the same term gives the same result. Values
// are read through the operators.
int fvlist_column_level_at(const fvlist *fv, int j, int64_t obs)
{
    if (j < 0 || j >= fv->n_ivars) return -1;
    const fv_term *t = fv->ivars[j]->term;
    if (t->kind == FVT_FACTOR) {
        const auto *f = static_cast<const fv_fvar *>(t->record);
        if (f->var <= 0) return -1;
        int32_t k;
        if (!fv_level_value(fv_fvar_value(f, obs), &k)) return -1;
        return fvterm_level_lookup(f, k);
    }
    if (t->kind != FVT_ITERM) return -1;
    const auto *it = static_cast<const fv_iterm *>(t->record);
    int32_t key[FV_PARTS_MAX];
    for (int k = 0; k < it->nfactor; ++k) {
        const fv_fvar *f = it->fvar[k];
        if (f->var <= 0 || !fv_level_value(fv_fvar_value(f, obs), &key[k])) return -1;
    }
    // Without explicit cells the rows are taken to be the full product with the last factor
    // fastest, so the row number is computed. For factors of 2 and 3 levels at indexes 1 and 2: r
    // = 1, then 1 * 3 + 2 = 5.
    if (!it->explicit_cells[0] && !it->explicit_cells[1]) {
        int r = 0;
        for (int k = 0; k < it->nfactor; ++k) {
            const int idx = fvterm_level_lookup(it->fvar[k], key[k]);
            if (idx < 0) return -1;
            r = r * it->fvar[k]->nlevels + idx;
        }
        return r;
    }
    // Compares the used positions alone; the key array beyond nfactor is not initialised.
    const size_t bytes = sizeof(int32_t) * static_cast<size_t>(it->nfactor);
    // Up to 16 rows are scanned and may be in any order. Larger tables are searched by halving,
    // which needs the rows in ascending order with the first position most significant; unsorted
    // rows would make existing cells come back as -1.
    if (it->nrows <= 16) {
        for (int r = 0; r < it->nrows; ++r)
            if (std::memcmp(row_of(it, r), key, bytes) == 0) return r;
        return -1;
    }
    auto cmp = [&](int r) {
        for (int k = 0; k < it->nfactor; ++k)
            if (row_of(it, r)[k] != key[k]) return row_of(it, r)[k] < key[k] ? -1 : 1;
        return 0;
    };
    int lo = 0, hi = it->nrows - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = cmp(mid);
        if (c == 0) return mid;
        if (c < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

// Gives the underlying variable from var_base, -1 for an interaction since it has no single
// variable, and 0 for a latent term or an index out of range.
int fvlist_column_var(const fvlist *fv, int j)
{
    if (j < 0 || j >= fv->n_ivars) return 0;
    const fv_term *t = fv->ivars[j]->term;
    switch (t->kind) {
    case FVT_VAR: return static_cast<const fv_svar *>(t->record)->var_base;
    case FVT_FACTOR: return static_cast<const fv_fvar *>(t->record)->var_base;
    case FVT_ITERM: return -1;
    default: return 0;
    }
}

// Writes the operator part of the label, without the variable name for a plain variable. dst comes
// without a size, so the caller's buffer has to fit the text accepted under the cap of 20 and its
// terminator. On an error the text built so far is still copied.
int fvlist_column_label2(const fvlist *fv, int j, char *dst)
{
    constexpr size_t CAP = 20;
    dst[0] = '\0';
    if (j < 0 || j >= fv->n_ivars) return 0;
    const fv_ivar *col = fv->ivars[j];
    const fv_term *t = col->term;
    std::string out;
    fv_text w{&out, CAP};
    int rc = 0;
    switch (t->kind) {
    case FVT_VAR: {
        const auto *s = static_cast<const fv_svar *>(t->record);
        if (col->omitted) rc = w.put('o');
        if (rc == 0 && s->has_tsop) rc = w.put(ts_op_text(&s->tsop, true));
        break;
    }
    case FVT_FACTOR: rc = fvterm_level_number(static_cast<const fv_fvar *>(t->record), col->level, col->omitted, true, w); break;
    case FVT_ITERM: rc = iterm_cell_label(static_cast<const fv_iterm *>(t->record), col->level, col->omitted, true, w); break;
    default: break;
    }
    std::memcpy(dst, out.c_str(), out.size() + 1);
    return rc;
}

int fvlist_column_eqname(const fvlist *fv, int j, char *dst, int cap)
{
    // There must be room for at least the terminating zero, which is written before anything else
    // is checked.
    if (cap <= 0) return 1000;
    dst[0] = '\0';
    if (j < 0 || j >= fv->n_ivars) return 0;
    const fv_term *t = fv->ivars[j]->term;
    std::string out;
    fv_text w{&out, static_cast<size_t>(cap)};
    int rc = 0;
    switch (t->kind) {
    case FVT_VAR: case FVT_FACTOR: rc = w.put(fv_record_name(t->record)); break;
    case FVT_ITERM: rc = iterm_var_names(static_cast<const fv_iterm *>(t->record), w); break;
    default: break;
    }
    std::memcpy(dst, out.c_str(), out.size() + 1);
    return rc;
}

// Frequency of a factor level or interaction row, 0 when no frequencies are stored. Other columns
// give 1, so fvlist_omitted_note doesn't take them for empty.
double fvlist_column_freq(const fvlist *fv, int j)
{
    if (j < 0 || j >= fv->n_ivars) return 1;
    const fv_ivar *col = fv->ivars[j];
    const fv_term *t = col->term;
    if (t->kind == FVT_FACTOR) {
        const auto *f = static_cast<const fv_fvar *>(t->record);
        return f->freq ? f->freq[col->level] : 0;
    }
    if (t->kind == FVT_ITERM) {
        const auto *it = static_cast<const fv_iterm *>(t->record);
        return it->row_freq ? it->row_freq[col->level] : 0;
    }
    return 1;
}

// Marks a column as omitted, with a note if noisy: one wording for a column without observations,
// another for collinearity. The mark goes into the column and also into its term, where
// fvlist_finish looks when it lays out columns.
int fvlist_omitted_note(fvlist *fv, int j, bool noisy, int *changed)
{
    if (j < 0 || j >= fv->n_ivars) return 0;
    fv_ivar *col = fv->ivars[j];
    fv_term *t = col->term;
    const double freq = fvlist_column_freq(fv, j);
    // A column that is already omitted and has observations needs nothing more. An empty one
    // passes even when omitted, so its note can still be shown.
    if (!fv->ignore_omitted && col->omitted && freq != 0) return 0;
    if (noisy) {
        std::string name;
        // The name is built before any mark is set, so a failure here leaves the list unchanged.
        if (int rc = fvcol_name(col, &name, mac_capacity(), false, false)) return rc;
        if (freq == 0) {
            fv_note_no_obs(name.c_str());
        } else {
            interp.output_level = 1;
            disp_set_style();
            disp_text_mode("{p 0 6 2}", 1);
            disp_text(("note: " + name + " omitted because of collinearity").c_str());
            disp_text_mode("{p_end}\n", 1);
        }
    }
    switch (t->kind) {
    case FVT_VAR: t->flag = 1; break;
    case FVT_FACTOR: {
        auto *f = static_cast<fv_fvar *>(t->record);
        if (f->omitted) f->omitted[col->level] = 1;
        break;
    }
    case FVT_ITERM: {
        auto *it = static_cast<fv_iterm *>(t->record);
        if (it->omit && static_cast<size_t>(col->level) < nobj_record(it->omit)->length) it->omit[col->level] = 1;
        break;
    }
    default: break;
    }
    // Counts the column once, however often this is called for it. This has to come before the
    // flag is set on the next line.
    if (!col->omitted) ++fv->n_omitted_ivars;
    col->omitted = 1;
    // Set to 1 but not cleared anywhere here, so the caller starts it at 0 and can collect over
    // several columns.
    if (changed) *changed = 1;
    return 0;
}

// Turns the grouped result of fvlist_column_order into one list ending in -1. out needs room for
// all columns, the constant if requested, and the terminator: 4 columns with a constant take 6
// entries.
int fvlist_column_order_list(const fvlist *fv, bool with_cons, bool cons_last, int from, int32_t *out)
{
    if (!fv || fv->state < 5) return err_report(171);
    const int ncols = fv->n_ivars;
    if (ncols == 0) {
        // With no columns the list is just the terminator, even if the constant was asked for.
        out[0] = -1;
        return 0;
    }
    std::vector<int32_t> table;
    int32_t counts[11] = {};
    try {
        table.assign(static_cast<size_t>(11) * static_cast<size_t>(ncols + 1), 0);
    } catch (...) {
        return err_report(950);
    }
    if (int rc = fvlist_column_order(fv, with_cons, cons_last, from < 0 ? 0 : from, table.data(), ncols, counts))
        return rc;
    int placed = 0;
    // The counts of the 11 groups add up to the number of table entries in use; positions after
    // that are filled with 0.
    for (int32_t c : counts) placed += c;
    const int total = ncols + (with_cons ? 1 : 0);
    for (int i = 0; i < total; ++i) out[i] = i < placed ? table[static_cast<size_t>(i)] : 0;
    out[total] = -1;
    return 0;
}

int fvlist_check_depvars(const fvlist *fv, bool depvar_word, const char *name, int n)
{
    if (!fv) return 0;
    // A count below 1 or above the number of terms means all terms.
    const int count = n < 1 || n > fv->n_terms ? fv->n_terms : n;
    const bool one = count == 1;
    std::string subject;
    if (!one) subject = "depvars";
    else if (name && *name) subject = name;
    else subject = depvar_word ? "depvar" : "the first variable in varlist";
    for (int i = 0; i < count; ++i) {
        const int kind = fv->terms[i]->kind;
        if (kind == FVT_FACTOR) {
            err_print(subject + " " + (one ? "may not be a factor variable" : "may not be factor variables") + "\n");
            return 198;
        }
        if (kind == FVT_ITERM) {
            err_print(subject + " " + (one ? "may not be an interaction" : "may not be interactions") + "\n");
            return 198;
        }
    }
    return 0;
}

// Zeroes the diagonal entries of omitted columns in a square matrix with matsize entries per row.
// Column j sits at position j + 1, leaving row and column 0 untouched: with matsize 400, column 2
// is entry 3 * 400 + 3 = 1203.
void fvlist_zero_omitted_diagonal(const fvlist *fv, int from, double *m)
{
    const int64_t stride = ksettings.matsize;
    for (int j = from < 0 ? 0 : from; j < fv->n_ivars; ++j)
        if (fv->ivars[j]->omitted) m[(j + 1) * stride + (j + 1)] = 0;
}

// True for a factor term or an interaction with at least one factor. An interaction of continuous
// parts alone doesn't count here, though it does in fvlist_has_fv_features.
bool fvlist_has_operators(const fvlist *fv)
{
    if (!fv) return false;
    if (fv->n_factor_terms > 0) return true;
    for (int i = 0; i < fv->n_terms; ++i)
        if (fv->terms[i]->kind == FVT_ITERM && static_cast<const fv_iterm *>(fv->terms[i]->record)->nfactor > 0)
            return true;
    return false;
}

bool fvlist_has_fv_features(const fvlist *fv)
{
    if (!fv) return false;
    return fv->has_slash || fv->n_factor_terms > 0 || fv->n_latent_terms > 0 || fv->n_iterms > 0 ||
           fv->n_omitted_variable_terms > 0;
}

// ---- the column list of the cross-product engine ---------------------------------------------

fvcol_list *fvcol_list_alloc(int n, bool blocks)
{
    const int arrays = blocks ? 5 : 1;
    const size_t m = static_cast<size_t>(n < 1 ? 1 : n);
    const size_t bytes = sizeof(fvcol_list) + sizeof(int32_t) * m * static_cast<size_t>(arrays);
    auto *l = static_cast<fvcol_list *>(mem_alloc(bytes));
    if (!l) return nullptr;
    std::memset(static_cast<void *>(l), 0, bytes);
    auto *a = reinterpret_cast<int32_t *>(l + 1);
    l->dense = a;
    if (blocks) {
        l->block_first = a + m;
        l->block_levels = a + 2 * m;
        l->block_work = a + 3 * m;
        l->block_cont = a + 4 * m;
    }
    // Until a split is made, the second part's pointers refer to the same arrays as the first.
    l->dense2 = l->dense;
    l->block_first2 = l->block_first;
    l->block_levels2 = l->block_levels;
    l->block_work2 = l->block_work;
    l->block_cont2 = l->block_cont;
    return l;
}

// One call releases everything, as the arrays lie inside the same allocation; they must not be
// freed on their own.
void fvcol_list_free(fvcol_list *list) { mem_free(list); }

// Sorts the columns into dense ones, listed singly, and blocks, where a factor or an interaction
// with factors is one entry with its first column and level count. If split is positive, the first
// split columns form part one and the rest part two. The caller frees the result with
// fvcol_list_free; nullptr means no memory.
fvcol_list *fvlist_column_groups(const fvlist *fv, int split)
{
    const int n = fv->n_ivars;
    fvcol_list *l = fvcol_list_alloc(n, true);
    if (!l) return nullptr;
    // The split is taken at column split - 1, so a larger value would never be reached in the
    // loop.
    if (split > n) split = n;
    const fv_term *prev = nullptr;
    auto take_split = [&]() {
        l->n_dense1 = l->n_dense;
        l->n_blocks1 = l->n_blocks;
        l->n_levels1 = l->n_levels;
    };
    for (int j = 0; j < n; ++j) {
        const fv_term *t = fv->ivars[j]->term;
        // A change of term marks the start of a block; the term's further columns add nothing,
        // since the level count was added at the first one.
        const bool first = t != prev;
        prev = t;
        switch (t->kind) {
        case FVT_VAR:
            // The constant is left out of the dense list, recognised by its name.
            if (std::strcmp(fv_record_name(t->record), "_cons") != 0) l->dense[l->n_dense++] = j;
            break;
        case FVT_FACTOR:
            if (first) {
                const int k = l->n_blocks++;
                l->block_first[k] = j;
                l->block_levels[k] = static_cast<const fv_fvar *>(t->record)->nlevels;
                l->n_levels += l->block_levels[k];
            }
            break;
        case FVT_LATENT: l->dense[l->n_dense++] = j; break;
        case FVT_ITERM: {
            const auto *it = static_cast<const fv_iterm *>(t->record);
            if (it->nfactor == 0) {
                l->dense[l->n_dense++] = j;
            } else if (first) {
                const int k = l->n_blocks++;
                l->block_first[k] = j;
                l->block_levels[k] = it->nrows;
                l->block_cont[k] = it->ncont > 0 || it->nlatent > 0 ? 1 : 0;
                l->n_levels += it->nrows;
            }
            break;
        }
        default: break;
        }
        // Taken after column j is placed. With x, a factor of 3 levels and z, split 4 records 1
        // dense column, 1 block and 3 levels for part one, leaving z for part two. A split inside
        // a block puts the whole block in part one.
        if (split > 0 && j == split - 1) take_split();
    }
    if (split > 0) {
        // Part two's arrays are the tails of part one's and its counts are what remains, so
        // nothing is copied.
        l->dense2 = l->dense + l->n_dense1;
        l->block_first2 = l->block_first + l->n_blocks1;
        l->block_levels2 = l->block_levels + l->n_blocks1;
        l->block_work2 = l->block_work + l->n_blocks1;
        l->block_cont2 = l->block_cont + l->n_blocks1;
        l->n_dense2 = l->n_dense - l->n_dense1;
        l->n_blocks2 = l->n_blocks - l->n_blocks1;
        l->n_levels2 = l->n_levels - l->n_levels1;
    }
    return l;
}
