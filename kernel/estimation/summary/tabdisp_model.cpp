// tabdisp: the command, its options, the table model and the layout of
// widths and panels; see tabdisp.h.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/summary/tabdisp.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/wide_lines.h"
#include "kernel/interp/core/break_poll.h"

// Shared with the drawing code: tabdisp_build sets dotz and missing, tabdisp_cell_text reads them
// and records a failed string read, and cmd_tabdisp clears and reports that failure.
tabdisp_state tabdisp_sys;

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr int ERR_REQUIRED = 26;

const char *name_of(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
const char *format_of(int v) { return dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT; }
const char *vlab_name_of(int v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }

int cols(const char *s) { return static_cast<int>(ustr_display_width(s, -1, 0)); }
int clamp(int x, int lo, int hi) { return x < lo ? lo : x > hi ? hi : x; }

int format_width(const char *fmt)
{
    fmt_spec f{};
    // A nonzero result of fmt_parse means the format was not understood, and 9 columns are
    // assumed.
    return fmt_parse(fmt, 0, &f) ? 9 : f.width;
}

// The display format of a dimension or cell variable for a field of w
// columns (see tabdisp_format_setup in the drawing rules).
void format_setup(tabdisp_dim *d, int w, const char *option_format, bool cellvar)
{
    const int v = d->var;
    std::snprintf(d->format, TABDISP_FORMAT, "%s", format_of(v));
    // Strings are shown from their stored bytes and not through a format, so there is nothing to
    // narrow.
    if (d->is_str || d->is_strl) return;
    const bool date = fmt_is_date(d->format);
    // The format() option replaces the formats of numeric cell variables, except those with a date
    // format, which keep their own so that they still show as dates.
    if (cellvar && option_format && option_format[0] && !date)
        std::snprintf(d->format, TABDISP_FORMAT, "%s", option_format);
    if (format_width(d->format) <= w) return;
    char out[TABDISP_FORMAT + 8];
    if (fmt_is_date(d->format)) {
        char wide[16];
        std::snprintf(wide, sizeof wide, "%%%d.0g", w);
        dfmt_merge_widths_t(wide, d->format, out);
    } else {
        const char *dot = std::strchr(d->format, '.');
        // Only the width is replaced and the part from the point on is kept: %12.2f for a field of
        // 10 becomes %10.2f. When the result is not a valid format, a general format of at most 9
        // columns takes over.
        std::snprintf(out, sizeof out, "%%%d%s", w, dot ? dot : "");
        if (fmt_parse(out, 1, nullptr)) std::snprintf(out, sizeof out, "%%%d.0g", w < 9 ? w : 9);
    }
    std::snprintf(d->format, TABDISP_FORMAT, "%s", out);
}

void dim_init(tabdisp_dim *d, int var)
{
    *d = tabdisp_dim{};
    // An unused dimension is reset and keeps var 0, the value that the loops over dimensions test
    // before they touch levels or format.
    d->var = var;
    if (!var) return;
    const storage_type t = dsa_sys.mirror.typ[var - 1];
    d->is_strl = t == ST_STRL;
    d->is_str = storage_type_is_str(t) ? 1 : 0;
    // Value labels are looked up for numeric variables only. A variable without an attached label
    // name keeps a null pointer, and its values are shown by format.
    if (!d->is_str && !d->is_strl && vlab_name_of(var)[0]) d->labels = vlab_find(vlab_name_of(var));
}

// The levels of every dimension over the sample: a representative
// observation for each distinct value, in value order. 0, 1 or 134.
int build_levels(tabdisp_table *t)
{
    dsa_store *s = dsa_sys.cur;
    for (int k = 0; k < TABDISP_LEVEL_DIMS; ++k) {
        tabdisp_dim *d = &t->dim[k];
        if (!d->var) continue;
        // The list starts where the previous dimension's list ended. Only the last list in the
        // pool grows, so shifting entries for an insertion cannot run into another dimension.
        d->levels = t->pool + t->pool_used;
        d->nlevels = 0;
        for (int64_t i = 1; i <= t->n; ++i) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            // The index is read in ascending order and a value already present is skipped, so the
            // first sample observation with a value stays its representative.
            // tabdisp_find_cell_obs depends on this for its early skip.
            const int64_t obs = dsa_get_double_as_int(s, t->index_var, static_cast<uint64_t>(i));
            // When the value is not found, lo ends at its place in the order. With levels 10 and
            // 30 and a new 20, mid 1 sets hi to 1, mid 0 sets lo to 1, and 20 goes in at index 1.
            int32_t lo = 0, hi = d->nlevels;
            bool found = false;
            while (lo < hi) {
                const int32_t mid = (lo + hi) / 2;
                const int c = tabdisp_compare(d, d->levels[mid], obs, t->dotz);
                if (c == 0) {
                    found = true;
                    break;
                }
                if (c < 0) lo = mid + 1;
                else hi = mid;
            }
            if (found) continue;
            // The pool is shared by the dimensions, so the limit holds for the sum of their
            // levels. It is tested only for a new value, so a full pool still accepts repeats.
            if (t->pool_used >= TABDISP_POOL) return err_report(134);
            // Entries move up from the end, so none is overwritten before it has been copied.
            for (int32_t j = d->nlevels; j > lo; --j) d->levels[j] = d->levels[j - 1];
            d->levels[lo] = obs;
            ++d->nlevels;
            ++t->pool_used;
        }
    }
    return 0;
}

