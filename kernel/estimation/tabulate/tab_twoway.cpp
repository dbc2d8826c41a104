// The two-way frequency table: options, data pass, key, orders and the
// display in panels; see tab_twoway.h.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/tabulate/tab_twoway.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/tabulate/tab_header.h"
#include "kernel/estimation/tabulate/tab_pass.h"
#include "kernel/estimation/tabulate/tab_values.h"
#include "kernel/estimation/tabulate/tab_text.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/output/text/wide_lines.h"

namespace {

using namespace tab_text;

// Each distinct row and column value gets a raw index in the order it is first met, and cells is
// addressed by these indexes throughout. The margins live in the same array, in row r and column c
// just past the last values, so they can be filled only once both counts are final. Sorting never
// moves a cell: row_order and col_order map display positions to raw indexes. The display reads
// cells through those maps, while the statistics and matcell use a dense copy already in display
// order. A value is printed by going back to the first observation that holds it.
constexpr double MISS = TAB_MISSING;


bool is_string_type(storage_type t) { return storage_type_is_str(t) || t == ST_STRL; }

int not_with_aweights(const char *name)
{
    // Sets the error level before printing; callers return the 406 directly, so the first refused
    // option ends the command.
    interp.output_level = LEVEL_ERROR;
    disp_text((std::string(name) + " not allowed with aweights\n").c_str());
    return 406;
}

// The names of the items shown in each cell, in the order of the key and
// of the lines of a row.
enum item : int { I_FREQ, I_EXPECTED, I_CHI2, I_LR, I_ROW, I_COLUMN, I_CELL };
// Indexed by the item enum, so the two lists must keep the same order and length.
const char *const ITEM_NAMES[] = {"frequency",        "expected frequency", "chi2 contribution", "LR chi2 contribution",
                                  "row percentage",   "column percentage",  "cell percentage"};

std::vector<int> items_of(const tab2_opts &o)
{
    std::vector<int> v;
    if (o.freq) v.push_back(I_FREQ);
    if (o.expected) v.push_back(I_EXPECTED);
    if (o.cchi2) v.push_back(I_CHI2);
    if (o.clrchi2) v.push_back(I_LR);
    if (o.row) v.push_back(I_ROW);
    if (o.column) v.push_back(I_COLUMN);
    if (o.cell) v.push_back(I_CELL);
    return v;
}

// The key is drawn in the KMCL table style only: a markdown table has none.
int tab2_key(const tab2_opts &o, const std::vector<int> &items, bool markdown)
{
    // key is 0 for never, 1 for always and 2, the default, for only when a cell holds at least two
    // items, since a lone frequency needs no explaining.
    if (markdown || o.key == 0 || (o.key == 2 && items.size() < 2)) return 0;
    int longest = 0;
    for (int i : items) longest = std::max(longest, static_cast<int>(std::strlen(ITEM_NAMES[i])));
    // Leaves a blank on either side of the longest name. With "LR chi2 contribution" (20
    // characters) w is 22 and the right border stands in column 24; "frequency" (9) is then
    // indented by (22 - 9) / 2 = 6.
    const int w = longest + 2;
    std::string k = "\n{c TLC}" + hline(w) + "{c TRC}\n";
    k += "{c |} Key{col " + std::to_string(w + 2) + "}{c |}\n";
    k += "{c LT}" + hline(w) + "{c RT}\n";
    for (int i : items) {
        const int len = static_cast<int>(std::strlen(ITEM_NAMES[i]));
        // The border is placed by absolute column, so an odd remainder from the centring does not
        // shift it.
        k += "{c |}{space " + std::to_string((w - len) / 2) + "}{it:" + ITEM_NAMES[i] + "}{col " + std::to_string(w + 2) +
             "}{c |}\n";
    }
    k += "{c BLC}" + hline(w) + "{c BRC}\n";
    return kmcl(k);
}

// rowsort and colsort: indexes (display order) by descending total, equal
// totals keeping their order.
void sort_by_total(int32_t *order, int32_t n, const std::vector<double> &total)
{
    std::stable_sort(order, order + n, [&](int32_t a, int32_t b) {
        // order holds raw indexes, so totals are looked up by raw index and not by position. With
        // totals 5, 9, 5 and order 2, 0, 1 the result is 1, 2, 0: the tie between 2 and 0 stays as
        // the value sort left it.
        return total[static_cast<size_t>(a)] > total[static_cast<size_t>(b)];
    });
}

int store_matrix(const char *name, int32_t rows, int32_t cols, const std::vector<double> &v)
{
    matrix_handle h;
    // v must hold rows * cols numbers, row by row. A failed creation returns its code before
    // anything is written.
    if (int rc = mat_create_global(&h, name, MAT_FULL, rows, cols)) return rc;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j) mat_put_el(&h, i, j, v[static_cast<size_t>(i) * cols + j]);
    return 0;
}

