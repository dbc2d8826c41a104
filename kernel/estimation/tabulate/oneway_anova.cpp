// The one-way analysis of variance: the table of between-groups,
// within-groups and total sums of squares, Bartlett's test for equal
// variances, and the Bonferroni, Scheffe and Sidak comparisons of all
// pairs of group means; see sumcell.h.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/tabulate/sumcell.h"
#include "kernel/estimation/tabulate/tab_values.h"
#include "kernel/estimation/tabulate/tab_text.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

using namespace tab_text;

// Works from cell statistics that are already computed: oneway_anova_table derives the sums of
// squares, mean squares, F and Bartlett's chi2, posts them as results, and only then prints what
// the options ask for. The within-groups mean square and its degrees of freedom then go to
// oneway_comparisons once per requested method. That routine prints a lower triangle of mean
// differences and takes each probability from oneway_pair_probability. A quantity that cannot be
// computed is carried as MISS from step to step, and a nonzero return from a comparison ends the
// display early.
constexpr double MISS = TAB_MISSING;

std::string num(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }
// NaN, infinities and anything at or above the missing value fail; negative numbers pass.
bool usable(double x) { return std::isfinite(x) && x < MISS; }

// Variable numbers start at 1 and names sit in slots of fixed size, so v = 1 reads offset 0; v = 0
// would point before the buffer.
const char *name_of(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// Fills 36 columns (5 + 11 + 7 + 2 + 11). After a 14-column row label, df ends in column 37 and MS
// in column 50, which the heading line and the F column rely on.
int anova_row_print(double ss, int64_t df, double ms)
{
    char d[32];
    std::snprintf(d, sizeof d, "%7lld", static_cast<long long>(df));
    return result(blanks(5) + num("%11.0g", ss) + d + "  " + num("%11.0g", ms));
}

// A variable as the comparison title shows it: its label, or its name
// cut to 12 columns.
std::string title_part(int var)
{
    char label[VARLAB_BUF_SIZE];
    var_label_get(var, label);
    if (label[0]) return label;
    return name_abbrev_display(name_of(var), 12);
}

// Measures display columns, not bytes, so that labels with multibyte characters are centred too.
// An odd remainder goes to the right: 9 columns in 78 get 34 blanks before them.
int centred(const std::string &s, int width)
{
    const int len = static_cast<int>(ustr_display_width(s.c_str(), -1, 0));
    return text(blanks((width - len) / 2) + s + "\n");
}

void tab_comparison_title(int sumvar, int rowvar)
{
    const std::string A = title_part(sumvar), B = title_part(rowvar);
    const int la = static_cast<int>(ustr_display_width(A.c_str(), -1, 0));
    const int lb = static_cast<int>(ustr_display_width(B.c_str(), -1, 0));
    // 18 is the width of "Comparison of " plus " by ". With la = 40 and lb = 20 the sum is 78,
    // which is not below 78, so the title is split in two: 14 + 40 and 3 + 20 each fit on a line
    // of their own.
    if (18 + la + lb < 78) {
        centred("Comparison of " + A + " by " + B, 78);
        return;
    }
    if (14 + la < 78) {
        centred("Comparison of " + A, 78);
    } else {
        centred("Comparison of", 78);
        centred(A, 78);
    }
    if (3 + lb < 78) {
        centred("by " + B, 78);
    } else {
        centred("by", 78);
        centred(B, 78);
    }
}

// The format of group values: the row variable's merged with "%8.0g"; a
// date format as it is when at most 8 wide, else its kind at 8 columns.
void group_format(int var, char *out)
{
    const char *own = format_of(var);
    const int kind = fmt_kind(own);
    if (kind >= FMT_KIND_TC_LEAP) {
        fmt_spec f{};
        // A format that does not parse counts as 9 wide, which sends it to the rebuilt 8-column
        // format below instead of being copied as it is.
        const int width = fmt_parse(own, 0, &f) ? 9 : f.width;
        if (width <= 8) {
            std::snprintf(out, 64, "%s", own);
            return;
        }
        // The letter after the first 't' selects the date kind; without one the daily kind 'd' is
        // used.
        const char *t = std::strchr(own, 't');
        dfmt_t_of_width(out, t && t[1] ? t[1] : 'd', 8);
        return;
    }
    dfmt_merge_widths("%8.0g", own, out);
}

// Holds references to the caller's cells, statistics and options, so it must not outlive the
// oneway_anova_table call that builds it. A null labels pointer means that group values print as
// numbers.
struct comparison_ctx {
    const summary_cells &sc;
    const std::vector<summary_stats> &st;
    const summary_options &o;
    char diff_fmt[64], group_fmt[64];
    const vlab_set *labels;
};

// A group value in 8 columns.
int group_value(const comparison_ctx &c, int g)
{
    const summary_key &k = c.sc.row;
    // The cell's stored observation stands for the whole group, since its observations share one
    // row value.
    const int64_t obs = c.sc.cells[static_cast<size_t>(g)].obs;
    interp.output_level = LEVEL_TEXT;
    if (k.is_str) return tab_print_strval(k.var, obs, 8, false, false);
    const double x = tab_number_at(k.var, obs);
    char buf[256];
    // A value without a usable label text falls through to the numeric format.
    if (c.labels && vlab_check_value(x, false) == 0 && vlab_text_utf8(c.labels, x, buf, 8, sizeof buf) >= 0) {
        const int w = static_cast<int>(ustr_display_width(buf, -1, 0));
        return text(blanks(8 - w) + buf);
    }
    // The format may pad to its own width, so leading blanks are dropped before the text is
    // right-aligned in 8 columns.
    std::string t = num(c.group_fmt, x);
    const size_t lead = t.find_first_not_of(' ');
    t = lead == std::string::npos ? "" : t.substr(lead);
    return text(blanks(8 - static_cast<int>(ustr_display_width(t.c_str(), -1, 0))) + t);
}

// method is 1, 2 or 3 and indexes names directly. Rows and columns follow the order of the cells,
// and st must run parallel to them.
int oneway_comparisons(int method, const comparison_ctx &c, double ms_w, int64_t df_w)
{
    const char *names[] = {"", "(Bonferroni)", "(Scheffe)", "(Sidak)"};
    kmcl("\n");
    tab_comparison_title(c.sc.sumvar, c.sc.row.var);
    const std::string m = names[method];
    if (text(blanks((77 - static_cast<int>(m.size())) / 2) + m + "\n")) return 1;
    const int k = static_cast<int>(c.sc.cells.size());
    if (k < 2) return 0;
    auto probability = [&](int j, int l) {
        const summary_stats &a = c.st[static_cast<size_t>(j)], &b = c.st[static_cast<size_t>(l)];
        return oneway_pair_probability(method, a.mean, b.mean, static_cast<double>(a.obs), static_cast<double>(b.obs), ms_w,
                                       static_cast<double>(df_w), k);
    };
    // Without wrap, a panel holds 6 columns, 76 wide with the stub. For k = 9, the first panel has
    // columns 0 to 5 and rows 1 to 8, the second columns 6 and 7 and rows 7 and 8.
    const int per = c.o.wrap ? k - 1 : 6;
    for (int b0 = 0; b0 < k - 1; b0 += per) {
        const int b1 = std::min(k - 1, b0 + per);   // columns b0 .. b1 - 1
        if (b0 > 0 && kmcl("\n")) return 1;
        kmcl("Row Mean-{c |}\nCol Mean {c |}");
        for (int l = b0; l < b1; ++l) {
            text("   ");
            group_value(c, l);
        }
        // Each column takes 11 positions: 3 blanks and an 8-column group value.
        kmcl("\n{hline 9}{c +}{hline " + std::to_string(11 * (b1 - b0)) + "}\n");
        // Rows up to b0 have no column to their left in this panel, so the panel starts at b0 + 1.
        for (int j = b0 + 1; j < k; ++j) {
            group_value(c, j);
            kmcl(" {c |}");
            // The entry is the row mean minus the column mean, and l < j keeps each pair from
            // appearing twice.
            for (int l = b0; l < b1 && l < j; ++l)
                result("   " + num(c.diff_fmt, c.st[static_cast<size_t>(j)].mean - c.st[static_cast<size_t>(l)].mean));
            if (kmcl("\n")) return 1;
            kmcl(blanks(9) + "{c |}");
            for (int l = b0; l < b1 && l < j; ++l) {
                const double p = probability(j, l);
                result(p < MISS ? "  " + num("%9.3f", p) : blanks(8) + ".");
            }
            if (kmcl("\n")) return 1;
            if (j + 1 < k && kmcl(blanks(9) + "{c |}\n")) return 1;
        }
    }
    return 0;
}

}  // namespace

