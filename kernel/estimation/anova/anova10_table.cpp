// The ANOVA table of a version-10 model; see anova10_table.h. It computes
// and lays out the table as the current one does (anova_table.cpp), with
// the version-10 model, stripe and column widths.
#include "kernel/estimation/anova/anova10_table.h"

#include "kernel/estimation/anova/anova_table.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "kernel/estimation/anova/anova10_hyp.h"
#include "kernel/estimation/anova/anova10_labels.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova10_repeated.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_table_walk.h"
#include "kernel/estimation/anova/anova_model.h"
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

// What the table needs of the version-10 model: the walk, the term values
// and names, the stripe, and the row and header printers.
struct gen_v10 {
    using model = anova10_model;
    // show looks up the variable names under this stripe name.
    static constexpr const char *stripe = "vn";
    static constexpr bool posts_rank = false;
    static int32_t next(const model *m, int32_t t) { return anova10_model_term_next(m, t); }
    static int32_t errterm(const model *m, int32_t t) { return anova10_term_errterm(m, t); }
    static int32_t at(const model *m, int32_t k) { return anova10_term_at(m, k); }
    static int partial_ss(const model *m, int32_t t, double mse, double *ss, double *F, int32_t *df)
    {
        return anova10_term_partial_ss(m, t, mse, ss, F, df);
    }
    static int seq_hyp(const model *m, int32_t t) { return anova10_seq_hyp(m, t); }
    static int ss_table(double mse, double *ss, double *F, int32_t *df) { return anova10_ss_table(mse, ss, F, df); }
    static int seq_ss(const model *m, int32_t s, int32_t l, double mss, int64_t mdf, double css, int64_t cdf,
                      double *ss, int64_t *df)
    {
        return anova10_seq_ss(m, s, l, mss, mdf, css, cdf, ss, df);
    }
    static std::string text_of(const model *m, int32_t t, const ms_stripe *v) { return anova10_term_text(m, t, v); }
    static void name_lines(const model *m, int32_t t, const ms_stripe *v, std::string l[4])
    {
        // The width of 24 matches the label column that anova10_table_row pads to.
        anova10_term_name_lines(m, t, v, 24, l);
    }
    static int label_width(const model *m, const ms_stripe *v) { return anova10_label_width(m, v); }
    static int header(int sstype, int w) { return anova10_table_header(sstype, w); }
    static int row(const std::string l[4], double ss, double F, int64_t df, int64_t dd)
    {
        return anova10_table_row(l, ss, F, df, dd);
    }
};

double eval_number(const char *fmt, int k)
{
    char name[32];
    std::snprintf(name, sizeof name, fmt, k);
    // The lookup leaves its result for result_found_value, so nothing may come between the two
    // calls. A name that is absent or not numeric gives MISSING.
    if (eret_lookup(name) != RESULT_NUMERIC) return MISSING;
    return result_found_value();
}

// A missing value turns into 0, and a row with 0 degrees of freedom prints no mean square, F or
// probability.
int64_t as_int(double x) { return present(x) ? (int64_t)x : 0; }

// A number converted to a 64-bit integer (saturating) and right-justified
// in `width` columns.
std::string int_right(double x, int width)
{
    long long v;
    // The NaN and range tests must precede the cast, since converting a double that does not fit
    // an integer is undefined in C++.
    if (!(x == x)) v = 0;
    else if (x >= 9.2233720368547758e18) v = LLONG_MAX;
    else if (x <= -9.2233720368547758e18) v = LLONG_MIN;
    else v = (long long)x;
    char b[32];
    std::snprintf(b, sizeof b, "%*lld", width, v);
    return b;
}

template <class G>
int row1(const char *label, double ss, double F, int64_t df, int64_t dfdenom)
{
    std::string lines[4];
    lines[0] = label;
    // The other three lines stay empty, which ends the label loop in the row printer after the
    // first.
    return G::row(lines, ss, F, df, dfdenom);
}