// The negated comparisons treat a NaN as missing too, which a plain a >= MISS would let through.
double ratio(double a, double b) { return b == 0 || !(a < MISS) || !(b < MISS) ? MISS : a / b; }

// The display of the table.
struct view {
    const double *cells;       // raw layout, stride 81
    const int32_t *ro, *co;    // display orders; ro[r] and co[c] name the totals
    int32_t r, c;
    int rowvar, colvar;
    const vlab_set *rlab, *clab;
    char rfmt[64], cfmt[64];
    bool markdown, commas;
    int K;
    // i may be r and j may be c, which gives the margins: in a table of 3 rows and 2 columns,
    // at(3, 2) is the grand total.
    double at(int32_t i, int32_t j) const { return cells[static_cast<size_t>(i) * TAB2_STRIDE + j]; }
};

// A cell item of raw row i and column j (either may be a total).
double item_value(const view &v, int item, int32_t i, int32_t j)
{
    const double N = v.at(v.r, v.c);
    const double o = v.at(i, j), ri = v.at(i, v.c), cj = v.at(v.r, j);
    // Row total times column total over N: totals of 30 and 40 in a table of 100 give 12. For a
    // margin index the formula falls back to the margin itself, as N * 40 / 100 = 40 for the total
    // row, so no special case is needed.
    auto expected = [&](int32_t a, int32_t b) { return N == 0 ? MISS : v.at(a, v.c) * v.at(v.r, b) / N; };
    auto contribution = [&](int32_t a, int32_t b) {
        const double e = expected(a, b), n = v.at(a, b);
        // With 18 observed and 12 expected the chi2 term is 6 * 6 / 12 = 3.
        if (item == I_CHI2) return e == 0 || !(e < MISS) ? MISS : (n - e) * (n - e) / e;
        if (e == 0 || !(e < MISS)) return MISS;
        // An empty cell adds nothing to the likelihood ratio, the limit of n log n at zero.
        // Without this line q would be 0 and the last line would turn the term, and every margin
        // over it, into missing.
        if (n == 0) return 0.0;
        const double q = n / e;
        return q > 0 ? 2 * n * std::log(q) : MISS;
    };
    switch (item) {
    case I_FREQ: return o;
    case I_EXPECTED: return expected(i, j);
    case I_CHI2:
    case I_LR: {
        if (N == 0) return MISS;
        // A margin holds the sum over its row or column; one missing term
        // makes the sum missing.
        double s = 0;
        for (int32_t a = 0; a < v.r; ++a) {
            // An inner cell runs through both loops but keeps the single matching term; a margin
            // index lifts the filter on its side, so i == r with j == c sums the whole table.
            if (i != v.r && a != i) continue;
            for (int32_t b = 0; b < v.c; ++b) {
                if (j != v.c && b != j) continue;
                const double t = contribution(a, b);
                if (!(t < MISS)) return MISS;
                s += t;
            }
        }
        return s;
    }
    // The divisor is the row's own total, so the total column shows 100 for any row whose total is
    // neither zero nor missing.
    case I_ROW: return ratio(100 * o, ri);
    case I_COLUMN: return ratio(100 * o, cj);
    default: return ratio(100 * o, N);
    }
}

void print_item(const view &v, int item, int32_t i, int32_t j)
{
    const double x = item_value(v, item, i, j);
    interp.output_level = LEVEL_RESULT;
    if (item == I_FREQ) {
        if (v.commas) tab_print_freq_c(10, x);
        else tab_print_freq(10, x);
    } else {
        // The formats are 10 wide, like the frequencies above, and the blank printed afterwards
        // makes the 11 columns that display counts per table column.
        const char *f = item == I_EXPECTED ? "%10.1fc" : item == I_CHI2 || item == I_LR ? "%10.1f" : "%10.2f";
        disp_text(dfmt_number(f, x, 0));
    }
    result(" ");
    if (v.markdown) kmcl("{c |}");
}

