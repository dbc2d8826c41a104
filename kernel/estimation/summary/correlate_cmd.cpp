// correlate [varlist] [if] [in] [weight] [, covariance means noformat wrap
//     _coef]
//
// The correlation (or covariance) matrix of the numeric variables of the
// varlist over the observations the if, in and weights select, printed in
// column blocks that fit the line and left in r(C) with r(N) and the
// figures of the first pair (r(rho), or r(cov_12), r(Var_1), r(Var_2)).
// Under version control before release 11, _coef shows the correlation
// matrix of the current estimation's coefficients instead.
#include "kernel/estimation/commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Fills one square work matrix, turns its covariances into correlations in place while the table
// prints, and copies the outcome to r(C). Control runs from cmd_correlate, which parses the
// command and owns the matrix, through worker, which reads the options, to ordinary or coef_path.
// Each of these fills the matrix, describes it in a table that points into it, then calls show and
// store_C. That order matters: the diagonal holds standard deviations until the last block is
// printed, and store_C saves whatever the matrix holds when it is called.
constexpr double MISS = 0x1p1023;

// Names lie in slots of fixed width and v counts from 1, hence the v - 1.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

void style(int level)
{
    // The level has to be set before the call, because disp_set_style takes no argument. Cell
    // figures print at level 0, the frame and labels at level 1.
    interp.output_level = static_cast<uint8_t>(level);
    disp_set_style();
}

// What the table shows: k rows and columns of A from index base, their
// header texts and how each row is labelled.
struct table {
    // Borrowed from cmd_correlate, which frees it. Unless covariance is set, show and print_block
    // overwrite the entries.
    double *A;
    // The distance in doubles from one row of A to the next. It is the full matsize, not k.
    int64_t ms;
    int k;
    // It is 1 for ordinary, where A[0] holds N and the variables start at row and column 1, and 0
    // for coef_path.
    int base;                          // index of the first variable in A
    bool covariance;
    std::vector<std::string> names;    // the names line, per column
    std::vector<std::string> ops;      // operator texts (empty: none)
    std::vector<std::string> eqs;      // equation names (empty: none)
    std::vector<uint8_t> sd_missing;   // per column: its standard deviation is 0 or missing
    syntax_ctx *ctx;                   // row labels of the ordinary path
    bool coef;                         // row labels from names, with equation lines
};

// Row-major access with base added on both axes: with base 1 and ms 400, row 1, column 0 of the
// table is A[2 * 400 + 1] = A[801]. Keep c <= r when reading, since ordinary scales only the lower
// triangle.
double &at(table &t, int r, int c) { return t.A[(t.base + r) * t.ms + (t.base + c)]; }

int row_label(table &t, int r)
{
    if (!t.coef) return est_print_row_stub(t.ctx, nullptr, r, -1);
    if (!t.eqs.empty() && (r == 0 || t.eqs[r] != t.eqs[r - 1])) {
        char line[64];
        std::snprintf(line, sizeof line, "%-13s", name_abbrev_display(t.eqs[r].c_str(), 12));
        style(1);
        disp_text(line);
        disp_text_mode("{c |}", 1);
        if (disp_text("\n")) return 1;
    }
    char cell[64];
    std::snprintf(cell, sizeof cell, "%12s", name_abbrev_display(t.names[r].c_str(), 12));
    style(1);
    disp_text(cell);
    return disp_text_mode(" {c |}", 1);
}

