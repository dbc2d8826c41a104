// The ANOVA table; see anova_table.h.
#include "kernel/estimation/anova/anova_table.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "kernel/estimation/anova/anova_hyp.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/regress/reg_results.h"
#include "kernel/estimation/results/stored_results.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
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
bool present(double x) { return std::isfinite(x) && x < MISSING; }

// The values of one term.
struct term_values {
    double ss = MISSING, F = MISSING;
    int64_t df = 0;
    double ess = MISSING;   // error term's SS and df (link 0 or more)
    int64_t edf = 0;
};

// Walks the terms in order and computes each one's values; each(t, k,
// link, v) receives them (k the term's number from 1) and returns a code
// that stops the walk when non-zero.
template <class F>
int term_results(const anova_model *m, const reg_results &r, F each)
{
    const double mse = r.df_r > 0 ? r.rss / (double)r.df_r : 0.0;
    double cum_ss = 0;
    int64_t cum_df = 0;
    int idx = 0;
    for (int32_t t = anova_term_next(m, -1); t >= 0; t = anova_term_next(m, t), ++idx) {
        term_values v;
        const int32_t link = anova_term_errterm(m, t);
        if (m->sstype == 1) {
            int32_t df = 0;
            if (int rc = anova_term_partial_ss(m, t, mse, &v.ss, &v.F, &df)) return rc;
            v.df = df;
            if (df == 0) v.ss = 0;
        } else {
            const int n = anova_seq_hyp(m, t);
            double ssh = 0, Fh;
            int32_t dfh = 0;
            if (n < 0) return -n;
            if (n > 0) {
                if (int rc = anova_ss_table(mse, &ssh, &Fh, &dfh)) return rc;
                if (dfh == 0) ssh = 0;
            } else {
                win_poll(winpoll.pollrate[1]);
                if (interp.break_flag) return 1;
            }
            const int64_t cdf = (int64_t)r.df_m - dfh;
            const double css = r.mss - ssh;
            v.df = cdf - cum_df;
            v.ss = css - cum_ss;
            cum_df = cdf;
            cum_ss = css;
            v.F = v.df > 0 && mse > 0 ? v.ss / (double)v.df / mse : MISSING;
        }
        if (link >= 0) {
            const int32_t e = anova_term_at(m, link);
            if (e >= 0) {
                if (m->sstype == 1) {
                    int32_t edf = 0;
                    double eF;
                    if (int rc = anova_term_partial_ss(m, e, mse, &v.ess, &eF, &edf)) return rc;
                    v.edf = edf;
                } else {
                    if (int rc = anova_seq_ss(m, t, e, r.mss, r.df_m, cum_ss, cum_df, &v.ess, &v.edf)) return rc;
                }
            }
            v.F = v.df != 0 && v.edf != 0 && v.ess != 0 && present(v.ess)
                      ? (v.ss / (double)v.df) / (v.ess / (double)v.edf)
                      : MISSING;
        } else if (link == -2) {
            v.F = MISSING;
        }
        if (int rc = each(t, idx + 1, link, v)) return rc;
    }
    return 0;
}

int post(const anova_model *m, const reg_results &r)
{
    if (int rc = eret_set_macro("sstype", m->sstype == 1 ? "partial" : "sequential", -1)) return rc;
    if (int rc = eret_set_scalar("rank", r.rank, -1)) return rc;
    const ms_stripe *vns = ms_find_stripe("vns", MAT_EST_STRIPE_KIND);
    int rc = term_results(m, r, [&](int32_t t, int k, int32_t link, const term_values &v) {
        char name[32];
        std::snprintf(name, sizeof name, "term_%d", k);
        const std::string tt = anova_term_text(m, t, vns);
        if (!tt.empty()) eret_set_macro(name, tt.c_str(), -1);
        const int32_t e = link >= 0 ? anova_term_at(m, link) : -1;
        if (e >= 0) {
            std::snprintf(name, sizeof name, "errorterm_%d", k);
            const std::string et = anova_term_text(m, e, vns);
            if (!et.empty()) eret_set_macro(name, et.c_str(), -1);
        }
        std::snprintf(name, sizeof name, "ss_%d", k);
        if (int c = eret_set_scalar(name, std::max(v.ss, 0.0), -1)) return c;
        std::snprintf(name, sizeof name, "df_%d", k);
        if (int c = eret_set_scalar(name, (double)v.df, -1)) return c;
        if (e >= 0) {
            std::snprintf(name, sizeof name, "ssdenom_%d", k);
            if (int c = eret_set_scalar(name, present(v.ess) ? std::max(v.ess, 0.0) : v.ess, -1)) return c;
            std::snprintf(name, sizeof name, "dfdenom_%d", k);
            if (int c = eret_set_scalar(name, (double)v.edf, -1)) return c;
        }
        if (link != -2) {
            std::snprintf(name, sizeof name, "F_%d", k);
            if (int c = eret_set_scalar(name, v.F, -1)) return c;
        }
        return 0;
    });
    if (rc) return rc;
    win_poll(winpoll.pollrate[1]);
    return interp.break_flag ? 1 : 0;
}

double eval_number(const char *fmt, int k)
{
    char name[32];
    std::snprintf(name, sizeof name, fmt, k);
    if (eret_lookup(name) != RESULT_NUMERIC) return MISSING;
    return result_found_value();
}

int64_t as_int(double x) { return present(x) ? (int64_t)x : 0; }