int print_value(int var, const char *fmt, const vlab_set *lab, int64_t obs, int width, bool markdown)
{
    interp.output_level = LEVEL_TEXT;
    // Strings are printed from the observation and can fail with a return code; numbers go through
    // the format and value label and report 0.
    if (is_string_type(dsa_sys.mirror.typ[var - 1])) return tab_print_strval(var, obs, width, markdown, markdown);
    dfmt_table_cell(fmt, tab_number_at(var, obs), lab, width, markdown, markdown);
    return 0;
}

// Stub plus one run of 11 dashes per column of the panel, and a last run for the total column.
std::string md_rule(int stub, int cols)
{
    std::string s = std::string(static_cast<size_t>(stub), '-') + "{c |}";
    for (int j = 0; j < cols; ++j) s += std::string(11, '-') + "{c |}";
    return s + std::string(11, '-') + "{c |}\n";
}

int display(const view &v, const int64_t *row_first, const int64_t *col_first, const std::vector<int> &items,
            bool wrap)
{
    const int K = v.K;
    int L = std::clamp(interp.linesize, 40, 254);
    // The 14 is the stub's trailing blank, two vertical rules and the 11 columns of the total. A
    // line of 80 with K = 10 leaves 56, hence 5 columns a panel, and 12 columns print as 5, 5 and
    // 2. The floor of 1 matters because a wide stub can bring the quotient to 0 or below, and p0
    // would then never advance. With wrap all columns form one panel.
    int C = wrap ? v.c : std::max(1, (L - K - 14) / 11);
    const std::string collabel = var_label_or_name(v.colvar);
    if (v.markdown && kmcl("\n")) return 1;
    for (int32_t p0 = 0; p0 < v.c; p0 += C) {
        const int32_t np = std::min<int32_t>(C, v.c - p0);
        if (p0 > 0 && kmcl("\n")) return 1;
        if (!v.markdown && kmcl("\n")) return 1;
        if (v.markdown) {
            table_title_line(collabel, K, np, 11, 11);
            table_cell_print(v.rowvar, K + 1, "", K + 1);
        } else {
            table_cell_print(v.rowvar, K + 1, collabel, 11 * np);
        }
        for (int32_t j = p0; j < p0 + np; ++j) {
            text(" ");
            // co turns the display position into a raw index, and col_first turns that into an
            // observation holding the value. Width 9 and the blank on either side fill the 11
            // columns.
            if (int rc = print_value(v.colvar, v.cfmt, v.clab, col_first[v.co[j]], 9, v.markdown)) return rc;
            text(" ");
            if (v.markdown) kmcl("{c |}");
        }
        if (!v.markdown) kmcl("{c |}");
        if (kmcl(v.markdown ? "     Total {c |}\n" : "     Total\n")) return 1;
        const std::string rule =
            v.markdown ? md_rule(K + 1, np) : hline(K + 1) + "{c +}" + hline(11 * np) + "{c +}" + hline(10) + "\n";
        kmcl(rule);
        // Runs one step past the last value: k == r is the total row, whose raw index is r itself
        // and is not looked up in ro.
        for (int32_t k = 0; k <= v.r; ++k) {
            const bool total = k == v.r;
            const int32_t i = total ? v.r : v.ro[k];
            // Rows are ruled off from each other only when each takes several lines; the total row
            // is always set off.
            if (!v.markdown && (total || (k > 0 && items.size() > 1))) kmcl(rule);
            if (total) {
                text(v.markdown ? "Total" + blanks(K - 5) : blanks(K - 5) + "Total");
            } else if (int rc = print_value(v.rowvar, v.rfmt, v.rlab, row_first[i], K, v.markdown)) {
                return rc;
            }
            kmcl(" {c |}");
            for (size_t l = 0; l < items.size(); ++l) {
                // Second and later items of a row leave the stub empty. Markdown needs the opening
                // bar and an empty cell of its own here, since every line is a table row there.
                if (l > 0) kmcl(v.markdown ? "{c |}" + blanks(K) + "{c |}" : blanks(K + 1) + "{c |}");
                for (int32_t j = p0; j < p0 + np; ++j) print_item(v, items[l], i, v.co[j]);
                if (!v.markdown) kmcl("{c |}");
                // The total column is repeated in each panel.
                print_item(v, items[l], i, v.c);
                if (kmcl("\n")) return 1;
            }
        }
    }
    return 0;
}

}  // namespace