// The widest texts: of the cells, the column labels, the row and by()
// labels.
void measure(tabdisp_table *t)
{
    dsa_store *s = dsa_sys.cur;
    tabdisp_text x;
    int widest = 0;
    // Cells are measured for every sample observation, including those that a table passes over
    // for an earlier one with the same level values. The widths can thus be larger than the shown
    // cells need.
    for (int64_t i = 1; i <= t->n; ++i) {
        const int64_t obs = dsa_get_double_as_int(s, t->index_var, static_cast<uint64_t>(i));
        for (int k = 0; k < t->ncell; ++k) {
            tabdisp_cell_text(0, &x, &t->dim[TD_CELL + k], obs);
            const int w = cols(x.text);
            if (w > widest) widest = w;
        }
    }
    // Kept without limits, unlike content_cell, because draw_cell uses it to place centred numbers
    // and handles the case where it exceeds the cell.
    t->widest = widest;
    int col = 0;
    const tabdisp_dim &c = t->dim[TD_COL];
    for (int j = 0; c.var && j < c.nlevels; ++j) {
        tabdisp_level_label(t, &c, c.levels[j], &x);
        const int w = cols(x.text);
        if (w > col) col = w;
    }
    // The limits 4 and 20 are those of the cellwidth() option, as 4 and 40 below are those of
    // stubwidth(), so a measured width is one the user could have asked for.
    t->content_cell = clamp(widest > col ? widest : col, 4, 20);
    int stub = 0;
    for (int k : {TD_ROW, TD_BY, TD_BY + 1, TD_BY + 2, TD_BY + 3}) {
        const tabdisp_dim &d = t->dim[k];
        for (int j = 0; d.var && j < d.nlevels; ++j) {
            tabdisp_level_label(t, &d, d.levels[j], &x);
            const int w = cols(x.text);
            if (w > stub) stub = w;
        }
    }
    t->content_stub = clamp(stub, 4, 40);
}

int linesize() { return interp.linesize; }

// Units (cell variables or column levels) of width cell that fit a line.
int units_fit(const tabdisp_table *t, int cell, int csep)
{
    // The 3 stands for the blank, the bar and the blank after the stub. With a line of 80, stub 9,
    // cell 10 and csep 1 this is 58 / 11 + 1 = 6 units, which take 9 + 3 + 10 + 5 * 11 = 77
    // columns.
    return (linesize() - t->stub - cell - 3) / (cell + csep) + 1;
}

int draw_panels(tabdisp_table *t, int total, int per_panel)
{
    // At least one unit is drawn per panel even if it overruns the line; with a step of 0 the loop
    // would not advance.
    if (per_panel < 1) per_panel = 1;
    for (int first = 0; first < total; first += per_panel) {
        // The last panel takes what is left: 8 units at 6 per panel give panels of 6 and 2. A
        // nonzero code from a panel ends the drawing, so Break also stops the panels that follow.
        const int count = total - first < per_panel ? total - first : per_panel;
        if (int rc = tabdisp_draw_panel(t, first, count)) return rc;
    }
    return 0;
}