int show(const anova_model *m, const reg_results &r, bool computed)
{
    const ms_stripe *vns = ms_find_stripe("vns", MAT_EST_STRIPE_KIND);
    const int w = anova_label_width(m, vns);
    text("\n");
    text(blanks(25) + "Number of obs =" + " ");
    result(num("%10.0fc", r.N));
    text(blanks(4) + "R-squared" + blanks(5) + "=");
    if (present(r.r2)) result(num("%8.4f", r.r2));
    if (text("\n")) return 1;
    text(blanks(25) + "Root MSE" + blanks(6) + "=" + blanks(3));
    result(num("%8.0g", r.mse < 0 ? MISSING : std::sqrt(r.mse)));
    text(blanks(4) + "Adj R-squared" + " " + "=");
    if (present(r.r2_a)) result(num("%8.4f", r.r2_a));
    text("\n");
    if (anova_table_header(m->sstype, w)) return 1;
    anova_table_row1("Model", r.mss, r.F, r.df_m, r.df_r);
    raw(blanks(25) + "{c |}\n");
    bool pending = false;
    std::string lines[4];
    auto row = [&](int32_t t, int k, int32_t link, const term_values &cv) {
        term_values v = cv;
        if (!computed) {
            v.ss = eval_number("ss_%d", k);
            v.df = as_int(eval_number("df_%d", k));
            v.F = eval_number("F_%d", k);
            v.edf = as_int(eval_number("dfdenom_%d", k));
            v.ess = eval_number("ssdenom_%d", k);
        }
        anova_term_name_lines(m, t, vns, 24, lines);
        if (link == -1) {
            if (pending) {
                anova_table_row(lines, v.ss, MISSING, v.df, 0);
                anova_table_rule(w);
            }
            anova_table_row(lines, v.ss, v.F, v.df, r.df_r);
            pending = false;
        } else if (link == -2) {
            anova_table_row(lines, v.ss, MISSING, v.df, 0);
            anova_table_rule(w);
            pending = false;
        } else {
            if (pending) {
                anova_table_row(lines, v.ss, MISSING, v.df, 0);
                anova_table_rule(w);
            }
            anova_table_row(lines, v.ss, v.F, v.df, v.edf);
            pending = link == k;   // the error term is the next term (walk index k)
        }
        return interp.break_flag ? 1 : 0;
    };
    int rc;
    if (computed) {
        rc = term_results(m, r, row);
    } else {
        rc = 0;
        int k = 0;
        for (int32_t t = anova_term_next(m, -1); t >= 0 && rc == 0; t = anova_term_next(m, t)) {
            ++k;
            rc = row(t, k, anova_term_errterm(m, t), term_values{});
        }
    }
    if (rc) return rc;
    raw(blanks(25) + "{c |}\n");
    anova_table_row1("Residual", r.rss, MISSING, r.df_r, 0);
    anova_table_rule(w);
    anova_table_row1("Total", r.tss, MISSING, r.df_t, 0);
    win_poll(winpoll.pollrate[1]);
    return interp.break_flag ? 1 : 0;
}

}  // namespace

int anova_table_rule(int w)
{
    win_poll(winpoll.pollrate[1]);
    char b[64];
    std::snprintf(b, sizeof b, "{hline %d}{c +}{hline 52}\n", w);
    text(blanks(25 - w));
    return raw(b);
}

int anova_table_rule_bottom(int w)
{
    win_poll(winpoll.pollrate[1]);
    char b[64];
    std::snprintf(b, sizeof b, "{hline %d}{c BT}{hline 52}\n", w);
    text(blanks(25 - w));
    return raw(b);
}

int anova_table_header(int sstype, int w)
{
    std::string s = "\n" + blanks(18) + "Source" + " " + "{c |}";
    s += sstype == 1 ? " Partial SS" : blanks(4) + "Seq. SS";
    s += blanks(9) + "df" + blanks(9) + "MS" + blanks(8) + "F" + blanks(4) + "Prob>F\n";
    text(s);
    return anova_table_rule(w);
}

int anova_table_row(const std::string lines[4], double ss, double F, int64_t df, int64_t dfdenom)
{
    for (int i = 0; i < 4 && !lines[i].empty(); ++i) {
        if (i > 0) text("\n");
        const int cols = anova_text_width(lines[i]);
        text(blanks(24 - cols) + kmcl_escape(lines[i]) + " {c |} ");
    }
    std::string s = df == 0 ? num("%10.0g", 0.0) : num("%10.0g", ss);
    s += " " + num("%10.0fc", (double)df);
    if (df != 0) {
        s += "  " + num("%10.0g", ss / (double)df) + "  ";
        if (present(F) && F < 99999999) {
            s += num("%8.2f", F) + " " + num("%7.4f", bif_Ftail(F, (double)df, (double)dfdenom));
        }
    }
    result(s);
    const int rc = text("\n");
    win_poll(winpoll.pollrate[1]);
    return rc;
}

int anova_table_row1(const char *label, double ss, double F, int64_t df, int64_t dfdenom)
{
    std::string lines[4];
    lines[0] = label;
    return anova_table_row(lines, ss, F, df, dfdenom);
}

int anova_table(const anova_model *m, int display)
{
    reg_results r{};
    if (!reg_results_get(&r)) return err_report(301);
    int rc;
    if (!display) {
        rc = post(m, r);
    } else {
        bool posted_partial = false;
        if (eret_lookup("sstype") == RESULT_STRING) {
            char buf[32];
            result_found_text(buf, sizeof buf);
            posted_partial = std::string(buf) == "partial";
        }
        rc = show(m, r, posted_partial != (m->sstype == 1));
    }
    if (rc) return rc;
    win_poll(winpoll.pollrate[1]);
    return interp.break_flag ? 1 : 0;
}