template <class G>
int show(const typename G::model *m, const reg_results &r, bool computed)
{
    // Without the stripe the labels fall back to variable numbers.
    const ms_stripe *vns = ms_find_stripe(G::stripe, MAT_EST_STRIPE_KIND);
    const int w = G::label_width(m, vns);
    text("\n");
    const int indent = 27, gap = 5;
    text(blanks(indent) + "Number of obs =");
    result(int_right(r.N, 8));
    text(blanks(gap) + "R-squared" + blanks(5) + "=");
    if (present(r.r2)) result(num("%8.4f", r.r2));
    if (text("\n")) return 1;
    text(blanks(indent) + "Root MSE" + blanks(6) + "=" + "");
    // A negative mean square is shown as missing instead of being passed to the square root.
    result(num("%8.0g", r.mse < 0 ? MISSING : std::sqrt(r.mse)));
    text(blanks(gap) + "Adj R-squared" + " " + "=");
    if (present(r.r2_a)) result(num("%8.4f", r.r2_a));
    text("\n");
    if (G::header(m->sstype, w)) return 1;
    row1<G>("Model", r.mss, r.F, r.df_m, r.df_r);
    raw(blanks(25) + "{c |}\n");
    // True while the term just printed has the coming one as its error term, so that the next row
    // knows it closes a test block.
    bool pending = false;
    std::string lines[4];
    auto row = [&](int32_t t, int k, int32_t link, const term_values &cv) {
        term_values v = cv;
        // Stored results replace the walk's values when nothing was recomputed. The names count
        // from 1, so the first term reads ss_1, df_1 and so on.
        if (!computed) {
            v.ss = eval_number("ss_%d", k);
            v.df = as_int(eval_number("df_%d", k));
            v.F = eval_number("F_%d", k);
            v.edf = as_int(eval_number("dfdenom_%d", k));
            v.ess = eval_number("ssdenom_%d", k);
        }
        G::name_lines(m, t, vns, lines);
        // A term tested against the residual can also be the error term of the row above. It is
        // then printed twice: first without F, closing the block with a rule, then with its own F
        // on the residual's degrees of freedom.
        if (link == -1) {
            if (pending) {
                G::row(lines, v.ss, MISSING, v.df, 0);
                anova_table_rule(w);
            }
            G::row(lines, v.ss, v.F, v.df, r.df_r);
            pending = false;
        } else if (link == -2) {
            // A term that serves just as an error term has no test, so it prints without F and the
            // rule ends its block.
            G::row(lines, v.ss, MISSING, v.df, 0);
            anova_table_rule(w);
            pending = false;
        } else {
            if (pending) {
                G::row(lines, v.ss, MISSING, v.df, 0);
                anova_table_rule(w);
            }
            G::row(lines, v.ss, v.F, v.df, v.edf);
            // Here k counts from 1 and link from 0. The first term has k = 1, and a link of 1
            // names the second term, so equality means the next row. Terms that share a later
            // error term leave pending false until the last one before it.
            pending = link == k;   // the error term is the next term (walk index k)
        }
        return interp.break_flag ? 1 : 0;
    };
    int rc;
    // Recomputing goes through the shared walk, which hands each term to the row printer;
    // otherwise the records are walked here with empty values, which the printer fills from the
    // stored results.
    if (computed) {
        rc = term_results<G>(m, r, row);
    } else {
        rc = 0;
        int k = 0;
        for (int32_t t = G::next(m, -1); t >= 0 && rc == 0; t = G::next(m, t)) {
            // Raised before the row is printed, because the stored names and the pending test both
            // count from 1.
            ++k;
            rc = row(t, k, G::errterm(m, t), term_values{});
        }
    }
    if (rc) return rc;
    raw(blanks(25) + "{c |}\n");
    row1<G>("Residual", r.rss, MISSING, r.df_r, 0);
    anova_table_rule(w);
    row1<G>("Total", r.tss, MISSING, r.df_t, 0);
    // The repeated-measures tables follow only when their object exists.
    if (nobj_find("repeated", 5, nullptr))
        if (int rc2 = anova10_repeated_display(m, w, computed ? 1 : 0)) return rc2;
    return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
}

}  // namespace

