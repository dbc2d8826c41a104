// The MANOVA table; see manova_table.h.
#include "kernel/estimation/manova/manova_table.h"

#include "kernel/estimation/anova/anova_hyp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_labels.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Prints the multivariate analysis table from the posted e() results and the model's term walk.
// One template does the work for both generations, given a layout with the column widths and
// callables for the walk, the error term and the label. It walks the terms twice: once to find the
// widest label, which sets the rule length, and once to print the rows. Numbers are not recomputed
// here: the statistics are copied into the caller's work buffer and the degrees of freedom are
// read by name, so the tests must have been posted first. A value at or above MISSING is treated
// as absent.
constexpr double MISSING = 0x1p1023;

int text(const std::string &s) { return disp_kmcl_at(1, s); }
int result(const std::string &s) { return disp_kmcl_at(0, s); }
int raw(const std::string &s) { return disp_kmcl(s.c_str()); }
std::string num(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }
// A negative count gives an empty string; the rules rely on this when a label is wider than the
// indent.
std::string blanks(int n) { return n > 0 ? std::string((size_t)n, ' ') : std::string(); }

// An e() scalar, missing when absent.
double escalar(const char *name)
{
    // A number is taken when the name is found and result_found_number returns 0; otherwise the
    // caller sees MISSING.
    double x = MISSING;
    if (eret_lookup(name) != 0 && !result_found_number(&x)) return x;
    return MISSING;
}

// What the two generations of the table differ in: the indent of the
// rules and legend, the rule length, the label cell and the number fields.
struct layout {
    int indent;        // blanks before the short rule and the footnote
    int hline;         // the rules' length after the bar
    bool v10;          // "%24s {c |} " cells, "%6d" df, "%7.1f" df1 and df2
};

// The indents are the label width plus one blank, 20 + 1 and 24 + 1, which puts the bars of the
// rules under those of the rows. A change to label_cell's widths has to be matched here.
constexpr layout CUR = {21, 55, false};
constexpr layout V10 = {25, 50, true};

// The label cell: the text right-justified in 20 display columns and the
// bar; in version 10 24 bytes, the bar and a blank.
std::string label_cell(const layout &L, const std::string &s)
{
    char buf[5290];
    if (L.v10) {
        std::snprintf(buf, sizeof buf, "%24s {c |} ", s.c_str());
        return buf;
    }
    // Pads by display columns, so that multibyte names line up. If that fails, the fallback pads
    // and cuts by bytes.
    if (ustr_pad_columns(s.c_str(), 20, buf, sizeof buf - 8, 1) != 0) {
        std::snprintf(buf, sizeof buf, "%20.20s", s.c_str());
    }
    return std::string(buf) + " {c |}";
}

int rule_full(const layout &L, int W)
{
    win_poll(winpoll.pollrate[1]);
    // Starts the rule so that its bar falls in a fixed column: W = 11 with indent 21 gives 10
    // blanks. Once W passes the indent there are no blanks left and the bar moves right.
    raw(blanks(L.indent - W));
    text("{hline " + std::to_string(W) + "}{c +}{hline " + std::to_string(L.hline) + "}\n");
    return interp.break_flag;
}

void rule_bottom(const layout &L, int W)
{
    win_poll(winpoll.pollrate[1]);
    raw(blanks(L.indent - W));
    text("{hline " + std::to_string(W) + "}{c BT}{hline " + std::to_string(L.hline) + "}\n");
}

// Draws just the part from the bar onwards, leaving the label column open between rows of one
// block.
void rule_short(const layout &L)
{
    win_poll(winpoll.pollrate[1]);
    raw(blanks(L.indent));
    text("{c LT}{hline " + std::to_string(L.hline) + "}\n");
}

int table_header(const layout &L, int W)
{
    raw("\n");
    raw(blanks(L.indent + 2));
    text("W = Wilks' lambda");
    raw(blanks(6));
    text("L = Lawley-Hotelling trace\n");
    raw(blanks(L.indent + 2));
    text("P = Pillai's trace");
    raw(blanks(5));
    text("R = Roy's largest root\n");
    raw("\n");
    // "Source" ends at the right edge of the label column: 14 + 6 = 20, or 18 + 6 = 24 in version
    // 10.
    raw(blanks(L.v10 ? 18 : 14));
    text("Source");
    raw(L.v10 ? " {c |}  " : " {c |} ");
    text("Statistic");
    raw(blanks(L.v10 ? 5 : 8));
    text("df");
    raw(blanks(L.v10 ? 3 : 4));
    text("F(df1,");
    raw(blanks(L.v10 ? 4 : 5));
    text("df2) =");
    raw(blanks(3));
    text("F");
    raw(blanks(3));
    text("Prob>F\n");
    return rule_full(L, W);
}

