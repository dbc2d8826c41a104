// The MANOVA table; see manova_table.h.
#include "kernel/estimation/manova/manova_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/manova/manova_labels.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/estimation/results/stored_results.h"
#include "kernel/expr/utf8_text.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/disp.h"
#include "kernel/output/numfmt.h"
#include "kernel/winhost/win_poll.h"

namespace {

constexpr double MISSING = 0x1p1023;

int text(const std::string &s) { return disp_kmcl_at(1, s); }
int result(const std::string &s) { return disp_kmcl_at(0, s); }
int raw(const std::string &s) { return disp_kmcl(s.c_str()); }
std::string num(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }
std::string blanks(int n) { return n > 0 ? std::string((size_t)n, ' ') : std::string(); }

// An e() scalar, missing when absent.
double escalar(const char *name)
{
    double x = MISSING;
    if (eret_lookup(name) != 0 && !result_found_number(&x)) return x;
    return MISSING;
}

// The label cell: the text right-justified in 20 display columns and the bar.
std::string label_cell(const std::string &s)
{
    char buf[5290];
    if (ustr_pad_columns(s.c_str(), 20, buf, sizeof buf - 8, 1) != 0) {
        std::snprintf(buf, sizeof buf, "%20.20s", s.c_str());
    }
    return std::string(buf) + " {c |}";
}


}  // namespace

int manova_rule_full(int W)
{
    win_poll(winpoll.pollrate[1]);
    raw(blanks(21 - W));
    text("{hline " + std::to_string(W) + "}{c +}{hline 55}\n");
    return interp.break_flag;
}

void manova_rule_bottom(int W)
{
    win_poll(winpoll.pollrate[1]);
    raw(blanks(21 - W));
    text("{hline " + std::to_string(W) + "}{c BT}{hline 55}\n");
}

void manova_rule_short()
{
    win_poll(winpoll.pollrate[1]);
    raw(blanks(21));
    text("{c LT}{hline 55}\n");
}

int manova_table_header(int W)
{
    raw("\n");
    raw(blanks(23));
    text("W = Wilks' lambda");
    raw(blanks(6));
    text("L = Lawley-Hotelling trace\n");
    raw(blanks(23));
    text("P = Pillai's trace");
    raw(blanks(5));
    text("R = Roy's largest root\n");
    raw("\n");
    raw(blanks(14));
    text("Source");
    raw(" {c |} ");
    text("Statistic");
    raw(blanks(8));
    text("df");
    raw(blanks(4));
    text("F(df1,");
    raw(blanks(5));
    text("df2) =");
    raw(blanks(3));
    text("F");
    raw(blanks(3));
    text("Prob>F\n");
    return manova_rule_full(W);
}

void manova_table_row(const char *name, int cls, double *work, const std::string lines[4], long long df, bool stats)
{
    const int64_t ms = ksettings.matsize;
    if (!stats) {
        if (!lines[0].empty()) {
            for (int i = 0; i < 4 && !lines[i].empty(); ++i) {
                if (i) raw("\n");
                raw(label_cell(lines[i]) + blanks(10));
                if (i == 0) {
                    raw(" ");
                    result(num("%9.0f", (double)df));
                }
            }
        }
        raw("\n");
        win_poll(winpoll.pollrate[1]);
        return;
    }
    const int saved = matst.matrix_class;
    matst.matrix_class = cls;
    mat_copy_out(name, work, ms);
    matst.matrix_class = saved;
    static const char letters[] = "WPLR";
    for (int i = 0; i < 4; ++i) {
        const double *row = work + (size_t)i * (size_t)ms;
        const char flag = row[5] == 1.0 ? 'e' : (i == 3 ? 'u' : 'a');
        if (i) raw("\n");
        raw(label_cell(lines[i]) + std::string(1, letters[i]) + " ");
        std::string s = num("%8.4f", row[0]);
        s += i == 0 ? " " + num("%9.0f", (double)df) + " " : blanks(11);
        s += num("%8.1f", row[2]) + " " + num("%8.1f", row[3]) + " " + num("%8.2f", row[1]) + num("%7.4f", row[4]);
        result(s);
        raw(" " + std::string(1, flag));
    }
    raw("\n");
    win_poll(winpoll.pollrate[1]);
}

int manova_table(const manova_model *m, double *work)
{
    const anova_model *a = &m->am;
    const ms_stripe *vns = ms_find_stripe("mvns", MAT_EST_STRIPE_KIND);
    const double dfr_d = escalar("df_r"), dfm_d = escalar("df_m");
    const long long df_r = dfr_d < MISSING ? (long long)dfr_d : 0;
    const long long df_m = dfm_d < MISSING ? (long long)dfm_d : 0;
    int w = 10;
    for (int32_t t = anova_term_next(a, -1); t >= 0; t = anova_term_next(a, t)) {
        win_poll(100);
        std::string lines[4];
        manova_term_label(m, t, vns, lines);
        for (const std::string &l : lines) w = std::max(w, anova_text_width(l));
    }
    const int W = w + 1;
    raw("\n");
    raw(blanks(23));
    text("Number of obs = ");
    result(num("%10.0fc", escalar("N")));
    raw("\n");
    if (manova_table_header(W)) return 1;
    std::string model_l[4] = {"Model", "", "", ""};
    std::string resid_l[4] = {"Residual", "", "", ""};
    std::string total_l[4] = {"Total", "", "", ""};
    const bool many = a->nterms > 1;
    if (many) {
        manova_table_row("stat_m", MAT_CLASS_E, work, model_l, df_m, true);
        manova_rule_short();
        manova_table_row(nullptr, MAT_CLASS_E, work, resid_l, df_r, false);
        manova_rule_full(W);
    }
    bool flag = false;
    int h = 1, pos = 0;
    for (int32_t t = anova_term_next(a, -1); t >= 0; t = anova_term_next(a, t), ++h, ++pos) {
        win_poll(100);
        if (interp.break_flag) return 1;
        std::string lines[4];
        manova_term_label(m, t, vns, lines);
        const std::string dfn = "df_" + std::to_string(h), sn = "stat_" + std::to_string(h);
        const double dfd = escalar(dfn.c_str());
        const long long df = dfd < MISSING ? (long long)dfd : 0;
        const int32_t e = anova_term_errterm(a, t);
        if (e == -2 || flag) {
            manova_table_row(nullptr, MAT_CLASS_E, work, lines, df, false);
            manova_rule_full(W);
        }
        if (e == -1) {
            manova_table_row(sn.c_str(), MAT_CLASS_E, work, lines, df, true);
            if (many) manova_rule_short();
            flag = false;
        } else if (e == -2) {
            flag = false;
        } else {
            manova_table_row(sn.c_str(), MAT_CLASS_E, work, lines, df, true);
            manova_rule_short();
            flag = pos + 1 == e;
        }
    }
    if (a->nterms == 1) manova_rule_short();
    manova_table_row(nullptr, MAT_CLASS_E, work, resid_l, df_r, false);
    manova_rule_full(W);
    manova_table_row(nullptr, MAT_CLASS_E, work, total_l, df_r + df_m, false);
    manova_rule_bottom(W);
    raw(blanks(21));
    text("  e = exact, a = approximate, u = upper bound on F\n");
    win_poll(100);
    return interp.break_flag;
}