// Prints columns c0 to c1 - 1 for the rows from c0 down. For correlations it also replaces each
// covariance below the diagonal by its quotient, so a block must be printed exactly once: a second
// pass would divide again. A nonzero return means that a Break was seen or a display call asked to
// stop.
int print_block(table &t, int c0, int c1)
{
    style(1);
    auto head = [&]() { disp_text_mode("             {c |}", 1); };
    bool any_op = false;
    for (const std::string &o : t.ops) any_op = any_op || !o.empty();
    if (!t.eqs.empty()) {
        head();
        std::string line = " ";
        for (int c = c0; c < c1; ++c) {
            if (c > 0 && t.eqs[c] == t.eqs[c - 1]) {
                line += "         ";
                continue;
            }
            char cell[32];
            std::snprintf(cell, sizeof cell, "%-9s", (std::string(name_abbrev_display(t.eqs[c].c_str(), 8)) + ":").c_str());
            line += cell;
        }
        disp_text(line.c_str());
        if (disp_text("\n")) return 1;
    }
    if (any_op) {
        head();
        std::string line = " ";
        for (int c = c0; c < c1; ++c) {
            std::string o = t.ops[c];
            if (o.empty()) {
                line += "         ";
                continue;
            }
            // Seven characters are the most that fit. A longer operator keeps its first six and a
            // dot, and the format then pads to 8 and adds the closing dot, which gives the 9
            // columns that a name or a figure takes.
            if (o.size() > 7) o = o.substr(0, 6) + ".";
            char cell[32];
            std::snprintf(cell, sizeof cell, "%8s.", o.c_str());
            line += cell;
        }
        disp_text(line.c_str());
        if (disp_text("\n")) return 1;
    }
    head();
    std::string line;
    for (int c = c0; c < c1; ++c) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "%9s", name_abbrev_display(t.names[c].c_str(), 8));
        line += cell;
    }
    disp_text(line.c_str());
    if (disp_text("\n")) return 1;
    char rule[64];
    // The rule spans 9 positions a column: 7 columns give 63, which with the 13 of the stub and
    // the bar make 77.
    std::snprintf(rule, sizeof rule, "{hline 13}{c +}{hline %d}", 9 * (c1 - c0));
    disp_text_mode(rule, 1);
    if (disp_text("\n")) return 1;
    for (int r = c0; r < t.k; ++r) {
        if (interp.break_flag) return 1;
        if (row_label(t, r)) return 1;
        // Cuts the row at the diagonal or at the block's right edge, whichever comes first. With
        // columns 0 to 6 in the block, row 2 prints 3 cells and row 9 prints all 7.
        const int last = r < c1 - 1 ? r : c1 - 1;
        for (int c = c0; c <= last; ++c) {
            style(0);
            std::string cell;
            if (t.covariance) {
                // The blank and the 8-wide format together fill the 9 positions of a column.
                cell = " ";
                cell += dfmt_number("%8.0g", at(t, r, c), 0);
            } else if (t.sd_missing[r] || t.sd_missing[c]) {
                // A standard deviation of 0, or a missing one (a negative
                // variance under importance weights), leaves the cell empty.
                cell = dfmt_number("%9.0f", MISS, 0);
                // The stored matrix gets the missing value too. The diagonal is left to show,
                // which settles it after the last block.
                if (c != r) at(t, r, c) = MISS;
            } else if (c == r) {
                cell = dfmt_number("%9.4f", 1.0, 0);
            } else {
                // The diagonal entries are standard deviations here, not variances. With variances
                // 4 and 9 and a covariance of 3, d is 2 * 3 = 6 and the correlation 0.5.
                const double d = at(t, c, c) * at(t, r, r);
                const double v = at(t, r, c) / d;
                // Written back so that r(C) and r(rho) hold the unrounded quotient rather than the
                // four printed decimals.
                at(t, r, c) = v;
                cell = dfmt_number("%9.4f", v, 0);
            }
            if (disp_text(cell.c_str())) return 1;
        }
        style(1);
        if (disp_text("\n")) return 1;
    }
    style(1);
    return disp_text("\n") ? 1 : 0;
}

// Steps 5 to 8 of both paths: the standard deviations, the table, the
// unit diagonal and the first pair's figures.
int show(table &t, bool wrap)
{
    const int k = t.k;
    t.sd_missing.assign(static_cast<size_t>(k), 0);
    if (!t.covariance)
        for (int j = 0; j < k; ++j) {
            // The variance is read before its slot is overwritten with the standard deviation,
            // which print_block later divides by.
            const double v = at(t, j, j);
            const double sd = v < 0 ? MISS : std::sqrt(v);
            at(t, j, j) = sd;
            // Written as a negated comparison so that a NaN also counts as missing.
            t.sd_missing[j] = sd == 0.0 || !(sd < MISS);
        }
    style(1);
    if (disp_text("\n")) return 1;
    // Integer division leaves out a partial column: a line size of 80 gives 66 / 9 = 7, so 10
    // variables print as columns 0 to 6 and then 7 to 9. With wrap everything goes into one block,
    // however long its lines become.
    int width = wrap ? k : (interp.linesize - 14) / 9;
    // A line size below 23 would give a width of 0 or less, and the loop below would never reach
    // k.
    if (width < 1) width = 1;
    for (int c0 = 0; c0 < k; c0 += width) {
        const int c1 = c0 + width < k ? c0 + width : k;
        // An interrupted table ends the command here, before the figures of the pair and r(C) are
        // saved.
        if (int rc = print_block(t, c0, c1)) return rc;
    }
    if (!t.covariance)
        for (int j = 0; j < k; ++j) at(t, j, j) = t.sd_missing[j] ? MISS : 1.0;
    // One variable has no first pair: its figures are missing.
    const double pair = k > 1 ? at(t, 1, 0) : MISS;
    // For correlations pair is already the quotient, since the first block contains row 1, column
    // 0.
    if (t.covariance) {
        const double v1 = at(t, 0, 0), v2 = k > 1 ? at(t, 1, 1) : MISS;
        ret_set_scalar("cov_12", pair, RESULT_VISIBLE);
        ret_set_scalar("Var_1", v1, RESULT_VISIBLE);
        ret_set_scalar("Var_2", v2, RESULT_VISIBLE);
        legacy_result_set(2, pair);
        legacy_result_set(3, v1);
        legacy_result_set(4, v2);
    } else {
        ret_set_scalar("rho", pair, RESULT_VISIBLE);
        legacy_result_set(2, pair);
    }
    return 0;
}