// Returns 0 to go on, a positive return code for an error, or -1 when the options leave neither a
// cell item nor a statistic to produce. The two flags say whether matrow and matcol may be given,
// as string values cannot go into a matrix.
int tab2_options(tab2_opts *o, bool row_numeric, bool col_numeric)
{
    syntax_ctx *ctx = &syntax_global;
    parse_ctx tok{};
    if (tab_weights_analytic(ctx)) {
        if (opt_switch(&tok, ctx, "chi2", 2, 0)) return not_with_aweights("chi2");
        if (opt_switch(&tok, ctx, "lrchi2", 2, 0)) return not_with_aweights("lrchi2");
        if (opt_switch(&tok, ctx, "V", 1, 0)) return not_with_aweights("V");
        // exact is tried both with a number and as a bare switch, so either form is refused.
        if (opt_int_arg(&tok, ctx, "exact", 1, 0) != 0) return not_with_aweights("exact");
        if (opt_switch(&tok, ctx, "exact", 1, 0)) return not_with_aweights("exact");
        if (opt_switch(&tok, ctx, "gamma", 1, 0)) return not_with_aweights("gamma");
        if (opt_switch(&tok, ctx, "taub", 1, 0)) return not_with_aweights("taub");
        if (opt_switch(&tok, ctx, "all", 1, 0)) return not_with_aweights("all");
    }
    // Under any other kind of weight these options are not looked up, and the statistic fields
    // keep their initial values.
    if (!ctx->has_weight || ctx->weight_kind == WEIGHT_FW) {
        // all becomes the default of the statistics below, except for exact, which has to be asked
        // for by name.
        const int all = opt_switch(&tok, ctx, "all", 1, 0);
        o->chi2 = opt_switch(&tok, ctx, "chi2", 2, all);
        o->lrchi2 = opt_switch(&tok, ctx, "lrchi2", 2, all);
        const int e = opt_int_arg(&tok, ctx, "exact", 1, 0);
        // Zero stands for no number given, so exact(5) stores 5 and a bare exact stores 1 through
        // the switch.
        if (e != 0) {
            if (int rc = int_range_check("exact", e, 1, 1000)) return rc;
            o->exact = e;
        } else {
            o->exact = opt_switch(&tok, ctx, "exact", 1, 0);
        }
        if (o->exact) o->nolog = opt_switch(&tok, ctx, "nolog", 4, 0);
        o->gamma = opt_switch(&tok, ctx, "gamma", 1, all);
        o->taub = opt_switch(&tok, ctx, "taub", 1, all);
        o->V = opt_switch(&tok, ctx, "V", 1, all);
        o->any_stat = o->chi2 || o->lrchi2 || o->exact || o->gamma || o->taub || o->V;
    }
    o->key = opt_switch(&tok, ctx, "key", 3, 2);
    o->expected = opt_switch(&tok, ctx, "expected", 3, 0);
    o->cchi2 = opt_switch(&tok, ctx, "cchi2", 4, 0);
    o->clrchi2 = opt_switch(&tok, ctx, "clrchi2", 3, 0);
    o->row = opt_switch(&tok, ctx, "row", 1, 0);
    o->column = opt_switch(&tok, ctx, "column", 2, 0);
    o->cell = opt_switch(&tok, ctx, "cell", 2, 0);
    o->freq = opt_switch(&tok, ctx, "freq", 1, 1);
    o->label = opt_switch(&tok, ctx, "label", 1, 1);
    o->missing = opt_switch(&tok, ctx, "missing", 1, 0);
    o->wrap = opt_switch(&tok, ctx, "wrap", 1, 0);
    o->rowsort = opt_switch(&tok, ctx, "rowsort", 7, 0);
    o->colsort = opt_switch(&tok, ctx, "colsort", 7, 0);
    o->subpop = tab_subpop_option(&tok, ctx);
    if (int rc = tab_name_option(&tok, ctx, "matcell", 7, o->matcell, TAB2_NAME)) return rc;
    if (row_numeric)
        if (int rc = tab_name_option(&tok, ctx, "matrow", 6, o->matrow, TAB2_NAME)) return rc;
    if (col_numeric)
        if (int rc = tab_name_option(&tok, ctx, "matcol", 6, o->matcol, TAB2_NAME)) return rc;
    // Has to follow all the lookups, because it deals with whatever options they have not taken.
    if (int rc = opt_report_leftover(&tok, ctx)) return rc;
    o->items = o->expected + o->column + o->cchi2 + o->cell + o->row + o->clrchi2 + (o->freq ? 1 : 0);
    // nofreq with no other item and no statistic ends here with -1.
    return o->items == 0 && !o->any_stat ? -1 : 0;
}