void table_row(const layout &L, const char *name, int cls, double *work, const std::string lines[4], long long df,
               bool stats)
{
    const int64_t ms = ksettings.matsize;
    const char *dff = L.v10 ? "%6.0f" : "%9.0f";
    // Rows without statistics never touch name or work, so callers pass a null name. Label lines
    // are printed up to the first empty one, with the degrees of freedom on the first.
    if (!stats) {
        if (!lines[0].empty()) {
            for (int i = 0; i < 4 && !lines[i].empty(); ++i) {
                if (i) raw("\n");
                raw(label_cell(L, lines[i]) + blanks(10));
                if (i == 0) {
                    raw(" ");
                    result(num(dff, (double)df));
                }
            }
        }
        raw("\n");
        win_poll(winpoll.pollrate[1]);
        return;
    }
    // mat_copy_out looks in the current class, so that is switched for the one call and then
    // restored.
    const int saved = matst.matrix_class;
    matst.matrix_class = cls;
    mat_copy_out(name, work, ms);
    matst.matrix_class = saved;
    static const char letters[] = "WPLR";
    const char *dfx = L.v10 ? "%7.1f" : "%8.1f";
    for (int i = 0; i < 4; ++i) {
        // Rows in work are matsize apart, not 6, matching the stride given to the copy.
        const double *row = work + (size_t)i * (size_t)ms;
        // Exact takes precedence; of the inexact rows the last, Roy's root, is marked as an upper
        // bound and the others as approximate.
        const char flag = row[5] == 1.0 ? 'e' : (i == 3 ? 'u' : 'a');
        if (i) raw("\n");
        raw(label_cell(L, lines[i]) + std::string(1, letters[i]) + " ");
        std::string s = num("%8.4f", row[0]);
        // The term's degrees of freedom appear on the Wilks line alone. The blanks on the other
        // lines have the same width, 1 + 9 + 1 = 11 or 1 + 6 + 1 = 8, to keep the later columns
        // aligned.
        s += i == 0 ? " " + num(dff, (double)df) + " " : blanks(L.v10 ? 8 : 11);
        // Printed order differs from stored order: df1, df2, F and p-value are columns 2, 3, 1 and
        // 4 of the matrix.
        s += num(dfx, row[2]) + " " + num(dfx, row[3]) + " " + num("%8.2f", row[1]) + num("%7.4f", row[4]);
        result(s);
        raw(" " + std::string(1, flag));
    }
    raw("\n");
    win_poll(winpoll.pollrate[1]);
}