// r(C) from rows and columns base..base+k-1 of A; the stripes by fill.
template <typename F>
int store_C(table &t, F &&fill)
{
    // This is shared state that coef_path leaves at MAT_CLASS_EST, so it has to be set before the
    // matrix is stored.
    matst.matrix_class = MAT_CLASS_R;
    if (!mat_store("C", MAT_SYMMETRIC, t.A, t.ms, t.base, t.base + t.k - 1, t.base, t.base + t.k - 1)) return 950;
    // The matrix has two stripes, and fill is called once on each new one. If a stripe fails, the
    // error comes back after the matrix itself has been stored.
    for (int which = 0; which < 2; ++which) {
        ms_stripe *ms = ms_create_for_matrix("C", MAT_CLASS_R, which, t.k);
        if (!ms) return 950;
        if (int rc = fill(ms)) return rc;
    }
    return 0;
}

int ordinary(syntax_ctx *ctx, double *A, bool covariance, bool means, bool format, bool wrap)
{
    // 1. Operated variables into temporaries; r() is cleared.
    if (int rc = syntax_tsop_to_temp(ctx)) return rc;
    result_clear_all();
    // 2. String variables leave the list.
    int kept = 0;
    for (int j = 0; j < ctx->var_count; ++j) {
        // For an operated variable the type and name come from the variable under the operator, so
        // a message shows the name the user typed.
        const int v = ctx->var_refs[j].op ? ctx->var_refs[j].var : ctx->varlist[j];
        const storage_type ty = dsa_sys.mirror.typ[v - 1];
        if (storage_type_is_str(ty) || ty == ST_STRL) {
            style(1);
            char line[200];
            std::snprintf(line, sizeof line, "(%s ignored because string variable)\n", var_name(v));
            disp_text(line);
            continue;
        }
        // Compacts both arrays in step, so that entry j of one still belongs to entry j of the
        // other. For a numeric, a string and a numeric variable, the third moves into slot 1. As
        // kept never exceeds j, no unread entry is overwritten.
        ctx->varlist[kept] = ctx->varlist[j];
        ctx->var_refs[kept] = ctx->var_refs[j];
        ++kept;
    }
    ctx->var_count = kept;
    // The group bound has to follow the shortened list.
    ctx->group_start[0] = kept;
    if (kept == 0) return err_report(102);
    // 3. The deviation cross products.
    xaccum_opts o{};
    o.show_obs = 1;
    o.quiet_sumw = 1;
    o.show_means = means;
    o.use_formats = format;
    o.deviations = 1;
    o.first_col_mode = 1;
    int rc = xpx_accum(ctx, &o, A);
    // Mapped before the by test, so that a negative code also ends a by group quietly.
    if (rc < 0) rc = 2000;
    if (rc) {
        // Set on every failure, so a by group that ends quietly still leaves r(N) = 0.
        ret_set_scalar("N", 0.0, RESULT_VISIBLE);
        if (interp.by_phase && (rc == 2000 || rc == 2001)) return 0;
        return rc;
    }
    // 4. The covariances.
    const int64_t ms = ksettings.matsize;
    const double N = A[0];
    ret_set_scalar("N", N, RESULT_VISIBLE);
    legacy_result_set(1, N);
    const int k = ctx->var_count;
    // Starts at 1 to leave N in A[0] alone, and covers the lower triangle only. A cross product of
    // 30 with N = 11 becomes a covariance of 3.
    for (int i = 1; i <= k; ++i)
        for (int j = 1; j <= i; ++j) A[i * ms + j] /= (N - 1.0);
    table t{A, ms, k, 1, covariance, {}, {}, {}, {}, ctx, false};
    for (int j = 0; j < k; ++j) {
        const ts_operator *op = ctx->var_refs[j].op;
        const int v = op ? ctx->var_refs[j].var : ctx->varlist[j];
        t.names.push_back(var_name(v));
        t.ops.push_back(op && ts_op_is_active(op) ? ts_op_text(op, false) : "");
    }
    if ((rc = show(t, wrap))) return rc;
    // The names come from ctx, so the stripes follow the list without its string variables.
    return store_C(t, [&](ms_stripe *s) { return ms_append_varlist(ctx, s, nullptr, 0, k, 0); });
}