// One variable: the columns are the cell variables.
int layout_one(tabdisp_table *t)
{
    const int k = t->ncell;
    if (t->cell_default) {
        int widest_header = 0;
        char h[1400];
        for (int j = 0; j < k; ++j) {
            tabdisp_var_title(t->dim[TD_CELL + j].var, h, sizeof h);
            if (cols(h) > widest_header) widest_header = cols(h);
        }
        int cell = t->cell;
        if (t->content_cell > cell) cell = t->content_cell;
        if (widest_header > cell) cell = widest_header;
        cell = cell < 20 ? cell : 20;
        // The preferred width would split the table while the bare content width would not, so
        // start from the content and widen as long as one panel is enough. With a line of 80, stub
        // 9, csep 1 and five cell variables, content width 8 grows to 12, since 13 would fit only
        // four.
        if (units_fit(t, cell, t->csep) < k && units_fit(t, t->content_cell, t->csep) >= k) {
            cell = t->content_cell;
            while (cell < 20 && units_fit(t, cell + 1, t->csep) >= k) ++cell;
        }
        t->cell = cell;
    }
    // The wider gap is taken only if the cell variables still fit one panel. A table that is split
    // anyway keeps its gap of 1.
    if (t->csep_default && units_fit(t, t->cell, t->csep) >= k) t->csep = units_fit(t, t->cell, 2) >= k ? 2 : 1;
    return draw_panels(t, k, units_fit(t, t->cell, t->csep));
}

// Two variables: the columns are the levels of the column variable.
int layout_two(tabdisp_table *t)
{
    const int levels = t->dim[TD_COL].nlevels;
    if (t->cell_default) t->cell = t->content_cell;
    if (t->stub_default) t->stub = t->content_stub;
    if (t->csep_default) t->csep = 1;
    // The lambda captures t by reference in effect, so a call sees the separator and stub as they
    // are at that moment. The trials below change a width, call it again and undo the change if
    // the count differs.
    auto f = [&]() {
        const int fit = units_fit(t, t->cell, t->csep);
        return fit < levels ? fit : levels;
    };
    // The number of columns at the tightest default spacing. Later steps may use up spare room on
    // the line but must not lower this count, as that could add panels.
    int per = f();
    if (t->csep_default) {
        t->csep = 2;
        if (f() < per) t->csep = 1;
    }
    // A default stub starts at the width of its labels and grows towards 9 while the panel size
    // stays the same. One that is already 9 or wider is left alone.
    if (t->stub_default)
        while (t->stub < 9) {
            ++t->stub;
            if (f() != per) {
                --t->stub;
                break;
            }
        }
    return draw_panels(t, levels, per);
}

// Blocks of a supercolumn that fit a line after the stub.
int blocks_fit(const tabdisp_table *t)
{
    const int levels = t->dim[TD_COL].nlevels;
    const int block = t->cell + (levels - 1) * (t->cell + t->csep);
    const int room = linesize() - t->stub - 3 - block;
    // Only whole blocks count, and unlike units_fit this can give 0, which layout_three relies on.
    // With a line of 80, stub 9, cell 10, csep 1, scsep 2 and three column levels, a block is 32,
    // room is 36, and 36 / 34 + 1 = 2 blocks fit.
    const int fit = room < 0 ? 0 : room / (block + t->scsep) + 1;
    const int supers = t->dim[TD_SUPER].nlevels;
    return fit < supers ? fit : supers;
}

int layout_three(tabdisp_table *t)
{
    if (t->cell_default) t->cell = t->content_cell;
    if (t->stub_default) t->stub = t->content_stub;
    if (t->csep_default) t->csep = 1;
    if (t->scsep_default) t->scsep = 1;
    // As with two variables, the count at the tightest default spacing is the measure for the
    // trials that follow. The gap between blocks is widened first, then the gap within them, so
    // blocks stay visibly apart.
    int per = blocks_fit(t);
    if (t->scsep_default) {
        t->scsep = 2;
        if (blocks_fit(t) < per) t->scsep = 1;
    }
    if (t->scsep == 2 && t->csep_default) {
        t->csep = 2;
        if (blocks_fit(t) < per) t->csep = 1;
    }
    if (t->scsep_default && t->scsep > 1 && t->csep > 1)
        for (int sc : {4, 3, 2}) {
            t->scsep = sc;
            if (blocks_fit(t) >= per) break;
        }
    if (t->stub_default)
        while (t->stub < 9) {
            ++t->stub;
            if (blocks_fit(t) != per) {
                --t->stub;
                break;
            }
        }
    if (per >= 1) return draw_panels(t, t->dim[TD_SUPER].nlevels, per);

    // Not even one block fits: the supercolumn becomes the last by().
    disp_text_at(LEVEL_TEXT, std::string("note: table too wide, ") + name_of(t->dim[TD_SUPER].var) + " moved to by()\n");
    // The by() dimensions have four slots directly before the cell variables, so a fifth by()
    // would overwrite the first cell variable.
    if (t->nby >= 4) {
        interp.output_level = LEVEL_ERROR;
        disp_text("too many ");
        disp_text("by() variables\n");
        return 103;
    }
    // The copied record keeps its pointer into the pool, so the levels need not be built again.
    // The old slot must be cleared, or the cell search would still treat it as a supercolumn with
    // index 0.
    t->dim[TD_BY + t->nby] = t->dim[TD_SUPER];
    ++t->nby;
    t->dim[TD_SUPER] = tabdisp_dim{};
    t->nvars = 2;
    // The moved labels now stand in the stub, so its content width has to be measured again before
    // layout_two picks the widths.
    measure(t);
    return layout_two(t);
}