// Divides the absolute mean difference by a standard error built from the pooled ms_w, then
// adjusts for all M = k(k - 1)/2 pairs. With k = 4, M is 6, and q = 0.02 gives 0.12 by method 1
// and 1 - 0.98^6 = 0.114 by method 3. k must be at least 2, because method 2 divides by k - 1.
double oneway_pair_probability(int method, double mean_j, double mean_c, double n_j, double n_c, double ms_w, double df_w,
                               int k)
{
    const double se = std::sqrt((1 / n_j + 1 / n_c) * ms_w);
    // Without variance within the groups there is no standard error and
    // no probability.
    if (!usable(ms_w) || !usable(se) || se == 0) return MISS;
    const double t = std::fabs(mean_j - mean_c) / se;
    double p;
    if (method == 2) {
        p = bif_Ftail(t * t / (k - 1), k - 1, df_w);
    } else {
        const double q = bif_tprob(t, df_w);
        if (!(q < MISS)) return MISS;
        const double M = static_cast<double>(k) * (k - 1) / 2;
        p = method == 1 ? M * q : 1 - std::pow(1 - q, M);
    }
    if (!usable(p)) return MISS;
    // M * q can pass 1: q = 0.2 with M = 6 gives 1.2, reported as 1.
    return std::min(p, 1.0);
}