namespace {

template <class G>
int table(const typename G::model *m, int display)
{
    reg_results r{};
    if (!reg_results_get(&r)) return err_report(301);
    int rc;
    if (!display) {
        rc = post<G>(m, r);
    } else {
        // Absent results, or any text other than "partial", count as not partial.
        bool posted_partial = false;
        if (eret_lookup("sstype") == RESULT_STRING) {
            char buf[32];
            result_found_text(buf, sizeof buf);
            posted_partial = std::string(buf) == "partial";
        }
        // The term values are recomputed when the posted type differs from the model's. Posted
        // "partial" with sstype 2 compares true with false and recomputes; with sstype 1 both
        // sides are true and the stored values are shown.
        rc = show<G>(m, r, posted_partial != (m->sstype == 1));
    }
    if (rc) return rc;
    return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
}

}  // namespace

int anova10_table(const anova10_model *m, int display) { return table<gen_v10>(m, display); }

int anova10_table_term_rows(const anova10_model *m, std::vector<anova_term_row> *out)
{
    reg_results r{};
    if (!reg_results_get(&r)) return err_report(301);
    out->clear();
    // The rows keep the record offsets and raw links, so they fit the model only while its term
    // area is unchanged. The callback returns 0 to let the walk go on.
    return term_results<gen_v10>(m, r, [&](int32_t t, int, int32_t link, const term_values &v) {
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

int anova10_table_rule(int w) { return anova_table_rule(w); }

int anova10_table_rule_bottom(int w) { return anova_table_rule_bottom(w); }

int anova10_table_header(int sstype, int w)
{
    // The blanks and "Source" fill the same 24 columns as a row label, and "{c |}" prints as one
    // bar, so the header lines up with the rows.
    std::string s = "\n" + blanks(18) + "Source" + " " + "{c |}";
    // Both headings take 16 columns, 2 + 10 + 4 or 4 + 7 + 5, so the rest of the line does not
    // move with the type.
    s += sstype == 1 ? blanks(2) + "Partial SS" + blanks(4) : blanks(4) + "Seq. SS" + blanks(5);
    s += "df" + blanks(7) + "MS" + blanks(11) + "F" + blanks(5) + "Prob > F\n";
    text(s);
    return anova10_table_rule(w);
}

int anova10_table_row(const std::string lines[4], double ss, double F, int64_t df, int64_t dfdenom)
{
    for (int i = 0; i < 4 && !lines[i].empty(); ++i) {
        // The line break comes before each further label line, not after it, so the numbers end up
        // beside the last one.
        if (i > 0) text("\n");
        const int cols = anova_text_width(lines[i]);
        // The width is measured before escaping, because the escape may add characters that do not
        // show on the screen.
        text(blanks(24 - cols) + kmcl_escape(lines[i]) + " {c |} ");
    }
    // With 0 degrees of freedom the sum of squares prints as 0 whatever was passed in, and the
    // test below avoids dividing by zero.
    std::string s = df == 0 ? num("%11.0g", 0.0) : num("%11.0g", ss);
    s += int_right((double)df, 6);
    if (df != 0) {
        s += " " + num("%11.0g", ss / (double)df) + "   ";
        // Callers pass MISSING to leave F and its probability blank, as for error terms, the
        // residual and the total. A huge F is left out too, as it would not fit its column.
        if (present(F) && F < 99999999) {
            s += num("%8.2f", F) + "    " + num("%7.4f", bif_Ftail(F, (double)df, (double)dfdenom));
        }
    }
    result(s);
    // The result of the output call is kept before the poll and returned after it, so the caller
    // still sees it.
    const int rc = text("\n");
    win_poll(winpoll.pollrate[1]);
    return rc;
}

int anova10_table_row1(const char *label, double ss, double F, int64_t df, int64_t dfdenom)
{
    return row1<gen_v10>(label, ss, F, df, dfdenom);
}
