// The observation row fetch of the cross-product kernels: the values of
// the dense columns and, per factor block, the active level column and its
// value at one observation. They fix the missing-value rule of the engine:
// a value at or above "." is missing; a factor value that is missing makes
// its block's first level column read "." while a value that is simply not
// one of the block's levels reads 0.
//
// The kernels read through a table made before each region: a plain
// variable without an operator (whose column reads its own cell) is read
// from its record without a call per value, a factor variable without an
// operator gives its level from its cell; everything else goes through the
// column-value routine. Both ways give the same values.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"

xaccum_reader_state xaccum_reader;

namespace {

bool is_var(int v) { return v >= 1 && v <= static_cast<int>(dsa_sys.mirror.K); }

bool numeric_type(storage_type t) { return t >= ST_DOUBLE && t <= ST_OLD_BYTE; }

// A plain variable read from its cell.
void cell_of(xaccum_colread *c, int var)
{
    const dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[var - 1];
    if (!numeric_type(t)) return;
    c->kind = XR_CELL;
    c->typ = t;
    c->off = s->off[var - 1];
}

bool known_reader() { return xacc.value == syn_value || xacc.value == syn_value_ts; }

}  // namespace

void xaccum_prepare(const syntax_ctx *ctx)
{
    auto &tab = xaccum_reader.cols;
    xaccum_reader.ctx = ctx;
    const int n = xaccum_ncols(ctx);
    tab.assign(static_cast<size_t>(n > 0 ? n : 0), xaccum_colread{});
    if (!dsa_sys.cur || !known_reader()) return;
    const bool direct = xacc.value == syn_value;
    const fvlist *fv = ctx->fvlist;
    if (!(ctx->virtual_columns && fv)) {
        for (int j = 0; j < n; ++j) {
            const int v = ctx->varlist[j];
            const bool operated = !direct && ctx->tsop_count > 0 && ctx->var_refs[j].op;
            if (is_var(v) && !operated) cell_of(&tab[static_cast<size_t>(j)], v);
        }
        return;
    }
    for (int j = 0; j < n; ++j) {
        const fv_ivar *col = fv->ivars[j];
        const fv_term *t = col->term;
        xaccum_colread &c = tab[static_cast<size_t>(j)];
        if (t->kind == FVT_VAR) {
            const auto *sv = static_cast<const fv_svar *>(t->record);
            const bool zero = col->omitted && !fv->ignore_omitted;
            if (sv->var > 0 && is_var(sv->var) && (direct || !sv->has_tsop) && !zero) cell_of(&c, sv->var);
        } else if (t->kind == FVT_FACTOR && col->level == 0) {
            const auto *f = static_cast<const fv_fvar *>(t->record);
            if (f->var > 0 && is_var(f->var) && !f->has_tsop && f->levels) {
                xaccum_colread probe;
                cell_of(&probe, f->var);
                if (probe.kind == XR_CELL) {
                    c.factor = 1;
                    c.typ = probe.typ;
                    c.off = probe.off;
                    c.fvar = f;
                }
            }
        }
    }
}

bool xaccum_all_double(const int32_t *columns, int n, const xaccum_opts *opts)
{
    const auto &tab = xaccum_reader.cols;
    for (int i = opts->first_col_mode == 2 ? 1 : 0; i < n; ++i) {
        const int j = columns ? columns[i] : i;
        if (j < 0 || static_cast<size_t>(j) >= tab.size()) return false;
        const xaccum_colread &c = tab[static_cast<size_t>(j)];
        if (c.kind != XR_CELL || c.typ != ST_DOUBLE) return false;
    }
    return true;
}

int xaccum_ncols(const syntax_ctx *ctx)
{
    if (ctx->virtual_columns && ctx->fvlist) return ctx->fvlist->n_ivars;
    return ctx->var_count;
}

// ---- the fetch as the column-value routine gives it -----------------------------------------

bool xaccum_dense_row(const syntax_ctx *ctx, const xaccum_opts *opts, int64_t obs, int n, const int32_t *columns,
                      double *out)
{
    int i = 0;
    if (n <= 0) return false;
    if (opts->first_col_mode == 2) {
        out[0] = xaccum_group_number(opts, obs);
        i = 1;
    }
    for (; i < n; ++i) {
        const double x = xacc.value(ctx, columns ? columns[i] : i, obs);
        out[i] = x;
        if (xaccum_missing(x)) return true;
    }
    return false;
}

namespace {

// Step 2 of the level fetch: with both an absent block and a block with a
// continuous member in the row, absent blocks point at their first level
// (value 0), indicator blocks excepted under keep_absent.
inline void settle_absent(int n, const int32_t *cont, bool keep_absent, int32_t *level)
{
    for (int b = 0; b < n; ++b)
        if (level[b] < 0 && !(cont[b] == 0 && keep_absent)) level[b] = 0;
}

// Block b through the list's level lookup and the column-value routine;
// true when a value read is missing.
inline bool block_by_value(const syntax_ctx *ctx, int64_t obs, int b, const int32_t *first, const int32_t *cont,
                           int32_t *level, double *value, bool *absent, bool *continuous)
{
    const int h = fvlist_column_level_at(ctx->fvlist, first[b], obs);
    level[b] = h;
    if (h < 0) {
        value[b] = 0;
        *absent = true;
        if (cont[b]) *continuous = true;
        // A missing factor value makes the first level column read ".";
        // a level that is merely not among the columns reads 0.
        return xaccum_missing(xacc.value(ctx, first[b], obs));
    }
    if (cont[b]) {
        const double v = xacc.value(ctx, first[b] + h, obs);
        value[b] = v;
        *continuous = true;
        return xaccum_missing(v);
    }
    value[b] = 1;
    return false;
}

}  // namespace

bool fv_term_levels(const syntax_ctx *ctx, int64_t obs, bool keep_absent, int n, const int32_t *first,
                    const int32_t *cont, int32_t *level, double *value)
{
    bool absent = false, continuous = false;
    for (int b = 0; b < n; ++b)
        if (block_by_value(ctx, obs, b, first, cont, level, value, &absent, &continuous)) return true;
    if (continuous && absent && n > 0) settle_absent(n, cont, keep_absent, level);
    return false;
}

bool xaccum_fetch_levels(const syntax_ctx *ctx, int64_t obs, bool keep_absent, int n, const int32_t *first,
                         const int32_t *cont, int32_t *level, double *value)
{
    if (n <= 0) return false;
    const xaccum_colread *tab = xaccum_reader.cols.data();
    const char *rec = dsa_record(dsa_sys.cur, static_cast<uint64_t>(obs));
    bool absent = false, continuous = false;
    for (int b = 0; b < n; ++b) {
        const xaccum_colread &c = tab[first[b]];
        if (!c.factor) {
            if (block_by_value(ctx, obs, b, first, cont, level, value, &absent, &continuous)) return true;
            continue;
        }
        // A factor variable: the level of its value, no value fetched.
        const double x = dsa_cell_number(c.typ, rec + c.off);
        if (!(x < xaccum_detail::MISS)) {
            level[b] = -1;
            value[b] = 0;
            return true;
        }
        int32_t k;
        const int h = fv_level_value(x, &k) ? fvterm_level_lookup(c.fvar, k) : -1;
        level[b] = h;
        value[b] = h < 0 ? 0 : 1;
        if (h < 0) absent = true;
    }
    if (continuous && absent) settle_absent(n, cont, keep_absent, level);
    return false;
}