int oneway_anova_table(const summary_cells &sc, const summary_options &o, const summary_stats &total,
                       double ss_within, const std::vector<summary_stats> &st)
{
    const int k = static_cast<int>(st.size());
    // Bartlett's test over the groups with positive variance.
    int kp = 0, single = 0, zero = 0;
    // Np sums the sizes of the groups used, P their (n - 1)-weighted variances, L the same weights
    // times the log variances, and R the reciprocals of n - 1.
    double Np = 0, P = 0, L = 0, R = 0;
    for (const summary_stats &s : st) {
        const double n = static_cast<double>(s.obs);
        if (n < 2) {
            ++single;
            continue;
        }
        const double s2 = s.ss / (n - 1);
        // A zero variance would put log(0) into L; the negated test also turns away NaN.
        if (!(s2 > 0)) {
            ++zero;
            continue;
        }
        ++kp;
        Np += n;
        P += (n - 1) * s2;
        L += (n - 1) * std::log(s2);
        R += 1 / (n - 1);
    }
    double chi2 = 0, p_bart = MISS;
    int df_bart = 0;
    if (kp > 1 && Np > kp) {
        const double D = Np - kp;
        // Compares the log of the pooled variance with the groups' own logs, divided by Bartlett's
        // correction. Two groups of 5 with variances 2 and 8 give D = 8, P / D = 5, a numerator of
        // 1.785 and a divisor of 1.125, hence chi2 = 1.587.
        chi2 = (D * std::log(P / D) - L) / (1 + (R - 1 / D) / (3.0 * (kp - 1)));
        df_bart = kp - 1;
        p_bart = bif_chi2tail(chi2, df_bart);
    }

    const double ss_t = total.ss, N = static_cast<double>(total.obs);
    // Found by subtraction, so total.ss and ss_within must cover the same observations.
    const double ss_b = ss_t - ss_within;
    // The parts add up: 30 observations in 3 groups give 2 + 27 = 29.
    const int64_t df_b = k - 1, df_t = total.obs - 1, df_w = total.obs - k;
    const double ms_b = k == 1 ? MISS : ss_b / static_cast<double>(df_b);
    const double ms_t = total.obs == 1 ? MISS : ss_t / static_cast<double>(df_t);
    // With one observation in every group df_w is 0; the missing ms_w then makes F and every
    // pairwise probability missing.
    const double ms_w = df_w == 0 ? MISS : ss_within / static_cast<double>(df_w);
    double F = MISS, pF = MISS;
    if (usable(ms_b) && usable(ms_w) && ms_w != 0) {
        F = ms_b / ms_w;
        pF = bif_Ftail(F, static_cast<double>(df_b), static_cast<double>(df_w));
    }
    if (!usable(F)) F = MISS;
    const struct {
        const char *name;
        int slot;
        double value;
    } posted[] = {{"N", 1, N},
                  {"mss", 2, ss_b},
                  {"df_m", 3, static_cast<double>(df_b)},
                  {"rss", 4, ss_within},
                  {"df_r", 5, static_cast<double>(df_w)},
                  {"F", 6, F},
                  {"chi2bart", 10, chi2},
                  {"df_bart", 11, static_cast<double>(df_bart)}};
    // Posted whether or not the table is printed. When Bartlett's test was not possible, chi2bart
    // and df_bart are posted as 0.
    for (const auto &r : posted) {
        ret_set_scalar(r.name, r.value, RESULT_VISIBLE);
        legacy_result_set(r.slot, r.value);
    }

    if (o.anova) {
        kmcl("\n" + blanks(24) + "Analysis of Variance\n");
        text("    Source" + blanks(14) + "SS" + blanks(9) + "df" + blanks(6) + "MS" + blanks(12) + "F" + blanks(5) + "Prob > F\n");
        kmcl("{hline 72}\n");
        text("Between groups");
        anova_row_print(ss_b, df_b, ms_b);
        // A missing F leaves both the F and the probability columns blank.
        if (F < MISS) result("  " + num("%8.2f", F) + "    " + num("%7.4f", pF));
        kmcl("\n");
        text(" Within groups");
        anova_row_print(ss_within, df_w, ms_w);
        kmcl("\n{hline 72}\n");
        text("    Total     ");
        anova_row_print(ss_t, df_t, ms_t);
        if (kmcl("\n")) return 1;
        if (df_bart > 0) {
            kmcl("\n");
            text("Bartlett's test for equal variances:  chi2(");
            result(std::to_string(df_bart));
            text(") = ");
            result(num("%8.4f", chi2));
            text("  Prob>chi2 = ");
            result(num("%5.3f", p_bart));
            if (kmcl("\n")) return 1;
        }
        if (single || zero) {
            kmcl("\n");
            text("note: Bartlett's test performed on cells with positive variance:\n");
            if (single) text(blanks(6) + std::to_string(single) + " single-observation cells not used\n");
            if (zero) text(blanks(6) + std::to_string(zero) + " multiple-observation cells not used\n");
        }
    }
    if (!o.any_comparison) return interp.break_flag;
    comparison_ctx c{sc, st, o, {}, {}, nullptr};
    // Both formats must be filled before the first comparison, which reads them from c.
    dfmt_merge_widths("%8.0g", format_of(sc.sumvar), c.diff_fmt);
    group_format(sc.row.var, c.group_fmt);
    if (o.label && !sc.row.is_str && vlab_name_of(sc.row.var)[0]) c.labels = vlab_find(vlab_name_of(sc.row.var));
    // Unrequested methods become 0 and are skipped, so the order is fixed as Bonferroni, Scheffe,
    // Sidak.
    const int methods[] = {o.bonferroni ? 1 : 0, o.scheffe ? 2 : 0, o.sidak ? 3 : 0};
    for (int m : methods)
        if (m)
            if (int rc = oneway_comparisons(m, c, ms_w, df_w)) return rc;
    return interp.break_flag;
}