// The caller owns the five arrays, which need no initial contents: cells holds TAB2_CELLS numbers,
// the first arrays one entry per possible value, the order arrays one more. The order of work
// matters: data pass, value sort, margins, weight scaling, sorting by total, then display and
// results.
int tabulate_two_way(uint8_t *clear, double *cells, int64_t *row_first, int64_t *col_first, int32_t *row_order,
                     int32_t *col_order, bool markdown)
{
    syntax_ctx *ctx = &syntax_global;
    const int rowvar = ctx->varlist[0], colvar = ctx->varlist[1];
    const storage_type rtype = dsa_sys.mirror.typ[rowvar - 1], ctype = dsa_sys.mirror.typ[colvar - 1];
    const bool rstr = is_string_type(rtype), cstr = is_string_type(ctype);
    tab2_opts o;
    const int orc = tab2_options(&o, !rstr, !cstr);
    // Nothing to show is not an error, so the command ends quietly before reading any data.
    if (orc < 0) return 0;
    if (orc) return orc;
    const vlab_set *rlab = o.label && !rstr && vlab_name_of(rowvar)[0] ? vlab_find(vlab_name_of(rowvar)) : nullptr;
    const vlab_set *clab = o.label && !cstr && vlab_name_of(colvar)[0] ? vlab_find(vlab_name_of(colvar)) : nullptr;

    // The data pass.
    tab_registry regs[2];
    tab_registry &rreg = regs[0], &creg = regs[1];
    if (int rc = tab_registry_init(&rreg, rowvar, row_first, TAB2_MAX_ROWS)) return rc;
    if (int rc = tab_registry_init(&creg, colvar, col_first, TAB2_MAX_COLS)) return rc;
    std::fill(cells, cells + TAB2_CELLS, 0.0);
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    // Cuts the in range to the observations that exist; if nothing is left lo exceeds hi and the
    // loop below does not run.
    const int64_t lo = ctx->first < 1 ? 1 : ctx->first, hi = ctx->last > N ? N : ctx->last;
    std::vector<double> w(TAB_BLOCK), xr(TAB_BLOCK), xc(TAB_BLOCK);
    // A null pointer marks a string variable, whose values are registered from the observation and
    // not from a block of numbers.
    double *const values[2] = {rstr ? nullptr : xr.data(), cstr ? nullptr : xc.data()};
    int64_t counted = 0, strl_width = 0;
    const bool threaded = tab_pass_frequencies(ctx, o.missing, o.subpop, regs, cells, TAB2_STRIDE, &counted) == 0;
    if (!threaded) {
        // The observation-at-a-time pass, which reports what stops it.
        if (int rc = tab_registry_init(&rreg, rowvar, row_first, TAB2_MAX_ROWS)) return rc;
        if (int rc = tab_registry_init(&creg, colvar, col_first, TAB2_MAX_COLS)) return rc;
        std::fill(cells, cells + TAB2_CELLS, 0.0);
        counted = 0;
    }
    for (int64_t b = lo; b <= hi && !threaded; b += TAB_BLOCK) {
        const int n = static_cast<int>(std::min<int64_t>(TAB_BLOCK, hi - b + 1));
        int rc = 0;
        // Only the first stop observations of the block are usable. They are still tabulated, and
        // a nonzero rc is returned after them, below.
        const int stop = tab_obs_weights(ctx, o.missing, b, n, w.data(), values, &rc);
        for (int i = 0; i < stop; ++i) {
            // A negative weight marks an observation that is left out; a weight of zero still
            // registers its values and counts.
            if (w[static_cast<size_t>(i)] < 0) continue;
            const int64_t obs = b + i;
            if (rtype == ST_STRL) {
                const char *p;
                int64_t len;
                bool binary;
                if (int src = tab_str_bytes(rowvar, obs, &p, &len, &binary)) return src;
                // Each NUL in a binary strL widens it by one. The cap of 21 is the widest stub
                // used outside markdown, so longer values need no exact length.
                if (binary) len += strval_count_nuls(p, p + len);
                strl_width = std::max(strl_width, std::min<int64_t>(len, 21));
            }
            const int ri = rstr ? tab_value_slot(&rreg, obs) : tab_value_slot_number(&rreg, xr[static_cast<size_t>(i)], obs);
            // A negative slot is a negated return code, such as when the registry cannot take the
            // value.
            if (ri < 0) return -ri;
            const int ci = cstr ? tab_value_slot(&creg, obs) : tab_value_slot_number(&creg, xc[static_cast<size_t>(i)], obs);
            if (ci < 0) return -ci;
            // Comes after both values are registered, so a row or column met only outside the
            // subpopulation still appears, with zero counts.
            if (o.subpop && tab_number_at(o.subpop, obs) == 0) continue;
            cells[static_cast<size_t>(ri) * TAB2_STRIDE + ci] += w[static_cast<size_t>(i)];
            ++counted;
        }
        if (rc) return rc;
    }
    // last is the highest index in use and -1 when nothing was registered, which makes r and c 0.
    const int32_t r = rreg.last + 1, c = creg.last + 1;
    // Deferred until the table has been displayed, so that an error or interruption on the way
    // leaves the earlier stored results and the caller's clear flag as they were.
    auto post = [&](double total) {
        result_clear_all();
        *clear = 0;
        ret_set_scalar("N", total, RESULT_VISIBLE);
        ret_set_scalar("r", r, RESULT_VISIBLE);
        ret_set_scalar("c", c, RESULT_VISIBLE);
        legacy_result_set(1, total);
        legacy_result_set(2, r);
        legacy_result_set(3, c);
    };
    if (r == 0 || c == 0) {
        result_clear_all();
        *clear = 0;
        for (const char *name : {"N", "r", "c"}) ret_set_scalar(name, 0, RESULT_VISIBLE);
        for (int slot = 1; slot <= 3; ++slot) legacy_result_set(slot, 0);
        return text("no observations\n");
    }

    const std::vector<int> items = items_of(o);
    if (tab2_key(o, items, markdown)) return 1;
    tab_value_sort(&rreg, row_order);
    tab_value_sort(&creg, col_order);
    auto at = [&](int32_t i, int32_t j) -> double & { return cells[static_cast<size_t>(i) * TAB2_STRIDE + j]; };
    for (int32_t k = 0; k < r; ++k) {
        const int32_t i = row_order[k];
        for (int32_t j = 0; j < c; ++j) {
            // Row r and column c start at zero from the fill above. Rows 3 1 and 2 4 give row
            // totals 4 and 6, column totals 5 and 5, and 10 in the corner.
            at(i, c) += at(i, j);
            at(r, j) += at(i, j);
        }
        at(r, c) += at(i, c);
    }
    if (tab_weights_analytic(ctx) && counted > 0) {
        // Rescales analytic weights to sum to the number of observations, margins included: 10
        // observations with weights summing to 50 give f = 0.2, and a cell of 15 becomes 3.
        const double f = static_cast<double>(counted) / at(r, c);
        for (int32_t i = 0; i <= r; ++i)
            for (int32_t j = 0; j <= c; ++j) at(i, j) *= f;
    }
    // Sets the corner to the exact count, since the multiplication may miss it by a rounding
    // error.
    if (tab_weights_analytic(ctx)) at(r, c) = static_cast<double>(counted);
    if (o.rowsort) {
        std::vector<double> t(static_cast<size_t>(r));
        // Collected by raw index, as sort_by_total expects. The order array already holds the
        // value order, which therefore decides ties.
        for (int32_t i = 0; i < r; ++i) t[static_cast<size_t>(i)] = at(i, c);
        sort_by_total(row_order, r, t);
    }
    if (o.colsort) {
        std::vector<double> t(static_cast<size_t>(c));
        for (int32_t j = 0; j < c; ++j) t[static_cast<size_t>(j)] = at(r, j);
        sort_by_total(col_order, c, t);
    }

    // The table in display order, for the statistics and the matrices.
    tab2_counts t;
    t.r = r;
    t.c = c;
    t.n.resize(static_cast<size_t>(r) * c);
    t.row_total.resize(static_cast<size_t>(r));
    t.col_total.resize(static_cast<size_t>(c));
    for (int32_t i = 0; i < r; ++i) {
        // The copy is dense, c numbers to a row, unlike cells with its fixed stride, and both
        // indexes go through the order arrays.
        for (int32_t j = 0; j < c; ++j) t.n[static_cast<size_t>(i) * c + j] = at(row_order[i], col_order[j]);
        t.row_total[static_cast<size_t>(i)] = at(row_order[i], c);
    }
    for (int32_t j = 0; j < c; ++j) t.col_total[static_cast<size_t>(j)] = at(r, col_order[j]);
    t.total = at(r, c);

    int exact_rc = 0;
    double exact_p = MISS;
    // Run before the display for tables larger than 2 by 2. A failure does not stop the table from
    // being shown: the code is carried along and handed to tab2_statistics at the end.
    if (o.any_stat && o.exact && r >= 2 && c >= 2 && !(r == 2 && c == 2)) exact_rc = tab2_exact_rc(t, o, &exact_p);

    if (o.items > 0) {
        view v{};
        v.cells = cells;
        v.ro = row_order;
        v.co = col_order;
        v.r = r;
        v.c = c;
        v.rowvar = rowvar;
        v.colvar = colvar;
        v.rlab = rlab;
        v.clab = clab;
        v.markdown = markdown;
        // Decided once from the grand total so that all frequencies are written alike: if the
        // total comes out with a comma, the comma form is used throughout.
        v.commas = std::strchr(dfmt_number("%12.0gc", at(r, c), 0), ',') != nullptr;
        dfmt_merge_widths_t("%9.0g", format_of(rowvar), v.rfmt);
        dfmt_merge_widths_t("%9.0g", format_of(colvar), v.cfmt);
        int need = 0;
        if (rtype == ST_STRL) need = static_cast<int>(strl_width);
        else if (rstr) need = static_cast<int>(rtype);
        else if (rlab) need = vlab_max_text_len(rlab);
        // Outside markdown the stub is 10 to 21 wide: an unlabelled number has need 0 and gets 10,
        // a label of 15 gets 15 and one of 40 gets 21. Markdown also makes room for the row
        // heading and allows up to 200.
        v.K = markdown ? std::clamp(std::max(need, table_row_label(rowvar) + 1), 10, 200) : need < 10 ? 10 : std::min(need, 21);
        if (int rc = display(v, row_first, col_first, items, o.wrap)) return rc;
    }
    post(at(r, c));

    if (o.matcell[0]) {
        std::vector<double> m(static_cast<size_t>(r) * c);
        for (size_t k = 0; k < m.size(); ++k) m[k] = t.n[k];
        if (int rc = store_matrix(o.matcell, r, c, m)) return rc;
    }
    if (o.matrow[0]) {
        std::vector<double> m(static_cast<size_t>(r));
        // Follows row_order, so entry i belongs to row i of matcell.
        for (int32_t i = 0; i < r; ++i) m[static_cast<size_t>(i)] = tab_number_at(rowvar, row_first[row_order[i]]);
        if (int rc = store_matrix(o.matrow, r, 1, m)) return rc;
    }
    if (o.matcol[0]) {
        std::vector<double> m(static_cast<size_t>(c));
        for (int32_t j = 0; j < c; ++j) m[static_cast<size_t>(j)] = tab_number_at(colvar, col_first[col_order[j]]);
        if (int rc = store_matrix(o.matcol, 1, c, m)) return rc;
    }
    // Gives t away, so the matrices above, which read t.n, have to be stored first.
    return tab2_statistics(std::move(t), o, exact_rc, exact_p);
}

int tab2_entry(uint8_t *clear, bool markdown)
{
    // Allocation failure yields a null pointer here instead of an exception, and one test below
    // covers all five. The arrays are released on every return.
    std::unique_ptr<double[]> cells(new (std::nothrow) double[TAB2_CELLS]);
    std::unique_ptr<int64_t[]> rfirst(new (std::nothrow) int64_t[TAB2_MAX_ROWS]);
    std::unique_ptr<int64_t[]> cfirst(new (std::nothrow) int64_t[TAB2_MAX_COLS]);
    std::unique_ptr<int32_t[]> rorder(new (std::nothrow) int32_t[TAB2_MAX_ROWS + 1]);
    std::unique_ptr<int32_t[]> corder(new (std::nothrow) int32_t[TAB2_MAX_COLS + 1]);
    if (!cells || !rfirst || !cfirst || !rorder || !corder) return err_report(909);
    const wide_lines lines(markdown);
    return tabulate_two_way(clear, cells.get(), rfirst.get(), cfirst.get(), rorder.get(), corder.get(), markdown);
}
