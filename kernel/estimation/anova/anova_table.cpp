// The ANOVA table; see anova_table.h.
#include "kernel/estimation/anova/anova_table.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "kernel/estimation/anova/anova_hyp.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_repeated.h"
#include "kernel/estimation/anova/anova_table_walk.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

using namespace anova_tab;

// What the shared walk needs of the current model.
struct gen_cur {
    using model = anova_model;
    static constexpr const char *stripe = "vns";
    // The shared post() tests this with if constexpr, so here e(rank) is written before the
    // per-term results.
    static constexpr bool posts_rank = true;
    static int32_t next(const model *m, int32_t t) { return anova_term_next(m, t); }
    static int32_t errterm(const model *m, int32_t t) { return anova_term_errterm(m, t); }
    static int32_t at(const model *m, int32_t k) { return anova_term_at(m, k); }
    static int partial_ss(const model *m, int32_t t, double mse, double *ss, double *F, int32_t *df)
    {
        return anova_term_partial_ss(m, t, mse, ss, F, df);
    }
    // The walk reads the sign of this result: below zero is a negated error code that ends the
    // walk, above zero makes it call ss_table, and zero leaves the hypothesis SS and df at 0, so
    // the cumulative values reach the whole model's.
    static int seq_hyp(const model *m, int32_t t) { return anova_seq_hyp(m, t); }
    static int ss_table(double mse, double *ss, double *F, int32_t *df) { return anova_ss_table(mse, ss, F, df); }
    static int seq_ss(const model *m, int32_t s, int32_t l, double mss, int64_t mdf, double css, int64_t cdf,
                      double *ss, int64_t *df)
    {
        return anova_seq_ss(m, s, l, mss, mdf, css, cdf, ss, df);
    }
    static std::string text_of(const model *m, int32_t t, const ms_stripe *v) { return anova_term_text(m, t, v); }
};

// fmt takes the term number, so "ss_%d" with k 3 reads e(ss_3). result_found_value has no name
// argument and relies on the lookup just before it, so no other lookup may come between them. An
// absent or non-numeric result becomes MISSING.
double eval_number(const char *fmt, int k)
{
    char name[32];
    std::snprintf(name, sizeof name, fmt, k);
    if (eret_lookup(name) != RESULT_NUMERIC) return MISSING;
    return result_found_value();
}

// A missing df becomes 0, which makes the row printer leave out MS and F. The test must come
// first, since converting a double as large as MISSING to int64_t is undefined.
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
    // Prints one term according to its link: -1 tests it against the residual, -2 gives it no F
    // and closes its group with a rule, and 0 or more is the zero-based walk position of its error
    // term. Because k counts from 1, link == k means the very next term: term 1 with link 1 is
    // tested against term 2.
    auto row = [&](int32_t t, int k, int32_t link, const term_values &cv) {
        term_values v = cv;
        // In this mode the caller passes default values, and the numbers come from what post()
        // stored under the same k. A term with link -2 has no stored F, so its F reads as missing.
        if (!computed) {
            v.ss = eval_number("ss_%d", k);
            v.df = as_int(eval_number("df_%d", k));
            v.F = eval_number("F_%d", k);
            v.edf = as_int(eval_number("dfdenom_%d", k));
            v.ess = eval_number("ssdenom_%d", k);
        }
        anova_term_name_lines(m, t, vns, 24, lines);
        if (link == -1) {
            // The previous term was tested against this one, so this term is printed twice: first
            // as the denominator, without F and with a rule under it, then again with its own F
            // test.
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
        rc = term_results<gen_cur>(m, r, row);
    } else {
        rc = 0;
        int k = 0;
        // k is raised before the row is printed so that it matches the numbering from 1 that
        // post() used in the result names.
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
    if (nobj_find("repeated", 5, nullptr))
        if (int rc2 = anova_repeated_display(m, w, computed ? 1 : 0)) return rc2;
    return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
}

}  // namespace

// The blanks right-align the left part of the rule to 25 columns, where the vertical bar of the
// rows stands: w 13 gives 12 blanks and 13 dashes. A w above 25 gets no blanks and pushes the
// crossing to the right.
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
    // Both captions are 11 characters wide, so the headings after them stay in the same columns
    // for either SS type.
    s += sstype == 1 ? " Partial SS" : blanks(4) + "Seq. SS";
    s += blanks(9) + "df" + blanks(9) + "MS" + blanks(8) + "F" + blanks(4) + "Prob>F\n";
    text(s);
    return anova_table_rule(w);
}

int anova_table_row(const std::string lines[4], double ss, double F, int64_t df, int64_t dfdenom)
{
    for (int i = 0; i < 4 && !lines[i].empty(); ++i) {
        if (i > 0) text("\n");
        // Width is measured before escaping, since escape sequences would add characters that do
        // not show. 24 columns of label and one blank put the bar where the rule has its crossing.
        const int cols = anova_text_width(lines[i]);
        text(blanks(24 - cols) + kmcl_escape(lines[i]) + " {c |} ");
    }
    // With df 0 the SS prints as 0 whatever was passed in, and MS, F and p-value stay empty, which
    // also avoids the division by df.
    std::string s = df == 0 ? num("%10.0g", 0.0) : num("%10.0g", ss);
    s += " " + num("%10.0fc", (double)df);
    if (df != 0) {
        s += "  " + num("%10.0g", ss / (double)df) + "  ";
        // A missing or huge F leaves both F and p-value blank. This is how callers that pass
        // MISSING, such as the Residual and Total rows, get a row without a test.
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

// Runs the same walk as the table but only collects the links, F values and df, without printing
// or posting. If the walk fails part way, out holds the rows gathered so far.
int anova_table_term_rows(const anova_model *m, std::vector<anova_term_row> *out)
{
    reg_results r{};
    if (!reg_results_get(&r)) return err_report(301);
    out->clear();
    return term_results<gen_cur>(m, r, [&](int32_t t, int, int32_t link, const term_values &v) {
        anova_term_row row;
        row.t = t;
        row.link = link;
        row.F = v.F;
        row.df = v.df;
        row.edf = v.edf;
        out->push_back(row);
        return 0;
    });
}

int anova_table(const anova_model *m, int display)
{
    reg_results r{};
    if (!reg_results_get(&r)) return err_report(301);
    int rc;
    if (!display) {
        rc = post<gen_cur>(m, r);
    } else {
        bool posted_partial = false;
        if (eret_lookup("sstype") == RESULT_STRING) {
            char buf[32];
            result_found_text(buf, sizeof buf);
            posted_partial = std::string(buf) == "partial";
        }
        // The two sides differ when the stored type is not the model's, and only then is the table
        // computed anew. Stored "partial" with sstype 1 gives true != true, so e() is read; stored
        // "sequential" with sstype 1 gives false != true, so the terms are computed.
        rc = show(m, r, posted_partial != (m->sstype == 1));
    }
    if (rc) return rc;
    return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
}