// Reads a width option: its value, or the default when absent (given
// false); a number out of range prints its message and gives 198.
int width_option(parse_ctx *tok, syntax_ctx *ctx, const char *name, int min, int dflt, int lo, int hi, int32_t *out,
                 uint8_t *defaulted)
{
    int v = 0;
    *defaulted = !opt_int_arg_given(tok, ctx, name, min, &v);
    *out = *defaulted ? dflt : v;
    // The range applies to a number the user gave; a default is not checked. The defaulted flag
    // later tells the layout which widths it may change.
    return *defaulted ? 0 : int_range_check(name, v, lo, hi);
}

int tabdisp_build(tabdisp_table *t)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->tsops_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    if (interp.by_phase == 2)
        for (int i = 0; i < ctx->option_count; ++i) ctx->option_flags[i] = 0;
    if (ctx->var_count > 3) return err_report(103);
    t->nvars = ctx->var_count;

    parse_ctx tok{};
    std::vector<int32_t> cellvars, byvars;
    opt_varlist_arg(&tok, ctx, "cellvar", 1, &cellvars, 0);
    opt_varlist_arg(&tok, ctx, "by", 2, &byvars, 0);
    int32_t stub, cell, csep, scsep;
    uint8_t d1, d2, d3, d4;
    if (int rc = width_option(&tok, ctx, "stubwidth", 5, 9, 4, 40, &stub, &d1)) return rc;
    if (int rc = width_option(&tok, ctx, "cellwidth", 5, 10, 4, 20, &cell, &d2)) return rc;
    if (int rc = width_option(&tok, ctx, "csepwidth", 4, 1, 1, 10, &csep, &d3)) return rc;
    if (int rc = width_option(&tok, ctx, "scsepwidth", 5, 2, 1, 10, &scsep, &d4)) return rc;
    t->stub = stub, t->cell = cell, t->csep = csep, t->scsep = scsep;
    t->stub_default = d1, t->cell_default = d2, t->csep_default = d3, t->scsep_default = d4;
    t->center = opt_switch(&tok, ctx, "center", 3, 0) == 1;
    t->left = opt_switch(&tok, ctx, "left", 1, 0) == 1;
    t->totals = opt_switch(&tok, ctx, "totals", 1, 0) == 1;
    t->missing = opt_switch(&tok, ctx, "missing", 1, 0) == 1;
    t->concise = opt_switch(&tok, ctx, "concise", 3, 0) == 1;
    t->dotz = opt_switch(&tok, ctx, "dotz", 4, 0) == 1;
    char format[TABDISP_FORMAT + 8] = "";
    opt_string_arg(&tok, ctx, "format", 1, format, TABDISP_FORMAT, 1);
    t->markdown = opt_switch(&tok, ctx, "markdown", 8, 0) == 1;
    if (format[0] && fmt_parse(format, 1, nullptr)) return err_report(120);
    // This comes after the last option has been read, so that what remains is an option the
    // command does not know.
    if (int rc = opt_report_leftover(&tok, ctx)) return rc;
    if (cellvars.empty()) return err_msg_arg("cellvar()", ERR_REQUIRED, 100);
    // The limits of five cell variables and four by() variables match the slots in dim; the loops
    // below fill exactly those slots.
    if (cellvars.size() > 5) return err_report(103);
    if (byvars.size() > 4) return err_report(103);
    // Set before measure(), whose calls to tabdisp_cell_text already depend on both settings.
    tabdisp_sys.dotz = t->dotz;
    tabdisp_sys.missing = t->missing;

    // Widths that the formats are narrowed to.
    if (format[0] && t->cell_default) {
        const int w = format_width(format);
        // The width of format() can raise the default cell width, up to 20, but not lower it. With
        // %14.2f the formats are fitted to at least 14 columns instead of being narrowed to 10.
        if (w > t->cell) t->cell = w < 20 ? w : 20;
    }
    t->ncell = static_cast<int32_t>(cellvars.size());
    t->nby = static_cast<int32_t>(byvars.size());
    for (int k = 0; k < 3; ++k) dim_init(&t->dim[k], k < t->nvars ? ctx->varlist[k] : 0);
    for (int k = 0; k < 4; ++k) dim_init(&t->dim[TD_BY + k], k < t->nby ? byvars[static_cast<size_t>(k)] : 0);
    for (int k = 0; k < 5; ++k)
        dim_init(&t->dim[TD_CELL + k], k < t->ncell ? cellvars[static_cast<size_t>(k)] : 0);
    // These widths serve only to narrow the formats. For a default width they grow to the widest
    // format in use, because clamp takes the width so far as its lower limit; a width given by the
    // user is not raised, and wider formats are cut down to it.
    int stub_w = t->stub, cell_w = t->cell;
    auto numeric = [](const tabdisp_dim &d) { return d.var && !d.is_str && !d.is_strl; };
    if (t->stub_default)
        for (int k : {TD_ROW, TD_BY, TD_BY + 1, TD_BY + 2, TD_BY + 3})
            if (numeric(t->dim[k])) stub_w = clamp(format_width(format_of(t->dim[k].var)), stub_w, 40);
    if (t->cell_default)
        for (int k = 0; k < t->ncell; ++k)
            cell_w = clamp(format_width(format_of(t->dim[TD_CELL + k].var)), cell_w, 20);
    for (int k = 0; k < TABDISP_LEVEL_DIMS; ++k)
        if (t->dim[k].var) format_setup(&t->dim[k], stub_w, nullptr, false);
    for (int k = 0; k < t->ncell; ++k) format_setup(&t->dim[TD_CELL + k], cell_w, format, true);
    // Back to the starting widths now that the formats are fixed. The layout works from the
    // measured texts, which are often shorter than their formats allow.
    if (t->stub_default) t->stub = 9;
    if (t->cell_default) t->cell = 10;

    // The sample index.
    const int index = varname_error_pending(ST_DOUBLE, true);
    // A negative result is an error code with its sign turned; otherwise it is the number of the
    // variable that holds the index.
    if (index < 0) return -index;
    t->index_var = index;
    dsa_store *s = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t first = ctx->first < 1 ? 1 : ctx->first, last = ctx->last > N ? N : ctx->last;
    for (int64_t o = first; o <= last; ++o) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        if (ctx->has_if && expr_eval_obs(ctx, ctx->if_expr, o) == 0) continue;
        // The numbers of the chosen observations are packed at the top of the index variable in
        // ascending order. If 3, 7 and 8 qualify, its first three observations hold 3, 7 and 8 and
        // n is 3.
        dsa_put_double(s, index, static_cast<uint64_t>(++t->n), static_cast<double>(o));
    }
    if (t->n == 0) {
        err_report(2000);
        return 2000;
    }
    // The order matters: the levels need the sample index, and measuring the labels needs the
    // levels.
    if (int rc = build_levels(t)) return rc;
    measure(t);
    // This stub width is the one layout_one uses. The other two layouts start again from the
    // content width and grow it only where the line has room.
    if (t->stub_default) t->stub = t->content_stub > 9 ? t->content_stub : 9;

    // The object must live until the layout has returned, since the panels are drawn inside that
    // call.
    const wide_lines lines(t->markdown);
    return t->nvars == 1 ? layout_one(t) : t->nvars == 2 ? layout_two(t) : layout_three(t);
}

}  // namespace

int cmd_tabdisp(int)
{
    tabdisp_sys.first_error = 0;
    // The table is created on the heap because its pool alone takes 3,000 * 8 = 24,000 bytes. It
    // is deleted after the build whatever the code was.
    auto *t = new (std::nothrow) tabdisp_table;
    if (!t) return err_report(909);
    int rc = tabdisp_build(t);
    delete t;
    // A failed string read does not stop the table, so the build may well have returned 0. The
    // note is printed after the table, and the stored code replaces the build's own.
    if (tabdisp_sys.first_error) {
        interp.output_level = LEVEL_ERROR;
        disp_kmcl("{p 4 4 2}\n");
        for (const char *line : {"Note: An error occurred while the table was", "being constructed or displayed.  One or more",
                                 "cells in the displayed table may contain", "incorrect values.  Details on the error that",
                                 "occurred may appear mid-table."}) {
            disp_text(line);
            disp_kmcl("\n");
        }
        disp_kmcl("{p_end}\n");
        rc = tabdisp_sys.first_error;
    }
    return rc;
}