// The table body over a generation's walk and labels; a term that `shown`
// refuses (one with no hypothesis of its own) has no row.
template <class M, class Next, class Err, class Label, class Shown>
int table(const layout &L, const M *m, const char *stripe, Next next, Err errterm, Label label, Shown shown,
          double *work)
{
    const auto *a = &m->am;
    const ms_stripe *vns = ms_find_stripe(stripe, MAT_EST_STRIPE_KIND);
    const double dfr_d = escalar("df_r"), dfm_d = escalar("df_m");
    // Missing degrees of freedom print as 0, and the test comes before the cast because a value
    // that large does not fit in a long long.
    const long long df_r = dfr_d < MISSING ? (long long)dfr_d : 0;
    const long long df_m = dfm_d < MISSING ? (long long)dfm_d : 0;
    int w = 10;
    for (int32_t t = next(a, -1); t >= 0; t = next(a, t)) {
        win_poll(100);
        if (!shown(a, t)) continue;
        std::string lines[4];
        label(m, t, vns, lines);
        // Measured the way label_cell pads: bytes in version 10, display columns otherwise. Hidden
        // terms do not widen the column, and the minimum is 10.
        for (const std::string &l : lines) w = std::max(w, L.v10 ? (int)l.size() : anova_text_width(l));
    }
    const int W = w + 1;
    raw("\n");
    if (L.v10) {
        raw(blanks(27));
        text("Number of obs =");
        const double N = escalar("N");
        result(N < MISSING ? num("%8.0f", std::trunc(N)) : num("%8.0f", N));
    } else {
        raw(blanks(23));
        text("Number of obs = ");
        result(num("%10.0fc", escalar("N")));
    }
    raw("\n");
    if (table_header(L, W)) return 1;
    std::string model_l[4] = {"Model", "", "", ""};
    std::string resid_l[4] = {"Residual", "", "", ""};
    std::string total_l[4] = {"Total", "", "", ""};
    // With a single term the whole-model block is left out and the table goes straight to that
    // term.
    const bool many = a->nterms > 1;
    if (many) {
        table_row(L, "stat_m", MAT_CLASS_E, work, model_l, df_m, true);
        rule_short(L);
        table_row(L, nullptr, MAT_CLASS_E, work, resid_l, df_r, false);
        rule_full(L, W);
    }
    bool flag = false;
    // h is the 1-based suffix of the posted names and pos the 0-based index that errterm answers
    // with. Both advance in the loop header, so the continue for a hidden term still counts it.
    int h = 1, pos = 0;
    for (int32_t t = next(a, -1); t >= 0; t = next(a, t), ++h, ++pos) {
        if (interp_poll_break(100)) return 1;
        if (!shown(a, t)) {
            flag = false;
            continue;
        }
        std::string lines[4];
        label(m, t, vns, lines);
        const std::string dfn = "df_" + std::to_string(h), sn = "stat_" + std::to_string(h);
        const double dfd = escalar(dfn.c_str());
        const long long df = dfd < MISSING ? (long long)dfd : 0;
        const int32_t e = errterm(a, t);
        // Prints the term as a denominator, with its degrees of freedom and no statistics. This
        // happens for a pure error term and for one that the term just above was tested against;
        // in the second case its own test can still follow below.
        if (e == -2 || flag) {
            table_row(L, nullptr, MAT_CLASS_E, work, lines, df, false);
            rule_full(L, W);
        }
        if (e == -1) {
            table_row(L, sn.c_str(), MAT_CLASS_E, work, lines, df, true);
            if (many) rule_short(L);
            flag = false;
        } else if (e == -2) {
            flag = false;
        } else {
            table_row(L, sn.c_str(), MAT_CLASS_E, work, lines, df, true);
            rule_short(L);
            // True when the next term in the walk is this one's error term. With a at position 0
            // and e = 1, the term at position 1 is then shown directly under a as its denominator.
            flag = pos + 1 == e;
        }
    }
    // Stands in for the rule that the loop draws after a residual-tested term just when there are
    // several terms.
    if (a->nterms == 1) rule_short(L);
    table_row(L, nullptr, MAT_CLASS_E, work, resid_l, df_r, false);
    rule_full(L, W);
    // Model and residual degrees of freedom add up to the total: 3 + 46 = 49 for 50 observations
    // with a constant.
    table_row(L, nullptr, MAT_CLASS_E, work, total_l, df_r + df_m, false);
    rule_bottom(L, W);
    raw(blanks(L.indent));
    text("  e = exact, a = approximate, u = upper bound on F\n");
    return interp_poll_break(100);
}

}  // namespace

// These wrappers fix the layout, so that other callers can draw matching pieces without seeing the
// layout type.
int manova_rule_full(int W) { return rule_full(CUR, W); }
void manova_rule_bottom(int W) { rule_bottom(CUR, W); }
void manova_rule_short() { rule_short(CUR); }
int manova_table_header(int W) { return table_header(CUR, W); }
void manova_table_row(const char *name, int cls, double *work, const std::string lines[4], long long df, bool stats)
{
    table_row(CUR, name, cls, work, lines, df, stats);
}

int manova_table(const manova_model *m, double *work)
{
    // The last callable hides terms absorbed by another, the same test by which post_tests skips
    // them, so no row is printed for a term that has no stat_#.
    return table(CUR, m, "mvns", anova_term_next, anova_term_errterm, manova_term_label,
                 [](const anova_model *a, int32_t t) { return anova_term_absorber(a, t) < 0; }, work);
}

int manova10_rule_full(int W) { return rule_full(V10, W); }
void manova10_rule_bottom(int W) { rule_bottom(V10, W); }
void manova10_rule_short() { rule_short(V10); }
int manova10_table_header(int W) { return table_header(V10, W); }
void manova10_table_row(const char *name, int cls, double *work, const std::string lines[4], long long df, bool stats)
{
    table_row(V10, name, cls, work, lines, df, stats);
}

int manova10_table(const manova10_model *m, double *work)
{
    // Version 10 shows every term, in line with gen_v10, which leaves none untested.
    return table(V10, m, "mvn", anova10_model_term_next, anova10_term_errterm, manova10_term_label,
                 [](const anova10_model *, int32_t) { return true; }, work);
}