int coef_path(double *A, bool covariance, bool wrap)
{
    // 1. The coefficient stripe.
    const ms_stripe *cs = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    if (!cs) return err_report(301);
    // 2. Current versions and structured stripes have estat vce.
    const bool named_eqs = cs->neq > 1 || (cs->neq == 1 && cs->nel > 0 && cs->heap[0].h_el->eq &&
                                           cs->heap[0].h_el->eq->eq[0] && std::strcmp(cs->heap[0].h_el->eq->eq, "_"));
    // A single equation with an empty name or the name "_" does not count as named, so plain
    // one-equation results get through under old version control.
    if (interp.version >= 1100 || named_eqs || cs->nfterms || cs->niterms || cs->nLterms || cs->nfnterms ||
        cs->has_slash) {
        err_print("correlate's _coef option is deprecated, use estat vce\n");
        return 198;
    }
    // Cleared only after the refusals above, so a refused call leaves the earlier r() results in
    // place.
    result_clear_all();
    // 3. The posted variance, by the class of the results.
    const int64_t ms = ksettings.matsize;
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle h;
    if (!mat_lookup("VCE", &h)) return err_report(301);
    if (mat_copy_out("VCE", A, ms)) return err_report(908);
    int k = h.rows;
    const int cls = _check_eclass();
    if (cls == 1 || cls == 8) {
        // Leaves a hidden constant out of the table: if its variance, the last diagonal entry, is
        // 0, k shrinks by one and its row and column are ignored from here on.
        if (k > 0 && reg_hides_omitted_cons() && A[(k - 1) * ms + (k - 1)] == 0.0) --k;
    }
    if (cls == 1 || cls == 2 || cls == 10) {
        // A common positive factor cancels in a correlation, so this scaling shows in the
        // covariance table and its saved figures.
        const double f = reg_variance_multiplier();
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) A[i * ms + j] *= f;
    } else if (!(cls == 3 || cls == 4 || cls == 6 || cls == 7 || cls == 9 || cls == 11)) {
        return err_report(301);
    }
    // 4. The table from the coefficient names.
    table t{A, ms, k, 0, covariance, {}, {}, {}, {}, nullptr, true};
    for (int j = 0; j < k; ++j) {
        char buf[300];
        // An element whose text cannot be built gets an empty label instead of stopping the
        // command.
        if (ms_element_text(cs, j, 2, 0, 1, 0, buf, sizeof buf)) buf[0] = '\0';
        t.names.push_back(buf);
        t.ops.push_back("");
    }
    if (int rc = show(t, wrap)) return rc;
    // Copies the first k elements of the coefficient stripe, so a dropped constant is missing from
    // the names as well.
    return store_C(t, [&](ms_stripe *s) { return ms_copy_range(s, cs, 0, k, 0); });
}

int worker(syntax_ctx *ctx, double *A)
{
    parse_ctx *tok = &interp.parse;
    const bool covariance = opt_switch(tok, ctx, "covariance", 1, 0) == 1;
    const bool coef = opt_find(tok, ctx, "_coef", 2, false) != 0;
    bool means = false, format = true;
    // These options are looked up only without _coef; together with it they stay unclaimed for
    // opt_report_leftover.
    if (!coef) {
        means = opt_switch(tok, ctx, "means", 1, 0) == 1;
        // The default is 1, unlike the other switches, so formats are used unless noformat is
        // given.
        format = opt_switch(tok, ctx, "format", 1, 1) == 1;
        if (ctx->weight_old_style) opt_scale_switch(tok, ctx, "scale", 1);
    }
    const bool wrap = opt_switch(tok, ctx, "wrap", 1, 0) == 1;
    // Has to follow every option lookup, or an option not yet looked up would count as left over.
    if (int rc = opt_report_leftover(tok, ctx)) return rc;
    if (ctx->has_weight && !ctx->weight_old_style) wgt_note_assumed(ctx, WEIGHT_AW);
    if (coef) return coef_path(A, covariance, wrap);
    return ordinary(ctx, A, covariance, means, format, wrap);
}

}  // namespace

int cmd_correlate(int)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    // The settings tell syntax_parse what to accept, so they must all be in place before it runs.
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->fv_setting = 3;
    ctx->tsops_setting = 0;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(&interp.parse, ctx)) return rc;
    const int64_t ms = ksettings.matsize;
    // One square of matsize by matsize serves both paths: a matsize of 400 takes 160,000 doubles,
    // or 1,280,000 bytes.
    double *A = static_cast<double *>(mem_alloc(static_cast<size_t>(ms * ms) * sizeof(double)));
    if (!A) return err_report(909);
    const int rc = worker(ctx, A);
    // The paths below worker return early in many places and none of them frees A, so this one
    // call covers them all.
    mem_free(A);
    return rc;
}
